/*
 * Finds a voice mode of the product, starts its engine and turns the frame's commands into engine
 * calls. StartEngine initialises COM, searches with the stored identifier, selects a mode and then
 * fills the combo box. CDemoApp owns the engine, the enumerator and the sink, while CFrameSpeech
 * keeps the playing, paused and idle flags. Engine notifications come back through the sink to
 * AudioStarted and AudioStopped, so the sink must live as long as an engine is registered with it.
 */
#include "demoengine.h"

#include <cstdio>

#include "common/enginetext.h"
#include "common/modeid.h"
#include "registry/registry.h"

namespace {

// Takes the pointer by reference and nulls it, so a second call on the same variable does nothing.
template <typename T>
void ReleaseAndClear(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

// Ties the wait cursor to a scope, so each early return of SelectMode ends it too.
class WaitCursor {
 public:
  explicit WaitCursor(CFrameSpeech* frame) : frame_(frame) {
    if (frame_ != nullptr) frame_->view().BeginWaitCursor();
  }
  ~WaitCursor() {
    if (frame_ != nullptr) frame_->view().EndWaitCursor();
  }

 private:
  CFrameSpeech* frame_;
};

}  // namespace

// ---- sink ----

HRESULT CTtsNotifySink::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_INVALIDARG;
  *object = nullptr;
  if (iid != IID_IUnknown && iid != IID_ITTSNotifySinkA) return E_NOINTERFACE;
  *object = static_cast<ITTSNotifySinkA*>(this);
  // Hands out the pointer without counting: AddRef and Release are constant, and the unique_ptr in
  // CDemoApp alone decides when the sink dies.
  return S_OK;
}

HRESULT CTtsNotifySink::AudioStart(QWORD) {
  if (frame_ == nullptr) return E_FAIL;
  frame_->AudioStarted();
  return S_OK;
}

HRESULT CTtsNotifySink::AudioStop(QWORD) {
  if (frame_ == nullptr) return E_FAIL;
  frame_->AudioStopped();
  return S_OK;
}

// ---- application ----

CDemoApp::CDemoApp(IComHost& com) : com_(com) {}

CDemoApp::~CDemoApp() { ExitInstance(); }

void CDemoApp::SetFrame(CFrameSpeech* frame) {
  frame_ = frame;
  // Without a frame the sink is cut loose at once, so a late notification gets E_FAIL instead of
  // reaching a dead frame.
  if (frame == nullptr && sink_ != nullptr) sink_->Detach();
}

bool CDemoApp::InitCom() {
  if (!comInitialised_) comInitialised_ = SUCCEEDED(com_.Initialize());
  return comInitialised_;
}

bool CDemoApp::StartEngine() {
  if (!InitCom()) {
    if (frame_ != nullptr) frame_->view().MessageBox(kEngineStartFailed);
    return false;
  }
  if (FindMode(ModeIdReadKey(kDemoKey))) return true;
  if (frame_ != nullptr) frame_->view().MessageBox(kEngineStartFailed);
  return false;
}

bool CDemoApp::FindMode(std::string_view modeIdText) {
  ITTSFindA* find = nullptr;
  if (FAILED(com_.Create(CLSID_TTSEnumerator, nullptr, kClientClassContext, IID_ITTSFindA,
                         reinterpret_cast<void**>(&find)))) {
    return false;
  }
  // The enumerator of an earlier search is replaced only once the new search object exists.
  ReleaseAndClear(enum_);
  if (FAILED(find->QueryInterface(IID_ITTSEnumA, reinterpret_cast<void**>(&enum_)))) {
    enum_ = nullptr;
    ReleaseAndClear(find);
    return false;
  }
  TTSMODEINFOA criteria;
  TTSMODEINFORANK rank;
  ModeCriteria(ClientProgram::Demo, modeIdText, &criteria, &rank);
  TTSMODEINFOA found{};
  if (FAILED(find->Find(&criteria, &rank, &found))) {
    ReleaseAndClear(find);
    return false;
  }
  GUID selected{};
  const bool ok = SelectFoundMode(found, &selected);
  ReleaseAndClear(find);
  // The combo box is filled only after an engine has started, so `selected` then names the mode in
  // use.
  return ok && FillModeCombo(selected);
}

// Tries the found mode first, then walks enum_ from its current position until a mode of the
// product starts. *modeId already holds the found identifier on failure, so it means something
// only when the result is true.
bool CDemoApp::SelectFoundMode(const TTSMODEINFOA& found, GUID* modeId) {
  if (modeId == nullptr) return false;
  *modeId = found.gModeID;
  if (IsOwnProduct(found) && SelectMode(found.gModeID)) return true;
  if (enum_ == nullptr) return false;
  for (;;) {
    TTSMODEINFOA mode{};
    ULONG fetched = 0;
    // The end of the enumeration can come as a success code with nothing fetched, hence the test
    // of the count.
    if (FAILED(enum_->Next(1, &mode, &fetched)) || fetched == 0) return false;
    if (IsOwnProduct(mode) && SelectMode(mode.gModeID)) {
      *modeId = mode.gModeID;
      return true;
    }
  }
}

