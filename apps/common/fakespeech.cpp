/*
 * Answers a client's speech calls from a script and records them in the FakeSpeech behind the
 * objects. Create hands out an enumerator or an audio object; selecting a mode on the enumerator
 * makes a FakeEngine, which joins the list of live engines and leaves it when freed. The objects
 * keep a bare pointer to their FakeSpeech, so it must outlive them. Engine calls look up their
 * scripted result in EngineResult after logging, so scripted failures show in the log too.
 * Notifications run later from the thread's loop and keep their engine alive until then.
 */
#include "fakespeech.h"

#include <algorithm>
#include <cstring>

#include "common/modeid.h"
#include "loop/loop.h"

namespace {

// strncpy writes no terminator when the text fills size - 1 bytes or more, so the last byte is set
// by hand. The size must be at least 1.
void CopyText(char* field, size_t size, const std::string& text) {
  std::strncpy(field, text.c_str(), size - 1);
  field[size - 1] = '\0';
}

// Both interfaces have a Select of the same shape: each part routes its own.
class FindPart : public ITTSFindA {
 public:
  virtual HRESULT FindSelect(GUID modeId, ITTSCentralA** central, IUnknown* audio) = 0;
  HRESULT Select(GUID modeId, ITTSCentralA** central, IUnknown* audio) override {
    return FindSelect(modeId, central, audio);
  }

 protected:
  // Protected, so a holder of the interface can't delete the object and has to end it through
  // Release.
  virtual ~FindPart() = default;
};

class EnumPart : public ITTSEnumA {
 public:
  virtual HRESULT EnumSelect(GUID modeId, ITTSCentralA** central, IUnknown* audio) = 0;
  HRESULT Select(GUID modeId, ITTSCentralA** central, IUnknown* audio) override {
    return EnumSelect(modeId, central, audio);
  }

 protected:
  virtual ~EnumPart() = default;
};

// One object serves both interfaces with one reference count and one list position. It is born
// with a count of 1, which belongs to whoever created it.
class FakeEnumerator : public FindPart, public EnumPart {
 public:
  FakeEnumerator(FakeSpeech* world, size_t position) : world_(world), position_(position) { world_->Born(); }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_INVALIDARG;
    *object = nullptr;
    // IUnknown is answered with the find part, so every query for it gives the same address
    // although the object has two IUnknown bases.
    if (iid == IID_ITTSEnumA) {
      if (FAILED(world_->script.queryEnum)) return world_->script.queryEnum;
      *object = static_cast<EnumPart*>(this);
    } else if (iid == IID_ITTSFindA || iid == IID_IUnknown) {
      *object = static_cast<FindPart*>(this);
    } else {
      return E_NOINTERFACE;
    }
    ++refs_;
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    if (--refs_ > 0) return refs_;
    // world_ is a member, so the log line and the live count must come before the delete.
    world_->Log("free enum");
    world_->Died();
    delete this;
    return 0;
  }

  HRESULT Find(TTSMODEINFOA* wanted, TTSMODEINFORANK* rank, TTSMODEINFOA* found) override {
    world_->Log("Find");
    // Stored before the scripted failure is returned, so a failed search still shows what was
    // asked for.
    world_->SetCriteria(*wanted, *rank);
    if (FAILED(world_->script.find)) return world_->script.find;
    if (world_->script.foundSet) {
      *found = world_->script.found;
    } else if (!world_->script.modes.empty()) {
      *found = world_->script.modes.front();
    } else {
      return E_FAIL;
    }
    return S_OK;
  }
  HRESULT FindSelect(GUID modeId, ITTSCentralA** central, IUnknown* audio) override {
    return DoSelect("FindSelect", modeId, central, audio);
  }

