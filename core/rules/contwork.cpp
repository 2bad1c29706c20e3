// Rule interpreter: run loop, dispatch table and section decoder.
#include "contwork.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "cwcodes.h"
#include "cwelem.h"
#include "cwflow.h"
#include "cwmath.h"
#include "cwmisc.h"
#include "cwtest.h"
#include "cwvars.h"

namespace {

using cw_handler = void (*)(tts_context *);

void undefined_opcode(tts_context *ctx) { ctx->cw.status = CW_ST_BAD_OPCODE; }

// Opcodes are multiples of 4 below 512; the table is indexed by opcode / 4.
constexpr int32_t kOpcodes = 128;

constexpr std::array<cw_handler, kOpcodes> make_table() {
  std::array<cw_handler, kOpcodes> t{};
  for (auto &h : t) h = undefined_opcode;
  auto set = [&t](uint16_t op, cw_handler h) { t[op >> 2] = h; };
  set(CW_NOP, cw_op_nop);
  set(CW_END, cw_op_end);
  set(CW_RULE, cw_op_rule);
  set(CW_RULE_REPEAT, cw_op_rule_repeat);
  set(CW_CHANGED, cw_op_changed);
  set(CW_SCAN_CODE, cw_op_scan_code);
  set(CW_FOCUS_CODE, cw_op_focus_code);
  set(CW_SKIP_CODE, cw_op_skip_code);
  set(CW_MATCH_CODE, cw_op_match_code);
  set(CW_OPT_CODE, cw_op_opt_code);
  set(CW_SCAN_FEAT, cw_op_scan_feat);
  set(CW_FOCUS_FEAT, cw_op_focus_feat);
  set(CW_SKIP_FEAT, cw_op_skip_feat);
  set(CW_MATCH_FEAT, cw_op_match_feat);
  set(CW_OPT_FEAT, cw_op_opt_feat);
  set(CW_FOCUS_ELEM, cw_op_focus_elem);
  set(CW_REPEAT_ELEM, cw_op_repeat_elem);
  set(CW_MATCH_CODE_LEFT, cw_op_match_code_left);
  set(CW_OPT_CODE_LEFT, cw_op_opt_code_left);
  set(CW_MATCH_FEAT_LEFT, cw_op_match_feat_left);
  set(CW_OPT_FEAT_LEFT, cw_op_opt_feat_left);
  set(CW_REPEAT_ELEM_LEFT, cw_op_repeat_elem_left);
  set(CW_FOCUS_NEXT, cw_op_focus_next);
  set(CW_DELETE, cw_op_delete);
  set(CW_REPLACE_NEXT, cw_op_replace_next);
  set(CW_REPLACE, cw_op_replace);
  set(CW_SETFEAT_NEXT, cw_op_setfeat_next);
  set(CW_SETFEAT, cw_op_setfeat);
  set(CW_MARK_PAIR, cw_op_mark_pair);
  set(CW_LEFT_OF_FOCUS, cw_op_left_of_focus);
  set(CW_GOTO_FIRST, cw_op_goto_first);
  set(CW_GOTO_LAST, cw_op_goto_last);
  set(CW_GET_ATTR, cw_op_get_attr);
  set(CW_SET_ATTR_S8, cw_op_set_attr_s8);
  set(CW_SET_ATTR_U8, cw_op_set_attr_u8);
  set(CW_SET_ATTR, cw_op_set_attr);
  set(CW_LOAD, cw_op_load);
  set(CW_LOAD_R, cw_op_load_r);
  set(CW_NEG_R, cw_op_neg_r);
  set(CW_ADD, cw_op_add);
  set(CW_ADD_R, cw_op_add_r);
  set(CW_SUB, cw_op_sub);
  set(CW_SUB_R, cw_op_sub_r);
  set(CW_ABS, cw_op_abs);
  set(CW_MUL, cw_op_mul);
  set(CW_MUL_R, cw_op_mul_r);
  set(CW_DIV, cw_op_div);
  set(CW_DIV_R, cw_op_div_r);
  set(CW_DIV2, cw_op_div2);
  set(CW_DIV2_R, cw_op_div2_r);
  set(CW_MUL_SHR, cw_op_mul_shr);
  set(CW_SHR16, cw_op_shr16);
  set(CW_SHR, cw_op_shr);
  set(CW_SHL, cw_op_shl);
  set(CW_PUSH_A, cw_op_push_a);
  set(CW_PUSH_B, cw_op_push_b);
  set(CW_POP_A, cw_op_pop_a);
  set(CW_POP_B, cw_op_pop_b);
  set(CW_GET_V0, cw_op_get_v0);
  set(CW_GET_V1, cw_op_get_v1);
  set(CW_GET_V2, cw_op_get_v2);
  set(CW_GET_V3, cw_op_get_v3);
  set(CW_SET_V0, cw_op_set_v0);
  set(CW_SET_V1, cw_op_set_v1);
  set(CW_SET_V2, cw_op_set_v2);
  set(CW_SET_V3, cw_op_set_v3);
  set(CW_GET_VAR, cw_op_get_var);
  set(CW_SET_VAR, cw_op_set_var);
  set(CW_SKIP_WORD, cw_op_skip_word);
  set(CW_SKIP_WORD_500, cw_op_skip_word);
  set(CW_SKIP_WORD_504, cw_op_skip_word);
  return t;
}

constexpr std::array<cw_handler, kOpcodes> kHandlers = make_table();

}  // namespace

