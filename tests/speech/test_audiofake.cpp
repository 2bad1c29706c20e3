// The audio destination's contract, shown on the scripted fake (the same
// queue, positions and notifications as the real back ends): sequences of
// claim, start, stop, flush and unclaim with the notifications each posts.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <thread>

#include "audio_sink.h"
#include "loop/loop.h"
#include "speech/audiodest.h"

namespace {

// Takes over one reference to the object and returns another interface of it. QueryInterface adds
// a reference and Release drops the one handed in, so the count ends where it began. A caller that
// wants to keep its own pointer must call AddRef first.
template <typename I>
I* As(IUnknown* object, REFIID iid) {
  void* p = nullptr;
  EXPECT_EQ(object->QueryInterface(iid, &p), S_OK);
  object->Release();  // keep one reference: the one the caller took over
  return static_cast<I*>(p);
}

std::vector<int16_t> Ramp(size_t samples, int16_t start = 1) {
  std::vector<int16_t> s(samples);
  for (size_t i = 0; i < samples; ++i) s[i] = static_cast<int16_t>(start + static_cast<int16_t>(i));
  return s;
}

class AudioFake : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reference that comes with the new object stays in fake_. Each AddRef below pays for the
    // one As gives up, so the three pointers own one reference each and TearDown releases three
    // times.
    fake_ = AudioFakeCreate();
    fake_->AddRef();
    audio_ = As<IAudio>(fake_, IID_IAudio);
    fake_->AddRef();
    dest_ = As<IAudioDest>(fake_, IID_IAudioDest);
    ASSERT_EQ(audio_->PassNotify(&sink_, IID_IAudioDestNotifySink), S_OK);
  }
  void TearDown() override {
    // The null checks serve tests that released the pointers themselves. The loop runs once more
    // after the releases, while sink_ and loop_ still exist, so that no posted work is left over.
    if (dest_) dest_->Release();
    if (audio_) audio_->Release();
    if (fake_) fake_->Release();
    loop_.runUntilIdle();
  }

  QWORD Position() {
    QWORD p = 0;
    EXPECT_EQ(audio_->PosnGet(&p), S_OK);
    return p;
  }

  // Runs a script of operations; after each, checks that the call itself
  // delivered nothing, then runs the loop and notes what arrived. Returns
  // the arrivals of the steps that had any, separated by " / ".
  std::string Run(const std::string& script) {
    std::istringstream in(script);
    std::string op, transcript;
    int16_t next = 1;
    while (in >> op) {
      HRESULT hr = S_OK;
      if (op == "claim") {
        hr = audio_->Claim();
      } else if (op == "start") {
        hr = audio_->Start();
      } else if (op == "stop") {
        hr = audio_->Stop();
      } else if (op == "flush") {
        hr = audio_->Flush();
      } else if (op == "unclaim") {
        hr = audio_->UnClaim();
      } else {
        // Every step but the five bare words takes a number: bytes for data and play, the mark's
        // own number for mark.
        DWORD n = 0;
        in >> n;
        if (op == "data") {
          const std::vector<int16_t> samples = Ramp(n / 2, next);
          // Successive data steps continue one ramp: "data 200" gives samples 1 to 100 and a
          // following "data 100" gives 101 to 150. The counter is local, so each Run begins at 1
          // again.
          next = static_cast<int16_t>(next + n / 2);
          hr = dest_->DataSet(samples.data(), n);
        } else if (op == "mark") {
          hr = dest_->BookMark(n);
        } else if (op == "play") {
          fake_->Play(n);
        } else {
          ADD_FAILURE() << "unknown step " << op;
        }
      }
      EXPECT_EQ(hr, S_OK) << op;
      EXPECT_EQ(sink_.Take(), "") << "delivered inside " << op;
      loop_.runUntilIdle();
      const std::string arrived = sink_.Take();
      // Arrivals of one step stay together, so the separator shows which step caused what: "start
      // mark1 free / mark2 free" comes from two steps, and silent steps leave no trace.
      if (!arrived.empty()) transcript += (transcript.empty() ? "" : " / ") + arrived;
    }
    return transcript;
  }

  // scope_ refers to loop_ and must come after it, so that it is destroyed first.
  Loop loop_{Loop::Clock::Fake};
  LoopScope scope_{loop_};
  RecordingSink sink_;
  IAudioFake* fake_ = nullptr;
  IAudio* audio_ = nullptr;
  IAudioDest* dest_ = nullptr;
};

