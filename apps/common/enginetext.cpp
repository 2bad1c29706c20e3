/*
 * Turns UTF-16 into Windows-1252 bytes without embedded NULs and wraps them, uncopied, for an
 * engine call.
 */
#include "enginetext.h"

#include <algorithm>

#include "base/text.h"

std::string EngineText(std::u16string_view text, size_t* replaced) {
  std::string bytes = Utf16ToCp1252(text, replaced);
  std::replace(bytes.begin(), bytes.end(), '\0', ' ');
  return bytes;
}

SDATA EngineTextData(const std::string& text) {
  return SDATA{const_cast<char*>(text.c_str()), static_cast<DWORD>(text.size() + 1)};
}
