// Rule interpreter: rule begin, section end and the failure exits.
#include "cwflow.h"

#include "contwork.h"

namespace {

void begin_rule(tts_context *ctx, uint8_t kind) {
  cw_state &s = ctx->cw;
  cw_fetch(ctx);  // the length word; the next rule is found through it on rule end
  s.restart = s.pc;
  s.kind = kind;
  s.changed = 0;
  s.guard = 0;
  s.passes = 0;
  s.start = s.focus = s.current = cw_first(ctx);
}

}  // namespace

void cw_next_position(tts_context *ctx) {
  cw_state &s = ctx->cw;
  // A start on the tail node has no later start: trying it again would repeat
  // the same attempt for ever, so the pass ends here.
  if (s.start == &ctx->pending.tail) {
    cw_rule_fail(ctx);
    return;
  }
  if (s.start == s.focus) s.guard = 0;
  s.start = s.start->next;
  s.current = s.start;
  s.pc = s.restart;
}

void cw_rule_fail(tts_context *ctx) {
  cw_state &s = ctx->cw;
  s.pc = s.restart;
  if (s.kind == 1 && s.changed) {
    if (++s.passes >= CW_MAX_PASSES) {
      s.status = CW_ST_PASS_LIMIT;
      return;
    }
    s.changed = 0;
    s.guard = 0;
    s.start = s.focus = s.current = cw_first(ctx);
    return;
  }
  const uint8_t *length_word = s.restart - 2;
  s.pc = length_word + cw_word(length_word);
}

void cw_op_nop(tts_context *) {}

void cw_op_end(tts_context *ctx) { ctx->cw.status = CW_ST_END; }

void cw_op_rule(tts_context *ctx) { begin_rule(ctx, 0); }

void cw_op_rule_repeat(tts_context *ctx) { begin_rule(ctx, 1); }

void cw_op_changed(tts_context *ctx) {
  ctx->cw.changed = 1;
  cw_next_position(ctx);
}

void cw_op_skip_word(tts_context *ctx) { ctx->cw.pc += 2; }
