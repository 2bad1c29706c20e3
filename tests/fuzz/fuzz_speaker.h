// A speaker for language files of unknown quality: binds the file as the
// engine does (check, swap, bind, output context, formant synthesizer) and
// speaks texts through the core like CoreSpeaker, but counts every frame
// the synthesizer takes. An utterance may take no more frames than the
// output context had left when it was loaded (speech stays bounded), and
// one longer than kMaxFrames (a file with absurd durations) is not
// rendered, so one input never takes minutes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_util.h"
#include "opbatch.h"
#include "opsmooth.h"
#include "synt.h"
#include "tpchar.h"
#include "tts.h"
#include "ttsrules.h"

namespace fuzz {

class CappedSpeaker {
 public:
  static constexpr size_t kHeaderBytes = 512;
  static constexpr int32_t kMaxFrames = 3000;

  CappedSpeaker() = default;
  CappedSpeaker(const CappedSpeaker &) = delete;
  CappedSpeaker &operator=(const CappedSpeaker &) = delete;
  ~CappedSpeaker() {
    if (synt_) synt_ctrl(synt_, SYNT_DESTROY, 0);
    if (output_) tts_ctrl(output_, CMD_EXIT, 0);
    if (text_) tts_ctrl(text_, CMD_EXIT, 0);
    opb_free(spoken_);
  }

  // The file's rule image as the core checks it.
  static int32_t Check(const std::vector<uint8_t> &file) {
    if (file.size() <= kHeaderBytes) return TTS_RULES_TOO_SMALL;
    return tts_check_rules(file.data() + kHeaderBytes, file.size() - kHeaderBytes);
  }

  // Binds a file that Check accepted; every step must succeed, except that
  // a file of language XX is refused (false).
  bool Open(std::vector<uint8_t> file) {
    file_ = std::move(file);
    uint8_t *image = file_.data() + kHeaderBytes;
    tts_ctrl(nullptr, CMD_SWAP_RULES, reinterpret_cast<intptr_t>(image));
    FUZZ_CHECK(tts_init(&text_, 5000) == 0, "no text context");
    if (tts_ctrl(text_, CMD_RULES, reinterpret_cast<intptr_t>(image)) != 0) {
      FUZZ_CHECK(image[TTS_IMG_LANGUAGE] == 'X' && image[TTS_IMG_LANGUAGE + 1] == 'X',
                 "the core refuses to bind an image its check accepted");
      return false;
    }
    tts_ctrl(text_, CMD_CHARSET, 2);
    tts_ctrl(text_, CMD_HOLD, 1);
    FUZZ_CHECK(opb_init(text_, &output_) == 0, "no output context");
    FUZZ_CHECK(synt_create(&synt_, SYNT_TYPE_FORMANT) == SYNT_OK, "no synthesizer");
    FUZZ_CHECK(synt_ctrl(synt_, SYNT_SAMPLE_RATE, 16000) == SYNT_OK, "sample rate refused");
    synt_ctrl(synt_, SYNT_FRAME_CB, reinterpret_cast<intptr_t>(&Fetch));
    synt_ctrl(synt_, SYNT_USER_DATA, reinterpret_cast<intptr_t>(this));
    return true;
  }

  // Speaks the text and the end-of-text code; the samples made.
  int64_t Speak(std::string_view text) {
    const int64_t before = samples_;
    for (char c : text) Feed(static_cast<uint8_t>(c));
    Feed(23);
    return samples_ - before;
  }

  tts_context *TextContext() const { return text_; }
  int64_t Utterances() const { return utterances_; }

 private:
  void Feed(uint8_t c) {
    for (int32_t tries = 0; tries < 4; ++tries) {
      const int16_t answer = tpc_put_char(text_, c);
      if (answer != TPC_READY && answer != TPC_WAIT) return;
      Take();
      const bool spelling = (tts_ctrl(text_, CMD_MODE, -1) & 1) != 0;
      if (answer == TPC_READY || spelling) return;
    }
  }

  void Take() {
    opb_batch *batch = nullptr;
    if (opb_save(text_, &batch) != 0) return;
    if (opb_size(batch) <= 0) {
      opb_free(batch);
      return;
    }
    const int16_t started = opb_load(output_, batch);
    opb_free(spoken_);
    spoken_ = batch;
    if (started != 0) return;
    ++utterances_;
    const intptr_t frames = tts_ctrl(output_, CMD_FRAMES_LEFT, 0);
    FUZZ_CHECK(frames >= 0, "%ld frames left", static_cast<long>(frames));
    if (frames > kMaxFrames) return;  // not rendered: the next load replaces it
    allowed_ = frames + 2;
    int16_t block[1024];
    while (synt_generate(synt_, block, 1024) > 0) {
    }
  }

  static const synt_frame *Fetch(void *user) {
    auto *self = static_cast<CappedSpeaker *>(user);
    const synt_frame *frame = ops_next_frame(self->output_);
    if (!frame) return nullptr;
    FUZZ_CHECK(--self->allowed_ >= 0, "an utterance takes more frames than it had left when loaded");
    self->samples_ += 160;
    return frame;
  }

  std::vector<uint8_t> file_;
  tts_context *text_ = nullptr;
  tts_context *output_ = nullptr;
  synt_state *synt_ = nullptr;
  opb_batch *spoken_ = nullptr;
  int64_t allowed_ = 0;
  int64_t samples_ = 0;
  int64_t utterances_ = 0;
};

}  // namespace fuzz
