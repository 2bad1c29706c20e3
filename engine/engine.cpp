// CEngine: interfaces, initialisation, destruction and speaking.
#include "engine.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ccore.h"
#include "guid.h"
#include "modetable.h"
#include "phonsym.h"
#include "processlog.h"
#include "shared.h"
#include "textconv.h"
#include "ulex.h"

namespace {

// Tags for the first argument of ProcessLogWrite, telling which kind of operation wrote the entry.
constexpr int32_t kMsgInit = 1;
constexpr int32_t kMsgNewMode = 3;
constexpr int32_t kMsgQuery = 35;
constexpr int32_t kMsgAddRef = 40;
constexpr int32_t kMsgRelease = 41;
constexpr int32_t kMsgCentral = 42;

// Keeps only the low 32 bits of a pointer, so on a 64-bit build the result can label a log entry
// but can't be turned back into a pointer.
int32_t Address(const void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }

}  // namespace

// Only wires the object up; everything that can fail waits for Init. The reference count starts at
// 0, so the creator must take the first reference.
CEngine::CEngine(CModeTable* modes, CTTSResourceManager* resources) : m_modes(modes), m_resources(resources) {
  m_sinks.SetOwner(this);
  EngineObjectCreated();
}

CEngine::~CEngine() {
  UnregisterToolbar();
  // The driver goes first; the output it feeds must not call into it
  // meanwhile, so the destination is told to stop notifying and the device
  // is given back before.
  if (m_audioDev) m_audioDev->Shutdown();
  // The core was opened on the audio device, so it must be deleted before the device is.
  delete m_core;
  m_core = nullptr;
  delete m_audioDev;
  m_audioDev = nullptr;
  // Runs after the core is gone, since the core speaks with these resources. After an Init that
  // failed early, m_mode is still empty and m_ulex null.
  if (m_resources) ReleaseMode(m_mode, m_ulex);
  ProcessLogWrite(kMsgRelease, "CEngine destructed", Address(this));
  EngineObjectDestroyed();
}

// Passing a null lexicon releases the mode's resources alone, which SetMode relies on. The
// reference parameter lets the caller's pointer be cleared, so it can't be released twice.
void CEngine::ReleaseMode(ModeInstance& instance, CTTSUlexResource*& ulex) {
  if (!m_resources) return;
  m_resources->ReleaseModeInstance(instance);
  if (ulex) m_resources->ReleaseUlexInstance(ulex);
  ulex = nullptr;
}

// ---- IUnknown ----

HRESULT CEngine::QueryInterface(REFIID iid, void** object) {
  HRESULT hr = E_NOINTERFACE;
  if (!object) {
    hr = E_INVALIDARG;
  } else {
    *object = nullptr;
    // All parts live inside the engine and share its one reference count. IUnknown always yields
    // the engine itself, as COM identity requires.
    IUnknown* part = nullptr;
    if (iid == IID_IUnknown)
      part = static_cast<IUnknown*>(this);
    else if (iid == IID_ITTSAttributesW)
      part = &m_attrW;
    else if (iid == IID_ITTSAttributesA)
      part = &m_attrA;
    else if (iid == IID_ITTSCentralW)
      part = &m_centralW;
    else if (iid == IID_ITTSCentralA)
      part = &m_centralA;
    else if (iid == IID_ITTSDialogsW)
      part = &m_dialogsW;
    else if (iid == IID_ITTSDialogsA)
      part = &m_dialogsA;
    else if (iid == IID_ITTSPrlAttributes2W)
      part = &m_prlW;
    else if (iid == IID_ITTSPrlAttributes2A)
      part = &m_prlA;
    // For an unknown interface the caller's pointer stays null and the count is unchanged.
    if (part) {
      *object = part;
      part->AddRef();
      hr = S_OK;
    }
  }
  // The query is logged whatever its outcome, including a null result pointer.
  char name[64];
  IidName(iid, name, sizeof name);
  ProcessLogWrite(kMsgQuery, name, hr);
  return hr;
}

ULONG CEngine::AddRef() {
  ++m_refs;
  ProcessLogWrite(kMsgAddRef, "CEngine", static_cast<int32_t>(m_refs));
  return m_refs;
}

// Each call needs an earlier AddRef: the count is unsigned and would wrap below zero.
ULONG CEngine::Release() {
  --m_refs;
  ProcessLogWrite(kMsgRelease, "CEngine", static_cast<int32_t>(m_refs));
  if (m_refs == 0) {
    delete this;
    // The object no longer exists here, so a literal is returned instead of m_refs.
    return 0;
  }
  return m_refs;
}

// ---- initialisation ----

