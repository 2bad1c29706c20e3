// Rule interpreter: element edits.
//
// The edits change the pending list while a section runs: they move the
// focus and current elements, delete elements, replace a run of elements by
// new ones, set feature bits and mark pairs of equal neighbours. Every node
// comes from and goes back to the context's pool; removed nodes go to the
// front of the free list in list order, and a replace reuses the removed
// nodes (and their former continuation blocks) before it takes free ones.
//
// Results beyond the plain cases:
// - CW_DELETE, CW_REPLACE(_NEXT) and CW_SETFEAT(_NEXT) with the focus on an
//   end node stop the run with status 0x61 and write nothing;
// - a delete or replace that reaches past the last element removes only the
//   elements up to the end of the list;
// - a delete or replace that removes the element before the start element
//   (a start that lies after the focus) restarts from the element before the
//   removed run, so no pointer is left on a freed node;
// - CW_DELETE of zero elements: status 0x60; the pool running out in
//   CW_REPLACE: status 0x40 (the elements filled so far stay in the list).
#pragma once

struct tts_context;

void cw_op_focus_next(tts_context *ctx);     // CW_FOCUS_NEXT
void cw_op_delete(tts_context *ctx);         // CW_DELETE
void cw_op_replace_next(tts_context *ctx);   // CW_REPLACE_NEXT
void cw_op_replace(tts_context *ctx);        // CW_REPLACE
void cw_op_setfeat_next(tts_context *ctx);   // CW_SETFEAT_NEXT
void cw_op_setfeat(tts_context *ctx);        // CW_SETFEAT
void cw_op_mark_pair(tts_context *ctx);      // CW_MARK_PAIR
void cw_op_left_of_focus(tts_context *ctx);  // CW_LEFT_OF_FOCUS
void cw_op_goto_first(tts_context *ctx);     // CW_GOTO_FIRST
void cw_op_goto_last(tts_context *ctx);      // CW_GOTO_LAST
