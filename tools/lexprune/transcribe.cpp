#include "transcribe.h"

#include <fstream>
#include <iterator>
#include <thread>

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

namespace {

std::string run_rules(tts_context *ctx, const std::string &w) {
  std::string out;
  if (tps_to_elements(ctx, 1, w.data(), w.data() + w.size()) == 0 && cw_run(ctx, ctx->section[0]) == 0) {
    char text[256];
    tpe_to_string(ctx, ctx->pending.head.next, &ctx->pending.tail, text, sizeof text);
    for (const char *c = text; *c; ++c)
      if (*c != ' ') out += *c;
  }
  tpe_release_pending(ctx);
  return out;
}

}  // namespace

std::string Transcriber::word(const std::string &w) { return run_rules(ctx_, w); }

std::vector<std::string> Transcriber::words(const std::vector<std::string> &ws, unsigned threads) {
  std::vector<std::string> out(ws.size());
  if (threads < 2 || ws.size() < 1000) {
    for (size_t i = 0; i < ws.size(); ++i) out[i] = run_rules(ctx_, ws[i]);
    return out;
  }
  const void *image = reinterpret_cast<const void *>(tts_ctrl(ctx_, CMD_RULES, -1));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      tts_context *ctx = nullptr;
      bool ok = tts_init(&ctx, 2000) == 0 && tts_ctrl(ctx, CMD_RULES, reinterpret_cast<intptr_t>(image)) == 0;
      for (size_t i = t; ok && i < ws.size(); i += threads) out[i] = run_rules(ctx, ws[i]);
      if (ctx) tts_ctrl(ctx, CMD_EXIT, 0);
    });
  }
  for (auto &th : pool) th.join();
  return out;
}

}  // namespace prl::lexprune
