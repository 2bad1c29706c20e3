// The core lexicon in both forms, lexicon words and spelled characters.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "rule_image_builder.h"
#include "tpelem.h"
#include "tpstr.h"
#include "ttsctx.h"

namespace {

const std::vector<std::pair<std::string, std::string>> kLexicon = {
    {"A", "ei"},   {"AB", "ab"}, {"ABC", "abc"}, {"ABCD", "x"}, {"B", "bi"},   {"@D", "kap"},
    {"@C", "kon"}, {"G", "dzi"}, {"^?", "del"},  {"^A", "soh"}, {"$%", "dol"}, {"]", "yy"},
    {"/", "sl"},   {"E", "ii"},  {"ZZ", "zz"},   {"!", "bang"},
};

RuleImageBuilder lexicon_image(bool block) {
  RuleImageBuilder b;
  b.add_symbols({" "});
  for (char c = 'a'; c <= 'z'; ++c) b.add_symbols({std::string(1, c)});
  b.lexicon = kLexicon;
  b.lexicon_block = block;
  b.class_codes['$'] = 5;
  return b;
}

std::string found(tts_context *ctx, const char *key) {
  const char *t = lex_find(ctx, key);
  return t ? std::string(t, static_cast<size_t>(lex_length(t))) : "<none>";
}

// The words spoken so far: the symbols of the saved and pending lists,
// split at the separators.
std::vector<std::string> spoken(tts_context *ctx) {
  std::string text;
  for (elem_list *list : {&ctx->saved, &ctx->pending}) {
    char buffer[256];
    tpe_to_string(ctx, list->head.next, &list->tail, buffer, sizeof buffer);
    text += buffer;
  }
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

class LexiconForms : public ::testing::TestWithParam<bool> {};

TEST_P(LexiconForms, FindsEveryEntryAndNothingElse) {
  TestCore core(lexicon_image(GetParam()));
  tts_context *ctx = core.ctx;
  for (const auto &[word, transcription] : kLexicon) EXPECT_EQ(found(ctx, word.c_str()), transcription) << word;
  // Between entries, after every entry of a run or of the block, before the
  // first, empty runs, and keys the index does not cover.
  for (const char *key : {"AA", "ABCDE", "ABD", "Q", "QQ", "ZZZ", "ZZA", " ", "!!",
                          "\x80"
                          "A",
                          "\x7F", "a"})
    EXPECT_EQ(found(ctx, key), "<none>") << key;
  EXPECT_EQ(lex_find(ctx, ""), nullptr);
  EXPECT_EQ(lex_find(ctx, nullptr), nullptr);
}

INSTANTIATE_TEST_SUITE_P(CoreLexicon, LexiconForms, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Block" : "FirstLetterRuns"; });

TEST(CoreLexicon, EmptyLexiconsAndNoImageFindNothing) {
  for (bool block : {false, true}) {
    RuleImageBuilder b;
    b.lexicon_block = block;
    TestCore core(b);
    EXPECT_EQ(lex_find(core.ctx, "A"), nullptr) << block;
  }
  TestCore unbound;
  EXPECT_EQ(lex_find(unbound.ctx, "A"), nullptr);
}

TEST(CoreLexicon, BlockTranscriptionEndsAtTheEntryEnd) {
  TestCore core(lexicon_image(true));
  const char *t = lex_find(core.ctx, "AB");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(static_cast<uint8_t>(t[2]), 0x7F);
  EXPECT_EQ(lex_length(t), 2);
}

TEST(LexiconWords, SpeaksTheTranscriptionAndEndsTheWord) {
  TestCore core(lexicon_image(false), 40);
  tts_context *ctx = core.ctx;
  std::vector<int32_t> lengths;
  tts_ctrl(ctx, CMD_USER_DATA, reinterpret_cast<intptr_t>(&lengths));
  tts_ctrl(ctx, CMD_WORD_CB, reinterpret_cast<intptr_t>(+[](void *u, int32_t n) {
             static_cast<std::vector<int32_t> *>(u)->push_back(n);
           }));
  tts_ctrl(ctx, CMD_MARKER, 0x41);
  ctx->text_read = ctx->token_start + 4;
  EXPECT_EQ(tp_lexword(ctx, "AB"), 0);
  EXPECT_EQ(spoken(ctx), (std::vector<std::string>{"ab"}));
  EXPECT_EQ(lengths, (std::vector<int32_t>{3}));
  for (const phoneme_element *e = ctx->saved.head.next; e != &ctx->saved.tail; e = e->next) {
    EXPECT_EQ(e->word_length, 3);
    EXPECT_EQ(e->mark_lo, 0x42);
  }
  const int32_t free_before = tps_free_count(ctx);
  EXPECT_EQ(tp_lexword(ctx, "QQ"), TP_NOT_IN_LEXICON);
  ctx->word_state = 1;  // overflow seen in phrase mode: the word is skipped
  EXPECT_EQ(tp_lexword(ctx, "B"), 0);
  EXPECT_EQ(tps_free_count(ctx), free_before);
  EXPECT_EQ(lengths.size(), 1u);
}

TEST(LexiconWords, PoolExhaustion) {
  TestCore core(lexicon_image(false), 3);
  EXPECT_EQ(tp_lexword(core.ctx, "ABC"), TP_POOL_EMPTY);  // 5 elements needed
}

TEST(SpelledCharacters, KeysAndFallbacks) {
  struct Case {
    intptr_t mode;
    intptr_t charset;
    uint8_t ch;
    uint16_t status;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {8, 0, 'a', 0, {"ei"}},
      {8, 0, 'A', 0, {"ei"}},
      {8, 0, 'b', 0, {"bi"}},
      {8, 0, 7, 0, {"kon", "dzi"}},         // "^G" missing: "@C", then "G"
      {8, 0, 1, 0, {"soh"}},                // "^A"
      {8, 0, 127, 0, {"del"}},              // "^?"
      {8, 0, '$', 0, {"dol"}},              // letter-capable, spoken alone: "$%"
      {8, 0, 0x81, 0, {"yy"}},              // digraph "}" upper-cased: "]"
      {8, 0, 0x82, 0, {"sl", "ii"}},        // digraph "/E" missing: "/", then "E"
      {8, 0, 0xE1, TP_NOT_IN_LEXICON, {}},  // one-character digraph "~" missing
      {8, 0, 0xB0, 0, {}},                  // ignored
      {8, 0, 0xC0, 0, {}},                  // no digraph
      {8, 0, 'q', TP_NOT_IN_LEXICON, {}},
      {8, 1, 0x8B, 0, {}},               // no Mac Roman character
      {8, 2, 0xE9, 0, {"sl", "ii"}},     // Latin-1 e acute is 0x82
      {0x12, 0, 'B', 0, {"kap", "bi"}},  // announce capitals
      {0x12, 0, 'b', 0, {"bi"}},
      {0x12, 0, 'Q', TP_NOT_IN_LEXICON, {"kap"}},
  };
  for (const Case &c : cases) {
    TestCore core(lexicon_image(false), 40);
    tts_ctrl(core.ctx, CMD_MODE, c.mode);
    tts_ctrl(core.ctx, CMD_CHARSET, c.charset);
    EXPECT_EQ(tps_spell_char(core.ctx, c.ch, 0), c.status) << int(c.ch);
    EXPECT_EQ(spoken(core.ctx), c.words) << int(c.ch) << " mode " << c.mode;
  }
}

TEST(SpelledCharacters, DigraphUnderSpanishRules) {
  RuleImageBuilder b = lexicon_image(false);
  b.lang = "SP";
  b.lexicon.push_back({"'E", "ee"});
  TestCore core(b, 40);
  EXPECT_EQ(tps_spell_char(core.ctx, 0x82, 0), 0);
  EXPECT_EQ(spoken(core.ctx), (std::vector<std::string>{"ee"}));
}

TEST(SpelledCharacters, AloneEndsThePhrase) {
  for (int32_t alone : {0, 1}) {
    TestCore core(lexicon_image(false), 40);
    tts_ctrl(core.ctx, CMD_MODE, 1);  // spell all, words not collected
    core.ctx->text_read = core.ctx->text + 3;
    EXPECT_EQ(tps_spell_char(core.ctx, 'a', alone), 0);
    EXPECT_EQ(core.ctx->compact_wanted, alone) << alone;
    EXPECT_EQ(core.ctx->keep_from, alone ? core.ctx->text + 3 : core.ctx->text) << alone;
  }
}

}  // namespace
