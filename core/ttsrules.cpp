// The rule image: checking a loaded image, swapping it to machine byte order,
// binding it to a context, character classes, digraphs and input maps.
#include "ttsrules.h"

#include "contwork.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "ttsctx.h"

// ---------------------------------------------------------------------------
// Built-in tables.

const int8_t tts_class_codes[128] = {
    3,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  2,  3,  3,   // 80
    3,  2,  3,  2,  2,  2,  2,  2,  2,  3,  3,  2,  0,  3,  0,  -5,  // 90
    2,  2,  2,  2,  2,  3,  0,  0,  0,  -5, -5, 0,  0,  0,  0,  0,   // A0
    -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5,  // B0
    -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5,  // C0
    -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5,  // D0
    -5, 1,  -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5, -5,  // E0
    0,  0,  0,  0,  -5, -5, -5, 0,  0,  0,  0,  -5, -5, 0,  -5, -5,  // F0
};

const uint8_t tts_mac_table[128] = {
    0x8E, 0x8F, 0x80, 0x90, 0xA5, 0x99, 0x9A, 0xA0, 0x85, 0x83, 0x84, 0x00, 0x86, 0x87, 0x82, 0x8A,  // 80
    0x88, 0x89, 0xA1, 0x8D, 0x8C, 0x8B, 0xA4, 0xA2, 0x95, 0x93, 0x94, 0x00, 0xA3, 0x97, 0x96, 0x81,  // 90
    0x97, 0xF8, 0x00, 0x9C, 0x00, 0xF9, 0x00, 0xE1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x92, 0x9D,  // A0
    0xEC, 0xF1, 0xF3, 0xF2, 0x00, 0xE6, 0xEB, 0xE4, 0x00, 0xE3, 0x00, 0xA6, 0xA7, 0xEA, 0x91, 0x9B,  // B0
    0xA8, 0xAD, 0x00, 0xFB, 0x00, 0xF7, 0x00, 0xAE, 0xAF, 0x2C, 0x20, 0x85, 0x00, 0x00, 0xA9, 0xAA,  // C0
    0x2D, 0x2D, 0x22, 0x22, 0x27, 0x27, 0xF6, 0x00, 0x98, 0x00, 0x00, 0x00, 0x8B, 0x8C, 0x8D, 0x95,  // D0
    0x98, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA4, 0x00, 0x00, 0xA5, 0x00, 0x00, 0x00, 0xA6, 0x00,  // E0
    0x00, 0x00, 0xA7, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // F0
};

const uint8_t tts_ansi_table[128] = {
    0xB0, 0xC8, 0xAE, 0x9F, 0xAE, 0xB4, 0xB1, 0xB2, 0xB3, 0xB9, 0xBB, 0xAE, 0xC2, 0xC8, 0xC8, 0xC8,  // 80
    0xC8, 0xAE, 0xAF, 0xAE, 0xAF, 0xC4, 0x2D, 0x2D, 0xC5, 0xC9, 0xCB, 0xAF, 0xCC, 0xC8, 0xC8, 0x98,  // 90
    0x20, 0xAD, 0xBD, 0x9C, 0xCF, 0xBE, 0xDD, 0xF5, 0xF9, 0xB8, 0xA6, 0xAE, 0xAA, 0x2D, 0xA9, 0xEE,  // A0
    0xF8, 0xF1, 0xFD, 0xFC, 0x27, 0xE6, 0xF4, 0xFA, 0xF7, 0xFB, 0xA7, 0xAF, 0xAC, 0xAB, 0xF3, 0xA8,  // B0
    0x85, 0xA0, 0x83, 0xC6, 0x8E, 0x8F, 0x92, 0x80, 0x8A, 0x90, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,  // C0
    0xD0, 0xA5, 0x95, 0xA2, 0x93, 0xE4, 0x99, 0x2A, 0x9D, 0x97, 0xA3, 0x96, 0x9A, 0xEC, 0xE7, 0xE1,  // D0
    0x85, 0xA0, 0x83, 0xC6, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,  // E0
    0xD0, 0xA4, 0x95, 0xA2, 0x93, 0xE4, 0x94, 0xF6, 0x9B, 0x97, 0xA3, 0x96, 0x81, 0xEC, 0xE7, 0x98,  // F0
};

