// The section decoder that refuses damaged rule programs before they run.
#include <random>

#include "cw_test_util.h"

namespace cwt {
namespace {

class CwCheck : public CwTest {
 protected:
  // A section that uses every opcode with well-formed operands.
  Words every_opcode() {
    const uint16_t A = code("A"), B = code("B"), X = code("X");
    const Words p = pattern(A, vm(1, 1), cond(0x93, 30, 5) + cond(0x10, 0, 0, true, true) + cond(0x11, 13));
    return section({
        rule(Words{CW_NOP, CW_SCAN_CODE, A, CW_FOCUS_CODE, B, CW_SKIP_CODE, A, CW_MATCH_CODE, A, CW_OPT_CODE, A,
                   CW_SCAN_FEAT} +
             vm(1, 1) + Words{CW_FOCUS_FEAT} + vm(1, 1) + Words{CW_SKIP_FEAT} + vm(1, 1) + Words{CW_MATCH_FEAT} +
             vm(1, 1) + Words{CW_OPT_FEAT} + vm(1, 1) + Words{CW_FOCUS_ELEM} + p + Words{CW_REPEAT_ELEM, 0x0203} + p +
             Words{CW_MATCH_CODE_LEFT, A, CW_OPT_CODE_LEFT, A, CW_MATCH_FEAT_LEFT} + vm(1, 1) +
             Words{CW_OPT_FEAT_LEFT} + vm(1, 1) + Words{CW_REPEAT_ELEM_LEFT, 0x0100} + p + Words{CW_CHANGED}),
        rule_repeat(Words{CW_FOCUS_NEXT, CW_DELETE, 1} + replace(1, {X, A}, CW_REPLACE_NEXT) + replace(0, {B}) +
                    Words{CW_SETFEAT_NEXT} + vm(1, 1) + Words{CW_SETFEAT} + vm(1, 1) +
                    Words{CW_MARK_PAIR, CW_LEFT_OF_FOCUS, CW_GOTO_FIRST, CW_GOTO_LAST}),
        rule({CW_GET_ATTR, 0x0093, CW_GET_ATTR, 0x0010, 0xFE80, CW_SET_ATTR_S8, 0x0110, 0, CW_SET_ATTR_U8, 0xFF95,
              CW_SET_ATTR, 0x0130, 0x0200}),
        rule({CW_LOAD,    1,
              CW_LOAD_R,  CW_NEG_R,
              CW_ADD,     2,
              CW_ADD_R,   CW_SUB,
              3,          CW_SUB_R,
              CW_ABS,     CW_MUL,
              4,          CW_MUL_R,
              CW_DIV,     5,
              CW_DIV_R,   CW_DIV2,
              6,          CW_DIV2_R,
              CW_MUL_SHR, 7,
              8,          CW_SHR16,
              9,          CW_SHR,
              10,         CW_SHL,
              11,         CW_PUSH_A,
              CW_PUSH_B,  CW_POP_A,
              CW_POP_B,   CW_GET_V0,
              CW_GET_V1,  CW_GET_V2,
              CW_GET_V3,  CW_SET_V0,
              CW_SET_V1,  CW_SET_V2,
              CW_SET_V3,  CW_GET_VAR,
              9,          CW_SET_VAR,
              0,          CW_SKIP_WORD,
              0xFFFF,     500,
              0x1234,     504,
              0}),
    });
  }

  // A section shaped like compiled letter rules, large enough for the quick
  // check to split: top-level guards holding groups of rules nested a few
  // levels deep, instructions of every fixed length, and now and then one
  // whose operands fix its length or that names a variable. Records the
  // word index of every rule begin and every opcode.
  struct Layout {
    Words words{0};
    std::vector<size_t> begins;
    std::vector<size_t> opcodes;
  };

  Words random_instruction(std::mt19937 &rng) {
    const uint16_t A = code("A"), B = code("B"), X = code("X");
    switch (rng() % 20) {
      case 0:
        return {CW_NOP};
      case 1:
        return {CW_LEFT_OF_FOCUS};
      case 2:
        return {CW_CHANGED};
      case 3:
        return Words{CW_SETFEAT} + vm(0x10, 0x30);
      case 4:
        return Words{CW_MATCH_FEAT_LEFT} + vm(1, 1);
      case 5:
        return {CW_MUL_SHR, 7, 8};
      case 6:
        return replace(1, {X, A});
      case 7:
        return Words{CW_FOCUS_ELEM} + pattern(A, vm(1, 1), cond(0x93, 30, 5));
      case 8:
        return {CW_GET_ATTR, 0x0010, 0xFE80};
      case 9:
        return {CW_SET_VAR, 9};
      case 10:
      case 11:
        return {CW_SCAN_CODE, A};
      case 12:
      case 13:
        return {CW_MATCH_CODE_LEFT, B};
      default:
        return {CW_MATCH_CODE, static_cast<uint16_t>(rng() % 2 ? A : X)};
    }
  }

