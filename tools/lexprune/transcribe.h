// A word's letter-to-sound transcription by a compiled language: the word's
// letters become elements between separators, the language's section 0
// (letter-to-sound rules) runs over them, and the symbols of the result
// (separators left out) come back run together.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tts_context;

namespace prl::lexprune {

class Transcriber {
 public:
  Transcriber() = default;
  ~Transcriber();
  Transcriber(const Transcriber &) = delete;
  Transcriber &operator=(const Transcriber &) = delete;

  // Loads, checks, swaps and binds a language file; false with a message.
  bool open(const std::string &path, std::string &error);
  // The transcription of one word (upper-case letters and apostrophes);
  // empty when the rules stop with an error.
  std::string word(const std::string &w);
  // The transcriptions of many words, in order, shared out over `threads`
  // contexts bound to the same image (the core keeps no global state).
  std::vector<std::string> words(const std::vector<std::string> &ws, unsigned threads);

 private:
  std::vector<uint8_t> file_;
  tts_context *ctx_ = nullptr;
};

}  // namespace prl::lexprune