// Digraphs of 128-255 as {default variant}, {"SP"/"IT" variant}.
// clang-format off
const tts_digraph_entry tts_digraph_table[128] = {
    {{0x22, 0x43}, {0x22, 0x43}},  // 80
    {{0x7D, 0x00}, {0x3A, 0x75}},  // 81
    {{0x2F, 0x65}, {0x27, 0x65}},  // 82
    {{0x22, 0x61}, {0x22, 0x61}},  // 83
    {{0x7B, 0x00}, {0x7B, 0x00}},  // 84
    {{0x22, 0x61}, {0x27, 0x61}},  // 85
    {{0x7D, 0x00}, {0x7D, 0x00}},  // 86
    {{0x22, 0x63}, {0x22, 0x63}},  // 87
    {{0x22, 0x65}, {0x22, 0x65}},  // 88
    {{0x3A, 0x65}, {0x3A, 0x65}},  // 89
    {{0x22, 0x65}, {0x27, 0x65}},  // 8A
    {{0x3A, 0x69}, {0x3A, 0x69}},  // 8B
    {{0x22, 0x69}, {0x22, 0x69}},  // 8C
    {{0x22, 0x69}, {0x27, 0x69}},  // 8D
    {{0x5B, 0x00}, {0x5B, 0x00}},  // 8E
    {{0x5D, 0x00}, {0x5D, 0x00}},  // 8F
    {{0x2F, 0x45}, {0x27, 0x45}},  // 90
    {{0x7B, 0x00}, {0x7B, 0x00}},  // 91
    {{0x5B, 0x00}, {0x5B, 0x00}},  // 92
    {{0x22, 0x6F}, {0x22, 0x6F}},  // 93
    {{0x7C, 0x00}, {0x7C, 0x00}},  // 94
    {{0x22, 0x6F}, {0x27, 0x6F}},  // 95
    {{0x22, 0x75}, {0x22, 0x75}},  // 96
    {{0x22, 0x75}, {0x27, 0x75}},  // 97
    {{0x3A, 0x79}, {0x3A, 0x79}},  // 98
    {{0x5C, 0x00}, {0x5C, 0x00}},  // 99
    {{0x5D, 0x00}, {0x3A, 0x55}},  // 9A
    {{0x7C, 0x00}, {0x7C, 0x00}},  // 9B
    {{0x23, 0x00}, {0x23, 0x00}},  // 9C
    {{0x5C, 0x00}, {0x5C, 0x00}},  // 9D
    {{0x40, 0x50}, {0x40, 0x50}},  // 9E
    {{0, 0}, {0, 0}},  // 9F
    {{0x2F, 0x61}, {0x27, 0x61}},  // A0
    {{0x2F, 0x69}, {0x27, 0x69}},  // A1
    {{0x2F, 0x6F}, {0x27, 0x6F}},  // A2
    {{0x2F, 0x75}, {0x27, 0x75}},  // A3
    {{0x6E, 0x79}, {0x7E, 0x6E}},  // A4
    {{0x4E, 0x59}, {0x7E, 0x4E}},  // A5
    {{0x5F, 0x61}, {0x5F, 0x61}},  // A6
    {{0x5F, 0x6F}, {0x5F, 0x6F}},  // A7
    {{0x3F, 0x00}, {0x3F, 0x00}},  // A8
    {{0, 0}, {0, 0}},  // A9
    {{0, 0}, {0, 0}},  // AA
    {{0x31, 0x32}, {0x31, 0x32}},  // AB
    {{0x31, 0x34}, {0x31, 0x34}},  // AC
    {{0x21, 0x00}, {0x21, 0x00}},  // AD
    {{0x3C, 0x3C}, {0x3C, 0x3C}},  // AE
    {{0x3E, 0x3E}, {0x3E, 0x3E}},  // AF
    {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}},  // B0-B7
    {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}},  // B8-BF
    {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}},  // C0-C7
    {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}},  // C8-CF
    {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}},  // D0-D7
    {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}},  // D8-DF
    {{0, 0}, {0, 0}},  // E0
    {{0x7E, 0x00}, {0x7E, 0x00}},  // E1
    {{0, 0}, {0, 0}},  // E2
    {{0, 0}, {0, 0}},  // E3
    {{0, 0}, {0, 0}},  // E4
    {{0, 0}, {0, 0}},  // E5
    {{0, 0}, {0, 0}},  // E6
    {{0, 0}, {0, 0}},  // E7
    {{0, 0}, {0, 0}},  // E8
    {{0, 0}, {0, 0}},  // E9
    {{0, 0}, {0, 0}},  // EA
    {{0, 0}, {0, 0}},  // EB
    {{0, 0}, {0, 0}},  // EC
    {{0, 0}, {0, 0}},  // ED
    {{0, 0}, {0, 0}},  // EE
    {{0, 0}, {0, 0}},  // EF
    {{0x3D, 0x3D}, {0x3D, 0x3D}},  // F0
    {{0x2B, 0x2D}, {0x2B, 0x2D}},  // F1
    {{0x3E, 0x3D}, {0x3E, 0x3D}},  // F2
    {{0x3C, 0x3D}, {0x3C, 0x3D}},  // F3
    {{0, 0}, {0, 0}},  // F4
    {{0, 0}, {0, 0}},  // F5
    {{0, 0}, {0, 0}},  // F6
    {{0x7E, 0x7E}, {0x7E, 0x7E}},  // F7
    {{0x6F, 0x00}, {0x6F, 0x00}},  // F8
    {{0x2E, 0x00}, {0x2E, 0x00}},  // F9
    {{0x2E, 0x00}, {0x2E, 0x00}},  // FA
    {{0, 0}, {0, 0}},  // FB
    {{0, 0}, {0, 0}},  // FC
    {{0x32, 0x00}, {0x32, 0x00}},  // FD
    {{0, 0}, {0, 0}},  // FE
    {{0, 0}, {0, 0}},  // FF
};
// clang-format on

