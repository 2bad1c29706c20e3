// CCore: construction, open and close, mode binding, settings, wave format,
// registry helpers and phonetic translation. Text feeding and tags are in
// corefeed.cpp, the pump steps, callbacks and events in corepump.cpp.
#include "ccore.h"

#include <algorithm>
#include <cstring>

#include "opbatch.h"
#include "processlog.h"
#include "regkey.h"
#include "synt.h"
#include "tpchar.h"
#include "tts.h"

namespace {

// Log messages of the driver.
constexpr int32_t kMsgConstructor = 8;
constexpr int32_t kMsgOpen = 9;
constexpr int32_t kMsgOpenFailed = 10;
constexpr int32_t kMsgClose = 11;

// Reading-mode bits that a new reading mode keeps from the current one.
constexpr DWORD kKeptModeBits = 0x2 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100;
// When Control sets this bit it also clears kModeNoPauses, even if the current mode had it.
constexpr DWORD kModeWordUtterance = 0x4;
constexpr DWORD kModeNoPauses = 0x80;

// Output flags of a translation: phrase transcriptions to the phoneme
// callback, and no utterance started.
constexpr intptr_t kTranslateOutputFlags = 5;

// Passes a function's address through the integer argument of tts_ctrl and synt_ctrl.
template <class F>
intptr_t Fn(F *f) {
  return reinterpret_cast<intptr_t>(f);
}

intptr_t Ptr(const void *p) { return reinterpret_cast<intptr_t>(p); }

// The input settings of a text context that the driver chooses itself.
struct InputSettings {
  intptr_t charset;
  intptr_t escape;
  intptr_t mark;
};

// An argument of -1 asks tts_ctrl for the present value instead of setting one. The character set
// is cut to its low byte.
InputSettings ReadInput(tts_context *ctx) {
  return {tts_ctrl(ctx, CMD_CHARSET, -1) & 0xFF, tts_ctrl(ctx, CMD_ESCAPE_CHAR, -1), tts_ctrl(ctx, CMD_MARK_CHAR, -1)};
}

void ApplyCharacters(tts_context *ctx, const InputSettings &in) {
  tts_ctrl(ctx, CMD_ESCAPE_CHAR, in.escape);
  tts_ctrl(ctx, CMD_MARK_CHAR, in.mark);
}

// The character set, then the rules (binding builds the character classes
// and clears the library hook), the hook and the characters: a context set
// up as the driver sets up its text context.
bool BindInput(tts_context *ctx, const InputSettings &in, const uint8_t *rules, intptr_t hook) {
  tts_ctrl(ctx, CMD_CHARSET, in.charset);
  if (tts_ctrl(ctx, CMD_RULES, Ptr(rules)) == -1) return false;
  if (hook) tts_ctrl(ctx, CMD_LANGLIB, hook);
  ApplyCharacters(ctx, in);
  return true;
}

}  // namespace

// The values never fall from one index to the next, which SpeedToIndex needs for its first-match
// search. Some repeat at the slow end: 11 stands at indices 1 and 2, and the search yields the
// lower one.
const int16_t CCore::SpeedTable[kSpeedCount] = {
    10,  11,  11,  12,  12,  13,  14,  14,  15,  16,  16,  17,  18,  19,  20,  20,  21,  22,  23,  25,  26,
    27,  28,  29,  31,  32,  34,  35,  37,  39,  40,  42,  44,  46,  48,  51,  53,  55,  58,  61,  64,  66,
    69,  73,  76,  80,  83,  87,  91,  95,  100, 104, 109, 114, 119, 125, 130, 136, 142, 149, 156, 163, 170,
    178, 186, 195, 204, 213, 223, 233, 244, 255, 266, 279, 291, 305, 319, 333, 348, 364, 381, 398, 417, 436,
    456, 476, 498, 521, 545, 570, 596, 623, 651, 681, 712, 745, 779, 814, 851, 890, 931,
};

