// The engine object's voice: the speech API's attributes and the engine's
// own, the notices they send, the tag sink, mode switching and the speech
// toolbar link (a fake toolbar registered in this process as a local server).
#include <cstring>

#include "ccore.h"
#include "com/com.h"
#include "engine_speak_fixture.h"
#include "resmgr.h"
#include "toolbarlink.h"

namespace engine_test {
namespace {

// Every test here selects a mode, changes the engine object through one interface and checks the
// result through another, so conversions, clamping and notices are tested together. Selected()
// fetches the three attribute interfaces and registers notify_, which records the notices that
// Notices() later drains. The toolbar tests build on the same fixture: they register FakeToolbar
// as a class object before a mode is selected, because the link is made during Select. Tests that
// check what remains after the last release give back the references themselves and clear the
// pointers, so that TearDown does not release them twice.
class EngineAttr : public EngineSpeak {
 protected:
  void SetUp() override {
    EngineSpeak::SetUp();
    // Modes 2 and 3 start with other pitches (read at the first class request).
    RegText reg;
    // StartPitchConversionsTruncate relies on these two values: 50 ends as 101 hertz and voice
    // value 49, 100 as 250 hertz and voice value 100.
    reg.Key(kModes + "\\Mode 2").Value("Pitch", "50");
    reg.Key(kModes + "\\Mode 3").Value("Pitch", "100");
    ASSERT_TRUE(reg.Import());
  }
  // Each QueryInterface adds a reference that TearDown, or the test itself, has to give back. The
  // notice sink is registered last, so a test begins with the interfaces ready and key_ valid for
  // UnRegister.
  void Selected(int n = 1) {
    ASSERT_EQ(Select(n), S_OK);
    void* p = nullptr;
    ASSERT_EQ(central_->QueryInterface(IID_ITTSAttributesA, &p), S_OK);
    attr_ = static_cast<ITTSAttributesA*>(p);
    ASSERT_EQ(central_->QueryInterface(IID_ITTSPrlAttributes2A, &p), S_OK);
    prl_ = static_cast<ITTSPrlAttributes2A*>(p);
    ASSERT_EQ(central_->QueryInterface(IID_ITTSPrlAttributes2W, &p), S_OK);
    prlW_ = static_cast<ITTSPrlAttributes2W*>(p);
    ASSERT_EQ(central_->Register(&notify_, IID_ITTSNotifySinkA, &key_), S_OK);
  }
  void TearDown() override {
    // central_ is null when a test has already released the engine; there is then nothing left to
    // unregister from. Otherwise the sink must go first, since notify_ is a plain member that the
    // engine only points to.
    if (central_) central_->UnRegister(key_);
    // Null entries are interfaces that were not fetched or that the test released and cleared.
    for (IUnknown* u : std::initializer_list<IUnknown*>{attr_, prl_, prlW_})
      if (u) u->Release();
    EngineSpeak::TearDown();
  }
  // Joins the recorded calls with single spaces and empties the record, so each call returns only
  // what arrived since the previous one: two pitch changes give "attr1 attr1", no change gives "".
  // Tests also call it just to discard earlier notices.
  std::string Notices() {
    std::string s;
    for (const std::string& c : notify_.calls) s += (s.empty() ? "" : " ") + c;
    notify_.calls.clear();
    return s;
  }

