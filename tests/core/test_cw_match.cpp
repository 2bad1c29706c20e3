// Matching opcodes, element patterns, attribute conditions and the focus guard.
#include "cw_test_util.h"

namespace cwt {
namespace {

using CwMatch = CwTest;

// Each case's rule ends by deleting the focus element (CW_DELETE does not
// touch the focus guard), so the list shows where the rule applied.
struct MatchCase {
  const char *name;
  const char *list;
  Words tests;
  const char *expected;
};

TEST_F(CwMatch, EachMatchingOpcodeAppliesWhereItsTestsHold) {
  const uint16_t A = code("A"), B = code("B"), C = code("C"), D = code("D"), E = code("E"), Z = code("Z");
  const Words vowel = vm(F_VOWEL, F_VOWEL), stop = vm(F_STOP, F_STOP);
  const MatchCase cases[] = {
      {"scan code", "ABCB", {CW_SCAN_CODE, B}, "AC"},
      {"focus code", "ABCB", {CW_FOCUS_CODE, B}, "AC"},
      {"skip code keeps the focus", "ABCD", {CW_FOCUS_CODE, A, CW_SKIP_CODE, C, CW_MATCH_CODE, D}, "BCD"},
      {"skip code moves the start", "ABCE", {CW_FOCUS_CODE, A, CW_SKIP_CODE, C, CW_MATCH_CODE, D}, "ABCE"},
      {"skip code to the tail", "ABD", {CW_FOCUS_CODE, A, CW_SKIP_CODE, C}, "ABD"},
      {"match code", "ABAC", {CW_FOCUS_CODE, A, CW_MATCH_CODE, B}, "BAC"},
      {"optional code", "ACABCABD", {CW_FOCUS_CODE, A, CW_OPT_CODE, B, CW_MATCH_CODE, C}, "CBCABD"},
      // C's mask word is 0: every feature test passes on it.
      {"scan feature", "ABEC", Words{CW_SCAN_FEAT} + vowel, "B"},
      {"focus feature", "ABDC", Words{CW_FOCUS_FEAT} + stop, "AD"},
      {"skip feature", "ABDE", Words{CW_FOCUS_CODE, A, CW_SKIP_FEAT} + vowel, "BDE"},
      {"match feature", "DADB", Words{CW_FOCUS_CODE, D, CW_MATCH_FEAT} + vowel, "ADB"},
      {"optional feature", "DABDB", Words{CW_FOCUS_CODE, D, CW_OPT_FEAT} + vowel + Words{CW_MATCH_CODE, B}, "ABB"},
      {"focus element", "ABA", Words{CW_FOCUS_ELEM} + pattern(A, vowel, cond(0x93, 30, 5)), "B"},
      {"focus element, condition fails", "ABA", Words{CW_FOCUS_ELEM} + pattern(A, vowel, cond(0x93, 24, 5)), "ABA"},
      {"repeat 2+3 of 1", "ZBC", Words{CW_FOCUS_CODE, Z, CW_REPEAT_ELEM, 0x0203} + pattern(B) + Words{CW_MATCH_CODE, C},
       "ZBC"},
      {"repeat 2+3 of 2", "ZBBC",
       Words{CW_FOCUS_CODE, Z, CW_REPEAT_ELEM, 0x0203} + pattern(B) + Words{CW_MATCH_CODE, C}, "BBC"},
      {"repeat 2+3 of 5", "ZBBBBBC",
       Words{CW_FOCUS_CODE, Z, CW_REPEAT_ELEM, 0x0203} + pattern(B) + Words{CW_MATCH_CODE, C}, "BBBBBC"},
      {"repeat 2+3 of 6", "ZBBBBBBC",
       Words{CW_FOCUS_CODE, Z, CW_REPEAT_ELEM, 0x0203} + pattern(B) + Words{CW_MATCH_CODE, C}, "ZBBBBBBC"},
      {"repeat to the tail", "ZB", Words{CW_FOCUS_CODE, Z, CW_REPEAT_ELEM, 0x0203} + pattern(B), "ZB"},
      {"match code left", "ABCB", {CW_SCAN_CODE, B, CW_LEFT_OF_FOCUS, CW_MATCH_CODE_LEFT, A}, "ACB"},
      {"optional code left",
       "AEBAB",
       {CW_SCAN_CODE, B, CW_LEFT_OF_FOCUS, CW_OPT_CODE_LEFT, E, CW_MATCH_CODE_LEFT, A},
       "AEA"},
      {"match feature left", "DBEB", Words{CW_SCAN_CODE, B, CW_LEFT_OF_FOCUS, CW_MATCH_FEAT_LEFT} + vowel, "DBE"},
      {"optional feature left", "BEDBD",
       Words{CW_SCAN_CODE, D, CW_LEFT_OF_FOCUS, CW_OPT_FEAT_LEFT} + vowel + Words{CW_MATCH_CODE_LEFT, B}, "BEB"},
      {"repeat left 1+2 of 1", "BAD",
       Words{CW_SCAN_CODE, D, CW_LEFT_OF_FOCUS, CW_REPEAT_ELEM_LEFT, 0x0102} + pattern(-1, vowel) +
           Words{CW_MATCH_CODE_LEFT, B},
       "BA"},
      {"repeat left 1+2 of 3", "BAEAD",
       Words{CW_SCAN_CODE, D, CW_LEFT_OF_FOCUS, CW_REPEAT_ELEM_LEFT, 0x0102} + pattern(-1, vowel) +
           Words{CW_MATCH_CODE_LEFT, B},
       "BAEA"},
      {"repeat left 1+2 of 4", "BAEAED",
       Words{CW_SCAN_CODE, D, CW_LEFT_OF_FOCUS, CW_REPEAT_ELEM_LEFT, 0x0102} + pattern(-1, vowel) +
           Words{CW_MATCH_CODE_LEFT, B},
       "BAEAED"},
      {"repeat left to the head", "AD",
       Words{CW_SCAN_CODE, D, CW_LEFT_OF_FOCUS, CW_REPEAT_ELEM_LEFT, 0x0200} + pattern(-1, vowel), "AD"},
  };
  for (const MatchCase &c : cases) {
    SCOPED_TRACE(c.name);
    tpe_release_pending(ctx);
    parse(c.list);
    EXPECT_EQ(run(section({rule(c.tests + Words{CW_DELETE, 1})})), 0);
    EXPECT_EQ(text(), c.expected);
    EXPECT_EQ(node_total(), ctx->pool_size);
  }
}

TEST_F(CwMatch, TheFocusGuardKeepsAPassFromTakingAFocusAtOrBeforeAnEdit) {
  const uint16_t A = code("A"), B = code("B"), C = code("C"), X = code("X");
  const Words mark = replace(1, {X}) + Words{CW_CHANGED};
  struct Case {
    const char *name;
    const char *list;
    Words tests;
    const char *expected;
    int16_t attempts;
  } cases[] = {
      // The scan after a replace and CW_CHANGED begins with the second element after the new one.
      {"scan", "ABBB", Words{CW_SCAN_CODE, B} + mark, "AXBX", 3},
      // The pass goes on at the element after the new one, where the guard
      // refuses the focus; the next position from there clears it.
      {"focus code", "BB", Words{CW_FOCUS_CODE, B} + mark, "XB", 3},
      {"focus code, then the next one", "BBB", Words{CW_FOCUS_CODE, B} + mark, "XBX", 4},
      {"focus feature", "BBB", Words{CW_FOCUS_FEAT} + vm(F_STOP, F_STOP) + mark, "XBX", 4},
      {"focus element", "BBB", Words{CW_FOCUS_ELEM} + pattern(B) + mark, "XBX", 4},
      // Without CW_CHANGED the rule goes on after the new element.
      {"focus after a replace", "AB", Words{CW_FOCUS_CODE, A} + replace(1, {X}) + Words{CW_FOCUS_CODE, B, CW_DELETE, 1},
       "XB", 3},
      // Stepping right off the edited focus clears the guard.
      {"match off the focus", "AB",
       Words{CW_FOCUS_CODE, A} + replace(1, {X}) +
           Words{CW_GOTO_FIRST, CW_MATCH_CODE, X, CW_FOCUS_CODE, B, CW_DELETE, 1},
       "X", 3},
      {"skip off the focus", "ABC",
       Words{CW_FOCUS_CODE, A} + replace(1, {X}) +
           Words{CW_GOTO_FIRST, CW_SKIP_CODE, B, CW_FOCUS_CODE, C, CW_DELETE, 1},
       "XB", 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    tpe_release_pending(ctx);
    parse(c.list);
    ctx->cw.v[0] = 0;
    EXPECT_EQ(run(section({rule(count_attempt() + c.tests)})), 0);
    EXPECT_EQ(text(), c.expected);
    EXPECT_EQ(ctx->cw.v[0], c.attempts);
  }
  // A kind-1 rule starts each pass without the guard and reaches every B.
  tpe_release_pending(ctx);
  parse("BB");
  EXPECT_EQ(run(section({rule_repeat(Words{CW_FOCUS_CODE, B} + mark)})), 0);
  EXPECT_EQ(text(), "XX");
}

TEST_F(CwMatch, EveryAttributeConditionCode) {
  // Element A's defaults: scalar 0x93 = 5, vector 0x10 = {0x0102, 0xFEC8}.
  struct Case {
    uint8_t key;
    uint8_t code;
    int16_t constant;
    bool last, high;
    bool holds;
  } cases[] = {
      {0x93, 24, 6, false, false, true},
      {0x93, 24, 5, false, false, false},
      {0x93, 30, 5, false, false, true},
      {0x93, 30, 4, false, false, false},
      {0x93, 36, 5, false, false, true},
      {0x93, 36, 4, false, false, false},
      {0x93, 44, 4, false, false, true},
      {0x93, 44, 5, false, false, false},
      {0x93, 52, 5, false, false, true},
      {0x93, 52, 6, false, false, false},
      {0x93, 60, 4, false, false, true},
      {0x93, 60, 5, false, false, false},
      // First word 0x0102: low byte 2, high byte 1.
      {0x10, 36, 2, false, false, true},
      {0x10, 36, 1, false, true, true},
      // Last word 0xFEC8: the low byte 200 reads unsigned, the high byte -2 signed.
      {0x10, 60, -1, true, false, true},
      {0x10, 24, 0, true, false, false},
      {0x10, 36, -2, true, true, true},
      {0x10, 60, -1, true, true, false},
      // A scalar's value is its whole word; the selection bits do not apply.
      {0x93, 36, 5, true, true, true},
      // A key neither the element nor its record holds fails, without status.
      {0x95, 0, 0, false, false, false},
      {0x11, 52, -100, false, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.key) << " code " << std::dec << int(c.code) << " "
                                    << c.constant << (c.last ? " last" : "") << (c.high ? " high" : ""));
    tpe_release_pending(ctx);
    parse("A");
    const Words prog =
        section({rule(Words{CW_FOCUS_ELEM} + pattern(-1, {}, cond(c.key, c.code, c.constant, c.last, c.high)) +
                      Words{CW_DELETE, 1})});
    EXPECT_EQ(run(prog), 0);
    EXPECT_EQ(text(), c.holds ? "" : "A");
  }
}

TEST_F(CwMatch, APatternWrittenWordByWord) {
  // 0xE010: code, feature and condition tests, 16 bytes; feature bit value 4
  // set where the mask word has it; scalar 0x93 at most 5 (code 30).
  struct Case {
    uint32_t features;
    bool own;  // an own value for 0x93, else the record's default 5
    int16_t own_93;
    bool holds;
  } cases[] = {{0x4, false, 0, true},
               {0x0, false, 0, false},
               {0x4, true, 5, true},
               {0x4, true, 6, false},
               {0x4, true, -5, true}};
  const uint16_t A = code("A");
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.features << " " << c.own_93);
    tpe_release_pending(ctx);
    parse("A");
    elem(0)->features = c.features;
    if (c.own) {
      ASSERT_EQ(run(section({rule({CW_FOCUS_CODE, A, CW_LOAD, s16(c.own_93), CW_SET_ATTR, 0x0093})})), 0);
    }
    EXPECT_EQ(run(section({rule({CW_FOCUS_ELEM, 0xE010, A, 0x0000, 0x0004, 0x0000, 0x0004, 0x931E, 5, CW_DELETE, 1})})),
              0);
    EXPECT_EQ(text(), c.holds ? "" : "A");
  }
}