// Toddler, Child and Baby share voice 3 whatever the gender; the other ages take 0 for Male, 1 for
// Female and 4 for Neutral.
const CCore::VoiceRow CCore::VoiceTable[kVoiceRows] = {
    {"Male", "Adult", 0},    {"Male", "Toddler", 3},      {"Male", "Child", 3},    {"Male", "Adolescent", 0},
    {"Male", "Baby", 3},     {"Male", "Elderly", 0},      {"Female", "Adult", 1},  {"Female", "Toddler", 3},
    {"Female", "Child", 3},  {"Female", "Adolescent", 1}, {"Female", "Baby", 3},   {"Female", "Elderly", 1},
    {"Neutral", "Adult", 4}, {"Neutral", "Toddler", 3},   {"Neutral", "Child", 3}, {"Neutral", "Adolescent", 4},
    {"Neutral", "Baby", 3},  {"Neutral", "Elderly", 4},
};

CCore::CCore(ICoreEngine *engine) : m_engine(engine) {
  // The translation callback receives the record and not the driver, so the record needs this link
  // to reach the engine's symbol texts.
  m_xlat.driver = this;
  Log(kMsgConstructor, nullptr, 0);
}

CCore::~CCore() {
  Close();
  delete m_curText;
  m_curText = nullptr;
  delete m_curState;
  m_curState = nullptr;
  m_stateQueue.Clear();
  m_textQueue.Clear();
}

void CCore::Log(int32_t number, const char *text, int32_t value) { ProcessLogWrite(number, text, value); }

// Logs the failing step and gives FALSE for Open to return. With close off, whatever Open has made
// so far stays in place until Close, the destructor or the next Open.
int32_t CCore::OpenFailure(const char *text, int32_t value, bool close) {
  Log(kMsgOpenFailed, text, value);
  if (close) Close();
  return FALSE;
}

// ---- open, close, mode ----