  // With three modes and position_ at 1, Next(5) hands out two, sets fetched to 2 and returns
  // S_FALSE. A scripted failure leaves the position where it was.
  HRESULT Next(ULONG n, TTSMODEINFOA* modes, ULONG* fetched) override {
    world_->Log("Next");
    if (fetched != nullptr) *fetched = 0;
    if (FAILED(world_->script.next)) return world_->script.next;
    ULONG got = 0;
    while (got < n && position_ < world_->script.modes.size()) modes[got++] = world_->script.modes[position_++];
    if (fetched != nullptr) *fetched = got;
    return got == n ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG n) override {
    // Stops at the end of the list: with three modes, Skip(5) from position 1 ends at 3 and still
    // returns S_OK.
    position_ = std::min(position_ + n, world_->script.modes.size());
    return S_OK;
  }
  HRESULT Reset() override {
    world_->Log("Reset");
    position_ = 0;
    return S_OK;
  }
  // The clone starts at the current position and moves on its own from there; its first reference
  // goes to the caller.
  HRESULT Clone(ITTSEnumA** clone) override {
    world_->Log("Clone");
    *clone = nullptr;
    if (FAILED(world_->script.clone)) return world_->script.clone;
    *clone = static_cast<EnumPart*>(new FakeEnumerator(world_, position_));
    return S_OK;
  }
  HRESULT EnumSelect(GUID modeId, ITTSCentralA** central, IUnknown* audio) override {
    return DoSelect("EnumSelect", modeId, central, audio);
  }

 private:
  ~FakeEnumerator() override = default;

  // Shared by both Select methods; op is the name that tells them apart in the log. The caller
  // gets the new engine's first reference, and on failure *central stays null.
  HRESULT DoSelect(const char* op, const GUID& modeId, ITTSCentralA** central, IUnknown* audio) {
    const std::string name = world_->ModeName(modeId);
    world_->Log(std::string(op) + " " + name);
    *central = nullptr;
    // Without a matching mode, the name logged above is the formatted identifier.
    const TTSMODEINFOA* mode = world_->ModeById(modeId);
    if (mode == nullptr) return TTSERR_INVALIDMODE;
    if (world_->script.selectFails.count(name) != 0) return E_FAIL;
    *central = new FakeEngine(world_, *mode, audio);
    return S_OK;
  }

  FakeSpeech* world_;
  size_t position_;
  ULONG refs_ = 1;
};

class FakeAudio : public IAudioMultiMediaDevice {
 public:
  explicit FakeAudio(FakeSpeech* world) : world_(world) { world_->Born(); }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IAudioMultiMediaDevice) return E_NOINTERFACE;
    *object = this;
    ++refs_;
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    if (--refs_ > 0) return refs_;
    world_->Log("free audio");
    world_->Died();
    delete this;
    return 0;
  }
  HRESULT DeviceNumSet(DWORD device) override {
    // Logged as a signed number, so a device of 0xFFFFFFFF reads "DeviceNumSet -1".
    world_->Log("DeviceNumSet " + std::to_string(static_cast<int32_t>(device)));
    return S_OK;
  }

 private:
  virtual ~FakeAudio() = default;
  FakeSpeech* world_;
  ULONG refs_ = 1;
};

}  // namespace

TTSMODEINFOA FakeMode(const std::string& name, DWORD n, const char* product) {
  TTSMODEINFOA mode{};
  mode.gEngineID = CLSID_PrlEngine;
  CopyText(mode.szMfgName, sizeof mode.szMfgName, "Kestrel-Parlora AB");
  CopyText(mode.szProductName, sizeof mode.szProductName, product);
  // n goes into the first field and, cut to its low byte, into the last one: n = 1 gives
  // 0x10000001 and 1. The first field alone keeps the identifiers of different n apart.
  mode.gModeID = GUID{0x10000000u + n, 0x1234, 0x5678, {0x9a, 0xbc, 0xde, 0xf0, 0, 0, 0, static_cast<BYTE>(n)}};
  CopyText(mode.szModeName, sizeof mode.szModeName, name);
  mode.wGender = GENDER_MALE;
  mode.wAge = TTSAGE_ADULT;
  return mode;
}

