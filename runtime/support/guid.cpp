/*
 * Converts GUIDs between their binary form and the fixed 38-character text, reading and writing
 * each field at a set position.
 */
#include "guid.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The standard unsigned base-16 conversion of `count` characters at `at`.
unsigned long HexField(const char* text, int at, int count) {
  // Room for the longest field, 8 digits, and a terminator. The copy stops the conversion at the
  // field's end, since neighbouring byte pairs have no hyphen between them.
  char field[9];
  std::memcpy(field, text + at, static_cast<size_t>(count));
  field[count] = 0;
  return std::strtoul(field, nullptr, 16);
}

}  // namespace

BOOL ParseGuid(GUID& out, const char* text) {
  if (!text || std::strlen(text) != kGuidTextLength) return FALSE;
  // The step from 22 to 25 passes over the hyphen at 24.
  static constexpr int kBytePositions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  GUID g{};
  g.Data1 = static_cast<DWORD>(HexField(text, 1, 8));
  g.Data2 = static_cast<WORD>(HexField(text, 10, 4));
  g.Data3 = static_cast<WORD>(HexField(text, 15, 4));
  for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<BYTE>(HexField(text, kBytePositions[i], 2));
  out = g;
  return TRUE;
}

int32_t FormatGuid(const GUID& g, char* out) {
  std::snprintf(out, kGuidTextLength + 1, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return static_cast<int32_t>(kGuidTextLength);
}

int32_t GuidToString(const GUID& guid, char* out, DWORD size) {
  if (!out || size == 0) return 0;
  // The size must cover the terminator too: 38 is refused, 39 is enough.
  if (size < kGuidTextLength + 1) {
    out[0] = 0;
    return 0;
  }
  return FormatGuid(guid, out);
}
