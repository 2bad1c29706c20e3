// The speech API: the records, constants, identifiers and interfaces that
// the engine, the layer's enumerator and audio destination, and the client
// programs exchange.
//
// Records: voice mode information in its ANSI and wide forms, the weights
// that rank modes against a request, a block of data, the wave format. Text
// fields hold 262 characters and a dialect 64, terminator included; wide
// text is UTF-16 (WCHAR). The records are plain data with the layout the
// static_asserts pin down, so they can be copied and zero-filled as a whole.
//
// Interfaces: each passes text in a wide (W) and an ANSI (A) form where it
// passes text; their operations come in the order listed here. Positions in
// an audio stream ("time stamps") are 64-bit byte offsets.
//
// Only values this system uses are defined here; the engine's own
// interfaces are in prlapi.h.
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

// The wave format record of a sound stream, packed to 18 bytes.
#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;  // bytes of format-specific data that follow the record
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
static_assert(offsetof(WAVEFORMATEX, nSamplesPerSec) == 4);

constexpr WORD WAVE_FORMAT_PCM = 1;

// ---- constants ----

// A male adult speaker (wGender, wAge).
constexpr WORD GENDER_MALE = 2;
constexpr WORD TTSAGE_ADULT = 30;

// Features of a mode (dwFeatures): the bits this engine's modes carry, 0x19F.
constexpr DWORD TTSFEATURE_ANYWORD = 0x0001;
constexpr DWORD TTSFEATURE_VOLUME = 0x0002;
constexpr DWORD TTSFEATURE_SPEED = 0x0004;
constexpr DWORD TTSFEATURE_PITCH = 0x0008;
constexpr DWORD TTSFEATURE_TAGGED = 0x0010;
constexpr DWORD TTSFEATURE_WORDPOSITION = 0x0080;
constexpr DWORD TTSFEATURE_PCOPTIMIZED = 0x0100;

// Interfaces an engine object of this engine's modes offers (dwInterfaces):
// ITTSAttributes, ITTSCentral and ITTSDialogs together.
constexpr DWORD TTSI_ENGINEINTERFACES = 0xE;

// TextData: the character set of plain text, and the flag of text that may
// hold control tags.
constexpr DWORD CHARSET_TEXT = 0;
constexpr DWORD TTSDATAFLAG_TAGGED = 1;

// Results.
constexpr HRESULT TTSERR_INVALIDMODE = static_cast<HRESULT>(0x80040206u);  // no mode has that identifier
constexpr HRESULT TTSERR_INVALIDKEY = static_cast<HRESULT>(0x80040209u);   // no sink registered under that key
constexpr HRESULT TTSERR_ENGINEBUSY = static_cast<HRESULT>(0x8004000Fu);   // the engine cannot take this now
constexpr HRESULT TTSERR_ALREADYPAUSED = static_cast<HRESULT>(0x80040502u);

// ---- identifiers ----

// Classes: this engine; the speech API's text-to-speech enumerator and
// multimedia audio destination (the platform layer's own classes).
inline constexpr CLSID CLSID_PrlEngine = {0x5B3E7A10, 0x4C2D, 0x11D4, {0x9E, 0x21, 0x00, 0xA0, 0xC9, 0x3F, 0x6B, 0x10}};
inline constexpr CLSID CLSID_TTSEnumerator = {
    0xD67C0280, 0xC743, 0x11CD, {0x80, 0xE5, 0x00, 0xAA, 0x00, 0x3E, 0x4B, 0x50}};
inline constexpr CLSID CLSID_MMAudioDest = {
    0xCB96B400, 0xC743, 0x11CD, {0x80, 0xE5, 0x00, 0xAA, 0x00, 0x3E, 0x4B, 0x50}};

inline constexpr IID IID_IAudio = {0xF546B340, 0xC743, 0x11CD, {0x80, 0xE5, 0x00, 0xAA, 0x00, 0x3E, 0x4B, 0x50}};
inline constexpr IID IID_IAudioDest = {0x2EC34DA0, 0xC743, 0x11CD, {0x80, 0xE5, 0x00, 0xAA, 0x00, 0x3E, 0x4B, 0x50}};
inline constexpr IID IID_IAudioDestNotifySink = {
    0xACB08C00, 0xC743, 0x11CD, {0x80, 0xE5, 0x00, 0xAA, 0x00, 0x3E, 0x4B, 0x50}};
