// compile -> dump -> compile gives the same file: for the fixture language
// and for a source that uses every opcode and every attribute condition.
#include <gtest/gtest.h>

#include <set>

#include "code.h"
#include "langc_test_util.h"

using namespace langc_test;

namespace {

// Every opcode, every condition code, both feature and selection forms,
// named and numbered keys, raw words, the extended block, the block lexicon.
const std::string kEverything = R"(
language SP
speaker "Alpha12 voice"
param DU 0 0 0
param P1 16 4 0
param P2 128 0 -3
param-names 2
feature vowel 0
feature voiced 16
feature nasal 1
attribute stress 0x93
attribute tone 0x10
phoneme a +vowel +voiced ?nasal
  dur 8
  P1 -2:10 5:255
  stress -3
  tone 1:2 3:4
  0x95 none
end
phoneme b *nasal
  .word 0x1234
end
phoneme "  " end
phoneme "#" -vowel end
phoneme "_" end
extended
class lower a-z
class upper A-Z
class 7 0x80
class lower 0x84
digraph 0x84 ae
digraph 0x81 ":u"
lexicon block
word AB a b
word "#" "#" "  "

section 3
rule
  CW_NOP
  CW_SCAN_CODE a
  CW_FOCUS_CODE b
  CW_SKIP_CODE a
  CW_MATCH_CODE "  "
  CW_OPT_CODE "#"
  CW_SCAN_FEAT [+vowel -nasal]
  CW_FOCUS_FEAT [*voiced]
  CW_SKIP_FEAT [+bit31]
  CW_MATCH_FEAT []
  CW_OPT_FEAT [-vowel]
  CW_FOCUS_ELEM {a [+vowel] stress <= 5}
  CW_REPEAT_ELEM 2 3 {[+voiced]}
  CW_MATCH_CODE_LEFT "_"
  CW_OPT_CODE_LEFT b
  CW_MATCH_FEAT_LEFT [+nasal]
  CW_OPT_FEAT_LEFT [-nasal]
  CW_REPEAT_ELEM_LEFT 0 1 {b}
  CW_CHANGED
end
repeat
  CW_FOCUS_NEXT
  CW_DELETE 2
  CW_REPLACE_NEXT 1 a b
  CW_REPLACE 0
  CW_SETFEAT_NEXT [+vowel]
  CW_SETFEAT [+nasal -vowel *voiced]
  CW_MARK_PAIR
  CW_LEFT_OF_FOCUS
  CW_GOTO_FIRST
  CW_GOTO_LAST
  CW_END
end

section 4
rule
  CW_GET_ATTR stress
  CW_GET_ATTR tone[-2].hi
  CW_GET_ATTR mode=3 P1[0].lo
  CW_SET_ATTR_S8 set stress
  CW_SET_ATTR_U8 insert P1[-1].hi
  CW_SET_ATTR delete tone[0].lo
  CW_SET_ATTR mode=-5 0x95
  CW_LOAD -5
  CW_LOAD_R
  CW_NEG_R
  CW_ADD 32767
  CW_ADD_R
  CW_SUB 0xFFFF
  CW_SUB_R
  CW_ABS
  CW_MUL 3
  CW_MUL_R
  CW_DIV 4
  CW_DIV_R
  CW_DIV2 -4
  CW_DIV2_R
  CW_MUL_SHR 5 2
  CW_SHR16 1
  CW_SHR 40
  CW_SHL 0x21
  CW_PUSH_A
  CW_PUSH_B
  CW_POP_A
  CW_POP_B
  CW_GET_V0
  CW_GET_V1
  CW_GET_V2
  CW_GET_V3
  CW_SET_V0
  CW_SET_V1
  CW_SET_V2
  CW_SET_V3
  CW_GET_VAR 0
  CW_SET_VAR 9
  CW_SKIP_WORD 1
  CW_SKIP_WORD_500 2
  CW_SKIP_WORD_504 65535
  .word 20 0x8000
end

section 1
rule
  CW_FOCUS_ELEM {stress -> V0 stress -> VAR0 stress -> VAR1 stress -> VAR2 stress -> VAR3 stress -> VAR4 stress -> V1 stress -> VAR5 stress -> VAR6 stress -> VAR7 stress -> VAR8 stress -> VAR9 stress -> V2 stress -> V3}
  CW_FOCUS_ELEM {b tone.last.hi < -1 tone.hi <= 2 tone.last = 3 P1 != 4 P1.first.lo >= 5 0x20 > 6 stress ?13 0x7F.last ?63}
end

section 0
rewrite repeat a b -> b / [+vowel] (a) _ ([-vowel]) "#"
)";

