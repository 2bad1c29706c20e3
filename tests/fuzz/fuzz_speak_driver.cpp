// Tagged text through the core driver (CCore) with the American English
// voice, pumped the way the audio output pumps it, with small fakes of the
// objects around the driver. Control tags, in-text index marks and phonetic
// escapes come with the text. Input: the text, or 0xFF, a flags byte (bit 0
// plain text, bit 1 index marks on, bit 2 a phonetic translation first into
// a buffer of 8 times bits 3-7 plus 2 bytes), a two-byte reading mode (high
// byte first), then the text.
//
// Invariants beyond the sanitizers: the speech ends within a length bounded
// by the text (at the slowest speed); event positions never go back and lie
// within the stream; the text is reported started and done once; every
// reference the driver took on the client's sink is given back.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ccore.h"
#include "coresinks.h"
#include "fuzz_util.h"
#include "items.h"
#include "resmgr.h"
#include "resources.h"

namespace {

// Samples per second of the stream, and the most speech a text byte may
// give: 8 s, a spelled letter at the slowest speed with room to spare.
constexpr QWORD kRate = 16000;
constexpr QWORD kSamplesPerByte = 8 * kRate;
constexpr DWORD kRequest = 1600;

class Audio : public ICoreAudio {
 public:
  BOOL SetTTSDevice(CCore *) override { return TRUE; }
  BOOL WaveFormatGet(CoreWaveFormat &f) override {
    f = {kWaveFormatPcm, 1, static_cast<DWORD>(kRate), 16};
    return TRUE;
  }
  BOOL WaveFormatSet(DWORD) override { return TRUE; }
  BOOL IsHalving() override { return FALSE; }
  BOOL IsIdle() override { return TRUE; }
  DWORD LevelGet() override { return level; }
  BOOL LevelSet(DWORD l) override {
    level = l;
    return TRUE;
  }
  QWORD PosnGet() override { return 0; }
  HRESULT AudioStart() override { return S_OK; }
  HRESULT Pause() override { return S_OK; }
  HRESULT Resume() override { return S_OK; }
  HRESULT Reset() override { return S_OK; }
  DWORD level = 0xFFFFFFFF;
};

class TagSink : public ITagNotifySink {
 public:
  HRESULT PitchChanged(WORD) override { return S_OK; }
  HRESULT SpeedChanged(WORD) override { return S_OK; }
  HRESULT VolumeChanged(WORD) override { return S_OK; }
};

class Engine : public ICoreEngine {
 public:
  BOOL ResetVoice() override { return driver->ApplyVoiceParams(mode); }
  BOOL SwitchMode(int32_t index) override { return index == 0 && driver->SetMode(mode); }
  int32_t GetModeIndex() override { return 0; }
  int32_t FindModeByLanguage(const char *, const char *) override { return 0; }
  int32_t FindModeBySpeaker(const char *speaker) override {
    return speaker && std::strstr("Nathan American English", speaker) ? 0 : -1;
  }
  LANGID GetModeLanguageID(int32_t index) override { return index == 0 ? 1033 : 0; }
  LANGID LanguageIDFromName(const char *language, const char *) override {
    return language && std::strcmp(language, "english") == 0 ? 1033 : 0;
  }
  BOOL LookupUserWord(const char *word, char *out, int32_t size) override {
    static const std::map<std::string, std::string> lexicon = {
        {"moon", "sun"}, {"Parlora", "par lora"}, {"loop", "loop loop"}, {"tag", "\\pit=150\\ tag"}};
    auto it = lexicon.find(word);
    if (it == lexicon.end()) return FALSE;
    std::memset(out, 0, static_cast<size_t>(size));
    std::strncpy(out, it->second.c_str(), static_cast<size_t>(size - 1));
    return TRUE;
  }
  BOOL TranslateWord(const char *symbol, char *out) override {
    std::strncpy(out, symbol, kSymbolTextSize - 1);
    out[kSymbolTextSize - 1] = 0;
    return TRUE;
  }
  CCore *driver = nullptr;
  const ModeInstance *mode = nullptr;
};

class BufSink : public ICoreBufSink {
 public:
  HRESULT QueryInterface(REFIID iid, void **object) override {
    *object = nullptr;
    if (iid != IID_ITTSBufNotifySink && iid != IID_IUnknown) return E_NOINTERFACE;
    *object = static_cast<ICoreBufSink *>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override {
    FUZZ_CHECK(refs > 0, "the sink released more often than referenced");
    return --refs;
  }
  int32_t OnTextDataStarted(QWORD p) override { return Note(p, started); }
  int32_t OnTextDataDone(QWORD p, DWORD) override { return Note(p, done); }
  int32_t OnBookMark(QWORD p, DWORD) override { return Note(p, others); }
  int32_t OnWordPosition(QWORD p, DWORD) override { return Note(p, others); }
  int32_t Note(QWORD position, int &count) {
    ++count;
    FUZZ_CHECK(position >= last, "an event at byte %llu after one at %llu", static_cast<unsigned long long>(position),
               static_cast<unsigned long long>(last));
    last = position;
    return 0;
  }
  ULONG refs = 0;
  int started = 0, done = 0, others = 0;
  QWORD last = 0;
};

CTTSLangResource *g_language = nullptr;

// Runs the driver's pump steps until all text is spoken; false when it
// takes more than `maxBlocks` blocks.
bool Pump(CCore &core, QWORD maxBlocks, QWORD *samples) {
  CSampleItem block(0, nullptr, nullptr, 2, kRequest);
  QWORD blocks = 0, steps = 0;
  while (core.NYXCalculate()) {
    if (++steps > maxBlocks) return false;
    while (core.NextItem() == CCore::kNextStarted) {
      for (;;) {
        block.SetRequest(kRequest);
        if (!core.Generate(&block, kRequest)) break;
        *samples += block.GetCount();
        while (CBufEvent *event = block.RemoveEvent()) {
          FUZZ_CHECK(event->GetPosition() <= 2 * *samples, "an event placed past the samples made");
          CCore::DispatchAudioEvent(event);
          delete event;
        }
        if (++blocks > maxBlocks) return false;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::UseOwnRegistry();
  g_language = new CTTSLangResource;
  FUZZ_CHECK(g_language->Load(PRL_FUZZ_ENUS_LANG), "cannot load %s", PRL_FUZZ_ENUS_LANG);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  DWORD flags = CTextItem::kTagged;
  bool marks = false;
  int32_t translation = 0;
  int32_t mode = -1;
  if (size >= 4 && data[0] == 0xFF) {
    flags = (data[1] & 1) ? 0 : CTextItem::kTagged;
    marks = (data[1] & 2) != 0;
    if (data[1] & 4) translation = 2 + 8 * (data[1] >> 3);
    mode = data[2] << 8 | data[3];
    data += 4;
    size -= 4;
  }
  const std::string text(reinterpret_cast<const char *>(data), size);

  ModeInstance instance{};
  instance.pLang = g_language;
  instance.Pitch = 50;
  instance.Dynamic = 26;
  instance.Speed = 50;
  instance.ReadMode = 3;
  instance.Pause = 1;
  Engine engine;
  engine.mode = &instance;
  Audio audio;
  TagSink tags;
  BufSink sink;
  {
    CCore core(&engine);
    engine.driver = &core;
    FUZZ_CHECK(core.Open(&audio, &instance), "the driver does not open");
    core.SetTagNotifySink(&tags);
    if (marks) core.EnableIndexMarks(TRUE, 1);
    if (mode >= 0) core.Control(3, static_cast<DWORD>(mode));
    if (translation) {
      std::vector<char> buffer(static_cast<size_t>(translation));
      const int32_t n = core.Translate(text.c_str(), buffer.data(), translation);
      FUZZ_CHECK(n >= 0 && n < translation && buffer[static_cast<size_t>(n)] == 0 &&
                     std::strlen(buffer.data()) == static_cast<size_t>(n),
                 "a translation of length %d in a buffer of %d", n, translation);
    }
    FUZZ_CHECK(core.TextData(text.c_str(), flags, &sink) == S_OK, "the text is refused");
    QWORD samples = 0;
    const QWORD bound = (5 + text.size()) * kSamplesPerByte;
    FUZZ_CHECK(Pump(core, bound / kRequest + 10, &samples), "speech of %zu text bytes goes beyond %llu samples",
               text.size(), static_cast<unsigned long long>(bound));
    FUZZ_CHECK(sink.started == 1 && sink.done == 1, "text started %d and done %d times", sink.started, sink.done);
  }
  FUZZ_CHECK(sink.refs == 0, "%lu references to the sink kept", static_cast<unsigned long>(sink.refs));
  return 0;
}
