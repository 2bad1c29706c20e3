#include "transcribe.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "tpchar.h"
#include "tts.h"

namespace prl::lexprune {

#ifdef PRL_HAVE_TEXT_SIDE
namespace {

// Symbols of pauses and separators, which are not part of a pronunciation.
bool is_pause(const char *s) {
  static const char *const kPauses[] = {" ", ".", ",", "!", "?", ";", ":", "@.", "@@", ",,", "@_"};
  for (const char *p : kPauses)
    if (std::strcmp(s, p) == 0) return true;
  return false;
}

void on_phoneme(void *user, const char *text) {
  if (!is_pause(text)) static_cast<std::string *>(user)->append(text);
}

}  // namespace
#endif

Transcriber::~Transcriber() {
  if (ctx_) tts_ctrl(ctx_, CMD_EXIT, 0);
}

bool Transcriber::open(const std::string &path, std::string &error) {
#ifdef PRL_HAVE_TEXT_SIDE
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
  if (tts_init(&ctx_, 5000) != 0 || tts_ctrl(ctx_, CMD_RULES, reinterpret_cast<intptr_t>(image)) != 0) {
    error = "the core does not take the rule image";
    return false;
  }
  tts_ctrl(ctx_, CMD_USER_DATA, reinterpret_cast<intptr_t>(&out_));
  tts_ctrl(ctx_, CMD_PHONEME_CB, reinterpret_cast<intptr_t>(&on_phoneme));
  tts_ctrl(ctx_, CMD_OUTPUT_FLAGS, 5);  // the phrase's symbols only, nothing spoken
  return true;
#else
  (void)path;
  error = "this core has no text side to run the rules";
  return false;
#endif
}

std::string Transcriber::word(const std::string &w) {
  out_.clear();
#ifdef PRL_HAVE_TEXT_SIDE
  for (char c : w) tpc_put_char(ctx_, static_cast<uint8_t>(c));
  tpc_put_char(ctx_, static_cast<uint8_t>('.'));
  tpc_put_char(ctx_, static_cast<uint8_t>(' '));
#else
  (void)w;
#endif
  return out_;
}

}  // namespace prl::lexprune
