/*
 * Runs the applet's life: Init brings up COM, the settings, the engine and the window in that
 * order, and Exit takes them down again, saving first if asked. Between the two, clipboard changes
 * arrive in OnClipboardChange, which stores the text and may pass it to the engine through Speak.
 * The engine reports back through the nested sink, which writes the same three state flags as
 * Stop, Pause and Resume. Exactly one of those flags is set at a time, and the icon methods are
 * derived from them.
 */
#include "clipapplet.h"

#include <cstdio>
#include <cstring>

#include "common/enginetext.h"
#include "common/modeid.h"
#include "registry/registry.h"

namespace {

// A stored value larger than this makes the query fail with ERROR_MORE_DATA, so the setting keeps
// its current value.
constexpr size_t kSettingBufferSize = 32;

// Ties a registry value name to its field through a member pointer, so ReadSettings and Exit walk
// one table and cannot disagree about a name.
struct SettingName {
  const char* name;
  bool ClipSettings::*field;
};
constexpr SettingName kSettings[] = {
    {"AutoActivate", &ClipSettings::autoActivate},
    {"MouseActivate", &ClipSettings::mouseActivate},
    {"AnimateIcon", &ClipSettings::animateIcon},
    {"AlwaysOnTop", &ClipSettings::alwaysOnTop},
};

// Takes the pointer by reference so the caller's own variable becomes null; a second call on it
// then does nothing.
template <typename T>
void ReleaseAndClear(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

}  // namespace

CClipApplet::CClipApplet(IComHost& com) : com_(com) {}

// The window goes first because it can still call into the applet and its engine. After Exit both
// are already gone and nothing happens here.
CClipApplet::~CClipApplet() {
  window_.reset();
  ReleaseEngine();
}

// A key_ of 0 means the sink is not registered. Unregistering has to come before the release,
// since sink_ is a member of this object and the engine must not call it once the applet is gone.
void CClipApplet::ReleaseEngine() {
  if (engine_ == nullptr) return;
  if (key_ != 0) {
    engine_->UnRegister(key_);
    key_ = 0;
  }
  ReleaseAndClear(engine_);
}

void CClipApplet::ReadSettings() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kClipboardKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  for (const SettingName& s : kSettings) {
    // A fresh buffer for every value, so a value that cannot be read never
    // takes the one read before it.
    char buffer[kSettingBufferSize] = {};
    DWORD type = 0;
    // The query overwrites size with the length it found, so it is set to the full buffer again on
    // every pass.
    DWORD size = sizeof buffer;
    if (RegQueryValueExA(key, s.name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS &&
        type == REG_SZ && size > 0) {
      // Just the first character counts: "1" and "10" give true, "0" and "yes" give false. An
      // empty value of size 0 never gets here and leaves the field as it was.
      settings_.*s.field = buffer[0] == '1';
    }
  }
  modeIdText_ = ModeIdRead(key);
  RegCloseKey(key);
}

bool CClipApplet::Init(const std::function<std::unique_ptr<IAppletWindow>()>& makeWindow) {
  // FAILED is false for S_FALSE, which COM returns when the thread is already initialised. That
  // case also needs a matching Uninitialize, so the flag is set for it too.
  if (FAILED(com_.Initialize())) return false;
  comInitialised_ = true;
  ReadSettings();
  if (!CreateEngine(modeIdText_)) return false;
  // The window is made last, so it can rely on a working engine. If this step fails, the engine
  // and COM stay up until Exit(false) takes them down.
  window_ = makeWindow ? makeWindow() : nullptr;
  return window_ != nullptr;
}

void CClipApplet::Exit(bool save) {
  // Saving comes before any teardown because the mode can be asked for only while the engine is
  // held. A repeated Exit(true) writes the settings again but leaves the stored mode alone.
  if (save) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kClipboardKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
      for (const SettingName& s : kSettings) {
        const char* text = settings_.*s.field ? "1" : "0";
        // The length of 2 covers the digit and its terminating null, which REG_SZ data includes.
        RegSetValueExA(key, s.name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 2);
      }
      if (engine_ != nullptr) {
        TTSMODEINFOA mode{};
        // An engine that cannot tell its mode leaves the stored one alone.
        const HRESULT hr = engine_->ModeGet(&mode);
        if (SUCCEEDED(hr)) {
          ModeIdWrite(key, mode.gModeID);
        } else {
          std::fprintf(stderr, "prl-clipboard: the engine did not tell its mode (0x%08x)\n", static_cast<unsigned>(hr));
        }
      }
      RegCloseKey(key);
    }
  }
  if (window_ != nullptr) {
    window_->Destroy();
    window_.reset();
  }
  ReleaseEngine();
  if (comInitialised_) {
    com_.Uninitialize();
    comInitialised_ = false;
  }
}

