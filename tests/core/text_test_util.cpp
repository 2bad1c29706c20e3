#include "text_test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "cwcodes.h"
#include "opbatch.h"
#include "opstart.h"
#include "tpchar.h"

namespace txt {

const std::vector<std::pair<std::string, std::string>> kWords = {
    {"MOON", "mun"}, {"SEA", "si"}, {"NOTE", "not"}, {"DO", "du"}, {"UNDO", "andu"},
};

std::vector<uint16_t> empty_section() { return {0, CW_END}; }

uint16_t code(const RuleImageBuilder &b, const std::string &symbol) {
  for (size_t i = 0; i < b.phonemes.size(); ++i)
    if (b.phonemes[i].symbol == symbol) return static_cast<uint16_t>(b.phoneme_code(i));
  throw std::runtime_error("no phoneme " + symbol);
}

std::vector<uint16_t> rewrite_section(const RuleImageBuilder &b, const std::string &from,
                                      const std::vector<std::string> &to) {
  std::vector<uint16_t> body = {CW_SCAN_CODE, code(b, from), CW_REPLACE,
                                static_cast<uint16_t>(1 << 8 | 12 * to.size())};
  for (const std::string &s : to) body.push_back(code(b, s));
  body.push_back(CW_CHANGED);
  std::vector<uint16_t> section = {0, CW_RULE, static_cast<uint16_t>(2 + 2 * body.size())};
  section.insert(section.end(), body.begin(), body.end());
  section.push_back(CW_END);
  return section;
}

RuleImageBuilder language() {
  RuleImageBuilder b;
  std::vector<std::string> symbols = {" ", "ch", "hy", "=", "-", "@.", "@@", ",,", ".", ",", "!"};
  for (char c = 'A'; c <= 'Z'; ++c) symbols.push_back(std::string(1, c));
  for (char c = 'a'; c <= 'z'; ++c) symbols.push_back(std::string(1, c));
  for (char c = '0'; c <= '9'; ++c) symbols.push_back(std::string(1, c));
  // Two frames each, and a pitch target.
  for (const std::string &s : symbols) b.phonemes.push_back(TestPhoneme{s, 0, 0, {0x0002, 0x0002, 0x1902, 0x0064}});
  for (int c = 0; c <= 32; ++c) b.class_codes[c] = -5;
  b.class_codes[127] = -5;
  for (char c : std::string(".,!?;:")) b.class_codes[static_cast<uint8_t>(c)] = -2;
  for (char c = '0'; c <= '9'; ++c) b.class_codes[static_cast<uint8_t>(c)] = -1;
  b.class_codes['-'] = -3;
  b.class_codes['#'] = 0;
  for (char c = 'A'; c <= 'Z'; ++c) b.lexicon.push_back({std::string(1, c), std::string(1, static_cast<char>(c + 32))});
  for (char c = '0'; c <= '9'; ++c) b.lexicon.push_back({std::string(1, c), std::string("n") + c});
  b.lexicon.push_back({"-", "mi"});
  b.lexicon.push_back({"#", "es"});
  for (const auto &w : kWords) b.lexicon.push_back(w);
  for (int s : {0, 1, 2, 5}) b.sections[s] = empty_section();
  return b;
}

std::string symbols_of(tts_context *ctx, const phoneme_element *first, const phoneme_element *stop) {
  std::string out;
  for (const phoneme_element *e = first; e != stop; e = e->next) {
    const uint16_t key = op_symbol_key(ctx, e);
    std::string sym;
    if (key >> 8) sym += static_cast<char>(key >> 8);
    if (key & 0xFF) sym += static_cast<char>(key & 0xFF);
    if (!out.empty()) out += ' ';
    out += sym == " " ? "_" : sym;
  }
  return out;
}

namespace {
Rig *rig_of(void *user) { return static_cast<Rig *>(user); }
}  // namespace

namespace {
std::vector<uint8_t> image_of_file(const char *path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.size() <= 512) throw std::runtime_error(std::string("the fixture language file is missing: ") + path);
  return std::vector<uint8_t>(file.begin() + 512, file.end());
}
}  // namespace

