// prl-say: speaks a text through the speech API.
//
//   prl-say [-m MODE] [-o OUT.wav | -d PCM] [-t] [-e] [-f FILE | TEXT...]
//   prl-say --list
//
// -m picks the first mode whose name contains MODE (ignoring case); without
// it the enumerator's Find picks the nearest mode to any request. -o writes a
// WAV file, -d plays to an ALSA PCM ("default" without either). -t honours
// control tags in the text; -e prints the text's events with their byte
// positions in the audio stream. The text is UTF-8 and is spoken in the
// system code page (Windows-1252).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "com/com.h"
#include "loop/loop.h"
#include "speech/audiodest.h"
#include "speech/speechapi.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: prl-say [-m MODE] [-o OUT.wav | -d PCM] [-t] [-e] [-f FILE | TEXT...]\n"
               "       prl-say --list\n");
  return 2;
}

int Fail(const std::string& what, HRESULT hr) {
  std::fprintf(stderr, "prl-say: %s (0x%08x)\n", what.c_str(), static_cast<unsigned>(hr));
  return 1;
}

bool ReadAll(std::istream& in, std::string* out) {
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  return !in.bad();
}

// The sinks live on main's stack; their counts only check the engine's
// references.
class BufSink final : public ITTSBufNotifySink {
 public:
  explicit BufSink(bool print) : print_(print) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_ITTSBufNotifySink)) return E_NOINTERFACE;
    *object = static_cast<ITTSBufNotifySink*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  HRESULT TextDataDone(QWORD p, DWORD) override {
    done = true;
    Print("done", p, nullptr);
    return S_OK;
  }
  HRESULT TextDataStarted(QWORD p) override {
    Print("started", p, nullptr);
    return S_OK;
  }
  HRESULT BookMark(QWORD p, DWORD mark) override {
    Print("bookmark", p, &mark);
    return S_OK;
  }
  HRESULT WordPosition(QWORD p, DWORD offset) override {
    Print("word", p, &offset);
    return S_OK;
  }
  bool done = false;

 private:
  void Print(const char* what, QWORD p, const DWORD* value) {
    if (!print_) return;
    if (value)
      std::printf("%s %llu %lu\n", what, static_cast<unsigned long long>(p), static_cast<unsigned long>(*value));
    else
      std::printf("%s %llu\n", what, static_cast<unsigned long long>(p));
  }
  bool print_;
  ULONG refs_ = 0;
};

class NotifySink final : public ITTSNotifySinkA {
 public:
  explicit NotifySink(bool print) : print_(print) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_ITTSNotifySinkA)) return E_NOINTERFACE;
    *object = static_cast<ITTSNotifySinkA*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  HRESULT AttribChanged(DWORD) override { return S_OK; }
  HRESULT AudioStart(QWORD p) override {
    playing = true;
    if (print_) std::printf("audio-start %llu\n", static_cast<unsigned long long>(p));
    return S_OK;
  }
  HRESULT AudioStop(QWORD p) override {
    playing = false;
    if (print_) std::printf("audio-stop %llu\n", static_cast<unsigned long long>(p));
    return S_OK;
  }
  HRESULT Visual(QWORD, DWORD) override { return S_OK; }
  bool playing = false;

 private:
  bool print_;
  ULONG refs_ = 0;
};

bool Contains(const char* name, const std::string& part) {
  return Cp1252UpperString(name).find(Cp1252UpperString(part)) != std::string::npos;
}

struct Options {
  std::string mode, output, pcm, file, text;
  bool haveText = false, list = false, tagged = false, events = false;
};