BOOL CCore::Open(ICoreAudio *audio, const ModeInstance *mode) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  Log(kMsgOpen, "Entering", 0);
  m_pAudioDev = audio;

  // Close leaves m_pAudioDev alone, so the device stored just above survives this.
  if (m_text || m_output || m_synt) Close();  // a driver opened again starts afresh
  // For CMD_INIT the first argument is not a context but the address of the pointer that receives
  // the new one, hence the cast. SYNT_CREATE below is given the address of m_synt in the same way.
  if (tts_ctrl(reinterpret_cast<tts_context *>(&m_text), CMD_INIT, kPoolSize) != 0) {
    return OpenFailure("tts_ctrl", 1, true);
  }
  Log(kMsgOpen, "tts_ctrl(CMD_INIT) succeded", 0);

  tts_ctrl(m_text, CMD_CHARSET, 2);  // input in the Windows ANSI character set
  // The callbacks get this pointer as their first argument and treat it as the driver. The
  // translation context registers its TranslateRecord instead, so a callback written for one
  // context cannot be installed on the other unchanged.
  tts_ctrl(m_text, CMD_USER_DATA, Ptr(this));
  tts_ctrl(m_text, CMD_PHONEME_CB, 0);
  tts_ctrl(m_text, CMD_OUTPUT_FLAGS, 0);
  tts_ctrl(m_text, CMD_INDEX_CB, 0);
  tts_ctrl(m_text, CMD_LOOKUP_CB, Fn(&UlexLookupCallback));
  tts_ctrl(m_text, CMD_WORD_CB, Fn(&WordPositionCallback));
  tts_ctrl(m_text, CMD_EVENT_CB, Fn(&TagEventCallback));
  tts_ctrl(m_text, CMD_ERROR_CB, 0);
  tts_ctrl(m_text, CMD_POLL_CB, 0);
  tts_ctrl(m_text, CMD_POLL_INTERVAL, 500);
  Log(kMsgOpen, "NYX version number", static_cast<int32_t>(tts_ctrl(m_text, CMD_VERSION, 0)));

  if (synt_ctrl(&m_synt, SYNT_CREATE, 0) != SYNT_OK) {
    m_synt = nullptr;
    return OpenFailure("synt_ctrl", 1, true);
  }
  synt_ctrl(m_synt, SYNT_FRAME_CB, Fn(&SyntFetchCallback));
  synt_ctrl(m_synt, SYNT_USER_DATA, Ptr(this));
  m_speedIndex = 50;
  Log(kMsgOpen, "Synt module initialized.", 0);

  // The output context does not exist yet, so keep is TRUE and no settings are copied to it;
  // ApplyVoiceParams runs separately once opb_init has made it.
  if (!SetModeEx(mode, TRUE)) return OpenFailure("SetModeEx", 0, false);
  Log(kMsgOpen, "SetModeEx() succeded", 0);

  if (opb_init(m_text, &m_output) != 0) {
    m_output = nullptr;
    return OpenFailure("opb_init", 0, true);
  }
  Log(kMsgOpen, "opb_init() succeded", 0);

  ApplyVoiceParams(mode);
  tts_ctrl(m_text, CMD_HOLD, 1);  // a finished utterance waits until the driver takes it
  // Character 0 installs the index callback and leaves the mark character as it is.
  EnableIndexMarks(TRUE, 0);

  if (!m_pAudioDev) return OpenFailure("m_pAudioDev is NULL", 0, false);
  if (!m_pAudioDev->SetTTSDevice(this)) return OpenFailure("SetTTSDevice", 0, false);
  if (!SetWaveFormat()) return OpenFailure("Failed to set the wave format", 0, false);
  Log(kMsgOpen, "Audio device initialized.", 0);

  // A missing value and an empty one both come back empty and fall back to "#". SetSpecialChar
  // also writes the character to the registry, so the fallback is stored there too if the key can
  // be written. Its result is not tested: Open succeeds either way.
  CRefString phonetic = GetRegistryString("PhoneticChar");
  if (phonetic.IsEmpty()) phonetic = "#";
  SetSpecialChar(1, phonetic);
  return TRUE;
}

void CCore::Close() {
  // The lock is recursive, so Open and OpenFailure can call this while they hold it.
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  Log(kMsgClose, "Entering", static_cast<int32_t>(reinterpret_cast<intptr_t>(m_synt)));
  // Each handle is tested here and set to null below, which makes a repeated Close, or one after a
  // partly failed Open, harmless. Clearing m_rules as well keeps TranslateContext from building a
  // context until a mode is bound again.
  if (m_synt) synt_ctrl(m_synt, SYNT_DESTROY, 0);
  if (m_text) tts_ctrl(m_text, CMD_EXIT, 0);
  if (m_output) tts_ctrl(m_output, CMD_EXIT, 0);
  if (m_xlat.context) tts_ctrl(m_xlat.context, CMD_EXIT, 0);
  m_synt = nullptr;
  m_text = nullptr;
  m_output = nullptr;
  m_xlat.context = nullptr;
  m_rules = nullptr;
  m_langLib.Bind(nullptr);
  m_xlat.langLib.Bind(nullptr);
  Log(kMsgClose, "Terminated", 0);
}