HRESULT FakeSpeech::Initialize() {
  Log("CoInitialize");
  return script.comInit;
}

void FakeSpeech::Uninitialize() { Log("CoUninitialize"); }

HRESULT FakeSpeech::Create(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) {
  *object = nullptr;
  // These refusals, like that of an unknown class, return before Log and leave no line in the log.
  if (outer != nullptr || context != kClientClassContext) return E_INVALIDARG;
  std::string what;
  if (clsid == CLSID_TTSEnumerator) {
    what = iid == IID_ITTSFindA ? "ITTSFindA" : iid == IID_ITTSEnumA ? "ITTSEnumA" : "enumerator";
  } else if (clsid == CLSID_MMAudioDest) {
    what = "audio";
  } else {
    return REGDB_E_CLASSNOTREG;
  }
  Log("Create " + what);
  if (script.createFails.count(what) != 0) return REGDB_E_CLASSNOTREG;
  IUnknown* made = nullptr;
  if (what == "audio") {
    made = new FakeAudio(this);
  } else {
    made = static_cast<FindPart*>(new FakeEnumerator(this, 0));
  }
  // The object is born with one reference and a successful query adds the caller's, so the Release
  // below leaves the count at 1. If the query fails, that Release frees the object and live()
  // drops back.
  const HRESULT hr = made->QueryInterface(iid, object);
  made->Release();
  return hr;
}

// Engines are listed in order of creation, so once the newest is freed the one made before it is
// returned.
FakeEngine* FakeSpeech::engine() const { return engines_.empty() ? nullptr : engines_.back(); }

// The engine must be in the list, since erasing end() is undefined; the constructor's call to
// EngineBorn sees to that.
void FakeSpeech::EngineDied(FakeEngine* e) { engines_.erase(std::find(engines_.begin(), engines_.end(), e)); }

void FakeSpeech::NotifyStart() {
  if (engine() != nullptr) engine()->Notify(true);
}

void FakeSpeech::NotifyStop() {
  if (engine() != nullptr) engine()->Notify(false);
}

// The scripted found mode is tried too, so it can be selected even when it isn't in modes. The
// pointer leads into the script and is good only until that entry changes.
const TTSMODEINFOA* FakeSpeech::ModeById(const GUID& id) const {
  for (const TTSMODEINFOA& mode : script.modes) {
    if (mode.gModeID == id) return &mode;
  }
  if (script.foundSet && script.found.gModeID == id) return &script.found;
  return nullptr;
}

std::string FakeSpeech::ModeName(const GUID& id) const {
  const TTSMODEINFOA* mode = ModeById(id);
  return mode != nullptr ? std::string(mode->szModeName) : ModeIdFormat(id);
}

// An entry for one engine wins over the general one: with "TextData" set to E_FAIL and "TextData
// m1" to S_OK, m1 succeeds and the others fail.
HRESULT FakeSpeech::EngineResult(const std::string& op, const std::string& mode) const {
  auto it = script.engine.find(op + " " + mode);
  if (it != script.engine.end()) return it->second;
  it = script.engine.find(op);
  return it != script.engine.end() ? it->second : S_OK;
}

// The mode is copied, so changing the script later doesn't alter a live engine's record or name.
FakeEngine::FakeEngine(FakeSpeech* world, const TTSMODEINFOA& mode, IUnknown* audio)
    : world_(world), mode_(mode), name_(mode.szModeName), audio_(audio) {
  world_->Born();
  world_->EngineBorn(this);
  if (audio_ != nullptr) audio_->AddRef();
}

// Gives back the sinks still registered and the audio object. Release has logged "free engine" by
// now, so a "free audio" caused here comes after it.
FakeEngine::~FakeEngine() {
  for (auto& entry : sinks_) entry.second->Release();
  if (audio_ != nullptr) audio_->Release();
  world_->EngineDied(this);
  world_->Died();
}