std::vector<uint8_t> fixture_image(bool block) {
  return image_of_file(block ? PRL_FIXTURE_LANG_BLOCK : PRL_FIXTURE_LANG_RUNS);
}

std::vector<uint8_t> fixture_image_hyphen_letter() { return image_of_file(PRL_FIXTURE_LANG_HYPHEN_LETTER); }

Rig::Rig(const RuleImageBuilder &b, int16_t pool, bool hold_) : Rig(b.build(), pool, hold_) {}

Rig::Rig(std::vector<uint8_t> image_, int16_t pool, bool hold_)
    : core(pool), image(std::move(image_)), ctx(core.ctx), hold(hold_) {
  if (tts_check_rules(image.data(), image.size()) != TTS_RULES_OK ||
      tts_ctrl(nullptr, CMD_SWAP_RULES, reinterpret_cast<intptr_t>(image.data())) != 0 ||
      tts_ctrl(ctx, CMD_RULES, reinterpret_cast<intptr_t>(image.data())) != 0)
    throw std::runtime_error("the test image is refused");
  tts_ctrl(ctx, CMD_USER_DATA, reinterpret_cast<intptr_t>(this));
  tts_ctrl(ctx, CMD_ESCAPE_CHAR, '#');
  tts_ctrl(ctx, CMD_HOLD, hold ? 1 : 0);
  tts_ctrl(ctx, CMD_ERROR_CB,
           reinterpret_cast<intptr_t>(+[](void *u, int32_t status) { rig_of(u)->errors.push_back(status); }));
  tts_ctrl(ctx, CMD_PHONEME_CB,
           reinterpret_cast<intptr_t>(+[](void *u, const char *text) { rig_of(u)->phonemes.push_back(text); }));
  tts_ctrl(ctx, CMD_WORD_CB,
           reinterpret_cast<intptr_t>(+[](void *u, int32_t n) { rig_of(u)->word_lengths.push_back(n); }));
}

void Rig::install() {
  tts_lookup_cb cb = nullptr;
  if (lookup)
    cb = +[](void *u, const char *word, const char **replacement) -> int16_t {
      rig_of(u)->lookups.push_back(word);
      return rig_of(u)->lookup(word, replacement);
    };
  tts_ctrl(ctx, CMD_LOOKUP_CB, reinterpret_cast<intptr_t>(cb));
  tts_langlib_fn fn = nullptr;
  if (langlib)
    fn = +[](void *u, const char *symbols, int32_t) -> const char * {
      rig_of(u)->langlib_words.push_back(symbols);
      return rig_of(u)->langlib(symbols);
    };
  tts_ctrl(ctx, CMD_LANGLIB, reinterpret_cast<intptr_t>(fn));
}

void Rig::take() {
  opb_batch *batch = nullptr;
  ASSERT_EQ(opb_save(ctx, &batch), 0);
  if (opb_size(batch) > 0) {
    utterances.push_back(symbols_of(ctx, batch->list.head.next, &batch->list.tail));
    std::vector<uint32_t> m;
    std::vector<int16_t> d;
    for (const phoneme_element *e = batch->list.head.next; e != &batch->list.tail; e = e->next) {
      m.push_back(static_cast<uint32_t>(e->mark_hi) << 16 | e->mark_lo);
      d.push_back(op_duration(ctx, e));
    }
    markers.push_back(m);
    durations.push_back(d);
  }
  opb_free(batch);
}

int16_t Rig::put(uint8_t c) {
  if (lookup || langlib) {
    if (!ctx->lookup_cb && lookup) install();
    if (!ctx->langlib && langlib) install();
  }
  for (int32_t tries = 0; tries < 1000; ++tries) {
    const int16_t r = tpc_put_char(ctx, c);
    if (!hold) return r;
    if (r == TPC_READY || r == TPC_WAIT) take();
    if (r != TPC_WAIT || (ctx->mode & 1)) return r;
  }
  ADD_FAILURE() << "the byte " << int(c) << " is never taken";
  return -1;
}

void Rig::feed(std::string_view text) {
  for (char c : text) put(static_cast<uint8_t>(c));
}

}  // namespace txt
