// The library's built tables: lexicon layout, section headers, grammar and
// rule index, the categories' sections and the output map.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "morph_tables.h"
#include "section_headers.h"

namespace nordlex {
namespace {

const MorphTables &T() { return nordlex_tables(); }

// Entries of length n lie packed, without separators, from offsets[n] up to offsets[n + 1] in the
// shared blob. The test walks all sections in order, carrying the end of one over to the start of
// the next, so a gap or an overlap shows up at the section where it begins.
TEST(LexiconTables, OffsetsBasesAndEntriesAreConsistent) {
  const MorphTables &t = T();
  ASSERT_EQ(t.section_count, 59);
  uint32_t blob_end = 0;
  // Running number for the per-word sections, which share one numbering; the others take no
  // numbers from it.
  uint32_t next_base = 0;
  for (int si = 0; si < t.section_count; ++si) {
    const LexSection &s = t.sections[si];
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.offsets[0], s.offsets[1]) << "length 0 has an empty range";
    EXPECT_EQ(s.offsets[0], blob_end) << "sections follow each other in the blob";
    // Lengths 1 to 18; offsets[19] closes the last of them.
    for (int n = 1; n < 19; ++n) {
      ASSERT_GE(s.offsets[n + 1], s.offsets[n]);
      // The range must be a whole number of entries, or the count below would be rounded down: 12
      // bytes at length 3 are 4 entries, 13 bytes are an error.
      ASSERT_EQ((s.offsets[n + 1] - s.offsets[n]) % n, 0u) << "length " << n;
      const uint32_t count = (s.offsets[n + 1] - s.offsets[n]) / n;
      // The limit is exclusive: "plac", with minimum 2 and limit 18, may hold lengths 2 to 17.
      if (count && (n < s.min_length || n >= s.length_limit)) ADD_FAILURE() << "entries of length " << n;
      for (uint32_t k = 1; k < count; ++k) {
        const uint8_t *a = t.blob + s.offsets[n] + (k - 1) * n, *b = a + n;
        int d = 0;
        // Order is decided by the low five bits alone, at the first position where they differ, so
        // 'A' (0x41) and 'a' (0x61) count as equal. If no position differs, d stays 0 and the
        // assertion below rejects the pair as a duplicate.
        for (int i = 0; i < n && d == 0; ++i) d = (b[i] & 31) - (a[i] & 31);
        ASSERT_GT(d, 0) << "entries of length " << n << " strictly ascending at " << k;
      }
      if (s.per_word) {
        // A per-word section has one number for each entry, so its bases must advance by the entry
        // count at every length.
        EXPECT_EQ(s.bases[n + 1] - s.bases[n], count) << "bases at length " << n;
      }
    }
    blob_end = s.offsets[19];
    if (s.per_word) {
      EXPECT_EQ(s.bases[0], next_base);
      // An empty morph takes no bytes in the blob but still needs a number. "endp" has minimum 0
      // and is per-word, so it gets one; "ends" starts at length 1 and gets none.
      EXPECT_EQ(s.bases[1] - s.bases[0], s.min_length == 0 ? 1 : 0) << "the empty morph's slot";
      next_base = s.bases[20];
    }
  }
  // The last section must end exactly at the blob's size, and the numbering at the per-word total,
  // so nothing is left over behind them.
  EXPECT_EQ(blob_end, t.blob_size);
  EXPECT_EQ(next_base, t.per_word_count);
}

TEST(LexiconTables, SectionHeadersAsGiven) {
  // name, before, after, left verbatim, verbatim, A, B, word-final, min, limit, per-word, condition
  struct H {
    const char *name;
    char before, after;
    int lv, v;
    uint16_t a, b;
    int final, min, limit, pw, cond;
  };
  // Row i is compared with section i, so the order of the rows is part of what is tested. A mark
  // of 0 means the section has none.
  const H expected[59] = {
      {"plac", 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0, 2, 18, 0, 1},
      {"prp0", 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0, 2, 13, 0, 1},
      {"prp1", 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0, 4, 9, 0, 1},
      {"pre0", '+', '%', 0, 0, 0xFFFF, 0xFFFF, 0, 1, 5, 0, 1},
      {"pre1", '+', '%', 0, 0, 0xFFFF, 0xFFFF, 0, 2, 3, 0, 1024},
      {"aini", 0, '+', 0, 0, 0xFFFF, 0xFFFF, 0, 2, 8, 0, 1},
      {"afin", '#', 0, 0, 0, 0xFFFF, 0xFFFF, 1, 1, 8, 0, 1},
      {"pron", 0, 0, 0, 0, 0x0020, 0xFFFF, 0, 1, 10, 0, 1},
      {"bsin", '*', '#', 0, 0, 0xFFFF, 0x01C0, 0, 1, 2, 0, 1},
      {"bs00", '-', '#', 0, 0, 0xFFFF, 0x4000, 0, 0, 1, 0, 1},
      {"bspr", '+', '#', 0, 0, 0xFFFF, 0x8000, 0, 1, 2, 1, 128},
      {"bsad", '+', '#', 0, 0, 0xFFFF, 0x0010, 0, 1, 2, 0, 128},
      {"bsmr", '-', '#', 0, 0, 0xFFFF, 0x280C, 0, 1, 2, 0, 1},
      {"bc00", '-', '#', 0, 0, 0xFFFF, 0x4000, 0, 0, 1, 0, 1},
      {"bcpr", '+', '#', 0, 0, 0xFFFF, 0x01CF, 0, 1, 2, 0, 128},
      {"bcmr", '-', '#', 0, 0, 0xFFFF, 0x280C, 0, 1, 2, 1, 128},
      {"bfvr", 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0, 1, 3, 0, 512},
      {"bf00", 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0, 0, 1, 0, 256},
      {"infx", 0, 0, 1, 0, 0xFFFF, 0xFFFF, 0, 1, 8, 0, 32},
      {"ends", '*', 0, 0, 0, 0, 0, 1, 1, 6, 1, 1},
      {"end0", 0, 0, 0, 0, 0, 0x01C0, 1, 0, 2, 0, 256},
      {"endm", 0, 0, 0, 0, 0, 0, 1, 1, 6, 1, 1},
      {"endp", '+', 0, 0, 0, 0, 0, 1, 0, 6, 1, 1},
      {"ev00", 0, 0, 0, 0, 0x01C0, 0x01C0, 1, 0, 1, 1, 1},
      {"sufs", '*', 0, 0, 0, 0, 0xFFFF, 0, 2, 9, 1, 1},
      {"suf0", '%', 0, 0, 0, 0, 0xFFFF, 0, 3, 7, 1, 1},
      {"sufp", '+', 0, 0, 0, 0, 0xFFFF, 0, 2, 7, 1, 1},
      {"sufm", 0, 0, 0, 0, 0, 0x0080, 0, 1, 2, 1, 1},
      {"pvwk", 0, '%', 0, 0, 0, 0xFFFF, 0, 2, 5, 1, 1},
      {"pv0r", 0, '=', 0, 0, 0, 0xFFFF, 0, 1, 10, 1, 1},
      {"rnod", 0, 0, 0, 0, 0, 0, 0, 2, 9, 1, 2},
      {"rnoa", 0, 0, 0, 0, 0, 0, 0, 4, 10, 1, 4},
      {"rnor", 0, 0, 0, 0, 0, 0, 0, 2, 14, 1, 1},
      {"rnfd", 0, 0, 0, 1, 0xC613, 0xC613, 0, 3, 14, 0, 2},
      {"rnfa", 0, 0, 0, 1, 0xC613, 0xC613, 0, 4, 9, 0, 4},
      {"rnfr", 0, 0, 0, 1, 0xC613, 0xC613, 0, 2, 15, 0, 1},
      {"rndd", 0, 0, 0, 1, 0, 0, 0, 2, 9, 1, 2},
      {"rnda", 0, 0, 0, 1, 0, 0, 0, 3, 10, 1, 4},
      {"rndr", 0, 0, 0, 1, 0, 0, 0, 1, 15, 1, 1},
      {"rmon", 0, 0, 0, 1, 0xC613, 0xFFFF, 1, 2, 14, 0, 1},
      {"sfpr", '+', 0, 1, 0, 0, 0xFFFF, 0, 2, 5, 1, 1},
      {"sfpd", '+', 0, 1, 0, 0, 0xFFFF, 0, 3, 5, 1, 2},
      {"sf0r", 0, 0, 1, 0, 0, 0xFFFF, 0, 1, 7, 1, 1},
      {"sf0d", 0, 0, 1, 0, 0, 0xFFFF, 0, 2, 6, 1, 2},
      {"sf0a", 0, 0, 1, 0, 0, 0xFFFF, 0, 3, 4, 1, 4},
      {"sfmd", 0, 0, 1, 0, 0, 0xFFFF, 0, 2, 3, 1, 2},
      {"sfmr", 0, 0, 1, 0, 0, 0xFFFF, 0, 1, 3, 1, 1},
      {"sksf", '+', 0, 1, 0, 0, 0xFFFF, 0, 2, 4, 1, 512},
      {"pf0r", 0, '%', 0, 1, 0xFFFF, 0xFFFF, 0, 1, 6, 0, 16},
      {"pf0d", 0, '%', 0, 1, 0xFFFF, 0xFFFF, 0, 2, 6, 0, 8},
      {"pfvr", 0, '%', 0, 1, 0xFFFF, 0xFFFF, 0, 2, 3, 0, 32},
      {"pfcr", 0, '%', 0, 1, 0xFFFF, 0xFFFF, 0, 2, 3, 0, 64},
      {"rffa", 0, 0, 0, 1, 0, 0, 0, 4, 5, 1, 4},
      {"rffd", 0, 0, 0, 1, 0, 0, 0, 3, 7, 1, 2},
      {"rffr", 0, 0, 0, 1, 0, 0, 0, 3, 9, 1, 1},
      {"rfmr", 0, 0, 0, 1, 0xC613, 0xFFFF, 0, 2, 8, 0, 1},
      {"prkn", 0, 0, 0, 1, 0xC613, 0xC613, 0, 1, 5, 0, 1},
      {"vowl", 0, 0, 0, 1, 0xC613, 0xC613, 0, 1, 3, 0, 1},
      {"pokn", 0, 0, 0, 1, 0xC613, 0xC613, 0, 1, 5, 0, 1},
  };
  for (int i = 0; i < 59; ++i) {
    const LexSection &s = T().sections[i];
    const H &h = expected[i];
    SCOPED_TRACE(h.name);
    EXPECT_STREQ(s.name, h.name);
    // The cast brings the plain char, which may be signed, to the unsigned type of the field.
    EXPECT_EQ(s.mark_before, static_cast<uint8_t>(h.before));
    EXPECT_EQ(s.mark_after, static_cast<uint8_t>(h.after));
    EXPECT_EQ(s.left_verbatim, h.lv);
    EXPECT_EQ(s.verbatim, h.v);
    EXPECT_EQ(s.feature_a, h.a);
    EXPECT_EQ(s.feature_b, h.b);
    // Compared only as zero or nonzero, unlike the other fields, which must match exactly.
    EXPECT_EQ(s.word_final != 0, h.final != 0);
    EXPECT_EQ(s.min_length, h.min);
    EXPECT_EQ(s.length_limit, h.limit);
    EXPECT_EQ(s.per_word, h.pw);
    EXPECT_EQ(s.condition, h.cond);
    // The OR is 0 only if both reserved fields are 0.
    EXPECT_EQ(s.reserved0 | s.reserved1, 0);
  }
}

// The grammar is one flat array in which a head record is followed by the records of its right
// side, up to the next head. The test collects the heads itself and then holds the rule index
// against them.
TEST(GrammarTables, RecordsRulesAndIndexAgree) {
  const MorphTables &t = T();
  ASSERT_EQ(t.grammar_count, 211);
  ASSERT_EQ(t.rule_count, 68);
  // Positions of the head records in ascending order; entry r belongs to rule r.
  std::vector<int> heads;
  for (int i = 0; i < t.grammar_count; ++i) {
    const GrammarRule &r = t.grammar[i];
    ASSERT_LT(r.category, t.category_count);
    EXPECT_EQ(r.reserved, 0);
    if (r.head == kHeadRecord) {
      heads.push_back(i);
      // Heads are categories with upper-case names; a right side may use either kind.
      EXPECT_EQ(t.categories[r.category][0] >= 'A' && t.categories[r.category][0] <= 'Z', true) << "head " << i;
    } else {
      EXPECT_EQ(r.head, 0) << i;
      EXPECT_EQ(r.test_mask, 0xFFFF) << i;
    }
  }
  ASSERT_EQ(heads.size(), 68u);
  int masked = 0;
  for (int r = 0; r < 68; ++r) {
    EXPECT_EQ(t.rules[r].head, heads[r]) << "rule " << r;
    // A rule ends where the next head starts, and the last one at the end of the table. Heads at
    // 10 and 13 would leave records 11 and 12, a right side of 13 - 10 - 1 = 2.
    const int end = r + 1 < 68 ? heads[r + 1] : 211;
    EXPECT_GE(end - heads[r] - 1, 1) << "rule " << r << " has a right side";
    EXPECT_LE(end - heads[r] - 1, 5) << "rule " << r << " fits the children";
    EXPECT_GE(t.rules[r].min_vowels, 1);
    // When the category changes from one rule to the next, no earlier rule may have the new one.
    // Heads in the order A, A, B, A fail at the fourth rule, because q = 0 already has A. Rule r -
    // 1 needs no check, as the condition has just shown that it differs.
    if (r > 0 && t.grammar[heads[r]].category != t.grammar[heads[r - 1]].category) {
      for (int q = 0; q < r - 1; ++q) {
        EXPECT_NE(t.grammar[heads[q]].category, t.grammar[heads[r]].category) << "rules of a head are consecutive";
      }
    }
    // Counts right-side records only, since the loop starts behind the head.
    for (int i = heads[r] + 1; i < end; ++i) masked += t.grammar[i].result_mask == 0x01C0;
  }
  EXPECT_EQ(masked, 4);
  // Spot checks of the table: rule 18 and rule 39.
  EXPECT_STREQ(t.categories[t.grammar[51].category], "PLAC");
  EXPECT_STREQ(t.categories[t.grammar[52].category], "PLAC");
  EXPECT_STREQ(t.categories[t.grammar[55].category], "e");
  EXPECT_EQ(t.grammar[55].mode, kModeAnd);
  EXPECT_EQ(t.grammar[53].flags & kFeatureTest, 0);
  // A lower-case name can't be a head, so this record is on a right side and is one of the four
  // masked ones counted above.
  EXPECT_STREQ(t.categories[t.grammar[124].category], "rn");
  EXPECT_EQ(t.grammar[124].mode, kModeOr);
  EXPECT_EQ(t.grammar[124].result_mask, 0x01C0);
  EXPECT_STREQ(t.categories[t.grammar[125].category], "suf");
}

TEST(GrammarTables, CategoryNames) {
  // The position in this list is the category number that the grammar records store.
  const char *names[42] = {"WORD", "rmon",  "PROP",  "PLAC", "pron", "a",   "aini", "afin", "SIMP", "en", "LONG",
                           "ev0",  "USIMP", "ULONG", "plac", "bspr", "prp", "pre",  "rn",   "e",    "bs", "COMP",
                           "bc",   "UCOMP", "pv0r",  "suf",  "pvw",  "pv0", "pf",   "rff",  "rf",   "bf", "FKRN",
                           "FSUF", "UKRN",  "prkn",  "vowl", "pokn", "rnf", "sf",   "infx", "sk"};
  for (unsigned i = 0; i < 42; ++i) EXPECT_STREQ(cat_name(i), names[i]) << i;
  // The first number past the end gives an empty string, not null.
  EXPECT_STREQ(cat_name(42), "");
}

// The sections a lexical category owns: the run of sections whose names
// begin with the category's name.
std::vector<std::string> owned(const char *category) {
  std::vector<std::string> out;
  const MorphTables &t = T();
  int i = 0;
  // Only this many characters are compared, so a short name covers more: "e" takes in "ends" and
  // "ev00", while "ev0" takes just "ev00".
  const size_t n = std::strlen(category);
  while (i < t.section_count && std::strncmp(t.sections[i].name, category, n) != 0) ++i;
  // The run stops at the first name that doesn't match: "rnf" begins at "rnfd" and ends before
  // "rndd". If nothing matched, i is already at section_count and the result is empty.
  for (; i < t.section_count && std::strncmp(t.sections[i].name, category, n) == 0; ++i)
    out.push_back(t.sections[i].name);
  return out;
}

TEST(GrammarTables, CategoriesOwnTheirRunOfSections) {
  using V = std::vector<std::string>;
  // Categories may overlap: "aini" is a category of its own and also part of "a", as "rnf" is of
  // "rn".
  const std::map<std::string, V> expected = {
      {"a", {"aini", "afin"}},
      {"aini", {"aini"}},
      {"rn", {"rnod", "rnoa", "rnor", "rnfd", "rnfa", "rnfr", "rndd", "rnda", "rndr"}},
      {"rnf", {"rnfd", "rnfa", "rnfr"}},
      {"bs", {"bsin", "bs00", "bspr", "bsad", "bsmr"}},
      {"bc", {"bc00", "bcpr", "bcmr"}},
      {"bf", {"bfvr", "bf00"}},
      {"en", {"ends", "end0", "endm", "endp"}},
      {"e", {"ends", "end0", "endm", "endp", "ev00"}},
      {"suf", {"sufs", "suf0", "sufp", "sufm"}},
      {"sf", {"sfpr", "sfpd", "sf0r", "sf0d", "sf0a", "sfmd", "sfmr"}},
  };
  for (const auto &[category, sections] : expected) EXPECT_EQ(owned(category.c_str()), sections) << category;
  // These sections have minimum 0 and limit 1, so the empty morph is all they can hold and they
  // own no bytes in the blob at length 0.
  for (const char *empty : {"bs00", "bc00", "bf00"}) {
    const LexSection *s = nullptr;
    for (int i = 0; i < 59; ++i)
      if (std::strcmp(T().sections[i].name, empty) == 0) s = &T().sections[i];
    // Stops the test if no section has the name, before the pointer is used.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->min_length, 0) << empty;
    EXPECT_EQ(s->offsets[0], s->offsets[1]) << empty;
  }
  // Every lexical category of the grammar owns at least one section.
  for (unsigned c = 0; c < 42; ++c) {
    // A lower-case first letter marks a lexical category. The upper-case ones are built by rules
    // and are left out here.
    if (cat_name(c)[0] >= 'a') {
      EXPECT_FALSE(owned(cat_name(c)).empty()) << cat_name(c);
    }
  }
}

// The output map written out from its description: letters L of codes
// 1-29 by class, and the table of classes 4-6.
std::vector<std::string> expected_output_map() {
  // Codes 1 to 26 give 'A' to 'Z'; 27, 28 and 29 give '[', '\' and ']'.
  const auto L = [](int code) {
    return std::string(1, code <= 26 ? static_cast<char>('A' + code - 1) : "[\\]"[code - 27]);
  };
  // Entries not filled below stay empty, so the test also demands an empty text for every byte
  // without a description.
  std::vector<std::string> m(256);
  // The top three bits of a byte are its class and the low five its letter code. Code 12 is L:
  // 0x2C gives "L:H", 0x4C "L:", 0x6C "L" and 0xEC "#L".
  for (int code = 1; code <= 29; ++code) {
    m[0x20 | code] = L(code) + ":H";
    m[0x40 | code] = L(code) + ":";
    m[0x60 | code] = L(code);
    m[0xE0 | code] = "#" + L(code);
  }
  // These three bytes have the codes 30 and 31, which are no letters, so the loop above leaves
  // them out.
  m[0x3E] = "H";
  m[0x7E] = ":";
  m[0x7F] = "#";
  // Byte in hex, then its text. The keys lie between 0x81 and 0xDD, in classes the loop doesn't
  // touch, so neither fill overwrites the other.
  const char *table[][2] = {
      {"81", "A6"},  {"82", "V:"},    {"83", "S"},   {"84", "D1D1"}, {"85", "E6"},  {"86", "V:H"},  {"87", "S1"},
      {"88", "H"},   {"89", "I6"},    {"8A", "S1"},  {"8B", "J"},    {"8C", "L"},   {"8D", "N1H"},  {"8E", "N1H"},
      {"8F", "O6"},  {"90", "B"},     {"91", "Q"},   {"92", "R"},    {"93", "S"},   {"94", "S1"},   {"95", "U6"},
      {"96", "F"},   {"97", "V"},     {"98", "S"},   {"99", "Y6"},   {"9A", "TS"},  {"9B", "["},    {"9C", "\\1"},
      {"9D", "]2"},  {"A1", "[J:H"},  {"A2", "B"},   {"A3", "K"},    {"A4", "T"},   {"A5", "AJH"},  {"A6", "FVF"},
      {"A7", "DJ"},  {"A8", "#S1"},   {"A9", "AJH"}, {"AA", "DJ"},   {"AB", "K"},   {"AC", "LJ"},   {"AD", "MM"},
      {"AE", "NJ"},  {"AF", "\\1VH"}, {"B0", "FF"},  {"B1", "Q"},    {"B2", "R"},   {"B3", "S"},    {"B4", "D"},
      {"B5", "]2"},  {"B6", "FVF"},   {"B7", "W"},   {"B8", "X"},    {"B9", "AJH"}, {"BA", "SS"},   {"BB", "["},
      {"BC", "\\J"}, {"BD", "A"},     {"C1", "ORH"}, {"C2", "B"},    {"C3", "T:S"}, {"C4", "DJ"},   {"C5", "E0"},
      {"C6", "F"},   {"C7", "J"},     {"C8", "S1"},  {"C9", "I5"},   {"CA", "S1"},  {"CB", "K"},    {"CC", "J"},
      {"CD", "MJ"},  {"CE", "N:J"},   {"CF", "U:H"}, {"D0", "P"},    {"D1", "Q"},   {"D2", "R1R1"}, {"D3", "S1"},
      {"D4", "T"},   {"D5", "Y"},     {"D6", "WW"},  {"D7", "W"},    {"D8", "X"},   {"D9", "I"},    {"DA", "Z"},
      {"DB", "["},   {"DC", "\\1"},   {"DD", "]2"},
  };
  for (auto &row : table) m[std::stoi(row[0], nullptr, 16)] = row[1];
  return m;
}

TEST(OutputMap, AllTextsAsDescribed) {
  const std::vector<std::string> expected = expected_output_map();
  // The right side is a std::string, so the texts are compared, not the pointers.
  for (int b = 0; b < 256; ++b) EXPECT_EQ(T().output_map[b], expected[b]) << std::hex << "byte 0x" << b;
  // Two literal checks that don't depend on the helper above, so a slip in its class arithmetic
  // can't hide behind an equal slip in the table.
  EXPECT_STREQ(T().output_map[0x2C], "L:H");
  EXPECT_STREQ(T().output_map[0x61], "A");
}

}  // namespace
}  // namespace nordlex
