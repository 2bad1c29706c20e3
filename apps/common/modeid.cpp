/*
 * Turns a mode identifier into text and back, keeps that text in the registry and builds the
 * criteria for a mode search. ModeCriteria accepts what the two readers return: their empty string
 * on failure doesn't parse, so it leads to the default criteria.
 */
#include "modeid.h"

#include <cstring>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads up to `width` digits at `pos`, stopping at the first non-digit.
DWORD HexField(std::string_view text, size_t pos, size_t width) {
  DWORD value = 0;
  for (size_t i = 0; i < width; ++i) {
    const int d = HexDigit(text[pos + i]);
    // "1G23" read with width 4 gives 1: a bad digit shortens its field and doesn't fail the parse.
    if (d < 0) break;
    value = (value << 4) | static_cast<DWORD>(d);
  }
  return value;
}

void CopyText(char* field, size_t size, const char* text) {
  std::strncpy(field, text, size - 1);
  field[size - 1] = '\0';
}

}  // namespace

std::string ModeIdFormat(const GUID& id) { return GuidFormat(id); }

bool ModeIdParse(std::string_view text, GUID* id) {
  // Only the length is checked; the braces and dashes are skipped unread.
  if (text.size() != kGuidTextLength || id == nullptr) return false;
  GUID g{};
  g.Data1 = HexField(text, 1, 8);
  g.Data2 = static_cast<WORD>(HexField(text, 10, 4));
  g.Data3 = static_cast<WORD>(HexField(text, 15, 4));
  // Two bytes, a dash at 24, then the other six.
  static constexpr size_t kBytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<BYTE>(HexField(text, kBytePos[i], 2));
  *id = g;
  return true;
}

std::string ModeIdRead(HKEY key) {
  char buffer[kModeIdBufferSize] = {};
  DWORD type = 0;
  DWORD size = sizeof buffer;
  if (RegQueryValueExA(key, "ModeID", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS) {
    return {};
  }
  if (type != REG_SZ) return {};
  // ModeIdWrite stores the text without its terminator, so the scan is bounded by the stored size.
  return std::string(buffer, strnlen(buffer, std::min<size_t>(size, sizeof buffer)));
}

std::string ModeIdReadKey(const char* subKey) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  std::string text = ModeIdRead(key);
  RegCloseKey(key);
  return text;
}

LONG ModeIdWrite(HKEY key, const GUID& id) {
  const std::string text = ModeIdFormat(id);
  return RegSetValueExA(key, "ModeID", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size()));
}

bool IsOwnProduct(const TTSMODEINFOA& mode) {
  // The bound is the field's size, so a name that fills it without a terminator isn't read past
  // its end.
  return strncmp(mode.szProductName, kProductName, sizeof mode.szProductName) == 0;
}

void ModeCriteria(ClientProgram program, std::string_view storedModeId, TTSMODEINFOA* criteria, TTSMODEINFORANK* rank) {
  std::memset(criteria, 0, sizeof *criteria);
  std::memset(rank, 0, sizeof *rank);
  rank->dwEngineID = 1000;
  rank->dwProductName = 500;
  rank->dwModeID = 100;
  rank->dwGender = 10;
  rank->dwAge = 10;
  GUID id{};
  // A stored identifier replaces the gender and age defaults; the applet adds the engine's
  // identifier to it, other programs the product name.
  if (ModeIdParse(storedModeId, &id)) {
    criteria->gModeID = id;
    if (program == ClientProgram::Applet) {
      criteria->gEngineID = CLSID_PrlEngine;
    } else {
      CopyText(criteria->szProductName, sizeof criteria->szProductName, kProductName);
    }
    return;
  }
  criteria->gEngineID = CLSID_PrlEngine;
  CopyText(criteria->szProductName, sizeof criteria->szProductName, kProductName);
  criteria->wGender = GENDER_MALE;
  criteria->wAge = TTSAGE_ADULT;
}
