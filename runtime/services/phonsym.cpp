// Reading and looking up the phonetic symbol file.
#include "phonsym.h"

#include <cstring>

#include "handlefile.h"
#include "textconv.h"

namespace {

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// The old map goes before the open, so a file that cannot be opened leaves the resource empty, not
// with its former symbols.
BOOL CTTSPhonSymResource::Load(const char* path) {
  m_map.RemoveAll();
  CStreamFile file;
  if (!path || !file.Open(path, FOPEN_READ | FOPEN_DENY_WRITE)) return 0;
  m_name = path;
  CRefString line;
  while (file.ReadLineText(line)) {
    const char* p = line;
    while (IsWhite(*p)) ++p;
    if (!*p) continue;
    const char* symbolEnd = p;
    while (*symbolEnd && !IsSeparator(*symbolEnd)) ++symbolEnd;
    if (!*symbolEnd) continue;  // a symbol without a text
    char text[kMaxText + 1];
    int32_t n = 0;
    // The scan starts on the separator itself and counts characters read, not kept. The line "AA
    // x y" stores "xy" under "AA": blanks and non-ASCII bytes are dropped. As n never passes
    // kMaxText, the terminator has its place.
    for (int32_t i = 0; i < kMaxText && symbolEnd[i]; ++i) {
      const unsigned char c = static_cast<unsigned char>(symbolEnd[i]);
      if (c >= 33 && c <= 126) text[n++] = static_cast<char>(c);
    }
    text[n] = 0;
    m_map.Insert(CRefString(p, static_cast<int32_t>(symbolEnd - p)), CRefString(text));
  }
  file.Close();
  return 1;
}

BOOL CTTSPhonSymResource::Lookup(const char* symbol, char* out) const {
  if (!symbol || !*symbol || !out || m_map.IsEmpty()) return 0;
  const StringMap::Node* node = m_map.Lookup(symbol);
  if (!node) return 0;
  // Load keeps at most 255 characters, so a text and its terminator fit the buffer uncut.
  CopyAnsi(out, node->value, kLookupBuffer);
  return 1;
}
