#include "voice.h"

#include <algorithm>
#include <cstdio>

#include "contwork.h"
#include "language_file.h"
#include "opbatch.h"
#include "opsmooth.h"
#include "synt.h"
#include "syntframe.h"
#include "syntstate.h"
#include "tables.h"
#include "tpelem.h"
#include "tts.h"
#include "ttsctx.h"

namespace {

struct FrameSource {
  tts_context *out;
  std::vector<std::vector<int16_t>> *log;
};

const synt_frame *next_frame(void *user) {
  auto *src = static_cast<FrameSource *>(user);
  synt_frame *f = ops_next_frame(src->out);
  if (f) src->log->emplace_back(f->word, f->word + 22);
  return f;
}

}  // namespace

int32_t frame_word(int32_t entry) { return synt_table_a[entry].position; }

double index_hz(int32_t index) { return synt_freq_scale[std::clamp<int32_t>(index, 0, SYNT_FREQS - 1)]; }

Voice::Voice() {
  if (!bind_language_file(voice_tables::language_file(), &file_, &text_)) return;
  if (opb_init(text_, &out_) != 0) return;
  if (synt_ctrl(&synt_, SYNT_CREATE, 0) != 0) return;
  synt_ctrl(synt_, SYNT_SAMPLE_RATE, kRate);
  ok_ = true;
}

Voice::~Voice() {
  if (synt_) synt_ctrl(synt_, SYNT_DESTROY, 0);
  if (out_) tts_ctrl(out_, CMD_EXIT, 0);
  if (text_) tts_ctrl(text_, CMD_EXIT, 0);
}

std::vector<int16_t> Voice::speak_phonetic(const std::string &symbols) {
  tps_to_elements(text_, 1, symbols.data(), symbols.data() + symbols.size());
  return speak_pending();
}

std::vector<int16_t> Voice::speak_pending() {
  std::vector<int16_t> samples;
  frames_.clear();
  opb_batch *batch = nullptr;
  if (opb_save(text_, &batch) != 0) return samples;
  if (opb_load(out_, batch) == 0) {
    FrameSource src{out_, &frames_};
    synt_ctrl(synt_, SYNT_FRAME_CB, reinterpret_cast<intptr_t>(&next_frame));
    synt_ctrl(synt_, SYNT_USER_DATA, reinterpret_cast<intptr_t>(&src));
    synt_ctrl(synt_, SYNT_FLUSH_FRAME, 0);
    int16_t block[kFrame];
    // Until the utterance has no frames left; a bounded number of periods.
    for (int32_t i = 0; i < 3000; ++i) {
      size_t before = frames_.size();
      synt_generate(synt_, block, kFrame);
      if (frames_.size() == before) break;
      samples.insert(samples.end(), block, block + kFrame);
    }
  }
  opb_free(batch);
  return samples;
}

std::string Voice::apply(int32_t section, const std::string &text) {
  tps_to_elements(text_, 1, text.data(), text.data() + text.size());
  uint16_t status = cw_run(text_, text_->section[section]);
  std::string out;
  if (status != 0) {
    out = "error " + std::to_string(status);
  } else {
    for (phoneme_element *e = text_->pending.head.next; e != &text_->pending.tail; e = e->next) {
      char symbol[4];
      tpe_to_string(text_, e, e->next, symbol, sizeof symbol);
      if (std::string(symbol) == " ") continue;
      if (!out.empty()) out += ' ';
      out += symbol;
    }
  }
  tpe_release_pending(text_);
  return out;
}

std::vector<int16_t> Voice::speak_phrase(const std::string &words, const std::string &end) {
  size_t i = 0;
  while (i < words.size()) {
    size_t j = words.find(' ', i);
    if (j == std::string::npos) j = words.size();
    tps_to_elements(text_, 1, words.data() + i, words.data() + j);
    i = j + 1;
  }
  tps_to_elements(text_, 0, end.data(), end.data() + end.size());
  if (cw_run(text_, text_->section[5]) != 0 || cw_run(text_, text_->section[2]) != 0) {
    tpe_release_pending(text_);
    return {};
  }
  return speak_pending();
}
