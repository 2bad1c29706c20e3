// The mode enumerator over the three-mode registry: Next, Skip, Clone, Find
// and Select, with the out-pointer checks and the live-object count.
#include <cstring>

#include "engine_fixture.h"
#include "guid.h"
#include "stub_central.h"

namespace {

using namespace engine_test;

// The fixture has modes 1 to 3; another number, such as 9, gives a well-formed id that no mode
// has.
GUID ModeId(int n) {
  GUID g;
  EXPECT_TRUE(ParseGuid(g, Guid(n).c_str()));
  return g;
}

// The four pointers are interfaces of one enumerator object and share its position: a Reset or
// Next through e_ also moves what wide_ returns next. Each pointer holds its own reference.
class Enumerator : public EngineModule {
 protected:
  void SetUp() override {
    EngineModule::SetUp();
    e_ = NewEnum<ITTSEnumA>(IID_ITTSEnumA);
    void* p = nullptr;
    ASSERT_EQ(e_->QueryInterface(IID_ITTSFindA, &p), S_OK);
    find_ = static_cast<ITTSFindA*>(p);
    ASSERT_EQ(e_->QueryInterface(IID_ITTSEnumW, &p), S_OK);
    wide_ = static_cast<ITTSEnumW*>(p);
    ASSERT_EQ(e_->QueryInterface(IID_ITTSFindW, &p), S_OK);
    findW_ = static_cast<ITTSFindW*>(p);
  }
  void TearDown() override {
    // A failed assertion in SetUp still leads here, with the later pointers null.
    for (IUnknown* u : std::initializer_list<IUnknown*>{findW_, wide_, find_, e_})
      if (u) u->Release();
    EngineModule::TearDown();
  }
  // The position is not part of the interfaces, so tests read it from the object behind e_.
  CEnum* Object() { return static_cast<CEnum*>(e_); }

