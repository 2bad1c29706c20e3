// The command interface: context creation and release, defaults, settings,
// voices, levels and the refused arguments.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core_alloc.h"
#include "rule_image_builder.h"
#include "tpelem.h"
#include "ttsctx.h"

namespace {

// Exercises tts_ctrl, the single entry point for commands, and compares both its return value and
// the context fields it changes. cmd shortens the call; for many settings an argument of -1 reads
// the current value instead of setting one. CMD_INIT differs from the rest in that its context
// parameter carries the address of the pointer to fill in. Tests of refused arguments take a
// snapshot of the context first and compare it afterwards, to show that a refusal changes nothing.
intptr_t cmd(tts_context *ctx, int32_t command, intptr_t argument = 0) { return tts_ctrl(ctx, command, argument); }

// Copies the raw bytes, pointers included, so only snapshots of the same context can be compared.
// A change in any field shows up, but one in separately allocated memory such as the element pool
// does not.
std::vector<uint8_t> snapshot(const tts_context *ctx) {
  const auto *p = reinterpret_cast<const uint8_t *>(ctx);
  return {p, p + sizeof *ctx};
}

TEST(CommandInterface, InitSetsDefaultsAndExitFreesEverything) {
  const int32_t live = test_alloc::live_blocks();
  tts_context *ctx = nullptr;
  // The argument 40 is the number of pool elements, which the free count confirms.
  ASSERT_EQ(cmd(reinterpret_cast<tts_context *>(&ctx), CMD_INIT, 40), 0);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(tps_free_count(ctx), 40);
  EXPECT_EQ(ctx->param_count, 32);
  EXPECT_EQ(ctx->image, nullptr);
  for (int16_t p : ctx->var_preset) EXPECT_EQ(p, 50);
  EXPECT_EQ(cmd(ctx, CMD_MODE, -1), 8);
  EXPECT_EQ(cmd(ctx, CMD_ESCAPE_CHAR, -1), 2);
  EXPECT_EQ(cmd(ctx, CMD_MARK_CHAR, -1), 1);
  EXPECT_EQ(cmd(ctx, CMD_VOICE, -1), 0);
  // User sets: 32 values read on from set 0 into set 1 (0, 64, 64).
  const int16_t tail[3] = {0, 64, 64};
  // A built-in set has 29 values while 32 are copied, so indices 29 to 31 hold the first three
  // values of the set that follows.
  for (const auto &set : ctx->user_voice) {
    EXPECT_EQ(set[25], 64);
    EXPECT_EQ(0, std::memcmp(&set[29], tail, sizeof tail));
  }
  EXPECT_EQ(cmd(ctx, CMD_EXIT), 0);
  EXPECT_EQ(test_alloc::live_blocks(), live);
}

TEST(CommandInterface, InitAllocationFailureHandsOutNothingAndLeaksNothing) {
  const int32_t live = test_alloc::live_blocks();
  for (int32_t succeed : {0, 1}) {  // context allocation fails; pool allocation fails
    // The pointer starts out non-null, so finding it null afterwards proves that the failing call
    // wrote to it.
    tts_context *ctx = reinterpret_cast<tts_context *>(&ctx);
    // The count is how many allocations still succeed. With 1, the context is allocated and the
    // pool is not, so the context block has to be released again for the live count to match.
    test_alloc::fail_after(succeed);
    EXPECT_EQ(cmd(reinterpret_cast<tts_context *>(&ctx), CMD_INIT, 100), -1) << succeed;
    test_alloc::reset();
    EXPECT_EQ(ctx, nullptr);
    EXPECT_EQ(test_alloc::live_blocks(), live);
  }
  EXPECT_EQ(cmd(nullptr, CMD_INIT, 10), -1);
  tts_context *ctx = nullptr;
  EXPECT_EQ(cmd(reinterpret_cast<tts_context *>(&ctx), CMD_INIT, -3), -1);
  EXPECT_EQ(test_alloc::live_blocks(), live);
}

TEST(CommandInterface, UnusedCommandNumbersAreRefusedAndChangeNothing) {
  TestCore core;
  const std::vector<uint8_t> before = snapshot(core.ctx);
  // Each number is tried with an ordinary argument and with -1, since -1 takes the query path in
  // other commands.
  for (int32_t command : {-1, 28, 35, 1000, INT32_MIN}) {
    EXPECT_EQ(cmd(core.ctx, command, 7), -1) << command;
    EXPECT_EQ(cmd(core.ctx, command, -1), -1) << command;
  }
  EXPECT_EQ(snapshot(core.ctx), before);
}

TEST(CommandInterface, CommandsWithoutContextAreRefusedExceptThoseNeedingNone) {
  EXPECT_EQ(cmd(nullptr, CMD_MODE, 8), -1);
  EXPECT_EQ(cmd(nullptr, CMD_EXIT), -1);
  EXPECT_EQ(cmd(nullptr, CMD_VERSION), 101);
  EXPECT_EQ(cmd(nullptr, CMD_NOP_11, 5), 0);
  // Swapping needs no context.
  std::vector<uint8_t> image = RuleImageBuilder{}.build();
  // Reads the field at offset 52 in the byte order the image is built in. After the swap in place,
  // a plain copy of the same four bytes into a host integer must give the same number.
  const uint32_t chars = image_get32(image, 52);
  EXPECT_EQ(cmd(nullptr, CMD_SWAP_RULES, reinterpret_cast<intptr_t>(image.data())), 0);
  uint32_t swapped;
  std::memcpy(&swapped, image.data() + 52, 4);
  EXPECT_EQ(swapped, chars);
  EXPECT_EQ(cmd(nullptr, CMD_SWAP_RULES, 0), -1);
}

TEST(CommandInterface, ModeBits) {
  struct Case {
    intptr_t argument;
    int16_t mode;
    uint8_t terminator;
    uint8_t scan_state;
  };
  // The stored mode can differ from the argument: 0x12 reads back as 0x1B, while 0x14 stays as it
  // is. 0x8000 comes back as -32768 because the mode is a signed 16-bit value. All rows share one
  // context, so the order matters: the row after 0x100 shows scan_state returning to 0, and the
  // row after 0x80 does the same for terminator.
  const Case cases[] = {
      {0, 8, 0, 0},       {2, 3, 0, 0},       {0x10, 0x18, 0, 0}, {0x14, 0x14, 0, 0},     {0x100, 0x108, 0, 1},
      {0x80, 0x88, 1, 0}, {0x04, 0x04, 0, 0}, {0x12, 0x1B, 0, 0}, {0x8000, -32768, 0, 0},
  };
  TestCore core;
  for (const Case &c : cases) {
    // Set before each command, so that the 0 expected below can only come from the command.
    core.ctx->char_stored = 1;
    EXPECT_EQ(cmd(core.ctx, CMD_MODE, c.argument), 0);
    EXPECT_EQ(cmd(core.ctx, CMD_MODE, -1), c.mode) << c.argument;
    EXPECT_EQ(core.ctx->terminator, c.terminator) << c.argument;
    EXPECT_EQ(core.ctx->scan_state, c.scan_state) << c.argument;
    EXPECT_EQ(core.ctx->char_stored, 0);
  }
}

TEST(CommandInterface, ClampStepCodes) {
  struct Case {
    int16_t old, a, level;
  };
  // The codes -2 and -3 step by 1 up and down, -4 and -5 by 2, -6 and -7 by 5. Other values are
  // taken as the level itself. Results are held to 0..100: 98 with -6 would be 103 and gives 100,
  // and -8 is no step code, so it gives 0.
  const Case cases[] = {
      {50, -2, 51}, {50, -3, 49},   {50, -4, 52}, {50, -5, 48},   {50, -6, 55}, {50, -7, 45}, {98, -6, 100},
      {3, -7, 0},   {100, -2, 100}, {0, -3, 0},   {10, 200, 100}, {10, -8, 0},  {10, -1, 0},  {10, 77, 77},
  };
  for (const Case &c : cases) EXPECT_EQ(tts_clamp100(c.old, c.a), c.level) << c.old << " " << c.a;
}

TEST(CommandInterface, LevelCommandsSetTheirVoiceValues) {
  struct Case {
    int32_t command;
    intptr_t level;
    int32_t value_index;
    int16_t value;
  };
  // The pitch rows fit (level - 50) * 3. Aspiration fits level / 5 up to 50 and 10 + (level - 50)
  // / 2 above it, so 49 gives 9 and 100 gives 35. Dynamic fits level * 5 / 2, cut to a whole
  // number: 57 gives 142.
  const Case cases[] = {
      {CMD_PITCH, 50, 4, 0},      {CMD_PITCH, 100, 4, 150},    {CMD_PITCH, 0, 4, -150},
      {CMD_ASPIRATION, 49, 0, 9}, {CMD_ASPIRATION, 50, 0, 10}, {CMD_ASPIRATION, 100, 0, 35},
      {CMD_ASPIRATION, 4, 0, 0},  {CMD_DYNAMIC, 57, 25, 142},  {CMD_DYNAMIC, 40, 25, 100},
  };
  TestCore core;
  for (const Case &c : cases) {
    core.ctx->levels_changed = 0;
    // Level commands return the resulting level, not 0 as the other settings do.
    EXPECT_EQ(cmd(core.ctx, c.command, c.level), c.level);
    EXPECT_EQ(cmd(core.ctx, c.command, -1), c.level);
    EXPECT_EQ(core.ctx->voice_values[c.value_index], c.value) << c.command << " " << c.level;
    EXPECT_EQ(core.ctx->levels_changed, 1);
  }
  // Steps start from the current level.
  ASSERT_EQ(cmd(core.ctx, CMD_PITCH, 98), 98);
  EXPECT_EQ(cmd(core.ctx, CMD_PITCH, -6), 100);
  ASSERT_EQ(cmd(core.ctx, CMD_PITCH, 3), 3);
  EXPECT_EQ(cmd(core.ctx, CMD_PITCH, -7), 0);
}

TEST(CommandInterface, VoiceSetsDeriveTheLevels) {
  struct Case {
    intptr_t voice;
    int16_t aspiration, pitch, dynamic;
  };
  // Selecting a voice works the other way round, from voice values to levels, and drops fractions.
  // Voice 3 has 122 as value 4, so its pitch is 50 + 122 / 3 = 90; voice 4 has 64 as value 25, so
  // its dynamic is 64 * 2 / 5 = 25.
  const Case cases[] = {{0, 0, 50, 25}, {1, 0, 73, 44}, {2, 0, 50, 38}, {3, 15, 90, 57}, {4, 0, 50, 25}};
  TestCore core;
  for (const Case &c : cases) {
    core.ctx->levels_changed = 0;
    ASSERT_EQ(cmd(core.ctx, CMD_VOICE, c.voice), 0);
    EXPECT_EQ(cmd(core.ctx, CMD_VOICE, -1), c.voice);
    EXPECT_EQ(cmd(core.ctx, CMD_ASPIRATION, -1), c.aspiration) << c.voice;
    EXPECT_EQ(cmd(core.ctx, CMD_PITCH, -1), c.pitch) << c.voice;
    EXPECT_EQ(cmd(core.ctx, CMD_DYNAMIC, -1), c.dynamic) << c.voice;
    EXPECT_EQ(core.ctx->levels_changed, 1);
  }
}

TEST(CommandInterface, BuiltInVoicesReadConsecutivelyAndStopAtTheTable) {
  TestCore core;  // no image bound: 32 parameters
  ASSERT_EQ(cmd(core.ctx, CMD_VOICE, 3), 0);
  const int16_t set4_start[3] = {0, 64, 64};
  // With 32 parameters and 29 values in a set, the last three of voice 3 are the first three of
  // voice 4.
  EXPECT_EQ(0, std::memcmp(&core.ctx->voice_values[29], set4_start, sizeof set4_start));
  EXPECT_EQ(core.ctx->voice_values[4], 122);
  ASSERT_EQ(cmd(core.ctx, CMD_VOICE, 4), 0);
  const int16_t set4[29] = {0, 64, 64, 64, 0, 12, 5, -6, 5, -6, 0,  -13, 27, 10, -6,
                            0, 6,  0,  -4, 0, 0,  0, 0,  4, 0,  64, 0,   0,  0};
  EXPECT_EQ(0, std::memcmp(core.ctx->voice_values, set4, sizeof set4));
  // Voice 4 is the last set in the table, so nothing follows it to read on into and the remaining
  // values must be 0.
  for (int32_t i = 29; i < 32; ++i) EXPECT_EQ(core.ctx->voice_values[i], 0);
}

TEST(CommandInterface, UserVoicesStoreAndSelect) {
  TestCore core;
  ASSERT_EQ(cmd(core.ctx, CMD_PITCH, 80), 80);  // voice value 4 = 90
  ASSERT_EQ(cmd(core.ctx, CMD_STORE_VOICE, 7), 0);
  EXPECT_EQ(cmd(core.ctx, CMD_VOICE, -1), 7);
  // User voices are 5 to 9 and their sets count from 0, so voice 7 is set 2. Storing also selects
  // the voice, as the query above shows.
  EXPECT_EQ(core.ctx->user_voice[2][4], 90);
  // Going to voice 0 in between clears value 4, so the 90 seen after returning to voice 7 must
  // come from the stored set.
  ASSERT_EQ(cmd(core.ctx, CMD_VOICE, 0), 0);
  EXPECT_EQ(core.ctx->voice_values[4], 0);
  ASSERT_EQ(cmd(core.ctx, CMD_VOICE, 7), 0);
  EXPECT_EQ(core.ctx->voice_values[4], 90);
  EXPECT_EQ(cmd(core.ctx, CMD_PITCH, -1), 80);

  const std::vector<uint8_t> before = snapshot(core.ctx);
  for (intptr_t v : {10, -2, 100}) EXPECT_EQ(cmd(core.ctx, CMD_VOICE, v), -1) << v;
  // Unlike CMD_VOICE, storing has no query form, so -1 is refused here along with the built-in
  // voices 0 and 4.
  for (intptr_t v : {4, 10, -1, 0}) EXPECT_EQ(cmd(core.ctx, CMD_STORE_VOICE, v), -1) << v;
  EXPECT_EQ(snapshot(core.ctx), before);
}

TEST(CommandInterface, CharacterAndFlagSettingsWithQueries) {
  TestCore core;
  tts_context *ctx = core.ctx;
  struct Case {
    int32_t command;
    intptr_t argument;
    intptr_t query;
  };
  // Characters and the charset are read back as signed bytes: 200 becomes 200 - 256 = -56. The
  // mark characters 127 and 8 are accepted but read back as 0. A word length may be negative,
  // though -1 itself can't be set because it is the query.
  const Case cases[] = {
      {CMD_MARK_CHAR, 127, 0},   {CMD_MARK_CHAR, 8, 0},       {CMD_MARK_CHAR, '|', '|'},
      {CMD_MARK_CHAR, 200, -56}, {CMD_ESCAPE_CHAR, '#', '#'}, {CMD_ESCAPE_CHAR, 0xF0, -16},
      {CMD_CHARSET, 0x85, -123}, {CMD_CHARSET, 2, 2},         {CMD_OUTPUT_FLAGS, 0x0B, 0x0B},
      {CMD_WORD_LENGTH, -7, -7}, {CMD_WORD_LENGTH, 12, 12},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(cmd(ctx, c.command, c.argument), 0);
    EXPECT_EQ(cmd(ctx, c.command, -1), c.query) << c.command << " " << c.argument;
  }
  ctx->frames_left = -3;
  EXPECT_EQ(cmd(ctx, CMD_FRAMES_LEFT), -3);
  EXPECT_EQ(cmd(ctx, CMD_HOLD, 1), 0);
  EXPECT_EQ(ctx->hold, 1);
  // Only the low 16 bits are kept, so 0x10005 gives 5.
  EXPECT_EQ(cmd(ctx, CMD_POLL_INTERVAL, 0x10005), 0);
  EXPECT_EQ(ctx->poll_interval, 5);
  EXPECT_EQ(cmd(ctx, CMD_PARAM_NAMES, 1), reinterpret_cast<intptr_t>(ctx->name_list));
  EXPECT_EQ(ctx->frame_prefix, 1);
}

TEST(CommandInterface, VariablePresets) {
  TestCore core;
  // The upper 16 bits are the variable's index and the lower 16 its signed value: 0xFFFB is 65531
  // - 65536 = -5.
  EXPECT_EQ(cmd(core.ctx, CMD_VARIABLE, (3 << 16) | 0xFFFB), 0);
  EXPECT_EQ(core.ctx->var_preset[3], -5);
  EXPECT_EQ(cmd(core.ctx, CMD_VARIABLE, (9 << 16) + 1234), 0);
  EXPECT_EQ(core.ctx->var_preset[9], 1234);
  const std::vector<uint8_t> before = snapshot(core.ctx);
  // The index must be 0 to 9. An argument of -1 has 0xFFFF as its upper half, so it is refused as
  // a bad index and not taken as a query.
  for (intptr_t a : {intptr_t{10} << 16, intptr_t{0xFFFF} << 16, intptr_t{-1}})
    EXPECT_EQ(cmd(core.ctx, CMD_VARIABLE, a), -1) << a;
  EXPECT_EQ(snapshot(core.ctx), before);
}

TEST(CommandInterface, MarkerWords) {
  struct Case {
    intptr_t marker;
    uint16_t hi, lo;
  };
  // An element carries the marker plus one, cut to 24 bits: 0x12FFFF + 1 = 0x130000 is split into
  // 0x13 and 0x0000, while -1 and 0xFFFFFF both wrap to 0.
  const Case cases[] = {{0x12FFFF, 0x13, 0x0000}, {0, 0, 1}, {-1, 0, 0}, {0xFFFFFF, 0, 0}, {0xAB1233, 0xAB, 0x1234}};
  RuleImageBuilder b;
  b.add_symbols({"a"});
  TestCore core(b);
  for (const Case &c : cases) {
    ASSERT_EQ(cmd(core.ctx, CMD_MARKER, c.marker), 0);
    ASSERT_EQ(tps_symbol(core.ctx, "a"), 1);
    // The newest element is the last one before the tail sentinel. The marker has to be set before
    // the symbol is added, since the element gets it on creation.
    const phoneme_element *e = core.ctx->pending.tail.prev;
    EXPECT_EQ(e->mark_hi, c.hi) << c.marker;
    EXPECT_EQ(e->mark_lo, c.lo) << c.marker;
  }
}

// These callbacks do nothing; the reset and binding tests only look for their addresses in the
// context.
void dummy_phoneme(void *, const char *) {}
const char *dummy_langlib(void *, const char *, int32_t) { return nullptr; }

// Every setting is first moved away from its default, so that the reset has something to undo.
// Hold and the variable presets survive it, along with the image, callbacks and user pointer. One
// of the 8 pool elements is in use before the reset and must be free again after it.
TEST(CommandInterface, FullResetRestoresDefaultsAndKeepsBindingAndCallbacks) {
  RuleImageBuilder b;
  b.add_symbols({"a"});
  b.extended = true;
  TestCore core(b, 8);
  tts_context *ctx = core.ctx;
  int user = 0;
  cmd(ctx, CMD_PHONEME_CB, reinterpret_cast<intptr_t>(&dummy_phoneme));
  cmd(ctx, CMD_LANGLIB, reinterpret_cast<intptr_t>(&dummy_langlib));
  cmd(ctx, CMD_USER_DATA, reinterpret_cast<intptr_t>(&user));
  cmd(ctx, CMD_HOLD, 1);
  cmd(ctx, CMD_VARIABLE, (2 << 16) | 7);
  cmd(ctx, CMD_MODE, 0x94);
  ASSERT_EQ(ctx->terminator, 1);
  cmd(ctx, CMD_ESCAPE_CHAR, '#');
  cmd(ctx, CMD_MARK_CHAR, '|');
  cmd(ctx, CMD_CHARSET, 1);
  cmd(ctx, CMD_OUTPUT_FLAGS, 4);
  cmd(ctx, CMD_VOICE, 3);
  cmd(ctx, CMD_WORD_LENGTH, 9);
  // Remembered because the character classes must be the same after the reset as before it.
  const uint16_t class_a = ctx->char_class['a'];
  ASSERT_EQ(tps_symbol(ctx, "a"), 1);
  ASSERT_EQ(tps_free_count(ctx), 7);

  ASSERT_EQ(cmd(ctx, CMD_RESET, 0), 0);
  EXPECT_EQ(tps_free_count(ctx), 8);
  EXPECT_EQ(cmd(ctx, CMD_MODE, -1), 8);
  EXPECT_EQ(ctx->terminator, 0);
  EXPECT_EQ(cmd(ctx, CMD_ESCAPE_CHAR, -1), 2);
  EXPECT_EQ(cmd(ctx, CMD_MARK_CHAR, -1), 1);
  EXPECT_EQ(cmd(ctx, CMD_CHARSET, -1), 0);
  EXPECT_EQ(cmd(ctx, CMD_OUTPUT_FLAGS, -1), 0);
  EXPECT_EQ(cmd(ctx, CMD_VOICE, -1), 0);
  EXPECT_EQ(cmd(ctx, CMD_WORD_LENGTH, -1), 0);
  EXPECT_EQ(ctx->ext_block, nullptr);
  EXPECT_EQ(ctx->char_class['a'], class_a);
  // Kept.
  EXPECT_EQ(cmd(ctx, CMD_RULES, -1), reinterpret_cast<intptr_t>(core.image.data()));
  EXPECT_EQ(ctx->phoneme_cb, &dummy_phoneme);
  EXPECT_EQ(ctx->langlib, &dummy_langlib);
  EXPECT_EQ(ctx->user, &user);
  EXPECT_EQ(ctx->hold, 1);
  EXPECT_EQ(ctx->var_preset[2], 7);
}

TEST(CommandInterface, PartialResets) {
  TestCore core;
  tts_context *ctx = core.ctx;
  cmd(ctx, CMD_MODE, 0x14);
  cmd(ctx, CMD_WORD_LENGTH, 9);
  ctx->text_read = ctx->text + 5;
  // Has to run before reset 1, which clears the word length that this step expects to find
  // unchanged.
  EXPECT_EQ(cmd(ctx, CMD_RESET, 2), 0);  // output side only
  EXPECT_EQ(cmd(ctx, CMD_WORD_LENGTH, -1), 9);
  EXPECT_EQ(cmd(ctx, CMD_RESET, 1), 0);  // text side
  EXPECT_EQ(cmd(ctx, CMD_WORD_LENGTH, -1), 0);
  EXPECT_EQ(ctx->text_read, ctx->text);
  EXPECT_EQ(cmd(ctx, CMD_MODE, -1), 0x14);
  const std::vector<uint8_t> before = snapshot(ctx);
  // Unknown reset kinds return 0 yet do nothing, whereas unknown command numbers return -1.
  EXPECT_EQ(cmd(ctx, CMD_RESET, 3), 0);
  EXPECT_EQ(cmd(ctx, CMD_RESET, -1), 0);
  EXPECT_EQ(snapshot(ctx), before);
}

TEST(CommandInterface, RulesQueryAndBindingClearsTheLanguageLibrary) {
  RuleImageBuilder b;
  TestCore core(b);
  EXPECT_EQ(cmd(core.ctx, CMD_RULES, -1), reinterpret_cast<intptr_t>(core.image.data()));
  // The library is installed after the first binding because each binding clears it; a caller must
  // set the rules first and the library second.
  cmd(core.ctx, CMD_LANGLIB, reinterpret_cast<intptr_t>(&dummy_langlib));
  core.ctx->text_read = core.ctx->text + 5;
  ASSERT_EQ(cmd(core.ctx, CMD_RULES, reinterpret_cast<intptr_t>(core.image.data())), 0);
  EXPECT_EQ(core.ctx->langlib, nullptr);
  EXPECT_EQ(core.ctx->text_read, core.ctx->text);  // binding resets the scanner
  // A null image is refused and the earlier binding stays in force.
  EXPECT_EQ(cmd(core.ctx, CMD_RULES, 0), -1);
  EXPECT_EQ(cmd(core.ctx, CMD_RULES, -1), reinterpret_cast<intptr_t>(core.image.data()));
}

}  // namespace
