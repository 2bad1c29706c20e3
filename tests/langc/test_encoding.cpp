// Byte-level checks of the compiled image: the byte code encodings, the
// layout of the header, tables, sections and lexicon.
#include <gtest/gtest.h>

#include "cwcodes.h"
#include "langc_test_util.h"

using namespace langc_test;

namespace {

// Four phonemes of 12-byte records: codes 0, 12, 24, 36.
const std::string kFourPhonemes =
    "feature f 2\n"
    "attribute prom 0x93\n"
    "phoneme A end\nphoneme B end\nphoneme D end\nphoneme X end\n";

std::vector<uint16_t> section0(const std::string &rules) {
  auto out = compile_ok(kPrelude + kFourPhonemes + "section 0\n" + rules);
  return section_words(out.image(), 0);
}

TEST(LangcEncoding, ElementPatternOfTheExample) {
  // Code P, feature bit value 4 tested, scalar 0x93 at most 5.
  const std::vector<uint16_t> want = {0,      CW_RULE, 20,     CW_FOCUS_ELEM, 0xE010, 12,    0x0000,
                                      0x0004, 0x0000,  0x0004, 0x931E,        5,      CW_END};
  EXPECT_EQ(section0("rule\n  CW_FOCUS_ELEM {B [+f] 0x93 <= 5}\nend\n"), want);
  EXPECT_EQ(section0("rule\n  CW_FOCUS_ELEM { B [ +f ] prom <= 5 }\nend\n"), want);
}

TEST(LangcEncoding, AttributeOperands) {
  EXPECT_EQ(section0("rule\n  CW_SET_ATTR insert 0x10[-1].hi\n  CW_GET_ATTR prom\nend\n"),
            (std::vector<uint16_t>{0, CW_RULE, 12, CW_SET_ATTR, 0x0110, 0xFE80, CW_GET_ATTR, 0x0093, CW_END}));
  // Index 0 and the low byte are the defaults of a vector key; delete is mode -1.
  EXPECT_EQ(
      section0("rule\n  CW_SET_ATTR_U8 delete 0x05\n  CW_SET_ATTR_S8 mode=2 0x05[3].lo\nend\n"),
      (std::vector<uint16_t>{0, CW_RULE, 14, CW_SET_ATTR_U8, 0xFF05, 0x0000, CW_SET_ATTR_S8, 0x0205, 0x0600, CW_END}));
}

TEST(LangcEncoding, RuleThatTurnsABDIntoAXD) {
  const std::vector<uint16_t> want = {
      0, CW_RULE,    24,     CW_SCAN_CODE, 12,         CW_MATCH_CODE, 24, CW_LEFT_OF_FOCUS, CW_MATCH_CODE_LEFT,
      0, CW_REPLACE, 0x010C, 36,           CW_CHANGED, CW_END};
  EXPECT_EQ(section0("rule\n"
                     "  CW_SCAN_CODE B\n  CW_MATCH_CODE D\n  CW_LEFT_OF_FOCUS\n  CW_MATCH_CODE_LEFT A\n"
                     "  CW_REPLACE 1 X\n  CW_CHANGED\n"
                     "end\n"),
            want);
  EXPECT_EQ(section0("rewrite B -> X / A _ D\n"), want);
}

TEST(LangcEncoding, RewriteShorthandForms) {
  // Two focus elements, feature context, optional elements on both sides,
  // deletion, repeat kind.
  EXPECT_EQ(section0("rewrite repeat B D -> / ([+f]) A _ (X) [f]\n"), (std::vector<uint16_t>{0,
                                                                                             CW_RULE_REPEAT,
                                                                                             46,
                                                                                             CW_SCAN_CODE,
                                                                                             12,
                                                                                             CW_MATCH_CODE,
                                                                                             24,
                                                                                             CW_OPT_CODE,
                                                                                             36,
                                                                                             CW_MATCH_FEAT,
                                                                                             0,
                                                                                             4,
                                                                                             0,
                                                                                             4,
                                                                                             CW_LEFT_OF_FOCUS,
                                                                                             CW_MATCH_CODE_LEFT,
                                                                                             0,
                                                                                             CW_OPT_FEAT_LEFT,
                                                                                             0,
                                                                                             4,
                                                                                             0,
                                                                                             4,
                                                                                             CW_REPLACE,
                                                                                             0x0200,
                                                                                             CW_CHANGED,
                                                                                             CW_END}));
  EXPECT_EQ(section0("rewrite [-f] -> A X\n"), (std::vector<uint16_t>{0, CW_RULE, 22, CW_SCAN_FEAT, 0, 0, 0, 4,
                                                                      CW_REPLACE, 0x0118, 0, 36, CW_CHANGED, CW_END}));
  // A feature set after the arrow marks the focus instead of replacing it.
  EXPECT_EQ(section0("rewrite B -> [+f -bit0] / A _ D\n"),
            (std::vector<uint16_t>{0, CW_RULE, 28, CW_SCAN_CODE, 12, CW_MATCH_CODE, 24, CW_LEFT_OF_FOCUS,
                                   CW_MATCH_CODE_LEFT, 0, CW_SETFEAT, 0, 4, 0, 5, CW_CHANGED, CW_END}));
}

TEST(LangcEncoding, OperandWords) {
  EXPECT_EQ(
      section0("rule\n  CW_LOAD -2\n  CW_MUL_SHR 0xFFFF 3\n  CW_REPEAT_ELEM 2 3 {X}\n  CW_DELETE 2\n"
               "  CW_SETFEAT [+f -bit0 *bit31]\n  CW_GET_VAR 9\n  .word 20 -1\nend\n"),
      (std::vector<uint16_t>{0,      CW_RULE,    42, CW_LOAD,   0xFFFE, CW_MUL_SHR, 0xFFFF, 3,      CW_REPEAT_ELEM,
                             0x0203, 0x8004,     36, CW_DELETE, 2,      CW_SETFEAT, 0x8000, 0x0004, 0x0000,
                             0x0005, CW_GET_VAR, 9,  20,        0xFFFF, CW_END}));
}

TEST(LangcLayout, HeaderAndRegionOrder) {
  // Sections 3 and 1 given; 0, 2 and 5 are emitted empty, 4 because 3 is there.
  auto out = compile_ok(kPrelude + kFourPhonemes + "extended\nsection 3\nrewrite A -> B\nsection 1\nrewrite B -> A\n");
  const auto &file = out.bytes;
  const auto img = out.image();
  ASSERT_EQ(file.size(), 512 + img.size());
  EXPECT_EQ(std::string(file.begin() + 128, file.begin() + 142), "Alpha12 voice\n");
  EXPECT_EQ(img[64], 'E');
  EXPECT_EQ(img[65], 'N');
  uint32_t prev = be32(img, 32);  // phoneme table
  for (size_t word : {20u, 24u, 36u, 40u, 44u, 48u, 56u, 52u}) {
    EXPECT_GT(be32(img, word), prev) << "header byte " << word;
    prev = be32(img, word);
  }
  const std::vector<uint16_t> empty = {0, CW_END};
  for (int s : {0, 2, 4, 5}) EXPECT_EQ(section_words(img, s), empty) << "section " << s;
  EXPECT_EQ(section_words(img, 3).size(), 10u);
  EXPECT_EQ(be32(img, 52) - be32(img, 56), 512u);  // the extended block lies between section 2 and the character block

  // Without section 3 neither 3 nor 4 is emitted; without extended the
  // character block follows section 2.
  auto plain = compile_ok(kPrelude + kFourPhonemes).image();
  EXPECT_EQ(be32(plain, 20), 0u);
  EXPECT_EQ(be32(plain, 24), 0u);
  EXPECT_EQ(be32(plain, 56), 0u);
  EXPECT_EQ(be32(plain, 52), be32(plain, 48) + 4);
}

TEST(LangcLayout, ParameterTableIsReversed) {
  auto img = compile_ok(kPrelude + "param P0 4 5 6\nparam P1 7 8 -9\nparam P2 10 11 12\n").image();
  EXPECT_EQ(be16(img, 110), 6);  // twice the parameter count
  EXPECT_EQ(be16(img, 106), 0);  // no names from parameter 5 on
  EXPECT_EQ(be32(img, 32), 112u + 8 * 4);
  EXPECT_EQ(std::string(img.begin() + 112, img.begin() + 120), "  P2P1P0");
  const size_t n = 4;
  const int16_t want[3][4] = {{0, 10, 7, 4}, {0, 11, 8, 5}, {0, 12, -9, 6}};
  for (int field = 0; field < 3; ++field)
    for (size_t k = 0; k < n; ++k)
      EXPECT_EQ(static_cast<int16_t>(be16(img, 112 + 2 * n * (field + 1) + 2 * k)), want[field][k])
          << "field " << field << " entry " << k;

  // 26 parameters name the 22 from parameter 5 on; param-names overrides.
  std::string params;
  for (int i = 0; i < 26; ++i) params += "param Q" + std::string(1, static_cast<char>('A' + i)) + " 0 0 0\n";
  EXPECT_EQ(be16(compile_ok(kPrelude + params).image(), 106), 2 * 22);
  EXPECT_EQ(be16(compile_ok(kPrelude + params + "param-names 3\n").image(), 106), 2 * 3);
}

TEST(LangcLayout, PhonemeRecord) {
  auto out = compile_ok(kPrelude +
                        "param DU 0 0 0\nparam F1 0 0 0\n"
                        "feature vowel 0\nfeature voiced 1\nfeature nasal 17\n"
                        "phoneme x end\n"
                        "phoneme ab +vowel ?voiced\n"
                        "  F1 0:60 -3:255\n  0x95 none\n  dur 9\n  0x90 -2\n"
                        "end\n");
  const auto img = out.image();
  ASSERT_EQ(out.phoneme_codes.at("x"), 0);
  ASSERT_EQ(out.phoneme_codes.at("ab"), 12);
  const size_t rec = be32(img, 32) + 12;
  // Undeclared bits stay open; declared ones are specified unless '?'.
  const std::vector<uint16_t> want = {28,     0x6162, 0x0000, 0x0001, 0x0002, 0x0001, 0x9002, 0xFFFE,
                                      0x9500, 0x0002, 0x0009, 0x0104, 0x003C, 0xFDFF, 0};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(be16(img, rec + 2 * i), want[i]) << "word " << i;
  EXPECT_EQ(be16(img, be32(img, 32)), 12);  // "x": mask of all declared features
  EXPECT_EQ(be32(img, be32(img, 32) + 8), 0x00020003u);
}

TEST(LangcLayout, CharacterBlocks) {
  auto img = compile_ok(kPrelude +
                        "extended\nclass lower a-z\nclass digit 0-9\nclass terminator \".!\"\nclass -7 0x80-0x81\n"
                        "class upper 0xC0\ndigraph 0x81 \":u\"\ndigraph 0x84 a\n")
                 .image();
  const size_t cb = be32(img, 52), ext = be32(img, 56);
  for (int c : {'a', 'z'}) EXPECT_EQ(static_cast<int8_t>(img[cb + c]), 2);
  EXPECT_EQ(static_cast<int8_t>(img[cb + '5']), -1);
  EXPECT_EQ(static_cast<int8_t>(img[cb + '!']), -2);
  EXPECT_EQ(static_cast<int8_t>(img[cb + 'A']), -5);  // not mentioned: ignored
  EXPECT_EQ(std::vector<uint8_t>(img.begin() + cb, img.begin() + cb + 128),
            std::vector<uint8_t>(img.begin() + ext + 384, img.begin() + ext + 512));
  EXPECT_EQ(img[ext + 2], ':');
  EXPECT_EQ(img[ext + 3], 'u');
  EXPECT_EQ(img[ext + 8], 'a');
  EXPECT_EQ(img[ext + 9], 0);
  EXPECT_EQ(static_cast<int8_t>(img[ext + 256]), -7);
  EXPECT_EQ(static_cast<int8_t>(img[ext + 256 + 0x40]), 3);
}

const std::string kLexicon =
    "phoneme a end\nphoneme b end\nphoneme c end\n"
    "word BC a b\nword A c\nword AB a\nword ABC b c a b\nword BA a\n";

TEST(LangcLayout, FirstLetterRuns) {
  auto img = compile_ok(kPrelude + kLexicon).image();
  EXPECT_EQ(be32(img, 12), 0u);
  const size_t cb = be32(img, 52), runs = cb + 384;
  // Runs of 0..'@' are empty; 'A' holds "" "c", "B" "a", "BC" "bcab" in key order.
  EXPECT_EQ(be16(img, cb + 128 + 2 * 'A'), 'A');
  const std::vector<uint8_t> run_a = {0, 0, 'c', 0, 'B', 0, 'a', 0, 'B', 'C', 0, 0, 'b', 'c', 'a', 'b', 0, 0, 0x7F};
  EXPECT_EQ(std::vector<uint8_t>(img.begin() + runs + 'A', img.begin() + runs + 'A' + run_a.size()), run_a);
  const size_t b = runs + be16(img, cb + 128 + 2 * 'B');
  EXPECT_EQ(b, runs + 'A' + run_a.size());
  const std::vector<uint8_t> run_b = {'A', 0, 'a', 0, 'C', 0, 'a', 'b', 0, 0, 0x7F};
  EXPECT_EQ(std::vector<uint8_t>(img.begin() + b, img.begin() + b + run_b.size()), run_b);
  EXPECT_EQ(img[runs + be16(img, cb + 128 + 2 * 'C')], 0x7F);
}

TEST(LangcLayout, LexiconBlock) {
  auto img = compile_ok(kPrelude + kLexicon + "lexicon block\n").image();
  const size_t lex = be32(img, 12);
  ASSERT_NE(lex, 0u);
  using namespace std::string_literals;
  const std::string body =
      "A\0c\x7F"
      "AB\0a\x7F"
      "ABC\0bcab\x7F"
      "BA\0a\x7F"
      "BC\0ab\x7F"s;
  const std::string want = std::string(3, '\0') + static_cast<char>(4 + body.size()) + body;
  EXPECT_EQ(std::string(img.begin() + lex, img.begin() + lex + want.size()), want);
}

}  // namespace
