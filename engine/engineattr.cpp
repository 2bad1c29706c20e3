// CEngine: voice attributes, the private attributes interface, change
// notices, mode switching, user lexicon choice and the tag notify sink.
#include <memory>

#include "ccore.h"
#include "engine.h"
#include "modetable.h"
#include "processlog.h"
#include "toolbarlink.h"

namespace {

constexpr int32_t kMsgSetMode = 2;

// The speech API's attribute codes the client's sinks receive.
constexpr DWORD kAttribRealTime = 0;
constexpr DWORD kAttribPitch = 1;
// Speed is attribute 1 for the core and the private interface but code 2 here, so the two
// numberings must not be mixed.
constexpr DWORD kAttribSpeed = 2;
constexpr DWORD kAttribVolume = 3;

}  // namespace

// ---- cache ----

HRESULT CVoiceAttributes::SetPitch(WORD hertz) {
  if (hertz < 30 || hertz > 250) return E_UNEXPECTED;
  pitch = hertz;
  return S_OK;
}

HRESULT CVoiceAttributes::SetRealTime(DWORD value) {
  realTime = value;
  return S_OK;
}

HRESULT CVoiceAttributes::SetSpeed(DWORD wordsPerMinute) {
  if (wordsPerMinute < 15 || wordsPerMinute > 500) return E_UNEXPECTED;
  speed = wordsPerMinute;
  return S_OK;
}

HRESULT CVoiceAttributes::SetVolume(DWORD level) {
  volume = level;
  return S_OK;
}

// ---- conversions ----

int32_t CEngine::HertzToVoice(WORD hertz) {
  // Maps 30 to 250 Hz linearly onto 26 to 100: 140 Hz gives (10360 - 2220) / 220 + 26 = 63. The
  // arithmetic is unsigned, so hertz below 30 would wrap; PitchSet clamps before calling.
  const uint32_t hz = hertz;
  return static_cast<int32_t>((hz * 74u - 2220u) / 220u + 26u);
}

WORD CEngine::VoiceToHertz(int32_t value) {
  // There is no upper limit here: 101 gives 252 Hz, which SetPitch then refuses. Division
  // truncates in both directions, so a value may return one lower: 60 gives 131 Hz, which converts
  // back to 59.
  if (value < 26) value = 26;
  return static_cast<WORD>((value - 26) * 220 / 74 + 30);
}

DWORD CEngine::PercentToLevel(DWORD percent) {
  // Above 100 % is the full level: a wrapped level would be near silence.
  if (percent > 100) percent = 100;
  // The fraction is cut off: 50 % gives 32767, or 0x7FFF, and the level becomes 0x7FFF7FFF with
  // both channels alike.
  const DWORD channel = static_cast<DWORD>(static_cast<double>(percent) * 0.01 * 65535.0) & 0xFFFF;
  return channel | (channel << 16);
}

DWORD CEngine::LevelToPercent(DWORD level) {
  // Reads the low channel only and truncates, so 0x7FFF7FFF reports 49.
  return static_cast<DWORD>(static_cast<double>(level & 0xFFFF) / 65535.0 * 100.0);
}

// ---- ITTSAttributes ----

HRESULT CEngine::PitchGet(WORD* hertz) {
  if (!hertz) return E_INVALIDARG;
  *hertz = m_attributes.pitch;
  return S_OK;
}

HRESULT CEngine::PitchSet(WORD hertz) {
  // Out-of-range pitch is clamped rather than refused, so the conversion and the cache below both
  // get a value they accept.
  if (hertz < 30) hertz = 30;
  if (hertz > 250) hertz = 250;
  if (!m_core) return E_INVALIDARG;
  // The core goes first: if it refuses, the cache keeps the old pitch and no notice is sent.
  if (!m_core->SetVoiceParam(1, HertzToVoice(hertz))) return E_INVALIDARG;
  m_attributes.SetPitch(hertz);
  NotifyChange(1, 0);
  return S_OK;
}

HRESULT CEngine::RealTimeGet(DWORD* value) {
  if (!value) return E_INVALIDARG;
  *value = m_attributes.realTime;
  return S_OK;
}

HRESULT CEngine::RealTimeSet(DWORD value) {
  // Real time is only cached and never passed to the core, so this works even before the core
  // exists.
  m_attributes.SetRealTime(value);
  m_sinks.AttribChanged(kAttribRealTime);
  return S_OK;
}

HRESULT CEngine::SpeedGet(DWORD* wordsPerMinute) {
  if (!wordsPerMinute) return E_INVALIDARG;
  *wordsPerMinute = m_attributes.speed;
  return S_OK;
}

