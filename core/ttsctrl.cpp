// Command dispatch of the synthesis core: the command handlers, context
// creation and reset, voice sets and levels.
#include <algorithm>
#include <iterator>

#include "opstart.h"
#include "tpchar.h"
#include "ttsctx.h"
#include "ttsrules.h"

namespace {

constexpr int32_t kVoiceSetValues = 29;
constexpr int32_t kBuiltinVoices = 5;

// The five built-in voice sets, read consecutively: a voice copies as many
// values as the bound image has parameters (up to 32), so sets 0-3 read on
// into the next set. Set 4 is followed by zeros so that no read leaves the table.
// clang-format off
constexpr int16_t kVoiceSets[kBuiltinVoices * kVoiceSetValues + TTS_MAX_PARAMS - kVoiceSetValues] = {
    // set 0
    0, 64, 64, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0, 0,
    // set 1
    0, 64, 64, 64, 70, 6, 0, 8, 0, 10, 0, -13, 27, 10, 8, 0, 8, 0, 6, 0, 0, 0, 0, 2, 2, 112, 0, 0, 0,
    // set 2
    0, 64, 64, 64, 0, -4, 0, -6, 0, -6, 0, -6, 0, -6, -6, 0, -6, 0, -4, 0, 0, 0, 0, 0, 0, 96, 0, 0, 0,
    // set 3
    3, 64, 64, 64, 122, 14, 3, 10, 4, 10, 5, -1, 29, 14, 6, 0, 6, 0, 10, 0, 0, 0, 0, 0, 0, 144, 0, 0, 0,
    // set 4
    0, 64, 64, 64, 0, 12, 5, -6, 5, -6, 0, -13, 27, 10, -6, 0, 6, 0, -4, 0, 0, 0, 0, 4, 0, 64, 0, 0, 0,
    // padding
    0, 0, 0,
};
// clang-format on

// Voice values the core itself reads.
constexpr int32_t kAspirationValue = 0;
constexpr int32_t kPitchValue = 4;
constexpr int32_t kDynamicValue = 25;

constexpr intptr_t kQuery = -1;

int16_t low16(intptr_t a) { return static_cast<int16_t>(a); }
uint8_t low8(intptr_t a) { return static_cast<uint8_t>(a); }

int32_t voice_value_count(const tts_context *ctx) { return std::clamp<int32_t>(ctx->param_count, 0, TTS_MAX_PARAMS); }

using handler = intptr_t (*)(tts_context *, intptr_t);

intptr_t tts_set_voice(tts_context *ctx, intptr_t v);

intptr_t tts_exit(tts_context *ctx, intptr_t) {
  if (ctx->pool) core_free(ctx->pool);
  core_free(ctx);
  return 0;
}

intptr_t tts_reset(tts_context *ctx, intptr_t part) {
  if (part < 0 || part > 2) return 0;
  if (part == 0) {
    tts_init_lists(ctx);
    ctx->output_flags = 0;
    ctx->escape_char = 2;
    ctx->mark_char = 1;
    ctx->ext_block = nullptr;  // the class table is kept
    ctx->charset = 0;
    ctx->mode = 8;
    ctx->terminator = 0;
    tts_set_voice(ctx, 0);
  }
  if (part != 1 && ctx->image) op_reset(ctx);
  if (part != 2) {
    tpc_reset(ctx);
    ctx->word_length = 0;
  }
  return 0;
}

intptr_t tts_set_rules(tts_context *ctx, intptr_t image) {
  if (image == kQuery) return reinterpret_cast<intptr_t>(ctx->image);
  if (tts_bind_rules(ctx, reinterpret_cast<const uint8_t *>(image)) != 0) return -1;
  tpc_reset(ctx);
  op_reset(ctx);
  return 0;
}

intptr_t tts_set_charset(tts_context *ctx, intptr_t flags) {
  if (flags == kQuery) return static_cast<int8_t>(ctx->charset);
  const bool letter_classes = flags & 4;
  for (int32_t x = 32; x <= 126; ++x) {
    uint16_t &c = ctx->char_class[x];
    if (!(c & 0x3000)) continue;
    if (!letter_classes) {
      c = (c & 0x1000) ? 0x1020 : 0x2100;
    } else {
      const uint16_t letter = x >= 'a' && x <= '}' ? 0x0600 : x >= 'A' && x <= ']' ? 0x0A00 : 0x0200;
      c = static_cast<uint16_t>((c & 0x3000) | letter);
    }
  }
  ctx->charset = low8(flags);
  return 0;
}

intptr_t tts_set_mode(tts_context *ctx, intptr_t argument) {
  if (argument == kQuery) return static_cast<int16_t>(ctx->mode);
  uint16_t mode = static_cast<uint16_t>(argument);
  if (mode == 0) mode = 8;
  if (mode & 0x0002) mode |= 0x0001;                        // announce capitals spells too
  if ((mode & 0x01F0) && !(mode & 0x0004)) mode |= 0x0008;  // accumulate the phrase
  ctx->mode = mode;
  ctx->terminator = (argument >> 7) & 1;
  ctx->char_stored = 0;
  ctx->scan_state = (argument & 0x0100) ? 1 : 0;
  return 0;
}

intptr_t tts_set_voice(tts_context *ctx, intptr_t v) {
  if (v == kQuery) return ctx->voice;
  const int16_t *source;
  if (v >= 0 && v < kBuiltinVoices)
    source = kVoiceSets + v * kVoiceSetValues;
  else if (v >= kBuiltinVoices && v < kBuiltinVoices + TTS_USER_VOICES)
    source = ctx->user_voice[v - kBuiltinVoices];
  else
    return -1;
  ctx->voice = static_cast<int8_t>(v);
  std::copy_n(source, voice_value_count(ctx), ctx->voice_values);
  const int16_t *val = ctx->voice_values;
  const int32_t asp = val[kAspirationValue];
  ctx->aspiration_level = static_cast<int16_t>(asp < 10 ? asp * 5 : asp * 2 + 30);
  ctx->pitch_level = static_cast<int16_t>((val[kPitchValue] + 150) / 3);
  ctx->dynamic_level = static_cast<int16_t>((2 * val[kDynamicValue]) / 5);
  ctx->levels_changed = 1;
  return 0;
}

intptr_t tts_store_voice(tts_context *ctx, intptr_t v) {
  if (v < kBuiltinVoices || v >= kBuiltinVoices + TTS_USER_VOICES) return -1;
  std::copy_n(ctx->voice_values, voice_value_count(ctx), ctx->user_voice[v - kBuiltinVoices]);
  ctx->voice = static_cast<int8_t>(v);
  return 0;
}

// Shared body of the three level commands: clamps and stores the level,
// then lets `apply` set the voice value it drives.
template <typename Apply>
intptr_t set_level(tts_context *ctx, int16_t &level, intptr_t a, Apply apply) {
  if (a == kQuery) return level;
  level = tts_clamp100(level, low16(a));
  ctx->levels_changed = 1;
  apply(level);
  return level;
}

intptr_t tts_set_pitch(tts_context *ctx, intptr_t a) {
  return set_level(ctx, ctx->pitch_level, a,
                   [ctx](int32_t level) { ctx->voice_values[kPitchValue] = static_cast<int16_t>(3 * level - 150); });
}

intptr_t tts_set_aspiration(tts_context *ctx, intptr_t a) {
  return set_level(ctx, ctx->aspiration_level, a, [ctx](int32_t level) {
    ctx->voice_values[kAspirationValue] = static_cast<int16_t>(level < 50 ? level / 5 : (level - 50) / 2 + 10);
  });
}

intptr_t tts_set_dynamic(tts_context *ctx, intptr_t a) {
  return set_level(ctx, ctx->dynamic_level, a,
                   [ctx](int32_t level) { ctx->voice_values[kDynamicValue] = static_cast<int16_t>(level * 5 / 2); });
}

intptr_t tts_nop(tts_context *, intptr_t) { return 0; }

// Argument (index << 16) + value: build it as (index << 16) | (value & 0xFFFF).
intptr_t tts_set_variable(tts_context *ctx, intptr_t argument) {
  const uint32_t a = static_cast<uint32_t>(argument);
  const uint32_t index = a >> 16;
  if (index > 9) return -1;
  ctx->var_preset[index] = static_cast<int16_t>(a & 0xFFFF);
  return 0;
}

intptr_t tts_set_mark_char(tts_context *ctx, intptr_t c) {
  if (c == kQuery) return static_cast<int8_t>(ctx->mark_char);
  const uint8_t ch = low8(c);
  ctx->mark_char = ch == 8 || ch == 127 ? 0 : ch;
  return 0;
}

intptr_t tts_set_escape_char(tts_context *ctx, intptr_t c) {
  if (c == kQuery) return static_cast<int8_t>(ctx->escape_char);
  ctx->escape_char = low8(c);
  return 0;
}

intptr_t tts_set_output_flags(tts_context *ctx, intptr_t flags) {
  if (flags == kQuery) return ctx->output_flags;
  ctx->output_flags = low8(flags);
  return 0;
}

// Setting a callback replaces the previous one; null removes it.
template <typename Fn>
intptr_t set_callback(Fn &slot, intptr_t a) {
  slot = reinterpret_cast<Fn>(a);
  return 0;
}

intptr_t tts_set_phoneme_cb(tts_context *ctx, intptr_t a) { return set_callback(ctx->phoneme_cb, a); }
intptr_t tts_set_index_cb(tts_context *ctx, intptr_t a) { return set_callback(ctx->index_cb, a); }
intptr_t tts_set_error_cb(tts_context *ctx, intptr_t a) { return set_callback(ctx->error_cb, a); }
intptr_t tts_set_lookup_cb(tts_context *ctx, intptr_t a) { return set_callback(ctx->lookup_cb, a); }
intptr_t tts_set_langlib(tts_context *ctx, intptr_t a) { return set_callback(ctx->langlib, a); }
intptr_t tts_set_poll_cb(tts_context *ctx, intptr_t a) { return set_callback(ctx->poll_cb, a); }
intptr_t tts_set_word_cb(tts_context *ctx, intptr_t a) { return set_callback(ctx->word_cb, a); }
intptr_t tts_set_event_cb(tts_context *ctx, intptr_t a) { return set_callback(ctx->event_cb, a); }

intptr_t tts_set_user_data(tts_context *ctx, intptr_t a) {
  ctx->user = reinterpret_cast<void *>(a);
  return 0;
}

intptr_t tts_frames_left(tts_context *ctx, intptr_t) { return ctx->frames_left; }

intptr_t tts_set_poll_interval(tts_context *ctx, intptr_t a) {
  ctx->poll_interval = low16(a);
  return 0;
}

intptr_t tts_set_word_length(tts_context *ctx, intptr_t a) {
  if (a == kQuery) return ctx->word_length;
  ctx->word_length = low16(a);
  return 0;
}

intptr_t tts_param_names(tts_context *ctx, intptr_t flag) {
  ctx->frame_prefix = low16(flag);
  return reinterpret_cast<intptr_t>(ctx->name_list);
}

intptr_t tts_set_hold(tts_context *ctx, intptr_t a) {
  ctx->hold = low16(a);
  return 0;
}

// New elements carry marker number + 1, 24 bits, as two 16-bit words.
intptr_t tts_set_marker(tts_context *ctx, intptr_t marker) {
  const uint32_t m = static_cast<uint32_t>(marker) + 1;
  ctx->marker_hi = static_cast<uint16_t>((m >> 16) & 0xFF);
  ctx->marker_lo = static_cast<uint16_t>(m);
  return 0;
}

intptr_t tts_swap_rules_cmd(tts_context *, intptr_t image) {
  return tts_swap_rules(reinterpret_cast<uint8_t *>(image));
}

intptr_t tts_version(tts_context *, intptr_t) { return 101; }

intptr_t tts_init_cmd(tts_context *out, intptr_t pool_size) {
  return tts_init(reinterpret_cast<tts_context **>(out), low16(pool_size));
}

struct command_entry {
  handler fn;
  bool needs_context;  // false: the context argument is unused or is the address CMD_INIT fills
};

// Indexed by command number; number 28 is not used.
constexpr command_entry kCommands[] = {
    {tts_init_cmd, false},
    {tts_exit, true},
    {tts_reset, true},
    {tts_set_rules, true},
    {tts_set_charset, true},
    {tts_set_mode, true},
    {tts_set_voice, true},
    {tts_store_voice, true},
    {tts_set_pitch, true},
    {tts_set_aspiration, true},
    {tts_set_dynamic, true},
    {tts_nop, false},
    {tts_nop, false},
    {tts_set_variable, true},
    {tts_set_mark_char, true},
    {tts_set_escape_char, true},
    {tts_set_output_flags, true},
    {tts_set_phoneme_cb, true},
    {tts_set_index_cb, true},
    {tts_set_error_cb, true},
    {tts_set_lookup_cb, true},
    {tts_set_langlib, true},
    {tts_set_user_data, true},
    {tts_frames_left, true},
    {tts_set_poll_cb, true},
    {tts_set_poll_interval, true},
    {tts_set_word_cb, true},
    {tts_set_word_length, true},
    {nullptr, false},
    {tts_param_names, true},
    {tts_set_hold, true},
    {tts_set_event_cb, true},
    {tts_set_marker, true},
    {tts_swap_rules_cmd, false},
    {tts_version, false},
};
static_assert(sizeof kCommands / sizeof kCommands[0] == CMD_VERSION + 1);

}  // namespace