inline constexpr IID IID_ITTSBufNotifySink = {
    0xE4963D40, 0xC743, 0x11CD, {0x80, 0xE5, 0x00, 0xAA, 0x00, 0x3E, 0x4B, 0x50}};

// Minted for this system.
inline constexpr IID IID_IAudioMultiMediaDevice = {
    0xED21054E, 0x3492, 0x4128, {0x88, 0x78, 0xF7, 0x17, 0xE7, 0xE5, 0x85, 0x62}};
inline constexpr IID IID_ITTSAttributesW = {
    0x9F9F7316, 0xF1A3, 0x42F2, {0x82, 0x74, 0x3E, 0x22, 0xCC, 0x94, 0x53, 0x5F}};
inline constexpr IID IID_ITTSAttributesA = {
    0x4838540E, 0x1CB6, 0x4D5A, {0xB2, 0xD7, 0x42, 0xFB, 0x78, 0x15, 0xBB, 0x16}};
inline constexpr IID IID_ITTSCentralW = {0x843AE2AF, 0x02E6, 0x4677, {0xB6, 0xA2, 0xB7, 0x5B, 0xA1, 0xF4, 0xBD, 0x8F}};
inline constexpr IID IID_ITTSCentralA = {0x862233E0, 0xE105, 0x4B1A, {0xA1, 0x02, 0xF0, 0x0A, 0xF3, 0x71, 0xD2, 0x8A}};
inline constexpr IID IID_ITTSDialogsW = {0xD36A902B, 0xD7D2, 0x46DF, {0x8E, 0x67, 0x42, 0xDF, 0xB1, 0x97, 0x4C, 0x33}};
inline constexpr IID IID_ITTSDialogsA = {0xD5A24C3B, 0x4C06, 0x4D2C, {0xA7, 0x84, 0x46, 0xA7, 0xDD, 0xDF, 0xA5, 0x08}};
inline constexpr IID IID_ITTSEnumW = {0xEF0B31F3, 0xFAE9, 0x42FF, {0xA1, 0xA3, 0xC1, 0x01, 0xC4, 0xED, 0x7A, 0x10}};
inline constexpr IID IID_ITTSEnumA = {0x745C2942, 0xC2BE, 0x4202, {0xAB, 0x15, 0x12, 0x6F, 0x85, 0xD6, 0x4B, 0xCD}};
inline constexpr IID IID_ITTSFindW = {0x3232C56A, 0x6127, 0x4585, {0xB0, 0x82, 0x59, 0x31, 0xE5, 0x61, 0x45, 0xAA}};
inline constexpr IID IID_ITTSFindA = {0x5B580E3A, 0x18D9, 0x48AF, {0xB2, 0xCA, 0x76, 0x87, 0x3D, 0xF1, 0x5A, 0x68}};
inline constexpr IID IID_ITTSNotifySinkW = {
    0x0EAFBBC6, 0x8069, 0x4A01, {0x94, 0xB8, 0x40, 0x0A, 0xE8, 0xBC, 0x7E, 0x7D}};
inline constexpr IID IID_ITTSNotifySinkA = {
    0xB081E40B, 0xB029, 0x4F1B, {0xA9, 0x17, 0x13, 0x99, 0x9C, 0x4E, 0xC5, 0x2D}};

// Interfaces of the speech API this system neither offers nor uses; only
// the diagnostic log names them.
inline constexpr IID IID_ILexPronounceW = {
    0xE231A86D, 0xE083, 0x42D6, {0x94, 0xEF, 0x7F, 0xA6, 0xEE, 0x4D, 0x2C, 0x45}};
inline constexpr IID IID_ILexPronounceA = {
    0x9EF2EEF4, 0x8DC2, 0x4B19, {0x99, 0x63, 0xF6, 0xC8, 0x00, 0x8C, 0xA6, 0x84}};
inline constexpr IID IID_IAudioSource = {0x51D36DA7, 0x691D, 0x4515, {0xAA, 0xAC, 0x78, 0x70, 0x3B, 0xED, 0xF2, 0x24}};
inline constexpr IID IID_IAudioSourceNotifySink = {
    0xE42A0B68, 0xF4D5, 0x4EBE, {0xB2, 0x46, 0xF3, 0xE6, 0xB3, 0x5F, 0x61, 0x6E}};
