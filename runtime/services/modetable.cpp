// Building the mode table from the registry.
#include "modetable.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "guid.h"
#include "handlefile.h"
#include "module/module.h"
#include "processlog.h"
#include "regkey.h"
#include "textconv.h"

namespace {

constexpr int32_t kModeLog = 29;  // "MODE  : CModeTable::Init()"

constexpr const char kMakerName[] = "Ostvik Sonator AB";
constexpr const char kProductName[] = "Parlora 470";
constexpr DWORD kModeFeatures = TTSFEATURE_ANYWORD | TTSFEATURE_VOLUME | TTSFEATURE_SPEED | TTSFEATURE_PITCH |
                                TTSFEATURE_TAGGED | TTSFEATURE_WORDPOSITION | TTSFEATURE_PCOPTIMIZED;
constexpr DWORD kModeInterfaces = TTSI_ENGINEINTERFACES;
constexpr DWORD kEngineFeatures = 0xF;
// Pins the combined flags, so a changed flag definition breaks the build instead of silently
// altering what the modes announce.
static_assert(kModeFeatures == 0x19F && kModeInterfaces == 0xE);

// The language file's header holds the speaker's name at this byte.
constexpr int32_t kSpeakerOffset = 128;
constexpr int32_t kSpeakerLine = 79;
constexpr int32_t kMinSpeakerRun = 5;

template <size_t N>
void CopyField(char (&field)[N], const char* text) {
  CopyAnsi(field, text, static_cast<int32_t>(N));
}

bool IsAlnum7(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
char Upper7(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool IsAbsolute(const char* path) { return path[0] == '/' || path[0] == '\\'; }

// A string value; a missing value, or one that is not a string, reads as empty.
CRefString ReadValue(CRegistryKey& key, const char* name) {
  CRefString value;
  // Clearing on failure means callers need only test for empty, whatever the failed query left in
  // the string.
  if (!key.QueryString(name, value, nullptr)) value.Clear();
  return value;
}

// A value that must be present and not empty.
bool ReadRequired(CRegistryKey& key, const char* name, CRefString& value) {
  value = ReadValue(key, name);
  return !value.IsEmpty();
}

bool ReadGuid(CRegistryKey& key, const char* name, GUID& out) {
  CRefString text = ReadValue(key, name);
  return ParseGuid(out, text) != 0;
}

// True when the path names an existing file that is not a directory.
bool IsFile(const char* path) {
  FileInfo info;
  return CHandleFile::GetPathInfo(path, info) && (info.attribute & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The speaker must begin with the whole run of 7-bit letters and digits
// (at least five) that starts the header text at byte 128 of the language
// file, compared ignoring case.
bool SpeakerMatchesFile(const char* path, const char* speaker) {
  CHandleFile file;
  if (!file.Open(path, FOPEN_READ | FOPEN_DENY_WRITE)) return false;
  char line[kSpeakerLine + 1] = {};
  int32_t got = 0;
  // If the seek fails, `got` stays 0, the run is then empty and the file is refused by the length
  // test below.
  if (file.Seek(kSpeakerOffset, 0) == kSpeakerOffset) got = static_cast<int32_t>(file.Read(line, kSpeakerLine));
  file.Close();
  int32_t run = 0;
  while (run < got && line[run] != '\n' && IsAlnum7(line[run])) ++run;
  if (run < kMinSpeakerRun) return false;
  // The speaker may be longer than the run but not shorter. With "Voice1 " in the file, "voice1
  // large" passes, while "voice" fails at index 5, where its terminator meets the "1".
  for (int32_t i = 0; i < run; ++i)
    if (Upper7(speaker[i]) != Upper7(line[i])) return false;  // also stops at the speaker's end
  return true;
}

}  // namespace

// Reads a decimal number from registry text: leading white space, an optional sign, then digits up
// to the first other character. Null or text without digits gives 0, and "12ab" gives 12.
int32_t RegistryNumber(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Held in 64 bits because the size of the smallest negative number, 2147483648, does not fit in
  // 32.
  const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // `value` is below the limit before this step, so ten times it plus a digit cannot overflow 64
    // bits. For "4294967296" the tenth digit passes the limit and the result is 2147483647.
    value = value * 10 + (*p - '0');
    if (value >= limit) {
      value = limit;  // saturated; the remaining digits change nothing
      while (p[1] >= '0' && p[1] <= '9') ++p;
    }
  }
  return static_cast<int32_t>(negative ? -value : value);
}

// ---- CModeArray ----

CModeArray::~CModeArray() { std::free(m_data); }

bool CModeArray::SetSize(int32_t n, int32_t growBy) {
  if (n < 0) return false;
  // A growth step of -1 keeps the one already set; other values replace it, even if the resize
  // then fails.
  if (growBy != -1) m_growBy = growBy;
  if (n == 0) {
    std::free(m_data);
    m_data = nullptr;
    m_count = m_capacity = 0;
    return true;
  }
  if (!m_data) {
    auto* data = static_cast<ModeRecord*>(std::calloc(static_cast<size_t>(n), sizeof(ModeRecord)));
    if (!data) return false;
    m_data = data;
    m_count = m_capacity = n;
    return true;
  }
  if (n <= m_capacity) {
    // Slots beyond the count may still hold records from before a shrink, so they are zeroed again
    // before they come back into use.
    if (n > m_count) std::memset(&m_data[m_count], 0, static_cast<size_t>(n - m_count) * sizeof(ModeRecord));
    m_count = n;
    return true;
  }
  // Without a fixed step the array grows by an eighth of its count, held between 4 and 1024.
  // Adding records one at a time gives capacities of 1, 5, 9 and so on, and a full array of 80
  // grows to 90.
  int64_t step = m_growBy;
  if (step <= 0) {
    step = m_count / 8;
    if (step < 4) step = 4;
    if (step > 1024) step = 1024;
  }
  int64_t capacity = static_cast<int64_t>(m_capacity) + step;
  if (capacity < n) capacity = n;
  if (capacity > INT32_MAX) capacity = INT32_MAX;
  // The new block is obtained before the old one is released, so a failure leaves the array as it
  // was. It comes zeroed, which leaves the slots after the copied records empty.
  auto* data = static_cast<ModeRecord*>(std::calloc(static_cast<size_t>(capacity), sizeof(ModeRecord)));
  if (!data) return false;
  std::memcpy(data, m_data, static_cast<size_t>(m_count) * sizeof(ModeRecord));
  std::free(m_data);
  m_data = data;
  m_capacity = static_cast<int32_t>(capacity);
  m_count = n;
  return true;
}

// ---- CModeTable: building ----

CModeTable::CModeTable(const char* engineDirectory) : CMutexObject(FALSE, nullptr, nullptr) {
  // Without a given directory, the one holding the module that contains this code is used; the
  // address of RegistryNumber serves only to identify that module.
  if (engineDirectory)
    m_engineDir = engineDirectory;
  else
    m_engineDir = ModuleDirectoryOf(reinterpret_cast<const void*>(&RegistryNumber)).c_str();
  FormLanguageDir(CRefString());
}

CModeTable::~CModeTable() = default;

void CModeTable::Clear() {
  // Init calls this while it holds the lock itself, as do the key readers and lookups further
  // down, so the lock must let the same thread enter again.
  CScopedLock lock(this, TRUE);
  m_modes.SetSize(0, -1);
  m_initialized = 0;
}

BOOL CModeTable::IsInitialized() {
  CScopedLock lock(this, TRUE);
  return m_initialized;
}

CRefString CModeTable::GetLanguageDir() {
  CScopedLock lock(this, TRUE);
  return m_languageDir;
}

CRefString CModeTable::GetDataDirectory() {
  CScopedLock lock(this, TRUE);
  return m_dataDir;
}

// Keeps both forms of the directory in step: m_languageDir as configured, ending in a separator,
// and m_dataDir, the base for file names. With the engine in "/opt/tts" and the value "data", they
// become "data\" and "/opt/tts/data\".
void CModeTable::FormLanguageDir(const CRefString& value) {
  if (value.IsEmpty()) {
    m_languageDir = ".\\";
  } else {
    m_languageDir = value;
    const char last = value[value.Length() - 1];
    if (last != '\\' && last != '/') m_languageDir += '\\';
  }
  if (IsAbsolute(m_languageDir))
    m_dataDir = m_languageDir;
  else
    m_dataDir = m_engineDir + "/" + m_languageDir;
}

bool CModeTable::DataFilePath(const CRefString& value, char (&out)[kMaxPath]) {
  std::string full;
  const CRefString joined = m_dataDir + value;
  // A path that would not fit together with its terminator is refused, since CopyField would cut
  // it to the name of some other file.
  if (!FileFullPath(joined.Text(), &full) || full.size() >= kMaxPath) return false;
  CopyField(out, full.c_str());
  return true;
}

// Builds the table once; later calls return at once until Clear resets the flag. The order of the
// three passes matters: a custom mode copies a record already in the table, so "Modes" comes
// first, and a user's custom modes can build on the machine's.
BOOL CModeTable::Init() {
  CScopedLock lock(this, TRUE);
  if (m_initialized) return 1;
  Clear();
  ProcessLogWrite(kModeLog, "Entering", 0);

  CRegistryKey product(HKEY_LOCAL_MACHINE, kProductKey);
  if (product.Open(nullptr, KEY_READ)) {
    // Must precede the mode keys, because DataFilePath resolves their file names against the
    // directory set here.
    FormLanguageDir(ReadValue(product, "LanguageDir"));
    if (CRegistryKey* modes = product.OpenSubKey("Modes", KEY_READ)) {
      ReadSubKeys(*modes, false);
      delete modes;
    }
    if (CRegistryKey* custom = product.OpenSubKey("Custom Modes", KEY_READ)) {
      ReadSubKeys(*custom, true);
      delete custom;
    }
    CRegistryKey user(HKEY_CURRENT_USER, kProductKey);
    if (user.Open(nullptr, KEY_READ)) {
      if (CRegistryKey* custom = user.OpenSubKey("Custom Modes", KEY_READ)) {
        ReadSubKeys(*custom, true);
        delete custom;
      }
    }
  } else {
    FormLanguageDir(CRefString());
  }

  ProcessLogWrite(kModeLog, "Modes found: ", m_modes.GetCount());
  // Set even when the product key could not be opened, so a failed read gives an empty table that
  // is not tried again before Clear.
  m_initialized = 1;
  return 1;
}

void CModeTable::ReadSubKeys(CRegistryKey& parent, bool custom) {
  const int32_t count = static_cast<int32_t>(parent.GetSubKeyCount());
  for (int32_t i = 0; i < count; ++i) {
    CRefString name;
    if (!parent.EnumSubKey(static_cast<DWORD>(i), name, nullptr, nullptr)) continue;
    ModeRecord record;
    // Zeroing first makes every path that a reader does not fill an empty string.
    std::memset(&record, 0, sizeof record);
    CRegistryKey* key = parent.OpenSubKey(name, KEY_READ);
    if (!key) continue;
    const BOOL ok = custom ? ReadCustomModeKey(record, *key) : ReadModeKey(record, *key);
    delete key;
    // A faulty key is logged and skipped, so it does not keep the remaining modes out of the
    // table.
    if (!ok) {
      ProcessLogWrite(kModeLog, (name + ": error in the registry").Text(), 0);
      continue;
    }
    // The registry key's name becomes the mode name for both kinds. For a custom mode it replaces
    // the "Name" value stored by ReadCustomModeKey, which then remains only as the speaker.
    CopyField(record.ModeInfo.szModeName, name);
    if (!custom) {
      record.ModeInfo.gEngineID = CLSID_PrlEngine;
      CopyField(record.ModeInfo.szMfgName, kMakerName);
      CopyField(record.ModeInfo.szProductName, kProductName);
      record.ModeInfo.language.szDialect[0] = 0;
      record.ModeInfo.dwFeatures = kModeFeatures;
      record.ModeInfo.dwInterfaces = kModeInterfaces;
      record.ModeInfo.dwEngineFeatures = kEngineFeatures;
      record.Speed = 50;
      record.ReadMode = 3;
      record.Pause = 1;
      record.DiphoneFile[0] = record.PhonemeMapFile[0] = 0;
    }
    if (!Append(record)) {
      ProcessLogWrite(kModeLog, (name + ": out of storage").Text(), 0);
      continue;
    }
    ProcessLogWrite(kModeLog, (name + " OK").Text(), 0);
  }
}

bool CModeTable::Append(const ModeRecord& record) {
  const int32_t n = m_modes.GetCount();
  // A failed resize leaves the count unchanged, so the table keeps its earlier records and no
  // half-filled one appears.
  if (!m_modes.SetSize(n + 1, -1)) return false;
  m_modes[n] = record;
  return true;
}

// Stops at the first required value that is missing or unusable. The record may be partly filled
// by then, so it must be dropped when 0 is returned, as ReadSubKeys does.
BOOL CModeTable::ReadModeKey(ModeRecord& record, CRegistryKey& key) {
  CScopedLock lock(this, TRUE);
  CRefString value;
  record.ModeInfo.szModeName[0] = 0;
  if (!ReadGuid(key, "ModeGUID", record.ModeInfo.gModeID)) return 0;
  if (!ReadRequired(key, "LanguageID", value)) return 0;
  // The cast keeps the low 16 bits, so "66569" would be stored as 1033.
  record.ModeInfo.language.LanguageID = static_cast<LANGID>(RegistryNumber(value));

  if (!ReadRequired(key, "LanguageFile", value) || !DataFilePath(value, record.LanguageFile) ||
      !IsFile(record.LanguageFile))
    return 0;
  value = ReadValue(key, "LibraryFile");
  // The library file may be left out, but one that is named must exist, or the whole mode is
  // rejected.
  if (!value.IsEmpty() && (!DataFilePath(value, record.LibraryFile) || !IsFile(record.LibraryFile))) return 0;
  value = ReadValue(key, "PhSymFile");
  if (!value.IsEmpty() && (!DataFilePath(value, record.PhSymFile) || !IsFile(record.PhSymFile)))
    record.PhSymFile[0] = 0;  // a missing symbol file only loses the symbols

  if (!ReadRequired(key, "SpeakerName", value)) return 0;
  CopyField(record.ModeInfo.szSpeaker, value);
  if (!SpeakerMatchesFile(record.LanguageFile, record.ModeInfo.szSpeaker)) return 0;
  CopyField(record.ModeInfo.szStyle, ReadValue(key, "SpeakerStyle"));

  if (!ReadRequired(key, "Gender", value)) return 0;
  record.ModeInfo.wGender = static_cast<WORD>(RegistryNumber(value));
  if (!ReadRequired(key, "Age", value)) return 0;
  record.ModeInfo.wAge = static_cast<WORD>(RegistryNumber(value));
  if (!ReadRequired(key, "Pitch", value)) return 0;
  record.Pitch = RegistryNumber(value);
  if (!ReadRequired(key, "Dynamic", value)) return 0;
  record.Dynamic = RegistryNumber(value);
  if (!ReadRequired(key, "Aspiration", value)) return 0;
  record.Aspiration = RegistryNumber(value);
  record.Speed = 50;
  record.ReadMode = 3;
  record.Pause = 1;
  record.DiphoneFile[0] = record.PhonemeMapFile[0] = 0;
  if (!ReadRequired(key, "FormantNo", value)) return 0;
  record.FormantNo = RegistryNumber(value);
  return 1;
}

BOOL CModeTable::ReadCustomModeKey(ModeRecord& record, CRegistryKey& key) {
  CScopedLock lock(this, TRUE);
  GUID base;
  if (!ReadGuid(key, "BaseGUID", base)) return 0;
  // Overwrites the whole record with the base mode, so it has to run before any field is set. An
  // unknown base gives index -1, which GetModeEx refuses.
  if (!GetModeEx(FindByModeID(base), record)) return 0;
  const CRefString name = ReadValue(key, "Name");
  CopyField(record.ModeInfo.szModeName, name);
  CopyField(record.ModeInfo.szSpeaker, name);
  // The mode needs an identifier of its own, replacing the one copied from the base; later custom
  // modes can name it as their base.
  if (!ReadGuid(key, "ModeGUID", record.ModeInfo.gModeID)) return 0;

  struct Override {
    const char* name;
    int32_t* field;
  };
  const Override overrides[] = {{"Pitch", &record.Pitch},           {"Dynamic", &record.Dynamic},
                                {"Aspiration", &record.Aspiration}, {"Speed", &record.Speed},
                                {"ReadMode", &record.ReadMode},     {"Pause", &record.Pause}};
  for (const Override& o : overrides) {
    CRefString value;
    // An absent or empty value keeps what the base mode had, while a value without digits sets the
    // field to 0.
    if (ReadRequired(key, o.name, value)) *o.field = RegistryNumber(value);
  }
  // Reduces the number to a flag, whether inherited or overridden: 7 becomes 1, and 0 stays 0.
  record.Pause = record.Pause != 0 ? 1 : 0;
  return 1;
}
