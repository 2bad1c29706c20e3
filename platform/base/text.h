// The system code page: Windows-1252, fixed, from tables of our own (never from
// the C locale).
//
// - Every byte has a UTF-16 character: the 27 bytes of 0x80-0x9F that carry
//   typographic characters map to them, and the five bytes the code page leaves
//   undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of
//   the same number (U+0081...), so a byte string survives a round trip.
// - Upper and lower case change the letters the code page holds in both cases
//   (a-z, the accented letters of 0xC0-0xFE, and the pairs 0x8A/0x9A, 0x8C/0x9C,
//   0x8E/0x9E, 0x9F/0xFF); letters whose other case is not in the code page
//   (0xDF sharp s, 0xB5 micro sign, 0x83 f with hook) stay as they are.
// - The UTF-8 and UTF-16 helpers are for programs and tools: a character that
//   Windows-1252 cannot hold becomes '?', and the caller learns how many were
//   replaced. Malformed UTF-8 (a stray, truncated, overlong or surrogate
//   sequence) and an unpaired UTF-16 surrogate count as such characters too;
//   each malformed UTF-8 byte gives one '?', a whole non-BMP character one '?'.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/wintypes.h"

// One byte of Windows-1252 as a UTF-16 character.
WCHAR Cp1252ToUtf16(BYTE byte);

// One UTF-16 character as Windows-1252: false (and *byte untouched) when the
// code page has no byte for it.
bool Utf16ToCp1252(WCHAR ch, BYTE* byte);

BYTE Cp1252ToUpper(BYTE byte);
BYTE Cp1252ToLower(BYTE byte);
bool Cp1252IsUpper(BYTE byte);  // a letter that has a lower-case partner
bool Cp1252IsLower(BYTE byte);  // a letter that has an upper-case partner

// Case-insensitive comparison of Windows-1252 text: both sides upper-cased,
// then compared as unsigned bytes. <0, 0 or >0.
int Cp1252CompareNoCase(std::string_view a, std::string_view b);
std::string Cp1252UpperString(std::string_view text);

// Whole strings. `replaced` may be null.
std::u16string Cp1252ToUtf16(std::string_view text);
std::string Utf16ToCp1252(std::u16string_view text, size_t* replaced);
std::string Cp1252ToUtf8(std::string_view text);
std::string Utf8ToCp1252(std::string_view text, size_t* replaced);