TEST_F(CwMatch, StoringConditionsFillTheRegistersAndVariables) {
  parse("A");
  Words conditions;
  for (uint8_t code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 18}) conditions = conditions + cond(0x93, code);
  conditions = conditions + cond(0x10, 12, 0, true, true);  // V2 again: last word's high byte, -2
  EXPECT_EQ(run(section({rule(Words{CW_FOCUS_ELEM} + pattern(-1, {}, conditions))})), 0);
  EXPECT_EQ(ctx->cw.v[0], 5);
  EXPECT_EQ(ctx->cw.v[1], 5);
  EXPECT_EQ(ctx->cw.v[2], -2);
  EXPECT_EQ(ctx->cw.v[3], 5);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(ctx->cw.var[k], 5) << k;
}

TEST_F(CwMatch, AnUndefinedConditionCodeStopsWith0x50) {
  for (uint8_t bad : {13, 19, 25, 63}) {
    SCOPED_TRACE(int(bad));
    tpe_release_pending(ctx);
    parse("A");
    EXPECT_EQ(run(section({rule(Words{CW_FOCUS_ELEM} + pattern(-1, {}, cond(0x93, bad)) + Words{CW_DELETE, 1})})),
              CW_ST_BAD_CONDITION);
    EXPECT_EQ(text(), "A");
  }
}

