// Run loop, rule flow, rule kinds, the poll callback and the run bounds.
#include "cw_test_util.h"

namespace cwt {
namespace {

using CwFlow = CwTest;

TEST_F(CwFlow, EndReturnsZeroAndAnUndefinedOpcodeStopsWith0x10) {
  parse("AB");
  EXPECT_EQ(run(section({})), 0);
  for (uint16_t op : {20, 2, 1, 60, 112, 160, 216, 272, 332, 464, 492, 508, 512, 0x8000, 0xFFFF}) {
    SCOPED_TRACE(op);
    EXPECT_EQ(run(section({rule({CW_NOP, CW_SKIP_WORD, 0xFFFF, 500, 0xFFFF, 504, 0xFFFF, op})})), CW_ST_BAD_OPCODE);
  }
  EXPECT_EQ(text(), "AB");
}

TEST_F(CwFlow, TheExampleRuleTurnsABDIntoAXD) {
  parse("ABD");
  const Words prog = section(
      {rule(Words{CW_SCAN_CODE, code("B"), CW_MATCH_CODE, code("D"), CW_LEFT_OF_FOCUS, CW_MATCH_CODE_LEFT, code("A")} +
            replace(1, {code("X")}) + Words{CW_CHANGED})});
  EXPECT_EQ(run(prog), 0);
  EXPECT_EQ(text(), "AXD");
}

TEST_F(CwFlow, ARuleThatFailsEverywhereLeavesTheListAndHandsOverToTheNextRule) {
  parse("ABAB");
  const Words prog = section({
      rule({CW_SCAN_CODE, code("Z"), CW_SETFEAT, 0, 0, 0, 1}),
      rule(Words{CW_SCAN_CODE, code("A")} + replace(1, {code("E")}) + Words{CW_CHANGED}),
  });
  EXPECT_EQ(run(prog), 0);
  EXPECT_EQ(text(), "EBEB");
  EXPECT_EQ(elem(1)->features, F_STOP);  // the first rule never reached its edit
}

TEST_F(CwFlow, ABodyWithoutChangedRunsIntoTheNextRule) {
  // The first rule matches at its first start and falls through into the
  // second, which then begins normally.
  parse("AB");
  const Words prog = section({
      rule({CW_FOCUS_CODE, code("A"), CW_LOAD, 7, CW_SET_V1}),
      rule(Words{CW_SCAN_CODE, code("B")} + replace(1, {code("Y")}) + Words{CW_CHANGED}),
  });
  EXPECT_EQ(run(prog), 0);
  EXPECT_EQ(text(), "AY");
  EXPECT_EQ(ctx->cw.v[1], 7);
}

TEST_F(CwFlow, AGuardSkipsTheRulesInsideItUnlessItsTestsMatch) {
  // The guard looks for A anywhere; inside it, B becomes Y and D becomes Z.
  const Words inner = rule(Words{CW_SCAN_CODE, code("B")} + replace(1, {code("Y")}) + Words{CW_CHANGED}) +
                      rule(Words{CW_SCAN_CODE, code("D")} + replace(1, {code("Z")}) + Words{CW_CHANGED});
  const Words prog = section({rule(Words{CW_SCAN_CODE, code("A")} + inner),
                              rule(Words{CW_SCAN_CODE, code("B")} + replace(1, {code("E")}) + Words{CW_CHANGED})});
  struct Case {
    const char *text, *want;
  } cases[] = {
      {"BAD", "YAZ"},  // the guard matches: both inner rules run, then the rule after the guard finds no B
      {"BD", "ED"},    // no A: the whole group is skipped, the next rule still runs
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    tpe_release_pending(ctx);
    parse(c.text);
    EXPECT_EQ(run(prog), 0);
    EXPECT_EQ(text(), c.want);
  }
}

TEST_F(CwFlow, KindZeroMakesOnePassAndKindOneRepeatsWhileChanged) {
  // B after A becomes A: one pass changes only the first B (the scan after a
  // replace starts past the element after it); repeating reaches every B.
  const Words body = Words{CW_SCAN_CODE, code("B"), CW_LEFT_OF_FOCUS, CW_MATCH_CODE_LEFT, code("A")} +
                     replace(1, {code("A")}) + Words{CW_CHANGED};
  parse("ABBBB");
  EXPECT_EQ(run(section({rule(body)})), 0);
  EXPECT_EQ(text(), "AABBB");
  tpe_release_pending(ctx);
  parse("ABBBB");
  EXPECT_EQ(run(section({rule_repeat(body),
                         rule(Words{CW_SCAN_CODE, code("A")} + replace(1, {code("X")}) + Words{CW_CHANGED})})),
            0);
  EXPECT_EQ(text(), "XAXAX");  // every B became A, then the next rule ran once over the result
}

TEST_F(CwFlow, AKindOneRuleEndsWithTheFirstPassThatChangesNothing) {
  // Pass 1 changes the first B (the guard keeps it from the second), pass 2
  // the second, pass 3 changes nothing and ends the rule.
  parse("ABAB");
  const Words prog = section({rule_repeat(Words{CW_FOCUS_CODE, code("A")} + Words{CW_SCAN_CODE, code("B")} +
                                          replace(1, {code("D")}) + Words{CW_CHANGED})});
  EXPECT_EQ(run(prog), 0);
  EXPECT_EQ(text(), "ADAD");
  EXPECT_EQ(ctx->cw.passes, 2u);
}

TEST_F(CwFlow, NextPositionVersusRuleEndOnTheTailAndHeadNodes) {
  struct Case {
    const char *name;
    Words tests;
    int16_t attempts;
  } cases[] = {
      // A right-moving test on the tail ends the rule: one attempt only.
      {"opt on tail", {CW_GOTO_LAST, CW_MATCH_CODE, 0, CW_OPT_CODE, 0}, 1},
      {"match on tail", {CW_GOTO_LAST, CW_MATCH_CODE, 0, CW_MATCH_CODE, 0}, 1},
      // A left-moving test on the head fails the attempt only: A, B, then the
      // start on the tail, after which no start is left.
      {"opt-left on head", {CW_GOTO_FIRST, CW_MATCH_CODE_LEFT, 0, CW_OPT_CODE_LEFT, 0}, 3},
      {"match-left on head", {CW_GOTO_FIRST, CW_MATCH_CODE_LEFT, 0, CW_MATCH_CODE_LEFT, 0}, 3},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    tpe_release_pending(ctx);
    parse("AB");
    // Fill in the codes: the last element for the first match, A for the left one.
    for (size_t i = 0; i < c.tests.size(); ++i)
      if (c.tests[i] == 0) c.tests[i] = c.tests[0] == CW_GOTO_LAST ? code("B") : code("A");
    ctx->cw.v[0] = 0;
    EXPECT_EQ(run(section({rule(count_attempt() + c.tests + Words{CW_SETFEAT} + vm(0x100, 0x100))})), 0);
    EXPECT_EQ(ctx->cw.v[0], c.attempts);
    EXPECT_EQ(elem(0)->features & 0x100, 0u);
  }
}

TEST_F(CwFlow, ARuleWithoutRightMovingTestsEndsAfterTheStartOnTheTail) {
  // Action rules with CW_CHANGED visit every start and then end, also on an
  // empty list, instead of retrying the tail for ever.
  for (const char *list : {"", "ABC"}) {
    SCOPED_TRACE(list);
    tpe_release_pending(ctx);
    parse(list);
    ctx->cw.v[0] = 0;
    EXPECT_EQ(run(section({rule(count_attempt() + Words{CW_CHANGED})})), 0);
    EXPECT_EQ(ctx->cw.v[0], static_cast<int16_t>(std::string(list).size() + 1));
  }
}

TEST_F(CwFlow, AKindOneRuleThatChangesEveryPassStopsAtThePassLimit) {
  parse("A");
  const Words prog = section({rule_repeat(Words{CW_SCAN_CODE, code("A"), CW_SETFEAT} + vm(0, 0) + Words{CW_CHANGED})});
  EXPECT_EQ(run(prog), CW_ST_PASS_LIMIT);
  EXPECT_EQ(ctx->cw.passes, CW_MAX_PASSES);
  EXPECT_EQ(text(), "A");
  EXPECT_EQ(node_total(), ctx->pool_size);
}

TEST_F(CwFlow, ARunStopsAtItsInstructionLimit) {
  parse("ABABABAB");
  const Words prog = section({rule({CW_FOCUS_CODE, code("Z")})});
  ctx->cw.step_limit = 0;
  EXPECT_EQ(run(prog), 0);
  const uint32_t needed = ctx->cw.steps;  // rule begin, 9 attempts, end
  EXPECT_EQ(needed, 11u);
  ctx->cw.step_limit = needed - 1;
  EXPECT_EQ(run(prog), CW_ST_STEP_LIMIT);
  EXPECT_EQ(ctx->cw.steps, needed - 1);
  ctx->cw.step_limit = needed;
  EXPECT_EQ(run(prog), 0);
}

struct PollCount {
  std::vector<uint32_t> at;
  tts_context *ctx;
};

void on_poll(void *user) {
  auto *p = static_cast<PollCount *>(user);
  p->at.push_back(p->ctx->cw.steps + 1);  // the step counter counts the instruction after the callback
}

TEST_F(CwFlow, ThePollCallbackFiresAfterEveryIntervalthInstruction) {
  PollCount count{{}, ctx};
  ctx->user = &count;
  ctx->poll_cb = on_poll;
  const Words prog = section({rule({CW_NOP, CW_NOP, CW_NOP, CW_NOP, CW_NOP, CW_NOP, CW_NOP, CW_NOP, CW_NOP})});
  ctx->poll_interval = 3;
  EXPECT_EQ(run(prog), 0);  // 11 instructions: rule begin, 9 NOP, end
  EXPECT_EQ(count.at, (std::vector<uint32_t>{3, 6, 9}));
  // The interval-th instruction may be the section end: the callback still comes.
  count.at.clear();
  ctx->poll_interval = 11;
  EXPECT_EQ(run(prog), 0);
  EXPECT_EQ(count.at, (std::vector<uint32_t>{11}));
  count.at.clear();
  ctx->poll_interval = 0;
  EXPECT_EQ(run(prog), 0);
  ctx->poll_interval = -5;
  EXPECT_EQ(run(prog), 0);
  EXPECT_TRUE(count.at.empty());
}

TEST_F(CwFlow, RegistersAndQueueSlotsOutliveARunWhileTheQueueIndexesDoNot) {
  EXPECT_EQ(run(section({rule({CW_LOAD, 11, CW_PUSH_A, CW_LOAD, 22, CW_PUSH_A, CW_SET_VAR, 3})})), 0);
  EXPECT_EQ(run(section({rule({CW_POP_A})})), 0);
  EXPECT_EQ(ctx->cw.r, 11);  // the read index started again at slot 0
  EXPECT_EQ(ctx->cw.acc, 22);
  EXPECT_EQ(ctx->cw.var[3], 22);
}

}  // namespace
}  // namespace cwt
