// The rule image: byte swap, binding to a context, character classes,
// digraphs of 8-bit letters and the core's 8-bit input maps.
//
// A rule image is used in place: after tts_swap_rules() every 16-bit and
// 32-bit field is in machine byte order, and binding copies pointers into
// the context. Text data (language code, names, class codes, lexica, the
// extended character block) is never swapped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct tts_context;

// Byte offsets of the image header's fields.
enum : int32_t {
  TTS_IMG_LEXICON = 12,       // word 3: core lexicon block, 0 = runs in the character block
  TTS_IMG_SECTION3 = 20,      // word 5: first word-split pass (optional)
  TTS_IMG_SECTION4 = 24,      // word 6: second word-split pass (optional)
  TTS_IMG_PHONEMES = 32,      // word 8: phoneme table, end of the parameter table
  TTS_IMG_SECTION0 = 36,      // word 9: letter-to-sound rules
  TTS_IMG_SECTION1 = 40,      // word 10: token rules
  TTS_IMG_SECTION5 = 44,      // word 11: rules before the phrase rules (optional)
  TTS_IMG_SECTION2 = 48,      // word 12: phrase rules
  TTS_IMG_CHARS = 52,         // word 13: character block
  TTS_IMG_EXTENDED = 56,      // word 14: extended character block (optional)
  TTS_IMG_HEADER_WORDS = 64,  // bytes of the sixteen 32-bit header words
  TTS_IMG_LANGUAGE = 64,      // two ASCII letters
  TTS_IMG_NAME_COUNT = 106,   // 16-bit: twice the number of parameter names
  TTS_IMG_PARAM_COUNT = 110,  // 16-bit: twice the number of parameters
  TTS_IMG_PARAMS = 112,       // parameter table
  TTS_CHARS_INDEX = 128,      // first-letter index inside the character block
  TTS_CHARS_RUNS = 384,       // lexicon runs inside the character block
  TTS_EXT_CODES_HI = 256,     // extended block: class codes of 128-255
  TTS_EXT_CODES_LO = 384,     // extended block: class codes of 0-127
  TTS_EXT_SIZE = 512,
  TTS_PHONEME_MIN = 12,  // smallest phoneme record: length, key, features, mask
  TTS_LINK_PARAM = 4,    // parameter whose base value names another parameter
  TTS_MIN_PARAMS = 26,   // the output stage addresses parameters 0 to 25
};

// Reads a 16-bit or 32-bit field of a swapped image (machine byte order, any alignment).
inline uint16_t tts_read16(const uint8_t *p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline uint32_t tts_read32(const uint8_t *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Reads a 32-bit field of an image as stored, before the swap (high byte first).
inline uint32_t tts_read32_stored(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

// Built-in tables, indexed by character - 128 where they cover 128-255.
extern const int8_t tts_class_codes[128];  // class codes of 128-255 without an extended block
extern const uint8_t tts_mac_table[128];   // Mac Roman 0x80-0xFF -> code page 850, 0 = none
extern const uint8_t tts_ansi_table[128];  // Latin-1 0x80-0xFF -> code page 850, 0 = none
struct tts_digraph_entry {
  uint8_t normal[2];  // default variant
  uint8_t spit[2];    // variant of the language codes "SP" and "IT"
};
extern const tts_digraph_entry tts_digraph_table[128];  // digraphs of 128-255
extern const char tts_default_param_names[24][3];

// Swaps the bytes of each 16-bit word of n bytes (n rounded up to even).
void tts_swap16(uint8_t *area, size_t n);
// Exchanges the 16-bit halves of each 32-bit word of n bytes (n rounded up to a multiple of 4).
void tts_swap32(uint8_t *area, size_t n);
// Converts a freshly loaded image from file byte order in place; 0, or -1 for
// a null image. Apply exactly once per image, after tts_check_rules accepted it.
int32_t tts_swap_rules(uint8_t *image);
// Binds a swapped image: 0, or -1 (nothing changes) for a null image, the
// language code "XX", or more parameters or names than the context holds.
int32_t tts_bind_rules(tts_context *ctx, const uint8_t *image);
// Rebuilds the class table from the bound image's class-code sources.
void tts_build_classes(tts_context *ctx);
// Class word of an input byte of 128 or more, after the input map of the
// context's character set; bytes below 128 are looked up in the table directly.
uint16_t tts_class(const tts_context *ctx, uint8_t x);
// Maps an input byte through the Mac Roman (character set bit 0) or else the
// Latin-1 table (bit 1); bytes below 128, or with neither bit, are returned as
// they are. 0 means the byte has no character.
uint8_t tts_map_char(const tts_context *ctx, uint8_t x);
// One digraph character of an internal code x of 128 or more: y = x gives the
// first character, y = x - 128 the second; 0 = none.
uint8_t tts_digraph(const tts_context *ctx, uint8_t y);
