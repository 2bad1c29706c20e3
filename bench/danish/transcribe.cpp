// prl-da-transcribe: the transcription the Danish voice gives each word, as
// its lexicon, the analyser and the letter rules leave it (before the phrase
// rules, so that the length mark ":" and the stød mark "q" are still in it).
// A measuring tool for agreement.py, not part of the speaking path.
//
//   prl-da-transcribe LANGUAGE.prl [LIBRARY.so] < words > transcriptions
//
// Words are UTF-8, one a line; each output line is the word, a tab and its
// phoneme symbols run together (words the text splits are separated by
// spaces).
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "base/text.h"
#include "corespeak.h"
#include "module/module.h"
#include "ttsctx.h"

int main(int argc, char **argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: prl-da-transcribe LANGUAGE.prl [LIBRARY.so] < words\n");
    return 2;
  }
  CoreSpeaker speaker;
  std::string error;
  if (!speaker.OpenFile(argv[1], 16000, &error)) {
    std::fprintf(stderr, "prl-da-transcribe: %s\n", error.c_str());
    return 1;
  }
  if (argc == 3) {
    std::error_code ec;
    const std::string path = std::filesystem::absolute(argv[2], ec).string();
    HMODULE module = ModuleLoad(nullptr, ec ? std::string(argv[2]) : path, &error);
    auto entry = module ? reinterpret_cast<CoreSpeaker::LanguageLibrary>(ModuleOrdinal(module, 1)) : nullptr;
    if (!entry) {
      std::fprintf(stderr, "prl-da-transcribe: cannot use %s: %s\n", argv[2], error.c_str());
      return 1;
    }
    speaker.SetLanguageLibrary(entry);
  }
  // Without the phrase rules the transcription keeps the marks they read.
  speaker.TextContext()->section[5] = nullptr;
  std::string word;
  while (std::getline(std::cin, word)) {
    size_t replaced = 0;
    const std::string symbols = Cp1252ToUtf8(speaker.Transcribe(Utf8ToCp1252(word, &replaced)));
    const size_t a = symbols.find_first_not_of(' '), b = symbols.find_last_not_of(' ');
    std::printf("%s\t%s\n", word.c_str(), a == std::string::npos ? "" : symbols.substr(a, b - a + 1).c_str());
  }
  return 0;
}
