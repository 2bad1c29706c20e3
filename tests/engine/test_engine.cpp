// The engine object selected through the mode enumerator, speaking the
// fixture language to the fake destination: interfaces, start values, the
// sink table, speaking and the audio controls, failures of the destination.
#include <cstring>

#include "ccore.h"
#include "engine_speak_fixture.h"

namespace engine_test {
namespace {

// Follows the COM identity rule: for all 81 pairs of interfaces, asking a part for another one
// must give the same pointer as asking the central interface directly.
TEST_F(EngineSpeak, QueryInterfaceReachesEveryPartFromEveryPart) {
  ASSERT_EQ(Select(), S_OK);
  const IID ids[] = {IID_IUnknown,     IID_ITTSAttributesW,     IID_ITTSAttributesA,
                     IID_ITTSCentralW, IID_ITTSCentralA,        IID_ITTSDialogsW,
                     IID_ITTSDialogsA, IID_ITTSPrlAttributes2W, IID_ITTSPrlAttributes2A};
  for (const IID& from : ids) {
    void* part = nullptr;
    ASSERT_EQ(central_->QueryInterface(from, &part), S_OK);
    for (const IID& to : ids) {
      void* other = nullptr;
      ASSERT_EQ(static_cast<IUnknown*>(part)->QueryInterface(to, &other), S_OK);
      void* direct = nullptr;
      central_->QueryInterface(to, &direct);
      EXPECT_EQ(other, direct);
      static_cast<IUnknown*>(other)->Release();
      static_cast<IUnknown*>(direct)->Release();
    }
    // Preset to a non-null value to show that a refused query clears the out-pointer.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(static_cast<IUnknown*>(part)->QueryInterface(IID_ITTSEnumA, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    static_cast<IUnknown*>(part)->Release();
  }
  // A result of 0 shows that every reference taken in the loops was given back, whichever part
  // counted it.
  EXPECT_EQ(central_->Release(), 0u);
  central_ = nullptr;
  EXPECT_EQ(Live(), 0);
}

TEST_F(EngineSpeak, StartValuesComeFromTheMode) {
  ASSERT_EQ(Select(), S_OK);
  void* p = nullptr;
  ASSERT_EQ(central_->QueryInterface(IID_ITTSAttributesA, &p), S_OK);
  auto* attributes = static_cast<ITTSAttributesA*>(p);
  WORD pitch = 0;
  DWORD speed = 0, realTime = 0;
  EXPECT_EQ(attributes->PitchGet(&pitch), S_OK);
  EXPECT_EQ(attributes->SpeedGet(&speed), S_OK);
  EXPECT_EQ(attributes->RealTimeGet(&realTime), S_OK);
  EXPECT_EQ(pitch, 71);  // voice value 40
  EXPECT_EQ(speed, 150u);
  EXPECT_EQ(realTime, 0x7FFFFFFFu);
  // The attribute interface speaks in hertz while the core keeps the voice's own scale, so the
  // value is converted before it is compared.
  EXPECT_EQ(Engine()->Core()->GetAttribute(10), CEngine::HertzToVoice(71));
  attributes->Release();
  TTSMODEINFOA info{};
  EXPECT_EQ(central_->ModeGet(&info), S_OK);
  EXPECT_STREQ(info.szSpeaker, "Fixture Anna");
  EXPECT_EQ(central_->ModeGet(nullptr), E_INVALIDARG);
}

TEST_F(EngineSpeak, InitFailuresLeaveNothingAlive) {
  const int32_t before = Live();
  // A destination without the audio interfaces.
  auto* e = NewEnum<ITTSEnumA>(IID_ITTSEnumA);
  GUID id{};
  ASSERT_TRUE(GuidParse(Guid(1), &id));
  ITTSCentralA* central = reinterpret_cast<ITTSCentralA*>(1);
  // The enumerator itself serves as the destination: a valid COM object, but not an audio one.
  EXPECT_EQ(e->Select(id, &central, e), E_FAIL);
  EXPECT_EQ(central, nullptr);
  // A destination that refuses the sink.
  fake_->Script("PassNotify", E_FAIL, 1);
  EXPECT_EQ(e->Select(id, &central, fake_), E_FAIL);
  // A destination whose format the core cannot take.
  fake_->ReportFormat(AudioFormatBytes(16000, 2));
  // The scripted PassNotify failure was used up by the Select before, so the format alone makes
  // this one fail.
  EXPECT_EQ(e->Select(id, &central, fake_), E_FAIL);
  // A mode index out of range, straight on the object.
  CTTSResourceManager* resources = GetSharedObjects()->ResourceManager();
  // Taken before the engine exists, so that the comparison below catches anything a failed Init
  // keeps.
  const int32_t held = resources->GetResourceCount();
  auto* engine = new CEngine(GetSharedObjects()->ModeTable(), resources);
  EXPECT_EQ(engine->Init(99, fake_), E_FAIL);
  // No reference was taken on this object, so it is deleted and not released.
  delete engine;
  EXPECT_EQ(resources->GetResourceCount(), held);
  // The enumerator counts as a live object too and was made after the first count, so it must go
  // before the counts are compared.
  e->Release();
  EXPECT_EQ(Live(), before);
  EXPECT_EQ(fake_->Claimed(), false);
}

// The table holds four sinks under the keys 1 to 4. A fifth is refused, and a freed key is given
// out again: after key 2 is removed, the next sink gets 2 and not 5.
TEST_F(EngineSpeak, RegisterTable) {
  ASSERT_EQ(Select(), S_OK);
  NotifySink sink;
  DWORD key = 0;
  for (DWORD expected = 1; expected <= 4; ++expected) {
    ASSERT_EQ(central_->Register(&sink, IID_ITTSNotifySinkA, &key), S_OK);
    EXPECT_EQ(key, expected);
  }
  EXPECT_EQ(central_->Register(&sink, IID_ITTSNotifySinkA, &key), E_OUTOFMEMORY);
  EXPECT_EQ(central_->UnRegister(2), S_OK);
  EXPECT_EQ(central_->Register(&sink, IID_ITTSNotifySinkW, &key), S_OK);
  EXPECT_EQ(key, 2u);
  struct Case {
    DWORD key;
    HRESULT result;
  } cases[] = {{7, TTSERR_INVALIDKEY}, {0, TTSERR_INVALIDKEY}};
  for (const Case& c : cases) EXPECT_EQ(central_->UnRegister(c.key), c.result) << c.key;
  EXPECT_EQ(central_->Register(nullptr, IID_ITTSNotifySinkA, &key), E_INVALIDARG);
  EXPECT_EQ(central_->Register(&sink, IID_ITTSBufNotifySink, &key), E_NOINTERFACE);
  EXPECT_EQ(central_->Register(&sink, IID_ITTSNotifySinkA, nullptr), E_INVALIDARG);
  // One reference for each of the four occupied places; the refused calls and the removed entry
  // left none behind.
  EXPECT_EQ(sink.refs, 4u);
  central_->Release();
  central_ = nullptr;
  // The engine drops the sinks that are still registered when it goes.
  EXPECT_EQ(sink.refs, 0u);
}

TEST_F(EngineSpeak, SpeaksWithNotificationsInOrder) {
  ASSERT_EQ(Select(), S_OK);
  NotifySink notify;
  DWORD key = 0;
  ASSERT_EQ(central_->Register(&notify, IID_ITTSNotifySinkA, &key), S_OK);
  BufSink sink;
  ASSERT_EQ(Speak("Hello \\mrk=7\\world.", &sink, TTSDATAFLAG_TAGGED), S_OK);
  ASSERT_TRUE(PlayOut(sink));
  ASSERT_GE(sink.notes.size(), 3u);
  EXPECT_EQ(sink.notes.front().kind, "started");
  EXPECT_EQ(sink.notes.back().kind, "done");
  EXPECT_EQ(sink.Count("mark7"), 1);
  // Positions may repeat but must not run backwards from one notification to the next.
  QWORD last = 0;
  for (const auto& n : sink.notes) {
    EXPECT_GE(n.position, last) << n.kind;
    last = n.position;
  }
  EXPECT_GT(fake_->Captured().size(), 1000u);
  // The stop of the audio can come later than the done of the text, so playing goes on until it
  // arrives.
  ASSERT_TRUE(PlayUntil([&] { return !notify.calls.empty() && notify.calls.back() == "stop"; }));
  EXPECT_EQ(notify.calls.front(), "start");
  EXPECT_FALSE(fake_->Claimed());
  EXPECT_EQ(sink.refs, 0u);
  // notify is a local object, so the engine must let go of it before the test returns.
  central_->UnRegister(key);
}

TEST_F(EngineSpeak, TextStopsAtItsSizeOrItsNul) {
  ASSERT_EQ(Select(), S_OK);
  // "abc" followed by guard bytes, no NUL within the size.
  char guarded[8] = {'a', 'b', 'c', '\x7f', '\x7f', '\x7f', '\x7f', 0};
  BufSink sink;
  SDATA data{guarded, 3};
  ASSERT_EQ(central_->TextData(CHARSET_TEXT, 0, data, &sink, IID_ITTSBufNotifySink), S_OK);
  ASSERT_TRUE(PlayOut(sink));
  const size_t abc = fake_->Captured().size();
  EXPECT_GT(abc, 0u);

  // The same three letters as wide text, size in bytes.
  void* p = nullptr;
  ASSERT_EQ(central_->QueryInterface(IID_ITTSCentralW, &p), S_OK);
  auto* wide = static_cast<ITTSCentralW*>(p);
  WCHAR text[5] = {'a', 'b', 'c', 'x', 'x'};
  BufSink second;
  // Six bytes are three wide characters. Taken as a count of characters, the size would reach past
  // the letters into the x's and the end of the array.
  SDATA wdata{text, 6};
  ASSERT_EQ(wide->TextData(CHARSET_TEXT, 0, wdata, &second, IID_ITTSBufNotifySink), S_OK);
  ASSERT_TRUE(PlayOut(second));
  // Captured() keeps growing over both texts, so equal speech gives exactly twice the first count.
  EXPECT_EQ(fake_->Captured().size(), 2 * abc);
  SDATA none{nullptr, 6};
  EXPECT_EQ(wide->TextData(CHARSET_TEXT, 0, none, nullptr, IID_ITTSBufNotifySink), E_INVALIDARG);
  EXPECT_EQ(central_->TextData(CHARSET_TEXT, 0, none, nullptr, IID_ITTSBufNotifySink), E_INVALIDARG);
  // A sink asked for under the wrong interface is refused, and no reference to it may stay.
  BufSink wrong;
  EXPECT_EQ(central_->TextData(CHARSET_TEXT, 0, data, &wrong, IID_ITTSNotifySinkA), E_NOINTERFACE);
  EXPECT_EQ(wrong.refs, 0u);
  wide->Release();
}

TEST_F(EngineSpeak, PauseTextResumeSpeaks) {
  ASSERT_EQ(Select(), S_OK);
  ASSERT_EQ(central_->AudioPause(), S_OK);
  EXPECT_EQ(central_->AudioPause(), TTSERR_ALREADYPAUSED);
  BufSink sink;
  ASSERT_EQ(Speak("Hello world.", &sink), S_OK);
  // Playing while paused must bring out nothing, although the text has been accepted.
  fake_->Play(64000);
  EXPECT_TRUE(fake_->Captured().empty());
  ASSERT_EQ(central_->AudioResume(), S_OK);
  EXPECT_TRUE(fake_->Started());
  ASSERT_TRUE(PlayOut(sink));
  EXPECT_GT(fake_->Captured().size(), 1000u);
}

TEST_F(EngineSpeak, PauseTextResetIdles) {
  ASSERT_EQ(Select(), S_OK);
  ASSERT_EQ(central_->AudioPause(), S_OK);
  BufSink sink;
  ASSERT_EQ(Speak("Hello world.", &sink), S_OK);
  // Pausing does not keep the engine from claiming the device; it is claimed but not started, and
  // the reset has to give it back.
  EXPECT_TRUE(fake_->Claimed());
  ASSERT_EQ(central_->AudioReset(), S_OK);
  EXPECT_FALSE(fake_->Claimed());
  EXPECT_EQ(fake_->Queued(), 0u);
  EXPECT_TRUE(Engine()->AudioDev()->IsIdle());
  EXPECT_FALSE(Engine()->AudioDev()->Paused());
  // A text dropped by a reset still reports its end, so its sender is not left waiting.
  EXPECT_EQ(sink.Count("done"), 1);
  // Not paused any more: the next text speaks.
  BufSink next;
  ASSERT_EQ(Speak("Again.", &next), S_OK);
  ASSERT_TRUE(PlayOut(next));
  EXPECT_GT(fake_->Captured().size(), 100u);
}

TEST_F(EngineSpeak, ResetMidTextStopsAndTheNextTextSpeaks) {
  ASSERT_EQ(Select(), S_OK);
  BufSink sink;
  ASSERT_EQ(Speak("This is a rather long text that goes on. And on. And on for a while.", &sink), S_OK);
  // Plays just the beginning, so that the reset meets data in the device and bookmarks in the map.
  fake_->Play(4000);
  loop_.runUntilIdle();
  ASSERT_EQ(central_->AudioReset(), S_OK);
  EXPECT_EQ(sink.Count("done"), 1);
  EXPECT_EQ(Engine()->AudioDev()->IndexMap().Count(), 0u);
  EXPECT_FALSE(fake_->Claimed());
  BufSink next;
  ASSERT_EQ(Speak("Next.", &next), S_OK);
  ASSERT_TRUE(PlayOut(next));
  EXPECT_EQ(next.Kinds().front(), "started");
}

TEST_F(EngineSpeak, FailedDataSetEndsTheWorkAndTheNextTextSpeaks) {
  ASSERT_EQ(Select(), S_OK);
  fake_->Script("DataSet", E_FAIL, 1);
  BufSink sink;
  // The first DataSet happens inside TextData, so its failure reaches the caller directly; the
  // sink gets its done all the same, once the loop has run.
  EXPECT_EQ(Speak("Hello world.", &sink), E_FAIL);
  loop_.runUntilIdle();
  EXPECT_EQ(sink.Count("done"), 1);
  EXPECT_FALSE(fake_->Claimed());
  EXPECT_TRUE(Engine()->AudioDev()->IsIdle());
  BufSink next;
  ASSERT_EQ(Speak("Hello world.", &next), S_OK);
  ASSERT_TRUE(PlayOut(next));
  EXPECT_GT(fake_->Captured().size(), 1000u);
}

TEST_F(EngineSpeak, FreeSpaceFailingForFiveSecondsEndsTheWork) {
  ASSERT_EQ(Select(), S_OK);
  BufSink sink;
  // The small capacity keeps the text from being handed over in one go, so the engine still
  // depends on FreeSpace when that starts to fail.
  fake_->SetCapacity(4000);
  ASSERT_EQ(Speak("This is a rather long text that goes on for a while.", &sink), S_OK);
  // Without a count the failure lasts, unlike the single failures scripted elsewhere.
  fake_->Script("FreeSpace", E_FAIL);
  // After 4000 ms the engine must still be trying; the further 1400 ms make 5400 and pass the
  // limit of five seconds.
  loop_.advance(4000);
  EXPECT_EQ(sink.Count("done"), 0);
  EXPECT_TRUE(Engine()->AudioDev()->TimerArmed());
  loop_.advance(1400);
  EXPECT_EQ(sink.Count("done"), 1);
  EXPECT_TRUE(Engine()->AudioDev()->IsIdle());
  EXPECT_FALSE(fake_->Claimed());
}

TEST_F(EngineSpeak, FreeSpaceInsideDataSetRunsNoNestedPump) {
  ASSERT_EQ(Select(), S_OK);
  CAudioDev* dev = Engine()->AudioDev();
  int depth = 0, deepest = 0;
  fake_->Hook("DataSet", [&] {
    ++depth;
    deepest = std::max(deepest, depth);
    dev->OnFreeSpace();  // as a destination that calls back at once would
    --depth;
  });
  // The pump asks for free space when it runs, so a FreeSpace call at depth 1 would mean that it
  // was entered again from within DataSet.
  fake_->Hook("FreeSpace", [&] { EXPECT_EQ(depth, 0) << "pump entered inside DataSet"; });
  BufSink sink;
  ASSERT_EQ(Speak("Hello world.", &sink), S_OK);
  ASSERT_TRUE(PlayOut(sink));
  // Exactly 1 shows two things: DataSet was called at all, and it was not called from within
  // itself.
  EXPECT_EQ(deepest, 1);
}

TEST_F(EngineSpeak, SinkMayUnregisterItselfOrReleaseTheEngineInANotification) {
  ASSERT_EQ(Select(), S_OK);
  NotifySink notify;
  DWORD key = 0;
  ASSERT_EQ(central_->Register(&notify, IID_ITTSNotifySinkA, &key), S_OK);
  // The sink removes itself while the engine is calling it, so the engine must not rely on that
  // table entry after the call returns.
  notify.onCall = [&](const std::string& c) {
    if (c == "stop") central_->UnRegister(key);
  };
  BufSink sink;
  ASSERT_EQ(Speak("Hello.", &sink), S_OK);
  ASSERT_TRUE(PlayOut(sink));
  ASSERT_TRUE(PlayUntil([&] { return notify.refs == 0; }));

  // Releasing the engine inside the text's last notification.
  BufSink last;
  last.onNote = [&](const std::string& kind) {
    // The check of central_ keeps a second done from releasing the engine twice.
    if (kind == "done" && central_) {
      central_->Release();
      central_ = nullptr;
    }
  };
  ASSERT_EQ(Speak("Bye.", &last), S_OK);
  ASSERT_TRUE(PlayUntil([&] { return central_ == nullptr; }));
  // Notifications still queued for the engine go nowhere.
  fake_->Play(64000);
  loop_.runUntilIdle();
  EXPECT_EQ(Live(), 0);
  EXPECT_EQ(last.refs, 0u);
}

TEST_F(EngineSpeak, ReleasingWhileSpeakingStopsTheDevice) {
  ASSERT_EQ(Select(), S_OK);
  BufSink sink;
  ASSERT_EQ(Speak("This is a rather long text that goes on for a while.", &sink), S_OK);
  fake_->Play(2000);
  EXPECT_TRUE(fake_->Claimed());
  // Leaves just the calls that the release itself causes, so their order can be compared from the
  // first one on.
  fake_->ClearCalls();
  central_->Release();
  central_ = nullptr;
  loop_.runUntilIdle();
  // Gives a timer left running the chance to fire into the destroyed engine.
  loop_.advance(1000);
  EXPECT_FALSE(fake_->Claimed());
  const std::vector<std::string> calls = fake_->Calls();
  // No more notifications, then the claimed device stopped, flushed and
  // given back, before the driver goes.
  std::vector<std::string> device;
  for (const std::string& c : calls)
    if (c == "PassNotify(null)" || c == "Stop" || c == "Flush" || c == "UnClaim") device.push_back(c);
  // Must stop the test when calls are missing, as the comparison below reads four entries. Later
  // calls are allowed and not compared.
  ASSERT_GE(device.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(device.begin(), device.begin() + 4),
            (std::vector<std::string>{"PassNotify(null)", "Stop", "Flush", "UnClaim"}));
  EXPECT_EQ(Live(), 0);
  EXPECT_EQ(sink.refs, 0u);
}

}  // namespace
}  // namespace engine_test
