// Rule interpreter: matching opcodes, element patterns and attribute conditions.
#include "cwtest.h"

#include "contwork.h"
#include "cwflow.h"
#include "cwmisc.h"

namespace {

// One of two interchangeable tests for the templates below: read() takes the operands from the
// program, and the call operator checks one element without side effects.
struct CodeTest {
  int16_t code;
  static CodeTest read(tts_context *ctx) { return {static_cast<int16_t>(cw_fetch(ctx))}; }
  bool operator()(const phoneme_element *e) const { return e->code == code; }
};

struct FeatTest {
  uint32_t value;
  uint32_t mask;
  static FeatTest read(tts_context *ctx) {
    // The value comes before the mask in the program; the separate statement makes that order
    // plain.
    uint32_t v = cw_fetch32(ctx);
    return {v, cw_fetch32(ctx)};
  }
  // A bit counts only if both the element's mask and the rule's mask have it. With features 1,
  // value 5, rule mask 7 and element mask 0xB, bit 2 differs but the element's mask lacks it, so
  // the element matches.
  bool operator()(const phoneme_element *e) const { return ((e->features ^ value) & e->mask & mask) == 0; }
};

template <class Test>
bool matches(const tts_context *ctx, const Test &t, const phoneme_element *e) {
  // The end check comes first, so the test is not applied to the head or tail node.
  return !cw_is_end(ctx, e) && t(e);
}

// Steps right off the current element; leaving the focus clears the guard.
void advance(cw_state &s) {
  if (s.current == s.focus) s.guard = 0;
  s.current = s.current->next;
}

template <class Test>
void scan(tts_context *ctx) {
  const Test t = Test::read(ctx);
  cw_state &s = ctx->cw;
  // After an edit away from the start, the search resumes behind the edited element instead of
  // finding it again.
  if (s.guard) {
    s.current = s.focus->next;
    s.guard = 0;
  }
  // The hot loop of every rule: the start and current positions are kept
  // in registers and written once, as the element-by-element walk leaves them.
  phoneme_element *const tail = &ctx->pending.tail;
  phoneme_element *last = nullptr;
  for (phoneme_element *e = s.current; e != tail; e = e->next) {
    last = e;
    // The current position may be the head node, which is stepped over rather than tested.
    if (e != &ctx->pending.head && t(e)) {
      // A hit makes this element both start and focus, so a later failure retries from the element
      // after it.
      s.start = e;
      s.current = e->next;
      s.focus = e;
      return;
    }
  }
  // If no element was visited, the start stays where it was.
  if (last) {
    s.start = last;
    s.current = tail;
  }
  cw_rule_fail(ctx);
}

template <class Test>
void focus(tts_context *ctx) {
  const Test t = Test::read(ctx);
  cw_state &s = ctx->cw;
  if (s.current == &ctx->pending.tail) return cw_rule_fail(ctx);
  // A raised guard refuses even a matching element, because the current position has not yet moved
  // past the edited focus.
  if (!matches(ctx, t, s.current) || s.guard) return cw_next_position(ctx);
  // Unlike in scan(), the start does not move, so a retry still counts from where the attempt
  // began.
  s.focus = s.current;
  s.current = s.current->next;
}

template <class Test>
void skip(tts_context *ctx) {
  const Test t = Test::read(ctx);
  cw_state &s = ctx->cw;
  for (phoneme_element *e = s.current; e != &ctx->pending.tail; e = e->next) {
    // The start follows the search, so if a later test fails, the retry begins after the element
    // found here and not after the original start.
    s.start = e;
    if (e == s.focus) s.guard = 0;
    s.current = e->next;
    if (matches(ctx, t, e)) return;
  }
  cw_rule_fail(ctx);
}

template <class Test>
void match(tts_context *ctx) {
  const Test t = Test::read(ctx);
  cw_state &s = ctx->cw;
  if (s.current == &ctx->pending.tail) return cw_rule_fail(ctx);
  // The retry begins at the element after the start, not after the current one.
  if (!matches(ctx, t, s.current)) return cw_next_position(ctx);
  advance(s);
}

template <class Test>
void opt(tts_context *ctx) {
  const Test t = Test::read(ctx);
  cw_state &s = ctx->cw;
  // Reaching the tail ends the rule even though the match itself is optional.
  if (s.current == &ctx->pending.tail) return cw_rule_fail(ctx);
  // A mismatch consumes no element, and the next test looks at the same one.
  if (matches(ctx, t, s.current)) advance(s);
}

template <class Test>
void match_left(tts_context *ctx) {
  const Test t = Test::read(ctx);
  cw_state &s = ctx->cw;
  // Moving left, reaching the head fails only this attempt, since a later start may have more
  // elements before it.
  if (s.current == &ctx->pending.head || !matches(ctx, t, s.current)) return cw_next_position(ctx);
  s.current = s.current->prev;
}

template <class Test>
void opt_left(tts_context *ctx) {
  const Test t = Test::read(ctx);
  cw_state &s = ctx->cw;
  if (s.current == &ctx->pending.head) return cw_next_position(ctx);
  if (matches(ctx, t, s.current)) s.current = s.current->prev;
}

// Length in bytes of the pattern at p.
int32_t pattern_length(const uint8_t *p) { return cw_word(p) & 0x0FFE; }

// The value an attribute condition word selects from the current element:
// false when neither the element nor its record holds the key with a value.
bool condition_value(tts_context *ctx, uint16_t cond, int16_t *value) {
  // The high byte of the condition is the key. For vector keys, bit 7 picks the last word instead
  // of the first, and bit 6 the signed high byte instead of the unsigned low one. The low six bits
  // are left to cw_attr_cond().
  const uint16_t key = cond & 0xFF00;
  const bool vector = (key & 0x8000) == 0;
  const bool last = vector && (cond & 0x80);
  phoneme_element *e = ctx->cw.current;
  uint16_t word;
  const int32_t pos = cw_attr_find(ctx, key);
  if (pos >= 0) {
    if ((cw_attr_get(e, pos) & 0xFE) == 0) return false;  // an own entry without value hides the default
    // attr_last was set by the search just above and holds only for this entry.
    word = cw_attr_get(e, last ? ctx->cw.attr_last : pos + 2);
  } else {
    const uint8_t *def = cw_attr_default(ctx, key);
    if (!def) return false;
    // The length counts data bytes after a two-byte header, so def + length is the last word: with
    // 4 data bytes, def + 4 is the second.
    word = cw_word(def + (last ? (cw_word(def) & 0xFE) : 2));
  }
  if (!vector)
    *value = static_cast<int16_t>(word);
  else if (cond & 0x40)
    *value = static_cast<int8_t>(word >> 8);
  else
    *value = static_cast<int16_t>(word & 0xFF);
  return true;
}

// CW_REPEAT_ELEM and its left-moving form: m required matches of the pattern,
// then up to x more. Moving right, the tail ends the rule and leaving the
// focus clears the guard; moving left, the head fails the attempt and the
// guard is not touched.
template <bool Left>
void repeat(tts_context *ctx) {
  cw_state &s = ctx->cw;
  // High byte required, low byte optional: 0x0203 asks for 2 matches and accepts up to 3 more.
  const uint16_t count = cw_fetch(ctx);
  const uint8_t *pattern = s.pc;
  const phoneme_element *end = Left ? &ctx->pending.head : &ctx->pending.tail;
  auto step = [&s] {
    if (Left)
      s.current = s.current->prev;
    else
      advance(s);
  };
  for (int32_t i = count >> 8; i > 0; --i) {
    if (s.current == end) return Left ? cw_next_position(ctx) : cw_rule_fail(ctx);
    // cw_test_elem() moves the program pointer and may stop partway through the pattern, so each
    // round rewinds it.
    s.pc = pattern;
    if (cw_test_elem(ctx)) return cw_next_position(ctx);
    step();
  }
  for (int32_t i = count & 0xFF; i > 0 && s.current != end; --i) {
    s.pc = pattern;
    // A mismatch among the optional matches ends the repetition without failing the rule.
    if (cw_test_elem(ctx)) break;
    step();
  }
  // Set explicitly, because the last test may have stopped early, and with both counts at zero the
  // pattern was never read.
  s.pc = pattern + pattern_length(pattern);
}

}  // namespace

