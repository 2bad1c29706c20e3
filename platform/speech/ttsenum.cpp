/*
 * Merges the modes of several speech engines into one flat list and serves it through four COM
 * interfaces. BuildList reads the engine classes from the registry, creates each engine and copies
 * its modes up front, so Next, Skip and Find work on that snapshot without calling an engine.
 * Select is the exception: it looks the mode up in the snapshot, then forwards to the engine the
 * mode came from. Clones share the snapshot through a shared_ptr, and each keeps its own position.
 */
#include "speech/ttsenum.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "com/ownclass.h"
#include "registry/registry.h"
#include "speech/moderank.h"

namespace {

// More modes than any engine has: a bound on what one engine may list.
constexpr ULONG kMaxModesPerEngine = 10000;

// Raw pointers without a destructor, so an Engine can be copied freely; the references they stand
// for belong to the ModeList. enumW stays null for an engine that offers no wide interface.
struct Engine {
  ITTSEnumA* enumA = nullptr;
  ITTSEnumW* enumW = nullptr;
};

// The engine is held as an index into ModeList::engines, which stays right when that vector grows.
// Both text forms are kept so that either interface family can copy its record straight out.
struct Mode {
  size_t engine;
  TTSMODEINFOA a;
  TTSMODEINFOW w;
};

// What every clone of one enumerator shares.
struct ModeList {
  std::vector<Engine> engines;
  std::vector<Mode> modes;

  // Runs when the last enumerator sharing the list goes, so engines stay loaded as long as any
  // clone could still Select from them.
  ~ModeList() {
    for (Engine& e : engines) {
      if (e.enumW) e.enumW->Release();
      if (e.enumA) e.enumA->Release();
    }
  }
};

std::vector<CLSID> ListedEngines() {
  std::vector<CLSID> classes;
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kTTSEngineKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return classes;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD nameSize = sizeof name;
    BYTE data[128];
    // One byte is held back so that the terminator written below fits even when the value fills
    // the buffer: at most 127 bytes are read, and index 127 is the last.
    DWORD dataSize = sizeof data - 1;
    DWORD type = 0;
    const LONG rc = RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS || type != REG_SZ) continue;
    data[dataSize] = 0;
    GUID clsid;
    if (!GuidParse(reinterpret_cast<const char*>(data), &clsid)) continue;
    bool seen = false;
    for (const CLSID& c : classes) seen = seen || c == clsid;
    if (!seen) classes.push_back(clsid);
  }
  RegCloseKey(key);
  return classes;
}

// Yields an empty vector for a null enumerator, which is how an engine without the wide interface
// passes through.
template <typename Enum, typename Info>
std::vector<Info> ReadModes(Enum* e) {
  std::vector<Info> modes;
  if (!e || FAILED(e->Reset())) return modes;
  while (modes.size() < kMaxModesPerEngine) {
    Info info;
    std::memset(&info, 0, sizeof info);
    ULONG fetched = 0;
    const HRESULT hr = e->Next(1, &info, &fetched);
    if (FAILED(hr) || fetched != 1) break;
    modes.push_back(info);
    // A success code other than S_OK that still delivered a mode ends the loop after that mode has
    // been kept.
    if (hr != S_OK) break;
  }
  e->Reset();
  return modes;
}

std::shared_ptr<ModeList> BuildList() {
  auto list = std::make_shared<ModeList>();
  for (const CLSID& clsid : ListedEngines()) {
    void* object = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITTSEnumA, &object)) || !object) continue;
    Engine engine;
    engine.enumA = static_cast<ITTSEnumA*>(object);
    void* wide = nullptr;
    if (SUCCEEDED(engine.enumA->QueryInterface(IID_ITTSEnumW, &wide))) engine.enumW = static_cast<ITTSEnumW*>(wide);
    const size_t index = list->engines.size();
    list->engines.push_back(engine);
    const std::vector<TTSMODEINFOA> a = ReadModes<ITTSEnumA, TTSMODEINFOA>(engine.enumA);
    const std::vector<TTSMODEINFOW> w = ReadModes<ITTSEnumW, TTSMODEINFOW>(engine.enumW);
    // Wide records are paired with the ANSI ones by position, which makes sense only if both lists
    // have the same length. With 5 ANSI and 4 wide modes, all 5 wide records are made from the
    // ANSI ones instead.
    for (size_t i = 0; i < a.size(); ++i)
      list->modes.push_back({index, a[i], w.size() == a.size() ? w[i] : ModeInfoWiden(a[i])});
  }
  return list;
}

class CTTSEnumerator final : public ITTSEnumW, public ITTSEnumA, public ITTSFindW, public ITTSFindA {
 public:
  CTTSEnumerator(std::shared_ptr<ModeList> list, size_t position) : list_(std::move(list)), position_(position) {}