void cw_step(tts_context *ctx) {
  const uint16_t op = cw_fetch(ctx);
  ((op & 0xFE03) == 0 ? kHandlers[op >> 2] : undefined_opcode)(ctx);
}

uint16_t cw_run(tts_context *ctx, const uint8_t *program) {
  cw_state &s = ctx->cw;
  if (!program) return CW_ST_BAD_LAYOUT;
  s.section = program;
  s.pc = program + 2;
  s.restart = program + 6;
  s.status = 0;
  s.qa_write = s.qa_read = s.qb_write = s.qb_read = 0;
  // The first rule begin sets these; until then they must not point at
  // elements a previous run may have released.
  s.start = s.focus = s.current = cw_first(ctx);
  s.passes = 0;
  s.steps = 0;
  const uint32_t limit = s.step_limit ? s.step_limit : CW_MAX_STEPS;
  int32_t countdown = ctx->poll_cb && ctx->poll_interval > 0 ? ctx->poll_interval : 0;
  do {
    cw_step(ctx);
    if (countdown) {
      if (countdown == 1) {
        if (ctx->poll_cb) ctx->poll_cb(ctx->user);
        countdown = ctx->poll_interval > 0 ? ctx->poll_interval : 0;
      } else {
        --countdown;
      }
    }
    if (++s.steps >= limit && !s.status) s.status = CW_ST_STEP_LIMIT;
  } while (!s.status);
  if (s.status == CW_ST_END) s.status = 0;
  return s.status;
}

// ---- Section decoder ---------------------------------------------------------
//
// Two decoders, one verdict. The careful decoder walks the section in file
// order, tests every instruction against its rule's end before it reads the
// next, and names the first fault. The quick check (below it) only answers
// "sound" or "not sure": it decodes several stretches of the section at
// once, with no branch per instruction or per rule that the data decides,
// and says "sound" only where every check of the careful decoder holds.
// When it is not sure, the careful decoder decides, so the verdict, the
// status and the fault's place are always the careful decoder's.

