// The voice under test (the language file the build compiled for this test
// program, see tables.h) in a test: the compiled language file loaded,
// checked, swapped and bound to a text context, an output context and a
// type-0 synthesizer at 16000 samples per second.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct tts_context;

// The frame word that carries synthesizer parameter entry `entry` (SYNT_A0,
// SYNT_F2, ...).
int32_t frame_word(int32_t entry);
// The hertz of a frequency index on the synthesizer's scale.
double index_hz(int32_t index);
struct synt_state;

class Voice {
 public:
  Voice();
  ~Voice();
  Voice(const Voice &) = delete;
  Voice &operator=(const Voice &) = delete;

  static constexpr int32_t kRate = 16000;
  static constexpr int32_t kFrame = kRate / 100;  // samples per frame period

  // Phonetic text (run-together symbols) as one utterance, with word
  // separators around it, straight to the output stage: no rules run.
  std::vector<int16_t> speak_phonetic(const std::string &symbols);
  // The frames of the last utterance spoken, in frame order (words 1-21).
  const std::vector<std::vector<int16_t>> &frames() const { return frames_; }

  tts_context *text() const { return text_; }
  tts_context *output() const { return out_; }
  bool ok() const { return ok_; }

  // Speaks the batch the text context holds as its pending list.
  std::vector<int16_t> speak_pending();

  // The characters `text` (a word's letters or a token) as elements between
  // separators, rule section `section` run over them: the symbols of the
  // result separated by spaces, without the separators; "error N" when the
  // section stops with status N.
  std::string apply(int32_t section, const std::string &text);

  // A phrase of phonetic words (separated by spaces) and its end symbol, as
  // the core collects it; sections 5 and 2 run, and the phrase is spoken.
  std::vector<int16_t> speak_phrase(const std::string &words, const std::string &end);

 private:
  std::vector<uint8_t> file_;
  tts_context *text_ = nullptr;
  tts_context *out_ = nullptr;
  synt_state *synt_ = nullptr;
  bool ok_ = false;
  std::vector<std::vector<int16_t>> frames_;
};
