#include "op_test_util.h"

#include <algorithm>
#include <cstring>

#include "opsmooth.h"
#include "opstart.h"

namespace {

uint16_t be16(const uint8_t *p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t *p) { return static_cast<uint32_t>(be16(p)) << 16 | be16(p + 2); }
void swap16(uint8_t *p) { std::swap(p[0], p[1]); }

}  // namespace

RuleImageBuilder op_image_builder(int32_t count) {
  RuleImageBuilder b;
  for (int32_t i = 0; i < count; ++i) {
    TestParam p;
    p.name = {static_cast<char>('A' + i % 26), static_cast<char>('0' + i / 26)};
    b.params.push_back(p);
  }
  return b;
}

uint16_t op_entry(int32_t key, int32_t words) { return static_cast<uint16_t>(key << 8 | (words * 2)); }
uint16_t op_point(int32_t time, int32_t value) {
  return static_cast<uint16_t>((time & 0xFF) << 8 | (value & 0xFF));
}

OpContext::OpContext(const RuleImageBuilder &b, int16_t pool) : builder(b), image_(b.build()) {
  // Bound by hand: the parameter table and phoneme table in machine order.
  uint8_t *img = image_.data();
  const uint32_t table = be32(img + 32);
  const int32_t n = static_cast<int32_t>((table - 112) / 8);
  for (int32_t at = 112 + 2 * n; at < 112 + 8 * n; at += 2) swap16(img + at);
  for (uint32_t at = table;;) {
    const uint16_t len = be16(img + at);
    for (uint32_t w = at; w < at + std::max<uint16_t>(len, 2); w += 2) swap16(img + w);
    if (len == 0) break;
    at += len;
  }
  ctx = static_cast<tts_context *>(core_calloc(1, sizeof(tts_context)));
  ctx->pool = static_cast<phoneme_element *>(core_calloc(pool, sizeof(phoneme_element)));
  ctx->pool_size = pool;
  tts_init_lists(ctx);
  ctx->image = img;
  ctx->phoneme_table = img + table;
  ctx->name_count = static_cast<int16_t>(be16(img + 106) / 2);
  ctx->param_count = static_cast<int16_t>(be16(img + 110) / 2);
  ctx->param_names = img + 112;
  ctx->param_type = reinterpret_cast<const int16_t *>(img + 112 + 2 * n);
  ctx->param_rate = reinterpret_cast<const int16_t *>(img + 112 + 4 * n);
  ctx->param_base = reinterpret_cast<const int16_t *>(img + 112 + 6 * n);
  op_reset(ctx);  // as binding an image does
}

OpContext::~OpContext() {
  core_free(ctx->pool);
  core_free(ctx);
}

phoneme_element *OpContext::add(size_t phoneme, const std::vector<uint16_t> &words,
                                std::vector<int32_t> areas) {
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