BOOL CCore::SetModeEx(const ModeInstance *mode, BOOL keep) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!mode || !mode->pLang || !mode->pLang->GetRules() || !m_text) return FALSE;
  const uint8_t *rules = mode->pLang->GetRules();
  // A refused image leaves m_rules, the library bindings and the translation context as they were,
  // since all of them are changed after this test.
  if (tts_ctrl(m_text, CMD_RULES, Ptr(rules)) == -1) return FALSE;
  m_rules = rules;

  // The copy comes first and the mode's voice values after it, so that the mode's values are the
  // ones left in the output context.
  if (!keep && m_output) {
    opb_copy(m_text, m_output);
    ApplyVoiceParams(mode);
  }

  // The library's answers go through this driver's own storage: the library
  // keeps its result only until its next call, from whichever engine.
  CTTSLangLibResource *library = mode->pLangLib && mode->pLangLib->GetProc() ? mode->pLangLib : nullptr;
  m_langLib.Bind(library);
  // Binding the rules has already cleared the hook, so a mode without a library needs no call. A
  // library without a procedure gives hook 0.
  if (mode->pLangLib) tts_ctrl(m_text, CMD_LANGLIB, LangLibHookOfText());

  // The translation context must not keep the old mode's image, which the
  // engine may free once this mode is bound.
  m_xlat.langLib.Bind(library);
  // A translation context that was never asked for is not made here; TranslateContext builds and
  // binds it on first use.
  if (m_xlat.context) BindTranslateContext();
  return TRUE;
}

intptr_t CCore::LangLibHookOfText() {
  // The hook is tied to the member m_langLib of a CCore and so belongs on the context whose user
  // data is the driver. BindTranslateContext uses the matching form for a TranslateRecord.
  return m_langLib.GetLibrary() ? Fn(&LangLibMemberHook<CCore, &CCore::m_langLib>) : 0;
}

BOOL CCore::SetNotifySink(ICoreSinkTable *table) {
  // Just the pointer is stored and no reference is taken here.
  m_sinkTable = table;
  return TRUE;
}

BOOL CCore::SetTagNotifySink(ITagNotifySink *sink) {
  m_tagSink = sink;
  return TRUE;
}

// ---- settings ----

int32_t CCore::GetAttribute(int32_t kind) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // The reading mode lives in the text context and the voice values in the output context, so the
  // kinds ask different contexts. Without the object it needs, a kind answers 0, which can't be
  // told from a real 0.
  switch (kind) {
    case 1:
      return m_pAudioDev && m_pAudioDev->IsIdle() ? 1 : 0;
    case 7:
      return m_text ? static_cast<int32_t>(tts_ctrl(m_text, CMD_MODE, -1)) : 0;
    case 10:
      return m_output ? static_cast<int32_t>(tts_ctrl(m_output, CMD_PITCH, -1)) : 0;
    case 11:
      return m_output ? static_cast<int32_t>(tts_ctrl(m_output, CMD_DYNAMIC, -1)) : 0;
    case 12:
      return m_output ? static_cast<int32_t>(tts_ctrl(m_output, CMD_ASPIRATION, -1)) : 0;
    case 13:
      return m_output ? static_cast<int32_t>(tts_ctrl(m_output, CMD_VOICE, -1)) : 0;
    case 14:
      return m_speedIndex;
    case 15:
      return m_text && !(tts_ctrl(m_text, CMD_MODE, -1) & kModeNoPauses) ? 1 : 0;
    case 16:
      return m_pAudioDev ? static_cast<int32_t>(m_pAudioDev->LevelGet()) : 0;
    default:
      return 0;
  }
}

BOOL CCore::SetAttribute(int32_t kind, DWORD value) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  switch (kind) {
    case 1: {
      // An index past the table is clamped, not refused: 250 becomes 100. m_speedIndex changes
      // after the synthesizer has taken the rate, so it keeps matching the rate in force.
      const DWORD index = std::min<DWORD>(value, kSpeedCount - 1);
      if (!m_synt || synt_ctrl(m_synt, SYNT_FRAME_RATE, SpeedTable[index]) != SYNT_OK) return FALSE;
      m_speedIndex = static_cast<WORD>(index);
      return TRUE;
    }
    case 2: {
      if (!m_text) return FALSE;
      // Mode bit 0x80 set means no pauses between sentences.
      const DWORD flags = static_cast<DWORD>(tts_ctrl(m_text, CMD_MODE, -1));
      // The bit has the opposite sense of the value: from flags 0x82, a non-zero value gives 0x02;
      // from 0x02, zero gives 0x82.
      const DWORD mode = value ? (flags & ~kModeNoPauses) : (flags | kModeNoPauses);
      return tts_ctrl(m_text, CMD_MODE, mode & 0xFFFF) == -1 ? FALSE : TRUE;
    }
    case 3: {
      if (!m_pAudioDev) return FALSE;
      // A level that fits 16 bits is copied into both halves of the word: 0x8000 * 65537 is
      // 0x80008000. A larger value is taken as already holding both halves.
      const DWORD level = value <= 0xFFFF ? value * 65537u : value;
      return m_pAudioDev->LevelSet(level) ? TRUE : FALSE;
    }
    default:
      return FALSE;
  }
}

