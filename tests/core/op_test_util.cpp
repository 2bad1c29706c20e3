#include "op_test_util.h"

#include <algorithm>
#include <cstring>

#include "opsmooth.h"

RuleImageBuilder op_image_builder(int32_t count) {
  RuleImageBuilder b;
  b.params.clear();
  for (int32_t i = 0; i < count; ++i) {
    TestParam p;
    p.name = {static_cast<char>('A' + i % 26), static_cast<char>('0' + i / 26)};
    b.params.push_back(p);
  }
  return b;
}

uint16_t op_entry(int32_t key, int32_t words) { return static_cast<uint16_t>(key << 8 | (words * 2)); }
uint16_t op_point(int32_t time, int32_t value) { return static_cast<uint16_t>((time & 0xFF) << 8 | (value & 0xFF)); }

phoneme_element *OpContext::add(size_t phoneme, const std::vector<uint16_t> &words, std::vector<int32_t> areas) {
  std::vector<uint8_t> bytes(words.size() * 2);
  if (!words.empty()) std::memcpy(bytes.data(), words.data(), bytes.size());
  if (areas.empty()) {
    int32_t left = static_cast<int32_t>(bytes.size());
    areas.push_back(std::min(left, static_cast<int32_t>(TPE_INLINE_ATTR_BYTES)));
    for (left -= areas.back(); left > 0; left -= areas.back())
      areas.push_back(std::min(left, static_cast<int32_t>(TPE_BLOCK_ATTR_BYTES)));
  }
  phoneme_element *e = tpe_alloc(ctx);
  e->code = static_cast<int16_t>(builder.phoneme_code(phoneme));
  e->cont = nullptr;
  size_t at = 0;
  auto take = [&](uint8_t *dst, int32_t size, int32_t capacity) {
    const size_t n = std::min<size_t>(std::clamp(size, 0, capacity), bytes.size() - std::min(at, bytes.size()));
    if (n) std::memcpy(dst, bytes.data() + at, n);
    at += n;
  };
  take(e->attrs, areas[0], TPE_INLINE_ATTR_BYTES);
  e->attr_used = static_cast<int16_t>(areas[0]);
  phoneme_element *back = e;
  for (size_t k = 1; k < areas.size(); ++k) {
    phoneme_element *b = tpe_alloc(ctx);
    take(b->block.data, areas[k], TPE_BLOCK_ATTR_BYTES);
    b->block.used = static_cast<int16_t>(areas[k]);
    b->prev = back;
    b->next = nullptr;
    (back == e ? e->cont : back->next) = b;
    back = b;
  }
  phoneme_element *last = ctx->pending.tail.prev;
  e->prev = last;
  e->next = &ctx->pending.tail;
  last->next = e;
  ctx->pending.tail.prev = e;
  return e;
}

std::vector<std::vector<int16_t>> op_pull_frames(tts_context *ctx, int32_t limit) {
  std::vector<std::vector<int16_t>> frames;
  const int32_t words = ctx->param_count - (ctx->frame_prefix ? 3 : 4);
  while (static_cast<int32_t>(frames.size()) < limit) {
    const synt_frame *f = ops_next_frame(ctx);
    if (!f) break;
    frames.emplace_back(f->word, f->word + words);
  }
  return frames;
}