  ITTSEnumA* e_ = nullptr;
  ITTSFindA* find_ = nullptr;
  ITTSEnumW* wide_ = nullptr;
  ITTSFindW* findW_ = nullptr;
};

TEST_F(Enumerator, NextFillsZeroesAndCounts) {
  TTSMODEINFOA modes[5];
  // The fill pattern makes it visible that Next clears the entries it has no mode for.
  std::memset(modes, 0x5A, sizeof modes);
  ULONG fetched = 0;
  EXPECT_EQ(e_->Next(5, modes, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 3u);
  EXPECT_STREQ(modes[0].szModeName, "Mode 1");
  EXPECT_STREQ(modes[2].szModeName, "Mode 3");
  EXPECT_EQ(modes[3].wGender, 0);
  EXPECT_EQ(modes[4].szModeName[0], 0);
  EXPECT_EQ(e_->Next(1, modes, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  // Asking for no modes succeeds even at the end, and the array may then be null.
  EXPECT_EQ(e_->Next(0, nullptr, &fetched), S_OK);
  EXPECT_EQ(fetched, 0u);
  e_->Reset();
  TTSMODEINFOW wide[2];
  // The fetched count may be left out, also for more than one mode.
  EXPECT_EQ(wide_->Next(2, wide, nullptr), S_OK);
  EXPECT_EQ(std::u16string(wide[1].szModeName), u"Mode 2");
}

TEST_F(Enumerator, SkipAddsWithoutWrappingAndStopsAtTheEnd) {
  struct Case {
    int32_t from;
    ULONG n;
    HRESULT result;
    int32_t to;
  };
  // Reaching the end already counts as S_FALSE: 1 + 2 gives 3, the number of modes. 2 + 0xFFFFFFFF
  // would wrap to 1 in 32 bits, and 3 + 0x80000000 would turn negative as a signed value; both
  // must stay at 3.
  for (const Case& c : {Case{0, 1, S_OK, 1}, Case{1, 2, S_FALSE, 3}, Case{1, 1, S_OK, 2}, Case{0, 0, S_OK, 0},
                        Case{2, 0xFFFFFFFFu, S_FALSE, 3}, Case{3, 0x80000000u, S_FALSE, 3}}) {
    e_->Reset();
    e_->Skip(static_cast<ULONG>(c.from));
    EXPECT_EQ(e_->Skip(c.n), c.result) << c.from << "+" << c.n;
    EXPECT_EQ(Object()->Position(), c.to) << c.from << "+" << c.n;
  }
}

TEST_F(Enumerator, CloneCopiesThePosition) {
  e_->Skip(1);
  ITTSEnumA* clone = nullptr;
  ASSERT_EQ(e_->Clone(&clone), S_OK);
  TTSMODEINFOA a, b;
  EXPECT_EQ(e_->Next(1, &a, nullptr), S_OK);
  // The clone starts at the copied position 1 and moves by itself. With a shared position it would
  // return Mode 3 here.
  EXPECT_EQ(clone->Next(1, &b, nullptr), S_OK);
  EXPECT_STREQ(a.szModeName, "Mode 2");
  EXPECT_STREQ(b.szModeName, "Mode 2");
  ITTSEnumW* wideClone = nullptr;
  // wide_ shares the position of e_, which the Next above moved to 2, so this clone starts at the
  // third mode.
  ASSERT_EQ(wide_->Clone(&wideClone), S_OK);
  TTSMODEINFOW w;
  EXPECT_EQ(wideClone->Next(1, &w, nullptr), S_OK);
  EXPECT_EQ(std::u16string(w.szModeName), u"Mode 3");
  wideClone->Release();
  clone->Release();
}

TEST_F(Enumerator, FindTakesTheFirstOfTheLeastDistance) {
  TTSMODEINFORANK rank;
  TTSMODEINFOA wanted, found;
  std::memset(&wanted, 0, sizeof wanted);
  wanted.wGender = 2;
  struct Case {
    const char* what;
    DWORD weight;  // every weight
    DWORD gender;  // the gender weight
    const char* mode;
  };
  // Each field that differs adds its weight, and the sum stops at the largest DWORD. Three misses
  // at 0x7FFFFFFF already exceed it, so the matching gender of Mode 2 gains nothing and the tie
  // goes to the first mode.
  for (const Case& c :
       {Case{"all weights 0: every mode scores 0", 0, 0, "Mode 1"}, Case{"the gender decides", 0, 10, "Mode 2"},
        Case{"sums that saturate: the first mode", 0xFFFFFFFFu, 0xFFFFFFFFu, "Mode 1"},
        Case{"huge weights, gender on top", 0x7FFFFFFFu, 0x7FFFFFFFu, "Mode 1"}}) {
    std::memset(&rank, 0, sizeof rank);
    if (c.weight) std::memset(&rank, 0xFF, sizeof rank);
    // Walks the weights as one run of DWORDs from dwEngineID to dwEngineFeatures. The gender
    // weight is set afterwards because it may differ from the rest.
    for (DWORD* w = &rank.dwEngineID; w <= &rank.dwEngineFeatures; ++w)
      if (c.weight) *w = c.weight;
    rank.dwGender = c.gender;
    ASSERT_EQ(find_->Find(&wanted, &rank, &found), S_OK) << c.what;
    EXPECT_STREQ(found.szModeName, c.mode) << c.what;
  }
  // Searching leaves the enumeration where it was.
  EXPECT_EQ(Object()->Position(), 0);
  // No rank record: the default weights; no wanted record: the first mode.
  wanted.gModeID = ModeId(3);
  ASSERT_EQ(find_->Find(&wanted, nullptr, &found), S_OK);
  EXPECT_STREQ(found.szModeName, "Mode 3");
  ASSERT_EQ(find_->Find(nullptr, nullptr, &found), S_OK);
  EXPECT_STREQ(found.szModeName, "Mode 1");
  TTSMODEINFOW foundW;
  ASSERT_EQ(findW_->Find(nullptr, nullptr, &foundW), S_OK);
  EXPECT_EQ(std::u16string(foundW.szModeName), u"Mode 1");
  TTSMODEINFOW wantedW;
  std::memset(&wantedW, 0, sizeof wantedW);
  // Only the name carries weight here. If case mattered, all three modes would miss alike and the
  // first would win, so Mode 2 shows that case is ignored.
  std::memcpy(wantedW.szModeName, u"MODE 2", sizeof(u"MODE 2"));
  std::memset(&rank, 0, sizeof rank);
  rank.dwModeName = 5;
  ASSERT_EQ(findW_->Find(&wantedW, &rank, &foundW), S_OK);
  EXPECT_EQ(std::u16string(foundW.szModeName), u"Mode 2");
}

TEST_F(Enumerator, NullOutPointersAreRefusedFirst) {
  TTSMODEINFOA wanted{};
  EXPECT_EQ(e_->Next(1, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(Object()->Position(), 0);
  EXPECT_EQ(e_->Clone(nullptr), E_INVALIDARG);
  EXPECT_EQ(wide_->Clone(nullptr), E_INVALIDARG);
  EXPECT_EQ(find_->Find(&wanted, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(findW_->Find(nullptr, nullptr, nullptr), E_INVALIDARG);
  // A refused Select must not have made an engine object first.
  const int32_t live = Live();
  EXPECT_EQ(e_->Select(ModeId(1), nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(wide_->Select(ModeId(1), nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(Live(), live);
}

// Engine objects as the fake creation function makes them: counted like
// the real ones, and failing on request.
bool gInitFails = false;
int32_t gLastIndex = -1;
IUnknown* gLastAudio = nullptr;

// Takes part in the count behind Live(), so the tests can see a leaked engine or one destroyed
// twice.
class CountedCentral final : public StubCentralA {
 public:
  CountedCentral() { EngineObjectCreated(); }
  ~CountedCentral() override { EngineObjectDestroyed(); }
};

// On success the reference taken by QueryInterface belongs to the caller. On failure no reference
// was handed out, so the object is deleted directly.
HRESULT FakeMaker(CModeTable*, CTTSResourceManager*, int32_t index, IUnknown* audio, REFIID iid, void** central) {
  gLastIndex = index;
  gLastAudio = audio;
  auto* engine = new CountedCentral();
  if (gInitFails) {
    delete engine;  // a failed initialisation leaves nothing alive
    return E_FAIL;
  }
  const HRESULT hr = engine->QueryInterface(iid, central);
  if (FAILED(hr)) delete engine;
  return hr;
}

TEST_F(Enumerator, SelectMakesOneEngineObjectOrNone) {
  SetEngineMaker(FakeMaker);
  const int32_t live = Live();
  // Its address serves as a non-null pointer to compare with; nothing may be called through it.
  int marker = 0;
  IUnknown* audio = reinterpret_cast<IUnknown*>(&marker);
  struct Case {
    const char* what;
    int mode;
    bool initFails;
    HRESULT result;
    int32_t added;
  };
  for (const Case& c :
       {Case{"a mode no mode has", 9, false, TTSERR_INVALIDMODE, 0},
        Case{"the engine's initialisation fails", 2, true, E_FAIL, 0}, Case{"a listed mode", 2, false, S_OK, 1}}) {
    gInitFails = c.initFails;
    gLastIndex = -1;
    // Starts as a non-null value. FakeMaker returns from a failed initialisation without touching
    // the out-pointer, so the null expected below must come from Select itself.
    ITTSCentralA* central = reinterpret_cast<ITTSCentralA*>(&marker);
    EXPECT_EQ(e_->Select(ModeId(c.mode), &central, audio), c.result) << c.what;
    EXPECT_EQ(Live(), live + c.added) << c.what;
    EXPECT_EQ(central != nullptr, c.added == 1) << c.what;
    // For an unknown mode the maker is not reached, so there is no index or audio object to
    // compare.
    if (c.result != TTSERR_INVALIDMODE) {
      EXPECT_EQ(gLastIndex, 1) << c.what;  // "Mode 2" is the second mode
      EXPECT_EQ(gLastAudio, audio) << c.what;
    }
    if (central) central->Release();
    EXPECT_EQ(Live(), live) << c.what;
  }
  // The wide form asks for the wide interface, which this fake lacks.
  ITTSCentralW* centralW = nullptr;
  gInitFails = false;
  EXPECT_EQ(wide_->Select(ModeId(1), &centralW, nullptr), E_NOINTERFACE);
  EXPECT_EQ(centralW, nullptr);
  EXPECT_EQ(Live(), live);
  // The index -1 in the log belongs to the case with the unknown mode.
  const std::string log = LogText();
  EXPECT_NE(log.find("ENUM  : Select: Entering (A)"), std::string::npos);
  EXPECT_NE(log.find("ENUM  : Select: Mode Index Found: (-1)"), std::string::npos);
  EXPECT_NE(log.find("ENUM  : Select: Return value: (" + std::to_string(TTSERR_INVALIDMODE) + ")"), std::string::npos);
}

}  // namespace