inline constexpr IID IID_IVTxtNotifySinkW = {
    0x992BFA13, 0x6C83, 0x44FD, {0xB5, 0xE0, 0x20, 0x15, 0xB0, 0xA5, 0x21, 0xCA}};
inline constexpr IID IID_IVTxtNotifySinkA = {
    0xB85B79A9, 0x9AAC, 0x4640, {0x8A, 0x81, 0x2A, 0xF4, 0x4B, 0x81, 0x52, 0xA9}};
inline constexpr IID IID_IVoiceTextW = {0xA3506D84, 0xDDC4, 0x4B9E, {0x88, 0x9B, 0x6B, 0x9D, 0x3C, 0xA6, 0xB9, 0x65}};
inline constexpr IID IID_IVoiceTextA = {0x936ED3DA, 0x675B, 0x41DB, {0xB2, 0xAE, 0xAD, 0x2D, 0x02, 0x8D, 0x1C, 0xB7}};
inline constexpr IID IID_IVTxtAttributesW = {
    0x3FC8632A, 0xCDD5, 0x4F5F, {0xB4, 0x13, 0x56, 0x90, 0xA9, 0xD4, 0xE7, 0x54}};
inline constexpr IID IID_IVTxtAttributesA = {
    0xA9D685BA, 0xCB3B, 0x4E14, {0x80, 0xDC, 0xD8, 0xEC, 0x50, 0xB7, 0x89, 0x88}};
inline constexpr IID IID_IVTxtDialogsW = {0x5840480F, 0x0EB7, 0x44DD, {0x91, 0x41, 0xAC, 0x71, 0x9D, 0x6E, 0x58, 0xFD}};
inline constexpr IID IID_IVTxtDialogsA = {0x68530F63, 0xBAC3, 0x4554, {0xAA, 0x2B, 0x89, 0x22, 0xD8, 0xE3, 0xAE, 0x2B}};

// ---- notification sinks ----

// A client's sink for an engine object's audio start and stop and attribute
// changes (ITTSCentral::Register).
class ITTSNotifySinkW : public IUnknown {
 public:
  virtual HRESULT AttribChanged(DWORD attribute) = 0;
  virtual HRESULT AudioStart(QWORD timeStamp) = 0;
  virtual HRESULT AudioStop(QWORD timeStamp) = 0;
  // Mouth shapes while speaking; this engine never calls it.
  virtual HRESULT Visual(QWORD timeStamp, DWORD hints) = 0;

 protected:
  ~ITTSNotifySinkW() = default;
};

class ITTSNotifySinkA : public IUnknown {
 public:
  virtual HRESULT AttribChanged(DWORD attribute) = 0;
  virtual HRESULT AudioStart(QWORD timeStamp) = 0;
  virtual HRESULT AudioStop(QWORD timeStamp) = 0;
  virtual HRESULT Visual(QWORD timeStamp, DWORD hints) = 0;

 protected:
  ~ITTSNotifySinkA() = default;
};

// The sink a client hands with one TextData call.
class ITTSBufNotifySink : public IUnknown {
 public:
  virtual HRESULT TextDataDone(QWORD timeStamp, DWORD flags) = 0;
  virtual HRESULT TextDataStarted(QWORD timeStamp) = 0;
  virtual HRESULT BookMark(QWORD timeStamp, DWORD markNumber) = 0;
  virtual HRESULT WordPosition(QWORD timeStamp, DWORD byteOffset) = 0;

 protected:
  ~ITTSBufNotifySink() = default;
};

// ---- the engine object ----

class ITTSAttributesW : public IUnknown {
 public:
  virtual HRESULT PitchGet(WORD* hertz) = 0;
  virtual HRESULT PitchSet(WORD hertz) = 0;
  virtual HRESULT RealTimeGet(DWORD* realTime) = 0;
  virtual HRESULT RealTimeSet(DWORD realTime) = 0;
  virtual HRESULT SpeedGet(DWORD* wordsPerMinute) = 0;
  virtual HRESULT SpeedSet(DWORD wordsPerMinute) = 0;
  virtual HRESULT VolumeGet(DWORD* level) = 0;  // two 16-bit channel levels
  virtual HRESULT VolumeSet(DWORD level) = 0;

