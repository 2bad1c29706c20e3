// The engine's table of voice modes: every installed mode under the product
// key's "Modes" subkey and every custom mode under "Custom Modes" (machine,
// then user), read once per process.
//
// Data files: the product key's LanguageDir names the directory of the
// language, library and symbol files. When it is missing, empty or relative,
// it is taken relative to the directory of the engine file (the library or
// program holding this code), never the working directory. The records hold
// absolute, normalised paths, so every later existence check and load sees
// the file the table checked. A path that does not fit a record's 259
// characters rejects its mode rather than naming a different, cut file.
//
// Every public operation holds the table's mutex for its whole duration; the
// mutex is re-entrant for its owner.
#pragma once

#include <cstdint>

#include "base/wintypes.h"
#include "locks.h"
#include "paths.h"
#include "refstring.h"
#include "speech/speechapi.h"

class CRegistryKey;

// One voice mode: the speech API's mode information, five file paths and the
// mode's default voice values. Plain data, copied by value; every text field
// is terminated within its width.
struct ModeRecord {
  TTSMODEINFOA ModeInfo;
  char LanguageFile[kMaxPath];    // absolute path of the compiled rule file; never empty in the table
  char LibraryFile[kMaxPath];     // absolute path of the language library, or empty
  char PhSymFile[kMaxPath];       // absolute path of the phonetic symbol file, or empty
  char DiphoneFile[kMaxPath];     // always empty
  char PhonemeMapFile[kMaxPath];  // always empty
  int32_t FormantNo;
  int32_t Pitch;
  int32_t Dynamic;
  int32_t Aspiration;
  int32_t Speed;     // index 0-100 of the speed table; 50 is 150 words per minute
  int32_t ReadMode;  // reading mode as the private attributes interface numbers it
  int32_t Pause;     // pause between sentences, 0 or 1
};
static_assert(sizeof(ModeRecord) == sizeof(TTSMODEINFOA) + 5 * kMaxPath + 7 * sizeof(int32_t));

// A number from registry text: leading white space skipped, an optional sign,
// then the digits up to the first non-digit; no digits read as 0. A run of
// digits beyond the 32-bit range saturates at INT32_MAX or INT32_MIN.
int32_t RegistryNumber(const char* text);

// The LANGID a language name stands for (ignoring case; "english" is British
// unless the accent is "american"), 0 for a name not known.
LANGID LanguageIdOf(const char* language, const char* accent);

// Contiguous, growable storage of mode records.
class CModeArray {
 public:
  CModeArray() = default;
  ~CModeArray();
  CModeArray(const CModeArray&) = delete;
  CModeArray& operator=(const CModeArray&) = delete;

  // Resizes to n elements; new elements are zero-filled. A step of -1 keeps
  // the stored grow-by step; 0 computes it from the count (count / 8, at
  // least 4, at most 1024). False (array unchanged) when n is negative or the
  // storage cannot be had.
  bool SetSize(int32_t n, int32_t growBy = -1);

  int32_t GetCount() const { return m_count; }
  int32_t GetCapacity() const { return m_capacity; }
  ModeRecord& operator[](int32_t i) { return m_data[i]; }
  const ModeRecord& operator[](int32_t i) const { return m_data[i]; }

 private:
  ModeRecord* m_data = nullptr;
  int32_t m_count = 0;
  int32_t m_capacity = 0;
  int32_t m_growBy = 0;
};

// Weights used when a caller ranks modes without its own.
extern const TTSMODEINFORANK DefaultModeRank;

class CModeTable : public CMutexObject {
 public:
  // engineDirectory: where a relative LanguageDir is anchored; null takes
  // the directory of the engine file that holds this code.
  explicit CModeTable(const char* engineDirectory = nullptr);
  ~CModeTable() override;
  CModeTable(const CModeTable&) = delete;
  CModeTable& operator=(const CModeTable&) = delete;

  // Builds the table once from the registry; later calls return at once.
  // Always 1 (an unreadable registry gives an empty table).
  BOOL Init();
  // Empties the table and clears the initialized flag.
  void Clear();

  // Fill a zero-filled record from an open "Modes" or "Custom Modes" subkey;
  // 0 rejects the mode.
  BOOL ReadModeKey(ModeRecord& record, CRegistryKey& key);
  BOOL ReadCustomModeKey(ModeRecord& record, CRegistryKey& key);

  // ---- lookups over the built table; indices are 0-based ----

  int32_t GetCount();
  // The whole record, or 0 (output untouched) for an index out of range.
  BOOL GetModeEx(int32_t index, ModeRecord& out);
  BOOL GetModeInfoA(int32_t index, TTSMODEINFOA& out);
  // The same with every text widened from the system code page.
  BOOL GetModeInfoW(int32_t index, TTSMODEINFOW& out);
  // The mode's LANGID, or 0.
  LANGID GetLanguageID(int32_t index);
  // The first mode with that identifier, or -1.
  int32_t FindByModeID(const GUID& modeId);
  // The first mode whose name contains the text, ignoring case; -1 for empty
  // text or no match.
  int32_t FindBySpeaker(const CRefString& text);
  // The nearest mode to a male adult voice of the named language (accent
  // "american" picks American English for "english"); -1 for an empty table.
  int32_t FindByLanguage(const CRefString& language, const CRefString& accent);
  // Distance of mode `index` from the request: the sum of the weights of the
  // fields that differ, saturating at 0xFFFFFFFF. Null weights take
  // DefaultModeRank. 0 for an index out of range or a null request.
  DWORD Compare(int32_t index, const TTSMODEINFOA* request, const TTSMODEINFORANK* rank);
  DWORD CompareW(int32_t index, const TTSMODEINFOW* request, const TTSMODEINFORANK* rank);

  // The language directory as formed from LanguageDir (ending in a
  // separator), and the absolute directory data files are found in.
  CRefString GetLanguageDir();
  CRefString GetDataDirectory();
  BOOL IsInitialized();

 private:
  void FormLanguageDir(const CRefString& value);
  // The absolute path of a data file named by a registry value, into a
  // record's path field; false when it does not fit.
  bool DataFilePath(const CRefString& value, char (&out)[kMaxPath]);
  void ReadSubKeys(CRegistryKey& parent, bool custom);
  bool Append(const ModeRecord& record);
  DWORD Distance(const ModeRecord& mode, const TTSMODEINFOA& request, const TTSMODEINFORANK& rank) const;

  CRefString m_engineDir;    // absolute, no trailing separator
  CRefString m_languageDir;  // as formed from LanguageDir
  CRefString m_dataDir;      // absolute directory of the data files, ending in '/'
  int32_t m_initialized = 0;
  CModeArray m_modes;
};
