// The synthesis core's command interface.
//
// Every caller reaches the core through tts_ctrl() and the handful of
// per-character and output-side operations declared in their own headers
// (tpc_put_char, the opb_ batch operations, synt_ctrl/synt_generate).
// A context is opaque to callers. The core allocates only through the two
// functions the host supplies, core_calloc and core_free, and keeps no
// mutable globals: every piece of state lives in a context.
#pragma once

#include <cstddef>
#include <cstdint>

struct tts_context;

// Supplied by the host (the engine runtime, or a test's allocator).
// core_calloc returns zero-filled memory or null.
void *core_calloc(size_t count, size_t size);
void core_free(void *block);

// Callback types. Each receives the user data of CMD_USER_DATA first.
using tts_phoneme_cb = void (*)(void *user, const char *text);
using tts_index_cb = void (*)(void *user, const char *mark);
using tts_error_cb = void (*)(void *user, int32_t status);
using tts_lookup_cb = int16_t (*)(void *user, const char *word, const char **replacement);
using tts_langlib_fn = const char *(*)(void *user, const char *symbols, int32_t zero);
using tts_poll_cb = void (*)(void *user);
using tts_word_cb = void (*)(void *user, int32_t length);
using tts_event_cb = void (*)(void *user, int32_t marker);

// Command numbers of tts_ctrl.
enum : int32_t {
  CMD_INIT = 0,
  CMD_EXIT = 1,
  CMD_RESET = 2,
  CMD_RULES = 3,
  CMD_CHARSET = 4,
  CMD_MODE = 5,
  CMD_VOICE = 6,
  CMD_STORE_VOICE = 7,
  CMD_PITCH = 8,
  CMD_ASPIRATION = 9,
  CMD_DYNAMIC = 10,
  CMD_NOP_11 = 11,
  CMD_NOP_12 = 12,
  CMD_VARIABLE = 13,
  CMD_MARK_CHAR = 14,
  CMD_ESCAPE_CHAR = 15,
  CMD_OUTPUT_FLAGS = 16,
  CMD_PHONEME_CB = 17,
  CMD_INDEX_CB = 18,
  CMD_ERROR_CB = 19,
  CMD_LOOKUP_CB = 20,
  CMD_LANGLIB = 21,
  CMD_USER_DATA = 22,
  CMD_FRAMES_LEFT = 23,
  CMD_POLL_CB = 24,
  CMD_POLL_INTERVAL = 25,
  CMD_WORD_CB = 26,
  CMD_WORD_LENGTH = 27,
  CMD_PARAM_NAMES = 29,
  CMD_HOLD = 30,
  CMD_EVENT_CB = 31,
  CMD_MARKER = 32,
  CMD_SWAP_RULES = 33,
  CMD_VERSION = 34,
};

// Runs one command. The argument is an integer, a pointer or a callback,
// as the command takes it; pointer results (CMD_RULES -1, CMD_PARAM_NAMES)
// come back in the same width. For CMD_INIT, ctx is the address of a
// tts_context* that receives the new context (see tts_init).
intptr_t tts_ctrl(tts_context *ctx, int32_t command, intptr_t argument);

// Typed form of CMD_INIT: creates a context with a pool of `pool_size`
// elements; 0, or -1 when an allocation fails (nothing is handed out).
int32_t tts_init(tts_context **out, int16_t pool_size);

// Faults that tts_check_rules names, the first one found. 0 is a sound image.
enum : int32_t {
  TTS_RULES_OK = 0,
  TTS_RULES_TOO_SMALL = -1,           // no image, or shorter than its 112-byte header
  TTS_RULES_OFFSET_RANGE = -2,        // a header offset past the end of the image
  TTS_RULES_MISSING = -3,             // phoneme table, section 0, 1 or 2, or character block absent
  TTS_RULES_PARAM_TABLE = -4,         // the phoneme table starts inside the header
  TTS_RULES_TOO_MANY_PARAMS = -5,     // more than 32 parameters, or more than the table holds
  TTS_RULES_TOO_FEW_PARAMS = -6,      // fewer than 26 parameters
  TTS_RULES_TOO_MANY_NAMES = -7,      // more than 31 names, or more than the table holds
  TTS_RULES_LINK_PARAM = -8,          // parameter 4's base value names no parameter
  TTS_RULES_PHONEME_RECORD = -9,      // a phoneme record of odd length or shorter than 12 bytes
  TTS_RULES_PHONEME_RANGE = -10,      // the phoneme table runs off the image
  TTS_RULES_PHONEME_TOO_LARGE = -11,  // a record beyond the reach of a 16-bit phoneme code
  TTS_RULES_REGION_NO_END = -12,      // a rule section whose region has no end offset
  TTS_RULES_REGION_ORDER = -13,       // regions out of order or overlapping
  TTS_RULES_ODD_OFFSET = -14,         // a rule region that starts or ends on an odd offset
  TTS_RULES_BLOCK_RANGE = -15,        // the character or extended character block runs off the image
  TTS_RULES_LEXICON_RUN = -16,        // a first-letter run that leaves the image or has no 0x7F end
  TTS_RULES_LEXICON_BLOCK = -17,      // a lexicon block that runs off the image or is malformed
  TTS_RULES_PROGRAM = -18,            // a rule section that does not decode
};

// Checks a loaded rule image, still in file byte order, before it is swapped
// with CMD_SWAP_RULES: every offset, table and region the swap, the binding
// and the lexicon search use must lie inside the `size` bytes. Returns
// TTS_RULES_OK or the first fault. An image it accepts can be swapped and
// bound without any read or write leaving it.
int32_t tts_check_rules(const uint8_t *image, size_t size);

// A 0-100 level after argument `a`: the step codes -2..-7 give old + 1,
// old - 1, old + 2, old - 2, old + 5, old - 5; any other value is the new
// level. The result is clamped to 0..100.
int16_t tts_clamp100(int16_t old, int16_t a);