  // ---- IUnknown (every part) ----
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    // IUnknown is a base of all four interfaces, so one of them must be chosen, and always the
    // same one: COM compares IUnknown pointers to tell whether two interfaces belong to one
    // object.
    if (iid == IID_IUnknown || iid == IID_ITTSEnumW)
      *object = static_cast<ITTSEnumW*>(this);
    else if (iid == IID_ITTSEnumA)
      *object = static_cast<ITTSEnumA*>(this);
    else if (iid == IID_ITTSFindW)
      *object = static_cast<ITTSFindW*>(this);
    else if (iid == IID_ITTSFindA)
      *object = static_cast<ITTSFindA*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  // ---- ITTSEnum ----
  HRESULT Next(ULONG n, TTSMODEINFOW* modes, ULONG* fetched) override {
    return NextOf(n, modes, fetched, [](const Mode& m) { return m.w; });
  }
  HRESULT Next(ULONG n, TTSMODEINFOA* modes, ULONG* fetched) override {
    return NextOf(n, modes, fetched, [](const Mode& m) { return m.a; });
  }
  HRESULT Skip(ULONG n) override {
    const size_t count = list_->modes.size();
    // Added in 64 bits so that a large n cannot wrap the sum before it is clamped to the end of
    // the list.
    const uint64_t next = static_cast<uint64_t>(position_) + n;
    position_ = next > count ? count : static_cast<size_t>(next);
    return position_ == count ? S_FALSE : S_OK;
  }
  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }
  HRESULT Clone(ITTSEnumW** clone) override { return CloneAs(IID_ITTSEnumW, reinterpret_cast<void**>(clone)); }
  HRESULT Clone(ITTSEnumA** clone) override { return CloneAs(IID_ITTSEnumA, reinterpret_cast<void**>(clone)); }
  HRESULT Select(GUID modeId, ITTSCentralW** central, IUnknown* audio) override {
    if (!central) return E_INVALIDARG;
    *central = nullptr;
    const Mode* mode = FindById(modeId);
    if (!mode) return TTSERR_INVALIDMODE;
    const Engine& engine = list_->engines[mode->engine];
    // Such an engine's modes are still listed in wide form, converted from ANSI, but cannot be
    // selected through this interface.
    if (!engine.enumW) return E_NOINTERFACE;
    return engine.enumW->Select(modeId, central, audio);
  }
  HRESULT Select(GUID modeId, ITTSCentralA** central, IUnknown* audio) override {
    if (!central) return E_INVALIDARG;
    *central = nullptr;
    const Mode* mode = FindById(modeId);
    if (!mode) return TTSERR_INVALIDMODE;
    // No null check is needed: BuildList stores an engine only after obtaining its enumA.
    return list_->engines[mode->engine].enumA->Select(modeId, central, audio);
  }

  // ---- ITTSFind ----
  HRESULT Find(TTSMODEINFOW* wanted, TTSMODEINFORANK* rank, TTSMODEINFOW* found) override {
    if (!found) return E_INVALIDARG;
    // Ranking is done on the ANSI records, so the wide request is narrowed first. Without a
    // request this stays unset and its address is not passed on.
    TTSMODEINFOA narrow;
    if (wanted) narrow = ModeInfoNarrow(*wanted);
    const Mode* best = Best(wanted ? &narrow : nullptr, rank);
    if (!best) return TTSERR_INVALIDMODE;
    *found = best->w;
    return S_OK;
  }
  HRESULT Find(TTSMODEINFOA* wanted, TTSMODEINFORANK* rank, TTSMODEINFOA* found) override {
    if (!found) return E_INVALIDARG;
    const Mode* best = Best(wanted, rank);
    if (!best) return TTSERR_INVALIDMODE;
    *found = best->a;
    return S_OK;
  }

 private:
  template <typename Info, typename Get>
  HRESULT NextOf(ULONG n, Info* modes, ULONG* fetched, Get get) {
    if (n > 0 && !modes) return E_INVALIDARG;
    if (n > 0) std::memset(static_cast<void*>(modes), 0, sizeof(Info) * n);
    ULONG filled = 0;
    while (filled < n && position_ < list_->modes.size()) modes[filled++] = get(list_->modes[position_++]);
    if (fetched) *fetched = filled;
    // With 3 modes, position 2 and n = 2, one record is filled, the second stays zeroed, fetched
    // is 1 and the result is S_FALSE.
    return filled == n ? S_OK : S_FALSE;
  }

  HRESULT CloneAs(REFIID iid, void** clone) {
    if (!clone) return E_INVALIDARG;
    *clone = nullptr;
    auto* copy = new (std::nothrow) CTTSEnumerator(list_, position_);
    if (!copy) return E_OUTOFMEMORY;
    const HRESULT hr = copy->QueryInterface(iid, clone);
    // The copy starts with one reference and QueryInterface adds the caller's. Dropping the first
    // leaves the caller as sole owner, or destroys the copy if the query failed.
    copy->Release();
    return hr;
  }

  const Mode* FindById(const GUID& modeId) const {
    for (const Mode& m : list_->modes)
      if (m.a.gModeID == modeId) return &m;
    return nullptr;
  }

  const Mode* Best(const TTSMODEINFOA* wanted, const TTSMODEINFORANK* rank) const {
    const TTSMODEINFORANK& weights = rank ? *rank : ModeRankDefault;
    const Mode* best = nullptr;
    DWORD bestDistance = 0;
    for (const Mode& m : list_->modes) {
      const DWORD d = wanted ? ModeDistance(m.a, *wanted, weights) : 0;
      // The test on best lets the first mode in whatever its distance; the strict comparison then
      // keeps the earlier of equals. Distances 5, 3, 3 pick the second mode.
      if (!best || d < bestDistance) {
        best = &m;
        bestDistance = d;
      }
    }
    return best;
  }

  ULONG refs_ = 1;
  std::shared_ptr<ModeList> list_;
  // Index of the next mode to hand out, from 0 up to the list's size, which means the end.
  size_t position_;
};

// The new object's initial reference passes to the caller.
IUnknown* MakeEnumerator() {
  auto* e = new (std::nothrow) CTTSEnumerator(BuildList(), 0);
  return e ? static_cast<ITTSEnumW*>(e) : nullptr;
}

OwnClassFactory<MakeEnumerator> gTTSEnumFactory;

}  // namespace

HRESULT TTSEnumGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return OwnClassObject(clsid, CLSID_TTSEnumerator, gTTSEnumFactory, iid, object);
}