BOOL CCore::SetVoiceParam(int32_t kind, int32_t value) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  int32_t command;
  switch (kind) {
    case 1:
      command = CMD_PITCH;
      break;
    case 2:
      command = CMD_DYNAMIC;
      break;
    case 3:
      command = CMD_ASPIRATION;
      break;
    case 4:
      command = CMD_VOICE;
      break;
    default:
      return FALSE;
  }
  if (!m_output) return FALSE;
  return tts_ctrl(m_output, command, value) == -1 ? FALSE : TRUE;
}

BOOL CCore::ApplyVoiceParams(const ModeInstance *mode) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // With no mode or no output context there is nothing to apply, and that counts as success.
  if (!mode || !m_output) return TRUE;
  tts_ctrl(m_output, CMD_VOICE, mode->FormantNo);
  // Zero or a negative number means that the mode gives no value, and the context keeps its
  // current one. The voice set above has no such test, because 0 is a valid set.
  if (mode->Pitch > 0) tts_ctrl(m_output, CMD_PITCH, mode->Pitch);
  if (mode->Dynamic > 0) tts_ctrl(m_output, CMD_DYNAMIC, mode->Dynamic);
  if (mode->Aspiration > 0) tts_ctrl(m_output, CMD_ASPIRATION, mode->Aspiration);
  return TRUE;
}

int32_t CCore::GetSpecialChar(int32_t kind, char *buffer, int32_t size) {
  // Two bytes are the least that hold one character and its terminator.
  if (!buffer || size < 2) return 0;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // Cleared before the kind is looked at, so an unknown kind or a driver that is not open leaves
  // an empty string.
  std::memset(buffer, 0, static_cast<size_t>(size));
  int32_t command;
  if (kind == 1) {
    command = CMD_ESCAPE_CHAR;
  } else if (kind == 2) {
    command = CMD_MARK_CHAR;
  } else {
    return 0;
  }
  if (!m_text) return 0;
  const intptr_t ch = tts_ctrl(m_text, command, -1);
  if (ch == -1) return 0;
  buffer[0] = static_cast<char>(ch);
  return buffer[0] ? 1 : 0;
}

BOOL CCore::SetSpecialChar(int32_t kind, const char *text) {
  if (!text || !text[0]) return FALSE;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_text) return FALSE;
  const intptr_t ch = static_cast<signed char>(text[0]);
  if (kind == 1) {
    // The registry keeps the character only once the core has taken it.
    if (tts_ctrl(m_text, CMD_ESCAPE_CHAR, ch) == -1) return FALSE;
    // SetRegistryString needs the key to exist; CreateRegistryString makes it when opening fails.
    // A failure of both is not reported, since the character is already in force in the core.
    if (!SetRegistryString("PhoneticChar", text)) CreateRegistryString("PhoneticChar", text);
    return TRUE;
  }
  // The mark character goes to the core alone and is not stored in the registry.
  if (kind == 2) return tts_ctrl(m_text, CMD_MARK_CHAR, ch) == -1 ? FALSE : TRUE;
  return FALSE;
}

