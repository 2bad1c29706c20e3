// End to end: the built engine library registered with prl-regsvr in a
// scratch store with the American English voice, reached through the
// text-to-speech enumerator, speaking tagged text into a WAV file.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "com/com.h"
#include "engine_speak_fixture.h"
#include "installed_voice.h"
#include "loop/loop.h"
#include "registry/registry.h"
#include "speech/audiodest.h"
#include "speech/speechapi.h"
#include "wav/wav.h"

namespace {

using namespace modes_test;
using engine_test::BufSink;
using engine_test::NotifySink;

class SpeakLibrary : public InstalledVoice {
 protected:
  void SetUp() override {
    InstalledVoice::SetUp();
    const std::string command = std::string(PRL_REGSVR) + " register " + PRL_ENGINE_LIBRARY + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  void TearDown() override {
    if (central_) central_->Release();
    if (audio_) audio_->Release();
    InstalledVoice::TearDown();
  }
  void SelectToWav(const std::string& path) {
    void* p = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_TTSEnumerator, nullptr, CLSCTX_INPROC_SERVER, IID_ITTSFindA, &p), S_OK);
    auto* find = static_cast<ITTSFindA*>(p);
    TTSMODEINFOA mode{};
    ASSERT_EQ(find->Find(nullptr, nullptr, &mode), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_MMAudioDest, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), S_OK);
    audio_ = static_cast<IUnknown*>(p);
    ASSERT_EQ(audio_->QueryInterface(IID_IAudioPrlSetup, &p), S_OK);
    static_cast<IAudioPrlSetup*>(p)->OutputToFile(path.c_str(), FALSE);
    static_cast<IAudioPrlSetup*>(p)->Release();
    ASSERT_EQ(find->Select(mode.gModeID, &central_, audio_), S_OK);
    find->Release();
  }
  HRESULT Speak(const char* text, BufSink* sink) {
    SDATA data{const_cast<char*>(text), static_cast<DWORD>(strlen(text) + 1)};
    return central_->TextData(CHARSET_TEXT, TTSDATAFLAG_TAGGED, data, sink, IID_ITTSBufNotifySink);
  }

  IUnknown* audio_ = nullptr;
  ITTSCentralA* central_ = nullptr;
};

TEST_F(SpeakLibrary, TaggedTextToWavWithEventsInPositionOrder) {
  const std::string wav = Path("out.wav");
  SelectToWav(wav);
  NotifySink notify;
  DWORD key = 0;
  ASSERT_EQ(central_->Register(&notify, IID_ITTSNotifySinkA, &key), S_OK);
  BufSink sink;
  ASSERT_EQ(Speak("Good morning \\mrk=3\\to you. The end. \\mrk=4\\", &sink), S_OK);
  ASSERT_TRUE(Loop::current()->runUntil(
      [&] { return sink.Count("done") == 1 && !notify.calls.empty() && notify.calls.back() == "stop"; }, 30000));
  central_->UnRegister(key);

  ASSERT_FALSE(sink.notes.empty());
  EXPECT_EQ(sink.notes.front().kind, "started");
  EXPECT_EQ(sink.notes.back().kind, "done");
  EXPECT_EQ(sink.Count("mark3"), 1);
  EXPECT_EQ(sink.Count("mark4"), 1);  // at the very end of the text
  EXPECT_GE(sink.Count("word"), 5);
  EXPECT_EQ(notify.calls.front(), "start");

  // Release the engine: the file is complete once the destination goes.
  central_->Release();
  central_ = nullptr;
  audio_->Release();
  audio_ = nullptr;
  WavReader reader;
  ASSERT_TRUE(reader.Open(wav));
  std::vector<int16_t> samples(reader.Length());
  ASSERT_EQ(reader.Read(samples.data(), samples.size()), samples.size());
  const QWORD bytes = samples.size() * 2;
  EXPECT_GT(bytes, 16000u);
  QWORD last = 0;
  int loud = 0;
  for (int16_t s : samples) loud += s > 1000 || s < -1000;
  EXPECT_GT(loud, 1000) << "the file holds no speech";
  for (const auto& n : sink.notes) {
    EXPECT_GE(n.position, last) << n.kind;
    EXPECT_LE(n.position, bytes) << n.kind;
    last = n.position;
  }
}

TEST_F(SpeakLibrary, ResetMidTextStopsCleanlyAndTheNextTextSpeaks) {
  SelectToWav(Path("reset.wav"));
  BufSink first;
  int words = 0;
  first.onNote = [&](const std::string& kind) {
    if (kind == "word" && ++words == 2) central_->AudioReset();
  };
  ASSERT_EQ(Speak("One two three four five six seven eight nine ten eleven twelve.", &first), S_OK);
  ASSERT_TRUE(Loop::current()->runUntil([&] { return first.Count("done") == 1; }, 30000));
  EXPECT_LT(first.Count("word"), 12);
  BufSink second;
  ASSERT_EQ(Speak("Still here.", &second), S_OK);
  ASSERT_TRUE(Loop::current()->runUntil([&] { return second.Count("done") == 1; }, 30000));
  EXPECT_EQ(second.notes.front().kind, "started");
  EXPECT_GE(second.Count("word"), 2);
}

}  // namespace