HRESULT CEngine::SpeedSet(DWORD wordsPerMinute) {
  if (wordsPerMinute < 15) wordsPerMinute = 15;
  if (wordsPerMinute > 500) wordsPerMinute = 500;
  if (!m_core) return E_INVALIDARG;
  // The core takes speed as an index, not as words per minute, while the cache keeps the words per
  // minute for SpeedGet.
  if (!m_core->SetAttribute(1, CCore::SpeedToIndex(wordsPerMinute))) return E_INVALIDARG;
  m_attributes.SetSpeed(wordsPerMinute);
  // Calls the client's sinks directly, so the toolbar isn't told; AttributeSet goes through
  // NotifyChange and reaches both.
  m_sinks.AttribChanged(kAttribSpeed);
  return S_OK;
}

// Asks the core instead of the cache, and reports 0 with S_OK when there is no core.
HRESULT CEngine::VolumeGet(DWORD* level) {
  if (!level) return E_INVALIDARG;
  *level = m_core ? static_cast<DWORD>(m_core->GetAttribute(16)) : 0;
  return S_OK;
}

HRESULT CEngine::VolumeSet(DWORD level) {
  if (!m_core) return E_INVALIDARG;
  // Takes a raw level for two channels, unlike AttributeSet, where volume is a percentage.
  if (!m_core->SetAttribute(3, level)) return E_INVALIDARG;
  m_attributes.SetVolume(level);
  m_sinks.AttribChanged(kAttribVolume);
  return S_OK;
}

// ---- the private attributes interface ----

HRESULT CEngine::ReadingModeGet(WORD* mode) {
  if (!mode) return E_INVALIDARG;
  *mode = 0;
  if (!m_core) return E_FAIL;
  // The first matching bit wins: flags of 9 hold bits 1 and 8 and report mode 1.
  const int32_t flags = m_core->GetAttribute(7);
  if (flags & 1)
    *mode = 1;
  else if (flags & 4)
    *mode = 2;
  else if (flags & 8)
    *mode = 3;
  else
    return E_FAIL;
  return S_OK;
}

HRESULT CEngine::ReadingModeSet(WORD mode) {
  if (!m_core) return E_FAIL;
  DWORD flags = 0;
  switch (mode) {
    case 1:
      flags = 1;
      break;
    case 3:
      flags = 8;
      break;
    // Mode 2 can be reported by ReadingModeGet but can't be chosen here.
    case 2:
      return E_NOTIMPL;
    default:
      return E_INVALIDARG;
  }
  if (!m_core->Control(3, flags)) return E_FAIL;
  // Code 3 has no counterpart in the speech API, so only the toolbar hears of it; the detail of -1
  // arrives there as 0xFFFFFFFF.
  NotifyChange(3, -1);
  return S_OK;
}

HRESULT CEngine::PhoneticCharGet(WORD kind, char* character) {
  if (!character) return E_INVALIDARG;
  *character = 0;
  if (!m_core) return E_FAIL;
  if (kind != 1) return E_INVALIDARG;
  char buffer[4] = {};
  // The result counts as a length: below 1 means there is no character, and only the first byte is
  // handed back.
  if (m_core->GetSpecialChar(1, buffer, sizeof buffer) < 1) return E_FAIL;
  *character = buffer[0];
  return S_OK;
}

HRESULT CEngine::PhoneticCharSet(WORD kind, char character) {
  if (!m_core) return E_FAIL;
  if (kind != 1) return E_INVALIDARG;
  // The core takes a string, so the character gets a terminator; a zero character becomes an empty
  // string.
  const char text[2] = {character, 0};
  if (!m_core->SetSpecialChar(1, text)) return E_FAIL;
  NotifyChange(4, 1);
  return S_OK;
}