HRESULT FakeEngine::QueryInterface(REFIID iid, void** object) {
  *object = nullptr;
  if (iid == IID_ITTSDialogsA) {
    const HRESULT hr = world_->EngineResult("Dialogs", name_);
    if (FAILED(hr)) return hr;
    *object = static_cast<ITTSDialogsA*>(this);
  } else if (iid == IID_ITTSPrlAttributes2A) {
    const HRESULT hr = world_->EngineResult("Attributes", name_);
    if (FAILED(hr)) return hr;
    *object = static_cast<ITTSPrlAttributes2A*>(this);
  } else if (iid == IID_ITTSCentralA || iid == IID_IUnknown) {
    *object = static_cast<ITTSCentralA*>(this);
  } else {
    return E_NOINTERFACE;
  }
  ++refs_;
  return S_OK;
}

ULONG FakeEngine::AddRef() { return ++refs_; }

ULONG FakeEngine::Release() {
  if (--refs_ > 0) return refs_;
  world_->Log("free engine " + name_);
  delete this;
  return 0;
}

HRESULT FakeEngine::ModeGet(TTSMODEINFOA* mode) {
  world_->Log("ModeGet " + name_);
  const HRESULT hr = world_->EngineResult("ModeGet", name_);
  if (FAILED(hr)) {
    // A failure still overwrites the caller's record, with the mode or with zeros as the script
    // chooses.
    if (world_->script.modeGetFillsOnFailure) {
      *mode = mode_;
    } else {
      std::memset(mode, 0, sizeof *mode);
    }
    return hr;
  }
  *mode = mode_;
  return S_OK;
}

HRESULT FakeEngine::TextData(DWORD characterSet, DWORD flags, SDATA text, void* sink, IID sinkIid) {
  world_->Log("TextData " + name_);
  if (characterSet != CHARSET_TEXT || sink != nullptr || sinkIid != IID_ITTSBufNotifySink) return E_INVALIDARG;
  const char* bytes = static_cast<const char*>(text.pData);
  // Cuts the text at the first NUL but never reads beyond dwSize, so the data needs no terminator.
  // "abc" sent with its terminator is kept as three bytes with a size of 4.
  std::string s = text.dwSize > 0 ? std::string(bytes, strnlen(bytes, text.dwSize)) : std::string();
  // Recorded before the scripted result is looked up, so texts() also holds the texts whose call
  // then fails.
  world_->AddText({s, flags, text.dwSize});
  const HRESULT hr = world_->EngineResult("TextData", name_);
  if (FAILED(hr)) return hr;
  if (world_->script.onText) world_->script.onText(s, flags);
  if (world_->script.autoAudio) {
    // Posted in this order and run only once the loop gets to them, after TextData has returned.
    Notify(true);
    Notify(false);
  }
  return S_OK;
}

HRESULT FakeEngine::Simple(const char* op) {
  world_->Log(std::string(op) + " " + name_);
  return world_->EngineResult(op, name_);
}

HRESULT FakeEngine::Register(void* sink, IID sinkIid, DWORD* key) {
  world_->Log("Register " + name_);
  const HRESULT hr = world_->EngineResult("Register", name_);
  if (FAILED(hr)) return hr;
  if (sink == nullptr || key == nullptr || sinkIid != IID_ITTSNotifySinkA) return E_INVALIDARG;
  // The sink is cast, not queried, so the caller must pass an ITTSNotifySinkA pointer itself. Keys
  // count up from 1 and aren't reused after UnRegister.
  auto* s = static_cast<ITTSNotifySinkA*>(sink);
  s->AddRef();
  *key = nextKey_;
  sinks_[nextKey_++] = s;
  return S_OK;
}

HRESULT FakeEngine::UnRegister(DWORD key) {
  world_->Log("UnRegister " + name_);
  auto it = sinks_.find(key);
  // An unknown key returns before the script is asked, while a known sink is released and removed
  // even if the script then reports a failure.
  if (it == sinks_.end()) return TTSERR_INVALIDKEY;
  it->second->Release();
  sinks_.erase(it);
  return world_->EngineResult("UnRegister", name_);
}

