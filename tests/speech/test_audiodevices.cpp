// The audio destination's real back ends, reached as the clients reach
// them (CoCreateInstance of the multimedia audio destination): a WAV file,
// written at once or paced, and ALSA on the "null" PCM.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include "audio_sink.h"
#include "com/com.h"
#include "loop/loop.h"
#include "scratch_dir.h"
#include "speech/audiodest.h"
#include "speech/audiooutput.h"
#include "wav/wav.h"

namespace {

std::vector<int16_t> Ramp(size_t samples) {
  std::vector<int16_t> s(samples);
  for (size_t i = 0; i < samples; ++i) s[i] = static_cast<int16_t>(i * 7 - 3000);
  return s;
}

class AudioDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    void* p = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_MMAudioDest, nullptr, CLSCTX_INPROC_SERVER, IID_IAudioMultiMediaDevice, &p), S_OK);
    device_ = static_cast<IAudioMultiMediaDevice*>(p);
    EXPECT_EQ(device_->DeviceNumSet(0xFFFFFFFFu), S_OK);
    ASSERT_EQ(device_->QueryInterface(IID_IAudio, &p), S_OK);
    audio_ = static_cast<IAudio*>(p);
    ASSERT_EQ(device_->QueryInterface(IID_IAudioDest, &p), S_OK);
    dest_ = static_cast<IAudioDest*>(p);
    ASSERT_EQ(device_->QueryInterface(IID_IAudioPrlSetup, &p), S_OK);
    setup_ = static_cast<IAudioPrlSetup*>(p);
  }
  void TearDown() override {
    ReleaseAll();
    Loop::current()->runUntilIdle();
    CoUninitialize();
  }
  void ReleaseAll() {
    for (IUnknown** p : {reinterpret_cast<IUnknown**>(&setup_), reinterpret_cast<IUnknown**>(&dest_),
                         reinterpret_cast<IUnknown**>(&audio_), reinterpret_cast<IUnknown**>(&device_)}) {
      if (*p) (*p)->Release();
      *p = nullptr;
    }
  }

  // Claims, starts, gives the samples in blocks with a mark after each, and
  // unclaims; then waits for the stop that ends the stretch.
  std::string Speak(const std::vector<int16_t>& samples, size_t block) {
    EXPECT_EQ(audio_->PassNotify(&sink_, IID_IAudioDestNotifySink), S_OK);
    EXPECT_EQ(audio_->Claim(), S_OK);
    EXPECT_EQ(audio_->Start(), S_OK);
    DWORD mark = 1;
    for (size_t at = 0; at < samples.size(); at += block) {
      const size_t n = std::min(block, samples.size() - at);
      DWORD free = 0;
      // A real-time device frees space as it plays.
      EXPECT_TRUE(
          Loop::current()->runUntil([&] { return dest_->FreeSpace(&free, nullptr) == S_OK && free >= n * 2; }, 10000));
      EXPECT_EQ(dest_->DataSet(samples.data() + at, static_cast<DWORD>(n * 2)), S_OK);
      EXPECT_EQ(dest_->BookMark(mark++), S_OK);
    }
    EXPECT_EQ(audio_->UnClaim(), S_OK);
    EXPECT_TRUE(Loop::current()->runUntil([&] { return sink_.Has("stop1"); }, 10000));
    return WithoutFreeSpace(sink_.Take());
  }
  // FreeSpace notifications come as the device takes data; the rest is kept.
  static std::string WithoutFreeSpace(const std::string& words) {
    std::istringstream in(words);
    std::string w, kept;
    while (in >> w)
      if (w != "free") kept += (kept.empty() ? "" : " ") + w;
    return kept;
  }

  ScratchDir dir_;
  RecordingSink sink_;
  IAudioMultiMediaDevice* device_ = nullptr;
  IAudio* audio_ = nullptr;
  IAudioDest* dest_ = nullptr;
  IAudioPrlSetup* setup_ = nullptr;
};

// The same sequences on every back end: what each posts (FreeSpace left
// out: a real-time device frees space at its own pace), and the position.
struct DeviceScript {
  const char* script;
  const char* notifications;
  QWORD position;
};

const DeviceScript kDeviceScripts[] = {
    {"claim start data 3200 mark 1 data 3200 mark 2 unclaim wait stop1", "start mark1 mark2 stop1", 6400},
    {"claim start data 3200 wait start flush wait stop3", "start stop3", 3200},
    {"claim start data 3200 wait start stop wait stop2 flush unclaim", "start stop2", 3200},
    {"stop flush unclaim", "", 0},
    {"claim data 3200 mark 1 start unclaim wait stop1", "start mark1 stop1", 3200},
};

