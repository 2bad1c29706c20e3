// The word analyser: splits a word into morphs with a chart parser over a
// table set's grammar and lexicon and returns its respelling.
//
// norm_analyse(tables, word):
//  - The work form: leading spaces and tabs skipped; '-' becomes 127; the
//    digits 4, 5, 7, 8, 9 become '~'; the code page 850 letters ae, o-slash
//    and a-ring (and their look-alikes) become '{', '|', '}'; 'A'-']' go to
//    lower case; 0x5E-0x7F stay; every other byte is dropped; a zero ends it.
//  - Empty work form, or one over 47 characters: the word pointer itself.
//  - An analysis covering the whole word as WORD: its respelling, each morph
//    as mark before, its letters through the output map, mark after. The
//    first analysis found wins; lexicon candidates are tried longest first.
//  - Otherwise (none, or a chart table filled up first): the work form in
//    upper case ('a'-'}' minus 32).
// Never null. The result lives in this thread's storage until the thread's
// next call; calls on different threads do not disturb each other.
//
// Context conditions of a section (w the work form, the morph's span
// [p, p + L), last/before last its last two characters, next the character
// after it, previous the one before it, none at the start of the word):
//   2     a doubling consonant ends it: doubled before e, ig, ing -> class 2
//         and the candidate loses the second consonant; else class 1 before
//         the end or one of "stlnrhd", class 4 otherwise
//   4     l, n or r ends it: without a preceding e it must be followed by e
//         or i (class 2); with one, the e leaves the candidate (..eL -> ..L,
//         ..CCeL -> ..CL), class 1 before the end or "eistldhr", else 4
//   8     next equals last          32 / 64   next is not / is a consonant
//   128   previous is not a consonant equal to the first letter
//   256 / 512  previous is not / is a consonant    1024  previous in "szx"
//   other values: no condition
// A boundary class of 2 lets only a category beginning with s, b or e
// follow; 4 only one beginning with none of them.
#pragma once

#include <cstdint>

#include "morph_tables.h"

namespace nordlex {

inline constexpr int kWorkMax = 47;
inline constexpr int kMaxActive = 270;
inline constexpr int kMaxComplete = 120;
inline constexpr int kMaxMorphs = 60;
// The longest respelling the limits allow: four characters a letter, two
// marks a morph, and the terminating zero.
inline constexpr int kOutputSize = kWorkMax * 4 + 2 * kMaxMorphs + 1;

struct AnalysisMorph {
  uint8_t start, end;  // span in the work form
  uint8_t section;     // lexicon section index
};

// What one call did, for tests and measurements.
struct AnalysisInfo {
  bool found;       // an analysis was written
  bool table_full;  // a chart table filled up
  bool too_long;    // the work form was over kWorkMax characters
  uint8_t work_length;
  uint16_t active_edges, complete_edges;
  uint8_t morph_records;
  uint8_t morph_count;  // the morphs of the analysis, first to last
  AnalysisMorph morphs[kMaxMorphs];
};

const char *norm_analyse(const MorphTables &tables, const char *word, AnalysisInfo *info = nullptr);

}  // namespace nordlex