// Asks the finder for the best match to the stored mode, then selects it with a multimedia audio
// destination. The helper interfaces are released on every path; engine_ is set only after a
// successful selection and is cleared again if the sink cannot be registered.
bool CClipApplet::CreateEngine(std::string_view modeIdText) {
  ITTSFindA* find = nullptr;
  ITTSEnumA* enumerator = nullptr;
  if (FAILED(com_.Create(CLSID_TTSEnumerator, nullptr, kClientClassContext, IID_ITTSFindA,
                         reinterpret_cast<void**>(&find)))) {
    return false;
  }
  if (FAILED(com_.Create(CLSID_TTSEnumerator, nullptr, kClientClassContext, IID_ITTSEnumA,
                         reinterpret_cast<void**>(&enumerator)))) {
    ReleaseAndClear(find);
    return false;
  }
  TTSMODEINFOA criteria;
  TTSMODEINFORANK rank;
  ModeCriteria(ClientProgram::Applet, modeIdText, &criteria, &rank);
  TTSMODEINFOA found{};
  if (FAILED(find->Find(&criteria, &rank, &found)) || !IsOwnProduct(found)) {
    ReleaseAndClear(find);
    ReleaseAndClear(enumerator);
    return false;
  }
  IAudioMultiMediaDevice* audio = nullptr;
  if (FAILED(com_.Create(CLSID_MMAudioDest, nullptr, kClientClassContext, IID_IAudioMultiMediaDevice,
                         reinterpret_cast<void**>(&audio)))) {
    ReleaseAndClear(find);
    ReleaseAndClear(enumerator);
    return false;
  }
  audio->DeviceNumSet(0xFFFFFFFFu);
  ITTSCentralA* engine = nullptr;
  // If the best match cannot be selected, the enumerator is walked and the first mode of the own
  // product that can be selected is taken instead.
  if (FAILED(find->Select(found.gModeID, &engine, audio))) {
    engine = nullptr;
    for (;;) {
      TTSMODEINFOA mode{};
      ULONG fetched = 0;
      // Next may report the end of the list with a success code such as S_FALSE, so the fetched
      // count is tested as well; without it the loop would not end.
      if (FAILED(enumerator->Next(1, &mode, &fetched)) || fetched == 0) break;
      if (!IsOwnProduct(mode)) continue;
      if (SUCCEEDED(find->Select(mode.gModeID, &engine, audio))) break;
      engine = nullptr;
    }
  }
  ReleaseAndClear(find);
  ReleaseAndClear(audio);
  ReleaseAndClear(enumerator);
  if (engine == nullptr) return false;
  engine_ = engine;
  // The engine is released directly on failure: with no registration there is no key to hand back.
  if (FAILED(engine_->Register(static_cast<ITTSNotifySinkA*>(&sink_), IID_ITTSNotifySinkA, &key_))) {
    key_ = 0;
    ReleaseAndClear(engine_);
    return false;
  }
  return true;
}

bool CClipApplet::SetText(std::u16string_view text) {
  text_ = EngineText(text);
  return true;
}

// Success means the engine took the text, not that sound has begun. The flags stay as they are
// until AudioStart arrives.
bool CClipApplet::Speak() {
  if (engine_ == nullptr || text_.empty()) return false;
  const HRESULT hr = engine_->TextData(CHARSET_TEXT, 0, EngineTextData(text_), nullptr, IID_ITTSBufNotifySink);
  if (FAILED(hr)) {
    std::fprintf(stderr, "prl-clipboard: the engine refused the text (0x%08x)\n", static_cast<unsigned>(hr));
    return false;
  }
  return true;
}