const char tts_default_param_names[24][3] = {
    "F1", "B1", "F2", "B2", "F3", "B3", "F4", "B4", "FH", "K1", "C1", "K2",
    "C2", "FN", "BN", "AK", "AC", "AH", "AN", "A0", "F0", "XX", "YY", "ZZ",
};

namespace {

// File byte order (before the swap).
uint16_t be16(const uint8_t *p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

// The six rule regions in the order the swap walks them: the header word of
// each region's start and of its end. Section 2 ends at the extended character
// block when there is one, else at the character block.
struct rule_region {
  int32_t section;
  int32_t start;
  int32_t end;
};
constexpr rule_region kRegions[6] = {
    {3, TTS_IMG_SECTION3, TTS_IMG_SECTION4}, {4, TTS_IMG_SECTION4, TTS_IMG_SECTION0},
    {0, TTS_IMG_SECTION0, TTS_IMG_SECTION1}, {1, TTS_IMG_SECTION1, TTS_IMG_SECTION5},
    {5, TTS_IMG_SECTION5, TTS_IMG_SECTION2}, {2, TTS_IMG_SECTION2, TTS_IMG_EXTENDED},
};

// Header word at byte `at`, read through `get` (file or machine byte order).
template <typename Get>
uint32_t region_end(const uint8_t *image, const rule_region &r, Get get) {
  if (r.section == 2) {
    uint32_t ext = get(image + TTS_IMG_EXTENDED);
    return ext ? ext : get(image + TTS_IMG_CHARS);
  }
  return get(image + r.end);
}

}  // namespace

// ---------------------------------------------------------------------------
// Checking an image in file byte order.
//
// Each step reads only bytes that earlier steps proved to lie inside the
// image, and records what later steps (and a rule-program decoder) rely on.

namespace {

struct rules_view {
  const uint8_t *data;
  size_t size;
  uint32_t word[16];        // header words
  size_t entries;           // n: entries of each parameter array
  uint16_t params;          // parameter count
  uint16_t names;           // name count
  size_t phonemes_end;      // byte after the phoneme table's zero word
  size_t section_start[6];  // by section number; 0 when absent
  size_t section_end[6];
  size_t regions_end;  // end of the last rule region
};

int32_t check_header(rules_view &v) {
  if (v.size < TTS_IMG_PARAMS) return TTS_RULES_TOO_SMALL;
  for (int32_t i = 0; i < 16; ++i) v.word[i] = tts_read32_stored(v.data + 4 * i);
  const int32_t offsets[] = {TTS_IMG_LEXICON,  TTS_IMG_SECTION3, TTS_IMG_SECTION4, TTS_IMG_PHONEMES, TTS_IMG_SECTION0,
                             TTS_IMG_SECTION1, TTS_IMG_SECTION5, TTS_IMG_SECTION2, TTS_IMG_CHARS,    TTS_IMG_EXTENDED};
  for (int32_t at : offsets)
    if (v.word[at / 4] > v.size) return TTS_RULES_OFFSET_RANGE;
  const int32_t required[] = {TTS_IMG_PHONEMES, TTS_IMG_SECTION0, TTS_IMG_SECTION1, TTS_IMG_SECTION2, TTS_IMG_CHARS};
  for (int32_t at : required)
    if (v.word[at / 4] == 0) return TTS_RULES_MISSING;
  return TTS_RULES_OK;
}

int32_t check_params(rules_view &v) {
  const uint32_t table_end = v.word[TTS_IMG_PHONEMES / 4];
  if (table_end < TTS_IMG_PARAMS) return TTS_RULES_PARAM_TABLE;
  v.entries = (table_end - TTS_IMG_PARAMS) / 8;
  v.names = be16(v.data + TTS_IMG_NAME_COUNT) / 2;
  v.params = be16(v.data + TTS_IMG_PARAM_COUNT) / 2;
  // Entry k of each array belongs to parameter count - k, entry 0 to none.
  if (v.params > TTS_MAX_PARAMS || v.params + 1u > v.entries) return TTS_RULES_TOO_MANY_PARAMS;
  if (v.params < TTS_MIN_PARAMS) return TTS_RULES_TOO_FEW_PARAMS;
  // Names are read from entry count - 1 down to entry 1.
  if (v.names > TTS_MAX_NAMES || v.names > v.entries) return TTS_RULES_TOO_MANY_NAMES;
  const uint8_t *base = v.data + TTS_IMG_PARAMS + 6 * v.entries;
  // The link's base value b names parameter count - b / 2 and reads that
  // parameter's image base value from entry b / 2, so b / 2 runs from 1 to count.
  const int16_t link = static_cast<int16_t>(be16(base + 2 * (v.params - TTS_LINK_PARAM)));
  if (link < 2 || link / 2 > v.params) return TTS_RULES_LINK_PARAM;
  return TTS_RULES_OK;
}

int32_t check_phonemes(rules_view &v) {
  const size_t table = v.word[TTS_IMG_PHONEMES / 4];
  for (size_t at = table;;) {
    if (v.size - at < 2) return TTS_RULES_PHONEME_RANGE;
    const uint16_t length = be16(v.data + at);
    if (length == 0) {
      v.phonemes_end = at + 2;
      return TTS_RULES_OK;
    }
    if (length % 2 || length < TTS_PHONEME_MIN) return TTS_RULES_PHONEME_RECORD;
    // Elements hold a record's offset as a signed 16-bit code.
    if (at - table > INT16_MAX) return TTS_RULES_PHONEME_TOO_LARGE;
    if (v.size - at < length) return TTS_RULES_PHONEME_RANGE;
    at += length;
  }
}

// Every region is swapped as 16-bit words, after the phoneme table and
// before the character blocks, each exactly once: regions must be ordered,
// must not overlap, and must start and end on even offsets.
int32_t check_regions(rules_view &v) {
  size_t prev_end = v.phonemes_end;
  for (const rule_region &r : kRegions) {
    const size_t start = v.word[r.start / 4];
    if (start == 0) continue;
    const size_t end = region_end(v.data, r, tts_read32_stored);
    if (end == 0) return TTS_RULES_REGION_NO_END;
    if (start < prev_end || end < start) return TTS_RULES_REGION_ORDER;
    if (start % 2 || end % 2) return TTS_RULES_ODD_OFFSET;
    v.section_start[r.section] = start;
    v.section_end[r.section] = end;
    prev_end = end;
  }
  v.regions_end = prev_end;
  return TTS_RULES_OK;
}

int32_t check_blocks(rules_view &v) {
  const size_t ext = v.word[TTS_IMG_EXTENDED / 4];
  const size_t chars = v.word[TTS_IMG_CHARS / 4];
  if (ext) {
    if (v.size - ext < TTS_EXT_SIZE) return TTS_RULES_BLOCK_RANGE;
    if (chars < ext + TTS_EXT_SIZE) return TTS_RULES_REGION_ORDER;
  }
  if (v.size - chars < TTS_CHARS_RUNS) return TTS_RULES_BLOCK_RANGE;
  return TTS_RULES_OK;
}

// Skips one string of 2-byte units (it ends with the first unit whose second
// byte is 0); false when it runs off the image.
bool skip_units(const rules_view &v, size_t &at) {
  for (;;) {
    if (v.size - at < 2) return false;
    const uint8_t second = v.data[at + 1];
    at += 2;
    if (second == 0) return true;
  }
}

int32_t check_runs(const rules_view &v) {
  const size_t chars = v.word[TTS_IMG_CHARS / 4];
  for (int32_t x = 0; x < 128; ++x) {
    size_t at = chars + TTS_CHARS_RUNS + be16(v.data + chars + TTS_CHARS_INDEX + 2 * x);
    for (;;) {
      if (at >= v.size) return TTS_RULES_LEXICON_RUN;
      if (v.data[at] == 0x7F) break;
      if (!skip_units(v, at) || !skip_units(v, at)) return TTS_RULES_LEXICON_RUN;
    }
  }
  return TTS_RULES_OK;
}

// Block form: a 32-bit length, then entries "word \0 transcription 0x7F"
// that fill the block exactly. It is byte data and must not lie in a region
// that the swap changes.
//
// So the block's bytes 0 and 0x7F (the marks) must alternate, 0 first, and
// the block must end with a 0x7F (or hold no entry). The marks are found
// eight bytes at a time.
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;

// 0x80 in every byte of x that is 0, and 0 in every other byte (exact: no
// carry crosses a byte).
uint64_t zero_bytes(uint64_t x) { return ~(((x & kLow7) + kLow7) | x | kLow7); }

#if defined(__x86_64__) && defined(__GNUC__)
// Paths for processors with AVX2, chosen at run time.
#define TTS_AVX2_PATHS 1

__attribute__((target("avx2"))) inline uint64_t byte_bits(__m256i x) {
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(x)));
}

