/*
 * Scores how far a voice mode is from a requested one, and converts mode records between UTF-16
 * and Windows-1252 text. Scoring works on the ANSI record alone, so a wide record has to go
 * through ModeInfoNarrow first. Both conversions share one field-by-field copy and differ only in
 * the text converter they pass to it. Nothing here keeps state between calls.
 */
#include "speech/moderank.h"

#include <cstring>

#include "base/text.h"

namespace {

constexpr LANGID kPrimaryMask = 0x3FF;
constexpr LANGID kLangEnglish = 9;

char Lower7(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

template <size_t N>
bool FieldsDiffer(const char (&a)[N], const char (&b)[N]) {
  // Stops at a shared terminator, so bytes after it don't count; fields that fill all N characters
  // without one are still compared within bounds.
  for (size_t i = 0; i < N; ++i) {
    if (Lower7(a[i]) != Lower7(b[i])) return true;
    if (a[i] == 0) return false;
  }
  return false;
}

// Tests the room left before adding, because a wrapped sum would rank a distant mode as near:
// 0xFFFFFFF0 plus 0x20 gives 0xFFFFFFFF, not 0x10.
void AddWeight(DWORD& sum, DWORD weight) { sum = sum > 0xFFFFFFFFu - weight ? 0xFFFFFFFFu : sum + weight; }

template <size_t N>
void Narrow(char (&out)[N], const WCHAR (&in)[N]) {
  size_t n = 0;
  while (n < N - 1 && in[n]) ++n;
  const std::string text = Utf16ToCp1252(std::u16string_view(in, n), nullptr);
  // The converted text is measured again, so the copy stays within the field whatever length the
  // conversion returns.
  const size_t len = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(out, text.data(), len);
  out[len] = 0;
}

template <size_t N>
void Widen(WCHAR (&out)[N], const char (&in)[N]) {
  size_t n = 0;
  while (n < N - 1 && in[n]) ++n;
  // The BYTE cast keeps characters from 0x80 up from turning negative where char is signed.
  for (size_t i = 0; i < n; ++i) out[i] = Cp1252ToUtf16(static_cast<BYTE>(in[i]));
  out[n] = 0;
}

}  // namespace

// An empty or zero request field is no wildcard: it costs its full weight against any mode that
// fills that field. With the default weights, a mode differing only in gender and age scores 200 +
// 100 = 300.
DWORD ModeDistance(const TTSMODEINFOA& mode, const TTSMODEINFOA& request, const TTSMODEINFORANK& rank) {
  DWORD sum = 0;
  if (!(mode.gEngineID == request.gEngineID)) AddWeight(sum, rank.dwEngineID);
  if (!(mode.gModeID == request.gModeID)) AddWeight(sum, rank.dwModeID);
  const LANGID wanted = request.language.LanguageID;
  // Request 0x0409 doesn't match mode 0x0809, while request 0x0407 is reduced to 0x0007 and
  // matches a mode storing exactly that.
  const bool sameLanguage = (wanted & kPrimaryMask) == kLangEnglish
                                ? wanted == mode.language.LanguageID
                                : (wanted & kPrimaryMask) == mode.language.LanguageID;
  if (!sameLanguage) AddWeight(sum, rank.dwLanguage);
  if (mode.wGender != request.wGender) AddWeight(sum, rank.dwGender);
  if (mode.wAge != request.wAge) AddWeight(sum, rank.dwAge);
  if (mode.dwFeatures != request.dwFeatures) AddWeight(sum, rank.dwFeatures);
  if (mode.dwInterfaces != request.dwInterfaces) AddWeight(sum, rank.dwInterfaces);
  if (mode.dwEngineFeatures != request.dwEngineFeatures) AddWeight(sum, rank.dwEngineFeatures);
  if (FieldsDiffer(mode.szMfgName, request.szMfgName)) AddWeight(sum, rank.dwMfgName);
  if (FieldsDiffer(mode.szProductName, request.szProductName)) AddWeight(sum, rank.dwProductName);
  if (FieldsDiffer(mode.szModeName, request.szModeName)) AddWeight(sum, rank.dwModeName);
  if (FieldsDiffer(mode.language.szDialect, request.language.szDialect)) AddWeight(sum, rank.dwDialect);
  if (FieldsDiffer(mode.szSpeaker, request.szSpeaker)) AddWeight(sum, rank.dwSpeaker);
  if (FieldsDiffer(mode.szStyle, request.szStyle)) AddWeight(sum, rank.dwStyle);
  return sum;
}

namespace {

// The record with its text fields converted by `text(to, from)`.
template <class Out, class In, class Text>
Out ModeInfoConvert(const In& in, Text text) {
  Out out;
  // Also clears the bytes after each text's terminator and the wide record's two padding bytes
  // before dwFeatures, which the copies below leave untouched.
  std::memset(&out, 0, sizeof out);
  out.gEngineID = in.gEngineID;
  text(out.szMfgName, in.szMfgName);
  text(out.szProductName, in.szProductName);
  out.gModeID = in.gModeID;
  text(out.szModeName, in.szModeName);
  out.language.LanguageID = in.language.LanguageID;
  text(out.language.szDialect, in.language.szDialect);
  text(out.szSpeaker, in.szSpeaker);
  text(out.szStyle, in.szStyle);
  out.wGender = in.wGender;
  out.wAge = in.wAge;
  out.dwFeatures = in.dwFeatures;
  out.dwInterfaces = in.dwInterfaces;
  out.dwEngineFeatures = in.dwEngineFeatures;
  return out;
}

}  // namespace

TTSMODEINFOA ModeInfoNarrow(const TTSMODEINFOW& in) {
  // The generic lambda lets each call deduce its own field width, 262 or 64 characters.
  return ModeInfoConvert<TTSMODEINFOA>(in, [](auto& to, const auto& from) { Narrow(to, from); });
}

TTSMODEINFOW ModeInfoWiden(const TTSMODEINFOA& in) {
  return ModeInfoConvert<TTSMODEINFOW>(in, [](auto& to, const auto& from) { Widen(to, from); });
}
