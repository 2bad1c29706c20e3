#include "corespeak.h"

#include <cstring>

#include "opbatch.h"
#include "opsmooth.h"
#include "outfilter.h"
#include "synt.h"
#include "tpchar.h"
#include "tts.h"

namespace {

constexpr size_t kHeaderBytes = 512;
constexpr int16_t kPoolSize = 5000;
constexpr int16_t kBlock = 1024;
constexpr uint8_t kEndOfText = 23;
constexpr intptr_t kCharsetAnsi = 2;
constexpr intptr_t kTranscribeOnly = 1 | 4;  // phrase transcription, start no utterance

const synt_frame *FetchFrame(void *user) { return ops_next_frame(static_cast<tts_context *>(user)); }

class VectorSink : public CoreSpeaker::SampleSink {
 public:
  explicit VectorSink(std::vector<int16_t> *samples) : samples_(samples) {}
  void Samples(const int16_t *samples, size_t count) override {
    samples_->insert(samples_->end(), samples, samples + count);
  }

 private:
  std::vector<int16_t> *samples_;
};

}  // namespace

CoreSpeaker::~CoreSpeaker() {
  if (synt_) synt_ctrl(synt_, SYNT_DESTROY, 0);
  if (output_) tts_ctrl(output_, CMD_EXIT, 0);
  if (text_) tts_ctrl(text_, CMD_EXIT, 0);
  opb_free(spoken_);
}

bool CoreSpeaker::OpenFile(const std::string &path, int32_t sample_rate, std::string *error) {
  if (text_) {
    *error = "already open";
    return false;
  }
  // One read of the whole file into memory of its own.
  const HFILE file = FileOpen(path, FileAccess::Read, FileShare::ReadWrite, FileDisposition::OpenExisting);
  if (file == INVALID_HFILE) {
    *error = "cannot open language file " + path;
    return false;
  }
  // Nothing refers to a buffer before (no context is open), so it may be replaced.
  const bool read = FileReadAll(file, &read_);
  FileClose(file);
  if (!read) {
    *error = "cannot read language file " + path;
    return false;
  }
  return OpenImage(read_.data(), read_.size(), sample_rate, error);
}

bool CoreSpeaker::Open(std::vector<uint8_t> file, int32_t sample_rate, std::string *error) {
  if (text_) {
    *error = "already open";
    return false;
  }
  file_ = std::move(file);
  return OpenImage(file_.data(), file_.size(), sample_rate, error);
}

bool CoreSpeaker::OpenImage(uint8_t *file, size_t size, int32_t sample_rate, std::string *error) {
  if (size <= kHeaderBytes) {
    *error = "language file too short";
    return false;
  }
  const int32_t fault = tts_check_rules(file + kHeaderBytes, size - kHeaderBytes);
  if (fault != TTS_RULES_OK) {
    *error = "language file refused (fault " + std::to_string(fault) + ")";
    return false;
  }
  uint8_t *image = file + kHeaderBytes;
  tts_ctrl(nullptr, CMD_SWAP_RULES, reinterpret_cast<intptr_t>(image));
  if (tts_init(&text_, kPoolSize) != 0) {
    *error = "out of memory";
    return false;
  }
  if (tts_ctrl(text_, CMD_RULES, reinterpret_cast<intptr_t>(image)) != 0) {
    *error = "the core refused the rule image";
    return false;
  }
  tts_ctrl(text_, CMD_CHARSET, kCharsetAnsi);
  tts_ctrl(text_, CMD_HOLD, 1);
  tts_ctrl(text_, CMD_USER_DATA, reinterpret_cast<intptr_t>(this));
  tts_ctrl(text_, CMD_EVENT_CB, reinterpret_cast<intptr_t>(&OnEvent));
  tts_ctrl(text_, CMD_PHONEME_CB, reinterpret_cast<intptr_t>(&OnPhoneme));
  if (opb_init(text_, &output_) != 0) {
    *error = "out of memory";
    return false;
  }
  const int32_t made = synt_create(&synt_, SYNT_TYPE_FORMANT);
  if (made != SYNT_OK || synt_ctrl(synt_, SYNT_SAMPLE_RATE, sample_rate) != SYNT_OK) {
    *error = made == SYNT_OK ? "sample rate refused" : "synthesizer not created";
    return false;
  }
  synt_ctrl(synt_, SYNT_FRAME_CB, reinterpret_cast<intptr_t>(&FetchFrame));
  synt_ctrl(synt_, SYNT_USER_DATA, reinterpret_cast<intptr_t>(output_));
  rate_ = sample_rate;
  filter_.SetRate(sample_rate);
  return true;
}