namespace {

// Length in words of the instructions whose length the opcode alone fixes
// (opcode word included); 0 for the ones with variable operands.
constexpr int32_t fixed_words(uint16_t op) {
  switch (op) {
    case CW_SCAN_FEAT:
    case CW_FOCUS_FEAT:
    case CW_SKIP_FEAT:
    case CW_MATCH_FEAT:
    case CW_OPT_FEAT:
    case CW_MATCH_FEAT_LEFT:
    case CW_OPT_FEAT_LEFT:
    case CW_SETFEAT_NEXT:
    case CW_SETFEAT:
      return 5;
    case CW_MUL_SHR:
      return 3;
    case CW_SCAN_CODE:
    case CW_FOCUS_CODE:
    case CW_SKIP_CODE:
    case CW_MATCH_CODE:
    case CW_OPT_CODE:
    case CW_MATCH_CODE_LEFT:
    case CW_OPT_CODE_LEFT:
    case CW_DELETE:
    case CW_LOAD:
    case CW_ADD:
    case CW_SUB:
    case CW_MUL:
    case CW_DIV:
    case CW_DIV2:
    case CW_SHR16:
    case CW_SHR:
    case CW_SHL:
    case CW_GET_VAR:
    case CW_SET_VAR:
    case CW_SKIP_WORD:
    case CW_SKIP_WORD_500:
    case CW_SKIP_WORD_504:
      return 2;
    case CW_FOCUS_ELEM:
    case CW_REPEAT_ELEM:
    case CW_REPEAT_ELEM_LEFT:
    case CW_REPLACE_NEXT:
    case CW_REPLACE:
    case CW_GET_ATTR:
    case CW_SET_ATTR_S8:
    case CW_SET_ATTR_U8:
    case CW_SET_ATTR:
      return 0;
    default:
      return 1;
  }
}

// What the decoder needs of an opcode, by opcode / 4, in one table lookup:
// its fixed length in words (0: operands of variable length), or one of the
// kinds below.
constexpr int8_t kUndefined = -1;   // no such opcode
constexpr int8_t kRuleBegin = -2;   // CW_RULE, CW_RULE_REPEAT: never inside a body
constexpr int8_t kVariableOp = 16;  // flag added to the length: W1 names a variable
struct decode_table {
  std::array<int8_t, kOpcodes> entry{};
};

constexpr decode_table make_decode_table() {
  decode_table t;
  for (int32_t i = 0; i < kOpcodes; ++i) {
    const auto op = static_cast<uint16_t>(i << 2);
    int32_t e = fixed_words(op);
    if (kHandlers[i] == undefined_opcode) e = kUndefined;
    if (op == CW_RULE || op == CW_RULE_REPEAT) e = kRuleBegin;
    if (op == CW_GET_VAR || op == CW_SET_VAR) e += kVariableOp;
    t.entry[i] = static_cast<int8_t>(e);
  }
  return t;
}

constexpr decode_table kDecode = make_decode_table();
static_assert(kDecode.entry[CW_GET_VAR >> 2] == 2 + kVariableOp && kDecode.entry[CW_RULE >> 2] == kRuleBegin);

constexpr int8_t decode_entry(uint16_t op) { return (op & 0xFE03) == 0 ? kDecode.entry[op >> 2] : kUndefined; }

// The decoder reads the image before it is swapped: words high byte first.
uint16_t be16(const uint8_t *p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

bool begins_rule(uint16_t op) { return op == CW_RULE || op == CW_RULE_REPEAT; }

// The careful decoder.
struct Decoder {
  const uint8_t *base;
  size_t end;  // bytes of the section region, rounded down to whole words
  const uint8_t *phonemes;
  size_t phoneme_bytes;
  size_t fault = 0;

  uint16_t word(size_t at) const { return be16(base + at); }

  uint16_t fail(uint16_t status, size_t at) {
    fault = at;
    return status;
  }

  // The starts of the well-formed records reachable by walking the phoneme
  // table from its start (a code is 16-bit and records begin at even
  // offsets, so 16384 bits cover every code). Made on first use, so a
  // section that replaces nothing never walks the table, and one that does
  // walks it once however many codes it names.
  static constexpr size_t kRecordBits = 32768 / 2;
  uint64_t record_starts[kRecordBits / 64] = {};
  bool records_known = false;

  void find_records() {
    std::memset(record_starts, 0, sizeof record_starts);
    records_known = true;
    if (!phonemes) return;
    for (size_t off = 0; off + 2 <= phoneme_bytes && off < 32768;) {
      const uint16_t length = be16(phonemes + off);
      if (length < 12 || (length & 1) || off + length > phoneme_bytes) return;
      record_starts[off / 2 / 64] |= uint64_t{1} << (off / 2 % 64);
      off += length;
    }
  }

  // True when `code` is the offset of a well-formed record reachable by
  // walking the phoneme table from its start.
  bool is_record(int16_t code) {
    if (code < 0 || (code & 1)) return false;
    if (!records_known) find_records();
    const size_t bit = static_cast<size_t>(code) / 2;
    return (record_starts[bit / 64] >> (bit % 64)) & 1;
  }

  // The pattern at `at` must end at or before `limit`; returns its length or
  // 0 after recording a fault.
  size_t pattern(size_t at, size_t limit, uint16_t *status) {
    if (at + 2 > limit) {
      *status = fail(CW_ST_BAD_LAYOUT, at);
      return 0;
    }
    const uint16_t header = word(at);
    const size_t length = header & 0x0FFE;
    const size_t tests = 2 + ((header & 0x8000) ? 2 : 0) + ((header & 0x4000) ? 8 : 0);
    if (length < tests || at + length > limit) {
      *status = fail(CW_ST_BAD_PATTERN, at);
      return 0;
    }
    if (header & 0x2000) {
      size_t c = at + tests;
      while (c < at + length) {
        c += cw_cond_has_constant(word(c) & 0x3F) ? 4 : 2;
      }
      if (c != at + length) {
        *status = fail(CW_ST_BAD_PATTERN, at);
        return 0;
      }
    }
    return length;
  }

  // Decodes the instruction at `at`, which must end at or before `limit`.
  // Returns 0 and its length in *size, or the fault's status.
  uint16_t instruction(size_t at, size_t limit, size_t *size) {
    const uint16_t op = word(at);
    const int8_t entry = decode_entry(op);
    if (entry == kUndefined) return fail(CW_ST_BAD_OPCODE, at);
    if (entry == kRuleBegin) return fail(CW_ST_BAD_LAYOUT, at);
    const bool names_variable = entry >= kVariableOp;
    size_t n = 2 * static_cast<size_t>(names_variable ? entry - kVariableOp : entry);
    uint16_t status = 0;
    if (n == 0) {
      if (at + 4 > limit) return fail(CW_ST_BAD_LAYOUT, at);
      const uint16_t operand = word(at + 2);
      switch (op) {
        case CW_FOCUS_ELEM: {
          const size_t p = pattern(at + 2, limit, &status);
          if (!p) return status;
          n = 2 + p;
          break;
        }
        case CW_REPEAT_ELEM:
        case CW_REPEAT_ELEM_LEFT: {
          const size_t p = pattern(at + 4, limit, &status);
          if (!p) return status;
          n = 4 + p;
          break;
        }
        case CW_REPLACE_NEXT:
        case CW_REPLACE: {
          if ((operand & 0xFF) % 12) return fail(CW_ST_BAD_LAYOUT, at);
          const size_t k = (operand & 0xFF) / 12;
          n = 4 + 2 * k;
          if (at + n > limit) return fail(CW_ST_BAD_LAYOUT, at);
          for (size_t i = 0; i < k; ++i)
            if (!is_record(static_cast<int16_t>(word(at + 4 + 2 * i)))) return fail(CW_ST_BAD_CODE, at + 4 + 2 * i);
          break;
        }
        default:  // attribute opcodes: W1, and W2 for a vector key
          n = (operand & 0x80) ? 4 : 6;
          break;
      }
    }
    if (at + n > limit) return fail(CW_ST_BAD_LAYOUT, at);
    if (names_variable && word(at + 2) >= CW_VARIABLES) return fail(CW_ST_BAD_VARIABLE, at);
    *size = n;
    return 0;
  }

  // Decodes a rule's instructions from *p up to `next` or up to the first
  // rule nested in it, where *p is left.
  uint16_t body(size_t *p, size_t next) {
    size_t at = *p;
    while (at < next && !begins_rule(word(at))) {
      size_t size = 0;
      if (uint16_t status = instruction(at, next, &size)) return status;
      at += size;
    }
    *p = at;
    return 0;
  }

  // A rule's body is its instructions, optionally followed by rules nested
  // inside it (a guard whose tests, when they fail, skip the whole group).
  // Nested rules fill the rest of the enclosing rule exactly; the open
  // groups' ends are kept on a small stack, so the check needs no recursion.
  uint16_t section() {
    if (end < 4) return fail(CW_ST_BAD_LAYOUT, 0);
    size_t group_end[CW_MAX_NESTING];
    int32_t depth = 0;
    size_t at = 2;  // the leading word is not read
    for (;;) {
      while (depth > 0 && at == group_end[depth - 1]) --depth;
      if (at + 2 > end) return fail(CW_ST_BAD_LAYOUT, at);
      const uint16_t op = word(at);
      if (depth == 0 && op == CW_END) return 0;
      if (!begins_rule(op)) return fail(CW_ST_BAD_LAYOUT, at);
      const size_t limit = depth > 0 ? group_end[depth - 1] : end;
      if (at + 4 > limit) return fail(CW_ST_BAD_LAYOUT, at);
      const size_t length_word = at + 2;
      const uint16_t length = word(length_word);
      const size_t next = length_word + length;
      // A top-level rule is followed inside the section by the next rule's
      // begin word (or CW_END); a nested one ends inside its group.
      const bool fits = depth > 0 ? next <= limit : next + 2 <= end;
      if (length < 2 || (length & 1) || !fits) return fail(CW_ST_BAD_LAYOUT, length_word);
      size_t p = length_word + 2;
      uint16_t status = body(&p, next);
      if (status) return status;
      if (p < next) {  // the rules nested in this one begin here
        if (depth == CW_MAX_NESTING) return fail(CW_ST_BAD_LAYOUT, p);
        group_end[depth++] = next;
      }
      at = p;
    }
  }
};

// ---- Quick check ---------------------------------------------------------------
//
// The top-level rules are walked by their lengths and cut into stretches
// of whole rules. Each stretch is decoded as one chain of instructions, its
// rules' begin words read as instructions of two words (begin word, length
// word) whose places go to a log. The chains are independent, so kLanes of
// them are decoded side by side, one step of each per round, with no branch
// per step; a lane that is done takes the next stretch, the longest first.
// An instruction whose length its opcode does not fix, or that names a
// variable, or an undefined opcode, stops its chain; the careful decoder
// decodes that one instruction (against its rule's end) and the chain goes
// on, or the check gives up.
//
// The log is then checked against the rules' lengths, as the careful
// decoder checks them (check_log). Where all holds, the chain went through
// exactly the instructions the careful decoder reads: a chain that runs past
// a rule's end without meeting a begin word there meets the next one past
// that end (or none), and the check gives up.

// A program word's value in file order, as the quick check sees it: how far
// it moves a chain, the bytes of an instruction whose opcode fixes its
// length in the low half and in the high half 1 for a rule begin (the begin
// word and its length word, 4 bytes), which is logged. 0 for the rest: the
// chain stays there for the careful decoder. Index 512 stands for every
// value of 512 or more (undefined opcodes).
constexpr uint64_t kLogged = uint64_t{1} << 32;
constexpr size_t kQuickValues = 513;
constexpr uint32_t kMaxStep = 10;  // the longest fixed-length instruction, in bytes

struct quick_table {
  std::array<uint64_t, kQuickValues> step{};
};

constexpr quick_table make_quick_table() {
  quick_table t;
  for (uint32_t op = 0; op < kQuickValues; ++op) {
    const int8_t e = op < 512 ? decode_entry(static_cast<uint16_t>(op)) : kUndefined;
    if (e == kRuleBegin) t.step[op] = kLogged | 4;
    if (e > 0 && e < kVariableOp) t.step[op] = static_cast<uint64_t>(2 * e);
  }
  return t;
}

constexpr quick_table kQuick = make_quick_table();
static_assert(kQuick.step[CW_SETFEAT] == kMaxStep && kQuick.step[CW_RULE_REPEAT] == (kLogged | 4) &&
              kQuick.step[CW_SET_VAR] == 0 && kQuick.step[CW_REPLACE] == 0 && kQuick.step[CW_NOP + 2] == 0);

uint64_t quick_step(const uint8_t *p) {
  const uint16_t op = be16(p);
  return kQuick.step[op < 512 ? op : 512];
}

constexpr int32_t kLanes = 10;
constexpr int32_t kStretches = 64;
constexpr uint32_t kLogSize = 128;
constexpr uint32_t kCheckEvery = 8;
// A lane this close to its stretch's end finishes alone, each step tested.
constexpr uint32_t kNearEnd = 2 * kCheckEvery * kMaxStep;
// A chain may run on past its stretch's end for the rest of its round of
// steps, when as many bytes of rules follow.
constexpr uint32_t kRunOn = (kLogSize + 1) * kMaxStep;

// One stretch of whole top-level rules and its chain.
struct Lane {
  uint32_t pos;                            // the chain's next instruction
  uint32_t stop;                           // the stretch's end: a top-level rule's begin word, or CW_END
  uint32_t next;                           // end of the last rule checked: the rule being decoded
  int32_t open;                            // entries of group_end in use
  bool bounded;                            // the stretch ends less than kRunOn bytes before the rules' end
  uint32_t group_end[CW_MAX_NESTING + 2];  // [0] = stop; then the open groups' ends
};

// The begin words a lane met since its last check_log.
struct Log {
  uint32_t count;
  uint32_t at[kLogSize];
};

// Up to `rounds` (a multiple of kCheckEvery, at most kLogSize) rounds of one
// step per lane, each lane at least kMaxStep * rounds bytes before its
// stretch's end. A chain that meets an instruction left to the careful
// decoder stays on it; every kCheckEvery rounds the lanes look whether one
// did, and then they stop.
template <int32_t N>
void quick_rounds(const uint8_t *base, Lane *const *lanes, Log *logs, uint32_t rounds) {
  uint64_t chain[N];  // the log's count in the high half, the position in the low half
  for (int32_t i = 0; i < N; ++i) chain[i] = lanes[i]->pos;
  for (uint32_t round = 0; round < rounds; round += kCheckEvery) {
#pragma GCC unroll 8
    for (uint32_t k = 0; k < kCheckEvery; ++k) {
#pragma GCC unroll 16
      for (int32_t i = 0; i < N; ++i) {
        const auto pos = static_cast<uint32_t>(chain[i]);
        logs[i].at[chain[i] >> 32] = pos;
        chain[i] += quick_step(base + pos);
      }
    }
    bool stays = false;
    for (int32_t i = 0; i < N; ++i) stays |= quick_step(base + static_cast<uint32_t>(chain[i])) == 0;
    if (stays) break;
  }
  for (int32_t i = 0; i < N; ++i) {
    lanes[i]->pos = static_cast<uint32_t>(chain[i]);
    logs[i].count = static_cast<uint32_t>(chain[i] >> 32);
  }
}

using quick_rounds_fn = void (*)(const uint8_t *, Lane *const *, Log *, uint32_t);

template <size_t... N>
constexpr std::array<quick_rounds_fn, sizeof...(N)> make_rounds_table(std::index_sequence<N...>) {
  return {quick_rounds<static_cast<int32_t>(N) + 1>...};
}

// quick_rounds<n>, by n - 1.
constexpr std::array<quick_rounds_fn, kLanes> kRounds = make_rounds_table(std::make_index_sequence<kLanes>());

enum class Checked { kFault, kGoesOn, kStretchDone };

// Checks the begin words of a log, in file order, as the careful decoder
// checks a rule begin: the rule before a begin word ended there (its
// instructions reached its end, and the groups ending there close) or holds
// it (its nested rules begin there, and its end opens a group); a begin
// word past the rule before's end is a fault. A rule ends inside the
// innermost open group (or the stretch), at most CW_MAX_NESTING groups deep.
// A chain that ran on into the rules after its stretch met the begin word at
// its end, and the stretch's last rule ends there. (A rule length that is
// odd or 0 fails these: begin words and stretch ends lie at even places
// past the length word, so no group or stretch can close where such a rule
// ends.)
Checked check_log(const uint8_t *base, Lane &l, Log &log) {
  uint32_t next = l.next;
  int32_t open = l.open;
  const uint32_t count = log.count;
  log.count = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t at = log.at[k];
    if (at >= l.stop) return at == l.stop && next == l.stop ? Checked::kStretchDone : Checked::kFault;
    bool bad = at > next;
    l.group_end[open] = next;
    open += at < next;
    while (l.group_end[open - 1] == at) --open;
    const uint32_t end = at + 2 + be16(base + at + 2);
    bad |= (end > l.group_end[open - 1]) | (open > CW_MAX_NESTING + 1);
    if (bad) return Checked::kFault;
    next = end;
  }
  l.next = next;
  l.open = open;
  return Checked::kGoesOn;
}

// Moves a lane over the instructions left to the careful decoder; false at
// a fault. The lane's log must be checked, so that its rule's end is known.
bool careful_steps(Decoder &careful, Lane &l) {
  while (l.pos < l.stop && quick_step(careful.base + l.pos) == 0) {
    size_t size = 0;
    if (careful.instruction(l.pos, l.next, &size)) return false;
    l.pos += static_cast<uint32_t>(size);
  }
  return true;
}

// Decodes the rest of a lane's stretch, one step at a time, and checks that
// its last rule ends at the stretch's end.
bool finish_lane(Decoder &careful, Lane &l, Log &log) {
  const uint8_t *base = careful.base;
  while (l.pos < l.stop) {
    const uint64_t step = quick_step(base + l.pos);
    if (step == 0 || log.count == kLogSize) {
      if (check_log(base, l, log) != Checked::kGoesOn || !careful_steps(careful, l)) return false;
      continue;
    }
    if (step & kLogged) log.at[log.count++] = l.pos;
    l.pos += static_cast<uint32_t>(step);
  }
  return check_log(base, l, log) == Checked::kGoesOn && l.pos == l.stop && l.next == l.stop;
}

// A stretch: whole top-level rules, from a begin word up to the next
// stretch's (or CW_END).
struct Stretch {
  uint32_t start;
  uint32_t stop;
};

// Walks the top-level rules as the careful decoder does and starts a
// stretch at the first rule at or past each kStretches-th of the region;
// returns their number, or -1 at a fault.
int32_t quick_stretches(const uint8_t *base, size_t end, Stretch *stretches) {
  int32_t count = 0;
  size_t at = 2;
  for (;;) {
    if (at + 2 > end) return -1;
    const uint16_t op = be16(base + at);
    if (op == CW_END) break;
    if (!begins_rule(op) || at + 4 > end) return -1;
    const uint16_t length = be16(base + at + 2);
    const size_t next = at + 2 + length;
    if (length < 2 || (length & 1) || next + 2 > end) return -1;
    if (count < kStretches && at >= end / kStretches * static_cast<size_t>(count)) {
      if (count > 0) stretches[count - 1].stop = static_cast<uint32_t>(at);
      stretches[count++].start = static_cast<uint32_t>(at);
    }
    at = next;
  }
  if (count > 0) stretches[count - 1].stop = static_cast<uint32_t>(at);
  return count;
}

void start_lane(Lane &l, const Stretch &s, uint32_t rules_end) {
  l.pos = l.next = s.start;
  l.stop = l.group_end[0] = s.stop;
  l.open = 1;
  l.bounded = s.stop + kRunOn > rules_end;
}

// True when the careful decoder would accept the section; false when it
// would refuse it, or may.
bool quick_section(Decoder &careful) {
  const uint8_t *base = careful.base;
  if (careful.end < 4 || careful.end > UINT32_MAX / 2) return false;
  Stretch stretches[kStretches];
  const int32_t count = quick_stretches(base, careful.end, stretches);
  if (count <= 0) return count == 0;
  const uint32_t rules_end = stretches[count - 1].stop;
  // The longest first, so that the lanes end at about the same time.
  std::sort(stretches, stretches + count,
            [](const Stretch &a, const Stretch &b) { return a.stop - a.start > b.stop - b.start; });
  Lane lanes[kLanes];
  Lane *running[kLanes];
  Log logs[kLanes];
  int32_t active = 0;
  int32_t taken = 0;
  for (; active < kLanes && taken < count; ++active) {
    running[active] = &lanes[active];
    start_lane(lanes[active], stretches[taken++], rules_end);
    logs[active].count = 0;
  }
  while (active > 0) {
    // A lane whose stretch lies near the rules' end must not run past it:
    // it limits the rounds, and finishes alone when it gets near.
    uint32_t rounds = kLogSize;
    for (int32_t i = 0; i < active; ++i) {
      Lane &l = *running[i];
      if (!l.bounded) continue;
      const uint32_t left = l.stop - l.pos;
      if (left < kNearEnd) {
        if (!finish_lane(careful, l, logs[i])) return false;
        if (taken < count) {
          start_lane(l, stretches[taken++], rules_end);
        } else {
          running[i] = running[--active];  // between bursts every log is empty
        }
        rounds = 0;
        break;
      }
      rounds = std::min(rounds, left / kMaxStep / kCheckEvery * kCheckEvery);
    }
    if (rounds == 0) continue;
    kRounds[active - 1](base, running, logs, rounds);
    int32_t kept = 0;
    for (int32_t i = 0; i < active; ++i) {
      Lane &l = *running[i];
      switch (check_log(base, l, logs[i])) {
        case Checked::kFault:
          return false;
        case Checked::kStretchDone:
          if (taken == count) continue;  // the lane stops
          start_lane(l, stretches[taken++], rules_end);
          break;
        case Checked::kGoesOn:
          // A chain that reached its stretch's end meets a begin word there.
          if (l.pos >= l.stop && (l.pos > l.stop || !begins_rule(be16(base + l.pos)))) return false;
          if (!careful_steps(careful, l)) return false;
          break;
      }
      running[kept++] = &l;  // every log is empty now
    }
    active = kept;
  }
  return true;
}

}  // namespace

uint16_t cw_check_section(const uint8_t *section, size_t length, const uint8_t *phonemes, size_t phoneme_bytes,
                          size_t *fault_at) {
  Decoder d{section, section ? length & ~static_cast<size_t>(1) : 0, phonemes, phoneme_bytes};
  if (section && quick_section(d)) return 0;
  d.fault = 0;
  const uint16_t status = d.section();
  if (status && fault_at) *fault_at = d.fault;
  return status;
}

bool cw_check_section_quick(const uint8_t *section, size_t length, const uint8_t *phonemes, size_t phoneme_bytes) {
  Decoder d{section, section ? length & ~static_cast<size_t>(1) : 0, phonemes, phoneme_bytes};
  return section && quick_section(d);
}

uint16_t cw_check_section_careful(const uint8_t *section, size_t length, const uint8_t *phonemes, size_t phoneme_bytes,
                                  size_t *fault_at) {
  Decoder d{section, section ? length & ~static_cast<size_t>(1) : 0, phonemes, phoneme_bytes};
  const uint16_t status = d.section();
  if (status && fault_at) *fault_at = d.fault;
  return status;
}
