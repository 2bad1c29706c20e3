// The text-to-speech enumerator over two fake engines listed in a scratch
// machine store (and one listed engine that cannot be made): Next and Skip
// cross from one engine's modes to the other's, Find ranks across both,
// Select reaches the engine that listed the mode.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "com/com.h"
#include "registry/registry.h"
#include "scratch_dir.h"
#include "speech/ttsenum.h"
#include "stub_central.h"

namespace {

// The number goes into the first field alone, so ids differ exactly when their numbers do.
GUID Id(DWORD n) { return GUID{0x7e57e000 + n, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}}; }

// The record is cleared first, so every field not set here is zero and comparisons do not depend
// on leftover memory.
TTSMODEINFOA ModeA(DWORD id, const char* name, WORD gender) {
  TTSMODEINFOA m;
  std::memset(&m, 0, sizeof m);
  m.gModeID = Id(id);
  std::strcpy(m.szModeName, name);
  std::strcpy(m.szProductName, "Fake");
  m.wGender = gender;
  return m;
}

// An engine object as Select makes it: only its identity matters here.
class FakeCentral final : public StubCentralA {
 public:
  explicit FakeCentral(GUID mode) : mode(mode) {}
  GUID mode;
};

// One fake engine: its class object hands out mode enumerators (ANSI only,
// so the enumerator widens the records itself) and counts Select calls.
class FakeEngine final : public IClassFactory {
 public:
  explicit FakeEngine(std::vector<TTSMODEINFOA> modes) : modes(std::move(modes)) {}

  // Holds a plain pointer to its engine, which must outlive it; the fixture owns the engines and
  // releases the enumerator in TearDown. The place in the list belongs to each Enum, so two of
  // them advance independently.
  class Enum final : public ComObject<ITTSEnumA, IID_ITTSEnumA> {
   public:
    explicit Enum(FakeEngine* engine) : engine_(engine) {}
    HRESULT Next(ULONG n, TTSMODEINFOA* out, ULONG* fetched) override {
      ULONG k = 0;
      while (k < n && at_ < engine_->modes.size()) out[k++] = engine_->modes[at_++];
      if (fetched) *fetched = k;
      // S_OK means the whole request was filled. Asked for 3, an engine with two modes copies 2,
      // sets fetched to 2 and answers S_FALSE, which tells the caller to go on to the next engine.
      return k == n ? S_OK : S_FALSE;
    }
    // Skip and Clone are refused here, so the enumerator under test has to offer both without help
    // from its engines.
    HRESULT Skip(ULONG) override { return E_NOTIMPL; }
    HRESULT Reset() override {
      at_ = 0;
      return S_OK;
    }
    HRESULT Clone(ITTSEnumA**) override { return E_NOTIMPL; }
    HRESULT Select(GUID modeId, ITTSCentralA** central, IUnknown* audio) override {
      // Recorded on the engine because this Enum may be gone when the test looks. The audio
      // pointer is only stored for comparison, never called or counted.
      ++engine_->selects;
      engine_->lastAudio = audio;
      return ComCreate<FakeCentral>(IID_ITTSCentralA, reinterpret_cast<void**>(central), modeId);
    }

   private:
    FakeEngine* engine_;
    size_t at_ = 0;
  };

  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_IClassFactory)) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  // Never deletes: the engines are members of the fixture, and the count only has to satisfy the
  // interface.
  ULONG Release() override { return --refs; }
  // Each call makes a new Enum that starts at the first mode. It answers only to IUnknown and
  // ITTSEnumA, so a request for the wide interface fails and leaves no object behind.
  HRESULT CreateInstance(IUnknown*, REFIID iid, void** object) override { return ComCreate<Enum>(iid, object, this); }
  HRESULT LockServer(BOOL) override { return S_OK; }

  std::vector<TTSMODEINFOA> modes;
  int selects = 0;
  IUnknown* lastAudio = nullptr;
  ULONG refs = 1;
};

const CLSID kEngineOne = {0x7e57c100, 0x1, 0x2, {1, 1, 1, 1, 1, 1, 1, 1}};
const CLSID kEngineTwo = {0x7e57c200, 0x1, 0x2, {2, 2, 2, 2, 2, 2, 2, 2}};
// Listed in the store by SetUp but never registered as a class object, so creating it fails.
const CLSID kEngineMissing = {0x7e57c300, 0x1, 0x2, {3, 3, 3, 3, 3, 3, 3, 3}};