int16_t tts_clamp100(int16_t old, int16_t a) {
  int32_t level;
  switch (a) {
    case -2:
      level = old + 1;
      break;
    case -3:
      level = old - 1;
      break;
    case -4:
      level = old + 2;
      break;
    case -5:
      level = old - 2;
      break;
    case -6:
      level = old + 5;
      break;
    case -7:
      level = old - 5;
      break;
    default:
      level = a;
      break;
  }
  return static_cast<int16_t>(std::clamp(level, 0, 100));
}

int32_t tts_init(tts_context **out, int16_t pool_size) {
  if (!out) return -1;
  *out = nullptr;
  if (pool_size < 0) return -1;
  auto *ctx = static_cast<tts_context *>(core_calloc(1, sizeof(tts_context)));
  if (!ctx) return -1;
  if (pool_size > 0) {
    ctx->pool = static_cast<phoneme_element *>(core_calloc(static_cast<size_t>(pool_size), sizeof(phoneme_element)));
    if (!ctx->pool) {
      core_free(ctx);
      return -1;
    }
  }
  ctx->pool_size = pool_size;
  ctx->param_count = TTS_MAX_PARAMS;
  // The allocation is zero-filled: image, tables, callbacks, sections, poll
  // interval and hold start empty.
  std::fill(std::begin(ctx->var_preset), std::end(ctx->var_preset), int16_t{50});
  for (int32_t v = 0; v < TTS_USER_VOICES; ++v) std::copy_n(kVoiceSets, TTS_MAX_PARAMS, ctx->user_voice[v]);
  tts_reset(ctx, 0);
  *out = ctx;
  return 0;
}

intptr_t tts_ctrl(tts_context *ctx, int32_t command, intptr_t argument) {
  if (command < 0 || command > CMD_VERSION) return -1;
  const command_entry &c = kCommands[command];
  if (!c.fn || (c.needs_context && !ctx)) return -1;
  return c.fn(ctx, argument);
}
