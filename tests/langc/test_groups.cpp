// Rules nested inside rules: a guard (a "group" pattern or a rule's own
// instructions) whose length spans the rules after it. The encoding, the
// engine's check of what the compiler writes, and the dump's round trip.
#include <gtest/gtest.h>

#include "contwork.h"
#include "cwcodes.h"
#include "langc_test_util.h"

using namespace langc_test;

namespace {

// Four phonemes of 12-byte records: codes 0, 12, 24, 36.
const std::string kFourPhonemes = "feature f 2\nphoneme A end\nphoneme B end\nphoneme D end\nphoneme X end\n";

// A group in a group, a block rule with nested rules, and rules of both
// kinds inside them.
const std::string kNested =
    "section 0\n"
    "group A\n"
    "  rewrite A -> [f]\n"
    "  group B / A _ D\n"
    "    rewrite B -> X / A _ D\n"
    "    repeat\n"
    "      CW_SCAN_CODE X\n"
    "      CW_CHANGED\n"
    "    end\n"
    "  end\n"
    "end\n"
    "rule\n"
    "  CW_SCAN_CODE D\n"
    "  rule\n"
    "    CW_NOP\n"
    "  end\n"
    "  rewrite repeat D -> A\n"
    "end\n";

std::vector<uint16_t> section0(const std::string &rules) {
  auto out = compile_ok(kPrelude + kFourPhonemes + rules);
  return section_words(out.image(), 0);
}

TEST(LangcGroups, GuardLengthSpansTheNestedRules) {
  const std::vector<uint16_t> want = {0,
                                      // group A: its scan, then two nested rules; 2 + 2 * 39 bytes
                                      CW_RULE, 80, CW_SCAN_CODE, 0,
                                      // rewrite A -> [f]
                                      CW_RULE, 18, CW_SCAN_CODE, 0, CW_SETFEAT, 0, 4, 0, 4, CW_CHANGED,
                                      // group B / A _ D: the rewrite's tests without its edit
                                      CW_RULE, 52, CW_SCAN_CODE, 12, CW_MATCH_CODE, 24, CW_LEFT_OF_FOCUS,
                                      CW_MATCH_CODE_LEFT, 0, CW_RULE, 24, CW_SCAN_CODE, 12, CW_MATCH_CODE, 24,
                                      CW_LEFT_OF_FOCUS, CW_MATCH_CODE_LEFT, 0, CW_REPLACE, 0x010C, 36, CW_CHANGED,
                                      CW_RULE_REPEAT, 8, CW_SCAN_CODE, 36, CW_CHANGED,
                                      // a block rule with its own instructions before two nested rules
                                      CW_RULE, 28, CW_SCAN_CODE, 24, CW_RULE, 4, CW_NOP, CW_RULE_REPEAT, 14,
                                      CW_SCAN_CODE, 24, CW_REPLACE, 0x010C, 0, CW_CHANGED, CW_END};
  EXPECT_EQ(section0(kNested), want);
}

TEST(LangcGroups, EngineAcceptsTheNestingTheCompilerWrites) {
  // As written above, and 64 rules deep (the most a source can say).
  std::string deep = "section 0\n";
  for (int i = 0; i < 64; ++i) deep += "group A / _ B\n";
  deep += "rewrite A -> X\n";
  for (int i = 0; i < 64; ++i) deep += "end\n";
  for (const std::string &rules : {kNested, deep}) {
    auto out = compile_ok(kPrelude + kFourPhonemes + rules);
    const std::vector<uint8_t> image = out.image();
    ASSERT_FALSE(image.empty());
    const uint32_t table = be32(image, 32), start = be32(image, kSectionWord[0]), end = be32(image, kSectionWord[1]);
    size_t fault = 0;
    EXPECT_EQ(cw_check_section(image.data() + start, end - start, image.data() + table, image.size() - table, &fault),
              0)
        << "at " << fault;
    // The check's quick path is sure of them.
    EXPECT_TRUE(cw_check_section_quick(image.data() + start, end - start, image.data() + table, image.size() - table));
  }
}

TEST(LangcGroups, DumpPrintsNestedRulesAsNestedBlocks) {
  auto out = compile_ok(kPrelude + kFourPhonemes + kNested);
  prl::langc::Dump d = prl::langc::dump(out.bytes);
  ASSERT_TRUE(d.exact()) << d.text;
  EXPECT_NE(d.text.find("section 0\n"
                        "rule\n"
                        "  CW_SCAN_CODE A\n"
                        "  rule\n"
                        "    CW_SCAN_CODE A\n"
                        "    CW_SETFEAT [+f]\n"
                        "    CW_CHANGED\n"
                        "  end\n"
                        "  rule\n"
                        "    CW_SCAN_CODE B\n"
                        "    CW_MATCH_CODE D\n"
                        "    CW_LEFT_OF_FOCUS\n"
                        "    CW_MATCH_CODE_LEFT A\n"
                        "    rule\n"),
            std::string::npos)
      << d.text;
  EXPECT_NE(d.text.find("    repeat\n      CW_SCAN_CODE X\n      CW_CHANGED\n    end\n  end\nend\n"), std::string::npos)
      << d.text;
  auto again = prl::langc::compile(d.text, "dumped.lang");
  ASSERT_TRUE(again.ok()) << again.error_text();
  EXPECT_EQ(again.bytes, out.bytes);
}

TEST(LangcGroups, DumpOfNestingASourceCannotSayIsStillExact) {
  // Words that look like nested rules but do not fill the rule around them
  // exactly, and nesting deeper than a source may write, come out as raw
  // words that compile back to the same file.
  std::string deep = "section 0\n";
  for (int i = 0; i < 65; ++i) deep += "rule\n";
  deep += "  .word 8 2\n";  // a rule inside the 65th: one level more than a source may nest
  for (int i = 0; i < 65; ++i) deep += "end\n";
  for (const std::string &rules : {std::string("section 0\nrule\n  CW_NOP\n  .word 8 6 0\nend\n"), deep}) {
    auto out = compile_ok(kPrelude + kFourPhonemes + rules);
    prl::langc::Dump d = prl::langc::dump(out.bytes);
    EXPECT_TRUE(d.exact()) << d.text;
    EXPECT_NE(d.text.find(".word 0x0008"), std::string::npos) << d.text;
    auto again = prl::langc::compile(d.text, "dumped.lang");
    ASSERT_TRUE(again.ok()) << again.error_text();
    EXPECT_EQ(again.bytes, out.bytes);
  }
}

}  // namespace