 protected:
  ~ITTSAttributesW() = default;
};

class ITTSAttributesA : public IUnknown {
 public:
  virtual HRESULT PitchGet(WORD* hertz) = 0;
  virtual HRESULT PitchSet(WORD hertz) = 0;
  virtual HRESULT RealTimeGet(DWORD* realTime) = 0;
  virtual HRESULT RealTimeSet(DWORD realTime) = 0;
  virtual HRESULT SpeedGet(DWORD* wordsPerMinute) = 0;
  virtual HRESULT SpeedSet(DWORD wordsPerMinute) = 0;
  virtual HRESULT VolumeGet(DWORD* level) = 0;
  virtual HRESULT VolumeSet(DWORD level) = 0;

 protected:
  ~ITTSAttributesA() = default;
};

class ITTSCentralW : public IUnknown {
 public:
  virtual HRESULT Inject(const WCHAR* text) = 0;
  virtual HRESULT ModeGet(TTSMODEINFOW* mode) = 0;
  virtual HRESULT Phoneme(DWORD characterSet, DWORD flags, SDATA text, SDATA* phonemes) = 0;
  virtual HRESULT PosnGet(QWORD* timeStamp) = 0;
  // sink: the client's ITTSBufNotifySink (or null), asked for under sinkIid.
  virtual HRESULT TextData(DWORD characterSet, DWORD flags, SDATA text, void* sink, IID sinkIid) = 0;
  virtual HRESULT ToFileTime(QWORD* timeStamp, FILETIME* fileTime) = 0;
  virtual HRESULT AudioPause() = 0;
  virtual HRESULT AudioResume() = 0;
  virtual HRESULT AudioReset() = 0;
  // sink: an ITTSNotifySinkW or ITTSNotifySinkA, as sinkIid says.
  virtual HRESULT Register(void* sink, IID sinkIid, DWORD* key) = 0;
  virtual HRESULT UnRegister(DWORD key) = 0;

 protected:
  ~ITTSCentralW() = default;
};

class ITTSCentralA : public IUnknown {
 public:
  virtual HRESULT Inject(const char* text) = 0;
  virtual HRESULT ModeGet(TTSMODEINFOA* mode) = 0;
  virtual HRESULT Phoneme(DWORD characterSet, DWORD flags, SDATA text, SDATA* phonemes) = 0;
  virtual HRESULT PosnGet(QWORD* timeStamp) = 0;
  virtual HRESULT TextData(DWORD characterSet, DWORD flags, SDATA text, void* sink, IID sinkIid) = 0;
  virtual HRESULT ToFileTime(QWORD* timeStamp, FILETIME* fileTime) = 0;
  virtual HRESULT AudioPause() = 0;
  virtual HRESULT AudioResume() = 0;
  virtual HRESULT AudioReset() = 0;
  virtual HRESULT Register(void* sink, IID sinkIid, DWORD* key) = 0;
  virtual HRESULT UnRegister(DWORD key) = 0;

 protected:
  ~ITTSCentralA() = default;
};

// The engine's own dialogs. parent: the parent window (a QWidget*), or null;
// title: the caption, or null for the dialog's own.
class ITTSDialogsW : public IUnknown {
 public:
  virtual HRESULT AboutDlg(void* parent, const WCHAR* title) = 0;
  virtual HRESULT LexiconDlg(void* parent, const WCHAR* title) = 0;
  virtual HRESULT GeneralDlg(void* parent, const WCHAR* title) = 0;
  virtual HRESULT TranslateDlg(void* parent, const WCHAR* title) = 0;

 protected:
  ~ITTSDialogsW() = default;
};

class ITTSDialogsA : public IUnknown {
 public:
  virtual HRESULT AboutDlg(void* parent, const char* title) = 0;
  virtual HRESULT LexiconDlg(void* parent, const char* title) = 0;
  virtual HRESULT GeneralDlg(void* parent, const char* title) = 0;
  virtual HRESULT TranslateDlg(void* parent, const char* title) = 0;

