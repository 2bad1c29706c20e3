#include "textconv.h"

#include <cstring>
#include <string>
#include <string_view>

#include "base/text.h"

int32_t CopyAnsi(char* out, const char* text, int32_t n) {
  if (!out || n <= 0) return 0;
  size_t length = text ? strnlen(text, static_cast<size_t>(n) - 1) : 0;
  if (length) std::memcpy(out, text, length);
  out[length] = 0;
  return static_cast<int32_t>(length);
}

int32_t WideLength(const WCHAR* text) {
  int32_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

int32_t AnsiLength(const char* text) { return text ? static_cast<int32_t>(std::strlen(text)) : 0; }

int32_t WideToAnsi(char* out, const WCHAR* text, int32_t size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  if (!text) return 0;
  std::string ansi = Utf16ToCp1252(std::u16string_view(text, static_cast<size_t>(WideLength(text))), nullptr);
  if (ansi.size() + 1 > static_cast<size_t>(size)) return 0;
  std::memcpy(out, ansi.c_str(), ansi.size() + 1);
  return static_cast<int32_t>(ansi.size() + 1);
}

int32_t AnsiToWide(WCHAR* out, const char* text, int32_t size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  if (!text) return 0;
  std::u16string wide = Cp1252ToUtf16(std::string_view(text));
  if (wide.size() + 1 > static_cast<size_t>(size)) return 0;
  std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  return static_cast<int32_t>(wide.size() + 1);
}