enum class BackEnd { Wav, PacedWav, AlsaNull };

std::string ScriptName(const ::testing::TestParamInfo<std::tuple<BackEnd, DeviceScript>>& info) {
  const char* names[] = {"Wav", "PacedWav", "AlsaNull"};
  return std::string(names[static_cast<int>(std::get<0>(info.param))]) + "_" +
         std::to_string(info.index % std::size(kDeviceScripts));
}

class AudioDeviceScript : public AudioDevice,
                          public ::testing::WithParamInterface<std::tuple<BackEnd, DeviceScript>> {};

TEST_P(AudioDeviceScript, PostsOneStretchPerStartAndStop) {
  const auto& [backEnd, c] = GetParam();
  if (backEnd == BackEnd::AlsaNull)
    ASSERT_EQ(setup_->OutputToPcm("null"), S_OK);
  else
    ASSERT_EQ(setup_->OutputToFile((dir_ / "out.wav").c_str(), backEnd == BackEnd::PacedWav), S_OK);
  ASSERT_EQ(audio_->PassNotify(&sink_, IID_IAudioDestNotifySink), S_OK);
  std::istringstream in(c.script);
  std::string op;
  const std::vector<int16_t> samples = Ramp(8000);
  while (in >> op) {
    if (op == "claim") {
      EXPECT_EQ(audio_->Claim(), S_OK);
    } else if (op == "start") {
      EXPECT_EQ(audio_->Start(), S_OK);
    } else if (op == "stop") {
      EXPECT_EQ(audio_->Stop(), S_OK);
    } else if (op == "flush") {
      EXPECT_EQ(audio_->Flush(), S_OK);
    } else if (op == "unclaim") {
      EXPECT_EQ(audio_->UnClaim(), S_OK);
    } else if (op == "wait") {
      std::string word;
      in >> word;
      EXPECT_TRUE(Loop::current()->runUntil([&] { return sink_.Has(word); }, 10000)) << word;
    } else {
      DWORD n = 0;
      in >> n;
      const HRESULT hr = op == "data" ? dest_->DataSet(samples.data(), n) : dest_->BookMark(n);
      EXPECT_EQ(hr, S_OK) << op;
    }
  }
  Loop::current()->runUntilIdle();
  EXPECT_EQ(WithoutFreeSpace(sink_.Take()), c.notifications);
  QWORD position = 0;
  EXPECT_EQ(audio_->PosnGet(&position), S_OK);
  EXPECT_EQ(position, c.position);
  EXPECT_EQ(audio_->PassNotify(nullptr, IID_IAudioDestNotifySink), S_OK);
}

INSTANTIATE_TEST_SUITE_P(BackEnds, AudioDeviceScript,
                         ::testing::Combine(::testing::Values(BackEnd::Wav, BackEnd::PacedWav, BackEnd::AlsaNull),
                                            ::testing::ValuesIn(kDeviceScripts)),
                         ScriptName);

TEST_F(AudioDevice, WavFileHoldsExactlyTheBytesGiven) {
  for (bool paced : {false, true}) {
    SCOPED_TRACE(paced ? "paced" : "as fast as written");
    const std::string path = dir_ / (paced ? "paced.wav" : "fast.wav");
    if (paced) {
      TearDown();
      SetUp();
    }
    ASSERT_EQ(setup_->RateSet(22050), S_OK);
    ASSERT_EQ(setup_->OutputToFile(path.c_str(), paced ? TRUE : FALSE), S_OK);
    const std::vector<int16_t> samples = Ramp(2205);  // 0.1 s
    const auto begun = std::chrono::steady_clock::now();
    EXPECT_EQ(Speak(samples, 1000), "start mark1 mark2 mark3 stop1");
    if (paced) {
      EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(60));
    }
    QWORD position = 0;
    EXPECT_EQ(audio_->PosnGet(&position), S_OK);
    EXPECT_EQ(position, samples.size() * 2);
    std::vector<int16_t> back;
    DWORD rate = 0;
    std::string error;
    ReleaseAll();  // the file closes with the destination
    ASSERT_TRUE(WavReadFile(path, &back, &rate, &error)) << error;
    EXPECT_EQ(rate, 22050u);
    EXPECT_EQ(back, samples);
  }
}