bool CDemoApp::SelectMode(const GUID& modeId) {
  WaitCursor wait(frame_);
  if (enum_ == nullptr) return false;
  // Owned locally until the new engine is registered, so a failure on the way deletes it and
  // leaves sink_ alone.
  auto sink = std::make_unique<CTtsNotifySink>(frame_);
  IAudioMultiMediaDevice* audio = nullptr;
  if (FAILED(com_.Create(CLSID_MMAudioDest, nullptr, kClientClassContext, IID_IAudioMultiMediaDevice,
                         reinterpret_cast<void**>(&audio)))) {
    return false;
  }
  audio->DeviceNumSet(0xFFFFFFFFu);
  ITTSCentralA* engine = nullptr;
  // A success code with a null engine counts as failure too, since the next step calls through the
  // pointer.
  if (FAILED(enum_->Select(modeId, &engine, audio)) || engine == nullptr) {
    ReleaseAndClear(audio);
    return false;
  }
  DWORD key = 0;
  if (FAILED(engine->Register(static_cast<ITTSNotifySinkA*>(sink.get()), IID_ITTSNotifySinkA, &key))) {
    ReleaseAndClear(engine);
    ReleaseAndClear(audio);
    return false;
  }
  ReleaseAndClear(audio);
  // Only now that the new engine works does the old one go.
  if (engine_ != nullptr) {
    engine_->UnRegister(key_);
    ReleaseAndClear(engine_);
  }
  // This deletes the old sink, which the old engine knew by an uncounted pointer; that is why
  // UnRegister had to come first.
  sink_ = std::move(sink);
  engine_ = engine;
  key_ = key;
  return true;
}

bool CDemoApp::SelectModeByIndex(int index) {
  // The sign is tested before the cast: an index of -1, no selection, would otherwise turn into a
  // huge size_t.
  if (index < 0 || static_cast<size_t>(index) >= modeCount_) return false;
  return SelectMode(modes_[index]);
}

// Rebuilds the list and the combo box together, so a combo row is also an index into modes_. If
// the product's modes come first and third in the enumeration, they get rows 0 and 1. Row 0 is
// selected when `current` is not among them.
bool CDemoApp::FillModeCombo(const GUID& current) {
  modeCount_ = 0;
  int select = 0;
  if (frame_ != nullptr) frame_->view().ComboReset();
  if (enum_ == nullptr) return false;
  // Works on a clone, so the position of enum_ is not moved by the listing.
  ITTSEnumA* clone = nullptr;
  if (FAILED(enum_->Clone(&clone)) || clone == nullptr) {
    if (frame_ != nullptr) frame_->view().MessageBox(kDemoCloneFailed);
    return false;
  }
  // From the first mode, so the mode in use is listed after a fallback too.
  clone->Reset();
  while (modeCount_ < kDemoMaxModes) {
    TTSMODEINFOA mode{};
    ULONG fetched = 0;
    if (FAILED(clone->Next(1, &mode, &fetched)) || fetched == 0) break;
    if (!IsOwnProduct(mode)) continue;
    if (frame_ != nullptr) frame_->view().ComboAdd(mode.szModeName);
    // Read before the increment below, so modeCount_ is still the row just added.
    if (mode.gModeID == current) select = static_cast<int>(modeCount_);
    modes_[modeCount_++] = mode.gModeID;
  }
  clone->Release();
  if (frame_ != nullptr) frame_->view().ComboSelect(select);
  return modeCount_ > 0;
}

int CDemoApp::FindModeIndex(const GUID& modeId) const {
  for (size_t i = 0; i < modeCount_; ++i) {
    if (modes_[i] == modeId) return static_cast<int>(i);
  }
  return -1;
}

ITTSDialogsA* CDemoApp::GetTTSDialogs() const {
  if (engine_ == nullptr) return nullptr;
  ITTSDialogsA* dialogs = nullptr;
  if (FAILED(engine_->QueryInterface(IID_ITTSDialogsA, reinterpret_cast<void**>(&dialogs)))) return nullptr;
  return dialogs;
}

// Order matters: the mode is read while the engine lives, the engine is unregistered before its
// sink is deleted, and COM ends after the last Release. The cleared members make a second call,
// such as the destructor's, do nothing.
void CDemoApp::ExitInstance() {
  if (engine_ != nullptr) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kDemoKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
      TTSMODEINFOA mode{};
      // If the engine does not tell its mode, the identifier stored before stays.
      if (SUCCEEDED(engine_->ModeGet(&mode))) ModeIdWrite(key, mode.gModeID);
      RegCloseKey(key);
    }
    engine_->UnRegister(key_);
    key_ = 0;
    ReleaseAndClear(engine_);
  }
  ReleaseAndClear(enum_);
  sink_.reset();
  if (comInitialised_) {
    com_.Uninitialize();
    comInitialised_ = false;
  }
}

// ---- frame ----

CFrameSpeech::CFrameSpeech(CDemoApp& app, IDemoFrame& frame) : app_(app), frame_(frame) { app_.SetFrame(this); }

