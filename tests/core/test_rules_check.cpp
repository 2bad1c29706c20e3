// Checking a loaded rule image before it is swapped: sound images pass, each
// kind of fault gets its own code, and no truncated or corrupted image makes
// the check, the swap, the binding or the lexicon search leave the image.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "rule_image_builder.h"
#include "tpelem.h"
#include "tpstr.h"
#include "ttsctx.h"
#include "ttsrules.h"

namespace {

int32_t check(const std::vector<uint8_t> &image) { return tts_check_rules(image.data(), image.size()); }

RuleImageBuilder with_lexicon(bool block) {
  RuleImageBuilder b;
  b.add_symbols({" ", "a", "b", "ab"});
  b.lexicon = {{"AB", "ab"}, {"ABC", "a b"}, {"B", "b"}, {"BAAA", "ba"}};
  b.lexicon_block = block;
  return b;
}

TEST(RuleCheck, AcceptsTheImagesTheBuilderMakes) {
  std::vector<std::pair<std::string, RuleImageBuilder>> images;
  images.emplace_back("default", RuleImageBuilder{});
  images.emplace_back("runs", with_lexicon(false));
  images.emplace_back("block", with_lexicon(true));
  RuleImageBuilder ext = with_lexicon(false);
  ext.extended = true;
  images.emplace_back("extended", ext);
  RuleImageBuilder split;
  split.sections[3] = std::vector<uint16_t>{0, 4};
  split.sections[4] = std::vector<uint16_t>{0, 4};
  split.phonemes.push_back({"x", 1, 2, {0x8102, 7}});
  images.emplace_back("split", split);
  RuleImageBuilder full;
  full.params.resize(32);
  full.name_count = 31;
  images.emplace_back("full", full);
  for (auto &[name, b] : images) EXPECT_EQ(check(b.build()), TTS_RULES_OK) << name;
}

TEST(RuleCheck, NamesTheFault) {
  struct Case {
    const char *what;
    std::function<void(RuleImageBuilder &)> setup;
    std::function<void(std::vector<uint8_t> &)> alter;
    int32_t fault;
  };
  auto none = [](RuleImageBuilder &) {};
  auto keep = [](std::vector<uint8_t> &) {};
  const Case cases[] = {
      {"below the header", none, [](auto &img) { img.resize(111); }, TTS_RULES_TOO_SMALL},
      {"offset past the end", none, [](auto &img) { image_put32(img, 52, static_cast<uint32_t>(img.size()) + 1); },
       TTS_RULES_OFFSET_RANGE},
      {"lexicon offset past the end", none,
       [](auto &img) { image_put32(img, 12, static_cast<uint32_t>(img.size()) + 2); }, TTS_RULES_OFFSET_RANGE},
      {"no section 0", none, [](auto &img) { image_put32(img, 36, 0); }, TTS_RULES_MISSING},
      {"no character block", none, [](auto &img) { image_put32(img, 52, 0); }, TTS_RULES_MISSING},
      {"phoneme table in the header", none, [](auto &img) { image_put32(img, 32, 100); }, TTS_RULES_PARAM_TABLE},
      {"33 parameters", [](auto &b) { b.params.resize(33); }, keep, TTS_RULES_TOO_MANY_PARAMS},
      {"more parameters than entries", none, [](auto &img) { image_put16(img, 110, 2 * 27); },
       TTS_RULES_TOO_MANY_PARAMS},
      {"25 parameters", [](auto &b) { b.params.resize(25); }, keep, TTS_RULES_TOO_FEW_PARAMS},
      {"32 names", [](auto &b) { b.params.resize(32), b.name_count = 32; }, keep, TTS_RULES_TOO_MANY_NAMES},
      {"more names than entries", [](auto &b) { b.name_count = 28; }, keep, TTS_RULES_TOO_MANY_NAMES},
      {"link names no parameter", [](auto &b) { b.params[4].base = 0; }, keep, TTS_RULES_LINK_PARAM},
      {"undefined opcode in a section",
       [](auto &b) {
         b.sections[0] = std::vector<uint16_t>{0, 0x7777, 4};
       },
       keep, TTS_RULES_PROGRAM},
      {"section without CW_END", [](auto &b) { b.sections[1] = std::vector<uint16_t>{0}; }, keep, TTS_RULES_PROGRAM},
      {"link past the table", [](auto &b) { b.params[4].base = 2 * 27; }, keep, TTS_RULES_LINK_PARAM},
      {"negative link", [](auto &b) { b.params[4].base = -1; }, keep, TTS_RULES_LINK_PARAM},
      {"odd phoneme record", [](auto &b) { b.add_symbols({"a"}); },
       [](auto &img) { image_put16(img, image_get32(img, 32), 13); }, TTS_RULES_PHONEME_RECORD},
      {"short phoneme record", [](auto &b) { b.add_symbols({"a"}); },
       [](auto &img) { image_put16(img, image_get32(img, 32), 10); }, TTS_RULES_PHONEME_RECORD},
      {"phoneme table runs off", [](auto &b) { b.add_symbols({"a"}); },
       [](auto &img) { image_put16(img, image_get32(img, 32), 0xFFFE); }, TTS_RULES_PHONEME_RANGE},
      {"phoneme table beyond 16-bit codes",
       [](auto &b) {
         b.phonemes.push_back({"a", 0, 0, std::vector<uint16_t>(16400, 0)});
         b.add_symbols({"b"});
       },
       keep, TTS_RULES_PHONEME_TOO_LARGE},
      {"section 3 without section 4", [](auto &b) { b.sections[3] = std::vector<uint16_t>{1}; }, keep,
       TTS_RULES_REGION_NO_END},
      {"section 1 without section 5", [](auto &b) { b.sections[5].reset(); }, keep, TTS_RULES_REGION_NO_END},
      {"sections 0 and 1 exchanged",
       [](auto &b) {
         b.sections[0] = std::vector<uint16_t>{1, 2};
       },
       [](auto &img) {
         const uint32_t s0 = image_get32(img, 36);
         image_put32(img, 36, image_get32(img, 40));
         image_put32(img, 40, s0);
       },
       TTS_RULES_REGION_ORDER},
      {"section over the phoneme table", none, [](auto &img) { image_put32(img, 36, image_get32(img, 32)); },
       TTS_RULES_REGION_ORDER},
      {"odd section offset",
       [](auto &b) {
         b.sections[1] = std::vector<uint16_t>{1, 2};
       },
       [](auto &img) { image_put32(img, 44, image_get32(img, 44) - 1); }, TTS_RULES_ODD_OFFSET},
      {"extended block runs off", none,
       [](auto &img) { image_put32(img, 56, static_cast<uint32_t>(img.size()) - 100); }, TTS_RULES_BLOCK_RANGE},
      {"character block runs off", none, [](auto &img) { img.resize(image_get32(img, 52) + 383); },
       TTS_RULES_BLOCK_RANGE},
      {"run offset past the end", none,
       [](auto &img) { image_put16(img, image_get32(img, 52) + 128 + 2 * 'Q', 0xF000); }, TTS_RULES_LEXICON_RUN},
      {"run without its end",
       [](auto &b) {
         b.lexicon = {{"~A", "a"}};
       },
       [](auto &img) {
         while (img.back() != 0x7F) img.pop_back();
         img.pop_back();  // the last run's 0x7F
       },
       TTS_RULES_LEXICON_RUN},
      {"lexicon block too long",
       [](auto &b) {
         b.lexicon_block = true, b.lexicon = {{"AB", "ab"}};
       },
       [](auto &img) {
         const uint32_t lex = image_get32(img, 12);
         image_put32(img, lex, image_get32(img, lex) + 3);
       },
       TTS_RULES_LEXICON_BLOCK},
      {"lexicon entry without its end",
       [](auto &b) {
         b.lexicon_block = true, b.lexicon = {{"AB", "ab"}};
       },
       [](auto &img) {
         const uint32_t lex = image_get32(img, 12);
         img[lex + image_get32(img, lex) - 1] = 'x';
       },
       TTS_RULES_LEXICON_BLOCK},
  };
  for (const Case &c : cases) {
    RuleImageBuilder b;
    c.setup(b);
    std::vector<uint8_t> image = b.build();
    c.alter(image);
    EXPECT_EQ(check(image), c.fault) << c.what;
  }
  EXPECT_EQ(tts_check_rules(nullptr, 1000), TTS_RULES_TOO_SMALL);
}

// The block lexicon's entries, "word \0 transcription 0x7F", must fill the
// block exactly. Every byte of a block of entries of many lengths (so that
// the marks fall at every place of an eight-byte and of a sixty-four-byte
// stretch, and an entry runs across from one stretch into the next) is set
// in turn to 0, to 0x7F and to a letter, and the check must refuse exactly
// the blocks that no longer parse as whole entries, and accept the rest.
TEST(RuleCheck, BlockLexiconEntriesFillTheBlock) {
  RuleImageBuilder b;
  b.lexicon_block = true;
  const char *words[] = {"A", "AB", "ABC", "ABCD", "ABCDE", "ABCDEFG", "ABCDEFGHIJK", "B", "BA"};
  for (const char *first : {"", "C", "DD", "EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE"})
    for (const char *w : words) b.lexicon.push_back({first + std::string(w), std::string(w).substr(0, 3)});
  const std::vector<uint8_t> sound = b.build();
  ASSERT_EQ(check(sound), TTS_RULES_OK);
  const uint32_t block = image_get32(sound, 12);
  const uint32_t length = image_get32(sound, block);
  // Whole entries, read the plain way.
  auto parses = [&](const std::vector<uint8_t> &img) {
    size_t p = block + 4;
    const size_t end = block + length;
    while (p < end) {
      while (p < end && img[p] != 0 && img[p] != 0x7F) ++p;
      if (p == end || img[p++] != 0) return false;
      while (p < end && img[p] != 0 && img[p] != 0x7F) ++p;
      if (p == end || img[p++] != 0x7F) return false;
    }
    return true;
  };
  int32_t refused = 0;
  for (size_t at = block + 4; at < block + length; ++at)
    for (uint8_t value : {uint8_t{0}, uint8_t{0x7F}, uint8_t{'Q'}}) {
      std::vector<uint8_t> image = sound;
      image[at] = value;
      const bool whole = parses(image);
      refused += !whole;
      EXPECT_EQ(check(image), whole ? TTS_RULES_OK : TTS_RULES_LEXICON_BLOCK) << at - block << " " << int{value};
    }
  EXPECT_GT(refused, 100);
  EXPECT_GT(length, 4 * 64u);
  // A block shortened to end inside an entry, and one with no entry at all.
  for (uint32_t cut : {length - 1, length - 4, uint32_t{4}}) {
    std::vector<uint8_t> image = sound;
    image_put32(image, block, cut);
    EXPECT_EQ(check(image), cut == 4 ? TTS_RULES_OK : TTS_RULES_LEXICON_BLOCK) << cut;
  }
}

// Swaps, binds and searches an accepted image held in a buffer of exactly its size.
void use_image(std::vector<uint8_t> image) {
  ASSERT_EQ(tts_ctrl(nullptr, CMD_SWAP_RULES, reinterpret_cast<intptr_t>(image.data())), 0);
  TestCore core(20);
  if (tts_ctrl(core.ctx, CMD_RULES, reinterpret_cast<intptr_t>(image.data())) != 0) return;
  const char *begin = reinterpret_cast<const char *>(image.data());
  for (const char *key : {"AB", "ABC", "B", "BAAA", "A", "Z", "\x7F"}) {
    if (const char *t = lex_find(core.ctx, key)) {
      EXPECT_GE(t, begin);
      EXPECT_LE(t + lex_length(t), begin + image.size());
      tps_to_elements(core.ctx, 1, t, t + lex_length(t));
    }
  }
  tps_find_symbol(core.ctx, 0xFFFF);  // walks the whole phoneme table
  for (int32_t x = 0; x < 256; ++x) tts_digraph(core.ctx, static_cast<uint8_t>(x));
}

TEST(RuleCheck, TruncatedImagesAreRefusedWithoutReadingPastTheirEnd) {
  for (bool block : {false, true}) {
    const std::vector<uint8_t> full = with_lexicon(block).build();
    const size_t last = full.back() == 0 ? full.size() - 1 : full.size();  // a trailing pad byte may go
    for (size_t size = 0; size < full.size(); ++size) {
      const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size));
      const int32_t fault = check(cut);
      if (size < last) {
        EXPECT_NE(fault, TTS_RULES_OK) << block << " " << size;
      }
      if (fault == TTS_RULES_OK) use_image(cut);
    }
  }
}

TEST(RuleCheck, CorruptedImagesThatPassAreSafeToUse) {
  std::mt19937 rng(470);
  for (bool block : {false, true}) {
    const std::vector<uint8_t> sound = with_lexicon(block).build();
    for (int32_t round = 0; round < 3000; ++round) {
      std::vector<uint8_t> image = sound;
      const int32_t flips = 1 + static_cast<int32_t>(rng() % 3);
      for (int32_t i = 0; i < flips; ++i) {
        // Mostly the header and tables, where offsets and counts live.
        const size_t at = rng() % 4 ? rng() % 120 : rng() % image.size();
        image[at] = static_cast<uint8_t>(rng());
      }
      if (check(image) == TTS_RULES_OK) use_image(image);
    }
  }
}

}  // namespace