  ITTSAttributesA* attr_ = nullptr;
  ITTSPrlAttributes2A* prl_ = nullptr;
  ITTSPrlAttributes2W* prlW_ = nullptr;
  NotifySink notify_;
  // Handed out by Register and needed to unregister the same sink.
  DWORD key_ = 0;
};

// Each mode's start pitch is read twice, in hertz through the speech API and as the core's own
// voice value. Mode 2 is configured with 50 but the core holds 49: the fractions dropped on the
// way cost one step. Mode 3's 100 lands exactly on the upper limit of 250 hertz and comes back as
// 100.
TEST_F(EngineAttr, StartPitchConversionsTruncate) {
  struct Case {
    int mode;
    WORD hertz;
    int32_t voice;
  } cases[] = {{1, 71, 39}, {2, 101, 49}, {3, 250, 100}};
  for (const Case& c : cases) {
    ASSERT_EQ(Select(c.mode), S_OK);
    WORD hz = 0;
    void* p = nullptr;
    central_->QueryInterface(IID_ITTSAttributesA, &p);
    static_cast<ITTSAttributesA*>(p)->PitchGet(&hz);
    EXPECT_EQ(hz, c.hertz) << c.mode;
    EXPECT_EQ(Engine()->Core()->GetAttribute(10), c.voice) << c.mode;
    static_cast<IUnknown*>(p)->Release();
    central_->Release();
    // Cleared so that TearDown does not use the engine object released here; the next round
    // selects a new one.
    central_ = nullptr;
  }
}

// Out-of-range pitch and speed are accepted with S_OK and clamped, to 30..250 and 15..500, while
// real time takes 0 and 0xFFFFFFFF unchanged. Each set sends exactly one notice, even when the
// value was clamped.
TEST_F(EngineAttr, SpeechApiAttributesClampAndNotify) {
  Selected();
  struct Case {
    const char* name;
    std::function<HRESULT()> set;
    std::function<DWORD()> get;
    DWORD value;
    // The expected notices as Notices() joins them: attr0 for real time, attr1 for pitch, attr2
    // for speed, attr3 for volume.
    const char* notices;
  } cases[] = {
      {"pitch low", [&] { return attr_->PitchSet(10); },
       [&] {
         // PitchGet writes a WORD; it is widened so that all rows can share one DWORD getter type.
         WORD v = 0;
         attr_->PitchGet(&v);
         return DWORD{v};
       },
       30, "attr1"},
      {"pitch high", [&] { return attr_->PitchSet(1000); },
       [&] {
         WORD v = 0;
         attr_->PitchGet(&v);
         return DWORD{v};
       },
       250, "attr1"},
      {"speed low", [&] { return attr_->SpeedSet(0); },
       [&] {
         DWORD v = 0;
         attr_->SpeedGet(&v);
         return v;
       },
       15, "attr2"},
      {"speed high", [&] { return attr_->SpeedSet(0xFFFFFFFF); },
       [&] {
         DWORD v = 0;
         attr_->SpeedGet(&v);
         return v;
       },
       500, "attr2"},
      {"real time 0", [&] { return attr_->RealTimeSet(0); },
       [&] {
         // Starts at 1 because 0 is expected: a getter that wrote nothing would otherwise pass.
         DWORD v = 1;
         attr_->RealTimeGet(&v);
         return v;
       },
       0, "attr0"},
      {"real time max", [&] { return attr_->RealTimeSet(0xFFFFFFFF); },
       [&] {
         DWORD v = 0;
         attr_->RealTimeGet(&v);
         return v;
       },
       0xFFFFFFFF, "attr0"},
      {"volume", [&] { return attr_->VolumeSet(0x40004000); },
       [&] {
         DWORD v = 0;
         attr_->VolumeGet(&v);
         return v;
       },
       0x40004000, "attr3"},
  };
  for (const Case& c : cases) {
    // Drops what earlier rows left, so the comparison below sees this row's notices alone.
    Notices();
    EXPECT_EQ(c.set(), S_OK) << c.name;
    EXPECT_EQ(c.get(), c.value) << c.name;
    // Checked after the get as well as the set, so a getter that sent a notice would fail here
    // too.
    EXPECT_EQ(Notices(), c.notices) << c.name;
  }
  // The level is read back from the destination, not from the cache.
  fake_->AdjustLevel([](DWORD level) { return level & 0x7FFF7FFF; });
  // The mask clears the top bit of each 16-bit half, so 0xFFFFFFFF comes back as 0x7FFF7FFF. An
  // answer from a cached value would still be 0xFFFFFFFF.
  ASSERT_EQ(attr_->VolumeSet(0xFFFFFFFF), S_OK);
  DWORD level = 0;
  attr_->VolumeGet(&level);
  EXPECT_EQ(level, 0x7FFF7FFFu);
  EXPECT_EQ(attr_->PitchGet(nullptr), E_INVALIDARG);
  EXPECT_EQ(attr_->SpeedGet(nullptr), E_INVALIDARG);
}

// Each row gives the result and the notices of one private call. Refused calls send nothing, and
// reading mode, pause and dynamics succeed silently, while rate, volume and pitch also reach the
// speech API's sinks. The rows share one engine, and the checks after the loop read the values
// they leave behind, so changing a row's value means changing those checks.
TEST_F(EngineAttr, PrivateAttributes) {
  Selected();
  struct Case {
    const char* name;
    std::function<HRESULT()> act;
    HRESULT result;
    const char* notices;
  } cases[] = {
      {"word mode", [&] { return prl_->ReadingModeSet(2); }, E_NOTIMPL, ""},
      {"mode 4", [&] { return prl_->ReadingModeSet(4); }, E_INVALIDARG, ""},
      {"sentence mode", [&] { return prl_->ReadingModeSet(3); }, S_OK, ""},  // no speech-API code for it
      {"rate", [&] { return prl_->AttributeSet(1, 60); }, S_OK, "attr2"},
      {"pause", [&] { return prl_->AttributeSet(2, 7); }, S_OK, ""},
      {"volume", [&] { return prl_->AttributeSet(3, 50); }, S_OK, "attr3"},
      {"index 4", [&] { return prl_->AttributeSet(4, 1); }, E_INVALIDARG, ""},
      {"pitch value", [&] { return prl_->VoiceParameterSet(1, 60); }, S_OK, "attr1"},
      {"dynamics", [&] { return prl_->VoiceParameterSet(2, 40); }, S_OK, ""},
      {"parameter 4", [&] { return prl_->VoiceParameterSet(4, 1); }, E_INVALIDARG, ""},
      {"wide phonetic char",
       [&] {
         // The wide interface answers E_NOTIMPL for kind 1, while the narrow one below looks at
         // the kind and refuses 2 as an invalid argument.
         char c;
         return prlW_->PhoneticCharGet(1, &c);
       },
       E_NOTIMPL, ""},
      {"phonetic char kind 2",
       [&] {
         char c;
         return prl_->PhoneticCharGet(2, &c);
       },
       E_INVALIDARG, ""},
      {"null reading mode", [&] { return prl_->ReadingModeGet(nullptr); }, E_INVALIDARG, ""},
  };
  for (const Case& c : cases) {
    Notices();
    EXPECT_EQ(c.act(), c.result) << c.name;
    EXPECT_EQ(Notices(), c.notices) << c.name;
  }
  // Mode 3 is the last one accepted above; modes 2 and 4 were refused.
  WORD mode = 0;
  EXPECT_EQ(prl_->ReadingModeGet(&mode), S_OK);
  EXPECT_EQ(mode, 3);
  ASSERT_EQ(prl_->ReadingModeSet(1), S_OK);
  EXPECT_EQ(prl_->ReadingModeGet(&mode), S_OK);
  EXPECT_EQ(mode, 1);
  DWORD v = 0;
  EXPECT_EQ(prl_->AttributeGet(1, &v), S_OK);
  EXPECT_EQ(v, 60u);
  // The rate was set as index 60 through the private interface; the speech API must show the same
  // setting converted to its own unit.
  DWORD speed = 0;
  attr_->SpeedGet(&speed);
  EXPECT_EQ(speed, CCore::IndexToSpeed(60));  // the notice and the Get agree
  // Pause was set to 7 but reads back as 1, so the number passed in is not kept.
  EXPECT_EQ(prl_->AttributeGet(2, &v), S_OK);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(prl_->VoiceParameterGet(1, &v), S_OK);
  EXPECT_EQ(v, 60u);
  // The same agreement for pitch: voice value 60 set privately must read as its hertz value here.
  WORD pitch = 0;
  attr_->PitchGet(&pitch);
  EXPECT_EQ(pitch, CEngine::VoiceToHertz(60));
  EXPECT_EQ(prl_->VoiceParameterGet(2, &v), S_OK);
  EXPECT_EQ(v, 40u);
}

// A percentage becomes a 16-bit level, repeated in both halves, with fractions dropped each way.
// For 50, 65535 * 50 / 100 gives 32767 (0x7FFF), and 32767 * 100 / 65535 is just under 50, so 49
// is read back. For 1 the level is 655 (0x028F), which reads back as 0. 101 is treated as 100.
TEST_F(EngineAttr, VolumePercent) {
  Selected();
  struct Case {
    DWORD percent;
    DWORD level;
    DWORD readBack;
  } cases[] = {{50, 0x7FFF7FFF, 49}, {1, 0x028F028F, 0}, {100, 0xFFFFFFFF, 100}, {101, 0xFFFFFFFF, 100}, {0, 0, 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(prl_->AttributeSet(3, c.percent), S_OK) << c.percent;
    DWORD level = 0;
    attr_->VolumeGet(&level);
    EXPECT_EQ(level, c.level) << c.percent;
    DWORD percent = 0;
    prl_->AttributeGet(3, &percent);
    EXPECT_EQ(percent, c.readBack) << c.percent;
  }
}

// Changes that arrive through the tag sink reach the registered sinks like changes made by a
// setter. The notice does not depend on the value being taken: the pitch of 1000 still sends the
// second attr1, although the cached pitch stays 120.
TEST_F(EngineAttr, TagSinkUpdatesTheCacheAndTellsTheSinks) {
  Selected();
  ITagNotifySink* tags = Engine()->TagSink();
  Notices();
  tags->PitchChanged(120);
  tags->PitchChanged(1000);  // outside the range: the cache keeps 120
  tags->SpeedChanged(200);
  tags->VolumeChanged(0x1234);
  EXPECT_EQ(Notices(), "attr1 attr1 attr2 attr3");
  WORD pitch = 0;
  attr_->PitchGet(&pitch);
  EXPECT_EQ(pitch, 120);
  DWORD speed = 0;
  attr_->SpeedGet(&speed);
  EXPECT_EQ(speed, 200u);
}

// Covers switching while idle, refused indexes, switching during speech, and what is left after
// the last release.
TEST_F(EngineAttr, ModeSwitching) {
  Selected();
  CEngine* engine = Engine();
  CTTSResourceManager* resources = GetSharedObjects()->ResourceManager();
  // A switch must take the new mode's resources and give back the old ones, so the number loaded
  // has to be the same afterwards.
  const int32_t count = resources->GetResourceCount();
  // Mode indexes count from 0 while Select counts from 1: Selected() chose index 0, and index 1 is
  // the "Mode 2" entry, hence the 101 hertz expected below.
  EXPECT_TRUE(engine->SetMode(1, FALSE));  // idle: switches
  EXPECT_EQ(engine->GetModeIndex(), 1);
  EXPECT_EQ(resources->GetResourceCount(), count);
  WORD pitch = 0;
  attr_->PitchGet(&pitch);
  EXPECT_EQ(pitch, 101);  // the new mode's defaults
  // With three modes the valid indexes are 0 to 2; a refused index leaves the current mode in
  // place.
  EXPECT_FALSE(engine->SwitchMode(3));
  EXPECT_FALSE(engine->SwitchMode(-1));
  EXPECT_EQ(engine->GetModeIndex(), 1);

  BufSink sink;
  // With so little room in the destination the text cannot be played out at once, which keeps the
  // engine speaking for the next checks.
  fake_->SetCapacity(100);
  ASSERT_EQ(Speak("Hello world, a longer text.", &sink), S_OK);
  EXPECT_FALSE(engine->SetMode(2, FALSE));  // speaking: not without force
  EXPECT_EQ(engine->GetModeIndex(), 1);
  // Unlike SetMode with FALSE, SwitchMode goes through while the engine is speaking.
  EXPECT_TRUE(engine->SwitchMode(2));
  EXPECT_EQ(engine->GetModeIndex(), 2);
  // Room is given back so that the text begun before the switch can play to its end.
  fake_->SetCapacity(kAudioDestCapacity);
  ASSERT_TRUE(PlayOut(sink));
  // The references are given up here rather than in TearDown, because the last two checks need the
  // engine object gone.
  central_->UnRegister(key_);
  central_->Release();
  central_ = nullptr;
  // u refers to elements of a temporary vector, not to the members, so the members have to be
  // cleared one by one below or TearDown would release them again.
  for (IUnknown*& u : std::vector<IUnknown*>{attr_, prl_, prlW_}) u->Release();
  attr_ = nullptr;
  prl_ = nullptr;
  prlW_ = nullptr;
  EXPECT_EQ(Live(), 0);
  EXPECT_EQ(resources->GetResourceCount(), 0);
}

// Language names match without regard to case. With a dialect the full identifier comes back
// (0x409 for American English), without one only the primary language (29 for Swedish), and 0
// stands for an unknown name or a mode index past the end.
TEST_F(EngineAttr, LanguageNamesAndLookups) {
  Selected();
  CEngine* engine = Engine();
  EXPECT_EQ(engine->LanguageIDFromName("english", "american"), 0x409);
  EXPECT_EQ(engine->LanguageIDFromName("Swedish", nullptr), 29);
  EXPECT_EQ(engine->LanguageIDFromName("klingon", ""), 0);
  EXPECT_EQ(engine->GetModeLanguageID(0), 29);
  EXPECT_EQ(engine->GetModeLanguageID(7), 0);
  // The result is a mode index counted from 0, so the third mode is 2.
  EXPECT_EQ(engine->FindModeBySpeaker("mode 3"), 2);
  char out[CTTSPhonSymResource::kLookupBuffer] = {};
  EXPECT_FALSE(engine->TranslateWord("a", out));  // the mode has no symbol file
  EXPECT_FALSE(engine->LookupUserWord("word", out, sizeof out));
}

// ---- the speech toolbar ----

class FakeToolbar final : public IToolbarServer, public IClassFactory {
 public:
  // Both base interfaces derive from IUnknown, so a request for IUnknown has to be answered
  // through one fixed base, here IToolbarServer; COM compares those pointers to tell objects
  // apart.
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (iid == IID_IUnknown || iid == IID_IToolbarServer)
      *object = static_cast<IToolbarServer*>(this);
    else if (iid == IID_IClassFactory)
      *object = static_cast<IClassFactory*>(this);
    else
      return E_NOINTERFACE;
    ++refs;
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  // Only counts. The object is a member of the fixture and must survive reaching 0, and the tests
  // read refs to find references that were not given back.
  ULONG Release() override { return --refs; }
  // Hands out this same object instead of a new one, so all calls and references are recorded in
  // one place.
  HRESULT CreateInstance(IUnknown*, REFIID iid, void** object) override { return QueryInterface(iid, object); }
  HRESULT LockServer(BOOL) override { return S_OK; }
  HRESULT Advise(DWORD, DWORD, DWORD, IToolbarSink2* s, ITTSPrlAttributes2A* a, DWORD* cookie) override {
    calls.push_back("Advise");
    // The call is recorded before the refusal, so a test can tell a refused link from one never
    // tried. On refusal neither the pointers nor the cookie are written.
    if (FAILED(adviseResult)) return adviseResult;
    // Both pointers are kept without AddRef, so they are usable only while the engine's side of
    // the link exists.
    sink = s;
    attributes = a;
    *cookie = 77;
    return S_OK;
  }
  HRESULT Unadvise(DWORD cookie) override {
    calls.push_back("Unadvise(" + std::to_string(cookie) + ")");
    return S_OK;
  }
  HRESULT Reserved() override { return E_NOTIMPL; }
  HRESULT Notify(DWORD code, DWORD detail) override {
    // The detail is printed as a signed number, so 0xFFFFFFFF shows as -1.
    calls.push_back("Notify(" + std::to_string(code) + "," + std::to_string(static_cast<int32_t>(detail)) + ")");
    return S_OK;
  }

  ULONG refs = 0;
  HRESULT adviseResult = S_OK;
  IToolbarSink2* sink = nullptr;
  ITTSPrlAttributes2A* attributes = nullptr;
  std::vector<std::string> calls;
};

// Adds COM start-up and a registrable fake toolbar to the attribute fixture. A test that wants a
// link calls Show() and RegisterToolbar() before it selects a mode.
class EngineToolbar : public EngineAttr {
 protected:
  void SetUp() override {
    EngineAttr::SetUp();
    // SUCCEEDED rather than S_OK, because CoInitialize returns S_FALSE when the thread is already
    // initialised.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  }
  void TearDown() override {
    if (cookie_) CoRevokeClassObject(cookie_);
    // Runs before CoUninitialize, so an engine object still alive is released while COM is
    // available.
    EngineAttr::TearDown();
    CoUninitialize();
  }
  // Null writes the key without the value, which is a different case from an empty string.
  void Show(const char* value) {
    RegText reg;
    reg.Key(kUserProduct + "\\Toolbar");
    if (value) reg.Value("Show", value);
    ASSERT_TRUE(reg.Import());
  }
  void RegisterToolbar() {
    // The cast picks one of the two IUnknown bases; without it the conversion would be ambiguous.
    // REGCLS_MULTIPLEUSE lets one registration serve repeated Selects.
    ASSERT_EQ(CoRegisterClassObject(CLSID_SpeechToolbar, static_cast<IClassFactory*>(&toolbar_), CLSCTX_LOCAL_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie_),
              S_OK);
  }

  FakeToolbar toolbar_;
  DWORD cookie_ = 0;
};

// A missing, empty or "0" value means no link; "1" and "yes" both make one.
TEST_F(EngineToolbar, ShowDecidesTheLink) {
  RegisterToolbar();
  struct Case {
    const char* show;  // null: no value
    bool linked;
  } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
  for (const Case& c : cases) {
    Show(c.show);
    toolbar_.calls.clear();
    ASSERT_EQ(Select(), S_OK) << (c.show ? c.show : "(none)");
    EXPECT_EQ(toolbar_.calls, c.linked ? std::vector<std::string>{"Advise"} : std::vector<std::string>{})
        << (c.show ? c.show : "(none)");
    central_->Release();
    central_ = nullptr;
    // Releasing the engine must end a link that was made, with the cookie 77 that Advise returned;
    // without a link no Unadvise may appear.
    EXPECT_EQ(!toolbar_.calls.empty() && toolbar_.calls.back() == "Unadvise(77)", c.linked);
  }
  EXPECT_EQ(toolbar_.refs, 1u);  // only the registration's
}

// The toolbar is optional: whether its class is missing or its Advise fails, Select still returns
// S_OK and nothing stays alive afterwards.
TEST_F(EngineToolbar, NoToolbarRegisteredAndARefusingToolbarLeaveSelectWorking) {
  Show("1");
  ASSERT_EQ(Select(), S_OK);  // no class registered
  central_->Release();
  central_ = nullptr;
  RegisterToolbar();
  toolbar_.adviseResult = E_FAIL;
  ASSERT_EQ(Select(), S_OK);
  EXPECT_EQ(toolbar_.calls, std::vector<std::string>{"Advise"});
  EXPECT_EQ(toolbar_.refs, 1u);  // the refused server was released
  central_->Release();
  central_ = nullptr;
  EXPECT_EQ(Live(), 0);
}

TEST_F(EngineToolbar, NoticesAndDisconnect) {
  Show("1");
  RegisterToolbar();
  // Must follow Show and RegisterToolbar, since the link is tried only while a mode is being
  // selected.
  Selected();
  // Removes the "Advise" recorded by the link itself.
  toolbar_.calls.clear();
  ASSERT_EQ(prl_->ReadingModeSet(3), S_OK);
  ASSERT_EQ(prl_->AttributeSet(1, 55), S_OK);
  ASSERT_EQ(attr_->PitchSet(120), S_OK);
  ASSERT_EQ(attr_->SpeedSet(180), S_OK);  // a speech-API notice only
  // In order: the reading mode gives code 3 with -1, the private rate gives code 5 with its
  // attribute index 1, and the pitch gives code 1 with 0. SpeedSet adds nothing.
  EXPECT_EQ(toolbar_.calls, (std::vector<std::string>{"Notify(3,-1)", "Notify(5,1)", "Notify(1,0)"}));
  // The toolbar reads the voice through the link.
  DWORD v = 0;
  ASSERT_NE(toolbar_.attributes, nullptr);
  EXPECT_EQ(toolbar_.attributes->AttributeGet(1, &v), S_OK);
  EXPECT_EQ(v, 55u);
  void* wide = nullptr;
  ASSERT_EQ(toolbar_.attributes->QueryInterface(IID_ITTSPrlAttributes2W, &wide), S_OK);
  // The link hands out the wide interface too, but its AttributeGet fails, although the narrow one
  // has just returned 55.
  EXPECT_EQ(static_cast<ITTSPrlAttributes2W*>(wide)->AttributeGet(1, &v), E_FAIL);
  static_cast<IUnknown*>(wide)->Release();

  // The toolbar goes away: it is not called again.
  toolbar_.calls.clear();
  notify_.calls.clear();
  EXPECT_EQ(toolbar_.sink->Disconnect(), S_OK);
  // After Disconnect the link object can still be called, but it no longer reaches the voice and
  // answers E_FAIL.
  EXPECT_EQ(toolbar_.attributes->AttributeGet(1, &v), E_FAIL);
  ASSERT_EQ(attr_->PitchSet(130), S_OK);
  // Only the toolbar is cut off; sinks registered through the speech API still get their notices.
  EXPECT_EQ(Notices(), "attr1");
  central_->UnRegister(key_);
  // Released here so that the check below also covers the end of the engine: after Disconnect not
  // even an Unadvise may be sent.
  central_->Release();
  central_ = nullptr;
  for (IUnknown* u : std::initializer_list<IUnknown*>{attr_, prl_, prlW_}) u->Release();
  attr_ = nullptr;
  prl_ = nullptr;
  prlW_ = nullptr;
  EXPECT_TRUE(toolbar_.calls.empty());
  EXPECT_EQ(toolbar_.refs, 1u);
}

}  // namespace
}  // namespace engine_test
