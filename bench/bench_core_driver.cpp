// The core driver against the synthesis core alone, on the compiled fixture
// language at 16000 samples per second: the time from TextData to the first
// block of samples, and samples per second of a whole text, once through the
// driver's pump steps and once by feeding the core directly.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ccore.h"
#include "coresinks.h"
#include "items.h"
#include "opbatch.h"
#include "opsmooth.h"
#include "resmgr.h"
#include "resources.h"
#include "synt.h"
#include "tpchar.h"
#include "tts.h"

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

// The same text fed straight to the core: a held text context, an output
// context and the synthesizer, with no queues, events or callbacks.
struct CoreAlone {
  CoreAlone() {
    ok = lang.Load(PRL_FIXTURE_LANG_RUNS) && tts_init(&text, CCore::kPoolSize) == 0 &&
         tts_ctrl(text, CMD_RULES, reinterpret_cast<intptr_t>(lang.GetRules())) == 0 && opb_init(text, &output) == 0 &&
         synt_create(&synt, SYNT_TYPE_FORMANT) == SYNT_OK;
    if (!ok) return;
    tts_ctrl(text, CMD_HOLD, 1);
    synt_ctrl(synt, SYNT_FRAME_CB, reinterpret_cast<intptr_t>(&Fetch));
    synt_ctrl(synt, SYNT_USER_DATA, reinterpret_cast<intptr_t>(this));
    synt_ctrl(synt, SYNT_SAMPLE_RATE, kRate);
    buffer.resize(kRequest);
  }
  ~CoreAlone() {
    if (synt) synt_ctrl(synt, SYNT_DESTROY, 0);
    if (output) tts_ctrl(output, CMD_EXIT, 0);
    if (text) tts_ctrl(text, CMD_EXIT, 0);
  }

  static const synt_frame *Fetch(void *user) { return ops_next_frame(static_cast<CoreAlone *>(user)->output); }

  size_t Speak(const std::string &input) {
    size_t samples = 0;
    auto speakPending = [&] {
      opb_batch *batch = nullptr;
      if (opb_save(text, &batch) != 0) return;
      if (opb_load(output, batch) == 0) {
        synt_ctrl(synt, SYNT_FLUSH_FRAME, 0);
        while (int16_t n = synt_generate(synt, buffer.data(), kRequest)) samples += static_cast<size_t>(n);
      }
      opb_free(batch);
    };
    for (size_t i = 0; i <= input.size();) {
      const uint8_t ch = i < input.size() ? static_cast<uint8_t>(input[i]) : CCore::kEndOfText;
      const int16_t answer = tpc_put_char(text, ch);
      if (answer != TPC_WAIT) ++i;
      if (answer != TPC_MORE) speakPending();
    }
    tts_ctrl(text, CMD_RESET, 1);
    return samples;
  }

  CTTSLangResource lang;
  tts_context *text = nullptr;
  tts_context *output = nullptr;
  synt_state *synt = nullptr;
  std::vector<int16_t> buffer;
  bool ok = false;
};

void BM_CoreAloneWholeText(benchmark::State &state) {
  CoreAlone c;
  if (!c.ok) {
    state.SkipWithError("cannot bind the fixture language");
    return;
  }
  // The tag is the driver's business; the core alone speaks the words.
  std::string text = kText;
  text.erase(text.find("\\mrk=1\\"), 7);
  size_t total = 0;
  for (auto _ : state) total += c.Speak(text);
  state.SetItemsProcessed(static_cast<int64_t>(total));
  state.counters["realtime_x"] = benchmark::Counter(static_cast<double>(total) / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CoreAloneWholeText)->Unit(benchmark::kMillisecond);

}  // namespace
