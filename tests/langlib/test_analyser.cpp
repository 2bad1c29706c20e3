// The analyser on small fixture tables: context conditions, boundary
// classes, candidates, verbatim letters, features, search order, bisection
// and full tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"

namespace nordlex::test {
namespace {

LexSection with(LexSection s, uint16_t condition, char before = 0, char after = 0) {
  s.condition = condition;
  s.mark_before = static_cast<uint8_t>(before);
  s.mark_after = static_cast<uint8_t>(after);
  return s;
}

// r: one root section with the condition under test ('=' after), p: a
// prefix before it ('/' after), and four following categories whose names
// begin with s, b, e and x (their marks before: s, b, e, x).
Fixture condition_fixture(uint16_t condition, std::vector<FixtureEntry> roots) {
  Fixture f;
  const std::vector<FixtureEntry> follow = {{"en"}, {"ig"}, {"in"}, {"ing"}, {"sen"}, {"ten"}, {"um"}};
  f.category("r");
  f.section(with(plain_section("rcnd"), condition, 0, '='), roots);
  f.category("p");
  f.section(with(plain_section("pfix"), 1, 0, '/'), {{"k"}, {"s"}, {"u"}});
  for (const char *name : {"sf", "bf", "ef", "xf"}) {
    f.category(name);
    f.section(with(plain_section((std::string(name) + "ol").c_str()), 1, name[0]), follow);
  }
  f.rule("WORD", {f.s("r")});
  for (const char *name : {"sf", "bf", "ef", "xf"}) f.rule("WORD", {f.s("r"), f.s(name)});
  f.rule("WORD", {f.s("p"), f.s("r")});
  return f;
}

struct ConditionCase {
  uint16_t condition;
  const char *word, *expected;
};

TEST(AnalyserConditions, EachConditionOnItsCases) {
  const ConditionCase cases[] = {
      // 2: doubled consonant before e, ig, ing -> class 2 (s, b, e may follow); plain end.
      {2, "katten", "KAT:=sEN"},
      {2, "kattig", "KAT:=sIG"},
      {2, "katting", "KAT:=sING"},
      {2, "kattin", "KATTIN"},
      {2, "kattum", "KATTUM"},
      {2, "kat", "KAT:="},
      {2, "katsen", "KAT:=sSEN"},  // before s: class 1, anything follows
      {2, "katen", "KAT:=xEN"},    // single consonant before a vowel: class 4
      {2, "katum", "KAT:=xUM"},
      // 4: without e before the liquid, e or i must follow (class 2); with it
      // the e leaves the candidate.
      {4, "cyklen", "CYKL=sEN"},
      {4, "cyklum", "CYKLUM"},
      {4, "cykel", "CYKL="},
      {4, "cykelen", "CYKL=sEN"},
      {4, "cykelum", "CYKL=xUM"},
      {4, "himmel", "HIML="},  // ..CCeL -> ..CL
      // 8: the next letter repeats the last.
      {8, "katten", "KAT:=sTEN"},
      {8, "kat", "KAT"},
      // 32 / 64: next is not / is a consonant.
      {32, "katum", "KAT:=sUM"},
      {32, "kat", "KAT:="},
      {32, "katsen", "KATSEN"},
      {64, "katsen", "KAT:=sSEN"},
      {64, "katen", "KATEN"},
      // 128: previous must not be the same consonant; none at the start.
      {128, "kat", "KAT:="},
      {128, "skat", "S/KAT:="},
      {128, "kkat", "KKAT"},
      // 256 / 512: previous is not / is a consonant.
      {256, "kat", "KAT:="},
      {256, "ukat", "U/KAT:="},
      {256, "skat", "SKAT"},
      {512, "kat", "KAT"},
      {512, "skat", "S/KAT:="},
      {512, "ukat", "UKAT"},
      // 1024: previous is a sibilant.
      {1024, "skat", "S/KAT:="},
      {1024, "kkat", "KKAT"},
      {1024, "kat", "KAT"},
      // 16 and 1: no condition.
      {16, "kkat", "K/KAT:="},
      {16, "katen", "KAT:=sEN"},
      {1, "katen", "KAT:=sEN"},
  };
  for (const ConditionCase &c : cases) {
    const std::vector<FixtureEntry> roots =
        c.condition == 4 ? std::vector<FixtureEntry>{{"cykl"}, {"himl"}} : std::vector<FixtureEntry>{{"kat", "332"}};
    Fixture f = condition_fixture(c.condition, roots);
    EXPECT_EQ(f.analyse(c.word), c.expected) << "condition " << c.condition << ", " << c.word;
  }
}

TEST(AnalyserConditions, BoundaryClassesChooseTheFollowingCategory) {
  // A class-2 root lets s, b and e categories follow and no other; class 4
  // only the others.
  for (const char *first : {"sf", "bf", "ef", "xf"}) {
    Fixture f;
    f.category("r");
    f.section(with(plain_section("rcnd"), 2), {{"kat"}});
    f.category(first);
    f.section(with(plain_section((std::string(first) + "ol").c_str()), 1, '+'), {{"en"}});
    f.rule("WORD", {f.s("r"), f.s(first)});
    const bool sbe = first[0] != 'x';
    EXPECT_EQ(f.analyse("katten"), sbe ? "KAT+EN" : "KATTEN") << first;
    EXPECT_EQ(f.analyse("katen"), sbe ? "KATEN" : "KAT+EN") << first;
  }
}

TEST(AnalyserCandidates, AaReadsAsARingAndCodePageLettersMap) {
  Fixture f;
  f.category("r");
  f.section(plain_section("root"), {{"}l"}, {"b}d"}});
  f.rule("WORD", {f.s("r")});
  EXPECT_EQ(f.analyse("aal"), "]L");
  EXPECT_EQ(f.analyse("\x86l"), "]L");
  EXPECT_EQ(f.analyse(" BAAD "), "B]D");
  EXPECT_EQ(f.analyse("baad"), "B]D");
  EXPECT_EQ(f.analyse("baaad"), "BAAAD");  // "}a" is no entry
}

TEST(AnalyserOutput, VerbatimCarryWritesTheWordsOwnLetters) {
  struct Case {
    int root_verbatim, suffix_left_verbatim;
    const char *expected;
  };
  for (const Case &c : {Case{1, 1, "KATT=EN"}, Case{1, 0, "KAT:=EN"}, Case{0, 1, "KAT:=EN"}}) {
    Fixture f;
    f.category("r");
    LexSection r = with(plain_section("root"), 2, 0, '=');
    r.verbatim = static_cast<uint8_t>(c.root_verbatim);
    r.left_verbatim = 1;  // the carry it leaves must not reach the next call
    f.section(r, {{"kat", "332"}});
    f.category("sx");
    LexSection s = plain_section("sxxx");
    s.left_verbatim = static_cast<uint8_t>(c.suffix_left_verbatim);
    f.section(s, {{"en"}});
    f.rule("WORD", {f.s("r")});
    f.rule("WORD", {f.s("r"), f.s("sx")});
    EXPECT_EQ(f.analyse("katten"), c.expected);
    EXPECT_EQ(f.analyse("kat"), "KAT:=") << "the carry starts clear";
  }
}

// WORD -> r f g: r offers 0x0003, f offers 0x0006 and combines by mode;
// g accepts `accept` ('!' after it); found exactly when the combination
// shares a bit with it.
bool features(uint8_t mode, uint16_t accept, uint16_t f_accepts = 0xFFFF, bool f_first = false,
              uint16_t result = 0xFFFF) {
  Fixture fx;
  LexSection r = plain_section("rrrr"), m = plain_section("ffff"), g = plain_section("gggg");
  r.feature_a = 0x0003;
  m.feature_a = 0x0006;
  m.feature_b = f_accepts;
  g.feature_b = accept;
  g.mark_after = '!';
  fx.category("r");
  fx.section(r, {{"a"}});
  fx.category("f");
  fx.section(m, {{"b"}});
  fx.category("g");
  fx.section(g, {{"c"}});
  const GrammarRule f_symbol = Fixture::sym(fx.category("f"), true, mode, result);
  if (f_first) {
    fx.rule("WORD", {f_symbol, fx.s("g")});
    return fx.analyse("bc") == "BC!";
  }
  fx.rule("WORD", {fx.s("r"), f_symbol, fx.s("g")});
  return fx.analyse("abc") == "ABC!";
}

TEST(AnalyserFeatures, TestAndTheFourCombinationModes) {
  struct Case {
    uint8_t mode;
    uint16_t accept;
    bool found;
  };
  const Case cases[] = {
      {kModeAnd, 0x0002, true},  {kModeAnd, 0x0001, false},  {kModeAnd, 0x0004, false},  // 3 & 6 = 2
      {kModeOr, 0x0001, true},   {kModeOr, 0x0004, true},    {kModeOr, 0x0008, false},   // 3 | 6 = 7
      {kModeKeep, 0x0001, true}, {kModeKeep, 0x0004, false},                             // keeps 3
      {kModeTake, 0x0004, true}, {kModeTake, 0x0001, false}, {99, 0x0004, true},         // takes 6
  };
  for (const Case &c : cases) EXPECT_EQ(features(c.mode, c.accept), c.found) << int(c.mode) << " " << c.accept;
  // The test itself: f accepts nothing r offers.
  EXPECT_FALSE(features(kModeTake, 0xFFFF, 0x0004));
  EXPECT_TRUE(features(kModeTake, 0xFFFF, 0x0002));
  // Or and keep on a first symbol take the part's features.
  EXPECT_TRUE(features(kModeOr, 0x0004, 0xFFFF, true));
  EXPECT_FALSE(features(kModeOr, 0x0001, 0xFFFF, true));
  EXPECT_TRUE(features(kModeKeep, 0x0004, 0xFFFF, true));
  EXPECT_FALSE(features(kModeKeep, 0x0001, 0xFFFF, true));
  // The result mask: 6 masked by 0x01C0 leaves nothing; 0x0004 survives 0x000C.
  EXPECT_FALSE(features(kModeTake, 0x0004, 0xFFFF, false, 0x01C0));
  EXPECT_TRUE(features(kModeTake, 0x0004, 0xFFFF, false, 0x000C));
}

TEST(AnalyserFeatures, PerWordFeaturesAndTheLibrarysMaskedSymbol) {
  // Per-word features: A from the table, B = A when the section's B is 0.
  Fixture fx;
  LexSection r = plain_section("rrrr");
  r.per_word = 1;
  r.feature_a = r.feature_b = 0;
  LexSection g = plain_section("gggg");
  g.feature_b = 0x0040;
  g.mark_after = '!';
  fx.category("r");
  fx.section(r, {{"ab", "", 0x0041}, {"ac", "", 0x0200}});
  fx.category("g");
  fx.section(g, {{"d"}});
  fx.rule("WORD", {Fixture::sym(fx.category("r"), true, kModeOr, 0x01C0), fx.s("g")});
  EXPECT_EQ(fx.analyse("abd"), "ABD!");
  EXPECT_EQ(fx.analyse("acd"), "ACD");  // 0x0200 masked away by 0x01C0
}

TEST(AnalyserSearch, LongestFirstAndTheFirstAnalysisWins) {
  Fixture f;
  f.category("r");
  f.section(with(plain_section("root"), 1, 0, '='), {{"ka"}, {"kat"}});
  f.category("e");
  f.section(with(plain_section("ends"), 1, '+'), {{"ten"}, {"tten"}});
  f.rule("WORD", {f.s("r"), f.s("e")});
  EXPECT_EQ(f.analyse("katten"), "KAT=+TEN");
  // A whole-word root found by the first rule wins over the split.
  Fixture g = f;
  g.entry_lists[0] = {{"ka"}, {"kat"}, {"katten"}};
  g.index.clear();
  g.records.clear();
  g.rule("WORD", {g.s("r")});
  g.rule("WORD", {g.s("r"), g.s("e")});
  EXPECT_EQ(g.analyse("katten"), "KATTEN=");
}

TEST(AnalyserSearch, BisectionFindsEveryEntryAndNothingBetween) {
  for (int count : {1, 2, 3, 8}) {
    std::vector<FixtureEntry> entries;
    for (int i = 0; i < count; ++i) entries.push_back({std::string("c") + static_cast<char>('c' + 2 * i) + "c"});
    Fixture f;
    f.category("r");
    f.section(with(plain_section("root"), 1, 0, '='), entries);
    f.rule("WORD", {f.s("r")});
    for (int i = 0; i < count; ++i) {
      const std::string hit = entries[i].letters;
      std::string upper = hit;
      for (char &ch : upper) ch = static_cast<char>(ch - 32);
      EXPECT_EQ(f.analyse(hit.c_str()), upper + "=") << count << " entries, #" << i;
      const std::string gap = std::string("c") + static_cast<char>('d' + 2 * i) + "c";
      EXPECT_EQ(f.analyse(gap.c_str()).back(), 'C') << count << " entries, after #" << i;
    }
    EXPECT_EQ(f.analyse("cbc"), "CBC") << "below, " << count;
    EXPECT_EQ(f.analyse("abc"), "ABC") << "below, " << count;
    EXPECT_EQ(f.analyse("zzz"), "ZZZ") << "above, " << count;
  }
}

// Entries "b", "bb", ... of lengths 1 to max in `sections` sections of r.
Fixture runs_of_b(int sections, int max) {
  Fixture f;
  f.category("r");
  std::vector<FixtureEntry> entries;
  for (int n = 1; n <= max; ++n) entries.push_back({std::string(n, 'b')});
  for (int i = 0; i < sections; ++i)
    f.section(plain_section(("r00" + std::to_string(i)).substr(0, 4).c_str()), entries);
  f.category("x");
  f.section(plain_section("xxxx"), {{"zz"}});
  return f;
}

TEST(AnalyserTables, EachFullTableEndsTheSearchWithTheWorkForm) {
  const std::string word(20, 'b'), upper(20, 'B');
  {  // morph records: 18 lengths in 4 sections at position 0
    Fixture f = runs_of_b(4, 18);
    f.rule("WORD", {f.s("r"), f.s("x")});
    f.rule("WORD", {f.s("r"), f.s("r")});
    AnalysisInfo info;
    EXPECT_EQ(f.analyse(word.c_str(), &info), upper);
    EXPECT_TRUE(info.table_full);
    EXPECT_EQ(info.morph_records, kMaxMorphs);
  }
  {  // complete edges: every root edge also makes C, B and A edges
    Fixture f = runs_of_b(3, 18);
    f.rule("WORD", {f.s("A"), f.s("x")});
    f.rule("A", {f.s("B")});
    f.rule("B", {f.s("C")});
    f.rule("C", {f.s("r")});
    f.rule("WORD", {f.s("r"), f.s("r")});
    AnalysisInfo info;
    EXPECT_EQ(f.analyse(word.c_str(), &info), upper);
    EXPECT_TRUE(info.table_full);
    EXPECT_EQ(info.complete_edges, kMaxComplete);
    EXPECT_LT(info.morph_records, kMaxMorphs);
  }
  {  // active edges: every way of cutting the word into up to five roots
    Fixture f = runs_of_b(1, 3);
    f.rule("WORD", {f.s("r"), f.s("r"), f.s("r"), f.s("r"), f.s("r"), f.s("x")});
    f.rule("WORD", {f.s("r"), f.s("r")});
    AnalysisInfo info;
    EXPECT_EQ(f.analyse(word.c_str(), &info), upper);
    EXPECT_TRUE(info.table_full);
    EXPECT_EQ(info.active_edges, kMaxActive);
    EXPECT_LT(info.complete_edges, kMaxComplete);
    EXPECT_LT(info.morph_records, kMaxMorphs);
  }
  {  // the same words analyse once the first rule is gone
    Fixture f = runs_of_b(1, 18);
    f.section_list[0].mark_after = '=';
    f.rule("WORD", {f.s("r"), f.s("r")});
    EXPECT_EQ(f.analyse(word.c_str()), std::string(18, 'B') + "=BB=");
  }
}

TEST(AnalyserTables, TablesThatDoNotFitFindNoEntry) {
  Fixture f;
  f.category("r");
  LexSection r = with(plain_section("root"), 1, 0, '=');
  r.per_word = 1;
  r.feature_a = 0;
  f.section(r, {{"kat", "", 0x0001}});
  f.rule("WORD", {f.s("r")});
  EXPECT_EQ(f.analyse("kat"), "KAT=");
  f.build();
  f.built_section(0).bases[3] = 60000;  // past the per-word table
  EXPECT_STREQ(norm_analyse(f.built(), "kat"), "KAT");
  f.build();
  f.built_section(0).offsets[4] = 100000;  // past the blob
  EXPECT_STREQ(norm_analyse(f.built(), "kat"), "KAT");
  f.build();
  f.built_section(0).offsets[4] = f.built_section(0).offsets[3] + 2;  // shorter than one entry
  EXPECT_STREQ(norm_analyse(f.built(), "kat"), "KAT");
}

}  // namespace
}  // namespace nordlex::test