int Run(const Options& o, const std::string& ansi) {
  void* p = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_TTSEnumerator, nullptr, CLSCTX_INPROC_SERVER, IID_ITTSEnumA, &p);
  if (FAILED(hr)) return Fail("no text-to-speech enumerator", hr);
  auto* modes = static_cast<ITTSEnumA*>(p);
  TTSMODEINFOA info{};
  bool found = false;
  if (o.list || !o.mode.empty()) {
    ULONG fetched = 0;
    while (modes->Next(1, &info, &fetched) == S_OK && fetched == 1) {
      if (o.list) {
        std::printf("%s\n", Cp1252ToUtf8(info.szModeName).c_str());
      } else if (Contains(info.szModeName, o.mode)) {
        found = true;
        break;
      }
    }
    if (o.list) {
      modes->Release();
      return 0;
    }
    if (!found) {
      modes->Release();
      std::fprintf(stderr, "prl-say: no mode is named like \"%s\"\n", o.mode.c_str());
      return 1;
    }
  } else {
    p = nullptr;
    hr = modes->QueryInterface(IID_ITTSFindA, &p);
    if (SUCCEEDED(hr)) {
      hr = static_cast<ITTSFindA*>(p)->Find(nullptr, nullptr, &info);
      static_cast<ITTSFindA*>(p)->Release();
    }
    if (FAILED(hr)) {
      modes->Release();
      return Fail("no voice mode is installed", hr);
    }
  }

  p = nullptr;
  hr = CoCreateInstance(CLSID_MMAudioDest, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p);
  if (FAILED(hr)) {
    modes->Release();
    return Fail("no audio destination", hr);
  }
  auto* audio = static_cast<IUnknown*>(p);
  p = nullptr;
  hr = audio->QueryInterface(IID_IAudioPrlSetup, &p);
  if (SUCCEEDED(hr)) {
    auto* setup = static_cast<IAudioPrlSetup*>(p);
    hr = !o.output.empty() ? setup->OutputToFile(o.output.c_str(), FALSE) : setup->OutputToPcm(o.pcm.c_str());
    setup->Release();
  }
  if (FAILED(hr)) {
    audio->Release();
    modes->Release();
    return Fail("the audio destination refused the output", hr);
  }

  ITTSCentralA* central = nullptr;
  hr = modes->Select(info.gModeID, &central, audio);
  modes->Release();
  if (FAILED(hr) || !central) {
    audio->Release();
    return Fail("cannot select the mode \"" + Cp1252ToUtf8(info.szModeName) + "\"", hr);
  }

  NotifySink notify(o.events);
  BufSink buffer(o.events);
  DWORD key = 0;
  hr = central->Register(&notify, IID_ITTSNotifySinkA, &key);
  int status = 0;
  if (SUCCEEDED(hr)) {
    SDATA data{const_cast<char*>(ansi.c_str()), static_cast<DWORD>(ansi.size() + 1)};
    hr = central->TextData(CHARSET_TEXT, o.tagged ? TTSDATAFLAG_TAGGED : 0, data, &buffer, IID_ITTSBufNotifySink);
    if (FAILED(hr)) {
      status = Fail("the engine refused the text", hr);
    } else {
      Loop::current()->runUntil([&] { return buffer.done && !notify.playing; });
    }
    central->UnRegister(key);
  } else {
    status = Fail("the engine refused the notify sink", hr);
  }
  central->Release();
  audio->Release();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string* into) {
      if (i + 1 >= argc) return false;
      *into = argv[++i];
      return true;
    };
    if (arg == "-m" || arg == "--mode") {
      if (!value(&o.mode)) return Usage();
    } else if (arg == "-o" || arg == "--output") {
      if (!value(&o.output)) return Usage();
    } else if (arg == "-d" || arg == "--device") {
      if (!value(&o.pcm)) return Usage();
    } else if (arg == "-f" || arg == "--file") {
      if (!value(&o.file)) return Usage();
    } else if (arg == "-t" || arg == "--tagged") {
      o.tagged = true;
    } else if (arg == "-e" || arg == "--events") {
      o.events = true;
    } else if (arg == "--list") {
      o.list = true;
    } else if (arg == "-h" || arg == "--help") {
      Usage();
      return 0;
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return Usage();
    } else {
      if (o.haveText) o.text += ' ';
      o.text += arg;
      o.haveText = true;
    }
  }
  if (!o.output.empty() && !o.pcm.empty()) return Usage();
  if (!o.list) {
    if (!o.file.empty()) {
      std::ifstream in(o.file, std::ios::binary);
      if (!in || !ReadAll(in, &o.text)) {
        std::fprintf(stderr, "prl-say: cannot read %s\n", o.file.c_str());
        return 1;
      }
    } else if (!o.haveText) {
      if (!ReadAll(std::cin, &o.text)) {
        std::fprintf(stderr, "prl-say: cannot read standard input\n");
        return 1;
      }
    }
  }
  if (o.text.find('\0') != std::string::npos) {
    std::fprintf(stderr, "prl-say: the text holds a NUL byte\n");
    return 1;
  }
  size_t replaced = 0;
  const std::string ansi = Utf8ToCp1252(o.text, &replaced);
  if (replaced) std::fprintf(stderr, "prl-say: %zu characters outside Windows-1252 read as '?'\n", replaced);

  if (FAILED(CoInitialize(nullptr))) {
    std::fprintf(stderr, "prl-say: cannot start the apartment\n");
    return 1;
  }
  const int status = Run(o, ansi);
  CoFreeUnusedLibraries();
  CoUninitialize();
  return status;
}
