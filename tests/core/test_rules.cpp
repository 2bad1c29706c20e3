// The rule image: swap to machine byte order, binding, class table, digraphs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rule_image_builder.h"
#include "ttsctx.h"
#include "ttsrules.h"

namespace {

// Builds small rule images, converts them in place and checks what the swap, the binding and the
// character functions make of them. The first test keeps the built bytes to compare with the
// swapped image; the later ones mostly let TestCore bind an image and then read pointers, name
// list, class words and digraphs from its context. The two readers here take values in machine
// order, so they fit swapped images, while image_get16 and image_get32 read the bytes as built. An
// image has to be swapped before it is bound, because binding follows the offsets in its header.
uint16_t native16(const uint8_t *p) { return tts_read16(p); }
uint32_t native32(const uint8_t *p) { return tts_read32(p); }
// A name list entry holds the first letter in its high byte.
std::string name_at(const uint16_t *list, int32_t i) {
  // The entry 0x5046 gives "PF", whatever the machine's byte order, because the letters are taken
  // by shifting and not from memory.
  return std::string{static_cast<char>(list[i] >> 8), static_cast<char>(list[i] & 0xFF)};
}

// The two bytes of nearly every test value differ, so a word that is missed or swapped twice is
// seen where file and machine order differ: 0x3031 would read back as 0x3130.
TEST(RuleImage, SwapConvertsEveryWordAndLeavesByteData) {
  RuleImageBuilder b;
  b.params[0].type = 0x0102;
  b.params[25].base = -2;
  b.phonemes.push_back({"ab", 0x11223344, 0x55667788, {0xA1B2, 0x0304}});
  b.sections[3] = std::vector<uint16_t>{0x3031};
  b.sections[4] = std::vector<uint16_t>{0x4041, 0x4243};
  b.sections[0] = std::vector<uint16_t>{0x0001};
  b.sections[2] = std::vector<uint16_t>{0x2021};
  b.lexicon = {{"BE", "be"}};
  std::vector<uint8_t> file = b.build();
  // The swap works in place, so the built bytes are kept apart as the reference for the
  // comparisons below.
  std::vector<uint8_t> image = file;
  ASSERT_EQ(tts_swap_rules(image.data()), 0);

  for (int32_t at = 0; at < 64; at += 4) EXPECT_EQ(native32(&image[at]), image_get32(file, at)) << at;
  // The header holds both counts doubled, 44 for 22 names at 106 and 52 for 26 parameters at 110.
  EXPECT_EQ(native16(&image[106]), 2 * 22);
  EXPECT_EQ(native16(&image[110]), 2 * 26);
  EXPECT_EQ(0, std::memcmp(&image[64], "EN", 2));
  // Parameter arrays: n = 27 entries, entry k is parameter 26 - k.
  const size_t n = 27;
  // Four arrays of n 16-bit entries follow one another from byte 112: names, types, rates, bases.
  // Parameter 0 is entry 26, so its type lies at 112 + 54 + 52 = 218; parameter 25 is entry 1, so
  // its base lies at 112 + 162 + 2 = 276.
  EXPECT_EQ(native16(&image[112 + 2 * n + 2 * 26]), 0x0102);
  EXPECT_EQ(static_cast<int16_t>(native16(&image[112 + 6 * n + 2 * 1])), -2);
  EXPECT_EQ(0, std::memcmp(&image[112 + 2 * 26], "PA", 2));  // names stay characters
  // Phoneme record.
  const uint8_t *rec = &image[native32(&image[32])];
  // The length word counts itself: 2 bytes of length, 2 of name, two 4-byte values and two data
  // words make 16. The word after the record is 0 and ends the table.
  EXPECT_EQ(native16(rec), 16);
  EXPECT_EQ(native16(rec + 2), 'a' << 8 | 'b');
  // The 32-bit values are read as two 16-bit words with the high half first, so 0x11223344 has
  // 0x1122 at the lower address.
  EXPECT_EQ(native16(rec + 4), 0x1122);
  EXPECT_EQ(native16(rec + 10), 0x7788);
  EXPECT_EQ(native16(rec + 12), 0xA1B2);
  EXPECT_EQ(native16(rec + 16), 0);
  // Sections, each swapped once.
  struct Sec {
    int32_t header;
    uint16_t first;
  };
  for (Sec s : {Sec{20, 0x3031}, Sec{24, 0x4041}, Sec{36, 0x0001}, Sec{48, 0x2021}})
    EXPECT_EQ(native16(&image[native32(&image[s.header])]), s.first) << s.header;
  EXPECT_EQ(native16(&image[native32(&image[24]) + 2]), 0x4243);
  // First-letter index swapped; class codes and runs untouched.
  const uint32_t chars = native32(&image[52]);
  // The character block is 128 class bytes, then 128 index words, then the runs from byte 384. 'B'
  // is checked because the one lexicon word starts with it.
  EXPECT_EQ(native16(&image[chars + 128 + 2 * 'B']), image_get16(file, chars + 128 + 2 * 'B'));
  EXPECT_EQ(0, std::memcmp(&image[chars], &file[chars], 128));
  EXPECT_EQ(0, std::memcmp(&image[chars + 384], &file[chars + 384], image.size() - chars - 384));
}

TEST(RuleImage, SwapHelpersRoundUp) {
  uint8_t a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  tts_swap16(a, 3);
  EXPECT_EQ(0, std::memcmp(a, "\x02\x01\x04\x03\x05\x06\x07\x08", 8));
  uint8_t b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  tts_swap32(b, 5);
  EXPECT_EQ(0, std::memcmp(b, "\x03\x04\x01\x02\x07\x08\x05\x06", 8));
  // Every length and start (the swap takes long stretches many bytes at a
  // time, the rest word by word): each word turned, nothing after it touched.
  for (size_t start = 0; start < 3; ++start)
    for (size_t n = 0; n <= 300; ++n) {
      uint8_t area[310];
      for (size_t i = 0; i < sizeof area; ++i) area[i] = static_cast<uint8_t>(i + 1);
      tts_swap16(area + start, n);
      const size_t swapped = (n + 1) / 2 * 2;
      for (size_t i = 0; i < sizeof area; ++i) {
        size_t from = i;
        if (i >= start && i < start + swapped) from = (i - start) % 2 ? i - 1 : i + 1;
        ASSERT_EQ(area[i], static_cast<uint8_t>(from + 1)) << start << " " << n << " " << i;
      }
    }
}

// The bound pointers lead into the image itself, so the image must outlive the context's use of
// it.
TEST(RuleImage, BindingSetsParameterTableAndSections) {
  RuleImageBuilder b;
  TestCore core(b);
  const tts_context *ctx = core.ctx;
  const uint8_t *img = core.image.data();
  const size_t n = 27;
  EXPECT_EQ(ctx->param_count, 26);
  EXPECT_EQ(ctx->name_count, 22);
  EXPECT_EQ(ctx->param_names, img + 112);
  EXPECT_EQ(reinterpret_cast<const uint8_t *>(ctx->param_type), img + 112 + 2 * n);
  EXPECT_EQ(reinterpret_cast<const uint8_t *>(ctx->param_rate), img + 112 + 4 * n);
  EXPECT_EQ(reinterpret_cast<const uint8_t *>(ctx->param_base), img + 112 + 6 * n);
  EXPECT_EQ(ctx->phoneme_table, img + native32(img + 32));
  EXPECT_EQ(ctx->section[0], img + native32(img + 36));
  EXPECT_EQ(ctx->section[1], img + native32(img + 40));
  EXPECT_EQ(ctx->section[2], img + native32(img + 48));
  // Header order is not section order: word 44 belongs to section 5 and word 48 to section 2.
  EXPECT_EQ(ctx->section[5], img + native32(img + 44));
  for (int32_t s : {3, 4, 6, 7}) EXPECT_EQ(ctx->section[s], nullptr) << s;
  EXPECT_EQ(ctx->ext_block, nullptr);
  EXPECT_EQ(ctx->class_source, img + native32(img + 52));
  EXPECT_EQ(ctx->lex_index, img + native32(img + 52) + 128);
  EXPECT_EQ(ctx->lex_entries, img + native32(img + 52) + 384);

  // With an extended block the class codes come from there, and with a lexicon block the entries
  // are found through header word 12 and there is no first-letter index.
  RuleImageBuilder split;
  split.sections[3] = std::vector<uint16_t>{1};
  split.sections[4] = std::vector<uint16_t>{2};
  split.extended = true;
  split.lexicon_block = true;
  TestCore bound(split);
  const uint8_t *simg = bound.image.data();
  EXPECT_EQ(bound.ctx->section[3], simg + native32(simg + 20));
  EXPECT_EQ(bound.ctx->section[4], simg + native32(simg + 24));
  EXPECT_EQ(bound.ctx->ext_block, simg + native32(simg + 56));
  EXPECT_EQ(bound.ctx->class_source, bound.ctx->ext_block);
  EXPECT_EQ(bound.ctx->lex_index, nullptr);
  EXPECT_EQ(bound.ctx->lex_entries, simg + native32(simg + 12));
}

TEST(RuleImage, ParameterNameList) {
  RuleImageBuilder b;
  TestCore core(b);
  const uint16_t *list = core.ctx->name_list;
  // The count word includes itself, the blank entry and the 21 names: 1 + 1 + 21 = 23. It is
  // negative, the form the synthesizer's name search also takes.
  EXPECT_EQ(static_cast<int16_t>(list[0]), -23);  // -(m + 1), m = 22
  EXPECT_EQ(name_at(list, 1), "  ");
  // Entries m - 1 down to 1 are parameters 5 to 25.
  for (int32_t i = 0; i < 21; ++i) EXPECT_EQ(name_at(list, 2 + i), (std::string{'P', static_cast<char>('F' + i)})) << i;
  EXPECT_EQ(list[23], 0);

  // One space or control character in entry 1 is enough to have the default names used in place of
  // the image's own. The count still follows the image: 30 names give -31.
  for (const char *unprintable : {" Z", "Z ", "\x01\x02"}) {
    RuleImageBuilder d;
    d.params[25].name = unprintable;  // entry 1 of the name array
    d.name_count = 30;
    TestCore dc(d);
    const uint16_t *dl = dc.ctx->name_list;
    EXPECT_EQ(static_cast<int16_t>(dl[0]), -31);
    EXPECT_EQ(name_at(dl, 1), "  ");
    for (int32_t i = 0; i < 24; ++i) EXPECT_EQ(name_at(dl, 2 + i), tts_default_param_names[i]) << i;
  }
}

TEST(RuleImage, BindingRefusesAndKeepsThePreviousBinding) {
  RuleImageBuilder good;
  TestCore core(good);
  struct Case {
    const char *what;
    RuleImageBuilder b;
  };
  std::vector<Case> cases(3);
  cases[0].what = "language XX";
  cases[0].b.lang = "XX";
  cases[1].what = "33 parameters";
  // The name count is kept low, so that the parameter count is the one value beyond its limit.
  cases[1].b.params.resize(33);
  cases[1].b.name_count = 20;
  cases[2].what = "32 names";
  // With 32 parameters, which is allowed, the 32 names alone cause the refusal.
  cases[2].b.params.resize(32);
  cases[2].b.name_count = 32;
  for (Case &c : cases) {
    std::vector<uint8_t> image = c.b.build();
    ASSERT_EQ(tts_swap_rules(image.data()), 0);
    EXPECT_EQ(tts_ctrl(core.ctx, CMD_RULES, reinterpret_cast<intptr_t>(image.data())), -1) << c.what;
    // The value -1 asks for the bound image. It must still be the first one, since the refused
    // image is freed at the end of this round.
    EXPECT_EQ(tts_ctrl(core.ctx, CMD_RULES, -1), reinterpret_cast<intptr_t>(core.image.data())) << c.what;
    EXPECT_EQ(core.ctx->param_count, 26);
    EXPECT_EQ(core.ctx->name_count, 22);
  }
  // The capacity itself is accepted.
  RuleImageBuilder full;
  full.params.resize(32);
  full.name_count = 31;
  TestCore fc(full);
  EXPECT_EQ(fc.ctx->param_count, 32);
  EXPECT_EQ(fc.ctx->name_count, 31);
}

TEST(RuleImage, ClassCodesBecomeClassWords) {
  struct Case {
    int8_t code;
    uint8_t x;
    uint16_t word;
  };
  const Case cases[] = {
      {-6, '!', 0x0008},  {-5, '!', 0x0001}, {-4, '!', 0x0020}, {-3, '!', 0x0040}, {-2, '!', 0x0010},
      {-1, '!', 0x0080},  {0, '!', 0x0100},  {1, 'a', 0x0200},  {2, '!', 0x0600},  {3, '!', 0x0A00},
      {4, '!', 0x1020},   {5, '!', 0x2100},  {6, 'a', 0x0600},  {6, '}', 0x0600},  {-7, 'A', 0x0A00},
      {100, ']', 0x0A00}, {6, '^', 0x0200},  {6, '!', 0x0200},  {6, '~', 0x0200},  {6, '@', 0x0200},
  };
  for (const Case &c : cases) {
    RuleImageBuilder b;
    b.class_codes[c.x] = c.code;
    TestCore core(b);
    EXPECT_EQ(core.ctx->char_class[c.x], c.word) << int(c.code) << " " << c.x;
  }
}

TEST(RuleImage, FixedBitsAndBuiltInCodesForHighCharacters) {
  RuleImageBuilder b;
  // Code -5 gives 0x0001, so what is added to it below is the fixed part: 0x0002 for tab and
  // space, 0x0010 for '.' and 23, 0x0004 for 10, 12 and 13, nothing for 11.
  b.class_codes.fill(-5);  // every low character ignored, then the fixed bits
  TestCore core(b);
  const uint16_t *cls = core.ctx->char_class;
  EXPECT_EQ(cls[9], 0x0003);
  EXPECT_EQ(cls[32], 0x0003);
  EXPECT_EQ(cls['.'], 0x0011);
  EXPECT_EQ(cls[23], 0x0011);
  for (int32_t x : {10, 12, 13}) EXPECT_EQ(cls[x], 0x0005) << x;
  EXPECT_EQ(cls[11], 0x0001);
  // 128-255 from the built-in codes.
  EXPECT_EQ(cls[0x80], 0x0A00);  // 3
  EXPECT_EQ(cls[0x81], 0x0600);  // 2
  EXPECT_EQ(cls[0x9C], 0x0100);  // 0
  EXPECT_EQ(cls[0x9F], 0x0001);  // -5
  EXPECT_EQ(cls[0xE1], 0x0200);  // 1
  EXPECT_EQ(cls[0xFF], 0x0001);
}

TEST(RuleImage, ExtendedBlockSuppliesAllClassCodes) {
  RuleImageBuilder b;
  b.extended = true;
  b.class_codes.fill(-5);  // not used with an extended block
  b.ext_codes_lo['a'] = 1;
  b.ext_codes_hi[0x85 - 128] = -1;
  b.ext_codes_hi[0xF0 - 128] = 5;
  TestCore core(b);
  EXPECT_EQ(core.ctx->char_class['a'], 0x0200);
  EXPECT_EQ(core.ctx->char_class['b'], 0x0600);  // code 6: default class
  EXPECT_EQ(core.ctx->char_class[0x85], 0x0080);
  EXPECT_EQ(core.ctx->char_class[0xF0], 0x2100);
  // The built-in code would give 0x0A00 here, so the block replaces the high half too.
  EXPECT_EQ(core.ctx->char_class[0x80], 0x0100);  // code 0
}

TEST(RuleImage, CharsetLetterClassesAndInputMaps) {
  RuleImageBuilder b;
  b.class_codes['x'] = 4;
  b.class_codes['X'] = 5;
  b.class_codes['#'] = 4;
  TestCore core(b);
  tts_context *ctx = core.ctx;
  ASSERT_EQ(tts_ctrl(ctx, CMD_CHARSET, 4), 0);
  // Charset bit 2 keeps the 0x1000 or 0x2000 bit of codes 4 and 5 and adds the character's default
  // class: 0x1000 + 0x0600 for 'x', 0x2000 + 0x0A00 for 'X', 0x1000 + 0x0200 for '#'.
  EXPECT_EQ(ctx->char_class['x'], 0x1600);
  EXPECT_EQ(ctx->char_class['X'], 0x2A00);
  EXPECT_EQ(ctx->char_class['#'], 0x1200);
  EXPECT_EQ(ctx->char_class['y'], 0x0600);  // not letter-capable: unchanged
  ASSERT_EQ(tts_ctrl(ctx, CMD_CHARSET, 0), 0);
  EXPECT_EQ(ctx->char_class['x'], 0x1020);
  EXPECT_EQ(ctx->char_class['X'], 0x2100);

  // Input maps: Mac Roman wins over Latin-1.
  struct Case {
    intptr_t charset;
    uint8_t in, mapped;
  };
  const Case cases[] = {{0, 0x80, 0x80}, {1, 0x80, 0x8E}, {2, 0x80, 0xB0}, {3, 0x80, 0x8E},
                        {1, 0x8B, 0x00}, {2, 0xE9, 0x82}, {1, 0x41, 0x41}, {2, 0xFF, 0x98}};
  for (const Case &c : cases) {
    ASSERT_EQ(tts_ctrl(ctx, CMD_CHARSET, c.charset), 0);
    EXPECT_EQ(tts_map_char(ctx, c.in), c.mapped) << c.charset << " " << int(c.in);
    // The class is looked up after mapping, so it belongs to the mapped code and not to the input
    // byte.
    EXPECT_EQ(tts_class(ctx, c.in), ctx->char_class[c.mapped]);
  }
}

TEST(RuleImage, DigraphVariantsByLanguage) {
  struct Case {
    const char *lang;
    uint8_t code;
    const char *digraph;
  };
  const Case cases[] = {
      {"EN", 0x81, "}"},  {"SP", 0x82, "'e"}, {"IT", 0x82, "'e"},  {"FR", 0x81, ":u"}, {"FR", 0x82, "/e"},
      {"FR", 0x9A, ":U"}, {"DE", 0x9A, "]"},  {"SP", 0xA4, "~n"},  {"EN", 0xA4, "ny"}, {"EN", 0x9F, ""},
      {"SP", 0xE1, "~"},  {"EN", 0xF0, "=="}, {"FR", 0xFD, "2"},   {"EN", 0xB5, ""},   {"EN", 0xE0, ""},
      {"EN", 0xAB, "12"}, {"IT", 0x85, "'a"}, {"EN", 0x85, "\"a"},
  };
  for (const Case &c : cases) {
    RuleImageBuilder b;
    b.lang = c.lang;
    TestCore core(b);
    std::string got;
    for (uint8_t y : {c.code, static_cast<uint8_t>(c.code - 128)})
      if (uint8_t d = tts_digraph(core.ctx, y)) got += static_cast<char>(d);
    EXPECT_EQ(got, c.digraph) << c.lang << " " << int(c.code);
  }
}

TEST(RuleImage, ExtendedBlockDigraphsUntilAFullReset) {
  RuleImageBuilder b;
  b.extended = true;
  b.digraphs[0x81 - 128] = {'u', 'e'};
  TestCore core(b);
  EXPECT_EQ(tts_digraph(core.ctx, 0x81), 'u');
  EXPECT_EQ(tts_digraph(core.ctx, 0x01), 'e');
  EXPECT_EQ(tts_digraph(core.ctx, 0xF0), 0);
  // The reset goes back to the built-in digraphs of the language although the image with its
  // extended block stays loaded.
  ASSERT_EQ(tts_ctrl(core.ctx, CMD_RESET, 0), 0);
  EXPECT_EQ(tts_digraph(core.ctx, 0x81), '}');
  EXPECT_EQ(tts_digraph(core.ctx, 0xF0), '=');
}

}  // namespace
