// The speech API's records and constants that the engine and its clients
// exchange: voice mode information in its ANSI and wide forms, the weights
// that rank modes against a request, and the text block of a speak request.
//
// Text fields hold 262 characters and a dialect 64, terminator included;
// wide text is UTF-16 (WCHAR). The records are plain data with the layout the
// static_asserts pin down, so they can be copied and zero-filled as a whole.
#pragma once

#include <cstddef>

#include "base/wintypes.h"
#include "com/com.h"

// Field widths in characters, terminator included.
constexpr size_t TTSI_NAMELEN = 262;
constexpr size_t TTSI_STYLELEN = 262;
constexpr size_t LANG_LEN = 64;

// The language of a mode: the LANGID (primary language in the low 10 bits,
// sublanguage above) and a free-text dialect.
struct LANGUAGEA {
  LANGID LanguageID;
  char szDialect[LANG_LEN];
};
static_assert(sizeof(LANGUAGEA) == 66);

struct LANGUAGEW {
  LANGID LanguageID;
  WCHAR szDialect[LANG_LEN];
};
static_assert(sizeof(LANGUAGEW) == 130);

// One voice mode of a text-to-speech engine.
struct TTSMODEINFOA {
  GUID gEngineID;
  char szMfgName[TTSI_NAMELEN];
  char szProductName[TTSI_NAMELEN];
  GUID gModeID;
  char szModeName[TTSI_NAMELEN];
  LANGUAGEA language;
  char szSpeaker[TTSI_NAMELEN];
  char szStyle[TTSI_STYLELEN];
  WORD wGender;
  WORD wAge;
  DWORD dwFeatures;
  DWORD dwInterfaces;
  DWORD dwEngineFeatures;
};
static_assert(sizeof(TTSMODEINFOA) == 1424);
static_assert(offsetof(TTSMODEINFOA, gModeID) == 540);
static_assert(offsetof(TTSMODEINFOA, wGender) == 1408);

struct TTSMODEINFOW {
  GUID gEngineID;
  WCHAR szMfgName[TTSI_NAMELEN];
  WCHAR szProductName[TTSI_NAMELEN];
  GUID gModeID;
  WCHAR szModeName[TTSI_NAMELEN];
  LANGUAGEW language;
  WCHAR szSpeaker[TTSI_NAMELEN];
  WCHAR szStyle[TTSI_STYLELEN];
  WORD wGender;
  WORD wAge;
  DWORD dwFeatures;
  DWORD dwInterfaces;
  DWORD dwEngineFeatures;
};
static_assert(sizeof(TTSMODEINFOW) == 2800);
static_assert(offsetof(TTSMODEINFOW, gModeID) == 1064);
static_assert(offsetof(TTSMODEINFOW, dwFeatures) == 2788);

// Weights of the mode fields when modes are ranked against a request: the
// distance of a mode is the sum of the weights of the fields it differs in.
struct TTSMODEINFORANK {
  DWORD dwEngineID;
  DWORD dwMfgName;
  DWORD dwProductName;
  DWORD dwModeID;
  DWORD dwModeName;
  DWORD dwLanguage;
  DWORD dwDialect;
  DWORD dwSpeaker;
  DWORD dwStyle;
  DWORD dwGender;
  DWORD dwAge;
  DWORD dwFeatures;
  DWORD dwInterfaces;
  DWORD dwEngineFeatures;
};
static_assert(sizeof(TTSMODEINFORANK) == 56);

// A block of data handed to an interface: its address and size in bytes.
struct SDATA {
  void* pData;
  DWORD dwSize;
};
static_assert(offsetof(SDATA, dwSize) == sizeof(void*));

// Speaker gender (wGender).
constexpr WORD GENDER_NEUTRAL = 0;
constexpr WORD GENDER_FEMALE = 1;
constexpr WORD GENDER_MALE = 2;

// Speaker age in years (wAge).
constexpr WORD TTSAGE_BABY = 1;
constexpr WORD TTSAGE_TODDLER = 3;
constexpr WORD TTSAGE_CHILD = 6;
constexpr WORD TTSAGE_ADOLESCENT = 14;
constexpr WORD TTSAGE_ADULT = 30;
constexpr WORD TTSAGE_ELDERLY = 70;

// Features of a mode (dwFeatures).
constexpr DWORD TTSFEATURE_ANYWORD = 0x0001;
constexpr DWORD TTSFEATURE_VOLUME = 0x0002;
constexpr DWORD TTSFEATURE_SPEED = 0x0004;
constexpr DWORD TTSFEATURE_PITCH = 0x0008;
constexpr DWORD TTSFEATURE_TAGGED = 0x0010;
constexpr DWORD TTSFEATURE_IPAUNICODE = 0x0020;
constexpr DWORD TTSFEATURE_VISUAL = 0x0040;
constexpr DWORD TTSFEATURE_WORDPOSITION = 0x0080;
constexpr DWORD TTSFEATURE_PCOPTIMIZED = 0x0100;
constexpr DWORD TTSFEATURE_PHONEOPTIMIZED = 0x0200;

// Interfaces an engine object of the mode offers (dwInterfaces).
constexpr DWORD TTSI_ILEXPRONOUNCE = 0x0001;
constexpr DWORD TTSI_ITTSATTRIBUTES = 0x0002;
constexpr DWORD TTSI_ITTSCENTRAL = 0x0004;
constexpr DWORD TTSI_ITTSDIALOGS = 0x0008;

// The engine's class identifier; also the engine identifier of its modes.
inline constexpr CLSID CLSID_PrlEngine = {0x5B3E7A10, 0x4C2D, 0x11D4, {0x9E, 0x21, 0x00, 0xA0, 0xC9, 0x3F, 0x6B, 0x10}};
