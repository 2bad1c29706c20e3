// The core binds the compiled fixture files: language code, name list,
// sections, tables, classes and the lexicon in both forms.
#include <gtest/gtest.h>

#include <cstring>

#include "core_alloc.h"
#include "langc_test_util.h"
#include "tpelem.h"
#include "tpstr.h"
#include "ttsctx.h"

using namespace langc_test;

namespace {

TEST(LangcBind, CoreBindsTheFixtureFiles) {
  for (const char *path : {PRL_FIXTURE_LANG_RUNS, PRL_FIXTURE_LANG_BLOCK}) {
    SCOPED_TRACE(path);
    const std::vector<uint8_t> file = read_bytes(path);
    ASSERT_GT(file.size(), 512u);
    const std::vector<uint8_t> orig(file.begin() + 512, file.end());  // file byte order
    std::vector<uint8_t> image = orig;
    ASSERT_EQ(tts_check_rules(image.data(), image.size()), TTS_RULES_OK);

    tts_context *ctx = nullptr;
    ASSERT_EQ(tts_init(&ctx, 200), 0);
    ASSERT_EQ(tts_ctrl(ctx, CMD_SWAP_RULES, reinterpret_cast<intptr_t>(image.data())), 0);
    ASSERT_EQ(tts_ctrl(ctx, CMD_RULES, reinterpret_cast<intptr_t>(image.data())), 0);

    EXPECT_EQ(ctx->image, image.data());
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(ctx->image) + 64, 2), "EN");
    // 26 parameters; the names of parameters 5 to 25 in frame order.
    EXPECT_EQ(ctx->param_count, 26);
    EXPECT_EQ(ctx->name_count, 22);
    EXPECT_EQ(ctx->name_list[0], static_cast<uint16_t>(~22));
    const char *frame_names[] = {"  ", "F1", "B1", "F2", "B2", "F3", "B3", "F4", "B4", "FH", "K1",
                                 "C1", "K2", "C2", "FN", "BN", "AK", "AC", "AH", "AN", "A0", "F0"};
    for (int i = 0; i < 22; ++i)
      EXPECT_EQ(ctx->name_list[1 + i], frame_names[i][0] << 8 | frame_names[i][1]) << "name list entry " << 1 + i;
    // Entry k of each parameter array belongs to parameter 26 - k.
    EXPECT_EQ(ctx->param_type[26 - 25], 128);  // pitch
    EXPECT_EQ(ctx->param_base[26 - 4], 2);     // link to parameter 25
    EXPECT_EQ(ctx->phoneme_table, image.data() + be32(orig, 32));

    for (int s : {0, 1, 2, 5}) EXPECT_EQ(ctx->section[s], image.data() + be32(orig, kSectionWord[s])) << s;
    EXPECT_EQ(ctx->section[3], nullptr);
    EXPECT_EQ(ctx->section[4], nullptr);

    EXPECT_TRUE(ctx->char_class['a'] & 0x0400);
    EXPECT_TRUE(ctx->char_class['Q'] & 0x0800);
    EXPECT_TRUE(ctx->char_class['7'] & 0x0080);
    EXPECT_TRUE(ctx->char_class['?'] & 0x0010);
    EXPECT_TRUE(ctx->char_class['-'] & 0x0040);
    EXPECT_EQ(ctx->char_class[' '], 0x0003);  // ignored, and blank

    // The separator and the marker strings' symbols are in the table.
    for (uint16_t key : {0x0020, 0x402E, 0x4040, 0x2C2C, 0x002E})
      EXPECT_NE(tps_find_symbol(ctx, key), nullptr) << std::hex << key;

    const bool block = std::string(path).find("block") != std::string::npos;
    EXPECT_EQ(ctx->lex_index == nullptr, block);
    struct Word {
      const char *word, *transcription;
    };
    for (const Word &w : {Word{"TEST", "test"}, Word{"SEA", "si"}, Word{"A", "e"}, Word{"B", "bi"}, Word{"MOON", "mun"},
                          Word{"NOTE", "not"}}) {
      const char *t = lex_find(ctx, w.word);
      ASSERT_NE(t, nullptr) << w.word;
      EXPECT_EQ(std::string(t, static_cast<size_t>(lex_length(t))), w.transcription) << w.word;
    }
    for (const char *missing : {"TESTS", "TES", "ZZZ", "C", "AA"})
      EXPECT_EQ(lex_find(ctx, missing), nullptr) << missing;

    tts_ctrl(ctx, CMD_EXIT, 0);
  }
  EXPECT_EQ(test_alloc::live_blocks(), 0);
}

}  // namespace