// The marks of 64 bytes at a time with AVX2, their running parity by one
// carry-less multiplication (by all ones: each bit becomes the exclusive or
// of the bits up to it). Moves p to the last 63 bytes or fewer; false at a
// fault.

__attribute__((target("avx2,pclmul"))) bool block_marks_avx2(const uint8_t *&p, const uint8_t *end, uint64_t &odd) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i seven_f = _mm256_set1_epi8(0x7F);
  const __m128i ones = _mm_set1_epi8(-1);
  for (; end - p >= 64; p += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
    const uint64_t zeros = byte_bits(_mm256_cmpeq_epi8(a, zero)) | byte_bits(_mm256_cmpeq_epi8(b, zero)) << 32;
    const uint64_t marks =
        zeros | byte_bits(_mm256_cmpeq_epi8(a, seven_f)) | byte_bits(_mm256_cmpeq_epi8(b, seven_f)) << 32;
    const auto parity = static_cast<uint64_t>(
        _mm_cvtsi128_si64(_mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<int64_t>(marks)), ones, 0)));
    if (zeros != (marks & (parity ^ odd))) return false;
    odd ^= 0 - (parity >> 63);
  }
  return true;
}
#endif

int32_t check_block_lexicon(const rules_view &v) {
  const size_t block = v.word[TTS_IMG_LEXICON / 4];
  if (block < v.regions_end || v.size - block < 4) return TTS_RULES_LEXICON_BLOCK;
  const size_t length = tts_read32_stored(v.data + block);
  if (length < 4 || length > v.size - block) return TTS_RULES_LEXICON_BLOCK;
  const uint8_t *p = v.data + block + 4;
  const uint8_t *end = v.data + block + length;
  if (p == end) return TTS_RULES_OK;
  if (end[-1] != 0x7F) return TTS_RULES_LEXICON_BLOCK;
  bool want_zero = true;  // the next mark ends a word (0) or a transcription (0x7F)
  auto mark = [&want_zero](uint8_t c) {
    if ((c == 0) != want_zero) return false;
    want_zero = !want_zero;
    return true;
  };
  if constexpr (std::endian::native == std::endian::little) {
    // In each stretch the marks must be 0, 0x7F, 0, ... from the first one
    // on (or 0x7F, 0, ... when a word is open): the marks at even places
    // counted from the stretch's start are the 0s. The running parity of
    // the marks (a prefix exclusive or over the bytes) gives each mark's
    // place without a branch per mark.
    uint64_t odd = 0;  // all ones when an odd number of marks came before: a word is open
#if defined(TTS_AVX2_PATHS)
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul") && !block_marks_avx2(p, end, odd))
      return TTS_RULES_LEXICON_BLOCK;
#endif
#if defined(__SSE2__)
    // The same, sixty-four bytes at a time: one bit per byte.
    const __m128i zero = _mm_setzero_si128();
    const __m128i seven_f = _mm_set1_epi8(0x7F);
    for (; end - p >= 64; p += 64) {
      uint64_t zeros = 0;
      uint64_t sevens = 0;
      for (int32_t k = 0; k < 4; ++k) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
        zeros |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, zero)))) << 16 * k;
        sevens |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, seven_f)))) << 16 * k;
      }
      const uint64_t marks = zeros | sevens;
      uint64_t parity = marks;
      parity ^= parity << 1;
      parity ^= parity << 2;
      parity ^= parity << 4;
      parity ^= parity << 8;
      parity ^= parity << 16;
      parity ^= parity << 32;
      if (zeros != (marks & (parity ^ odd))) return TTS_RULES_LEXICON_BLOCK;
      odd ^= 0 - (parity >> 63);
    }