// Returns 0 when matching may go on and 1 when it fails. The codes that store the value into a V
// register or variable return 0.
int32_t cw_attr_cond(tts_context *ctx, int16_t value) {
  cw_state &s = ctx->cw;
  const uint16_t code = cw_fetch(ctx) & 0x3F;
  // The constant is fetched before the code is acted on, so the program pointer reaches the next
  // condition in every case.
  const int16_t constant = cw_cond_has_constant(code) ? static_cast<int16_t>(cw_fetch(ctx)) : 0;
  switch (code) {
    case CW_COND_TO_V0:
      s.v[0] = value;
      return 0;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
      s.var[code - CW_COND_TO_VAR0] = value;
      return 0;
    case CW_COND_TO_V1:
      s.v[1] = value;
      return 0;
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
      s.var[code - CW_COND_TO_VAR5 + 5] = value;
      return 0;
    case CW_COND_TO_V2:
      s.v[2] = value;
      return 0;
    case CW_COND_TO_V3:
      s.v[3] = value;
      return 0;
    case CW_COND_LT:
      return value < constant ? 0 : 1;
    case CW_COND_LE:
      return value <= constant ? 0 : 1;
    case CW_COND_EQ:
      return value == constant ? 0 : 1;
    case CW_COND_NE:
      return value != constant ? 0 : 1;
    case CW_COND_GE:
      return value >= constant ? 0 : 1;
    case CW_COND_GT:
      return value > constant ? 0 : 1;
    default:
      // An unknown code both stops the run and reports a mismatch, so the callers leave their
      // loops.
      s.status = CW_ST_BAD_CONDITION;
      return 1;
  }
}

