#include "transcribe.h"

#include <fstream>
#include <iterator>

#include "contwork.h"
#include "tpelem.h"
#include "tts.h"
#include "ttsctx.h"

namespace prl::lexprune {

Transcriber::~Transcriber() {
  if (ctx_) tts_ctrl(ctx_, CMD_EXIT, 0);
}

bool Transcriber::open(const std::string &path, std::string &error) {
  std::ifstream in(path, std::ios::binary);
  file_.assign(std::istreambuf_iterator<char>(in), {});
  if (file_.size() <= 512) {
    error = "not a language file";
    return false;
  }
  uint8_t *image = file_.data() + 512;
  if (tts_check_rules(image, file_.size() - 512) != TTS_RULES_OK) {
    error = "the rule image is damaged";
    return false;
  }
  tts_ctrl(nullptr, CMD_SWAP_RULES, reinterpret_cast<intptr_t>(image));
  if (tts_init(&ctx_, 2000) != 0 || tts_ctrl(ctx_, CMD_RULES, reinterpret_cast<intptr_t>(image)) != 0) {
    error = "the core does not take the rule image";
    return false;
  }
  return true;
}

std::string Transcriber::word(const std::string &w) {
  std::string out;
  if (tps_to_elements(ctx_, 1, w.data(), w.data() + w.size()) == 0 && cw_run(ctx_, ctx_->section[0]) == 0) {
    char text[256];
    tpe_to_string(ctx_, ctx_->pending.head.next, &ctx_->pending.tail, text, sizeof text);
    for (const char *c = text; *c; ++c)
      if (*c != ' ') out += *c;
  }
  tpe_release_pending(ctx_);
  return out;
}

}  // namespace prl::lexprune