#endif
    for (; end - p >= 8; p += 8) {
      uint64_t x;
      std::memcpy(&x, p, 8);
      const uint64_t zeros = zero_bytes(x);
      const uint64_t marks = zeros | zero_bytes(x ^ kLow7);
      uint64_t parity = marks;  // at each byte: marks up to and including it, odd or even
      parity ^= parity << 8;
      parity ^= parity << 16;
      parity ^= parity << 32;
      if (zeros != (marks & (parity ^ odd))) return TTS_RULES_LEXICON_BLOCK;
      odd ^= 0 - (parity >> 63);
    }
    want_zero = odd == 0;
  }
  for (; p < end; ++p)
    if ((*p == 0 || *p == 0x7F) && !mark(*p)) return TTS_RULES_LEXICON_BLOCK;
  // The last mark is the block's last byte, a 0x7F: every entry is whole.
  return want_zero ? TTS_RULES_OK : TTS_RULES_LEXICON_BLOCK;
}

int32_t check_lexicon(rules_view &v) { return v.word[TTS_IMG_LEXICON / 4] ? check_block_lexicon(v) : check_runs(v); }

// The steps in order; the first fault ends the check. A step that decodes
// the rule programs belongs last, when the section bounds are known.
using check_step = int32_t (*)(rules_view &);
// Decodes every rule section once: defined opcodes, rule and pattern lengths
// inside the section, replace codes naming phoneme records, a final CW_END.
int32_t check_programs(rules_view &v) {
  const size_t table = v.word[TTS_IMG_PHONEMES / 4];
  for (int s = 0; s < 6; ++s) {
    const size_t start = v.section_start[s];
    if (start == 0) continue;
    if (cw_check_section(v.data + start, v.section_end[s] - start, v.data + table, v.phonemes_end - table, nullptr) !=
        0)
      return TTS_RULES_PROGRAM;
  }
  return TTS_RULES_OK;
}

