// The readable forms of the source: constants, macros, feature sets, named
// target points and fields, word marks. Each compiles to exactly what its
// spelled-out form compiles to, and compile -> dump -> compile gives the
// file back.
#include <gtest/gtest.h>

#include "cwcodes.h"
#include "langc_test_util.h"

using namespace langc_test;

namespace {

// Parameters DU and F0 (vector keys 0 and 1), a scalar attribute, features
// and phonemes for the rules below.
const std::string kBase = kPrelude +
                          "param DU 0 0 0\nparam F0 0 0 0\n"
                          "feature vowel 0\nfeature stress 1\nfeature sep 2\nfeature c0 3\nfeature c1 4\n"
                          "attribute coart 0xA0\n"
                          "phoneme \" \" +sep end\nphoneme a +vowel end\nphoneme t end\nphoneme n end\n"
                          "phoneme \"#u\" end\n";

std::vector<uint8_t> build(const std::string &text) {
  prl::langc::Output out = prl::langc::compile(kBase + text, "forms.lang");
  EXPECT_TRUE(out.ok()) << out.error_text();
  return out.bytes;
}

// Compiling the dump gives the same file, and the dump is exact.
void expect_round_trip(const std::vector<uint8_t> &file, std::string *text = nullptr) {
  prl::langc::Dump d = prl::langc::dump(file, "forms");
  ASSERT_TRUE(d.exact()) << (d.lost.empty() ? "" : d.lost[0]) << "\n" << d.text;
  prl::langc::Output again = prl::langc::compile(d.text, "dumped.lang");
  ASSERT_TRUE(again.ok()) << again.error_text();
  EXPECT_EQ(again.bytes, file);
  if (text) *text = d.text;
}

struct SameCase {
  const char *name;
  std::string readable;  // the new form
  std::string plain;     // what it stands for
};

const SameCase kSame[] = {
    {"constants in operands, patterns, counts, phonemes and raw words",
     "const peak 160\nconst top peak\nconst most 8\nconst len 12\n"
     "phoneme b\n  dur len\n  coart top\nend\n"
     "section 2\nrule\n  CW_REPEAT_ELEM 0 most {[vowel] coart = peak}\n  CW_LOAD top\n  CW_MUL_SHR peak 4\n"
     "  .word peak\nend\n",
     "phoneme b\n  dur 12\n  coart 160\nend\n"
     "section 2\nrule\n  CW_REPEAT_ELEM 0 8 {[vowel] coart = 160}\n  CW_LOAD 160\n  CW_MUL_SHR 160 4\n"
     "  .word 160\nend\n"},
    {"a macro applied once, to a list, with an empty and a grouped argument",
     "macro unaccented before vowel after\nrule\n  CW_SCAN_CODE \" \"\n  CW_MATCH_CODE $before\n"
     "  CW_FOCUS_CODE $vowel\n  CW_MATCH_CODE $after\n  CW_SETFEAT [-stress]\n  CW_CHANGED\nend\nend macro\n"
     "section 5\napply unaccented t a n\napply-each unaccented\n  () a (n)\n  t a ()\nend\n",
     "section 5\n"
     "rule\n  CW_SCAN_CODE \" \"\n  CW_MATCH_CODE t\n  CW_FOCUS_CODE a\n  CW_MATCH_CODE n\n  CW_SETFEAT [-stress]\n"
     "  CW_CHANGED\nend\n"
     "rule\n  CW_SCAN_CODE \" \"\n  CW_FOCUS_CODE a\n  CW_MATCH_CODE n\n  CW_SETFEAT [-stress]\n  CW_CHANGED\nend\n"
     "rule\n  CW_SCAN_CODE \" \"\n  CW_MATCH_CODE t\n  CW_FOCUS_CODE a\n  CW_SETFEAT [-stress]\n  CW_CHANGED\nend\n"},
    {"a macro of instructions inside rules, a feature set as an argument, macros in macros, a constant argument",
     "const step 3\n"
     "macro shorten by\n  CW_GET_ATTR DU.first.value\n  CW_LOAD_R\n  CW_SUB $by\n"
     "  CW_SET_ATTR_U8 set DU.first.value\n  CW_CHANGED\nend macro\n"
     "macro after what by\nrule\n  CW_SCAN_FEAT $what\n  CW_FOCUS_CODE t\n  apply shorten $by\nend\nend macro\n"
     "section 2\nrule\n  CW_SCAN_CODE n\n  apply shorten 2\nend\napply after ([vowel -stress]) step\n",
     "section 2\nrule\n  CW_SCAN_CODE n\n  CW_GET_ATTR DU[0].lo\n  CW_LOAD_R\n  CW_SUB 2\n"
     "  CW_SET_ATTR_U8 set DU[0].lo\n  CW_CHANGED\nend\n"
     "rule\n  CW_SCAN_FEAT [vowel -stress]\n  CW_FOCUS_CODE t\n  CW_GET_ATTR DU[0].lo\n  CW_LOAD_R\n  CW_SUB 3\n"
     "  CW_SET_ATTR_U8 set DU[0].lo\n  CW_CHANGED\nend\n"},
    {"feature sets in operands, patterns and rewrites, a set made of a set",
     "feature t_one [+c0 -c1]\nfeature t_two [-c0 +c1]\nfeature stressed_two [t_two +stress]\n"
     "section 0\nrewrite t -> [t_one] / _ a\nrule\n  CW_FOCUS_ELEM {t [t_two]}\n  CW_SETFEAT [stressed_two]\n"
     "  CW_MATCH_FEAT [+t_one vowel]\nend\n",
     "section 0\nrewrite t -> [+c0 -c1] / _ a\nrule\n  CW_FOCUS_ELEM {t [-c0 +c1]}\n"
     "  CW_SETFEAT [-c0 +c1 +stress]\n  CW_MATCH_FEAT [+c0 -c1 +vowel]\nend\n"},
    {"named target points and fields",
     "section 2\nrule\n  CW_SET_ATTR_S8 insert F0.new.time\n  CW_SET_ATTR_U8 set F0.last.value\n"
     "  CW_SET_ATTR_U8 set F0.first.value\n  CW_GET_ATTR F0.first\n  CW_GET_ATTR F0.time\n"
     "  CW_SET_ATTR_U8 set F0[1].value\n  CW_SET_ATTR_U8 set F0[2].time\n"
     "  CW_FOCUS_ELEM {a F0.last.time < 3 F0.value > 2}\nend\n",
     "section 2\nrule\n  CW_SET_ATTR_S8 insert F0[-1].hi\n  CW_SET_ATTR_U8 set F0[-2].lo\n"
     "  CW_SET_ATTR_U8 set F0[0].lo\n  CW_GET_ATTR F0[0].lo\n  CW_GET_ATTR F0[0].hi\n"
     "  CW_SET_ATTR_U8 set F0[1].lo\n  CW_SET_ATTR_U8 set F0[2].hi\n"
     "  CW_FOCUS_ELEM {a F0.last.hi < 3 F0.lo > 2}\nend\n"},
    {"a word mark",  // both declare the mark, so both files keep it
     "mark unaccented \"#u\"\nword IN a n +unaccented\nword AN a n\n",
     "mark unaccented \"#u\"\nword IN \"#u\" a n\nword AN a n\n"},
};

TEST(LangcForms, EachFormCompilesToItsPlainForm) {
  for (const SameCase &c : kSame) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> readable = build(c.readable);
    ASSERT_FALSE(readable.empty());
    EXPECT_EQ(readable, build(c.plain));
    expect_round_trip(readable);
  }
}