 protected:
  ~ITTSDialogsA() = default;
};

// ---- enumerating and finding modes ----

class ITTSEnumW : public IUnknown {
 public:
  // S_OK when all n records were filled, S_FALSE when the modes ran out.
  virtual HRESULT Next(ULONG n, TTSMODEINFOW* modes, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG n) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(ITTSEnumW** clone) = 0;
  // audio: the destination the engine object speaks to (its IUnknown).
  virtual HRESULT Select(GUID modeId, ITTSCentralW** central, IUnknown* audio) = 0;

 protected:
  ~ITTSEnumW() = default;
};

class ITTSEnumA : public IUnknown {
 public:
  virtual HRESULT Next(ULONG n, TTSMODEINFOA* modes, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG n) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(ITTSEnumA** clone) = 0;
  virtual HRESULT Select(GUID modeId, ITTSCentralA** central, IUnknown* audio) = 0;

 protected:
  ~ITTSEnumA() = default;
};

class ITTSFindW : public IUnknown {
 public:
  // rank null: the default weights.
  virtual HRESULT Find(TTSMODEINFOW* wanted, TTSMODEINFORANK* rank, TTSMODEINFOW* found) = 0;
  virtual HRESULT Select(GUID modeId, ITTSCentralW** central, IUnknown* audio) = 0;

 protected:
  ~ITTSFindW() = default;
};

class ITTSFindA : public IUnknown {
 public:
  virtual HRESULT Find(TTSMODEINFOA* wanted, TTSMODEINFORANK* rank, TTSMODEINFOA* found) = 0;
  virtual HRESULT Select(GUID modeId, ITTSCentralA** central, IUnknown* audio) = 0;

 protected:
  ~ITTSFindA() = default;
};

// ---- audio destinations ----

// The sink a destination reports to (IAudio::PassNotify).
class IAudioDestNotifySink : public IUnknown {
 public:
  virtual HRESULT AudioStop(WORD reason) = 0;
  virtual HRESULT AudioStart() = 0;
  virtual HRESULT FreeSpace(DWORD bytes, BOOL endOfFile) = 0;
  virtual HRESULT BookMark(DWORD markId, BOOL flushed) = 0;

 protected:
  ~IAudioDestNotifySink() = default;
};

// Why a destination stopped (IAudioDestNotifySink::AudioStop).
constexpr WORD AUDIOSTOP_DRAINED = 1;  // everything queued has played after UnClaim
constexpr WORD AUDIOSTOP_STOPPED = 2;  // IAudio::Stop
constexpr WORD AUDIOSTOP_FLUSHED = 3;  // IAudio::Flush

class IAudio : public IUnknown {
 public:
  virtual HRESULT Flush() = 0;
  virtual HRESULT LevelGet(DWORD* level) = 0;  // two 16-bit channel levels, 0xFFFF the full one
  virtual HRESULT LevelSet(DWORD level) = 0;
  // sink: an IAudioDestNotifySink under iid, or null to stop notifications.
  virtual HRESULT PassNotify(void* sink, IID iid) = 0;
  virtual HRESULT PosnGet(QWORD* position) = 0;
  virtual HRESULT Claim() = 0;
  virtual HRESULT UnClaim() = 0;
  virtual HRESULT Start() = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT ToFileTime(QWORD* position, FILETIME* fileTime) = 0;
  // format->pData: a WAVEFORMATEX from CoTaskMemAlloc, the caller frees it.
  virtual HRESULT WaveFormatGet(SDATA* format) = 0;
  virtual HRESULT WaveFormatSet(SDATA format) = 0;

 protected:
  ~IAudio() = default;
};

class IAudioDest : public IUnknown {
 public:
  virtual HRESULT FreeSpace(DWORD* bytes, BOOL* endOfFile) = 0;
  virtual HRESULT DataSet(const void* data, DWORD size) = 0;
  virtual HRESULT BookMark(DWORD markId) = 0;

 protected:
  ~IAudioDest() = default;
};

class IAudioMultiMediaDevice : public IUnknown {
 public:
  // The output device; -1 (0xFFFFFFFF) is the system's default.
  virtual HRESULT DeviceNumSet(DWORD device) = 0;

 protected:
  ~IAudioMultiMediaDevice() = default;
};
