// Speaks text with a language file straight through the synthesis core: a
// text context fed one character at a time, each finished utterance taken as
// a batch, loaded into an output context and synthesized. No engine, no
// registry: the tool for trying a language file, and the test bench of the
// whole core. The samples pass through the core driver's output filter (DC
// removed, limited), so they are what the engine would play.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "file/file.h"
#include "outfilter.h"

struct tts_context;
struct synt_state;
struct opb_batch;

class CoreSpeaker {
 public:
  struct Marker {
    int32_t marker;  // 24-bit marker number reported at output time
    int64_t sample;  // samples produced before the frame in which it was reported
  };

  // Where the samples go, block by block as they are made.
  class SampleSink {
   public:
    virtual ~SampleSink() = default;
    virtual void Samples(const int16_t *samples, size_t count) = 0;
  };

  CoreSpeaker() = default;
  CoreSpeaker(const CoreSpeaker &) = delete;
  CoreSpeaker &operator=(const CoreSpeaker &) = delete;
  ~CoreSpeaker();

  // Takes a whole language file (512-byte header, then the image), checks
  // the image, swaps and binds it, and sets up the synthesizer at
  // `sample_rate`. False with a message when the file or a step is refused.
  bool Open(std::vector<uint8_t> file, int32_t sample_rate, std::string *error);
  bool OpenFile(const std::string &path, int32_t sample_rate, std::string *error);

  // Hands the words the lexicon and the letter rules leave open to a
  // language library's entry (export 1 of a library such as nordlex): the
  // core passes it the word's symbol text and speaks the text it returns.
  // Null removes it. False before Open.
  using LanguageLibrary = const char *(*)(void *user, const char *symbols, int32_t zero);
  bool SetLanguageLibrary(LanguageLibrary entry);

  // Speaks `text` (Windows-1252 bytes) and appends its samples. Before each
  // text the core's marker is set to `marker` (when not negative), so the
  // elements of the text carry marker + 1.
  bool Speak(std::string_view text, std::vector<int16_t> *samples, int32_t marker = -1);
  // The same, handing each block of samples to `sink` as it is made, so
  // nothing of the text's sound is kept here.
  bool Speak(std::string_view text, SampleSink *sink, int32_t marker = -1);

  // The transcription of `text`: the phrase's phoneme symbols, no sound.
  std::string Transcribe(std::string_view text);

  // The markers reported while speaking, in order.
  const std::vector<Marker> &Markers() const { return markers_; }
  // The number of frames of each utterance spoken, in order.
  const std::vector<int32_t> &UtteranceFrames() const { return frames_; }

  tts_context *TextContext() const { return text_; }
  tts_context *OutputContext() const { return output_; }
  synt_state *Synthesizer() const { return synt_; }
  int32_t SampleRate() const { return rate_; }

 private:
  void Feed(uint8_t c, SampleSink *sink);
  void Take(SampleSink *sink);
  void Render(SampleSink *sink);
  static void OnEvent(void *user, int32_t marker);
  static void OnPhoneme(void *user, const char *text);

  // Checks, swaps and binds the language file held in file_ or read_.
  bool OpenImage(uint8_t *file, size_t size, int32_t sample_rate, std::string *error);

  std::vector<uint8_t> file_;  // a file handed to Open
  FileContents read_;          // a file OpenFile read
  tts_context *text_ = nullptr;
  tts_context *output_ = nullptr;
  synt_state *synt_ = nullptr;
  opb_batch *spoken_ = nullptr;  // the batch the output context last spoke
  int32_t rate_ = 0;
  int64_t produced_ = 0;
  COutputFilter filter_;
  std::vector<Marker> markers_;
  std::vector<int32_t> frames_;
  std::string *transcript_ = nullptr;
};
