// Shared helpers of the scanner and word-handling tests: a small test
// language, and a rig that feeds text one byte at a time and collects the
// utterances (taken as batches under hold) and the callbacks' reports.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cwcodes.h"
#include "rule_image_builder.h"
#include "ttsctx.h"

namespace txt {

// A rule section that changes nothing: the leading word and CW_END.
std::vector<uint16_t> empty_section();

// The test language. Symbols: the separator " ", the letters A-Z (a word
// handed to the letter rules), the sounds a-z, the digits, "ch", "hy", "=",
// "-", and the marker symbols "@.", "@@", ",,", ".", ",", "!". Every symbol
// has a pitch target, so an utterance can be spoken. Classes: controls and
// space ignored, ". , ! ? ; :" terminators, digits, '-' a joiner, '#' spoken
// alone, the rest letters by range. Lexicon: each letter and digit as spelled
// ("A" a, "1" n1), "-" mi, "#" es, and the words of kWords. Sections 0, 1, 2
// and 5 change nothing.
RuleImageBuilder language();

// Phoneme code of `symbol` in the builder's table (its record's offset).
uint16_t code(const RuleImageBuilder &b, const std::string &symbol);

// A section of one rule that replaces every element of phoneme `from` by the
// elements `to` (one pass over the list).
std::vector<uint16_t> rewrite_section(const RuleImageBuilder &b, const std::string &from,
                                      const std::vector<std::string> &to);

// Words of the test lexicon and their transcriptions.
extern const std::vector<std::pair<std::string, std::string>> kWords;

// Symbols of elements as text: separators shown as "_", symbols between
// single spaces, e.g. "_ m u n _ .".
std::string symbols_of(tts_context *ctx, const phoneme_element *first, const phoneme_element *stop);

// The compiled fixture language (tests/fixtures/lang), as a rule image in
// file byte order: with the lexicon in first-letter runs or as a block.
std::vector<uint8_t> fixture_image(bool block = false);
// The compiled fixture language in which '-' is a letter (first-letter runs).
std::vector<uint8_t> fixture_image_hyphen_letter();

class Rig {
 public:
  // A text context bound to the image of `b` (or to `image`, in file byte
  // order), with escape character '#'. With `hold` finished utterances are
  // taken as batches (CMD_HOLD 1).
  explicit Rig(const RuleImageBuilder &b = language(), int16_t pool = 600, bool hold = true);
  explicit Rig(std::vector<uint8_t> image, int16_t pool = 600, bool hold = true);

  // Feeds one byte. Under hold a ready utterance is taken, and a byte
  // answered with 2 is given again (in spell-all mode it has been read).
  // Returns the last answer.
  int16_t put(uint8_t c);
  // Feeds every byte of `text`.
  void feed(std::string_view text);
  // Takes the pending utterance as a batch (if it holds any element).
  void take();

  // One utterance per batch taken, and each element's 24-bit marker.
  std::vector<std::string> utterances;
  std::vector<std::vector<uint32_t>> markers;
  std::vector<std::vector<int16_t>> durations;  // each element's duration in frames
  std::vector<int32_t> errors;                  // error callback
  std::vector<std::string> phonemes;            // phoneme callback, one text per call
  std::vector<int32_t> word_lengths;            // word callback
  std::vector<std::string> lookups;             // words given to the lookup callback
  std::vector<std::string> langlib_words;       // texts given to the language library

  // Installed as the lookup callback / language library when set before the
  // first byte is fed (call install() after setting them later).
  std::function<int16_t(const std::string &word, const char **replacement)> lookup;
  std::function<const char *(const std::string &symbols)> langlib;
  void install();

  TestCore core;
  std::vector<uint8_t> image;  // swapped, in machine byte order
  tts_context *ctx;
  bool hold;
};

}  // namespace txt
