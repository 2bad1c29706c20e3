// prl-speak: speaks a text with a language file straight through the
// synthesis core and writes the samples to a WAV file.
//
//   prl-speak -l LANGUAGE.prl [--library LIB.so] [-r 16000|22050] [-o OUT.wav] [--phonemes]
//             [--first-sample-clock] [-f FILE | TEXT...]
//
// --first-sample-clock reports on standard error the time of the monotonic
// clock (CLOCK_MONOTONIC, nanoseconds) at which the first block of samples
// had been written to the WAV file, for a benchmark that knows when it
// started the process.
//
// --library loads a language library (a word analyser such as nordlex) and
// hands it, through its entry 1, the words the language file leaves open.
//
// The text comes from the arguments, from a file (-f) or from standard input;
// it is UTF-8 and is spoken in the system code page (Windows-1252).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/text.h"
#include "corespeak.h"
#include "module/module.h"
#include "wav/wav.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: prl-speak -l LANGUAGE [--library LIB] [-r 16000|22050] [-o OUT.wav] [--phonemes] "
               "[--first-sample-clock] [-f FILE | TEXT...]\n");
  return 2;
}

// Writes the samples to a WAV file as they come, gathered into pieces of a
// fixed size so that the file sees few writes; after a failed write the rest
// is dropped and the failure reported at the end.
struct WavSink : CoreSpeaker::SampleSink {
  static constexpr size_t kPiece = 32768;
  WavWriter wav;
  std::vector<int16_t> piece;
  bool failed = false;
  std::chrono::steady_clock::time_point first{};  // when the first block was in the file
  bool any = false;
  void Samples(const int16_t *samples, size_t count) override {
    piece.insert(piece.end(), samples, samples + count);
    if (!any) {
      // The first block goes out at once, so that the sound starts as soon
      // as it can; the clock stops once it has been written.
      Flush();
      first = std::chrono::steady_clock::now();
      any = true;
      return;
    }
    if (piece.size() >= kPiece) Flush();
  }
  void Flush() {
    if (!failed && !piece.empty() && !wav.Write(piece.data(), piece.size())) failed = true;
    piece.clear();
  }
};

// Reads a stream to its end (a file of any kind, a pipe, the terminal).
bool ReadAll(std::FILE *in, std::string *out) {
  out->clear();
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) out->append(buffer, n);
  return !std::ferror(in);
}

}  // namespace

int main(int argc, char **argv) {
  std::string language;
#ifdef PRL_DEFAULT_LANGUAGE
  language = PRL_DEFAULT_LANGUAGE;
#endif
  std::string output = "out.wav";
  std::string file;
  std::string library;
  int32_t rate = 16000;
  bool phonemes = false;
  bool first_sample_clock = false;
  std::string text;
  bool have_text = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string *into) {
      if (i + 1 >= argc) return false;
      *into = argv[++i];
      return true;
    };
    if (arg == "-l" || arg == "--language") {
      if (!value(&language)) return Usage();
    } else if (arg == "--library") {
      if (!value(&library)) return Usage();
    } else if (arg == "-o" || arg == "--output") {
      if (!value(&output)) return Usage();
    } else if (arg == "-f" || arg == "--file") {
      if (!value(&file)) return Usage();
    } else if (arg == "-r" || arg == "--rate") {
      std::string r;
      if (!value(&r)) return Usage();
      rate = std::atoi(r.c_str());
      if (rate != 16000 && rate != 22050) {
        std::fprintf(stderr, "prl-speak: the sample rate must be 16000 or 22050\n");
        return 2;
      }
    } else if (arg == "--phonemes") {
      phonemes = true;
    } else if (arg == "--first-sample-clock") {
      first_sample_clock = true;
    } else if (arg == "-h" || arg == "--help") {
      Usage();
      return 0;
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return Usage();
    } else {
      if (have_text) text += ' ';
      text += arg;
      have_text = true;
    }
  }
  if (language.empty()) return Usage();
  if (!file.empty()) {
    std::FILE *in = std::fopen(file.c_str(), "rb");
    const bool read = in && ReadAll(in, &text);
    if (in) std::fclose(in);
    if (!read) {
      std::fprintf(stderr, "prl-speak: cannot read %s\n", file.c_str());
      return 1;
    }
  } else if (!have_text) {
    if (!ReadAll(stdin, &text)) {
      std::fprintf(stderr, "prl-speak: cannot read standard input\n");
      return 1;
    }
  }
  size_t replaced = 0;
  const std::string ansi = Utf8ToCp1252(text, &replaced);
  if (replaced) std::fprintf(stderr, "prl-speak: %zu characters outside Windows-1252 read as '?'\n", replaced);

  CoreSpeaker speaker;
  std::string error;
  if (!speaker.OpenFile(language, rate, &error)) {
    std::fprintf(stderr, "prl-speak: %s\n", error.c_str());
    return 1;
  }
  if (!library.empty()) {
    // A path on the command line means the working directory's, not the
    // program's, so it is made absolute first.
    std::error_code ec;
    const std::string path = std::filesystem::absolute(library, ec).string();
    HMODULE module = ModuleLoad(nullptr, ec ? library : path, &error);
    if (!module) {
      std::fprintf(stderr, "prl-speak: cannot load language library %s: %s\n", library.c_str(), error.c_str());
      return 1;
    }
    auto entry = reinterpret_cast<CoreSpeaker::LanguageLibrary>(ModuleOrdinal(module, 1));
    if (!entry) {
      std::fprintf(stderr, "prl-speak: %s has no entry 1\n", library.c_str());
      return 1;
    }
    speaker.SetLanguageLibrary(entry);
  }
  if (phonemes) {
    std::printf("%s\n", Cp1252ToUtf8(speaker.Transcribe(ansi)).c_str());
    return 0;
  }
  // Each block goes to the file as it is made: memory stays flat whatever the text's length.
  WavSink sink;
  if (!sink.wav.Open(output, static_cast<DWORD>(rate))) {
    std::fprintf(stderr, "prl-speak: cannot write %s: %s\n", output.c_str(), sink.wav.Error().c_str());
    return 1;
  }
  speaker.Speak(ansi, &sink);
  sink.Flush();
  const QWORD written = sink.wav.SamplesWritten();
  if (sink.failed || !sink.wav.Close()) {
    std::fprintf(stderr, "prl-speak: cannot write %s: %s\n", output.c_str(), sink.wav.Error().c_str());
    return 1;
  }
  std::fprintf(stderr, "prl-speak: %llu samples (%.2f s) written to %s\n", static_cast<unsigned long long>(written),
               static_cast<double>(written) / rate, output.c_str());
  if (first_sample_clock && sink.any)
    std::fprintf(stderr, "prl-speak: first sample at %lld ns\n",
                 static_cast<long long>(
                     std::chrono::duration_cast<std::chrono::nanoseconds>(sink.first.time_since_epoch()).count()));
  return 0;
}