constexpr check_step kCheckSteps[] = {check_header, check_params,  check_phonemes, check_regions,
                                      check_blocks, check_lexicon, check_programs};

}  // namespace

int32_t tts_check_rules(const uint8_t *image, size_t size) {
  if (!image) return TTS_RULES_TOO_SMALL;
  rules_view v{};
  v.data = image;
  v.size = size;
  for (check_step step : kCheckSteps) {
    const int32_t fault = step(v);
    if (fault != TTS_RULES_OK) return fault;
  }
  return TTS_RULES_OK;
}

// ---------------------------------------------------------------------------
// Swap.

#if defined(TTS_AVX2_PATHS)
// Thirty-two bytes at a time, each 16-bit lane turned round by one byte
// shuffle; returns the bytes done.
__attribute__((target("avx2"))) size_t swap16_avx2(uint8_t *area, size_t n) {
  const __m256i turn = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6, 9,
                                        8, 11, 10, 13, 12, 15, 14);
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i *at = reinterpret_cast<__m256i *>(area + i);
    _mm256_storeu_si256(at, _mm256_shuffle_epi8(_mm256_loadu_si256(at), turn));
  }
  return i;
}
#endif

void tts_swap16(uint8_t *area, size_t n) {
  // Eight bytes at a time: the even bytes move up, the odd ones down (the
  // same in either machine byte order).
  constexpr uint64_t kEven = 0x00FF00FF00FF00FFull;
  size_t i = 0;
#if defined(TTS_AVX2_PATHS)
  if (n >= 256 && __builtin_cpu_supports("avx2")) i = swap16_avx2(area, n);
#endif
#if defined(__SSE2__)
  // Sixteen bytes at a time: each 16-bit lane turned round.
  for (; i + 16 <= n; i += 16) {
    __m128i *at = reinterpret_cast<__m128i *>(area + i);
    const __m128i x = _mm_loadu_si128(at);
    _mm_storeu_si128(at, _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8)));
  }