// Clears the app's frame only if it is still this one.
CFrameSpeech::~CFrameSpeech() {
  if (app_.frame() == this) app_.SetFrame(nullptr);
  if (app_.sink() != nullptr) app_.sink()->Detach();
}

// Speaks the selection, or the whole text when nothing is selected. In "Hello world" a selection
// from 2 to 5 gives three units from index 2, "llo".
void CFrameSpeech::OnPlay() {
  ITTSCentralA* engine = app_.GetTTSCentral();
  if (engine == nullptr || !frame_.HasActiveText()) return;
  std::u16string text = frame_.ActiveText();
  int32_t start = 0;
  int32_t end = 0;
  frame_.ActiveSelection(&start, &end);
  if (start >= 0 && end > start) {
    // substr throws when the start lies past the end of the string, so such a start yields an
    // empty text, which is then not spoken.
    text = static_cast<size_t>(start) < text.size() ? text.substr(static_cast<size_t>(start), end - start)
                                                    : std::u16string();
  }
  if (text.empty()) return;
  const std::string bytes = EngineText(text);
  const DWORD flags = frame_.TaggedText() ? TTSDATAFLAG_TAGGED : 0;
  const HRESULT hr = engine->TextData(CHARSET_TEXT, flags, EngineTextData(bytes), nullptr, IID_ITTSBufNotifySink);
  if (FAILED(hr)) {
    std::fprintf(stderr, "prl-demo: the engine refused the text (0x%08x)\n", static_cast<unsigned>(hr));
    return;
  }
  // Set as soon as the engine accepts the text, so Stop and Pause already work before AudioStart
  // arrives.
  playing_ = 1;
  idle_ = 0;
  paused_ = 0;
}

void CFrameSpeech::OnStop() {
  ITTSCentralA* engine = app_.GetTTSCentral();
  if (engine == nullptr || !(playing_ || paused_)) return;
  // Cleared before AudioReset, so an AudioStop arriving during that call is taken as the end of
  // speech and not as a pause.
  paused_ = 0;
  engine->AudioReset();
  idle_ = 1;
  playing_ = 0;
}

void CFrameSpeech::OnPause() {
  ITTSCentralA* engine = app_.GetTTSCentral();
  if (engine == nullptr) return;
  // Pausing needs speech in progress, but resuming looks at paused_ alone, because AudioStopped
  // clears playing_ while a pause is on. Each flag changes before the engine call, so a
  // notification during the call sees the new state.
  if (playing_ && !paused_) {
    paused_ = 1;
    engine->AudioPause();
  } else if (paused_) {
    paused_ = 0;
    engine->AudioResume();
  }
}

void CFrameSpeech::OnModeChange() {
  ITTSCentralA* engine = app_.GetTTSCentral();
  // Silences the engine in use before SelectModeByIndex may replace it.
  if ((playing_ || paused_) && engine != nullptr) engine->AudioReset();
  // After a failed change the old engine is still in use, so the combo box goes back to its mode.
  if (!app_.SelectModeByIndex(frame_.ComboSelection())) UpdateModeCombo();
  paused_ = 0;
  playing_ = 0;
  idle_ = 1;
}

void CFrameSpeech::UpdateModeCombo() {
  ITTSCentralA* engine = app_.GetTTSCentral();
  if (engine == nullptr) return;
  TTSMODEINFOA mode{};
  if (FAILED(engine->ModeGet(&mode))) return;
  const int index = app_.FindModeIndex(mode.gModeID);
  // A mode that is not in the list leaves the selection as it is.
  if (index >= 0) frame_.ComboSelect(index);
}

void CFrameSpeech::OnProperties() {
  ITTSDialogsA* dialogs = app_.GetTTSDialogs();
  if (dialogs == nullptr) return;
  // Comes after the query, so an engine without dialogs does not lose its speech to this command.
  OnStop();
  dialogs->GeneralDlg(frame_.DialogParent(), nullptr);
  // Reads the mode back from the engine once the dialog has returned, so the combo box shows what
  // is in use now.
  UpdateModeCombo();
  dialogs->Release();
}

void CFrameSpeech::OnLexicon() {
  ITTSDialogsA* dialogs = app_.GetTTSDialogs();
  if (dialogs == nullptr) return;
  OnStop();
  dialogs->LexiconDlg(frame_.DialogParent(), nullptr);
  dialogs->Release();
}

void CFrameSpeech::OnAboutEngine() {
  ITTSDialogsA* dialogs = app_.GetTTSDialogs();
  if (dialogs == nullptr) return;
  dialogs->AboutDlg(frame_.DialogParent(), nullptr);
  dialogs->Release();
}

void CFrameSpeech::AudioStarted() {
  playing_ = 1;
  paused_ = 0;
  idle_ = 0;
  frame_.SpeechStateChanged();
}

void CFrameSpeech::AudioStopped() {
  playing_ = 0;
  // A stop during a pause keeps paused_ and does not report idle, so the next OnPause still
  // resumes.
  if (paused_) {
    idle_ = 0;
  } else {
    paused_ = 0;
    idle_ = 1;
  }
  UpdateModeCombo();
  frame_.SpeechStateChanged();
}
