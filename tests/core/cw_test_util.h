// Shared helpers for the rule interpreter tests: a context over a small
// phoneme table, element lists from symbol text, and rule programs written as
// word lists from the opcode names.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "contwork.h"
#include "cwcodes.h"
#include "cwtest.h"
#include "rule_image_builder.h"
#include "ttsctx.h"

namespace cwt {

using Words = std::vector<uint16_t>;

inline Words operator+(Words a, const Words &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline uint16_t hi(uint32_t v) { return static_cast<uint16_t>(v >> 16); }
inline uint16_t lo(uint32_t v) { return static_cast<uint16_t>(v); }
inline uint16_t s16(int32_t v) { return static_cast<uint16_t>(static_cast<int16_t>(v)); }

// A 32-bit value and mask operand pair (feature tests, CW_SETFEAT).
inline Words vm(uint32_t value, uint32_t mask) { return {hi(value), lo(value), hi(mask), lo(mask)}; }

// A rule: begin word, length word, body.
inline Words rule(const Words &body, uint16_t begin = CW_RULE) {
  return Words{begin, static_cast<uint16_t>(2 + 2 * body.size())} + body;
}
inline Words rule_repeat(const Words &body) { return rule(body, CW_RULE_REPEAT); }

// A section: leading word, the rules, CW_END.
inline Words section(std::initializer_list<Words> rules) {
  Words s{0};
  for (const Words &r : rules) s = s + r;
  s.push_back(CW_END);
  return s;
}

// Attribute condition: key, condition code, word and byte selection, constant
// (only for the comparing codes).
inline Words cond(uint8_t key, uint8_t code, int16_t constant = 0, bool last = false, bool high = false) {
  Words w{static_cast<uint16_t>(key << 8 | (last ? 0x80 : 0) | (high ? 0x40 : 0) | code)};
  if (cw_cond_has_constant(code)) w.push_back(s16(constant));
  return w;
}

// Element pattern: optional code test (code >= 0), optional feature test
// (non-empty vm), attribute conditions.
inline Words pattern(int32_t code, const Words &feature = {}, const Words &conditions = {}) {
  Words body;
  uint16_t header = 0;
  if (code >= 0) {
    header |= 0x8000;
    body.push_back(static_cast<uint16_t>(code));
  }
  if (!feature.empty()) {
    header |= 0x4000;
    body = body + feature;
  }
  if (!conditions.empty()) {
    header |= 0x2000;
    body = body + conditions;
  }
  header |= static_cast<uint16_t>(2 + 2 * body.size());
  return Words{header} + body;
}

// Replace word: r elements removed, the given codes inserted.
inline Words replace(uint8_t removed, std::initializer_list<uint16_t> codes, uint16_t op = CW_REPLACE) {
  return Words{op, static_cast<uint16_t>(removed << 8 | 12 * codes.size())} + Words(codes);
}

// Counts the attempts of a rule in V0: R := V0; ACC := R + 1; V0 := ACC.
inline Words count_attempt() { return {CW_GET_V0, CW_LOAD_R, CW_ADD, 1, CW_SET_V0}; }

// Feature bits of the test phonemes.
enum : uint32_t {
  F_VOWEL = 0x1,
  F_PAIR = 0x10002,  // both bit values that CW_MARK_PAIR looks for
  F_STOP = 0x10,
};

// The test phoneme table: " ", A (vowel, pair-able, defaults: scalar 0x93 = 5
// and vector 0x10 = {0x0102, 0xFEC8}), B (stop), C (stop, mask 0: every
// feature test passes), D, E (vowel), X, Y, Z, L (a 40-word default for key
// 0x20), M (a 127-word default for key 0x22), N (defaults without value for
// 0x94 and 0x21).
std::vector<TestPhoneme> default_phonemes();

class CwTest : public ::testing::Test {
 protected:
  void SetUp() override { build(default_phonemes(), 64); }
  void TearDown() override { destroy(); }

  // A fresh context (CMD_INIT) with a pool of `pool` nodes, bound to an
  // image with the given phoneme table (CMD_SWAP_RULES, CMD_RULES).
  void build(std::vector<TestPhoneme> phonemes, int16_t pool);
  void destroy() { core.reset(); }

  uint16_t code(const char *symbol) const;
  // Appends the elements of `text` to the pending list.
  void parse(const char *text);
  // The pending list as symbol text.
  std::string text();
  uint16_t run(const Words &program);
  // Pending element i (0 first), or the tail node past the end.
  phoneme_element *elem(int32_t i);
  int32_t free_count();
  // The node the next allocation takes: the free list's first, else the
  // pool's first untaken one; null when none is left.
  phoneme_element *next_free();
  int32_t pending_count();
  // Nodes on the free list, on the pending list and in the pending elements'
  // block chains: equals the pool size whenever the lists are whole.
  int32_t node_total();
  // The attribute stream of e as words, and its number of blocks.
  static Words attr_words(phoneme_element *e);
  static int32_t block_count(const phoneme_element *e);

  // The section decoder's view: `w` in file byte order, checked against the
  // image's phoneme table as loaded.
  uint16_t check(const Words &w, size_t *fault = nullptr, size_t bytes = SIZE_MAX) const;
  static std::vector<uint8_t> file_order(const Words &w);

  RuleImageBuilder builder;
  std::unique_ptr<TestCore> core;
  std::vector<uint8_t> file_image;  // the bound image as loaded, before the swap
  tts_context *ctx = nullptr;
};

}  // namespace cwt
