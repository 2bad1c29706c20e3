// The audio output against a scripted driver and the fake destination: the
// pump's states, free bytes and requests, cutting blocks at their events,
// the index map, the device controls and the timer window.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "audiodev.h"
#include "ccore.h"
#include "loop/loop.h"
#include "speech/audiodest.h"

namespace {

// A driver whose answers come from scripts: each Generate call fills the
// block with the next scripted samples and events.
class ScriptedPump final : public ICorePump {
 public:
  struct Block {
    std::vector<int16_t> samples;
    std::vector<LONG> cuts;  // one bookmark event per cut
  };
  // An empty script answers 0, so a test needs to queue just the answers that matter; each call is
  // counted, scripted or not.
  int32_t NYXCalculate() override {
    ++calculates;
    if (calculate.empty()) return 0;
    const int32_t r = calculate.front();
    calculate.pop_front();
    return r;
  }
  int32_t NextItem() override {
    if (next.empty()) return CCore::kNextNothingLeft;
    const int32_t r = next.front();
    next.pop_front();
    return r;
  }
  // The request is recorded before the call can throw or run out of blocks, so requests.size() is
  // the number of Generate calls, failed ones included. The block must have room for the scripted
  // samples, as they are copied without a check.
  BOOL Generate(CSampleItem* block, DWORD) override {
    requests.push_back(block->GetRequest());
    // Throws before a block is taken, so the script is still whole afterwards.
    if (throws) throw std::runtime_error("scripted");
    if (blocks.empty()) return FALSE;
    Block b = blocks.front();
    blocks.pop_front();
    std::copy(b.samples.begin(), b.samples.end(), block->GetSamples());
    block->SetCount(static_cast<DWORD>(b.samples.size()));
    for (LONG cut : b.cuts) {
      // The cut is passed both as the place in the block and as the value of the event, so the
      // dispatched list can be compared directly with the list of cuts.
      auto* e = new CBufEvent(kNewEventId, 0, cut, kEventBookmark, cut, nullptr);
      block->AddEvent(e);
    }
    return TRUE;
  }
  void Purge() override { ++purges; }
  // Keeps the value and not the pointer, so the list can be read after the event itself is gone.
  int32_t DispatchAudioEvent(CBufEvent* event) override {
    dispatched.push_back(event->GetValue());
    return 0;
  }
  ICoreSinkTable* SinkTable() override { return nullptr; }

  std::deque<int32_t> calculate;
  std::deque<int32_t> next;
  std::deque<Block> blocks;
  std::vector<DWORD> requests;
  std::vector<LONG> dispatched;
  int calculates = 0;
  int purges = 0;
  bool throws = false;
};

class AudioDevTest : public ::testing::Test {
 protected:
  // The pump is attached after Init. Calls made on the fake up to here are dropped, so a test sees
  // the calls of its own actions.
  void SetUp() override {
    fake_ = AudioFakeCreate();
    ASSERT_TRUE(dev_.Init(fake_));
    dev_.SetPump(&pump_);
    fake_->ClearCalls();
  }
  // The output shuts down while the fake, the pump and the loop still exist; the fixture's own
  // reference to the fake goes last.
  void TearDown() override {
    dev_.Shutdown();
    fake_->Release();
  }
  // One utterance of the given blocks, then nothing.
  void Script(std::vector<ScriptedPump::Block> blocks) {
    pump_.calculate = {1, 0};
    pump_.next = {CCore::kNextStarted, CCore::kNextNothingLeft};
    for (auto& b : blocks) pump_.blocks.push_back(b);
  }
  // The calls of the data interface, without the positions and levels.
  std::vector<std::string> DataCalls() {
    std::vector<std::string> out;
    // A BookMark call is cut down to its bare name, while a DataSet call keeps its byte count: 100
    // samples of 16 bits show as DataSet(200).
    for (const std::string& c : fake_->Calls())
      if (c.rfind("DataSet", 0) == 0 || c.rfind("BookMark", 0) == 0)
        out.push_back(c.rfind("BookMark", 0) == 0 ? "BookMark" : c);
    return out;
  }