BOOL CCore::EnableIndexMarks(BOOL on, uint8_t character) {
  if (character >= 0x80) return FALSE;
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_text) return FALSE;
  if (on) {
    if (character) tts_ctrl(m_text, CMD_MARK_CHAR, character);
    tts_ctrl(m_text, CMD_INDEX_CB, Fn(&IndexMarkCallback));
  } else {
    tts_ctrl(m_text, CMD_INDEX_CB, 0);
  }
  return TRUE;
}

BOOL CCore::Control(int32_t kind, DWORD flags) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_text) return FALSE;
  if (kind == 1) {
    Stop();
    // A full reset gives the reading mode its default; the driver's own input
    // settings (character set, library hook, escape and mark characters)
    // stay in force.
    const InputSettings in = ReadInput(m_text);
    // The settings were read just before this, because afterwards the context no longer holds
    // them. BindInput then puts them back in the order that binding requires.
    tts_ctrl(m_text, CMD_RESET, 0);
    if (m_rules) BindInput(m_text, in, m_rules, LangLibHookOfText());
    m_feedMode = 8;
    return TRUE;
  }
  if (kind == 3) {
    // Kept bits are merged in, so flags can add them but not clear them, apart from 0x80, which
    // the word mode removes. With a current mode of 0x92, flags 0x8 give 0x9A, while flags 0x4
    // give 0x96 and then 0x16.
    DWORD mode = flags | (static_cast<DWORD>(tts_ctrl(m_text, CMD_MODE, -1)) & kKeptModeBits);
    if (mode & kModeWordUtterance) mode &= ~kModeNoPauses;
    if (tts_ctrl(m_text, CMD_MODE, mode & 0xFFFF) == -1) return FALSE;
    // The feeding side gets the flags as the caller asked for them, without the merged bits.
    m_feedMode = static_cast<int16_t>(flags & 0xFFFF);
    return TRUE;
  }
  return FALSE;
}

WORD CCore::SpeedToIndex(DWORD wordsPerMinute) {
  // The product is formed in 64 bits, so a large DWORD does not wrap. The search takes the first
  // entry at or above the rate: 200 words per minute gives 133, which selects 136 at index 57. A
  // rate beyond the table falls through to index 100.
  const uint64_t rate = static_cast<uint64_t>(wordsPerMinute) * 100u / 150u;
  for (int32_t i = 0; i < kSpeedCount - 1; ++i) {
    if (static_cast<uint64_t>(SpeedTable[i]) >= rate) return static_cast<WORD>(i);
  }
  return kSpeedCount - 1;
}

DWORD CCore::IndexToSpeed(WORD index) {
  const int32_t i = std::min<int32_t>(index, kSpeedCount - 1);
  // Since SpeedToIndex rounds up to a table entry, a round trip need not return the same speed:
  // 200 goes to index 57 and comes back as 136 * 150 / 100 = 204.
  return static_cast<DWORD>(SpeedTable[i]) * 150u / 100u;
}

QWORD CCore::GetPosition() { return m_pAudioDev ? m_pAudioDev->PosnGet() : 0; }

// Pending work is dropped before the device is reset. Inside a running pump step the purge is put
// off until that step ends, but the device is still reset at once. Having no device counts as
// success here, unlike in Pause and Resume.
HRESULT CCore::Stop() {
  Purge();
  return m_pAudioDev ? m_pAudioDev->Reset() : S_OK;
}

HRESULT CCore::Pause() { return m_pAudioDev ? m_pAudioDev->Pause() : E_FAIL; }

HRESULT CCore::Resume() { return m_pAudioDev ? m_pAudioDev->Resume() : E_FAIL; }

// ---- wave format ----