TEST_F(AudioDevice, SetupIsRefusedOnceASinkWasPassed) {
  EXPECT_EQ(setup_->RateSet(12000), E_INVALIDARG);
  EXPECT_EQ(setup_->OutputToFile("", FALSE), E_INVALIDARG);
  ASSERT_EQ(audio_->PassNotify(&sink_, IID_IAudioDestNotifySink), S_OK);
  EXPECT_EQ(setup_->RateSet(8000), E_UNEXPECTED);
  EXPECT_EQ(setup_->OutputToPcm("null"), E_UNEXPECTED);
  EXPECT_EQ(setup_->OutputToFile((dir_ / "late.wav").c_str(), FALSE), E_UNEXPECTED);
  EXPECT_EQ(audio_->PassNotify(nullptr, IID_IAudioDestNotifySink), S_OK);
}

TEST_F(AudioDevice, AlsaNullPcmPlaysAndDrains) {
  ASSERT_EQ(setup_->OutputToPcm("null"), S_OK);
  const std::vector<int16_t> samples = Ramp(3200);  // 0.2 s at 16000
  EXPECT_EQ(Speak(samples, 1600), "start mark1 mark2 stop1");
  QWORD position = 0;
  EXPECT_EQ(audio_->PosnGet(&position), S_OK);
  EXPECT_EQ(position, samples.size() * 2);
  // A second stretch on the same destination.
  EXPECT_EQ(Speak(samples, 3200), "start mark1 stop1");
}

TEST_F(AudioDevice, AlsaPcmThatCannotOpenFailsClaimCleanly) {
  ASSERT_EQ(setup_->OutputToPcm("prl470_no_such_pcm"), S_OK);
  ASSERT_EQ(audio_->PassNotify(&sink_, IID_IAudioDestNotifySink), S_OK);
  EXPECT_EQ(audio_->Claim(), E_FAIL);
  const std::vector<int16_t> samples = Ramp(100);
  EXPECT_EQ(dest_->DataSet(samples.data(), 200), S_OK);
  EXPECT_EQ(audio_->Start(), S_OK);
  EXPECT_EQ(audio_->Claim(), E_FAIL);
  EXPECT_EQ(audio_->UnClaim(), S_OK);  // nothing claimed: nothing to do
  Loop::current()->runUntilIdle();
  EXPECT_EQ(sink_.Take(), "");
  QWORD position = 1;
  EXPECT_EQ(audio_->PosnGet(&position), S_OK);
  EXPECT_EQ(position, 0u);
}

TEST_F(AudioDevice, AlsaReleaseWhilePlayingDeliversNothingMore) {
  ASSERT_EQ(setup_->OutputToPcm("null"), S_OK);
  ASSERT_EQ(audio_->PassNotify(&sink_, IID_IAudioDestNotifySink), S_OK);
  ASSERT_EQ(audio_->Claim(), S_OK);
  ASSERT_EQ(audio_->Start(), S_OK);
  const std::vector<int16_t> samples = Ramp(16000);
  ASSERT_EQ(dest_->DataSet(samples.data(), 32000), S_OK);
  EXPECT_TRUE(Loop::current()->runUntil([&] { return sink_.Has("start"); }, 10000));
  ReleaseAll();  // the thread is still playing and posting
  sink_.Take();
  Loop::current()->runUntilIdle();
  EXPECT_EQ(sink_.Take(), "");
  EXPECT_EQ(sink_.refs, 1u);
}

