// The output batch and the output context.
#include "opbatch.h"

#include <cstring>

#include "opstart.h"
#include "ttsctx.h"

namespace {

// Links e in just before the tail end node. On an empty list tail.prev must already be the head
// node, so the list has to be cleared before the first append.
void append(elem_list &list, phoneme_element *e) {
  phoneme_element *last = list.tail.prev;
  e->prev = last;
  e->next = &list.tail;
  last->next = e;
  list.tail.prev = e;
}

// The settings an output context takes over from a text context: everything
// the output stage and the frame producer read, and nothing of the text side.
void copy_output_side(const tts_context *s, tts_context *t) {
  t->mark_char = s->mark_char;
  t->user = s->user;
  t->index_cb = s->index_cb;
  t->word_cb = s->word_cb;
  t->event_cb = s->event_cb;
  t->phoneme_table = s->phoneme_table;
  t->param_type = s->param_type;
  t->param_rate = s->param_rate;
  t->param_names = s->param_names;
  t->param_base = s->param_base;
  std::memcpy(t->name_list, s->name_list, sizeof t->name_list);
  t->name_count = s->name_count;
  t->param_count = s->param_count;
  t->frames_left = s->frames_left;
  t->frame_prefix = s->frame_prefix;
  t->op = s->op;  // arrays, frame counter, tracks, frame, saved words, applied voice values
  std::memcpy(t->voice_values, s->voice_values, sizeof t->voice_values);
  t->levels_changed = s->levels_changed;
  t->aspiration_level = s->aspiration_level;
  t->dynamic_level = s->dynamic_level;
  t->pitch_level = s->pitch_level;
  t->out_marker_hi = s->out_marker_hi;
  t->out_marker_lo = s->out_marker_lo;
  t->utterance_status = s->utterance_status;
  t->output_running = s->output_running;
}

}  // namespace

int16_t opb_init(tts_context *text, tts_context **out) {
  auto *ctx = static_cast<tts_context *>(core_calloc(1, sizeof(tts_context)));
  if (!ctx) return -1;
  tts_init_lists(ctx);  // no pool: the lists start empty
  // The block was zeroed, so apart from the lists, whatever copy_output_side does not assign stays
  // zero here.
  copy_output_side(text, ctx);
  *out = ctx;
  return 0;
}

int16_t opb_copy(const tts_context *from, tts_context *to) {
  if (!to) return -1;
  // Running state is overwritten along with the settings: the frame count, the tracks and
  // output_running all take the source's values.
  copy_output_side(from, to);
  return 0;
}

int16_t opb_save(tts_context *text, opb_batch **out) {
  elem_list &pending = text->pending;
  size_t n = 0;
  // This count must visit the same nodes as the copy loop below, since it alone sizes the array.
  // One element with two continuation blocks gives n = 3: the element goes to record 0, its blocks
  // to 1 and 2, and the next element starts at 3.
  for (phoneme_element *e = pending.head.next; e != &pending.tail; e = e->next) {
    ++n;
    for (phoneme_element *b = e->cont; b; b = b->next) ++n;
  }
  auto *batch = static_cast<opb_batch *>(core_calloc(1, sizeof(opb_batch)));
  // With nothing pending no array is requested, so a null here means failure only when n is not 0.
  auto *records = n ? static_cast<phoneme_element *>(core_calloc(n, sizeof(phoneme_element))) : nullptr;
  if (!batch || (n && !records)) {
    core_free(records);
    core_free(batch);
    return -1;
  }
  tpe_list_clear(batch->list);
  size_t next = 0;
  for (phoneme_element *e = pending.head.next; e != &pending.tail; e = e->next) {
    phoneme_element *copy = &records[next++];
    *copy = *e;
    // The struct copy brought the text context's links along. They are replaced one by one so that
    // the batch points only into its own records.
    copy->cont = nullptr;
    append(batch->list, copy);
    phoneme_element *back = copy;
    for (phoneme_element *b = e->cont; b; b = b->next) {
      phoneme_element *block = &records[next++];
      *block = *b;
      block->next = nullptr;
      // The first block's prev is the element itself, and each later block's prev is the block
      // before it.
      block->prev = back;
      if (back == copy)
        copy->cont = block;
      else
        back->next = block;
      back = block;
    }
  }
  batch->elements = records;
  batch->size = static_cast<uint32_t>(n * sizeof(phoneme_element));

  // Must follow the copy loop, which still reads these elements.
  tpe_release_pending(text);
  op_drop_output(text);  // its elements go back to the pool rather than being lost
  text->utterance_status = 0;
  text->output_running = 0;
  *out = batch;
  return 0;
}

int16_t opb_load(tts_context *output, opb_batch *batch) {
  if (!batch || batch->size == 0 || !batch->elements) return -1;
  phoneme_element *first = batch->list.head.next;
  phoneme_element *last = batch->list.tail.prev;
  if (first == &batch->list.tail) return -1;
  // The output list held the previous batch's elements, which that batch owns.
  tpe_list_clear(output->output);
  tpe_list_clear(output->pending);
  elem_list &pending = output->pending;
  // The nodes are spliced in, not copied. Afterwards the outer links of first and last lead to
  // this context's end nodes, so a walk from the batch's own head no longer ends at the batch's
  // tail.
  pending.head.next = first;
  first->prev = &pending.head;
  last->next = &pending.tail;
  pending.tail.prev = last;
  output->output_running = 0;
  output->out_marker_hi = 0;
  output->out_marker_lo = 0;
  op_load_params(output);
  return op_start(output);
}

int16_t opb_free(opb_batch *batch) {
  if (!batch) return 0;
  // One array holds all elements and blocks, so a single call frees them, and no list may still
  // link to them.
  core_free(batch->elements);
  core_free(batch);
  return 0;
}

int32_t opb_size(const opb_batch *batch) { return batch ? static_cast<int32_t>(batch->size) : -1; }
