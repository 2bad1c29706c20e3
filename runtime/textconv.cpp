#include "textconv.h"

#include <cstring>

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