class TTSEnumerator : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: TearDown puts the values back by index, the machine store first and the
    // user store second.
    for (const char* name : {"PRL470_MACHINE_REG", "PRL470_USER_REG"})
      saved_.push_back(getenv(name) ? getenv(name) : "");
    // Set before the first registry call, so that the keys written below go to the scratch
    // directory.
    setenv("PRL470_MACHINE_REG", (dir_ / "machine.reg").c_str(), 1);
    setenv("PRL470_USER_REG", (dir_ / "user.reg").c_str(), 1);
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    HKEY key;
    // Five values are listed but only two engines count. The missing class and the junk text are
    // passed over without an error, and the repeated entry for the first engine does not list its
    // modes a second time.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kTTSEngineKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Value order: "A one", "B missing", "C two", "D junk", "E one again".
    for (const auto& [name, text] :
         std::vector<std::pair<std::string, std::string>>{{"A one", GuidFormat(kEngineOne)},
                                                          {"B missing", GuidFormat(kEngineMissing)},
                                                          {"C two", GuidFormat(kEngineTwo)},
                                                          {"D junk", "not a class"},
                                                          {"E one again", GuidFormat(kEngineOne)}})
      ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                               static_cast<DWORD>(text.size() + 1)),
                ERROR_SUCCESS);
    RegCloseKey(key);
    // The class objects have to be registered before the enumerator is asked for modes, since that
    // is how it reaches the fakes. The cookies are kept for revoking them.
    ASSERT_EQ(CoRegisterClassObject(kEngineOne, &one_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookieOne_), S_OK);
    ASSERT_EQ(CoRegisterClassObject(kEngineTwo, &two_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookieTwo_), S_OK);
    void* p = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_TTSEnumerator, nullptr, CLSCTX_ALL, IID_ITTSEnumA, &p), S_OK);
    enum_ = static_cast<ITTSEnumA*>(p);
    // Both pointers lead to the same object, each with its own reference, so TearDown releases
    // both.
    ASSERT_EQ(enum_->QueryInterface(IID_ITTSFindA, &p), S_OK);
    find_ = static_cast<ITTSFindA*>(p);
  }
  void TearDown() override {
    // The interfaces are released while COM is still initialized and the engines are still
    // registered. The null checks cover a SetUp that stopped early.
    if (find_) find_->Release();
    if (enum_) enum_->Release();
    CoRevokeClassObject(cookieOne_);
    CoRevokeClassObject(cookieTwo_);
    CoUninitialize();
    setenv("PRL470_MACHINE_REG", saved_[0].c_str(), 1);
    setenv("PRL470_USER_REG", saved_[1].c_str(), 1);
  }

  // Asks for n modes, checks the result code and joins the names of those fetched with spaces. A
  // short answer still shows what came: asking for 3 with one mode left gives "two-c" and S_FALSE.
  std::string NextNames(ITTSEnumA* e, ULONG n, HRESULT expected) {
    std::vector<TTSMODEINFOA> out(n);
    ULONG fetched = 99;
    EXPECT_EQ(e->Next(n, out.data(), &fetched), expected);
    std::string names;
    for (ULONG i = 0; i < fetched; ++i) names += (names.empty() ? "" : " ") + std::string(out[i].szModeName);
    return names;
  }

  ScratchDir dir_;
  std::vector<std::string> saved_;
  // Together the engines list one-a, one-b, two-a, two-b and two-c in that order. Wanting gender 1
  // fits one-b and two-a, one mode in each engine.
  FakeEngine one_{{ModeA(1, "one-a", 2), ModeA(2, "one-b", 1)}};
  FakeEngine two_{{ModeA(3, "two-a", 1), ModeA(4, "two-b", 2), ModeA(5, "two-c", 2)}};
  DWORD cookieOne_ = 0, cookieTwo_ = 0;
  ITTSEnumA* enum_ = nullptr;
  ITTSFindA* find_ = nullptr;
};