bool CClipApplet::Stop() {
  if (engine_ == nullptr) return false;
  if (FAILED(engine_->AudioReset())) return false;
  // The flags are set here rather than left to AudioStop, which keeps a paused applet paused and
  // so would never bring it back to idle.
  speaking_ = 0;
  paused_ = 0;
  idle_ = 1;
  UpdateIcon();
  return true;
}

// Also returns true when nothing is being spoken, as there is nothing to do; false means no engine
// or a refused pause.
bool CClipApplet::Pause() {
  if (engine_ == nullptr) return false;
  if (speaking_ && !paused_) {
    if (FAILED(engine_->AudioPause())) return false;
    paused_ = 1;
    speaking_ = 0;
    idle_ = 0;
    UpdateIcon();
  }
  return true;
}

bool CClipApplet::Resume() {
  if (engine_ == nullptr || !paused_) return false;
  if (FAILED(engine_->AudioResume())) return false;
  paused_ = 0;
  idle_ = 0;
  speaking_ = 1;
  UpdateIcon();
  return true;
}

bool CClipApplet::TogglePlay() {
  if (speaking_) return Pause();
  if (paused_) return Resume();
  return Speak();
}

void CClipApplet::ShowEngineDialog(EngineDialog which, void* parent) {
  if (engine_ == nullptr) return;
  ITTSDialogsA* dialogs = nullptr;
  if (FAILED(engine_->QueryInterface(IID_ITTSDialogsA, reinterpret_cast<void**>(&dialogs))) || dialogs == nullptr) {
    return;
  }
  if (which == EngineDialog::General) {
    dialogs->GeneralDlg(parent, nullptr);
  } else {
    dialogs->LexiconDlg(parent, nullptr);
  }
  dialogs->Release();
}

ClipDecision CClipApplet::OnClipboardChange(bool ownedByApplet, bool hasText,
                                            const std::function<std::u16string()>& readText) {
  if (copying_ || ownedByApplet || !hasText) return ClipDecision::Skipped;
  // Reading the clipboard may let further events run. A change that arrives during the read finds
  // copying_ set and is skipped instead of starting a second read.
  copying_ = true;
  const bool stored = SetText(readText());
  copying_ = false;
  // An empty text replaces the old one, but Speak refuses it, so the result is Stored even with
  // AutoActivate on.
  if (stored && settings_.autoActivate && Speak()) return ClipDecision::Spoken;
  return ClipDecision::Stored;
}

AppletIcon CClipApplet::TrayIcon() const {
  if (idle_) return AppletIcon::Idle;
  if (paused_) return AppletIcon::Paused;
  if (speaking_) return AppletIcon::Speaking;
  return AppletIcon::Idle;
}

AppletIcon CClipApplet::DesktopIcon() const {
  // The condition groups as (animateIcon && speaking_), so a paused applet shows the idle picture
  // here, unlike in the tray.
  return settings_.animateIcon && speaking_ ? AppletIcon::Speaking : AppletIcon::Idle;
}

void CClipApplet::UpdateIcon() {
  if (window_ != nullptr) window_->UpdateIcon();
}

HRESULT CClipApplet::XNotifySink::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_INVALIDARG;
  *object = nullptr;
  if (iid != IID_IUnknown && iid != IID_ITTSNotifySinkA) return E_NOINTERFACE;
  *object = static_cast<ITTSNotifySinkA*>(this);
  AddRef();
  return S_OK;
}

// The count is kept in the applet and reaching 0 deletes nothing, because the sink lives and dies
// as a member of the applet.
ULONG CClipApplet::XNotifySink::AddRef() { return ++applet_->sinkRefs_; }

ULONG CClipApplet::XNotifySink::Release() { return --applet_->sinkRefs_; }

HRESULT CClipApplet::XNotifySink::AudioStart(QWORD) {
  applet_->speaking_ = 1;
  applet_->paused_ = 0;
  applet_->idle_ = 0;
  applet_->UpdateIcon();
  return S_OK;
}

HRESULT CClipApplet::XNotifySink::AudioStop(QWORD) {
  applet_->speaking_ = 0;
  // Speaking, paused, idle go from 1,0,0 to 0,0,1 on a normal end; after Pause they are 0,1,0 and
  // stay so, which lets Resume still work.
  applet_->idle_ = applet_->paused_ ? 0 : 1;
  applet_->UpdateIcon();
  return S_OK;
}