// One row of the table: the script for Run, the transcript it must return, then the position in
// bytes and the claim state once the script has ended.
struct ScriptCase {
  const char* name;
  const char* script;
  const char* notifications;
  QWORD position;
  bool claimed;
};

// In these rows stop1 follows an unclaim once the queue has played out, stop2 a stop and stop3 a
// flush that cuts off playing. Positions count bytes. In the flush row 50 of 200 bytes are played
// and the flush drops 150, so the position is 200; the marks at 100 and 200 never arrive, and the
// later play finds nothing queued. In the pause row 40 bytes play before the stop and the other 60
// only after the second claim and start.
const ScriptCase kScripts[] = {
    {"marks in order as playing passes them", "claim start data 200 mark 1 data 100 mark 2 play 200 play 100",
     "start mark1 free / mark2 free", 300, true},
    {"unclaim lets queued audio play out", "claim start data 100 unclaim play 60 play 40", "start free / free stop1",
     100, false},
    {"flush drops bytes and their marks, the position counts them",
     "claim start data 100 mark 1 data 100 mark 2 play 50 flush play 100", "start free / stop3", 200, true},
    {"stop ends a stretch, start begins another", "claim start data 100 play 50 stop play 50 start play 50",
     "start free / stop2 / start free", 100, true},
    {"an underrun while claimed is no stop", "claim start data 100 play 100 data 100 play 100 unclaim",
     "start free / free / stop1", 200, false},
    {"stop, flush and unclaim on an idle object do nothing", "stop flush unclaim", "", 0, false},
    {"a pause (stop, unclaim) keeps the queue for the next claim",
     "claim start data 100 play 40 stop unclaim play 60 claim start play 60", "start free / stop2 / start free", 100,
     true},
    {"a mark at the end of what was played is reported at once", "claim start data 100 play 100 mark 5",
     "start free / mark5", 100, true},
    {"data given while unclaimed waits for the claim", "data 100 play 100 claim play 100 start play 100", "start free",
     100, true},
    {"flush after unclaim ends the claim", "claim start data 100 play 10 unclaim flush", "start free / stop3", 100,
     false},
    {"marks are never reported after their flush", "claim start data 100 mark 2 flush data 100 play 200", "start free",
     200, true},
};

// Adds the parameter to the plain fixture, which the TEST_F cases share. SetUp runs for each row,
// so no row sees the queue or position of another.
class AudioFakeScript : public AudioFake, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(AudioFakeScript, PostsWhatThePlayingReports) {
  const ScriptCase& c = GetParam();
  // The script has to run first, since the position and the claim are those it leaves behind.
  EXPECT_EQ(Run(c.script), c.notifications);
  EXPECT_EQ(Position(), c.position);
  EXPECT_EQ(fake_->Claimed(), c.claimed);
}