  // Members are destroyed in reverse order, so dev_ goes before the pump and the loop it works
  // with. Keep the loop and its scope declared first.
  Loop loop_{Loop::Clock::Fake};
  LoopScope scope_{loop_};
  IAudioFake* fake_ = nullptr;
  ScriptedPump pump_;
  CAudioDev dev_;
};

TEST_F(AudioDevTest, FreeBytesDecideTheRequest) {
  // Capacities are bytes and requests are samples. The figures fit rounding down to 8 bytes and
  // halving: 1003 becomes 1000 bytes and 500 samples, and 7 becomes nothing. 64000 bytes would
  // hold 32000 samples, but the request stops at 16000.
  struct Case {
    DWORD capacity;
    DWORD request;  // 0: nothing generated
  } cases[] = {{7, 0}, {8, 4}, {1003, 500}, {64000, 16000}};
  for (const Case& c : cases) {
    // Assigning a fresh pump keeps the address of pump_, so the pointer given to SetPump stays
    // valid and no second SetPump is needed.
    pump_ = ScriptedPump{};
    fake_->SetCapacity(c.capacity);
    Script({{std::vector<int16_t>(4, 100), {}}});
    ASSERT_EQ(dev_.AudioStart(), S_OK);
    if (c.request == 0) {
      EXPECT_TRUE(pump_.requests.empty()) << c.capacity;
      // Without room the output does not give up: it stays in the send state with the timer armed,
      // to look again later.
      EXPECT_EQ(dev_.State(), CAudioDev::kSend);
      EXPECT_TRUE(dev_.TimerArmed());
    } else {
      ASSERT_FALSE(pump_.requests.empty()) << c.capacity;
      EXPECT_EQ(pump_.requests.front(), c.request) << c.capacity;
    }
    // Each case must start from idle; the case with 7 free bytes would otherwise leave the output
    // waiting.
    dev_.Reset();
  }
}

TEST_F(AudioDevTest, BlocksAreCutAtTheirEvents) {
  // Cuts count samples and DataSet counts bytes. With 1000 samples, a cut at 100 gives pieces of
  // 200 and 1800 bytes. A cut at 0 gives a bookmark without an empty DataSet before it, and a cut
  // past the end, such as 1200, is placed after the last sample.
  struct Case {
    const char* name;
    std::vector<LONG> cuts;
    std::vector<std::string> calls;
  } cases[] = {
      {"no events", {}, {"DataSet(2000)"}},
      {"cuts 0 and 100", {0, 100}, {"BookMark", "DataSet(200)", "BookMark", "DataSet(1800)"}},
      {"cut at the end", {1000}, {"DataSet(2000)", "BookMark"}},
      {"cut beyond the end", {1200}, {"DataSet(2000)", "BookMark"}},
  };
  for (const Case& c : cases) {
    pump_ = ScriptedPump{};
    fake_->ClearCalls();
    Script({{std::vector<int16_t>(1000, 0x1234), c.cuts}});
    ASSERT_EQ(dev_.AudioStart(), S_OK);
    EXPECT_EQ(DataCalls(), c.calls) << c.name;
    // Nothing has been played yet, so every bookmark still waits in the map.
    EXPECT_EQ(dev_.IndexMap().Count(), c.cuts.size()) << c.name;
    dev_.Reset();
  }
}

TEST_F(AudioDevTest, PlayedBookmarksReachTheDriverOnce) {
  Script({{std::vector<int16_t>(1000, 0x1234), {0, 100, 1000}}});
  ASSERT_EQ(dev_.AudioStart(), S_OK);
  EXPECT_TRUE(fake_->Claimed());
  while (fake_->Play(64000) > 0) loop_.runUntilIdle();
  // One more run delivers whatever the last Play call, the one that returned 0, may have posted.
  loop_.runUntilIdle();
  EXPECT_EQ(pump_.dispatched, (std::vector<LONG>{0, 100, 1000}));
  EXPECT_EQ(dev_.IndexMap().Count(), 0u);
  // The map gives up its buckets when its last entry goes, not just the entries.
  EXPECT_FALSE(dev_.IndexMap().HasBuckets());
  dev_.OnBookMark(12345);  // not registered: nothing
  EXPECT_EQ(pump_.dispatched.size(), 3u);
}

// The cut at 5 makes two pieces of five samples, ending at indexes 4 and 9. In these two the low
// byte 00 is raised to 01; index 3 lies inside a piece and keeps 0x1200.
TEST_F(AudioDevTest, PieceNeverEndsOnALowByteOfZero) {
  std::vector<int16_t> samples(10, 0x1200);
  Script({{samples, {5}}});
  ASSERT_EQ(dev_.AudioStart(), S_OK);
  fake_->Play(64000);
  const std::vector<int16_t> played = fake_->Captured();
  ASSERT_EQ(played.size(), 10u);
  EXPECT_EQ(played[4], 0x1201);
  EXPECT_EQ(played[9], 0x1201);
  EXPECT_EQ(played[3], 0x1200);
}

TEST_F(AudioDevTest, StatesRunToIdleAndGiveTheDeviceBack) {
  Script({{std::vector<int16_t>(100, 1), {}}, {std::vector<int16_t>(100, 2), {}}});
  ASSERT_EQ(dev_.AudioStart(), S_OK);
  EXPECT_EQ(dev_.State(), CAudioDev::kSend);
  EXPECT_TRUE(dev_.TimerArmed());
  loop_.advance(CAudioDev::kTimerMs);  // the timer runs the pump on
  loop_.advance(CAudioDev::kTimerMs);
  EXPECT_EQ(dev_.State(), CAudioDev::kIdle);
  EXPECT_FALSE(dev_.Claimed());
  // Idle means that all data was handed over, not that it was heard: both blocks of 100 samples,
  // 400 bytes, are still queued although the device has been given back.
  EXPECT_EQ(fake_->Queued(), 400u);
}

TEST_F(AudioDevTest, FailedDataSetPurgesAndIdles) {
  // The cut at 50 leaves a bookmark pending behind the DataSet that fails, so the checks below
  // show that neither the map nor the block keeps it.
  Script({{std::vector<int16_t>(100, 1), {50}}});
  fake_->Script("DataSet", E_FAIL, 1);
  EXPECT_EQ(dev_.AudioStart(), E_FAIL);
  EXPECT_EQ(pump_.purges, 1);
  EXPECT_EQ(dev_.State(), CAudioDev::kIdle);
  EXPECT_FALSE(dev_.Claimed());
  EXPECT_EQ(dev_.IndexMap().Count(), 0u);
  EXPECT_EQ(dev_.Block().GetEventCount(), 0);
}

TEST_F(AudioDevTest, AnExceptionInThePumpEndsTheWorkWithoutEscaping) {
  Script({{std::vector<int16_t>(100, 1), {}}});
  pump_.throws = true;
  EXPECT_EQ(dev_.AudioStart(), E_FAIL);
  EXPECT_EQ(pump_.purges, 1);
  EXPECT_TRUE(dev_.IsIdle());
  EXPECT_FALSE(dev_.Claimed());
  // The same from a notification and from the timer.
  pump_ = ScriptedPump{};
  // Seven free bytes let AudioStart succeed without calling Generate, so the exception comes
  // later, out of the timer.
  fake_->SetCapacity(7);
  Script({{std::vector<int16_t>(100, 1), {}}});
  ASSERT_EQ(dev_.AudioStart(), S_OK);
  pump_.throws = true;
  fake_->SetCapacity(kAudioDestCapacity);
  EXPECT_NO_THROW(loop_.advance(CAudioDev::kTimerMs));
  EXPECT_EQ(pump_.purges, 1);
  EXPECT_TRUE(dev_.IsIdle());
  // The pump would still throw here, and its block is still scripted, yet a late notification must
  // not let anything out.
  EXPECT_NO_THROW(dev_.OnFreeSpace());
}

TEST_F(AudioDevTest, IndexMapBucketsAndFreshIds) {
  // The bucket is the id without its low four bits, modulo 17: 272 >> 4 is 17, which lands in
  // bucket 0 again, and the last id lands in bucket 15.
  struct Case {
    DWORD id;
    uint32_t bucket;
  } cases[] = {{0, 0}, {16, 1}, {272, 0}, {0xFFFFFFF0u, (0xFFFFFFF0u >> 4) % 17}};
  for (const Case& c : cases) EXPECT_EQ(CIndexMap::BucketOf(c.id), c.bucket) << c.id;

  auto* first = new CBufEvent(kNewEventId, 0, 0, kEventBookmark, 1, nullptr);
  const DWORD id = dev_.RegisterIndex(first);
  ASSERT_NE(id, 0u);
  // The twin asks for an id that is already taken. Registering gives it a fresh one and writes
  // that back into the event, so the two can be told apart when played.
  auto* twin = new CBufEvent(id, 0, 0, kEventBookmark, 2, nullptr);
  const DWORD other = dev_.RegisterIndex(twin);
  EXPECT_NE(other, 0u);
  EXPECT_NE(other, id);
  EXPECT_EQ(twin->GetId(), other);
  EXPECT_EQ(dev_.RegisterIndex(nullptr), 0u);

  std::vector<DWORD> ids;
  for (int i = 0; i < 1000; ++i) ids.push_back(dev_.RegisterIndex(new CBufEvent(kNewEventId, 0, 0, 4, i, nullptr)));
  // The thousand events of the loop plus first and twin.
  EXPECT_EQ(dev_.IndexMap().Count(), 1002u);
  for (DWORD i : ids) EXPECT_TRUE(dev_.RemoveIndex(i));
  EXPECT_FALSE(dev_.RemoveIndex(ids.front()));
  EXPECT_TRUE(dev_.RemoveIndex(id));
  EXPECT_TRUE(dev_.RemoveIndex(other));
  EXPECT_FALSE(dev_.IndexMap().HasBuckets());
}

TEST_F(AudioDevTest, DeviceControls) {
  // before brings the device into a state, act is the call under test; calls lists what act alone
  // causes, and the three flags describe the state after it.
  struct Case {
    const char* name;
    std::function<void()> before;
    std::function<HRESULT()> act;
    HRESULT result;
    std::vector<std::string> calls;
    bool claimed, paused, idle;
  } cases[] = {
      {"pause twice", [&] { dev_.Pause(); }, [&] { return dev_.Pause(); }, TTSERR_ALREADYPAUSED, {}, false, true, true},
      {"pause then reset", [&] { dev_.Pause(); }, [&] { return dev_.Reset(); }, S_OK, {"Flush"}, false, false, true},
      {"resume while idle",
       [] {},
       [&] { return dev_.Resume(); },
       S_OK,
       {"Claim", "Start", "UnClaim"},
       false,
       false,
       true},
      {"resume while claimed and paused",
       [&] {
         // Pausing first and then starting with too little room leaves the device claimed but not
         // started, which is why Resume below needs just Start and no Claim.
         dev_.Pause();
         fake_->SetCapacity(7);  // waits in the send state
         pump_.calculate = {1};
         pump_.next = {CCore::kNextStarted};
         dev_.AudioStart();
       },
       [&] { return dev_.Resume(); },
       S_OK,
       {"Start"},
       true,
       false,
       false},
      {"reset while claimed and paused",
       [&] {
         dev_.Pause();
         fake_->SetCapacity(7);  // waits in the send state
         pump_.calculate = {1};
         pump_.next = {CCore::kNextStarted};
         dev_.AudioStart();
       },
       [&] { return dev_.Reset(); },
       S_OK,
       {"UnClaim", "Flush"},
       false,
       false,
       true},
      {"failed start gives the claim back",
       [&] { fake_->Script("Start", E_FAIL, 1); },
       [&] { return dev_.AudioStart(); },
       E_FAIL,
       {"Claim", "Start", "UnClaim"},
       false,
       false,
       true},
  };
  for (const Case& c : cases) {
    // Undoes the pause, claim or wait of the case before; the capacity is restored as well because
    // two cases lower it to 7.
    dev_.Reset();
    fake_->SetCapacity(kAudioDestCapacity);
    pump_ = ScriptedPump{};
    c.before();
    fake_->ClearCalls();
    EXPECT_EQ(c.act(), c.result) << c.name;
    std::vector<std::string> calls;
    // The polls for room and position are left out, since their number says nothing about the
    // control under test.
    for (const std::string& call : fake_->Calls())
      if (call != "FreeSpace" && call != "PosnGet") calls.push_back(call);
    EXPECT_EQ(calls, c.calls) << c.name;
    EXPECT_EQ(dev_.Claimed(), c.claimed) << c.name;
    EXPECT_EQ(dev_.Paused(), c.paused) << c.name;
    EXPECT_EQ(dev_.IsIdle() != 0, c.idle) << c.name;
  }
}

TEST_F(AudioDevTest, WaveFormats) {
  struct Rate {
    DWORD rate;
    bool halve;
  } rates[] = {{8000, true}, {11025, true}, {16000, false}, {22050, false}, {44100, false}};
  for (const Rate& r : rates) {
    dev_.WaveFormatSet(r.rate);  // 44100 is refused; the flag follows all the same
    EXPECT_EQ(dev_.IsHalving() != 0, r.halve) << r.rate;
  }
  CoreWaveFormat format{};
  fake_->ReportFormat(AudioFormatBytes(11025));
  ASSERT_TRUE(dev_.WaveFormatGet(format));
  EXPECT_EQ(format.samplesPerSec, 11025u);
  std::vector<BYTE> longer = AudioFormatBytes(22050);
  longer.resize(40, 0xEE);  // extra bytes are not read
  fake_->ReportFormat(longer);
  ASSERT_TRUE(dev_.WaveFormatGet(format));
  EXPECT_EQ(format.samplesPerSec, 22050u);
  std::vector<BYTE> bare = AudioFormatBytes(16000);
  bare.resize(16);  // without the extra-bytes count: still a format
  fake_->ReportFormat(bare);
  EXPECT_TRUE(dev_.WaveFormatGet(format));
  // One byte short of the 16 that a format needs.
  bare.resize(15);
  fake_->ReportFormat(bare);
  EXPECT_FALSE(dev_.WaveFormatGet(format));
}

TEST_F(AudioDevTest, TimerMessagesOfAnotherIdAreIgnored) {
  Script({{std::vector<int16_t>(100, 1), {}}, {std::vector<int16_t>(100, 2), {}}});
  ASSERT_EQ(dev_.AudioStart(), S_OK);
  const size_t generated = pump_.requests.size();
  // The clock is not advanced in this test, so a further request can come only from a posted
  // message; 99 stands for an id that is not the output's own.
  PostMessageA(dev_.Window(), WM_TIMER, 99, 0);
  loop_.runUntilIdle();
  EXPECT_EQ(pump_.requests.size(), generated);
  PostMessageA(dev_.Window(), WM_TIMER, CAudioDev::kTimerId, 0);
  loop_.runUntilIdle();
  EXPECT_GT(pump_.requests.size(), generated);
}

// Registering a window class name twice fails in Windows, so Init must accept a class that dev_
// has already registered and still make a window of its own.
TEST_F(AudioDevTest, ASecondOutputFindsTheTimerClassRegistered) {
  IAudioFake* other = AudioFakeCreate();
  {
    // The inner scope destroys the second output before its destination is released.
    CAudioDev second;
    EXPECT_TRUE(second.Init(other));
    EXPECT_NE(second.Window(), dev_.Window());
    second.Shutdown();
  }
  other->Release();
}

}  // namespace