int32_t cw_test_elem(tts_context *ctx) {
  cw_state &s = ctx->cw;
  const phoneme_element *e = s.current;
  // The pattern length includes the header word, so the end is computed before the header is
  // fetched.
  const uint8_t *end = s.pc + pattern_length(s.pc);
  const uint16_t header = cw_fetch(ctx);
  // From here on a mismatch returns with the program pointer inside the pattern; callers must set
  // it again.
  if (cw_is_end(ctx, e)) return 1;
  // The optional parts follow the header in a fixed order: code, features, conditions. A clear
  // header bit means that its words are absent, and the short-circuit then reads none.
  if ((header & 0x8000) && !CodeTest::read(ctx)(e)) return 1;
  if ((header & 0x4000) && !FeatTest::read(ctx)(e)) return 1;
  if (header & 0x2000) {
    while (s.pc < end) {
      int16_t value;
      // The condition word is only looked at here; cw_attr_cond() fetches it again and so moves
      // the loop forward. Values stored by earlier conditions remain even if a later one fails.
      if (!condition_value(ctx, cw_word(s.pc), &value)) return 1;
      if (cw_attr_cond(ctx, value)) return 1;
    }
  }
  return 0;
}

int32_t cw_attr_find(tts_context *ctx, uint16_t key) { return cw_attr_find_own(ctx, ctx->cw.current, key); }

const uint8_t *cw_attr_default(tts_context *ctx, uint16_t key) {
  const uint8_t *def = cw_attr_find_def(ctx, ctx->cw.current, key);
  // A default without a value is treated as absent, whereas cw_attr_find_def() still returns it.
  return def && (cw_word(def) & 0xFE) ? def : nullptr;
}

void cw_op_scan_code(tts_context *ctx) { scan<CodeTest>(ctx); }
void cw_op_focus_code(tts_context *ctx) { focus<CodeTest>(ctx); }
void cw_op_skip_code(tts_context *ctx) { skip<CodeTest>(ctx); }
void cw_op_match_code(tts_context *ctx) { match<CodeTest>(ctx); }
void cw_op_opt_code(tts_context *ctx) { opt<CodeTest>(ctx); }
void cw_op_scan_feat(tts_context *ctx) { scan<FeatTest>(ctx); }
void cw_op_focus_feat(tts_context *ctx) { focus<FeatTest>(ctx); }
void cw_op_skip_feat(tts_context *ctx) { skip<FeatTest>(ctx); }
void cw_op_match_feat(tts_context *ctx) { match<FeatTest>(ctx); }
void cw_op_opt_feat(tts_context *ctx) { opt<FeatTest>(ctx); }
void cw_op_match_code_left(tts_context *ctx) { match_left<CodeTest>(ctx); }
void cw_op_opt_code_left(tts_context *ctx) { opt_left<CodeTest>(ctx); }
void cw_op_match_feat_left(tts_context *ctx) { match_left<FeatTest>(ctx); }
void cw_op_opt_feat_left(tts_context *ctx) { opt_left<FeatTest>(ctx); }

void cw_op_focus_elem(tts_context *ctx) {
  cw_state &s = ctx->cw;
  if (s.current == &ctx->pending.tail) return cw_rule_fail(ctx);
  const uint8_t *pattern = s.pc;
  // The pattern is tested before the guard, so conditions that store values take effect even when
  // the guard then refuses the focus.
  if (cw_test_elem(ctx) || s.guard) return cw_next_position(ctx);
  s.focus = s.current;
  s.current = s.current->next;
  s.pc = pattern + pattern_length(pattern);
}

void cw_op_repeat_elem(tts_context *ctx) { repeat<false>(ctx); }

void cw_op_repeat_elem_left(tts_context *ctx) { repeat<true>(ctx); }
