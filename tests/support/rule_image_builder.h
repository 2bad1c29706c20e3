// Builds small rule images in file byte order (big-endian) for tests, laid
// out as the language compiler lays them out: header, parameter table,
// phoneme table, rule sections 3, 4, 0, 1, 5, 2, then the extended character
// block or the character block.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct TestPhoneme {
  std::string symbol;  // one or two characters
  uint32_t features = 0;
  uint32_t mask = 0;
  std::vector<uint16_t> attrs;  // default attribute entries (words 6 on)
};

struct TestParam {
  std::string name;  // two characters
  int16_t type = 0;
  int16_t rate = 0;
  int16_t base = 0;
};

// Big-endian access to a built image, for tests that alter one.
void image_put16(std::vector<uint8_t> &image, size_t at, uint16_t x);
void image_put32(std::vector<uint8_t> &image, size_t at, uint32_t x);
uint16_t image_get16(const std::vector<uint8_t> &image, size_t at);
uint32_t image_get32(const std::vector<uint8_t> &image, size_t at);

// The default image is sound (the core's checker accepts it): 26 parameters,
// sections 0, 1, 2 and 5 present (empty), an empty phoneme table, no lexicon.
struct RuleImageBuilder {
  std::string lang = "EN";
  // Parameters in parameter order 0..count-1; stored reversed (entry k is
  // parameter count - k, entry 0 unused), so the table has count + 1 entries.
  std::vector<TestParam> params;
  // Name count written to bytes 106-107 (as twice the count); -1: count - 4.
  int32_t name_count = -1;
  std::vector<TestPhoneme> phonemes;
  std::array<int8_t, 128> class_codes{};                     // character block codes 0-127
  bool extended = false;                                     // emit an extended character block
  std::array<std::array<uint8_t, 2>, 128> digraphs{};        // for 128-255
  std::array<int8_t, 128> ext_codes_hi{};                    // codes for 128-255
  std::array<int8_t, 128> ext_codes_lo{};                    // codes for 0-127 used instead of class_codes
  std::vector<std::pair<std::string, std::string>> lexicon;  // word, transcription
  bool lexicon_block = false;                                // block form at header word 3, else first-letter runs
  // Rule sections 0-5 as 16-bit words; an absent optional section is left out.
  // Section 5 closes section 1's swap region and section 4 closes section 3's,
  // so leaving either out while the other is present makes an unsound image.
  std::array<std::optional<std::vector<uint16_t>>, 6> sections;

  RuleImageBuilder();
  // Appends phonemes with these symbols and no features or attributes.
  RuleImageBuilder &add_symbols(const std::vector<std::string> &symbols);
  // The image, big-endian, ready for CMD_SWAP_RULES.
  std::vector<uint8_t> build() const;
  // A whole language file: 512-byte header with `speaker` at byte 128, then the image.
  std::vector<uint8_t> file(const std::string &speaker) const;
  // Offset of phoneme i's record from the start of the phoneme table.
  int32_t phoneme_code(size_t i) const;
};

struct tts_context;

// A text context made with CMD_INIT and, when given a builder, bound to its
// image (swapped with CMD_SWAP_RULES, bound with CMD_RULES). The image lives
// as long as the context. Throws std::runtime_error when a step fails.
class TestCore {
 public:
  explicit TestCore(int16_t pool_size = 64);
  explicit TestCore(const RuleImageBuilder &builder, int16_t pool_size = 64);
  ~TestCore();
  TestCore(const TestCore &) = delete;
  TestCore &operator=(const TestCore &) = delete;

  tts_context *ctx = nullptr;
  std::vector<uint8_t> image;  // swapped, in machine byte order
};
