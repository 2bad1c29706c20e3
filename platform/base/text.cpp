/*
 * Converts text between Windows-1252, UTF-16 and UTF-8 and handles its letter case, one character
 * at a time. The whole-string functions loop over the single-character ones, so kHigh and
 * kExtraPairs are the sole sources for the irregular bytes. Both directions into Windows-1252 end
 * in appendCp1252, which substitutes and counts what does not fit. Nothing here keeps state
 * between calls.
 */
#include "base/text.h"

namespace {

// UTF-16 characters of the bytes 0x80-0x9F; the rest of the code page is the
// identity (ASCII and Latin-1). The undefined bytes map to themselves.
constexpr WCHAR kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Case pairs outside a-z and 0xC0-0xFE.
struct CasePair {
  BYTE upper, lower;
};
// These pairs need a table because their distance is not the regular 0x20: it is 0x10 for the
// first three and 0x60 for the last.
constexpr CasePair kExtraPairs[] = {{0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}};

// 0xD7 is the multiplication sign, and 0xDF is left out because its upper case has no byte.
bool isLatin1Upper(BYTE b) { return b >= 0xC0 && b <= 0xDE && b != 0xD7; }
// 0xF7 is the division sign; 0xFF is a letter too, but its partner is 0x9F, so the pair table
// handles it.
bool isLatin1Lower(BYTE b) { return b >= 0xE0 && b <= 0xFE && b != 0xF7; }

// Three bytes are the most it writes, so c must stay below 0x10000. Its caller passes characters
// of the code page, which do: 0x80 becomes U+20AC and then E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when the
// byte there does not start a well-formed sequence.
size_t decodeUtf8(std::string_view text, size_t i, char32_t* out) {
  const auto byte = [&](size_t k) { return static_cast<BYTE>(text[k]); };
  const BYTE b0 = byte(i);
  size_t len;
  char32_t c;
  // Smallest value that needs this length; C0 80 decodes to 0, below 0x80, and is rejected as
  // overlong.
  char32_t min;
  if (b0 < 0x80) {
    *out = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // Must precede the loop, which reads up to text[i + len - 1].
  if (i + len > text.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *out = c;
  return len;
}

}  // namespace

namespace {

// Appends a code point as Windows-1252, or a counted '?' when it has no byte.
void appendCp1252(std::string& out, char32_t c, size_t* bad) {
  BYTE b;
  // Without the range test the cast would drop the high bits and turn U+10041 into 'A'.
  if (c <= 0xFFFF && Utf16ToCp1252(static_cast<WCHAR>(c), &b)) {
    out += static_cast<char>(b);
  } else {
    out += '?';
    ++*bad;
  }
}

// Lies above 0xFFFF, so appendCp1252 always turns it into a counted '?'.
constexpr char32_t kMalformed = 0xFFFFFFFF;

}  // namespace

WCHAR Cp1252ToUtf16(BYTE byte) {
  return (byte >= 0x80 && byte <= 0x9F) ? kHigh[byte - 0x80] : static_cast<WCHAR>(byte);
}

bool Utf16ToCp1252(WCHAR ch, BYTE* byte) {
  if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) {
    *byte = static_cast<BYTE>(ch);
    return true;
  }
  // Also finds the undefined bytes, which kHigh maps to themselves: U+0081 gives 0x81. U+0080 is
  // not in the table and fails.
  for (unsigned i = 0; i < 32; ++i) {
    if (kHigh[i] == ch) {
      *byte = static_cast<BYTE>(0x80 + i);
      return true;
    }
  }
  return false;
}

bool Cp1252IsUpper(BYTE b) {
  if ((b >= 'A' && b <= 'Z') || isLatin1Upper(b)) return true;
  for (const CasePair& p : kExtraPairs)
    if (p.upper == b) return true;
  return false;
}

bool Cp1252IsLower(BYTE b) {
  if ((b >= 'a' && b <= 'z') || isLatin1Lower(b)) return true;
  for (const CasePair& p : kExtraPairs)
    if (p.lower == b) return true;
  return false;
}

BYTE Cp1252ToUpper(BYTE b) {
  if ((b >= 'a' && b <= 'z') || isLatin1Lower(b)) return static_cast<BYTE>(b - 0x20);
  for (const CasePair& p : kExtraPairs)
    if (p.lower == b) return p.upper;
  return b;
}

BYTE Cp1252ToLower(BYTE b) {
  if ((b >= 'A' && b <= 'Z') || isLatin1Upper(b)) return static_cast<BYTE>(b + 0x20);
  for (const CasePair& p : kExtraPairs)
    if (p.upper == b) return p.lower;
  return b;
}

// When one text is a prefix of the other, the shorter sorts first.
int Cp1252CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const BYTE x = Cp1252ToUpper(static_cast<BYTE>(a[i]));
    const BYTE y = Cp1252ToUpper(static_cast<BYTE>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string Cp1252UpperString(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(Cp1252ToUpper(static_cast<BYTE>(c)));
  return out;
}

std::u16string Cp1252ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) out += Cp1252ToUtf16(static_cast<BYTE>(c));
  return out;
}

std::string Utf16ToCp1252(std::u16string_view text, size_t* replaced) {
  std::string out;
  out.reserve(text.size());
  size_t bad = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // The bound is tested before text[i + 1] is read. D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
    // U+1F600, and the extra ++i skips the low half.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);  // a pair: one character
    appendCp1252(out, c, &bad);                                   // a lone surrogate has no byte either
  }
  if (replaced) *replaced = bad;
  return out;
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) appendUtf8(out, Cp1252ToUtf16(static_cast<BYTE>(c)));
  return out;
}

std::string Utf8ToCp1252(std::string_view text, size_t* replaced) {
  std::string out;
  out.reserve(text.size());
  size_t bad = 0;
  for (size_t i = 0; i < text.size();) {
    char32_t c;
    const size_t len = decodeUtf8(text, i, &c);
    // decodeUtf8 leaves c unset on failure, so it must be assigned before use.
    if (len == 0) c = kMalformed;  // each malformed byte stands for one character
    i += len ? len : 1;
    appendCp1252(out, c, &bad);
  }
  if (replaced) *replaced = bad;
  return out;
}
