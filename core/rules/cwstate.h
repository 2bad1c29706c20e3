// Working state of the rule interpreter, held in every context.
//
// The record is zero when the context is created. A run (cw_run) resets the
// status, the queue indexes and the run's counters; ACC, R, V0-V3, VAR 0-9
// and the queue slots keep their values from one run to the next.
#pragma once

#include <cstdint>

struct phoneme_element;

enum : int32_t {
  CW_QUEUE_SLOTS = 16,
  CW_VARIABLES = 10,
};

struct cw_state {
  // Queues A and B (no full or empty check; the indexes wrap at 16).
  int16_t queue_a[CW_QUEUE_SLOTS];
  int16_t queue_b[CW_QUEUE_SLOTS];
  // Program pointers: the section being run, the first body word of the
  // current rule, the next word to read.
  const uint8_t *section;
  const uint8_t *restart;
  const uint8_t *pc;
  // The element where the current match attempt began, the element the edits
  // act on, and the element the next test looks at.
  phoneme_element *start;
  phoneme_element *focus;
  phoneme_element *current;
  // Attribute cursors, as byte offsets in an element's attribute stream
  // (inline area, then its continuation blocks): the last word of the value
  // found, and where an entry of the key looked for belongs when absent.
  int32_t attr_last;
  int32_t attr_insert;
  // 0 while running; the run's result once it stops.
  uint16_t status;
  // Accumulator, operand register, V registers and rule variables.
  int32_t acc;
  int16_t r;
  int16_t v[4];
  int16_t var[CW_VARIABLES];  // VAR 0-9, loaded from the presets before the phrase rules
  // Queue indexes, 0-15.
  uint16_t qa_write;
  uint16_t qa_read;
  uint16_t qb_write;
  uint16_t qb_read;
  // Rule kind (0 single pass, 1 repeat while changed), the current pass
  // changed the list, an edit changed the focus (the next focus must lie
  // after it).
  uint8_t kind;
  uint8_t changed;
  uint8_t guard;
  // Bounds: passes of the current rule, instructions of the current run, and
  // the instruction limit of a run (0: CW_MAX_STEPS; see contwork.h).
  uint32_t passes;
  uint32_t steps;
  uint32_t step_limit;
};