BOOL CCore::SetWaveFormat() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!m_pAudioDev || !m_synt) return FALSE;
  CoreWaveFormat format{};
  // A device that names a format must get exactly that one, or the call fails. When it names none,
  // the driver proposes m_defaultRate and then 22050.
  if (m_pAudioDev->WaveFormatGet(format)) {
    Log(kMsgOpen, "Requested format type:", format.formatTag);
    Log(kMsgOpen, "Requested sampling frequence:", static_cast<int32_t>(format.samplesPerSec));
    Log(kMsgOpen, "Requested bit per sample:", format.bitsPerSample);
    if (format.formatTag != kWaveFormatPcm || format.bitsPerSample != 16 || format.channels != 1) {
      Log(kMsgOpen, "Unsupported WAVE Format", format.channels);
      return FALSE;
    }
    switch (format.samplesPerSec) {
      case 8000:
        // The synthesizer runs at 16000 and the output halves every block.
        if (synt_ctrl(m_synt, SYNT_SAMPLE_RATE, 16000) != SYNT_OK) return FALSE;
        // This is the synthesizer's rate, not the device's: two samples made at 16000 become one
        // output sample at 8000. Code that needs the output rate must not take it from here.
        m_sampleRate = 16000;
        m_pAudioDev->WaveFormatSet(8000);
        return TRUE;
      case 16000:
      case 22050:
        if (synt_ctrl(m_synt, SYNT_SAMPLE_RATE, format.samplesPerSec) != SYNT_OK) return FALSE;
        m_sampleRate = format.samplesPerSec;
        return TRUE;
      default:
        Log(kMsgOpenFailed, "Sample Rate/1", static_cast<int32_t>(format.samplesPerSec));
        return FALSE;
    }
  }
  Log(kMsgOpen, "Setting standard sampling frequence", static_cast<int32_t>(m_defaultRate));
  DWORD rate = m_defaultRate;
  if (!m_pAudioDev->WaveFormatSet(rate)) {
    rate = 22050;
    if (!m_pAudioDev->WaveFormatSet(rate)) {
      Log(kMsgOpenFailed, "Sample Rate/2", 0);
      return FALSE;
    }
  }
  // The synthesizer is set after the device has accepted a rate, so a fallback to 22050 reaches
  // both.
  if (synt_ctrl(m_synt, SYNT_SAMPLE_RATE, rate) != SYNT_OK) return FALSE;
  m_sampleRate = rate;
  return TRUE;
}

// ---- registry ----

CRefString CCore::GetRegistryString(const char *name) {
  CRefString value;
  if (!name || !name[0]) return value;
  CRegistryKey key(HKEY_LOCAL_MACHINE, kProductKey);
  if (!key.Open(nullptr, KEY_READ)) return value;
  DWORD type = 0;
  // Clearing on failure makes an empty string the one sign of failure, whatever the query left in
  // value.
  if (!key.QueryString(name, value, &type)) value.Clear();
  return value;
}

BOOL CCore::SetRegistryString(const char *name, const char *value) {
  // An empty value is refused, so this can neither blank nor remove a stored string.
  if (!name || !name[0] || !value || !value[0]) return FALSE;
  CRegistryKey key(HKEY_LOCAL_MACHINE, kProductKey);
  if (!key.Open(nullptr, KEY_WRITE)) return FALSE;
  return key.SetString(name, value);
}

BOOL CCore::CreateRegistryString(const char *name, const char *value) {
  if (!name || !name[0] || !value || !value[0]) return FALSE;
  CRegistryKey key(HKEY_LOCAL_MACHINE, kProductKey);
  // An existing key is opened with write access; creation is tried when that fails.
  if (!key.Open(nullptr, KEY_WRITE) && !key.Create(nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr)) {
    return FALSE;
  }
  return key.SetString(name, value);
}

// ---- translation ----

