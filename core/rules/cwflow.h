// Rule interpreter: rule flow.
//
// Rule begin, the section end, the changed mark, and the two failure exits
// shared by every test and edit:
// - next position: the rule does not match at this start; it is tried again
//   at the next start element;
// - rule end: the rule cannot match at any later start in this pass; a kind-1
//   rule whose pass changed the list makes another pass from the first
//   element (at most CW_MAX_PASSES), any other rule hands over to the next.
#pragma once

struct tts_context;

void cw_next_position(tts_context *ctx);
void cw_rule_fail(tts_context *ctx);

// Opcode handlers.
void cw_op_nop(tts_context *ctx);          // CW_NOP
void cw_op_end(tts_context *ctx);          // CW_END
void cw_op_rule(tts_context *ctx);         // CW_RULE
void cw_op_rule_repeat(tts_context *ctx);  // CW_RULE_REPEAT
void cw_op_changed(tts_context *ctx);      // CW_CHANGED
void cw_op_skip_word(tts_context *ctx);    // CW_SKIP_WORD (496, 500, 504)
