// The lexicon generator: reads the readable lexicon sources and builds the
// entry blob, the lengths' offsets, the per-word bases and the per-word
// feature table of the 59 sections.
//
// A source line holds one morph:
//
//   section  letters  classes  feature
//   rnod     kat      332      0401
//
// letters: a-z, æ, ø, å (UTF-8), '~' and '-' (the letter codes 1-31), or
// '.' for the empty morph; classes: one digit 0-7 per letter ('.' for the
// empty morph); feature: the per-word feature word in hexadecimal, or '-'
// in a section without per-word features. '#' starts a comment.
//
// Refused, with file and line: an unknown section, a letter outside the
// letter codes, a duplicate within a section and length, a length outside
// the section's minimum and limit, an entry the section's context condition
// (or the reading of "aa" as one letter) can never match, a per-word table
// past 16-bit indexes, and malformed fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "morph_tables.h"

namespace nordlex::gen {

struct Source {
  std::string name;  // for messages
  std::string text;
};

struct Lexicon {
  LexSection sections[59];
  std::vector<uint8_t> blob;
  std::vector<uint16_t> per_word;
  int entries[59];  // morphs per section
};

// False with "file:line: message" in error.
bool build_lexicon(const std::vector<Source> &sources, Lexicon &out, std::string &error);

// The C++ source that defines the generated tables.
std::string write_tables(const Lexicon &lexicon);

}  // namespace nordlex::gen
