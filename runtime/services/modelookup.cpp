// Lookups over the built mode table: copying modes out, finding them by
// identifier, name and language, and ranking them against a request.
#include <cstring>

#include "modetable.h"
#include "speech/moderank.h"
#include "textconv.h"

const TTSMODEINFORANK DefaultModeRank = ModeRankDefault;

namespace {

constexpr LANGID kEnglishUS = 1033;
constexpr LANGID kEnglishUK = 2057;

// Folds the 26 ASCII letters only, so the result does not depend on the locale and other bytes
// compare exactly.
char Lower7(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool EqualsIgnoringCase(const char* a, const char* b) {
  // Runs until both strings have ended. When one is shorter, its terminator differs from the
  // other's character and the function returns before reading past it, as with "dan" against
  // "danish".
  for (; *a || *b; ++a, ++b)
    if (Lower7(*a) != Lower7(*b)) return false;
  return true;
}

template <size_t N>
void CopyField(char (&field)[N], const char* text) {
  CopyAnsi(field, text, static_cast<int32_t>(N));
}

// A field of N wide characters (terminated or not) into an ANSI field of the
// same width, cut to N - 1 characters.
template <size_t N>
void NarrowField(char (&out)[N], const WCHAR (&in)[N]) {
  // The input may fill all N characters without a terminator, so it is first copied into a local
  // that always has one. An eight-character field without a terminator yields its first seven
  // characters.
  WCHAR text[N];
  size_t n = 0;
  while (n < N - 1 && in[n]) {
    text[n] = in[n];
    ++n;
  }
  text[n] = 0;
  if (!WideToAnsi(out, text, static_cast<int32_t>(N))) out[0] = 0;
}

template <size_t N>
void WidenField(WCHAR (&out)[N], const char (&in)[N]) {
  if (!AnsiToWide(out, in, static_cast<int32_t>(N))) out[0] = 0;
}

struct LanguageName {
  const char* name;
  LANGID id;
};

// The names must be in this table in full, but their case does not matter. The English entries
// carry a complete identifier with its region, while the others give the bare primary language
// number.
constexpr LanguageName kLanguages[] = {
    {"american", kEnglishUS},
    {"american english", kEnglishUS},
    {"british", kEnglishUK},
    {"british english", kEnglishUK},
    {"spanish", 10},
    {"castilian spanish", 10},
    {"danish", 6},
    {"dutch", 19},
    {"finnish", 11},
    {"french", 12},
    {"german", 7},
    {"icelandic", 15},
    {"italian", 16},
    {"norwegian", 20},
    {"swedish", 29},
};

}  // namespace

LANGID LanguageIdOf(const char* language, const char* accent) {
  // For plain "english" the accent decides, and anything but "american", even an empty accent,
  // gives the UK identifier. For the names in the table the accent is not looked at.
  if (EqualsIgnoringCase(language, "english")) return EqualsIgnoringCase(accent, "american") ? kEnglishUS : kEnglishUK;
  for (const LanguageName& l : kLanguages)
    if (EqualsIgnoringCase(language, l.name)) return l.id;
  return 0;
}

int32_t CModeTable::GetCount() {
  CScopedLock lock(this, TRUE);
  return m_modes.GetCount();
}

BOOL CModeTable::GetModeEx(int32_t index, ModeRecord& out) {
  CScopedLock lock(this, TRUE);
  if (index < 0 || index >= m_modes.GetCount()) return 0;
  // The caller gets a copy made under the lock, so a later Clear or growth of the array cannot
  // pull the record away from it.
  out = m_modes[index];
  return 1;
}

BOOL CModeTable::GetModeInfoA(int32_t index, TTSMODEINFOA& out) {
  CScopedLock lock(this, TRUE);
  if (index < 0 || index >= m_modes.GetCount()) return 0;
  out = m_modes[index].ModeInfo;
  return 1;
}

BOOL CModeTable::GetModeInfoW(int32_t index, TTSMODEINFOW& out) {
  CScopedLock lock(this, TRUE);
  if (index < 0 || index >= m_modes.GetCount()) return 0;
  const TTSMODEINFOA& in = m_modes[index].ModeInfo;
  std::memset(&out, 0, sizeof out);
  out.gEngineID = in.gEngineID;
  WidenField(out.szMfgName, in.szMfgName);
  WidenField(out.szProductName, in.szProductName);
  out.gModeID = in.gModeID;
  WidenField(out.szModeName, in.szModeName);
  out.language.LanguageID = in.language.LanguageID;
  WidenField(out.language.szDialect, in.language.szDialect);
  WidenField(out.szSpeaker, in.szSpeaker);
  WidenField(out.szStyle, in.szStyle);
  out.wGender = in.wGender;
  out.wAge = in.wAge;
  out.dwFeatures = in.dwFeatures;
  out.dwInterfaces = in.dwInterfaces;
  out.dwEngineFeatures = in.dwEngineFeatures;
  return 1;
}

LANGID CModeTable::GetLanguageID(int32_t index) {
  CScopedLock lock(this, TRUE);
  if (index < 0 || index >= m_modes.GetCount()) return 0;
  return m_modes[index].ModeInfo.language.LanguageID;
}

// The first match wins, so if two records share an identifier the one added earlier is found. The
// -1 for no match may be passed straight to GetModeEx, whose range check turns it into a 0 result.
int32_t CModeTable::FindByModeID(const GUID& modeId) {
  CScopedLock lock(this, TRUE);
  for (int32_t i = 0; i < m_modes.GetCount(); ++i)
    if (m_modes[i].ModeInfo.gModeID == modeId) return i;
  return -1;
}

int32_t CModeTable::FindBySpeaker(const CRefString& text) {
  CScopedLock lock(this, TRUE);
  CRefString wanted = text;
  wanted.ToLower();
  if (wanted.IsEmpty()) return -1;
  // The text is looked for anywhere inside szModeName, not in szSpeaker, and the first hit in
  // table order is returned. "large" would find a mode named "Voice Large".
  for (int32_t i = 0; i < m_modes.GetCount(); ++i) {
    CRefString name = m_modes[i].ModeInfo.szModeName;
    name.ToLower();
    if (name.Find(wanted) >= 0) return i;
  }
  return -1;
}

int32_t CModeTable::FindByLanguage(const CRefString& language, const CRefString& accent) {
  CScopedLock lock(this, TRUE);
  TTSMODEINFOA request;
  std::memset(&request, 0, sizeof request);
  // An unknown language gives identifier 0 here and the search still goes on, so the caller gets
  // the nearest mode rather than a failure.
  request.language.LanguageID = LanguageIdOf(language, accent);
  request.wGender = GENDER_MALE;
  request.wAge = TTSAGE_ADULT;
  CopyField(request.szSpeaker, (language + " male").Text());
  // Only language, speaker, gender and age are given a weight; the other ranks stay 0. For
  // "french" the request asks for identifier 12 and the speaker text "french male", for an adult
  // man.
  TTSMODEINFORANK rank;
  std::memset(&rank, 0, sizeof rank);
  rank.dwLanguage = 100;
  rank.dwSpeaker = 10;
  rank.dwGender = 20;
  rank.dwAge = 20;

  int32_t best = -1;
  DWORD bestDistance = 0;
  for (int32_t i = 0; i < m_modes.GetCount(); ++i) {
    const DWORD d = Distance(m_modes[i], request, rank);
    // The first record is taken whatever its distance, so -1 is returned only for an empty table.
    // The strict comparison keeps the earlier record on a tie: distances 30, 10, 10 select index
    // 1.
    if (best < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

DWORD CModeTable::Compare(int32_t index, const TTSMODEINFOA* request, const TTSMODEINFORANK* rank) {
  CScopedLock lock(this, TRUE);
  if (!request || index < 0 || index >= m_modes.GetCount()) return 0;
  // A null rank selects the default weights; a null request has already been answered with 0.
  return Distance(m_modes[index], *request, rank ? *rank : DefaultModeRank);
}

DWORD CModeTable::CompareW(int32_t index, const TTSMODEINFOW* request, const TTSMODEINFORANK* rank) {
  if (!request) return 0;
  // The request is narrowed into a local before any lock is taken; Compare then takes the lock and
  // checks the index. A field that cannot be converted becomes empty and does not stop the
  // comparison.
  TTSMODEINFOA narrow;
  std::memset(&narrow, 0, sizeof narrow);
  narrow.gEngineID = request->gEngineID;
  NarrowField(narrow.szMfgName, request->szMfgName);
  NarrowField(narrow.szProductName, request->szProductName);
  narrow.gModeID = request->gModeID;
  NarrowField(narrow.szModeName, request->szModeName);
  narrow.language.LanguageID = request->language.LanguageID;
  NarrowField(narrow.language.szDialect, request->language.szDialect);
  NarrowField(narrow.szSpeaker, request->szSpeaker);
  NarrowField(narrow.szStyle, request->szStyle);
  narrow.wGender = request->wGender;
  narrow.wAge = request->wAge;
  narrow.dwFeatures = request->dwFeatures;
  narrow.dwInterfaces = request->dwInterfaces;
  narrow.dwEngineFeatures = request->dwEngineFeatures;
  return Compare(index, &narrow, rank);
}

DWORD CModeTable::Distance(const ModeRecord& record, const TTSMODEINFOA& request, const TTSMODEINFORANK& rank) const {
  return ModeDistance(record.ModeInfo, request, rank);
}
