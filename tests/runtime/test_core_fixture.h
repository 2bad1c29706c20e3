// Test helpers for the core driver: small fakes of the objects around it
// (audio output, engine object, tag sink, client buffer sinks), modes built
// from the compiled fixture language, and a synchronous pump that runs the
// driver's steps the way the audio output does and records every sample and
// every event it places.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ccore.h"
#include "core_alloc.h"
#include "coresinks.h"
#include "items.h"
#include "resmgr.h"
#include "resources.h"
#include "runtime_fixture.h"

namespace core_test {

// ---- fakes ----

class FakeAudio : public ICoreAudio {
 public:
  BOOL SetTTSDevice(CCore *d) override {
    driver = d;
    return acceptDevice;
  }
  BOOL WaveFormatGet(CoreWaveFormat &f) override {
    if (!hasFormat) return FALSE;
    f = format;
    return TRUE;
  }
  BOOL WaveFormatSet(DWORD rate) override {
    setRates.push_back(rate);
    halving = rate == 8000 || rate == 11025;
    for (DWORD refused : refusedRates) {
      if (refused == rate) return FALSE;
    }
    return TRUE;
  }
  BOOL IsHalving() override { return halving; }
  BOOL IsIdle() override { return idle; }
  DWORD LevelGet() override { return level; }
  BOOL LevelSet(DWORD l) override {
    levelsSet.push_back(l);
    if (!acceptLevel) return FALSE;
    level = l;
    return TRUE;
  }
  QWORD PosnGet() override { return position; }
  HRESULT AudioStart() override {
    ++starts;
    if (onStart) onStart();
    return startResult;
  }
  HRESULT Pause() override { return S_OK; }
  HRESULT Resume() override { return S_OK; }
  HRESULT Reset() override {
    ++resets;
    return S_OK;
  }

