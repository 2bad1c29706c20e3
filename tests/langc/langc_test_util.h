// Helpers of the language compiler tests: compiling snippets and reading
// the compiled image independently of the compiler's own reader.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "langc.h"

namespace langc_test {

// The two lines every language needs.
inline const std::string kPrelude = "language EN\nspeaker \"Alpha12 voice\"\n";

inline prl::langc::Output compile_ok(const std::string &text) {
  prl::langc::Output out = prl::langc::compile(text, "test.lang");
  EXPECT_TRUE(out.ok()) << out.error_text();
  return out;
}

inline uint16_t be16(const std::vector<uint8_t> &v, size_t at) {
  return static_cast<uint16_t>(v.at(at) << 8 | v.at(at + 1));
}
inline uint32_t be32(const std::vector<uint8_t> &v, size_t at) {
  return static_cast<uint32_t>(be16(v, at)) << 16 | be16(v, at + 2);
}

// Header word offsets of sections 0-5.
inline constexpr size_t kSectionWord[6] = {36, 40, 48, 20, 24, 44};

// The words of section s of an image, up to where the swap ends its region.
inline std::vector<uint16_t> section_words(const std::vector<uint8_t> &img, int s) {
  const uint32_t start = be32(img, kSectionWord[s]);
  uint32_t end = 0;
  switch (s) {
    case 3:
      end = be32(img, 24);
      break;
    case 4:
      end = be32(img, 36);
      break;
    case 0:
      end = be32(img, 40);
      break;
    case 1:
      end = be32(img, 44);
      break;
    case 5:
      end = be32(img, 48);
      break;
    default:
      end = be32(img, 56) ? be32(img, 56) : be32(img, 52);
      break;
  }
  std::vector<uint16_t> words;
  if (!start) return words;
  for (uint32_t i = start; i < end; i += 2) words.push_back(be16(img, i));
  return words;
}

inline std::vector<uint8_t> read_bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace langc_test
