// The core driver against the synthesis core alone (CoreSpeaker), on the
// compiled fixture language at 16000 samples per second: the time from
// TextData to the first block of samples, and samples per second of a whole
// text, once through the driver's pump steps and once straight through the
// core.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ccore.h"
#include "coresinks.h"
#include "corespeak.h"
#include "items.h"
#include "resmgr.h"
#include "resources.h"

namespace {

constexpr DWORD kRate = 16000;
constexpr DWORD kRequest = 1600;  // samples per block (100 ms)

const char *const kText =
    "moon note sea test, sea moon note; test note moon sea: note sea test moon, "
    "test \\mrk=1\\ moon note sea! moon sea test note, note test moon sea; sea note moon test";

class Audio : public ICoreAudio {
 public:
  BOOL SetTTSDevice(CCore *) override { return TRUE; }
  BOOL WaveFormatGet(CoreWaveFormat &f) override {
    f = {kWaveFormatPcm, 1, kRate, 16};
    return TRUE;
  }
  BOOL WaveFormatSet(DWORD) override { return TRUE; }
  BOOL IsHalving() override { return FALSE; }
  BOOL IsIdle() override { return TRUE; }
  DWORD LevelGet() override { return 0; }
  BOOL LevelSet(DWORD) override { return TRUE; }
  QWORD PosnGet() override { return 0; }
  HRESULT AudioStart() override { return S_OK; }
  HRESULT Pause() override { return S_OK; }
  HRESULT Resume() override { return S_OK; }
  HRESULT Reset() override { return S_OK; }
};

class Engine : public ICoreEngine {
 public:
  BOOL ResetVoice() override { return TRUE; }
  BOOL SwitchMode(int32_t) override { return FALSE; }
  int32_t GetModeIndex() override { return 0; }
  int32_t FindModeByLanguage(const char *, const char *) override { return 0; }
  int32_t FindModeBySpeaker(const char *) override { return -1; }
  LANGID GetModeLanguageID(int32_t) override { return 0; }
  LANGID LanguageIDFromName(const char *, const char *) override { return 0; }
  BOOL LookupUserWord(const char *, char *, int32_t) override { return FALSE; }
  BOOL TranslateWord(const char *, char *) override { return FALSE; }
};

// The driver opened on the fixture language, with one sample block.
struct Driver {
  Driver() : block(0, nullptr, nullptr, 2, 32000), core(&engine) {
    mode.pLang = &lang;
    mode.Pitch = 50;
    mode.Dynamic = 50;
    ok = lang.Load(PRL_FIXTURE_LANG_RUNS) && core.Open(&audio, &mode);
  }

  // One pump step of the audio output: false when all text has been spoken.
  bool Step(size_t &samples) {
    switch (state) {
      case 3:
        if (!core.NYXCalculate()) return false;
        state = 0;
        return true;
      case 0:
        state = core.NextItem() == CCore::kNextStarted ? 2 : 3;
        return true;
      default:
        block.SetRequest(kRequest);
        if (!core.Generate(&block, kRequest)) {
          state = 0;
          return true;
        }
        samples += block.GetCount();
        block.DeleteEvents();
        return true;
    }
  }

  CTTSLangResource lang;
  ModeInstance mode{};
  Audio audio;
  Engine engine;
  CSampleItem block;
  CCore core;
  int state = 3;
  bool ok = false;
};

void BM_DriverFirstBlock(benchmark::State &state) {
  Driver d;
  if (!d.ok) {
    state.SkipWithError("cannot open the driver on the fixture language");
    return;
  }
  for (auto _ : state) {
    d.core.TextData(kText, CTextItem::kTagged, nullptr);
    d.state = 3;
    size_t samples = 0;
    while (samples == 0 && d.Step(samples)) {
    }
    benchmark::DoNotOptimize(samples);
    state.PauseTiming();
    d.core.Purge();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DriverFirstBlock)->Unit(benchmark::kMicrosecond);

void BM_DriverWholeText(benchmark::State &state) {
  Driver d;
  if (!d.ok) {
    state.SkipWithError("cannot open the driver on the fixture language");
    return;
  }
  size_t total = 0;
  for (auto _ : state) {
    d.core.TextData(kText, CTextItem::kTagged, nullptr);
    d.state = 3;
    size_t samples = 0;
    while (d.Step(samples)) {
    }
    total += samples;
  }
  state.SetItemsProcessed(static_cast<int64_t>(total));
  state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(total) / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DriverWholeText)->Unit(benchmark::kMillisecond);

// The same text fed straight to the core: a text context, an output context
// and the synthesizer, with no queues, events or tags.
void BM_CoreAloneWholeText(benchmark::State &state) {
  CoreSpeaker speaker;
  std::string error;
  if (!speaker.OpenFile(PRL_FIXTURE_LANG_RUNS, kRate, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // The tag is the driver's business; the core alone speaks the words.
  std::string text = kText;
  text.erase(text.find("\\mrk=1\\"), 7);
  size_t total = 0;
  for (auto _ : state) {
    std::vector<int16_t> samples;
    speaker.Speak(text, &samples);
    total += samples.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(total));
  state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(total) / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CoreAloneWholeText)->Unit(benchmark::kMillisecond);

}  // namespace