  CCore *driver = nullptr;
  bool acceptDevice = true;
  bool hasFormat = true;
  CoreWaveFormat format{kWaveFormatPcm, 1, 16000, 16};
  std::vector<DWORD> setRates;
  std::vector<DWORD> refusedRates;
  bool halving = false;
  bool idle = true;
  DWORD level = 0;
  bool acceptLevel = true;
  std::vector<DWORD> levelsSet;
  QWORD position = 0;
  HRESULT startResult = S_OK;
  std::function<void()> onStart;
  int starts = 0;
  int resets = 0;
};

class FakeTagSink : public ITagNotifySink {
 public:
  HRESULT PitchChanged(WORD v) override {
    calls.push_back("pitch " + std::to_string(v));
    return S_OK;
  }
  HRESULT SpeedChanged(WORD v) override {
    calls.push_back("speed " + std::to_string(v));
    return S_OK;
  }
  HRESULT VolumeChanged(WORD v) override {
    calls.push_back("volume " + std::to_string(v));
    return S_OK;
  }
  std::vector<std::string> calls;
};

// One notification a buffer sink received.
struct Note {
  std::string kind;  // "started", "done", "bookmark", "word"
  QWORD position;
  DWORD value;
};

// A client's buffer-sink holder: answers IID_ITTSBufNotifySink with itself
// and records what it is told. Lives on the test's stack; the count only
// checks that every reference taken is given back.
class FakeBufSink : public ICoreBufSink {
 public:
  HRESULT QueryInterface(REFIID iid, void **object) override {
    *object = nullptr;
    if (iid == IID_ITTSBufNotifySink || iid == IID_IUnknown) {
      *object = static_cast<ICoreBufSink *>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  int32_t OnTextDataStarted(QWORD p) override { return Record("started", p, 0); }
  int32_t OnTextDataDone(QWORD p, DWORD f) override { return Record("done", p, f); }
  int32_t OnBookMark(QWORD p, DWORD m) override { return Record("bookmark", p, m); }
  int32_t OnWordPosition(QWORD p, DWORD o) override { return Record("word", p, o); }

  // Events placed by a pump on one thread and a purge's TextDataDone on
  // another may arrive together.
  int32_t Record(const char *kind, QWORD p, DWORD v) {
    Note note{kind, p, v};
    {
      std::lock_guard<std::mutex> hold(lock);
      notes.push_back(note);
    }
    if (onNote) onNote(note);
    return 0;
  }
  std::vector<std::string> Kinds() const {
    std::vector<std::string> k;
    for (const Note &n : notes) k.push_back(n.kind);
    return k;
  }

  std::atomic<ULONG> refs{0};
  std::mutex lock;
  std::vector<Note> notes;
  std::function<void(const Note &)> onNote;
};

// The modes of the fake engine: compiled fixture language files with voice
// values of their own.
struct Mode {
  std::unique_ptr<CTTSLangResource> lang;
  ModeInstance instance{};
  LANGID language = 9;
  std::string name;
};

inline std::unique_ptr<Mode> MakeMode(const char *path, int32_t formant, const std::string &name, LANGID language) {
  auto mode = std::make_unique<Mode>();
  mode->lang = std::make_unique<CTTSLangResource>();
  EXPECT_TRUE(mode->lang->Load(path)) << path;
  mode->instance.pLang = mode->lang.get();
  mode->instance.FormantNo = formant;
  mode->instance.Pitch = 50;
  mode->instance.Dynamic = 50;
  mode->instance.Aspiration = 0;
  mode->instance.Speed = 50;
  mode->instance.ReadMode = 3;
  mode->instance.Pause = 1;
  mode->language = language;
  mode->name = name;
  return mode;
}

class FakeEngine : public ICoreEngine {
 public:
  BOOL ResetVoice() override {
    ++voiceResets;
    return TRUE;
  }
  BOOL SwitchMode(int32_t index) override {
    switched.push_back(index);
    if (index < 0 || index >= static_cast<int32_t>(modes.size()) || !driver) return FALSE;
    if (!driver->SetMode(&modes[index]->instance)) return FALSE;
    current = index;
    return TRUE;
  }
  int32_t GetModeIndex() override { return current; }
  int32_t FindModeByLanguage(const char *, const char *) override {
    // Like the mode table: the nearest mode, whatever the language.
    return modes.empty() ? -1 : nearest;
  }
  int32_t FindModeBySpeaker(const char *speaker) override {
    for (size_t i = 0; i < modes.size(); ++i) {
      if (speaker && *speaker && modes[i]->name.find(speaker) != std::string::npos) return static_cast<int32_t>(i);
    }
    return -1;
  }
  LANGID GetModeLanguageID(int32_t index) override {
    return index >= 0 && index < static_cast<int32_t>(modes.size()) ? modes[index]->language : 0;
  }
  LANGID LanguageIDFromName(const char *language, const char *) override {
    auto it = languageIds.find(language ? language : "");
    return it == languageIds.end() ? 0 : it->second;
  }
  BOOL LookupUserWord(const char *word, char *out, int32_t size) override {
    ++lookups;
    auto it = lexicon.find(word);
    if (it == lexicon.end()) return FALSE;
    std::memset(out, 0, static_cast<size_t>(size));
    std::strncpy(out, it->second.c_str(), static_cast<size_t>(size - 1));
    return TRUE;
  }
  BOOL TranslateWord(const char *symbol, char *out) override {
    auto it = symbols.find(symbol);
    if (it == symbols.end()) return FALSE;
    std::strncpy(out, it->second.c_str(), kSymbolTextSize - 1);
    return TRUE;
  }

  CCore *driver = nullptr;
  std::vector<std::unique_ptr<Mode>> modes;
  int32_t current = 0;
  int32_t nearest = 0;
  std::map<std::string, LANGID> languageIds{{"english", 2057}, {"danish", 6}};
  std::map<std::string, std::string> lexicon;
  std::map<std::string, std::string> symbols;
  std::vector<int32_t> switched;
  int voiceResets = 0;
  int lookups = 0;
};

// ---- the pump ----

// An event as the pump found it in a block.
struct Placed {
  DWORD kind;
  LONG value;
  QWORD position;     // what the driver set
  QWORD streamIndex;  // samples of the stream before the block's cut
};

struct PumpOutput {
  std::vector<int16_t> samples;
  std::vector<Placed> events;
  std::vector<size_t> blockStarts;  // stream index of every block
  int generateCalls = 0;
};

// Runs the driver's steps like the audio output's pump, with a request of
// `request` samples per block, until all text has been spoken or `maxBlocks`
// blocks were made; delivers each placed event at once. Returns false when
// it stopped on the block limit.
class Pump {
 public:
  explicit Pump(CCore &core, DWORD request = 1600)
      : m_core(core), m_request(request), m_block(0, nullptr, nullptr, 2, 32000) {}

  bool Run(PumpOutput &out, int maxBlocks = 100000) {
    for (int guard = 0; guard < 1000000; ++guard) {
      switch (m_state) {
        case 3:
          if (!m_core.NYXCalculate()) {
            m_state = 3;
            return true;
          }
          m_state = 0;
          break;
        case 0:
          m_state = m_core.NextItem() == CCore::kNextStarted ? 2 : 3;
          break;
        default:
          if (maxBlocks-- <= 0) return false;
          if (!Block(out)) m_state = 0;
          break;
      }
    }
    ADD_FAILURE() << "the pump did not end";
    return false;
  }

  // One block: false when nothing was produced.
  bool Block(PumpOutput &out) {
    m_block.SetRequest(m_request);
    ++out.generateCalls;
    if (!m_core.Generate(&m_block, m_request)) return false;
    const size_t start = out.samples.size();
    out.blockStarts.push_back(start);
    out.samples.insert(out.samples.end(), m_block.GetSamples(), m_block.GetSamples() + m_block.GetCount());
    while (CBufEvent *event = m_block.RemoveEvent()) {
      out.events.push_back(
          {event->GetKind(), event->GetValue(), event->GetPosition(), start + static_cast<QWORD>(event->GetMarker())});
      CCore::DispatchAudioEvent(event);
      delete event;
    }
    return true;
  }

  int state() const { return m_state; }

 private:
  CCore &m_core;
  DWORD m_request;
  CSampleItem m_block;
  int m_state = 3;
};

// Queues a text on the driver and pumps it to the end.
inline PumpOutput SpeakOn(CCore &driver, FakeBufSink &sink, const char *text, DWORD flags, DWORD request) {
  EXPECT_EQ(driver.TextData(text, flags, &sink), S_OK);
  PumpOutput out;
  Pump pump(driver, request);
  EXPECT_TRUE(pump.Run(out));
  return out;
}

// A driver of its own with its own fakes, opened on one of the engine's modes.
class Session {
 public:
  explicit Session(FakeEngine &engine, DWORD rate = 16000, int32_t mode = 0) : driver(&engine) {
    audio.format.samplesPerSec = rate;
    engine.driver = &driver;
    engine.current = mode;
    opened = driver.Open(&audio, &engine.modes[static_cast<size_t>(mode)]->instance);
    driver.SetTagNotifySink(&tags);
  }
  PumpOutput Speak(const char *text, DWORD flags = CTextItem::kTagged, DWORD request = 1600) {
    return SpeakOn(driver, sink, text, flags, request);
  }

  FakeAudio audio;
  FakeBufSink sink;
  FakeTagSink tags;
  CCore driver;
  bool opened = false;
};

// ---- a driver opened on the fixture language ----

class CoreTest : public rtest::TempDirTest {
 protected:
  void SetUp() override {
    rtest::TempDirTest::SetUp();
    test_alloc::reset();
    engine.modes.push_back(MakeMode(PRL_FIXTURE_LANG_RUNS, 0, "Fixture Male", 2057));
    engine.modes.push_back(MakeMode(PRL_FIXTURE_LANG_BLOCK, 1, "Fixture Female", 6));
    core = std::make_unique<CCore>(&engine);
    engine.driver = core.get();
    core->SetTagNotifySink(&tags);
  }
  void TearDown() override {
    core.reset();
    engine.modes.clear();
    rtest::TempDirTest::TearDown();
  }

  // Opens the driver at the audio output's rate.
  void Open(DWORD rate = 16000) {
    audio.format.samplesPerSec = rate;
    ASSERT_TRUE(core->Open(&audio, &engine.modes[0]->instance));
  }

  // Queues a text and pumps it to the end.
  PumpOutput Speak(const char *text, DWORD flags = CTextItem::kTagged, DWORD request = 1600) {
    return SpeakOn(*core, sink, text, flags, request);
  }

  FakeAudio audio;
  FakeEngine engine;
  FakeTagSink tags;
  FakeBufSink sink;
  std::unique_ptr<CCore> core;
};

}  // namespace core_test
