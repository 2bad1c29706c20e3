// A word's letter-to-sound transcription by a compiled language: the word
// is fed through the core's text side in transcription-only output, and
// the symbols of its sounds (pauses and separators left out) come back run
// together.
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
  // The transcription of one word (upper-case letters and apostrophes).
  std::string word(const std::string &w);

 private:
  std::vector<uint8_t> file_;
  tts_context *ctx_ = nullptr;
  std::string out_;
};

}  // namespace prl::lexprune