#endif
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    std::memcpy(&x, area + i, 8);
    x = ((x & kEven) << 8) | ((x >> 8) & kEven);
    std::memcpy(area + i, &x, 8);
  }
  for (; i < n; i += 2) {
    const uint8_t t = area[i];
    area[i] = area[i + 1];
    area[i + 1] = t;
  }
}

void tts_swap32(uint8_t *area, size_t n) {
  for (size_t i = 0; i < n; i += 4) {
    uint8_t t[2] = {area[i], area[i + 1]};
    area[i] = area[i + 2];
    area[i + 1] = area[i + 3];
    area[i + 2] = t[0];
    area[i + 3] = t[1];
  }
}

int32_t tts_swap_rules(uint8_t *image) {
  if (!image) return -1;
  if constexpr (std::endian::native == std::endian::big) return 0;
  // Header words: halves exchanged, then the bytes within each half.
  tts_swap32(image, TTS_IMG_HEADER_WORDS);
  tts_swap16(image, TTS_IMG_HEADER_WORDS);
  tts_swap16(image + TTS_IMG_NAME_COUNT, 6);
  // Parameter table: the three value arrays; the names stay characters.
  const uint32_t phonemes = tts_read32(image + TTS_IMG_PHONEMES);
  const size_t n = phonemes >= TTS_IMG_PARAMS ? (phonemes - TTS_IMG_PARAMS) / 8 : 0;
  tts_swap16(image + TTS_IMG_PARAMS + 2 * n, 6 * n);
  // Phoneme records, each by its own length, up to the zero length word.
  for (uint8_t *rec = image + phonemes;;) {
    tts_swap16(rec, 2);
    const uint16_t length = tts_read16(rec);
    if (length == 0) break;
    if (length > 2) tts_swap16(rec + 2, length - 2u);
    rec += length;
  }
  for (const rule_region &r : kRegions) {
    const uint32_t start = tts_read32(image + r.start);
    const uint32_t end = region_end(image, r, tts_read32);
    if (start != 0 && end >= start) tts_swap16(image + start, end - start);
  }
  if (tts_read32(image + TTS_IMG_LEXICON) == 0)
    tts_swap16(image + tts_read32(image + TTS_IMG_CHARS) + TTS_CHARS_INDEX, 256);
  return 0;
}

// ---------------------------------------------------------------------------
// Binding.

int32_t tts_bind_rules(tts_context *ctx, const uint8_t *image) {
  if (!image) return -1;
  if (image[TTS_IMG_LANGUAGE] == 'X' && image[TTS_IMG_LANGUAGE + 1] == 'X') return -1;
  const int16_t names = static_cast<int16_t>(tts_read16(image + TTS_IMG_NAME_COUNT) / 2);
  const int16_t params = static_cast<int16_t>(tts_read16(image + TTS_IMG_PARAM_COUNT) / 2);
  // The context's per-parameter arrays and name list hold 32 entries.
  if (params > TTS_MAX_PARAMS || names > TTS_MAX_NAMES) return -1;

  ctx->langlib = nullptr;
  ctx->image = image;
  ctx->name_count = names;
  ctx->param_count = params;

  const uint32_t phonemes = tts_read32(image + TTS_IMG_PHONEMES);
  const size_t n = phonemes >= TTS_IMG_PARAMS ? (phonemes - TTS_IMG_PARAMS) / 8 : 0;
  const uint8_t *table = image + TTS_IMG_PARAMS;
  ctx->param_names = table;
  ctx->param_type = reinterpret_cast<const int16_t *>(table + 2 * n);
  ctx->param_rate = reinterpret_cast<const int16_t *>(table + 4 * n);
  ctx->param_base = reinterpret_cast<const int16_t *>(table + 6 * n);

  // Name list: -(m + 1), a blank entry, then the image's names from entry
  // m - 1 down to entry 1 when they are printable, else the default names.
  // Each entry holds its name's first letter in the high byte, the form the
  // synthesizer searches for names.
  auto name_word = [](const uint8_t *c) { return static_cast<uint16_t>(c[0] << 8 | c[1]); };
  std::memset(ctx->name_list, 0, sizeof ctx->name_list);
  ctx->name_list[0] = static_cast<uint16_t>(~names);
  ctx->name_list[1] = 0x2020;
  if (table[2] > 32 && table[3] > 32) {
    for (int32_t k = names - 1, i = 2; k >= 1; --k, ++i) ctx->name_list[i] = name_word(table + 2 * k);
  } else {
    for (int32_t i = 0; i < 24; ++i)
      ctx->name_list[2 + i] = name_word(reinterpret_cast<const uint8_t *>(tts_default_param_names[i]));
  }

  ctx->phoneme_table = image + phonemes;
  for (const uint8_t *&s : ctx->section) s = nullptr;
  auto at = [image](int32_t word) -> const uint8_t * {
    const uint32_t off = tts_read32(image + word);
    return off ? image + off : nullptr;
  };
  ctx->section[0] = image + tts_read32(image + TTS_IMG_SECTION0);
  ctx->section[1] = image + tts_read32(image + TTS_IMG_SECTION1);
  ctx->section[2] = image + tts_read32(image + TTS_IMG_SECTION2);
  ctx->section[3] = at(TTS_IMG_SECTION3);
  ctx->section[4] = at(TTS_IMG_SECTION4);
  ctx->section[5] = at(TTS_IMG_SECTION5);

  const uint8_t *chars = image + tts_read32(image + TTS_IMG_CHARS);
  ctx->ext_block = at(TTS_IMG_EXTENDED);
  ctx->class_source = ctx->ext_block ? ctx->ext_block : chars;
  if (const uint8_t *lexicon = at(TTS_IMG_LEXICON)) {
    ctx->lex_index = nullptr;
    ctx->lex_entries = lexicon;
  } else {
    ctx->lex_index = chars + TTS_CHARS_INDEX;
    ctx->lex_entries = chars + TTS_CHARS_RUNS;
  }
  tts_build_classes(ctx);
  return 0;
}

