// Accumulator arithmetic, queues, registers and variables.
#include <limits>

#include "cw_test_util.h"

namespace cwt {
namespace {

using CwMath = CwTest;

// Together with kMax this marks the ends of ACC's 32-bit range, where add and sub wrap around
// while a quotient that does not fit saturates.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Each row plants ACC and R, runs its opcodes as one rule and compares both registers and the
// status. The division rows pin the rounding: 11/4 leaves remainder 3 and gives 3, 10/4 leaves 2
// and gives 2, 9/5 leaves 4 and gives 2, but 8/5 leaves 3 and still gives 1, so it is neither
// truncation nor rounding to nearest.
TEST_F(CwMath, ArithmeticOpcodes) {
  struct Case {
    const char *name;
    int32_t acc;
    int16_t r;
    Words ops;
    int32_t acc_after;
    // Multiply and divide opcodes leave their immediate operand in R: CW_MUL with -7 ends with R =
    // -7, and CW_DIV with 0 takes R from 5 to 0 although the run stops. Add, sub and the plain
    // shifts leave R as it was.
    int16_t r_after;
    uint16_t status;
  } cases[] = {
      {"load", 9, 1, {CW_LOAD, s16(-3)}, -3, 1, 0},
      {"load r", 9, -4, {CW_LOAD_R}, -4, -4, 0},
      {"neg r", 9, 7, {CW_NEG_R}, -7, -7, 0},
      {"neg r of -32768", 9, -32768, {CW_NEG_R}, -32768, -32768, 0},
      {"add", 5, 0, {CW_ADD, s16(-7)}, -2, 0, 0},
      {"add wraps", kMax, 0, {CW_ADD, 1}, kMin, 0, 0},
      {"add r", 5, -7, {CW_ADD_R}, -2, -7, 0},
      {"sub", 5, 0, {CW_SUB, 7}, -2, 0, 0},
      {"sub wraps", kMin, 0, {CW_SUB, 1}, kMax, 0, 0},
      {"sub r", 5, -7, {CW_SUB_R}, 12, -7, 0},
      {"abs", -5, 0, {CW_ABS}, 5, 0, 0},
      {"abs of the smallest value", kMin, 0, {CW_ABS}, kMin, 0, 0},
      {"mul", 6, 0, {CW_MUL, s16(-7)}, -42, -7, 0},
      {"mul to the top bits", 0x10000, 0, {CW_MUL, 0x7FFF}, static_cast<int32_t>(0x7FFF0000), 0x7FFF, 0},
      {"mul wraps past 32 bits", 0x40000, 0, {CW_MUL, 0x4000}, 0, 0x4000, 0},
      {"mul r", -3, -3, {CW_MUL_R}, 9, -3, 0},
      {"div 11/4", 11, 0, {CW_DIV, 4}, 3, 4, 0},
      {"div 10/4", 10, 0, {CW_DIV, 4}, 2, 4, 0},
      {"div -11/4", -11, 0, {CW_DIV, 4}, -3, 4, 0},
      {"div 11/-4", 11, 0, {CW_DIV, s16(-4)}, -3, -4, 0},
      {"div 9/5", 9, 0, {CW_DIV, 5}, 2, 5, 0},
      {"div 8/5", 8, 0, {CW_DIV, 5}, 1, 5, 0},
      {"div r", 11, -4, {CW_DIV_R}, -3, -4, 0},
      {"div2", 11, 0, {CW_DIV2, 4}, 3, 4, 0},
      {"div2 r", -11, -4, {CW_DIV2_R}, 3, -4, 0},
      {"div by 0", 11, 5, {CW_DIV, 0}, 11, 0, CW_ST_DIV_ZERO},
      {"div r by 0", 11, 0, {CW_DIV_R}, 11, 0, CW_ST_DIV_R_ZERO},
      {"div2 by 0", 11, 5, {CW_DIV2, 0}, 11, 0, CW_ST_DIV2_ZERO},
      {"div2 r by 0", 11, 0, {CW_DIV2_R}, 11, 0, CW_ST_DIV2_R_ZERO},
      // Quotients near the ends of the range are exact; one that does not fit saturates.
      {"smallest / -1", kMin, 0, {CW_DIV, s16(-1)}, kMax, -1, 0},
      {"smallest / -1 from r", kMin, -1, {CW_DIV2_R}, kMax, -1, 0},
      {"largest / -1", kMax, 0, {CW_DIV, s16(-1)}, kMin, -1, 0},
      {"largest / 4", kMax, 0, {CW_DIV, 4}, 536870912, 4, 0},
      {"smallest / 1", kMin, 0, {CW_DIV, 1}, kMin, 1, 0},
      {"mul shr", 100, 0, {CW_MUL_SHR, 3, 2}, 75, 3, 0},
      {"mul shr negative", -100, 0, {CW_MUL_SHR, 3, 2}, -75, 3, 0},
      {"mul shr by 32", -100, 0, {CW_MUL_SHR, 3, 32}, -1, 3, 0},
      {"shr16 of 0x8000", 0x8000, 0, {CW_SHR16, 1}, 0xC000, 0, 0},
      {"shr16 of 0x4000", 0x4000, 0, {CW_SHR16, 1}, 0x2000, 0, 0},
      {"shr16 twice", 0x8000, 0, {CW_SHR16, 2}, 0xE000, 0, 0},
      {"shr16 by 0", 0x8000, 0, {CW_SHR16, 0}, 0x8000, 0, 0},
      {"shr16 settles on 0xFFFF", 0x8000, 0, {CW_SHR16, 0xFFFF}, 0xFFFF, 0, 0},
      {"shr16 settles on -1", -8, 0, {CW_SHR16, 0x8000}, -1, 0, 0},
      {"shr16 settles on 0", 0x4000, 0, {CW_SHR16, 1000}, 0, 0, 0},
      {"shr of 0x8000", 0x8000, 0, {CW_SHR, 1}, 0x4000, 0, 0},
      {"shr is arithmetic", -8, 0, {CW_SHR, 2}, -2, 0, 0},
      {"shr by 0", -8, 0, {CW_SHR, 0}, -8, 0, 0},
      {"shr by 31", kMin, 0, {CW_SHR, 31}, -1, 0, 0},
      {"shr by 32 keeps the sign", kMax, 0, {CW_SHR, 32}, 0, 0, 0},
      {"shr by a negative word", -8, 0, {CW_SHR, 0xFFFF}, -1, 0, 0},
      {"shl by the low byte mod 32", 3, 0, {CW_SHL, 0x0021}, 6, 0, 0},
      {"shl by 0x1F", 1, 0, {CW_SHL, 0x1F}, kMin, 0, 0},
      {"shl by 32", 5, 0, {CW_SHL, 0x0120}, 5, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A run has to keep ACC and R from before it; if it cleared them, these starting values would
    // be lost.
    ctx->cw.acc = c.acc;
    ctx->cw.r = c.r;
    EXPECT_EQ(run(section({rule(c.ops)})), c.status);
    EXPECT_EQ(ctx->cw.acc, c.acc_after);
    EXPECT_EQ(ctx->cw.r, c.r_after);
  }
}

TEST_F(CwMath, QueuesWrapAfterSixteenSlots) {
  Words push_a, push_b;
  // Push number 17 lands in slot 16 mod 16 = 0, so A then holds 117, 102, ..., 116 and B holds
  // 217, 202, ..., 216.
  for (int i = 1; i <= 17; ++i) {
    push_a = push_a + Words{CW_LOAD, static_cast<uint16_t>(100 + i), CW_PUSH_A};
    push_b = push_b + Words{CW_LOAD, static_cast<uint16_t>(200 + i), CW_PUSH_B};
  }
  // The seventeenth push overwrote slot 0: the first pop returns it.
  EXPECT_EQ(run(section({rule(push_a + push_b + Words{CW_POP_A, CW_SET_V0})})), 0);
  EXPECT_EQ(ctx->cw.r, 117);
  // This run pushes nothing: it reads what the previous run left in B, from slot 0 because the
  // read index starts again.
  EXPECT_EQ(run(section({rule({CW_POP_B})})), 0);
  EXPECT_EQ(ctx->cw.r, 217);
  // Reading past the written values returns what the slots hold; the read
  // index wraps too.
  Words pops;
  // Each round takes a value from A into R, copies it to ACC and pushes it to B, so B records the
  // order in which A's slots were read.
  for (int i = 0; i < 17; ++i) pops = pops + Words{CW_POP_A, CW_LOAD_R, CW_PUSH_B};
  EXPECT_EQ(run(section({rule(pops)})), 0);
  EXPECT_EQ(ctx->cw.r, 117);  // the seventeenth pop read slot 0 again
  EXPECT_EQ(ctx->cw.queue_b[0], 117);
  // This also shows that B's write index began at 0 again: continuing after the earlier 17 pushes,
  // round 1 would have put 117 here.
  EXPECT_EQ(ctx->cw.queue_b[1], 102);
  EXPECT_EQ(ctx->cw.queue_b[15], 116);
}

TEST_F(CwMath, RegistersAndVariables) {
  Words prog;
  // The SET opcodes for V0 to V3 lie 4 apart, so k = 2 gives CW_SET_V0 + 8 for V2; the GET opcodes
  // below use the same step.
  for (uint16_t k = 0; k < 4; ++k)
    prog = prog + Words{CW_LOAD, static_cast<uint16_t>(10 + k), static_cast<uint16_t>(CW_SET_V0 + 4 * k)};
  for (uint16_t k = 0; k < 10; ++k) prog = prog + Words{CW_LOAD, static_cast<uint16_t>(20 + k), CW_SET_VAR, k};
  EXPECT_EQ(run(section({rule(prog)})), 0);
  for (uint16_t k = 0; k < 4; ++k) {
    EXPECT_EQ(run(section({rule({static_cast<uint16_t>(CW_GET_V0 + 4 * k)})})), 0);
    EXPECT_EQ(ctx->cw.r, 10 + k);
  }
  for (uint16_t k = 0; k < 10; ++k) {
    EXPECT_EQ(run(section({rule({CW_GET_VAR, k})})), 0);
    EXPECT_EQ(ctx->cw.r, 20 + k);
  }
  // A 16-bit place takes ACC's low 16 bits.
  ctx->cw.acc = 0x12345;
  // The three stores share one ACC, so none of them may change it.
  EXPECT_EQ(run(section({rule({CW_SET_V2, CW_SET_VAR, 9, CW_PUSH_A})})), 0);
  EXPECT_EQ(ctx->cw.v[2], 0x2345);
  EXPECT_EQ(ctx->cw.var[9], 0x2345);
  EXPECT_EQ(ctx->cw.queue_a[0], 0x2345);
  // An index outside 0-9 stops the run and touches nothing.
  ctx->cw.r = 77;
  // 10 is the first index past the end, and 0xFFFF is -1 when read as signed, which an upper bound
  // alone would let through.
  for (uint16_t k : {10, 0x7FFF, 0xFFFF}) {
    EXPECT_EQ(run(section({rule({CW_GET_VAR, k})})), CW_ST_BAD_VARIABLE);
    EXPECT_EQ(run(section({rule({CW_SET_VAR, k})})), CW_ST_BAD_VARIABLE);
  }
  // R keeps 77 only if the refused CW_GET_VAR stops before writing it.
  EXPECT_EQ(ctx->cw.r, 77);
  EXPECT_EQ(ctx->cw.var[9], 0x2345);
  EXPECT_EQ(ctx->cw.v[0], 10);
}

}  // namespace
}  // namespace cwt