BOOL CEngine::GetNewMode(int32_t modeIndex, ModeInstance& instance, CTTSUlexResource*& ulex) {
  ProcessLogWrite(kMsgNewMode, "iNewModeIndex is ", modeIndex);
  // Both results are emptied first, so a caller never sees stale resources after a failure.
  instance = ModeInstance{};
  ulex = nullptr;
  if (!m_modes || !m_resources || modeIndex < 0 || modeIndex >= m_modes->GetCount()) return FALSE;
  auto record = std::make_unique<ModeRecord>();
  if (!m_modes->GetModeEx(modeIndex, *record)) return FALSE;
  if (!m_resources->GetModeInstance(*record, instance)) {
    // A failed fetch may have filled part of the instance, so it is given back before the instance
    // is emptied. Callers therefore have nothing to release when this method returns FALSE.
    m_resources->ReleaseModeInstance(instance);
    instance = ModeInstance{};
    return FALSE;
  }
  ProcessLogWrite(kMsgNewMode, "GetModeInstance OK", 0);
  CTTSUlexResource* found = nullptr;
  // A missing user lexicon is no failure: the mode loads with a null lexicon and LookupUserWord
  // then answers FALSE.
  if (m_resources->GetUlexInstance(record->ModeInfo.language.LanguageID, found, nullptr)) ulex = found;
  return TRUE;
}

// Call once per object, since it overwrites the owned pointers. On failure it leaves whatever was
// built for the destructor to clean up.
HRESULT CEngine::Init(int32_t modeIndex, IUnknown* audio) {
  ProcessLogWrite(kMsgInit, "Entering: parameter iModeIndex is", modeIndex);
  m_audioDev = new (std::nothrow) CAudioDev;
  if (!m_audioDev) {
    ProcessLogWrite(kMsgInit, "new CAudioDev failed", 0);
    return E_OUTOFMEMORY;
  }
  m_audioDev->SetOwner(this);
  if (!m_audioDev->Init(audio)) {
    ProcessLogWrite(kMsgInit, "AudioDev->Init failed", 0);
    return E_FAIL;
  }
  m_core = new (std::nothrow) CCore(this);
  if (!m_core) {
    ProcessLogWrite(kMsgInit, "Core object creation failed", 0);
    return E_OUTOFMEMORY;
  }
  ProcessLogWrite(kMsgInit, "Core object created", 0);
  ModeInstance instance{};
  CTTSUlexResource* ulex = nullptr;
  if (!GetNewMode(modeIndex, instance, ulex)) {
    ProcessLogWrite(kMsgInit, "GetNewMode() failed", 0);
    return E_FAIL;
  }
  ProcessLogWrite(kMsgInit, "GetNewMode() returned OK", 0);
  if (!m_core->Open(m_audioDev, &instance)) {
    // The instance is still a local here, so the destructor would not release it.
    ReleaseMode(instance, ulex);
    ProcessLogWrite(kMsgInit, "pCore->Open() failed", 0);
    return E_FAIL;
  }
  ProcessLogWrite(kMsgInit, "pCore->Open() returned OK", 0);
  // From here the engine owns the mode and lexicon, and the later error returns leave them to the
  // destructor.
  m_mode = instance;
  m_ulex = ulex;
  m_modeIndex = modeIndex;
  if (!m_core->SetNotifySink(&m_sinks)) {
    ProcessLogWrite(kMsgInit, "pCore->SetNotifySink failed", 0);
    return E_FAIL;
  }
  if (!m_core->SetTagNotifySink(&m_tagSink)) {
    ProcessLogWrite(kMsgInit, "pCore->SetTagNotifySink failed", 0);
    return E_FAIL;
  }
  // While the sinks are disabled NotifyChange returns at once, so setting the start values sends
  // no change notices through it. The setters' results are not checked, so a refused value doesn't
  // fail Init.
  m_sinks.SetEnabled(false);
  RealTimeSet(0x7FFFFFFF);
  SetAttribute(1, static_cast<DWORD>(m_mode.Speed));
  ReadingModeSet(static_cast<WORD>(m_mode.ReadMode));
  AttributeSet(2, static_cast<DWORD>(m_mode.Pause));
  // The mode stores pitch as a voice value, while PitchSet takes hertz: 63 becomes 140 Hz.
  PitchSet(VoiceToHertz(m_mode.Pitch));
  m_sinks.SetEnabled(true);
  if (!RegisterToolbar()) {
    ProcessLogWrite(kMsgInit, "RegisterToolbar failed", 0);
    return E_FAIL;
  }
  ProcessLogWrite(kMsgInit, "pCore initialization was successfull", 0);
  return S_OK;
}

// ---- speaking ----

HRESULT CEngine::ModeGetW(TTSMODEINFOW* mode) {
  if (!mode) return E_INVALIDARG;
  return m_modes && m_modes->GetModeInfoW(m_modeIndex, *mode) ? S_OK : E_FAIL;
}

HRESULT CEngine::ModeGetA(TTSMODEINFOA* mode) {
  if (!mode) return E_INVALIDARG;
  return m_modes && m_modes->GetModeInfoA(m_modeIndex, *mode) ? S_OK : E_FAIL;
}

HRESULT CEngine::PosnGet(QWORD* position) {
  if (!position) return E_INVALIDARG;
  *position = 0;
  if (!m_core) return E_FAIL;
  *position = m_core->GetPosition();
  return S_OK;
}

