#include "rule_image_builder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "tts.h"

namespace {

void put16(std::vector<uint8_t> &v, size_t at, uint16_t x) { image_put16(v, at, x); }
void put32(std::vector<uint8_t> &v, size_t at, uint32_t x) { image_put32(v, at, x); }
void push16(std::vector<uint8_t> &v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x >> 8));
  v.push_back(static_cast<uint8_t>(x));
}
// Strings of the first-letter form are stored in 2-byte units counted from
// the string's start and end with the first unit whose second byte is 0: one
// terminating zero after an odd length, two after an even one.
void push_units(std::vector<uint8_t> &v, const std::string &s) {
  for (char c : s) v.push_back(static_cast<uint8_t>(c));
  v.push_back(0);
  if (s.size() % 2 == 0) v.push_back(0);
}

size_t record_size(const TestPhoneme &p) { return 12 + 2 * p.attrs.size(); }

}  // namespace

void image_put16(std::vector<uint8_t> &image, size_t at, uint16_t x) {
  image.at(at) = static_cast<uint8_t>(x >> 8);
  image.at(at + 1) = static_cast<uint8_t>(x);
}
void image_put32(std::vector<uint8_t> &image, size_t at, uint32_t x) {
  image_put16(image, at, static_cast<uint16_t>(x >> 16));
  image_put16(image, at + 2, static_cast<uint16_t>(x));
}
uint16_t image_get16(const std::vector<uint8_t> &image, size_t at) {
  return static_cast<uint16_t>(image.at(at) << 8 | image.at(at + 1));
}
uint32_t image_get32(const std::vector<uint8_t> &image, size_t at) {
  return static_cast<uint32_t>(image_get16(image, at)) << 16 | image_get16(image, at + 2);
}

RuleImageBuilder::RuleImageBuilder() {
  // Enough parameters for the output stage, named "PA" to "PZ", all bases 0
  // but the link's, which names the last parameter.
  for (int i = 0; i < 26; ++i) params.push_back({std::string{'P', static_cast<char>('A' + i)}, 0, 0, 0});
  params[4].base = 2;
  class_codes.fill(6);  // outside -6..5: the default letter classes by range
  for (auto &d : digraphs) d = {0, 0};
  ext_codes_hi.fill(0);
  ext_codes_lo.fill(6);
  for (int i = 0; i < 6; ++i)
    if (i == 0 || i == 1 || i == 2 || i == 5) sections[i] = std::vector<uint16_t>{0, 4};  // an empty program: CW_END
}

RuleImageBuilder &RuleImageBuilder::add_symbols(const std::vector<std::string> &symbols) {
  for (const std::string &s : symbols) phonemes.push_back(TestPhoneme{s, 0, 0, {}});
  return *this;
}

int32_t RuleImageBuilder::phoneme_code(size_t i) const {
  int32_t off = 0;
  for (size_t k = 0; k < i; ++k) off += static_cast<int32_t>(record_size(phonemes[k]));
  return off;
}