std::vector<uint8_t> recompile(const std::vector<uint8_t> &file, std::string *text = nullptr) {
  prl::langc::Dump d = prl::langc::dump(file, "original");
  EXPECT_TRUE(d.ok()) << (d.errors.empty() ? "" : d.errors[0].to_string());
  if (text) *text = d.text;
  prl::langc::Output again = prl::langc::compile(d.text, "dumped.lang");
  EXPECT_TRUE(again.ok()) << again.error_text() << "\n" << d.text;
  return again.bytes;
}

TEST(LangcRoundTrip, FixtureLanguageInBothLexiconForms) {
  for (const char *path : {PRL_FIXTURE_LANG_RUNS, PRL_FIXTURE_LANG_BLOCK}) {
    const std::vector<uint8_t> file = read_bytes(path);
    ASSERT_GT(file.size(), 512u) << path;
    EXPECT_EQ(recompile(file), file) << path;
  }
  // The library, given the sources, makes the files the build made.
  const std::string dir = PRL_FIXTURE_LANG_DIR;
  auto runs = prl::langc::compile_files({dir + "/fixture.lang", dir + "/form-runs.lang"});
  ASSERT_TRUE(runs.ok()) << runs.error_text();
  EXPECT_EQ(runs.bytes, read_bytes(PRL_FIXTURE_LANG_RUNS));
}

TEST(LangcRoundTrip, EveryOpcodeAndCondition) {
  auto out = compile_ok(kEverything);
  ASSERT_TRUE(out.ok());
  std::string text;
  EXPECT_EQ(recompile(out.bytes, &text), out.bytes);
  // The dump shows every instruction by name, not as raw words (only the
  // deliberately undefined opcode 20 is raw).
  for (const prl::langc::OpInfo &op : prl::langc::all_ops()) {
    if (op.kind == prl::langc::Operands::RuleBegin) continue;
    EXPECT_NE(text.find(std::string("  ") + op.name + (op.kind == prl::langc::Operands::None ? "\n" : " ")),
              std::string::npos)
        << op.name;
  }
  EXPECT_NE(text.find(".word 0x0014 0x8000"), std::string::npos) << text;
  EXPECT_NE(text.find("stress ?13"), std::string::npos);
  EXPECT_NE(text.find("tone.last.hi < -1"), std::string::npos);
  EXPECT_NE(text.find("stress -> VAR9"), std::string::npos);
  EXPECT_NE(text.find("  stress -3\n  0x95 none\n  dur 8\n  P1 -2:10 5:255\n  tone 1:2 3:4\n"), std::string::npos)
      << text;
}

TEST(LangcRoundTrip, RawSectionsAndOddWords) {
  // A raw section is kept word for word; words in a rule that are no
  // instruction (a truncated pattern) come back as raw words.
  auto out = compile_ok(kPrelude +
                        "phoneme a end\n"
                        "section 5 raw\n.word 0 8 4 76 0 4\n.word 4\n"
                        "section 2\nrule\n  CW_MATCH_CODE a\n  .word 104 0xE010 3\nend\n");
  std::string text;
  EXPECT_EQ(recompile(out.bytes, &text), out.bytes);
  EXPECT_NE(text.find("section 5 raw\n.word 0x0000 0x0008 0x0004 0x004C 0x0000 0x0004 0x0004\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("  CW_MATCH_CODE a\n  .word 0x0068 0xE010 0x0003\n"), std::string::npos) << text;
}

TEST(LangcRoundTrip, DumpOfDamagedFilesNeverFails) {
  // Cut and scrambled files: the dump gives text or an error, never a crash;
  // text it gives compiles or is refused cleanly.
  const std::vector<uint8_t> file = compile_ok(kEverything).bytes;
  ASSERT_FALSE(file.empty());
  size_t refused = 0;
  for (size_t len = 0; len < file.size(); len += 7) {
    std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(len));
    prl::langc::Dump d = prl::langc::dump(cut);
    if (!d.ok()) ++refused;
  }
  EXPECT_GT(refused, 0u);
  uint32_t seed = 12345;
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> bad = file;
    for (int k = 0; k < 4; ++k) {
      seed = seed * 1103515245 + 12345;
      bad[512 + (seed >> 8) % (bad.size() - 512)] = static_cast<uint8_t>(seed >> 24);
    }
    prl::langc::Dump d = prl::langc::dump(bad);
    if (d.ok()) (void)prl::langc::compile(d.text, "scrambled.lang");
  }
}

}  // namespace