TEST(LangcForms, EncodingOfNamedFieldsSetsAndConstants) {
  const std::vector<uint8_t> file = build(
      "const peak 160\nfeature t_two [-c0 +c1]\n"
      "section 2\nrule\n  CW_SET_ATTR_S8 insert F0.new.time\n  CW_LOAD peak\n"
      "  CW_SET_ATTR_U8 set F0.last.value\n  CW_MATCH_FEAT [t_two]\nend\n");
  ASSERT_FALSE(file.empty());
  const std::vector<uint8_t> img(file.begin() + 512, file.end());
  // F0 is key 1: index -1 (0x7F) with the high byte, index -2 (0x7E) low.
  EXPECT_EQ(section_words(img, 2),
            (std::vector<uint16_t>{0, CW_RULE, 28, CW_SET_ATTR_S8, 0x0101, 0xFE80, CW_LOAD, 160, CW_SET_ATTR_U8, 0x0001,
                                   0xFC00, CW_MATCH_FEAT, 0, 0x0010, 0, 0x0018, CW_END}));
}

TEST(LangcForms, MarkGoesInFrontOfTheTranscriptionAndIntoTheNameBlock) {
  const std::vector<uint8_t> file = build("mark unaccented \"#u\"\nlexicon block\nword IN a n +unaccented\n");
  ASSERT_FALSE(file.empty());
  const std::vector<uint8_t> img(file.begin() + 512, file.end());
  const uint32_t lex = be32(img, 12);
  const std::string entry(img.begin() + lex + 4, img.begin() + lex + 4 + 8);
  EXPECT_EQ(entry, std::string("IN\0#uan\x7F", 8));
  // Name block: kind 3, the symbol's length, then the symbol and the name.
  const uint32_t names = be32(img, 60);
  const std::string block(img.begin() + names, img.end());
  EXPECT_NE(block.find(std::string("\x03\x02\x0C#uunaccented", 15)), std::string::npos);
  std::string text;
  expect_round_trip(file, &text);
  EXPECT_NE(text.find("mark unaccented \"#u\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("word IN a n +unaccented\n"), std::string::npos) << text;
}

TEST(LangcForms, DumpWritesNamedPointsAndFieldsOfParameters) {
  std::string text;
  expect_round_trip(build("attribute tone 0x10\nsection 2\nrule\n  CW_SET_ATTR_S8 insert F0[-1].hi\n"
                          "  CW_SET_ATTR_U8 set DU[0].lo\n  CW_SET_ATTR_U8 set F0[3].lo\n"
                          "  CW_SET_ATTR_U8 set tone[-2].lo\n  CW_FOCUS_ELEM {F0.last.hi = 1}\nend\n"),
                    &text);
  for (const char *want : {"CW_SET_ATTR_S8 insert F0.new.time\n", "CW_SET_ATTR_U8 set DU.first.value\n",
                           "CW_SET_ATTR_U8 set F0[3].value\n", "CW_SET_ATTR_U8 set tone[-2].lo\n", "F0.last.time = 1"})
    EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
}

struct BadCase {
  const char *name;
  std::string body;
  const char *message;
};

// Macros m0..m(levels-1), each applying the one before eight times (m0 holds
// eight instructions), and a rule applying the last: 8^levels lines.
std::string eightfold_macros(int levels) {
  std::string s;
  for (int i = 0; i < levels; ++i) {
    s += "macro m" + std::to_string(i) + "\n";
    for (int k = 0; k < 8; ++k) s += i == 0 ? "  CW_NOP\n" : "  apply m" + std::to_string(i - 1) + "\n";
    s += "end macro\n";
  }
  return s + "section 0\nrule\n  apply m" + std::to_string(levels - 1) + "\nend\n";
}

const BadCase kBad[] = {
    {"constant named like a phoneme", "const a 3\n", "'a' already names a phoneme"},
    {"constant named like a feature", "const stress 3\n", "'stress' already names"},
    {"constant named like a keyword", "const insert 3\n", "a constant name begins with a letter"},
    {"constant of no number", "const x y\n", "neither a number nor a constant: 'y'"},
    {"constant defined by itself", "const x y\nconst y x\n", "is defined by itself"},
    {"constant defined twice", "const x 1\nconst x 2\n", "constant 'x' is already defined"},
    {"constant out of the operand's range", "const big 70000\nsection 0\nrule\n  CW_LOAD big\nend\n",
     "value out of range"},
    {"undefined macro", "section 0\napply nothing a\n", "undefined macro 'nothing'"},
    {"too few arguments", "macro m x y\n  CW_LOAD $x\nend macro\nsection 0\nrule\n  apply m 1\nend\n",
     "macro 'm' takes 2 arguments (x y), found 1"},
    {"unknown parameter", "macro m x\n  CW_LOAD $y\nend macro\n", "'$y' is not a parameter of macro 'm'"},
    {"macro not closed", "macro m x\n  CW_LOAD $x\n", "macro not closed: expected 'end macro'"},
    {"end macro alone", "end macro\n", "'end macro' without a 'macro'"},
    {"macro that applies itself", "macro m\n  apply m\nend macro\nsection 0\napply m\n", "macro 'm' applies itself"},
    // Applied twice over, this once took memory as a power of its depth before the depth limit was reached.
    {"macro that applies itself twice",
     "macro m\n  apply m\n  apply m\n  CW_LOAD 1\nend macro\nsection 0\nrule\n  apply m\nend\n",
     "macro 'm' applies itself"},
    {"macros that apply each other",
     "macro m\n  apply k\nend macro\nmacro k\n  apply m\nend macro\nsection 0\napply m\n", "macro 'm' applies itself"},
    {"macros that make too many lines", eightfold_macros(15), "macros make more than"},
    {"argument not closed", "macro m x\n  CW_LOAD $x\nend macro\nsection 0\nrule\n  apply m (1\nend\n",
     "argument not closed"},
    {"apply-each not closed", "macro m x\nend macro\nsection 0\napply-each m\n  1\n", "apply-each not closed"},
    {"feature set negated", "feature s [+c0]\nsection 0\nrewrite a -> [-s]\n", "write it without '-' or '*'"},
    {"feature set named like a feature", "feature c0 [+c1]\n", "'c0' is already a feature name"},
    {"feature set of an undefined feature", "feature s [+nasal]\n", "undefined feature 'nasal'"},
    {"point of a scalar", "section 0\nrule\n  CW_GET_ATTR coart.first\nend\n", "a scalar attribute has no points"},
    {"field given twice", "section 0\nrule\n  CW_GET_ATTR F0.last.value .hi\nend\n", "the field is given twice"},
    {"index after a point", "section 0\nrule\n  CW_GET_ATTR F0.last [1]\nend\n", "the word index comes before"},
    {"mark of no phoneme", "mark m zz\n", "undefined phoneme 'zz': a mark is a phoneme"},
    {"two marks of one phoneme", "mark m \"#u\"\nmark k \"#u\"\n", "is already the mark 'm'"},
    {"mark given twice", "mark m \"#u\"\nword IN a +m +m\n", "mark 'm' is given twice"},
    {"mark that reads as one symbol with the word", "phoneme u end\nphoneme \"#\" end\nmark m \"#\"\nword UN u +m\n",
     "read as the one symbol '#u'"},
};

TEST(LangcForms, MistakesAreRefusedWithTheirReason) {
  for (const BadCase &c : kBad) {
    SCOPED_TRACE(c.name);
    prl::langc::Output out = prl::langc::compile(kBase + c.body, "forms.lang");
    EXPECT_FALSE(out.ok());
    EXPECT_TRUE(out.bytes.empty());
    EXPECT_NE(out.error_text().find(c.message), std::string::npos) << out.error_text();
  }
}

}  // namespace