tts_context *CCore::TranslateContext() {
  // The context is made once and reused until Close. Making it needs an open text context and
  // bound rules, because its input settings are copied from the first and its rules are the
  // second.
  if (m_xlat.context) return m_xlat.context;
  if (!m_text || !m_rules) return nullptr;
  if (tts_ctrl(reinterpret_cast<tts_context *>(&m_xlat.context), CMD_INIT, kPoolSize) != 0) {
    m_xlat.context = nullptr;
    return nullptr;
  }
  tts_context *ctx = m_xlat.context;
  tts_ctrl(ctx, CMD_USER_DATA, Ptr(&m_xlat));
  tts_ctrl(ctx, CMD_PHONEME_CB, Fn(&TranslateOutputCallback));
  tts_ctrl(ctx, CMD_OUTPUT_FLAGS, kTranslateOutputFlags);
  // A context that cannot be bound is freed and forgotten, so the next translation starts again
  // from nothing.
  if (!BindTranslateContext()) {
    tts_ctrl(ctx, CMD_EXIT, 0);
    m_xlat.context = nullptr;
  }
  return m_xlat.context;
}

BOOL CCore::BindTranslateContext() {
  tts_context *ctx = m_xlat.context;
  if (!ctx || !m_text || !m_rules) return FALSE;
  // The hook must match this context's user data, which is the record. It stores the library's
  // answers in the record's own langLib, apart from those for the speaking context.
  const intptr_t hook =
      m_xlat.langLib.GetLibrary() ? Fn(&LangLibMemberHook<TranslateRecord, &TranslateRecord::langLib>) : 0;
  return BindInput(ctx, ReadInput(m_text), m_rules, hook) ? TRUE : FALSE;
}

int32_t CCore::Translate(const char *text, char *buffer, int32_t size) {
  if (!buffer || size < 2) return 0;
  // The zero fill is more than tidiness: TranslateOutputCallback finds its append position with
  // strlen, so the buffer must start as an empty string.
  std::memset(buffer, 0, static_cast<size_t>(size));
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  tts_context *ctx = TranslateContext();
  if (!ctx || !text) return 0;

  // Settings the client may have changed since the last translation.
  tts_ctrl(ctx, CMD_RESET, 1);
  ApplyCharacters(ctx, ReadInput(m_text));
  // The character set, rules and library hook are not copied here; they were set when the context
  // was bound.
  tts_ctrl(ctx, CMD_MODE, tts_ctrl(m_text, CMD_MODE, -1) & 0xFFFF);

  // The record is shared by all translations, and the lock held to the end of this function keeps
  // two of them from mixing. The buffer is set after the reset, and the callback ignores any
  // symbol that arrives while it is null.
  m_xlat.size = static_cast<uint32_t>(size);
  m_xlat.buffer = buffer;
  // The cast keeps bytes of 0x80 and above from being sign-extended to negative codes.
  for (const char *p = text; *p; ++p) tpc_put_char(ctx, static_cast<uint8_t>(*p));
  tpc_put_char(ctx, kEndOfText);
  tts_ctrl(ctx, CMD_RESET, 1);
  // The buffer belongs to the caller and may be gone after the return, so the record must not keep
  // it.
  m_xlat.buffer = nullptr;
  m_xlat.size = 0;
  return static_cast<int32_t>(std::strlen(buffer));
}

void CCore::TranslateOutputCallback(void *record, const char *symbol) {
  auto *rec = static_cast<TranslateRecord *>(record);
  if (!rec || !symbol || !rec->buffer || rec->size < 2) return;
  char found[ICoreEngine::kSymbolTextSize] = {};
  const char *text = symbol;
  ICoreEngine *engine = rec->driver ? rec->driver->m_engine : nullptr;
  // A symbol for which the engine gives no text is written as it stands.
  if (engine && engine->TranslateWord(symbol, found)) {
    found[sizeof found - 1] = 0;
    text = found;
  }
  const size_t used = std::strlen(rec->buffer);
  // One byte is held back for the terminator. With size 8 and 5 characters used, room is 2: a
  // symbol text of four characters is cut to two and the zero lands at index 7. After that room is
  // 0 and later symbols add nothing.
  const size_t room = rec->size - 1 - used;
  const size_t n = std::min(std::strlen(text), room);
  std::memcpy(rec->buffer + used, text, n);
  rec->buffer[used + n] = 0;
}