bool CoreSpeaker::SetLanguageLibrary(LanguageLibrary entry) {
  if (!text_) return false;
  tts_ctrl(text_, CMD_LANGLIB, reinterpret_cast<intptr_t>(entry));
  return true;
}

bool CoreSpeaker::Speak(std::string_view text, std::vector<int16_t> *samples, int32_t marker) {
  VectorSink sink(samples);
  return Speak(text, &sink, marker);
}

bool CoreSpeaker::Speak(std::string_view text, SampleSink *sink, int32_t marker) {
  if (!text_ || !sink) return false;
  if (marker >= 0) tts_ctrl(text_, CMD_MARKER, marker);
  for (char c : text) Feed(static_cast<uint8_t>(c), sink);
  Feed(kEndOfText, sink);
  return true;
}

std::string CoreSpeaker::Transcribe(std::string_view text) {
  std::string out;
  if (!text_) return out;
  const intptr_t flags = tts_ctrl(text_, CMD_OUTPUT_FLAGS, -1);
  tts_ctrl(text_, CMD_OUTPUT_FLAGS, kTranscribeOnly);
  transcript_ = &out;
  for (char c : text) Feed(static_cast<uint8_t>(c), nullptr);
  Feed(kEndOfText, nullptr);
  transcript_ = nullptr;
  tts_ctrl(text_, CMD_OUTPUT_FLAGS, flags);
  return out;
}

// Gives one byte to the scanner. A ready utterance is taken and spoken; when
// the scanner could not take the byte because an utterance was waiting, the
// same byte is given again once it has been taken.
void CoreSpeaker::Feed(uint8_t c, SampleSink *sink) {
  for (int32_t tries = 0; tries < 4; ++tries) {
    const int16_t answer = tpc_put_char(text_, c);
    if (answer == TPC_MORE) return;
    if (answer != TPC_READY && answer != TPC_WAIT) return;  // a scanner fault went to the error callback
    Take(sink);
    const bool spelling = (tts_ctrl(text_, CMD_MODE, -1) & 1) != 0;
    if (answer == TPC_READY || spelling) return;
  }
}

void CoreSpeaker::Take(SampleSink *sink) {
  opb_batch *batch = nullptr;
  if (opb_save(text_, &batch) != 0) return;
  if (opb_size(batch) <= 0 || !sink) {
    opb_free(batch);
    return;
  }
  const int16_t started = opb_load(output_, batch);
  // The output context speaks the batch in place: the previous one may go now.
  opb_free(spoken_);
  spoken_ = batch;
  if (started != 0) return;
  frames_.push_back(static_cast<int32_t>(tts_ctrl(output_, CMD_FRAMES_LEFT, 0)));
  filter_.Reset();  // each utterance starts from silence, as in the core driver
  Render(sink);
}

void CoreSpeaker::Render(SampleSink *sink) {
  int16_t block[kBlock];
  for (;;) {
    const int16_t n = synt_generate(synt_, block, kBlock);
    if (n <= 0) return;
    filter_.Run(block, block, n);
    sink->Samples(block, static_cast<size_t>(n));
    produced_ += n;
  }
}

void CoreSpeaker::OnEvent(void *user, int32_t marker) {
  auto *self = static_cast<CoreSpeaker *>(user);
  int16_t done = 0;
  synt_ctrl(self->synt_, SYNT_SAMPLES_DONE, reinterpret_cast<intptr_t>(&done));
  self->markers_.push_back({marker, self->produced_ + done});
}

void CoreSpeaker::OnPhoneme(void *user, const char *text) {
  auto *self = static_cast<CoreSpeaker *>(user);
  if (self->transcript_) *self->transcript_ += text;
}
