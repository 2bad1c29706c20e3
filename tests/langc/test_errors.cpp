// Bad sources are refused with file, line, column and what was expected;
// nothing is produced.
#include <gtest/gtest.h>

#include "langc_test_util.h"

using namespace langc_test;

namespace {

struct BadCase {
  const char *name;
  std::string body;  // after the prelude (two lines), so body line 1 is line 3
  int line;
  int column;
  const char *message;
};

const std::string kBase =
    "param DU 0 0 0\nparam F1 0 0 0\nfeature vowel 0\nattribute stress 0x90\n"
    "phoneme a +vowel end\nphoneme b end\n";  // lines 3-8

std::string many_params(int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += "param " + std::string{static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26)} + " 0 0 0\n";
  return s;
}

std::string long_vector(int words) {
  std::string s = "phoneme c\n  F1";
  for (int i = 0; i < words; ++i) s += " 0:1";
  return s + "\nend\n";
}

// A rewrite inside `rules` rule blocks nested one in the other.
std::string nested_rules(int rules) {
  std::string s = "section 0\n";
  for (int i = 0; i < rules; ++i) s += "rule\n";
  s += "rewrite a ->\n";
  for (int i = 0; i < rules; ++i) s += "end\n";
  return s;
}

// A group of `rules` rewrites of 8 bytes each.
std::string long_group(int rules) {
  std::string s = "section 0\ngroup a\n";
  for (int i = 0; i < rules; ++i) s += "  rewrite a -> b\n";
  return s + "end\n";
}

std::string big_lexicon() {
  // About 70000 bytes of runs: beyond the first-letter index's 16-bit offsets.
  std::string s;
  for (int i = 0; i < 700; ++i) s += "word W" + std::to_string(i) + " " + std::string(96, 'a') + "\n";
  return s;
}

