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