// ---------------------------------------------------------------------------
// Character classes.

namespace {

uint16_t class_word(int8_t code, int32_t x) {
  switch (code) {
    case -6:
      return 0x0008;
    case -5:
      return 0x0001;
    case -4:
      return 0x0020;
    case -3:
      return 0x0040;
    case -2:
      return 0x0010;
    case -1:
      return 0x0080;
    case 0:
      return 0x0100;
    case 1:
      return 0x0200;
    case 2:
      return 0x0600;
    case 3:
      return 0x0A00;
    case 4:
      return 0x1020;
    case 5:
      return 0x2100;
    default:
      if (x >= 'a' && x <= '}') return 0x0600;
      if (x >= 'A' && x <= ']') return 0x0A00;
      return 0x0200;
  }
}

uint16_t fixed_bits(int32_t x) {
  switch (x) {
    case 9:
    case 32:
      return 0x0002;  // blank
    case 23:
    case '.':
      return 0x0010;  // terminator (23: end of text)
    case 10:
    case 12:
    case 13:
      return 0x0004;  // line end
    default:
      return 0;
  }
}

}  // namespace

void tts_build_classes(tts_context *ctx) {
  // With an extended block it is the class-code source of both halves.
  const uint8_t *ext = ctx->ext_block;
  const uint8_t *low = ext ? ext + TTS_EXT_CODES_LO : ctx->class_source;
  for (int32_t x = 0; x < 256; ++x) {
    int8_t code = 6;  // no source: the default letter classes
    if (x < 128) {
      if (low) code = static_cast<int8_t>(low[x]);
    } else {
      code = ext ? static_cast<int8_t>(ext[TTS_EXT_CODES_HI + x - 128]) : tts_class_codes[x - 128];
    }
    ctx->char_class[x] = static_cast<uint16_t>(class_word(code, x) | fixed_bits(x));
  }
}

uint8_t tts_map_char(const tts_context *ctx, uint8_t x) {
  if (x < 128) return x;
  if (ctx->charset & 1) return tts_mac_table[x - 128];
  if (ctx->charset & 2) return tts_ansi_table[x - 128];
  return x;
}

uint16_t tts_class(const tts_context *ctx, uint8_t x) { return ctx->char_class[tts_map_char(ctx, x)]; }

uint8_t tts_digraph(const tts_context *ctx, uint8_t y) {
  const int32_t second = y < 128;
  const int32_t x = second ? y + 128 : y;
  if (ctx->ext_block) return ctx->ext_block[2 * (x - 128) + second];
  const tts_digraph_entry &d = tts_digraph_table[x - 128];
  const uint8_t *lang = ctx->image ? ctx->image + TTS_IMG_LANGUAGE : nullptr;
  auto is = [lang](const char *code) { return lang && lang[0] == code[0] && lang[1] == code[1]; };
  bool spit = is("SP") || is("IT");
  if (is("FR")) spit = x == 0x81 || x == 0x9A;  // French writes only these two as Spanish does
  return spit ? d.spit[second] : d.normal[second];
}