const BadCase kCases[] = {
    {"unknown opcode", "section 0\nrule\n  CW_MATCH_CODE a\n  CW_FROB\nend\n", 12, 3, "unknown opcode 'CW_FROB'"},
    {"undefined symbol in a rule", "section 0\nrule\n  CW_SCAN_CODE zz\nend\n", 11, 16, "undefined phoneme 'zz'"},
    {"undefined feature in a rule", "section 2\nrule\n  CW_MATCH_FEAT [+nasal]\nend\n", 11, 18,
     "undefined feature 'nasal'"},
    {"undefined feature of a phoneme", "phoneme c +vowel -nasal end\n", 9, 18, "undefined feature 'nasal'"},
    {"undeclared phoneme in a rewrite", "section 1\nrewrite a -> q / b _\n", 10, 14, "undefined phoneme 'q'"},
    {"undeclared phoneme in a pattern", "section 1\nrule\n  CW_FOCUS_ELEM {x stress = 1}\nend\n", 11, 18,
     "undefined phoneme 'x'"},
    {"undeclared phoneme in the lexicon", "word AB a x\n", 9, 11, "undefined phoneme 'x'"},
    {"undefined attribute", "section 1\nrule\n  CW_GET_ATTR loudness\nend\n", 11, 15, "undefined attribute 'loudness'"},
    {"immediate out of range", "section 0\nrule\n  CW_LOAD 70000\nend\n", 11, 11, "value out of range"},
    {"variable index out of range", "section 0\nrule\n  CW_SET_VAR 10\nend\n", 11, 14, "variable index out of range"},
    {"duration out of range", "phoneme c\n  dur 300\nend\n", 10, 7, "duration in frames out of range"},
    {"target value out of range", "phoneme c\n  F1 0:256\nend\n", 10, 6, "target point out of range"},
    {"word index out of range", "section 0\nrule\n  CW_SET_ATTR insert F1[64].hi\nend\n", 11, 25,
     "word index out of range"},
    {"too many new elements", "section 0\nrule\n  CW_REPLACE 1 a a a a a a a a a a a a a a a a a a a a a a\nend\n", 11,
     58, "too many new elements"},
    {"rule without end", "section 0\nrule\n  CW_SCAN_CODE a\n  CW_CHANGED\n", 10, 1, "rule not closed"},
    {"rule cut by a directive", "section 0\nrule\n  CW_SCAN_CODE a\nsection 1\nrule\n  CW_CHANGED\nend\n", 10, 1,
     "rule not closed: expected 'end' before 'section' on line 12"},
    {"nested rule without end", "section 0\nrule\n  CW_SCAN_CODE a\nrule\n  CW_CHANGED\nend\n", 10, 1,
     "rule not closed: expected 'end' before the end of the file"},
    {"instruction after a nested rule", "section 0\nrule\n  CW_SCAN_CODE a\n  rewrite a ->\n  CW_CHANGED\nend\n", 13, 3,
     "instructions come before the rules nested in a rule"},
    {"group with an instruction", "section 0\ngroup a\n  CW_CHANGED\nend\n", 11, 3, "a group holds rules only"},
    {"rules nested too deep", nested_rules(65), 75, 1, "rules nested too deep: at most 64"},
    {"group too long", long_group(4100), 10, 1, "rule with the rules nested in it too long"},
    {"empty group", "section 0\ngroup a / _ a\nend\n", 10, 1, "empty group"},
    {"group without a pattern", "section 0\ngroup\n  rewrite a ->\nend\n", 10, 6, "expected 'group FOCUS"},
    {"group with a replacement", "section 0\ngroup a -> a\n  rewrite a ->\nend\n", 10, 9, "undefined phoneme"},
    {"instruction without its operand", "section 0\nrule\n  CW_MATCH_CODE\nend\n", 11, 16, "expected a phoneme symbol"},
    {"pattern not closed", "section 0\nrule\n  CW_FOCUS_ELEM {a [+vowel]\nend\n", 11, 28, "element pattern not closed"},
    {"instruction outside a rule", "section 0\nCW_CHANGED\n", 10, 1, "outside a rule"},
    {"rule outside a section", "rewrite a -> b\n", 9, 1, "rule outside a section"},
    {"features and new elements in one rewrite", "section 0\nrewrite a -> [+vowel] b\n", 10, 23,
     "expected '/' or the end of the line after the features"},
    {"features set on two elements", "section 0\nrewrite a b -> [+vowel]\n", 10, 1,
     "a rewrite that sets features takes exactly one focus element"},
    {"phoneme declared twice", "phoneme a end\n", 9, 9, "phoneme 'a' is already declared on line 7"},
    {"too many parameters", many_params(31), 39, 1, "too many parameters: at most 32"},
    {"too many names", "param-names 32\n", 9, 13, "name count out of range"},
    {"names beyond the parameters", "param-names 4\n", 9, 13, "param-names 4 needs at least 3 parameters"},
    {"attribute too long", long_vector(128), 10, 3, "attribute value too long: 128 words, at most 127"},
    {"first-letter index overflow", big_lexicon(), 8, 0, "run offsets are 16-bit"},
    {"class of an 8-bit character without extended", "class lower 0xE0-0xFF\n", 9, 13, "need the extended block"},
    {"unknown directive", "phonem a\n", 9, 1, "unknown directive 'phonem'"},
    {"unclosed quote", "phoneme \"ab end\n", 9, 9, "quoted text not closed"},
};

TEST(LangcErrors, BadSourcesAreRefusedWithTheirPosition) {
  for (const BadCase &c : kCases) {
    SCOPED_TRACE(c.name);
    auto out = prl::langc::compile(kPrelude + kBase + c.body, "bad.lang");
    EXPECT_FALSE(out.ok());
    EXPECT_TRUE(out.bytes.empty());
    ASSERT_FALSE(out.errors.empty());
    const prl::langc::Diagnostic &d = out.errors[0];
    EXPECT_EQ(d.file, "bad.lang");
    if (c.line != 8) {
      EXPECT_EQ(d.line, c.line);  // the overflow names whichever word crosses the limit
    }
    if (c.column) {
      EXPECT_EQ(d.column, c.column);
    }
    EXPECT_NE(d.message.find(c.message), std::string::npos) << d.to_string();
  }
}