TEST_F(AudioDevice, AlsaThreadOutlivingTheLoopPostsNothing) {
  ASSERT_EQ(setup_->OutputToPcm("null"), S_OK);
  ASSERT_EQ(audio_->PassNotify(&sink_, IID_IAudioDestNotifySink), S_OK);
  ASSERT_EQ(audio_->Claim(), S_OK);
  ASSERT_EQ(audio_->Start(), S_OK);
  CoUninitialize();  // the loop ends; then the thread plays and posts
  const std::vector<int16_t> samples = Ramp(32000);
  ASSERT_EQ(dest_->DataSet(samples.data(), 64000), S_OK);
  ASSERT_EQ(audio_->UnClaim(), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ReleaseAll();
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  Loop::current()->runUntilIdle();
  EXPECT_EQ(sink_.Take(), "");
  EXPECT_EQ(sink_.refs, 1u);
}

// A WAV file that cannot be written (here: the process may write no file
// beyond 8 KiB) makes DataSet fail: at once when the file is written as the
// data comes, at the latest with the next DataSet when it is paced; a flush
// lets the destination take data again.
TEST_F(AudioDevice, AWavFileThatCannotBeWrittenFailsDataSet) {
  for (bool paced : {false, true}) {
    SCOPED_TRACE(paced ? "paced" : "as fast as written");
    ASSERT_EQ(setup_->OutputToFile((dir_ / (paced ? "paced.wav" : "fast.wav")).c_str(), paced ? TRUE : FALSE), S_OK);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{8192, 8192};
      setrlimit(RLIMIT_FSIZE, &limit);
      if (audio_->Claim() != S_OK || audio_->Start() != S_OK) _exit(2);
      const std::vector<int16_t> samples = Ramp(4000);
      HRESULT hr = S_OK;
      // Paced: 0.25 s a block, so the writes fail within a few blocks.
      for (int i = 0; i < 40 && SUCCEEDED(hr); ++i) {
        DWORD free = 0;
        while (dest_->FreeSpace(&free, nullptr) == S_OK && free < 8000) usleep(1000);
        hr = dest_->DataSet(samples.data(), 8000);
        if (!paced && i == 1 && SUCCEEDED(hr)) _exit(3);  // the second block crosses the limit
      }
      if (SUCCEEDED(hr)) _exit(4);
      if (audio_->Flush() != S_OK || dest_->DataSet(samples.data(), 2) != S_OK) _exit(5);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    TearDown();
    SetUp();
  }
}

// A device that plays in real time and reports what it still holds: the
// test decides how much it has played.
class HeldOutput final : public AudioOutput {
 public:
  explicit HeldOutput(std::atomic<size_t>* played) : played_(played) {}
  bool Open(DWORD, std::string*) override { return true; }
  bool Write(const int16_t*, size_t count) override {
    written += count;
    return true;
  }
  size_t Delay() override { return written - std::min<size_t>(*played_, written); }
  bool Playing() override { return Delay() > 0; }
  void Close() override {}
  bool RealTime() const override { return true; }
  std::atomic<size_t> written{0};

 private:
  std::atomic<size_t>* played_;
};

// The position and the bookmarks of a real-time device follow what it has
// played, not what it was given: a mark is reported once the device has
// played up to it.
TEST_F(AudioDevice, PositionAndMarksFollowWhatTheDeviceHasPlayed) {
  std::atomic<size_t> played{0};
  auto output = std::make_unique<HeldOutput>(&played);
  HeldOutput* device = output.get();
  IAudio* audio = AudioDestCreateOnOutput(std::move(output));
  void* p = nullptr;
  ASSERT_EQ(audio->QueryInterface(IID_IAudioDest, &p), S_OK);
  auto* dest = static_cast<IAudioDest*>(p);
  ASSERT_EQ(audio->PassNotify(&sink_, IID_IAudioDestNotifySink), S_OK);
  ASSERT_EQ(audio->Claim(), S_OK);
  ASSERT_EQ(audio->Start(), S_OK);
  const std::vector<int16_t> samples = Ramp(1600);
  ASSERT_EQ(dest->DataSet(samples.data(), 3200), S_OK);
  ASSERT_EQ(dest->BookMark(1), S_OK);
  ASSERT_EQ(dest->DataSet(samples.data(), 3200), S_OK);
  ASSERT_EQ(dest->BookMark(2), S_OK);
  const auto position = [&] {
    QWORD at = 0;
    EXPECT_EQ(audio->PosnGet(&at), S_OK);
    return at;
  };
  ASSERT_TRUE(Loop::current()->runUntil([&] { return device->written == 3200; }, 10000));
  Loop::current()->runUntil([] { return false; }, 50);
  EXPECT_EQ(WithoutFreeSpace(sink_.Take()), "start");
  EXPECT_EQ(position(), 0u);

  played = 1600;
  EXPECT_TRUE(Loop::current()->runUntil([&] { return sink_.Has("mark1"); }, 10000));
  EXPECT_EQ(position(), 3200u);
  EXPECT_EQ(WithoutFreeSpace(sink_.Take()), "mark1");

  played = 3200;
  EXPECT_EQ(audio->UnClaim(), S_OK);
  EXPECT_TRUE(Loop::current()->runUntil([&] { return sink_.Has("stop1"); }, 10000));
  EXPECT_EQ(WithoutFreeSpace(sink_.Take()), "mark2 stop1");
  EXPECT_EQ(position(), 6400u);
  EXPECT_EQ(audio->PassNotify(nullptr, IID_IAudioDestNotifySink), S_OK);
  dest->Release();
  audio->Release();
}

}  // namespace