TEST_F(TTSEnumerator, NextAndSkipCrossFromOneEngineToTheNext) {
  EXPECT_EQ(NextNames(enum_, 3, S_OK), "one-a one-b two-a");
  // Passes over two-b, so only two-c is left for the next request.
  EXPECT_EQ(enum_->Skip(1), S_OK);
  EXPECT_EQ(NextNames(enum_, 3, S_FALSE), "two-c");
  EXPECT_EQ(enum_->Reset(), S_OK);
  EXPECT_EQ(enum_->Skip(1), S_OK);
  ITTSEnumA* clone = nullptr;
  ASSERT_EQ(enum_->Clone(&clone), S_OK);
  EXPECT_EQ(NextNames(clone, 2, S_OK), "one-b two-a");  // the clone starts where its source stood
  EXPECT_EQ(NextNames(enum_, 1, S_OK), "one-b");
  clone->Release();
  // Three modes are left, so this runs off the end. The huge count must neither overflow nor wrap
  // the position back into the list.
  EXPECT_EQ(enum_->Skip(0xFFFFFFFFu), S_FALSE);
  EXPECT_EQ(NextNames(enum_, 1, S_FALSE), "");
  // Asking for no records needs no buffer; asking for one does.
  EXPECT_EQ(enum_->Next(0, nullptr, nullptr), S_OK);
  EXPECT_EQ(enum_->Next(1, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(enum_->Clone(nullptr), E_INVALIDARG);
}

TEST_F(TTSEnumerator, WideRecordsAreTheAnsiOnesWidened) {
  void* p = nullptr;
  ASSERT_EQ(enum_->QueryInterface(IID_ITTSEnumW, &p), S_OK);
  auto* wide = static_cast<ITTSEnumW*>(p);
  TTSMODEINFOW m[2];
  ULONG fetched = 0;
  ASSERT_EQ(wide->Next(2, m, &fetched), S_OK);
  // The second record is checked because wide records are larger than ANSI ones, so a wrong step
  // through the array would show here.
  EXPECT_EQ(std::u16string(m[1].szModeName), u"one-b");
  EXPECT_EQ(m[1].gModeID, Id(2));
  wide->Release();
}

TEST_F(TTSEnumerator, FindPicksTheNearerModeAcrossEngines) {
  TTSMODEINFORANK rank;
  std::memset(&rank, 0, sizeof rank);
  // two-b has the wanted name but gender 2, while one-b and two-a have the wanted gender but other
  // names. At 100 against 10 the name decides.
  rank.dwGender = 10;
  rank.dwModeName = 100;
  TTSMODEINFOA wanted;
  std::memset(&wanted, 0, sizeof wanted);
  std::strcpy(wanted.szModeName, "two-b");
  wanted.wGender = 1;
  TTSMODEINFOA found;
  ASSERT_EQ(find_->Find(&wanted, &rank, &found), S_OK);
  EXPECT_STREQ(found.szModeName, "two-b");  // the name outweighs the gender
  // Now only the gender counts. one-b and two-a fit equally well, and the one listed first wins.
  rank.dwModeName = 0;
  ASSERT_EQ(find_->Find(&wanted, &rank, &found), S_OK);
  EXPECT_STREQ(found.szModeName, "one-b");  // the first female mode
  // Weights that saturate every sum still find the first mode; so does no
  // wanted record.
  std::memset(&rank, 0xFF, sizeof rank);
  ASSERT_EQ(find_->Find(&wanted, &rank, &found), S_OK);
  EXPECT_STREQ(found.szModeName, "one-a");
  ASSERT_EQ(find_->Find(nullptr, nullptr, &found), S_OK);
  EXPECT_STREQ(found.szModeName, "one-a");
  EXPECT_EQ(find_->Find(&wanted, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(TTSEnumerator, SelectReachesTheEngineThatListsTheMode) {
  int marker = 0;
  // This is the address of an int and not of an object, so even an AddRef on the way to the engine
  // would go wrong.
  IUnknown* audio = reinterpret_cast<IUnknown*>(&marker);  // handed on untouched
  ITTSCentralA* central = nullptr;
  ASSERT_EQ(find_->Select(Id(4), &central, audio), S_OK);
  ASSERT_NE(central, nullptr);
  // The cast holds because the fake engines create nothing but FakeCentral. The mode shows that
  // the id reached the engine unchanged.
  EXPECT_EQ(static_cast<FakeCentral*>(central)->mode, Id(4));
  EXPECT_EQ(two_.selects, 1);
  EXPECT_EQ(two_.lastAudio, audio);
  EXPECT_EQ(one_.selects, 0);
  central->Release();
  // Select works through the enumeration interface as well, and this mode belongs to the other
  // engine.
  ASSERT_EQ(enum_->Select(Id(2), &central, nullptr), S_OK);
  EXPECT_EQ(one_.selects, 1);
  central->Release();
  EXPECT_EQ(enum_->Select(Id(9), &central, nullptr), TTSERR_INVALIDMODE);
  // central still held the pointer released above, so this shows that a failed Select clears it.
  EXPECT_EQ(central, nullptr);
  EXPECT_EQ(enum_->Select(Id(2), nullptr, nullptr), E_INVALIDARG);
}

TEST_F(TTSEnumerator, NoEnginesListedMeansNoModes) {
  ASSERT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTTSEngineKey), ERROR_SUCCESS);
  void* p = nullptr;
  // A second enumerator is made after the key is deleted, so its answer cannot come from a list
  // read earlier. A missing key is no error at creation; it only means that Find has nothing to
  // choose from, although both class objects are still registered.
  ASSERT_EQ(CoCreateInstance(CLSID_TTSEnumerator, nullptr, CLSCTX_ALL, IID_ITTSFindA, &p), S_OK);
  auto* find = static_cast<ITTSFindA*>(p);
  TTSMODEINFOA found;
  EXPECT_EQ(find->Find(nullptr, nullptr, &found), TTSERR_INVALIDMODE);
  find->Release();
}

}  // namespace