TEST_F(CwMatch, OwnEntriesComeBeforeDefaultsAndOneWithoutValueHidesTheDefault) {
  const uint16_t A = code("A");
  const Words holds5 = Words{CW_FOCUS_ELEM} + pattern(A, {}, cond(0x93, 36, 5)) + Words{CW_DELETE, 1};
  const Words holds9 = Words{CW_FOCUS_ELEM} + pattern(A, {}, cond(0x93, 36, 9)) + Words{CW_DELETE, 1};
  const Words any = Words{CW_FOCUS_ELEM} + pattern(A, {}, cond(0x93, 0)) + Words{CW_DELETE, 1};
  // An own value of 9 replaces the default 5.
  parse("A");
  EXPECT_EQ(run(section({rule({CW_FOCUS_CODE, A, CW_LOAD, 9, CW_SET_ATTR, 0x0093}), rule(holds5)})), 0);
  EXPECT_EQ(text(), "A");
  EXPECT_EQ(run(section({rule(holds9)})), 0);
  EXPECT_EQ(text(), "");
  // An own entry without value: no condition on the key holds any more.
  parse("A");
  EXPECT_EQ(run(section({rule({CW_FOCUS_CODE, A, CW_SET_ATTR, 0xFF93}), rule(any)})), 0);
  EXPECT_EQ(text(), "A");
}

TEST_F(CwMatch, TestsNeverMatchOnAnEndNode) {
  // The end nodes read as zero, the code of the table's first record (" ");
  // a left test on the tail and a right test on the head still fail.
  const uint16_t space = code(" ");
  ASSERT_EQ(space, 0);
  parse(" ");
  const Words left_on_tail =
      Words{CW_GOTO_FIRST, CW_MATCH_CODE, space, CW_MATCH_CODE_LEFT, space, CW_SETFEAT} + vm(1, 1);
  EXPECT_EQ(run(section({rule(left_on_tail)})), 0);
  EXPECT_EQ(elem(0)->features, 0u);
  const Words right_on_head =
      Words{CW_GOTO_FIRST, CW_MATCH_CODE_LEFT, space, CW_OPT_CODE, space, CW_MATCH_CODE, space, CW_SETFEAT} + vm(1, 1);
  EXPECT_EQ(run(section({rule(right_on_head)})), 0);
  EXPECT_EQ(elem(0)->features, 0u);  // a match on the head would have stepped onto the element
  EXPECT_EQ(ctx->pending.head.features, 0u);
  EXPECT_EQ(ctx->pending.tail.features, 0u);
}

}  // namespace
}  // namespace cwt
