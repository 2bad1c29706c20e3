// The engine object with the American English voice, as a client uses it:
// the time from TextData to the first block written to the destination
// (the scripted fake destination), and the real-time factor of speaking a
// paragraph into a WAV file, what prl-say does (seconds of work per second
// of speech, as the counter "rtf").
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine.h"
#include "loop/loop.h"
#include "modetable.h"
#include "registry/registry.h"
#include "resmgr.h"
#include "speech/audiodest.h"

namespace {

namespace fs = std::filesystem;

const char *const kParagraph =
    "The quick brown fox jumps over the lazy dog. It was a bright cold day in April, and the clocks "
    "were striking thirteen. Call me Ishmael. Some years ago, never mind how long precisely, having "
    "little or no money in my purse, I thought I would sail about a little and see the watery part of "
    "the world.";

// A scratch machine store with the American English mode, for the process.
struct Store {
  Store() {
    dir = fs::temp_directory_path() / ("prl-bench-engine-" + std::to_string(getpid()));
    fs::create_directories(dir);
    setenv("PRL470_MACHINE_REG", (dir / "machine.reg").c_str(), 1);
    setenv("PRL470_USER_REG", (dir / "user.reg").c_str(), 1);
    std::ifstream in(PRL_ENUS_REG, std::ios::binary);
    const std::string reg(std::istreambuf_iterator<char>(in), {});
    RegImportText(reg, "en-us.reg");
    const std::string dirValue =
        "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Kestrel-Parlora AB\\Parlora 470]\n"
        "\"LanguageDir\"=\"" +
        fs::path(PRL_ENUS_LANG).parent_path().string() + "/\"\n";
    RegImportText(dirValue, "dir.reg");
    modes.Init();
  }
  ~Store() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
  CModeTable modes;
  CTTSResourceManager resources;
};

Store &TheStore() {
  static Store store;
  return store;
}

class Sink final : public ITTSBufNotifySink {
 public:
  HRESULT QueryInterface(REFIID iid, void **object) override {
    *object = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_ITTSBufNotifySink)) return E_NOINTERFACE;
    *object = static_cast<ITTSBufNotifySink *>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT TextDataDone(QWORD, DWORD) override {
    done = true;
    return S_OK;
  }
  HRESULT TextDataStarted(QWORD) override { return S_OK; }
  HRESULT BookMark(QWORD, DWORD) override { return S_OK; }
  HRESULT WordPosition(QWORD, DWORD) override { return S_OK; }
  bool done = false;
};

HRESULT Speak(CEngine &engine, const char *text, Sink *sink) {
  SDATA data{const_cast<char *>(text), static_cast<DWORD>(strlen(text) + 1)};
  return engine.TextDataA(CHARSET_TEXT, 0, data, sink, IID_ITTSBufNotifySink);
}

void BM_EngineTextDataToFirstDataSet(benchmark::State &state) {
  Store &store = TheStore();
  Loop loop(Loop::Clock::Fake);
  LoopScope scope(loop);
  IAudioFake *fake = AudioFakeCreate();
  auto *engine = new CEngine(&store.modes, &store.resources);
  if (FAILED(engine->Init(0, fake))) {
    state.SkipWithError("the engine cannot be made");
    delete engine;
    fake->Release();
    return;
  }
  engine->AddRef();
  std::chrono::steady_clock::time_point first{};
  bool seen = false;
  fake->Hook("DataSet", [&] {
    if (!seen) first = std::chrono::steady_clock::now();
    seen = true;
  });
  for (auto _ : state) {
    seen = false;
    const auto start = std::chrono::steady_clock::now();
    Speak(*engine, kParagraph, nullptr);
    if (!seen) first = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(first - start).count());
    engine->AudioReset();
    loop.runUntilIdle();
  }
  engine->Release();
  loop.runUntilIdle();
  fake->Release();
}
BENCHMARK(BM_EngineTextDataToFirstDataSet)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EngineParagraphToWav(benchmark::State &state) {
  Store &store = TheStore();
  double audioSeconds = 0, workSeconds = 0;
  int n = 0;
  for (auto _ : state) {
    Loop loop;
    LoopScope scope(loop);
    IAudioFake *none = nullptr;
    (void)none;
    void *p = nullptr;
    if (FAILED(AudioDestGetClassObject(CLSID_MMAudioDest, IID_IClassFactory, &p))) {
      state.SkipWithError("no audio destination");
      return;
    }
    auto *factory = static_cast<IClassFactory *>(p);
    factory->CreateInstance(nullptr, IID_IUnknown, &p);
    factory->Release();
    auto *audio = static_cast<IUnknown *>(p);
    audio->QueryInterface(IID_IAudioPrlSetup, &p);
    const std::string wav = (store.dir / "out.wav").string();
    static_cast<IAudioPrlSetup *>(p)->OutputToFile(wav.c_str(), FALSE);
    static_cast<IAudioPrlSetup *>(p)->Release();
    const auto start = std::chrono::steady_clock::now();
    auto *engine = new CEngine(&store.modes, &store.resources);
    if (FAILED(engine->Init(0, audio))) {
      state.SkipWithError("the engine cannot be made");
      delete engine;
      audio->Release();
      return;
    }
    engine->AddRef();
    Sink sink;
    Speak(*engine, kParagraph, &sink);
    loop.runUntil([&] { return sink.done && engine->AudioDev()->IsIdle(); }, 60000);
    const QWORD bytes = engine->AudioDev()->PosnGet();
    engine->Release();
    audio->Release();
    workSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    audioSeconds += static_cast<double>(bytes) / 2.0 / 16000.0;
    ++n;
  }
  state.counters["rtf"] = audioSeconds > 0 ? workSeconds / audioSeconds : 0;
  state.counters["speech_s"] = n ? audioSeconds / n : 0;
}
BENCHMARK(BM_EngineParagraphToWav)->Unit(benchmark::kMillisecond);

}  // namespace