// Shows nothing: it keeps the parent for the test to check and reports success.
HRESULT FakeEngine::Dialog(const char* op, void* parent) {
  world_->Log(std::string(op) + " " + name_);
  world_->dialogParents.push_back(parent);
  return S_OK;
}

HRESULT FakeEngine::ReadingModeGet(WORD* mode) {
  world_->Log("ReadingModeGet");
  if (mode == nullptr) return E_INVALIDARG;
  *mode = 0;
  const HRESULT hr = world_->EngineResult("ReadingModeGet", name_);
  if (FAILED(hr)) return hr;
  *mode = readingMode;
  return S_OK;
}

HRESULT FakeEngine::ReadingModeSet(WORD mode) {
  world_->Log("ReadingModeSet " + std::to_string(mode));
  if (mode == 2) return E_NOTIMPL;
  if (mode != 1 && mode != 3) return E_INVALIDARG;
  const HRESULT hr = world_->EngineResult("ReadingModeSet", name_);
  if (FAILED(hr)) return hr;
  readingMode = mode;
  return S_OK;
}

HRESULT FakeEngine::TableGet(const char* op, const DWORD* table, WORD index, DWORD* value) {
  world_->Log(std::string(op) + " " + std::to_string(index));
  if (value == nullptr) return E_INVALIDARG;
  *value = 0;
  // The arrays have a slot 0, but it is refused so that indexes match the interface's 1 to 3. By
  // now *value is 0, which is what a refused or failed read leaves.
  if (index < 1 || index > 3) return E_INVALIDARG;
  const HRESULT hr = world_->EngineResult(op, name_);
  if (FAILED(hr)) return hr;
  *value = table[index];
  return S_OK;
}

HRESULT FakeEngine::TableSetCheck(const char* op, WORD index, DWORD value) {
  world_->Log(std::string(op) + " " + std::to_string(index) + " " + std::to_string(value));
  if (index < 1 || index > 3) return E_INVALIDARG;
  return world_->EngineResult(op, name_);
}

HRESULT FakeEngine::AttributeGet(WORD index, DWORD* value) { return TableGet("AttributeGet", attribute, index, value); }

HRESULT FakeEngine::AttributeSet(WORD index, DWORD value) {
  const HRESULT hr = TableSetCheck("AttributeSet", index, value);
  if (FAILED(hr)) return hr;
  // AttributeSet(2, 7) stores 1, though the log line keeps the 7.
  attribute[index] = index == 2 ? (value != 0 ? 1 : 0) : value;
  return S_OK;
}

HRESULT FakeEngine::VoiceParameterGet(WORD index, DWORD* value) {
  return TableGet("VoiceParameterGet", voice, index, value);
}

HRESULT FakeEngine::VoiceParameterSet(WORD index, DWORD value) {
  const HRESULT hr = TableSetCheck("VoiceParameterSet", index, value);
  if (FAILED(hr)) return hr;
  voice[index] = value;
  return S_OK;
}

void FakeEngine::Notify(bool start) {
  Loop* loop = Loop::current();
  // A thread without a loop has nowhere to post, so the notification is dropped.
  if (loop == nullptr) return;
  AddRef();  // kept until the notification has run
  loop->post([this, start] {
    // The copy is taken when the notification runs, so a sink unregistered since the post isn't
    // called. Changes a sink makes to sinks_ during its call don't disturb this walk.
    for (auto& entry : std::map<DWORD, ITTSNotifySinkA*>(sinks_)) {
      if (start) {
        entry.second->AudioStart(0);
      } else {
        entry.second->AudioStop(0);
      }
    }
    // Pairs with the AddRef before the post and may free the engine, so no member may be used
    // after it.
    Release();
  });
}
