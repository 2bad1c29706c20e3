#include "cw_test_util.h"

#include <cstring>

#include "tpelem.h"

namespace cwt {

std::vector<TestPhoneme> default_phonemes() {
  std::vector<TestPhoneme> p;
  p.push_back({" ", 0, 0, {}});
  p.push_back({"A", F_VOWEL | F_PAIR, 0xFFFFFFFF, {0x9302, 5, 0x1004, 0x0102, 0xFEC8}});
  p.push_back({"B", F_STOP, 0xFFFFFFFF, {}});
  p.push_back({"C", F_STOP, 0, {}});
  p.push_back({"D", 0, 0xFFFFFFFF, {}});
  p.push_back({"E", F_VOWEL, 0xFFFFFFFF, {}});
  p.push_back({"X", 0, 0xFFFFFFFF, {}});
  p.push_back({"Y", 0, 0xFFFFFFFF, {}});
  p.push_back({"Z", 0, 0xFFFFFFFF, {}});
  TestPhoneme l{"L", 0, 0xFFFFFFFF, {0x2050}};
  for (uint16_t i = 0; i < 40; ++i) l.attrs.push_back(static_cast<uint16_t>(0x0100 * i + i));
  p.push_back(l);
  TestPhoneme m{"M", 0, 0xFFFFFFFF, {0x22FE}};
  for (uint16_t i = 0; i < 127; ++i) m.attrs.push_back(i);
  p.push_back(m);
  p.push_back({"N", 0, 0xFFFFFFFF, {0x9400, 0x2100}});
  return p;
}

void CwTest::build(std::vector<TestPhoneme> phonemes, int16_t pool) {
  destroy();
  builder.phonemes = std::move(phonemes);
  file_image = builder.build();
  core = std::make_unique<TestCore>(builder, pool);
  ctx = core->ctx;
}

std::vector<uint8_t> CwTest::file_order(const Words &w) {
  std::vector<uint8_t> bytes;
  for (uint16_t x : w) {
    bytes.push_back(static_cast<uint8_t>(x >> 8));
    bytes.push_back(static_cast<uint8_t>(x));
  }
  return bytes;
}

uint16_t CwTest::check(const Words &w, size_t *fault, size_t bytes) const {
  const std::vector<uint8_t> section = file_order(w);
  const size_t table = image_get32(file_image, 32);
  return cw_check_section(section.data(), bytes == SIZE_MAX ? section.size() : bytes, file_image.data() + table,
                          file_image.size() - table, fault);
}

uint16_t CwTest::code(const char *symbol) const {
  for (size_t i = 0; i < builder.phonemes.size(); ++i)
    if (builder.phonemes[i].symbol == symbol) return static_cast<uint16_t>(builder.phoneme_code(i));
  ADD_FAILURE() << "no phoneme " << symbol;
  return 0;
}

void CwTest::parse(const char *text) { ASSERT_EQ(tps_parse(ctx, 0, text, text + std::strlen(text)), 0); }

std::string CwTest::text() {
  char buffer[256];
  tpe_to_string(ctx, ctx->pending.head.next, &ctx->pending.tail, buffer, sizeof buffer);
  return buffer;
}

uint16_t CwTest::run(const Words &program) { return cw_run(ctx, reinterpret_cast<const uint8_t *>(program.data())); }

phoneme_element *CwTest::elem(int32_t i) {
  phoneme_element *e = ctx->pending.head.next;
  while (i-- > 0 && e != &ctx->pending.tail) e = e->next;
  return e;
}

int32_t CwTest::free_count() { return tps_free_count(ctx); }

phoneme_element *CwTest::next_free() {
  phoneme_element *e = ctx->free_list.head.next;
  if (e != &ctx->free_list.tail) return e;
  return ctx->pool_fresh < ctx->pool_size ? &ctx->pool[ctx->pool_fresh] : nullptr;
}

int32_t CwTest::pending_count() {
  int32_t n = 0;
  for (phoneme_element *e = ctx->pending.head.next; e != &ctx->pending.tail; e = e->next) ++n;
  return n;
}

int32_t CwTest::node_total() {
  int32_t n = free_count();
  for (phoneme_element *e = ctx->pending.head.next; e != &ctx->pending.tail; e = e->next) n += 1 + block_count(e);
  return n;
}

Words CwTest::attr_words(phoneme_element *e) {
  Words w;
  auto add = [&w](const uint8_t *p, int32_t bytes) {
    for (int32_t i = 0; i + 1 < bytes; i += 2) {
      uint16_t v;
      std::memcpy(&v, p + i, 2);
      w.push_back(v);
    }
  };
  add(e->attrs, e->attr_used);
  for (phoneme_element *b = e->cont; b; b = b->next) add(b->block.data, b->block.used);
  return w;
}

int32_t CwTest::block_count(const phoneme_element *e) {
  int32_t n = 0;
  for (const phoneme_element *b = e->cont; b; b = b->next) ++n;
  return n;
}

}  // namespace cwt