std::vector<uint8_t> RuleImageBuilder::build() const {
  std::vector<uint8_t> img(112, 0);
  img[64] = static_cast<uint8_t>(lang.size() > 0 ? lang[0] : ' ');
  img[65] = static_cast<uint8_t>(lang.size() > 1 ? lang[1] : ' ');
  const size_t count = params.size();
  const size_t n = count + 1;
  const int32_t names = name_count >= 0 ? name_count : std::max<int32_t>(0, static_cast<int32_t>(count) - 4);
  put16(img, 106, static_cast<uint16_t>(2 * names));
  put16(img, 110, static_cast<uint16_t>(2 * count));
  // Parameter table: names, types, rates, bases; entry k is parameter count - k.
  auto param_at = [&](size_t k) -> const TestParam * { return k == 0 ? nullptr : &params[count - k]; };
  for (size_t k = 0; k < n; ++k) {
    const TestParam *p = param_at(k);
    img.push_back(p && p->name.size() > 0 ? static_cast<uint8_t>(p->name[0]) : ' ');
    img.push_back(p && p->name.size() > 1 ? static_cast<uint8_t>(p->name[1]) : ' ');
  }
  for (int field = 0; field < 3; ++field)
    for (size_t k = 0; k < n; ++k) {
      const TestParam *p = param_at(k);
      int16_t v = !p ? 0 : field == 0 ? p->type : field == 1 ? p->rate : p->base;
      push16(img, static_cast<uint16_t>(v));
    }
  put32(img, 32, static_cast<uint32_t>(img.size()));
  for (const TestPhoneme &p : phonemes) {
    push16(img, static_cast<uint16_t>(record_size(p)));
    uint16_t key =
        p.symbol.size() == 2
            ? static_cast<uint16_t>(static_cast<uint8_t>(p.symbol[0]) << 8 | static_cast<uint8_t>(p.symbol[1]))
            : static_cast<uint8_t>(p.symbol[0]);
    push16(img, key);
    push16(img, static_cast<uint16_t>(p.features >> 16));
    push16(img, static_cast<uint16_t>(p.features));
    push16(img, static_cast<uint16_t>(p.mask >> 16));
    push16(img, static_cast<uint16_t>(p.mask));
    for (uint16_t w : p.attrs) push16(img, w);
  }
  push16(img, 0);
  // Sections in swap order 3, 4, 0, 1, 5, 2; header words 5, 6, 9, 10, 11, 12.
  const int order[6] = {3, 4, 0, 1, 5, 2};
  const size_t word_of[6] = {36, 40, 48, 20, 24, 44};  // byte offset of the header word per section
  for (int s : order) {
    if (!sections[s]) continue;
    put32(img, word_of[s], static_cast<uint32_t>(img.size()));
    for (uint16_t w : *sections[s]) push16(img, w);
  }
  if (extended) {
    put32(img, 56, static_cast<uint32_t>(img.size()));
    for (const auto &d : digraphs) {
      img.push_back(d[0]);
      img.push_back(d[1]);
    }
    for (int8_t c : ext_codes_hi) img.push_back(static_cast<uint8_t>(c));
    for (int8_t c : ext_codes_lo) img.push_back(static_cast<uint8_t>(c));
  }
  // Character block: codes, first-letter index, runs.
  const size_t block = img.size();
  put32(img, 52, static_cast<uint32_t>(block));
  for (int8_t c : class_codes) img.push_back(static_cast<uint8_t>(c));
  img.resize(block + 384, 0);
  std::vector<std::pair<std::string, std::string>> sorted = lexicon;
  std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
    return std::lexicographical_compare(
        a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
        [](char x, char y) { return static_cast<uint8_t>(x) < static_cast<uint8_t>(y); });
  });
  if (!lexicon_block) {
    for (int x = 0; x < 128; ++x) {
      put16(img, block + 128 + 2 * x, static_cast<uint16_t>(img.size() - (block + 384)));
      for (const auto &[word, trans] : sorted) {
        if (word.empty() || static_cast<uint8_t>(word[0]) != x) continue;
        push_units(img, word.substr(1));
        push_units(img, trans);
      }
      img.push_back(0x7F);
    }
  } else {
    if (img.size() % 2) img.push_back(0);
    const size_t lex = img.size();
    put32(img, 12, static_cast<uint32_t>(lex));
    img.resize(lex + 4, 0);
    for (const auto &[word, trans] : sorted) {
      img.insert(img.end(), word.begin(), word.end());
      img.push_back(0);
      img.insert(img.end(), trans.begin(), trans.end());
      img.push_back(0x7F);
    }
    put32(img, lex, static_cast<uint32_t>(img.size() - lex));
  }
  if (img.size() % 2) img.push_back(0);
  return img;
}

std::vector<uint8_t> RuleImageBuilder::file(const std::string &speaker) const {
  std::vector<uint8_t> f(512, 0);
  std::memcpy(f.data() + 128, speaker.data(), std::min<size_t>(speaker.size(), 383));
  std::vector<uint8_t> img = build();
  f.insert(f.end(), img.begin(), img.end());
  return f;
}

TestCore::TestCore(int16_t pool_size) {
  if (tts_ctrl(reinterpret_cast<tts_context *>(&ctx), CMD_INIT, pool_size) != 0)
    throw std::runtime_error("CMD_INIT failed");
}

TestCore::TestCore(const RuleImageBuilder &builder, int16_t pool_size) : TestCore(pool_size) {
  image = builder.build();
  if (tts_ctrl(nullptr, CMD_SWAP_RULES, reinterpret_cast<intptr_t>(image.data())) != 0 ||
      tts_ctrl(ctx, CMD_RULES, reinterpret_cast<intptr_t>(image.data())) != 0) {
    // The delegated constructor has finished, so the destructor frees the context.
    throw std::runtime_error("binding the test image failed");
  }
}

TestCore::~TestCore() {
  if (ctx) tts_ctrl(ctx, CMD_EXIT, 0);
}