  void add_rule(Layout &s, std::mt19937 &rng, int32_t depth) {
    const size_t begin = s.words.size();
    s.begins.push_back(begin);
    s.words.push_back(rng() % 4 ? CW_RULE : CW_RULE_REPEAT);
    s.words.push_back(0);
    for (uint32_t n = rng() % 9; n > 0; --n) {
      s.opcodes.push_back(s.words.size());
      s.words = s.words + random_instruction(rng);
    }
    if (depth == 0 || (depth < 4 && rng() % 3 == 0))
      for (uint32_t n = 1 + rng() % (depth == 0 ? 12 : 4); n > 0; --n) add_rule(s, rng, depth + 1);
    const size_t bytes = 2 * (s.words.size() - begin - 1);
    ASSERT_LT(bytes, 65536u);
    s.words[begin + 1] = static_cast<uint16_t>(bytes);
  }

  Layout letter_rules() {
    std::mt19937 rng(16);
    Layout s;
    for (int32_t i = 0; i < 40; ++i) add_rule(s, rng, 0);
    s.words.push_back(CW_END);
    return s;
  }

  // Both decoders' verdicts on w (and the region's first `bytes` bytes).
  void expect_same_verdict(const Words &w, size_t bytes = SIZE_MAX) {
    const std::vector<uint8_t> section = file_order(w);
    const size_t length = bytes == SIZE_MAX ? section.size() : bytes;
    const size_t table = image_get32(file_image, 32);
    size_t quick_at = 12345, careful_at = 12345;
    const uint16_t quick =
        cw_check_section(section.data(), length, file_image.data() + table, file_image.size() - table, &quick_at);
    const uint16_t careful = cw_check_section_careful(section.data(), length, file_image.data() + table,
                                                      file_image.size() - table, &careful_at);
    ASSERT_EQ(quick, careful);
    ASSERT_EQ(quick_at, careful_at);
    const bool sure =
        cw_check_section_quick(section.data(), length, file_image.data() + table, file_image.size() - table);
    ASSERT_TRUE(!sure || careful == 0) << "the quick path accepts what the careful decoder refuses";
    ++(quick ? refused : accepted);
  }
  int32_t refused = 0;
  int32_t accepted = 0;
};

TEST_F(CwCheck, AWellFormedSectionIsAccepted) {
  EXPECT_EQ(check(section({})), 0);
  EXPECT_EQ(check(section({rule({})})), 0);
  EXPECT_EQ(check(every_opcode()), 0);
  // Data after the section's CW_END belongs to the region but not to the program.
  EXPECT_EQ(check(every_opcode() + Words{0xFFFF, 20, 7}), 0);
  // An odd region length counts whole words only.
  const Words s = section({rule({CW_NOP})});
  EXPECT_EQ(check(s, nullptr, 2 * s.size() + 1), 0);
}

// A guard rule may hold the rules after it; they fill it exactly, to any
// depth up to the limit.
TEST_F(CwCheck, RulesNestedInsideARuleAreAccepted) {
  const uint16_t A = code("A");
  const Words leaf = rule({CW_SCAN_CODE, A});
  EXPECT_EQ(check(section({rule(Words{CW_SCAN_CODE, A} + leaf + rule_repeat({CW_NOP}))})), 0);
  EXPECT_EQ(check(section({rule(Words{CW_SCAN_CODE, A} + rule(Words{CW_NOP} + leaf + leaf)), leaf})), 0);
  EXPECT_EQ(check(section({rule(leaf)})), 0);  // a guard with no tests of its own

  // Nested as deep as the limit allows, and one level more.
  auto nest = [&](int32_t levels) {
    Words r = leaf;
    for (int32_t i = 0; i < levels; ++i) r = rule(Words{CW_NOP} + r);
    return section({r});
  };
  EXPECT_EQ(check(nest(CW_MAX_NESTING)), 0);
  size_t at = 0;
  EXPECT_EQ(check(nest(CW_MAX_NESTING + 1), &at), CW_ST_BAD_LAYOUT);
  EXPECT_EQ(at, static_cast<size_t>(2 + 6 * (CW_MAX_NESTING + 1)));  // the begin word one level too deep
}

TEST_F(CwCheck, ASectionIsCheckedAsLoadedAndRunAfterTheSwap) {
  const Words program = section(
      {rule(Words{CW_SCAN_CODE, code("B"), CW_MATCH_CODE, code("D"), CW_LEFT_OF_FOCUS, CW_MATCH_CODE_LEFT, code("A")} +
            replace(1, {code("X")}) + Words{CW_CHANGED})});
  builder.sections[0] = program;
  build(builder.phonemes, 64);
  const size_t start = image_get32(file_image, 36);  // section 0's region ends where section 1's begins
  const size_t end = image_get32(file_image, 40);
  const size_t table = image_get32(file_image, 32);
  EXPECT_EQ(cw_check_section(file_image.data() + start, end - start, file_image.data() + table,
                             file_image.size() - table, nullptr),
            0);
  parse("ABDBD");
  EXPECT_EQ(cw_run(ctx, ctx->section[0]), 0);
  EXPECT_EQ(text(), "AXDBD");
  // The same region with its replace code damaged is refused.
  std::vector<uint8_t> damaged = file_image;
  image_put16(damaged, start + 2 * (program.size() - 3), 0x0FFE);
  size_t at = 0;
  EXPECT_EQ(cw_check_section(damaged.data() + start, end - start, damaged.data() + table, damaged.size() - table, &at),
            CW_ST_BAD_CODE);
  EXPECT_EQ(at, 2 * (program.size() - 3));
}

TEST_F(CwCheck, DamagedSectionsAreRefusedWithTheFaultsPlace) {
  const uint16_t A = code("A");
  struct Case {
    const char *name;
    Words words;
    uint16_t status;
    size_t at;  // byte offset of the fault
  } cases[] = {
      {"empty region", {}, CW_ST_BAD_LAYOUT, 0},
      {"leading word only", {0}, CW_ST_BAD_LAYOUT, 0},
      {"no end word", {0, CW_RULE, 4, CW_NOP}, CW_ST_BAD_LAYOUT, 4},
      {"odd rule length", {0, CW_RULE, 3, CW_NOP, CW_END}, CW_ST_BAD_LAYOUT, 4},
      {"zero rule length", {0, CW_RULE, 0, CW_END}, CW_ST_BAD_LAYOUT, 4},
      {"rule length past the section", {0, CW_RULE, 100, CW_END}, CW_ST_BAD_LAYOUT, 4},
      {"rule length over the end word", {0, CW_RULE, 6, CW_NOP, CW_END}, CW_ST_BAD_LAYOUT, 4},
      {"no begin word", {0, CW_NOP, CW_END}, CW_ST_BAD_LAYOUT, 2},
      {"instruction across the rule end", {0, CW_RULE, 4, CW_SCAN_CODE, A, CW_END}, CW_ST_BAD_LAYOUT, 6},
      {"instruction across a nested rule's end",
       {0, CW_RULE, 12, CW_NOP, CW_RULE, 4, CW_SCAN_CODE, A, CW_END},
       CW_ST_BAD_LAYOUT,
       12},
      {"bad variable before an instruction across the rule end",
       {0, CW_RULE, 8, CW_SET_VAR, 10, CW_SCAN_CODE, A, CW_END},
       CW_ST_BAD_VARIABLE,
       6},
      {"instruction across the rule end after a good one of any kind",
       {0, CW_RULE, 10, CW_GET_VAR, 3, CW_NOP, CW_MATCH_FEAT, 0, 0, 0, 0, CW_END},
       CW_ST_BAD_LAYOUT,
       12},
      {"feature operands across the rule end", section({rule({CW_MATCH_FEAT, 0, 0, 0})}), CW_ST_BAD_LAYOUT, 6},
      {"undefined opcode", section({rule({CW_NOP, 20})}), CW_ST_BAD_OPCODE, 8},
      {"odd opcode", section({rule({CW_NOP, 65})}), CW_ST_BAD_OPCODE, 8},
      {"nested rule past the rule around it", {0, CW_RULE, 6, CW_RULE, 4, CW_NOP, CW_END}, CW_ST_BAD_LAYOUT, 8},
      {"nested rule into the next rule", section({rule({CW_NOP, CW_RULE, 6}), rule({CW_NOP})}), CW_ST_BAD_LAYOUT, 10},
      {"nested rule over the end word", {0, CW_RULE, 4, CW_RULE, 4, CW_END}, CW_ST_BAD_LAYOUT, 6},
      {"instruction after the nested rules", section({rule(Words{CW_NOP} + rule({CW_NOP}) + Words{CW_NOP})}),
       CW_ST_BAD_LAYOUT, 14},
      {"fault inside a nested rule", section({rule(Words{CW_NOP} + rule({CW_NOP, 20}))}), CW_ST_BAD_OPCODE, 14},
      {"pattern shorter than its code test", section({rule({CW_FOCUS_ELEM, 0x8002, A})}), CW_ST_BAD_PATTERN, 8},
      {"pattern shorter than its feature test", section({rule({CW_FOCUS_ELEM, 0x4006, 0, 0, 0, 0})}), CW_ST_BAD_PATTERN,
       8},
      {"pattern past the rule", section({rule({CW_FOCUS_ELEM, 0x8FFE, A})}), CW_ST_BAD_PATTERN, 8},
      {"condition constant past the pattern", section({rule({CW_FOCUS_ELEM, 0x2004, 0x931E, 5})}), CW_ST_BAD_PATTERN,
       8},
      {"repeat pattern past the rule", section({rule({CW_REPEAT_ELEM, 0x0101, 0x8006, A})}), CW_ST_BAD_PATTERN, 10},
      {"repeat without its pattern", section({rule({CW_REPEAT_ELEM_LEFT, 0x0101})}), CW_ST_BAD_LAYOUT, 10},
      {"odd replace code", section({rule(replace(1, {1}))}), CW_ST_BAD_CODE, 10},
      {"replace code inside a record", section({rule(replace(1, {static_cast<uint16_t>(code("A") + 2)}))}),
       CW_ST_BAD_CODE, 10},
      {"replace code past the table", section({rule(replace(0, {A, 0x7000}))}), CW_ST_BAD_CODE, 12},
      {"negative replace code", section({rule(replace(1, {0x8000}, CW_REPLACE_NEXT))}), CW_ST_BAD_CODE, 10},
      {"replace count not a multiple of 12", section({rule({CW_REPLACE, 0x0105, A})}), CW_ST_BAD_LAYOUT, 6},
      {"replace codes past the rule", section({rule({CW_REPLACE, 0x0118, A})}), CW_ST_BAD_LAYOUT, 6},
      {"vector attribute without its second word", section({rule({CW_GET_ATTR, 0x0010})}), CW_ST_BAD_LAYOUT, 6},
      {"variable 10", section({rule({CW_SET_VAR, 10})}), CW_ST_BAD_VARIABLE, 6},
      {"variable 0xFFFF", section({rule({CW_NOP, CW_GET_VAR, 0xFFFF})}), CW_ST_BAD_VARIABLE, 8},
      {"fault in a later rule", section({rule({CW_NOP}), rule({CW_LOAD})}), CW_ST_BAD_LAYOUT, 12},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    size_t at = 12345;
    EXPECT_EQ(check(c.words, &at), c.status);
    EXPECT_EQ(at, c.at);
  }
  EXPECT_EQ(cw_check_section(nullptr, 100, file_image.data(), file_image.size(), nullptr), CW_ST_BAD_LAYOUT);
}

// The quick check may only accept what the careful decoder accepts, and
// leaves the fault's status and place to it: damage aimed at what each
// check guards, then random single words, on a large nested section.
TEST_F(CwCheck, TheQuickCheckAgreesWithTheCarefulDecoderOnDamagedSections) {
  const Layout base = letter_rules();
  ASSERT_GT(base.words.size(), 10000u);  // some stretches of a few hundred bytes
  expect_same_verdict(base.words);
  ASSERT_EQ(accepted, 1);
  // The quick path is sure of sound sections, nested or not.
  const size_t table = image_get32(file_image, 32);
  for (const Words &w : {base.words, every_opcode(), section({}), section({rule({})})}) {
    const std::vector<uint8_t> bytes = file_order(w);
    EXPECT_TRUE(
        cw_check_section_quick(bytes.data(), bytes.size(), file_image.data() + table, file_image.size() - table));
  }
  auto damaged = [&](size_t at, uint16_t value) {
    Words w = base.words;
    w[at] = value;
    SCOPED_TRACE(testing::Message() << "word " << at << " := " << value);
    expect_same_verdict(w);
  };
  const uint16_t A = code("A");
  for (size_t k = 0; k < base.begins.size(); k += 7) {
    const size_t at = base.begins[k];
    const uint16_t length = base.words[at + 1];
    for (int32_t delta : {2, -2, 1, -1, 4, -4, 10, -10})
      damaged(at + 1, static_cast<uint16_t>(length + delta));  // past or short of the rule's end, odd
    for (uint16_t value : Words{0, 2, 0xFFFE, 0x8000}) damaged(at + 1, value);
    for (uint16_t value : Words{CW_NOP, CW_END, CW_RULE_REPEAT, 9}) damaged(at, value);
  }
  for (size_t k = 0; k < base.opcodes.size(); k += 5) {
    const size_t at = base.opcodes[k];
    // Undefined, a rule begin or CW_END inside a body, longer and shorter
    // instructions, and ones whose operands fix their length.
    for (uint16_t value : Words{20, 0xFFFF, 0x0201, 0x0400, CW_RULE, CW_END, CW_NOP, CW_SCAN_CODE, CW_SETFEAT,
                                CW_MUL_SHR, CW_REPLACE, CW_FOCUS_ELEM, CW_GET_ATTR, CW_SET_VAR})
      damaged(at, value);
    for (uint16_t value : Words{CW_RULE, 0xFFFF, 0x0118, 10, 0x8FFE}) damaged(at + 1, value);  // first operand
  }
  // A truncated region; and random words anywhere.
  for (size_t bytes = 2 * base.words.size(); bytes > 4; bytes = bytes * 7 / 8) expect_same_verdict(base.words, bytes);
  std::mt19937 rng(470);
  const uint16_t interesting[] = {0, 2, 4, 8, 12, 16, 20, CW_SCAN_CODE, CW_SETFEAT, CW_REPLACE, 0x0118, 0xFFFF, A};
  for (int32_t round = 0; round < 3000; ++round) {
    const size_t at = 1 + rng() % (base.words.size() - 1);
    switch (rng() % 3) {
      case 0:
        damaged(at, static_cast<uint16_t>(rng()));
        break;
      case 1:
        damaged(at, interesting[rng() % std::size(interesting)]);
        break;
      default:
        damaged(at, static_cast<uint16_t>(base.words[at] + (rng() % 2 ? 2 : -2)));
        break;
    }
  }
  EXPECT_GT(refused, 2000);
  EXPECT_GT(accepted, 500);
}

TEST_F(CwCheck, EveryAcceptedMutationOfAProgramRunsToAStatus) {
  // Random damage to a valid section: whatever the decoder accepts must run
  // without a crash, a hang or a broken list.
  std::mt19937 rng(470);
  const Words base = every_opcode() + Words{0, 0, 0};
  const uint16_t interesting[] = {0,         1,          2,           4,      8,      12,     16,     20,
                                  0x0100,    0x0203,     0x2004,      0x8006, 0xFFFF, 0x7FFF, 0x8000, CW_CHANGED,
                                  CW_DELETE, CW_REPLACE, CW_SET_ATTR, CW_DIV, 9,      10};
  int32_t accepted = 0;
  ctx->cw.step_limit = 20000;
  for (int32_t round = 0; round < 3000; ++round) {
    Words w = base;
    for (int32_t n = 1 + static_cast<int32_t>(rng() % 3); n > 0; --n) {
      const size_t at = 1 + rng() % (w.size() - 1);
      switch (rng() % 4) {
        case 0:
          w[at] = static_cast<uint16_t>(rng());
          break;
        case 1:
          w[at] = interesting[rng() % std::size(interesting)];
          break;
        case 2:
          w[at] = static_cast<uint16_t>(4 * (rng() % 128));
          break;
        default:
          w[at] = static_cast<uint16_t>(w[at] + (rng() % 2 ? 2 : -2));
          break;
      }
    }
    if (check(w) != 0) continue;
    ++accepted;
    tpe_release_pending(ctx);
    parse("ABAAXBNLMB");
    ctx->cw.acc = static_cast<int32_t>(rng());
    ctx->cw.r = static_cast<int16_t>(rng());
    run(w);
    ASSERT_EQ(node_total(), ctx->pool_size) << "round " << round;
  }
  EXPECT_GT(accepted, 300);
}

}  // namespace
}  // namespace cwt
