// The 59 lexicon sections in their fixed order, without their lengths'
// offsets and per-word bases (the generator fills those in from the
// lexicon sources). A '-' in a mark column is the literal character '-':
// bs00, bsmr, bc00 and bcmr write it before the morph (KONG-E0#HUS+E0D).
#pragma once

#include "morph_tables.h"

namespace nordlex {

namespace detail {
// Builds one section record at compile time from a row of the table below. The name parameter is a
// reference to an array of exactly five chars, so a literal of four characters plus its zero byte
// fits, while a shorter or longer one does not compile. Feature A comes before feature B here, the
// reverse of their order in LexSection; both are uint16_t, so swapped arguments would compile
// without complaint.
constexpr LexSection header(const char (&name)[5], char before, char after, uint8_t left_verbatim, uint8_t verbatim,
                            uint16_t a, uint16_t b, bool word_final, uint8_t min, uint8_t limit, uint8_t per_word,
                            uint16_t condition) {
  // Value initialisation zeroes the reserved bytes and all of bases and offsets, so a header
  // carries no stray data in the parts filled in elsewhere.
  LexSection s{};
  // Five rounds, not four: the last one copies the terminating zero.
  for (int i = 0; i < 5; ++i) s.name[i] = name[i];
  s.mark_before = static_cast<uint8_t>(before);
  s.mark_after = static_cast<uint8_t>(after);
  // No row below sets both verbatim flags: the sections with left_verbatim 1 have verbatim 0, and
  // the reverse.
  s.left_verbatim = left_verbatim;
  s.verbatim = verbatim;
  // With per_word 1 a zero here is a placeholder, since the value comes from the per-word table.
  // With per_word 0 it is meant literally: end0 has A 0, and being word-final it has no right
  // neighbour to offer features to.
  s.feature_a = a;
  // A zero matters together with per_word: ends passes 0 and takes B per word as well, while bspr
  // passes 0x8000 and keeps it for all its entries.
  s.feature_b = b;
  s.word_final = word_final ? 1 : 0;
  // Minimum 0 admits an empty morph: bs00, with minimum 0 and limit 1, holds length 0 and nothing
  // else.
  s.min_length = min;
  // The limit is exclusive: plac with 2 and 18 covers lengths 2 to 17. A limit above 20 would
  // admit lengths that have no slot in offsets, which ends at 19; the largest limit below is 18.
  s.length_limit = limit;
  s.per_word = per_word;
  // Each row passes a single bit, from 1 to 1024.
  s.condition = condition;
  return s;
}
}  // namespace detail

// Must equal the number of rows and the size of kLexSections. A surplus row fails to compile, but
// a missing one leaves a zeroed section at the end without any error.
inline constexpr int kSectionCount = 59;

// name, mark before, mark after, left verbatim, verbatim, feature A, feature B,
// word-final, minimum, limit, per-word, condition
inline constexpr LexSection kSectionHeaders[kSectionCount] = {
    detail::header("plac", 0, 0, 0, 0, 0xFFFF, 0xFFFF, false, 2, 18, 0, 1),
    detail::header("prp0", 0, 0, 0, 0, 0xFFFF, 0xFFFF, false, 2, 13, 0, 1),
    detail::header("prp1", 0, 0, 0, 0, 0xFFFF, 0xFFFF, false, 4, 9, 0, 1),
    detail::header("pre0", '+', '%', 0, 0, 0xFFFF, 0xFFFF, false, 1, 5, 0, 1),
    detail::header("pre1", '+', '%', 0, 0, 0xFFFF, 0xFFFF, false, 2, 3, 0, 1024),
    detail::header("aini", 0, '+', 0, 0, 0xFFFF, 0xFFFF, false, 2, 8, 0, 1),
    detail::header("afin", '#', 0, 0, 0, 0xFFFF, 0xFFFF, true, 1, 8, 0, 1),
    detail::header("pron", 0, 0, 0, 0, 0x0020, 0xFFFF, false, 1, 10, 0, 1),
    detail::header("bsin", '*', '#', 0, 0, 0xFFFF, 0x01C0, false, 1, 2, 0, 1),
    detail::header("bs00", '-', '#', 0, 0, 0xFFFF, 0x4000, false, 0, 1, 0, 1),
    detail::header("bspr", '+', '#', 0, 0, 0xFFFF, 0x8000, false, 1, 2, 1, 128),
    detail::header("bsad", '+', '#', 0, 0, 0xFFFF, 0x0010, false, 1, 2, 0, 128),
    detail::header("bsmr", '-', '#', 0, 0, 0xFFFF, 0x280C, false, 1, 2, 0, 1),
    detail::header("bc00", '-', '#', 0, 0, 0xFFFF, 0x4000, false, 0, 1, 0, 1),
    detail::header("bcpr", '+', '#', 0, 0, 0xFFFF, 0x01CF, false, 1, 2, 0, 128),
    detail::header("bcmr", '-', '#', 0, 0, 0xFFFF, 0x280C, false, 1, 2, 1, 128),
    detail::header("bfvr", 0, 0, 0, 0, 0xFFFF, 0xFFFF, false, 1, 3, 0, 512),
    detail::header("bf00", 0, 0, 0, 0, 0xFFFF, 0xFFFF, false, 0, 1, 0, 256),
    detail::header("infx", 0, 0, 1, 0, 0xFFFF, 0xFFFF, false, 1, 8, 0, 32),
    detail::header("ends", '*', 0, 0, 0, 0x0000, 0x0000, true, 1, 6, 1, 1),
    detail::header("end0", 0, 0, 0, 0, 0x0000, 0x01C0, true, 0, 2, 0, 256),
    detail::header("endm", 0, 0, 0, 0, 0x0000, 0x0000, true, 1, 6, 1, 1),
    detail::header("endp", '+', 0, 0, 0, 0x0000, 0x0000, true, 0, 6, 1, 1),
    detail::header("ev00", 0, 0, 0, 0, 0x01C0, 0x01C0, true, 0, 1, 1, 1),
    detail::header("sufs", '*', 0, 0, 0, 0x0000, 0xFFFF, false, 2, 9, 1, 1),
    detail::header("suf0", '%', 0, 0, 0, 0x0000, 0xFFFF, false, 3, 7, 1, 1),
    detail::header("sufp", '+', 0, 0, 0, 0x0000, 0xFFFF, false, 2, 7, 1, 1),
    detail::header("sufm", 0, 0, 0, 0, 0x0000, 0x0080, false, 1, 2, 1, 1),
    detail::header("pvwk", 0, '%', 0, 0, 0x0000, 0xFFFF, false, 2, 5, 1, 1),
    detail::header("pv0r", 0, '=', 0, 0, 0x0000, 0xFFFF, false, 1, 10, 1, 1),
    detail::header("rnod", 0, 0, 0, 0, 0x0000, 0x0000, false, 2, 9, 1, 2),
    detail::header("rnoa", 0, 0, 0, 0, 0x0000, 0x0000, false, 4, 10, 1, 4),
    detail::header("rnor", 0, 0, 0, 0, 0x0000, 0x0000, false, 2, 14, 1, 1),
    detail::header("rnfd", 0, 0, 0, 1, 0xC613, 0xC613, false, 3, 14, 0, 2),
    detail::header("rnfa", 0, 0, 0, 1, 0xC613, 0xC613, false, 4, 9, 0, 4),
    detail::header("rnfr", 0, 0, 0, 1, 0xC613, 0xC613, false, 2, 15, 0, 1),
    detail::header("rndd", 0, 0, 0, 1, 0x0000, 0x0000, false, 2, 9, 1, 2),
    detail::header("rnda", 0, 0, 0, 1, 0x0000, 0x0000, false, 3, 10, 1, 4),
    detail::header("rndr", 0, 0, 0, 1, 0x0000, 0x0000, false, 1, 15, 1, 1),
    detail::header("rmon", 0, 0, 0, 1, 0xC613, 0xFFFF, true, 2, 14, 0, 1),
    detail::header("sfpr", '+', 0, 1, 0, 0x0000, 0xFFFF, false, 2, 5, 1, 1),
    detail::header("sfpd", '+', 0, 1, 0, 0x0000, 0xFFFF, false, 3, 5, 1, 2),
    detail::header("sf0r", 0, 0, 1, 0, 0x0000, 0xFFFF, false, 1, 7, 1, 1),
    detail::header("sf0d", 0, 0, 1, 0, 0x0000, 0xFFFF, false, 2, 6, 1, 2),
    detail::header("sf0a", 0, 0, 1, 0, 0x0000, 0xFFFF, false, 3, 4, 1, 4),
    detail::header("sfmd", 0, 0, 1, 0, 0x0000, 0xFFFF, false, 2, 3, 1, 2),
    detail::header("sfmr", 0, 0, 1, 0, 0x0000, 0xFFFF, false, 1, 3, 1, 1),
    detail::header("sksf", '+', 0, 1, 0, 0x0000, 0xFFFF, false, 2, 4, 1, 512),
    detail::header("pf0r", 0, '%', 0, 1, 0xFFFF, 0xFFFF, false, 1, 6, 0, 16),
    detail::header("pf0d", 0, '%', 0, 1, 0xFFFF, 0xFFFF, false, 2, 6, 0, 8),
    detail::header("pfvr", 0, '%', 0, 1, 0xFFFF, 0xFFFF, false, 2, 3, 0, 32),
    detail::header("pfcr", 0, '%', 0, 1, 0xFFFF, 0xFFFF, false, 2, 3, 0, 64),
    detail::header("rffa", 0, 0, 0, 1, 0x0000, 0x0000, false, 4, 5, 1, 4),
    detail::header("rffd", 0, 0, 0, 1, 0x0000, 0x0000, false, 3, 7, 1, 2),
    detail::header("rffr", 0, 0, 0, 1, 0x0000, 0x0000, false, 3, 9, 1, 1),
    detail::header("rfmr", 0, 0, 0, 1, 0xC613, 0xFFFF, false, 2, 8, 0, 1),
    detail::header("prkn", 0, 0, 0, 1, 0xC613, 0xC613, false, 1, 5, 0, 1),
    detail::header("vowl", 0, 0, 0, 1, 0xC613, 0xC613, false, 1, 3, 0, 1),
    detail::header("pokn", 0, 0, 0, 1, 0xC613, 0xC613, false, 1, 5, 0, 1),
};

}  // namespace nordlex