TEST(LangcErrors, SpeakerNameMustBeAbleToMatch) {
  // The mode table accepts a speaker that begins with the header line's
  // leading run of letters and digits, and the run must be at least five.
  for (const char *ok : {"Alpha", "Alpha12 voice", "12345", "abcde-f"})
    EXPECT_TRUE(prl::langc::compile(std::string("language EN\nspeaker \"") + ok + "\"\n").ok()) << ok;
  for (const char *bad : {"Alph", "Al pha12", "", " Alpha12", "Ann-Marie"}) {
    auto out = prl::langc::compile(std::string("language EN\nspeaker \"") + bad + "\"\n", "s.lang");
    ASSERT_FALSE(out.ok()) << bad;
    EXPECT_EQ(out.errors[0].line, 2);
    EXPECT_NE(out.errors[0].message.find("can never match"), std::string::npos) << out.error_text();
  }
  EXPECT_FALSE(prl::langc::compile("language EN\nspeaker \"" + std::string(79, 'a') + "\"\n").ok());
}

TEST(LangcErrors, MissingDeclarationsAndSeveralFiles) {
  auto none = prl::langc::compile("phoneme a end\n", "only.lang");
  ASSERT_EQ(none.errors.size(), 2u);
  EXPECT_NE(none.errors[0].message.find("missing 'language'"), std::string::npos);
  EXPECT_NE(none.errors[1].message.find("missing 'speaker'"), std::string::npos);

  // Names declared in one file serve another; messages name the right file.
  auto two = prl::langc::compile({{"a.lang", kPrelude + "phoneme a end\n"}, {"b.lang", "section 0\nrewrite a -> b\n"}});
  ASSERT_EQ(two.errors.size(), 1u);
  EXPECT_EQ(two.errors[0].to_string(), "b.lang:2:14: error: undefined phoneme 'b': declare it with 'phoneme'");
  EXPECT_TRUE(
      prl::langc::compile({{"a.lang", "section 0\nrewrite a -> a\n"}, {"b.lang", kPrelude + "phoneme a end\n"}}).ok());
}

TEST(LangcErrors, BinaryInputIsRefused) {
  std::string junk = kPrelude;
  for (int i = 0; i < 256; ++i) junk += static_cast<char>(i * 37);
  auto out = prl::langc::compile(junk, "junk.lang");
  EXPECT_FALSE(out.ok());
  EXPECT_TRUE(out.bytes.empty());
  EXPECT_NE(out.error_text().find("control character"), std::string::npos) << out.error_text();
}

}  // namespace

namespace {

TEST(LangcErrors, ScrambledSourcesNeverCrash) {
  // Bytes of the fixture source replaced, dropped or duplicated at random:
  // the compiler answers with a file or with errors, and never with both.
  const std::vector<uint8_t> bytes = read_bytes(std::string(PRL_FIXTURE_LANG_DIR) + "/fixture.lang");
  const std::string source(bytes.begin(), bytes.end());
  ASSERT_FALSE(source.empty());
  const char alphabet[] = " \n\"#[]{}()-:_/>=?0123456789aAxX";
  uint32_t seed = 777;
  auto next = [&] {
    seed = seed * 1103515245 + 12345;
    return seed >> 8;
  };
  for (int round = 0; round < 200; ++round) {
    std::string s = source;
    for (int k = 0; k < 6; ++k) {
      const size_t at = next() % s.size();
      switch (next() % 3) {
        case 0:
          s[at] = alphabet[next() % (sizeof alphabet - 1)];
          break;
        case 1:
          s.erase(at, 1 + next() % 20);
          break;
        default:
          s.insert(at, s.substr(next() % s.size(), 1 + next() % 20));
          break;
      }
    }
    auto out = prl::langc::compile(s + "\nlexicon block\n", "scrambled.lang");
    EXPECT_NE(out.ok(), out.bytes.empty());
  }
}

}  // namespace