HRESULT CEngine::TextDataA(DWORD, DWORD flags, SDATA text, void* sink, REFIID sinkIid) {
  if (!text.pData) return E_INVALIDARG;
  ProcessLogWrite(kMsgCentral, "TextData()", static_cast<int32_t>(text.dwSize));
  if (!m_core) return E_FAIL;
  // The caller's block ends at its size or at a NUL, whichever comes first.
  const auto* bytes = static_cast<const char*>(text.pData);
  const size_t length = strnlen(bytes, text.dwSize);
  // The caller's block may lack a terminator, so the core is given a terminated copy.
  std::string copy;
  try {
    copy.assign(bytes, length);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  auto* holder = new (std::nothrow) CBufSinkHolder;
  if (!holder) return E_OUTOFMEMORY;
  // This reference keeps the holder alive through registration and the core's call; the Release
  // below gives it back on success and failure alike.
  holder->AddRef();
  HRESULT hr = holder->Register(sink, sinkIid);
  holder->SetDeferrer(m_audioDev);
  // If the sink was refused, no text reaches the core and the caller gets Register's error.
  if (SUCCEEDED(hr)) hr = m_core->TextData(copy.c_str(), flags, holder);
  holder->Release();
  return hr;
}

HRESULT CEngine::TextDataW(DWORD charset, DWORD flags, SDATA text, void* sink, REFIID sinkIid) {
  ProcessLogWrite(kMsgCentral, "TextData(WIDE)", static_cast<int32_t>(text.dwSize));
  if (!text.pData) return E_INVALIDARG;
  const auto* wide = static_cast<const WCHAR*>(text.pData);
  // The size is in bytes and an odd last byte is dropped: 7 bytes give 3 units.
  const size_t units = text.dwSize / sizeof(WCHAR);
  size_t length = 0;
  while (length < units && wide[length] != 0) ++length;
  std::vector<WCHAR> bounded;
  std::vector<char> narrow;
  try {
    bounded.assign(wide, wide + length);
    bounded.push_back(0);
    // Each UTF-16 unit becomes at most one byte of the code page.
    narrow.assign(length + 1, 0);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  const int32_t written = WideToAnsi(narrow.data(), bounded.data(), static_cast<int32_t>(narrow.size()));
  // Nothing converted from non-empty text is an error, while empty text goes on as a single NUL
  // byte, which TextDataA reads as an empty string.
  if (written <= 0 && length > 0) return E_INVALIDARG;
  SDATA converted{narrow.data(), static_cast<DWORD>(written > 0 ? written : 1)};
  return TextDataA(charset, flags, converted, sink, sinkIid);
}

HRESULT CEngine::ToFileTime(QWORD* position, FILETIME* fileTime) {
  if (!fileTime) return E_INVALIDARG;
  if (!m_audioDev) return E_FAIL;
  return m_audioDev->ToFileTime(position, fileTime);
}

HRESULT CEngine::AudioPause() {
  if (!m_core) return E_FAIL;
  ProcessLogWrite(kMsgCentral, "AudioPause()", 0);
  return m_core->Pause();
}

HRESULT CEngine::AudioResume() {
  if (!m_core) return E_FAIL;
  ProcessLogWrite(kMsgCentral, "AudioResume()", 0);
  return m_core->Resume();
}

HRESULT CEngine::AudioReset() {
  if (!m_core) return E_FAIL;
  ProcessLogWrite(kMsgCentral, "AudioReset()", 0);
  return m_core->Stop();
}

HRESULT CEngine::Register(void* sink, REFIID iid, DWORD* key) {
  if (!key) return E_INVALIDARG;
  return m_sinks.Register(sink, iid, key);
}

HRESULT CEngine::UnRegister(DWORD key) { return m_sinks.UnRegister(key); }

// ---- what the driver asks of the engine ----

int32_t CEngine::FindModeByLanguage(const char* language, const char* accent) {
  // Null names are looked up as empty strings. Without a mode table the answer is -1, an index
  // SwitchMode refuses.
  return m_modes ? m_modes->FindByLanguage(CRefString(language ? language : ""), CRefString(accent ? accent : "")) : -1;
}

int32_t CEngine::FindModeBySpeaker(const char* speaker) {
  return m_modes ? m_modes->FindBySpeaker(CRefString(speaker ? speaker : "")) : -1;
}

LANGID CEngine::GetModeLanguageID(int32_t modeIndex) { return m_modes ? m_modes->GetLanguageID(modeIndex) : 0; }

LANGID CEngine::LanguageIDFromName(const char* language, const char* accent) {
  return LanguageIdOf(language ? language : "", accent ? accent : "");
}

BOOL CEngine::LookupUserWord(const char* word, char* out, int32_t size) {
  if (!m_ulex || !word || !out || size < 1) return FALSE;
  return m_ulex->GetEntry(word, out, size);
}

BOOL CEngine::TranslateWord(const char* symbol, char* out) {
  // This call has no size parameter, so the check at build time ensures that a buffer of
  // kSymbolTextSize bytes is large enough for Lookup.
  static_assert(kSymbolTextSize >= CTTSPhonSymResource::kLookupBuffer);
  if (!m_mode.pPhonSym || !symbol || !out) return FALSE;
  return m_mode.pPhonSym->Lookup(symbol, out);
}