HRESULT CEngine::AttributeGet(WORD index, DWORD* value) {
  if (!value) return E_INVALIDARG;
  *value = 0;
  if (!m_core) return E_FAIL;
  // The core reads these values under other numbers than it sets them: speed is set as 1 and read
  // as 14, pause as 2 and 15, volume as 3 and 16.
  switch (index) {
    case 1:
      *value = static_cast<DWORD>(m_core->GetAttribute(14));
      break;
    case 2:
      *value = m_core->GetAttribute(15) ? 1 : 0;
      break;
    case 3:
      *value = LevelToPercent(static_cast<DWORD>(m_core->GetAttribute(16)));
      break;
    default:
      return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT CEngine::AttributeSet(WORD index, DWORD value) {
  if (!m_core) return E_FAIL;
  BOOL ok = FALSE;
  switch (index) {
    case 1:
      // The core receives the value as given; only the cached speed is limited, so 130 is cached
      // as the speed for index 100.
      ok = m_core->SetAttribute(1, value);
      // The cached speed follows, so a notice and SpeedGet agree.
      if (ok) m_attributes.SetSpeed(CCore::IndexToSpeed(static_cast<WORD>(value > 100 ? 100 : value)));
      break;
    case 2:
      ok = m_core->SetAttribute(2, value ? 1 : 0);
      break;
    case 3:
      ok = m_core->SetAttribute(3, PercentToLevel(value));
      break;
    default:
      return E_INVALIDARG;
  }
  if (!ok) return E_FAIL;
  // Speed (1) and volume (3) reach the client's sinks and the toolbar; pause (2) reaches the
  // toolbar alone.
  NotifyChange(5, index);
  return S_OK;
}

HRESULT CEngine::VoiceParameterGet(WORD index, DWORD* value) {
  if (!value) return E_INVALIDARG;
  *value = 0;
  if (!m_core) return E_FAIL;
  // The check also keeps the sum below within the core's attributes 10 to 12: index 5 would read
  // 14, the speed.
  if (index < 1 || index > 3) return E_INVALIDARG;
  *value = static_cast<DWORD>(m_core->GetAttribute(9 + index));
  return S_OK;
}

HRESULT CEngine::VoiceParameterSet(WORD index, DWORD value) {
  if (!m_core) return E_FAIL;
  if (index < 1 || index > 3) return E_INVALIDARG;
  // Nothing is cached or announced unless the core accepts the value.
  if (!m_core->SetVoiceParam(index, static_cast<int32_t>(value))) return E_FAIL;
  // The cached pitch follows, so a notice and PitchGet agree.
  if (index == 1) m_attributes.SetPitch(VoiceToHertz(static_cast<int32_t>(value & 0xFFFF)));
  NotifyChange(6, index);
  return S_OK;
}

// ---- notices and internal setters ----

void CEngine::NotifyChange(int32_t code, int32_t detail) {
  // The sinks' switch silences the toolbar as well.
  if (!m_sinks.Enabled()) return;
  // The speech API knows pitch (1), speed (2) and volume (3); the engine's
  // own codes map onto them where they mean the same, and go nowhere else.
  DWORD apiCode = 0;
  bool send = false;
  if (code == 1 || (code == 6 && detail == 1)) {
    apiCode = kAttribPitch;
    send = true;
  } else if (code == 5 && detail == 1) {
    apiCode = kAttribSpeed;
    send = true;
  } else if (code == 5 && detail == 3) {
    apiCode = kAttribVolume;
    send = true;
  }
  // Hold the toolbar link: a client's sink may release the engine.
  CToolbarLink* toolbar = m_toolbar;
  if (toolbar) toolbar->AddRef();
  // With a count of 0, the AddRef and Release pair would go 0, 1, 0 and delete the engine in the
  // middle of Init.
  const bool hold = m_refs > 0;  // never during Init, before the first reference
  if (hold) AddRef();
  if (send) m_sinks.AttribChanged(apiCode);
  if (toolbar) {
    // Uses the local pointer, because a sink called just before may have dropped the engine's
    // link.
    toolbar->Notify(static_cast<DWORD>(code), static_cast<DWORD>(detail));
    toolbar->Release();
  }
  // May delete the engine, so it has to be the last step here.
  if (hold) Release();
}

// The quiet form of AttributeSet: it sends no notice and passes the value on in the core's own
// units, so a volume would have to be a level, not a percentage.
BOOL CEngine::SetAttribute(int32_t index, DWORD value) {
  if (!m_core) return FALSE;
  if (index == 1) m_attributes.SetSpeed(CCore::IndexToSpeed(static_cast<WORD>(value > 100 ? 100 : value)));
  return m_core->SetAttribute(index, value);
}

// Sends no notice and doesn't limit the index, which lets LoadModeDefaults set parameter 4, out of
// reach of VoiceParameterSet.
BOOL CEngine::SetVoiceParameter(int32_t index, int32_t value) {
  if (!m_core) return FALSE;
  if (index == 1) m_attributes.SetPitch(VoiceToHertz(value & 0xFFFF));
  return m_core->SetVoiceParam(index, value);
}

// ---- modes ----

BOOL CEngine::SetMode(int32_t modeIndex, BOOL force) {
  ProcessLogWrite(kMsgSetMode, "Entering: parameter iModeIndex is", modeIndex);
  if (!m_core || !m_modes) return FALSE;
  // An unforced switch is refused while the core's attribute 1 is 0; SwitchMode always forces.
  if (!force && m_core->GetAttribute(1) == 0) return FALSE;
  if (modeIndex < 0 || modeIndex >= m_modes->GetCount()) return FALSE;
  ModeInstance instance{};
  CTTSUlexResource* ulex = nullptr;
  // The new mode is acquired before the old one is touched, so a failure here or in the core
  // leaves the engine's current mode in place.
  if (!GetNewMode(modeIndex, instance, ulex)) {
    ProcessLogWrite(kMsgSetMode, "GetNewMode() failed", 0);
    return FALSE;
  }
  if (!m_core->SetMode(&instance)) {
    ReleaseMode(instance, ulex);
    ProcessLogWrite(kMsgSetMode, "pCore->SetMode failed", 0);
    return FALSE;
  }
  // Takes the index as an argument because m_modeIndex still names the old mode at this point.
  LoadModeDefaults(modeIndex);
  CTTSUlexResource* noUlex = nullptr;
  ReleaseMode(m_mode, noUlex);
  m_mode = instance;
  if (m_ulex && m_resources) m_resources->ReleaseUlexInstance(m_ulex);
  m_ulex = ulex;
  m_modeIndex = modeIndex;
  return TRUE;
}

BOOL CEngine::SwitchMode(int32_t modeIndex) {
  if (!m_modes || modeIndex < 0 || modeIndex >= m_modes->GetCount()) return FALSE;
  return SetMode(modeIndex, TRUE);
}

// Answers TRUE even when no defaults could be loaded, for example while the mode index is still
// -1.
BOOL CEngine::ResetVoice() {
  LoadModeDefaults(m_modeIndex);
  return TRUE;
}

BOOL CEngine::LoadModeDefaults(int32_t modeIndex) {
  if (!m_modes || modeIndex < 0 || modeIndex >= m_modes->GetCount()) return FALSE;
  auto record = std::make_unique<ModeRecord>();
  // Reads the stored record again, so settings the client changed since the mode was chosen are
  // overwritten.
  if (!m_modes->GetModeEx(modeIndex, *record)) return FALSE;
  SetVoiceParameter(4, record->FormantNo);
  SetVoiceParameter(1, record->Pitch);
  SetVoiceParameter(2, record->Dynamic);
  SetVoiceParameter(3, record->Aspiration);
  ReadingModeSet(static_cast<WORD>(record->ReadMode));
  AttributeSet(2, static_cast<DWORD>(record->Pause));
  SetAttribute(1, static_cast<DWORD>(record->Speed));
  ReadingModeSet(static_cast<WORD>(record->ReadMode));
  SetAttribute(2, static_cast<DWORD>(record->Pause));
  return TRUE;
}

// ---- user lexicon ----

BOOL CEngine::LoadUlex(const char* path) {
  if (!m_resources || !m_modes) return FALSE;
  CTTSUlexResource* fresh = nullptr;
  // The new lexicon is obtained first, so if that fails the current one stays in use.
  if (!m_resources->GetUlexInstance(m_modes->GetLanguageID(m_modeIndex), fresh, path)) return FALSE;
  if (m_ulex) m_resources->ReleaseUlexInstance(m_ulex);
  m_ulex = fresh;
  return TRUE;
}

BOOL CEngine::CreateUlex(const char* path) {
  if (!m_resources || !m_modes) return FALSE;
  CTTSUlexResource* fresh = nullptr;
  // Follows the same order as LoadUlex: the old lexicon is released only once the new one exists.
  if (!m_resources->CreateUlexInstance(m_modes->GetLanguageID(m_modeIndex), fresh, path)) return FALSE;
  if (m_ulex) m_resources->ReleaseUlexInstance(m_ulex);
  m_ulex = fresh;
  return TRUE;
}

BOOL CEngine::UnloadUlex() {
  if (!m_resources || !m_modes) return FALSE;
  // Changes the resource manager's default for the mode's language as well as dropping this
  // engine's own lexicon.
  m_resources->SetUlexDefault(m_modes->GetLanguageID(m_modeIndex), "<none>");
  if (m_ulex) m_resources->ReleaseUlexInstance(m_ulex);
  m_ulex = nullptr;
  return TRUE;
}

// ---- tag notify sink ----

HRESULT CEngine::XTagNotifySink::PitchChanged(WORD hertz) {
  // The change comes from the core, so only the cache and the sinks are updated; going through
  // PitchSet would send the value back to the core. The toolbar isn't told.
  m_engine.m_attributes.SetPitch(hertz);
  m_engine.m_sinks.AttribChanged(kAttribPitch);
  return 0;
}

HRESULT CEngine::XTagNotifySink::SpeedChanged(WORD wordsPerMinute) {
  m_engine.m_attributes.SetSpeed(wordsPerMinute);
  m_engine.m_sinks.AttribChanged(kAttribSpeed);
  return 0;
}

HRESULT CEngine::XTagNotifySink::VolumeChanged(WORD level) {
  // A WORD fills only the low half of the cached level; VolumeGet reads the core and doesn't
  // depend on it.
  m_engine.m_attributes.SetVolume(level);
  m_engine.m_sinks.AttribChanged(kAttribVolume);
  return 0;
}
