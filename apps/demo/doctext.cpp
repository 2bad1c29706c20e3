// Document bytes to editor text and back.
#include "demo/doctext.h"

#include <QStringDecoder>
#include <map>

namespace {

// Windows-1252 at 0x80..0x9F (0 where the code page has no character).
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr char16_t kParagraphSeparator = 0x2029;
constexpr char16_t kFrameStart = 0xFDD0;
constexpr char16_t kFrameEnd = 0xFDD1;

bool IsBreak(char16_t c) {
  return c == u'\n' || c == u'\r' || c == kParagraphSeparator || c == kFrameStart || c == kFrameEnd;
}

// The byte for one UTF-16 unit, or -1. Characters beyond U+FFFF arrive as two surrogates, and each
// of them gives -1.
int Cp1252Byte(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return c;
  // Only the five undefined positions map to themselves: U+0081 becomes 0x81, but U+0080 gives -1,
  // because byte 0x80 would be read back as U+20AC.
  if (c < 0xA0) return kCp1252High[c - 0x80] == 0 ? c : -1;
  // The index gives the byte: U+201C is at 19, so 0x80 + 19 = 0x93. The table's zeros cannot
  // match, as c is at least 0x100 here.
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == c) return 0x80 + i;
  }
  return -1;
}

}  // namespace

QString DecodeDocumentBytes(const QByteArray& bytes) {
  // Stateless makes a sequence cut off at the end count as an error instead of being held for more
  // input.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  text.clear();
  text.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    const char16_t high = byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : 0;
    text.append(QChar(high != 0 ? high : char16_t(byte)));
  }
  return text;
}

QString DecodeDocument(const QByteArray& bytes, DocumentFormat* format) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  // The decoder works only when its result is turned into a QString, so this must be a QString and
  // come before hasError().
  const QString checked = utf8.decode(bytes);
  (void)checked;
  *format = DocumentFormat{};
  format->utf8 = !utf8.hasError();
  const QString raw = DecodeDocumentBytes(bytes);
  QString text;
  text.reserve(raw.size());
  std::map<QString, size_t> counts;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const char16_t c = raw[i].unicode();
    if (!IsBreak(c)) {
      text.append(raw[i]);
      continue;
    }
    QString separator(raw[i]);
    // CR LF is one break, so the LF is skipped: "a\r\nb\rc" gives "a\nb\nc" with the separators CR
    // LF and CR.
    if (c == u'\r' && i + 1 < raw.size() && raw[i + 1] == u'\n') separator.append(raw[++i]);
    format->breaks.push_back(separator);
    ++counts[separator];
    text.append(u'\n');
  }
  size_t best = 0;
  for (const auto& [separator, n] : counts) {
    // On a tie the first in map order stays: LF, then CR, then CR LF. Without breaks the default
    // LF remains.
    if (n > best) best = n, format->common = separator;
  }
  return text;
}

bool EncodeDocument(const QString& blocks, const DocumentFormat& format, QByteArray* bytes) {
  bytes->clear();
  const size_t breaks = size_t(blocks.count(QChar(kParagraphSeparator)));
  // Only the number is compared, so separators go by position: three read and four now means all
  // four become the common one.
  const bool own = breaks == format.breaks.size();
  QString text;
  text.reserve(blocks.size() + qsizetype(breaks));
  size_t n = 0;
  for (QChar c : blocks) {
    if (c.unicode() == kParagraphSeparator) {
      text.append(own ? format.breaks[n] : format.common);
      ++n;
    } else {
      text.append(c);
    }
  }
  if (format.utf8) {
    *bytes = text.toUtf8();
    return true;
  }
  QByteArray out;
  out.reserve(text.size());
  for (QChar c : text) {
    const int byte = Cp1252Byte(c.unicode());
    // *bytes is still empty from the clear() above, since the output is built in out.
    if (byte < 0) return false;
    out.append(char(byte));
  }
  *bytes = std::move(out);
  return true;
}