INSTANTIATE_TEST_SUITE_P(Sequences, AudioFakeScript, ::testing::ValuesIn(kScripts),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) {
                           // Test names may hold only letters, digits and underscores, so "stop,
                           // flush" becomes "stop__flush". Row names must still differ after this
                           // replacement. The cast is needed because isalnum is undefined for
                           // negative char values.
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST_F(AudioFake, PositionOnlyGrowsAndCountsFlushedBytes) {
  QWORD last = 0;
  for (const char* step : {"claim", "start", "data 400", "play 100", "flush", "data 200", "play 50", "stop", "flush",
                           "data 100", "unclaim", "flush"}) {
    // Each step is a script of its own on the same object. The position goes to 100 with the first
    // play, 400 with the flush, 450 with the second play, 600 with the next flush and 700 with the
    // last.
    Run(step);
    const QWORD p = Position();
    EXPECT_GE(p, last) << step;
    last = p;
  }
  EXPECT_EQ(last, 700u);  // every byte given: played or flushed
}

TEST_F(AudioFake, DataSetCopiesAndRefusesWhatDoesNotFit) {
  fake_->SetCapacity(100);
  std::vector<int16_t> samples = Ramp(40);
  ASSERT_EQ(dest_->DataSet(samples.data(), 80), S_OK);
  samples.assign(samples.size(), 0);  // the caller's buffer is its own again
  DWORD free = 0;
  ASSERT_EQ(dest_->FreeSpace(&free, nullptr), S_OK);
  EXPECT_EQ(free, 20u);
  EXPECT_EQ(dest_->DataSet(samples.data(), 40), E_FAIL);  // more than the free space: nothing taken
  // Three bytes would fit into the 20 that are free, but they are not a whole number of 16-bit
  // samples.
  EXPECT_EQ(dest_->DataSet(samples.data(), 3), E_INVALIDARG);
  EXPECT_EQ(dest_->DataSet(nullptr, 2), E_INVALIDARG);
  // None of the three refused calls changed the queue.
  EXPECT_EQ(fake_->Queued(), 80u);
  Run("claim start play 80");
  // The expected ramp is built anew because samples now holds zeros; a queue that had kept the
  // caller's pointer would have played those.
  EXPECT_EQ(fake_->Captured(), Ramp(40));
  ASSERT_EQ(dest_->FreeSpace(&free, nullptr), S_OK);
  EXPECT_EQ(free, 100u);
}

TEST_F(AudioFake, LevelSetAnswersOkAndScalesInSoftware) {
  for (DWORD level : {0u, 0x8000u, 0x12345678u, 0xFFFFFFFFu}) {
    EXPECT_EQ(audio_->LevelSet(level), S_OK);
    DWORD back = 0;
    EXPECT_EQ(audio_->LevelGet(&back), S_OK);
    EXPECT_EQ(back, level);
  }
  // The high word is 0 and the output is still halved, so the low word is what scales the mono
  // samples. 32767 becomes 16383: the half left over is dropped.
  ASSERT_EQ(audio_->LevelSet(0x00008000), S_OK);  // half
  const int16_t samples[] = {1000, -1000, 32767};
  Run("claim start");
  ASSERT_EQ(dest_->DataSet(samples, sizeof samples), S_OK);
  fake_->Play(6);
  EXPECT_EQ(fake_->Captured(), (std::vector<int16_t>{500, -500, 16383}));
  // A device that adjusts the level reports what it stored.
  fake_->AdjustLevel([](DWORD level) { return level & 0xFF00FF00u; });
  // The mask clears the second and fourth bytes, so 0x12345678 is stored as 0x12005600, and
  // LevelGet must return that and not the value asked for.
  EXPECT_EQ(audio_->LevelSet(0x12345678), S_OK);
  DWORD back = 0;
  audio_->LevelGet(&back);
  EXPECT_EQ(back, 0x12005600u);
}

TEST_F(AudioFake, WaveFormatIsSixteenBitMonoAtFourRates) {
  SDATA got{};
  ASSERT_EQ(audio_->WaveFormatGet(&got), S_OK);
  // 18 bytes are a full WAVEFORMATEX with its cbSize field. The size is asserted before the copy,
  // so a shorter block is not read past its end.
  ASSERT_EQ(got.dwSize, 18u);
  WAVEFORMATEX f;
  std::memcpy(&f, got.pData, sizeof f);
  // WaveFormatGet allocates the block and the caller frees it, here as soon as its bytes are
  // copied out.
  CoTaskMemFree(got.pData);
  EXPECT_EQ(f.nSamplesPerSec, 16000u);
  // 16000 samples of one channel at 2 bytes each make 32000 bytes per second.
  EXPECT_EQ(f.nAvgBytesPerSec, 32000u);
  EXPECT_EQ(f.nChannels, 1);
  EXPECT_EQ(f.wBitsPerSample, 16);

  struct Case {
    DWORD rate;
    WORD channels;
    WORD bits;
    HRESULT result;
  };
  // With the default of 16000 these make the four accepted rates. The refused cases change one
  // property each: the rate, the channels or the bits. 22050 is the last one accepted, so reading
  // it back at the end also shows that a refused format leaves the current one in place.
  for (const Case& c :
       {Case{8000, 1, 16, S_OK}, Case{11025, 1, 16, S_OK}, Case{22050, 1, 16, S_OK}, Case{44100, 1, 16, E_INVALIDARG},
        Case{16000, 2, 16, E_INVALIDARG}, Case{16000, 1, 8, E_INVALIDARG}}) {
    std::vector<BYTE> bytes = AudioFormatBytes(c.rate, c.channels, c.bits);
    EXPECT_EQ(audio_->WaveFormatSet(SDATA{bytes.data(), 18}), c.result) << c.rate << " " << c.channels << " " << c.bits;
  }
  std::vector<BYTE> shortFormat = AudioFormatBytes(16000);
  // The bytes are a valid format; only the stated size of 10 is too short.
  EXPECT_EQ(audio_->WaveFormatSet(SDATA{shortFormat.data(), 10}), E_INVALIDARG);
  ASSERT_EQ(audio_->WaveFormatGet(&got), S_OK);
  std::memcpy(&f, got.pData, sizeof f);
  CoTaskMemFree(got.pData);
  EXPECT_EQ(f.nSamplesPerSec, 22050u);  // the last accepted rate
}

TEST_F(AudioFake, ToFileTimeGivesTheWallClockTimeAPositionPlays) {
  Run("claim start data 32000 play 32000");
  QWORD now = 32000, later = 32000 + 32000;  // one second ahead at 16000 samples per second
  FILETIME a, b;
  ASSERT_EQ(audio_->ToFileTime(&now, &a), S_OK);
  ASSERT_EQ(audio_->ToFileTime(&later, &b), S_OK);
  const int64_t ta = (static_cast<int64_t>(a.dwHighDateTime) << 32) | a.dwLowDateTime;
  const int64_t tb = (static_cast<int64_t>(b.dwHighDateTime) << 32) | b.dwLowDateTime;
  // FILETIME counts units of 100 nanoseconds, so one second is 1e7. The tolerance is a tenth of a
  // second, for the time that passes between the two calls.
  EXPECT_NEAR(static_cast<double>(tb - ta), 1e7, 1e6);
  const int64_t unixNow = static_cast<int64_t>(time(nullptr));
  // The loop has a fake clock, yet the answer must match the real time of day. time() gives whole
  // seconds, hence the margin of two.
  EXPECT_NEAR(static_cast<double>(UnixFromFileTime(a)), static_cast<double>(unixNow), 2.0);
  EXPECT_EQ(audio_->ToFileTime(nullptr, &a), E_INVALIDARG);
  EXPECT_EQ(audio_->ToFileTime(&now, nullptr), E_INVALIDARG);
}

TEST_F(AudioFake, NothingReachesASinkAfterPassNotifyNull) {
  Run("claim start data 200");
  // Played directly and not through Run, which would run the loop: the notifications must still be
  // waiting when the sink is taken away.
  fake_->Play(100);  // posts start and free
  ASSERT_EQ(audio_->PassNotify(nullptr, IID_IAudioDestNotifySink), S_OK);
  loop_.runUntilIdle();
  EXPECT_EQ(sink_.Take(), "");
  EXPECT_EQ(sink_.refs, 1u);  // the destination let its reference go

  RecordingSink other;
  ASSERT_EQ(audio_->PassNotify(&other, IID_IAudioDestNotifySink), S_OK);
  fake_->Play(100);
  loop_.runUntilIdle();
  // Only "free" arrives, because these 100 bytes continue the stretch whose start was already
  // posted, even though no sink heard it.
  EXPECT_EQ(other.Take(), "free");
  EXPECT_EQ(sink_.Take(), "");
  // The second sink is a local and is gone before TearDown, so the destination must let go of it
  // here.
  ASSERT_EQ(audio_->PassNotify(nullptr, IID_IAudioDestNotifySink), S_OK);
}

TEST_F(AudioFake, AReleaseWithNotificationsQueuedDeliversNone) {
  Run("claim start data 200 mark 1");
  fake_->Play(200);  // start, mark1 and free are posted, not yet delivered
  dest_->Release();
  audio_->Release();
  fake_->Release();
  // The pointers are cleared so that TearDown does not release them a second time.
  dest_ = nullptr;
  audio_ = nullptr;
  fake_ = nullptr;
  loop_.runUntilIdle();
  EXPECT_EQ(sink_.Take(), "");
  EXPECT_EQ(sink_.refs, 1u);
}

TEST_F(AudioFake, PassNotifyNeedsALoopAndTheSinkInterface) {
  RecordingSink other;
  EXPECT_EQ(audio_->PassNotify(&other, IID_IUnknown), E_NOINTERFACE);
  HRESULT fromThread = S_OK;
  // The new thread has no loop of its own to deliver notifications on. It is joined before the
  // result is read.
  std::thread([&] { fromThread = audio_->PassNotify(&other, IID_IAudioDestNotifySink); }).join();
  EXPECT_EQ(fromThread, E_FAIL);
  // Neither refused call kept a reference to the new sink, and neither replaced the one given in
  // SetUp.
  EXPECT_EQ(other.refs, 1u);
  // The old sink still hears.
  Run("claim start data 2");
  fake_->Play(2);
  loop_.runUntilIdle();
  EXPECT_EQ(sink_.Take(), "start free");
}

TEST_F(AudioFake, ScriptsLogsHooksAndReportedFormats) {
  // The last argument limits the scripted result to one call, so the second Claim works. FreeSpace
  // below is scripted without it and fails both times.
  fake_->Script("Claim", E_OUTOFMEMORY, 1);
  EXPECT_EQ(audio_->Claim(), E_OUTOFMEMORY);
  EXPECT_FALSE(fake_->Claimed());
  EXPECT_EQ(audio_->Claim(), S_OK);
  fake_->Script("FreeSpace", E_FAIL);
  DWORD free = 0;
  EXPECT_EQ(dest_->FreeSpace(&free, nullptr), E_FAIL);
  EXPECT_EQ(dest_->FreeSpace(&free, nullptr), E_FAIL);

  int ran = 0;
  fake_->Hook("DataSet", [&] {
    ++ran;
    DWORD queued = fake_->Queued();  // the hook runs inside the call, before its work
    EXPECT_EQ(queued, 0u);
  });
  const int16_t two[] = {1, 2};
  EXPECT_EQ(dest_->DataSet(two, 4), S_OK);
  EXPECT_EQ(ran, 1);

  // A format cut to 14 bytes and a stereo 8-bit one are both kinds that WaveFormatSet refuses. A
  // reported format skips that check and comes back byte for byte.
  std::vector<BYTE> cut = AudioFormatBytes(16000);
  cut.resize(14);
  for (const std::vector<BYTE>& reported : {cut, AudioFormatBytes(11025, 2, 8)}) {
    fake_->ReportFormat(reported);
    SDATA got{};
    ASSERT_EQ(audio_->WaveFormatGet(&got), S_OK);
    EXPECT_EQ(std::vector<BYTE>(static_cast<BYTE*>(got.pData), static_cast<BYTE*>(got.pData) + got.dwSize), reported);
    CoTaskMemFree(got.pData);
  }
  // The log holds calls on the audio interfaces in order, failed ones included, starting with
  // PassNotify from SetUp. The fake's own controls, such as Script, Claimed and Queued, do not
  // appear in it.
  const std::vector<std::string> calls = fake_->Calls();
  const std::vector<std::string> expected = {"PassNotify(sink)", "Claim",      "Claim",         "FreeSpace",
                                             "FreeSpace",        "DataSet(4)", "WaveFormatGet", "WaveFormatGet"};
  EXPECT_EQ(calls, expected);
}

}  // namespace
