// prl-letter-sweep: the letter-to-sound transcriptions of two compiled
// languages side by side, for every dictionary word and a set of made-up
// words; any word they transcribe differently is listed.
//
//   prl-letter-sweep --dict DICT BEFORE.prl AFTER.prl [--made-up N]
//   prl-letter-sweep --dict DICT --cost FILE.prl [--made-up N]
//
// Exits with 0 when every word comes out the same, 1 when some differ, 2 on
// bad arguments or unreadable files. With --cost, the letter rules of one
// file run alone over every 50th dictionary word and the made-up words (2000
// unless given), one after the other on one thread, and the interpreter
// steps and the time per word are printed (run it under callgrind for the
// instructions per word: the word loop is letter_cost_run).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "contwork.h"
#include "madeup.h"
#include "tpelem.h"
#include "transcribe.h"
#include "tts.h"
#include "ttsctx.h"

namespace {

// Section 0 over each word; the sum of the interpreter's steps.
__attribute__((noinline)) uint64_t letter_cost_run(tts_context *ctx, const std::vector<std::string> &words) {
  uint64_t steps = 0;
  for (const std::string &w : words) {
    if (tps_to_elements(ctx, 1, w.data(), w.data() + w.size()) == 0) {
      cw_run(ctx, ctx->section[0]);
      steps += ctx->cw.steps;
    }
    tpe_release_pending(ctx);
  }
  return steps;
}

int cost(const std::string &path, const std::vector<std::string> &words) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> file(std::istreambuf_iterator<char>(in), {});
  tts_context *ctx = nullptr;
  uint8_t *image = file.data() + 512;
  if (file.size() <= 512 || tts_check_rules(image, file.size() - 512) != TTS_RULES_OK) {
    std::fprintf(stderr, "prl-letter-sweep: %s: not a sound language file\n", path.c_str());
    return 2;
  }
  tts_ctrl(nullptr, CMD_SWAP_RULES, reinterpret_cast<intptr_t>(image));
  if (tts_init(&ctx, 2000) != 0 || tts_ctrl(ctx, CMD_RULES, reinterpret_cast<intptr_t>(image)) != 0) {
    std::fprintf(stderr, "prl-letter-sweep: %s: the core does not take it\n", path.c_str());
    return 2;
  }
  const auto t0 = std::chrono::steady_clock::now();
  const uint64_t steps = letter_cost_run(ctx, words);
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%s: %zu words, %.0f interpreter steps and %.1f us per word\n", path.c_str(), words.size(),
              static_cast<double>(steps) / static_cast<double>(words.size()), us / static_cast<double>(words.size()));
  tts_ctrl(ctx, CMD_EXIT, 0);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  std::string dict, before, after, cost_file;
  size_t made_up = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--dict" && i + 1 < argc)
      dict = argv[++i];
    else if (a == "--cost" && i + 1 < argc)
      cost_file = argv[++i];
    else if (a == "--made-up" && i + 1 < argc)
      made_up = std::stoul(argv[++i]);
    else if (before.empty())
      before = a;
    else if (after.empty())
      after = a;
    else
      dict.clear(), before.clear();
  }
  if (dict.empty() || (cost_file.empty() && (before.empty() || after.empty()))) {
    std::fprintf(stderr,
                 "usage: prl-letter-sweep --dict DICT BEFORE.prl AFTER.prl [--made-up N]\n"
                 "       prl-letter-sweep --dict DICT --cost FILE.prl [--made-up N]\n");
    return 2;
  }
  std::vector<std::string> words;
  std::ifstream in(dict);
  if (!in) {
    std::fprintf(stderr, "prl-letter-sweep: cannot read %s\n", dict.c_str());
    return 2;
  }
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) words.push_back(line.substr(0, line.find('\t')));
  if (!cost_file.empty()) {
    std::vector<std::string> sample;
    for (size_t i = 0; i < words.size(); i += 50) sample.push_back(words[i]);
    for (std::string &w : prl::bench::made_up_words(words, made_up ? made_up : 2000)) sample.push_back(std::move(w));
    return cost(cost_file, sample);
  }
  const size_t dictionary = words.size();
  for (std::string &w : prl::bench::made_up_words(words, made_up ? made_up : 20000)) words.push_back(std::move(w));

  const unsigned threads = std::max(1u, std::thread::hardware_concurrency() / 2);
  std::vector<std::string> out[2];
  const std::string *paths[2] = {&before, &after};
  for (int k = 0; k < 2; ++k) {
    prl::lexprune::Transcriber t;
    std::string error;
    if (!t.open(*paths[k], error)) {
      std::fprintf(stderr, "prl-letter-sweep: %s: %s\n", paths[k]->c_str(), error.c_str());
      return 2;
    }
    out[k] = t.words(words, threads);
  }
  size_t differ = 0, failed = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    if (out[0][i].empty() || out[1][i].empty()) ++failed;
    if (out[0][i] == out[1][i]) continue;
    if (++differ <= 20) std::printf("%s: %s | %s\n", words[i].c_str(), out[0][i].c_str(), out[1][i].c_str());
  }
  std::printf("%zu dictionary words and %zu made-up words: %zu differ, %zu stopped with an error\n", dictionary,
              words.size() - dictionary, differ, failed);
  return differ ? 1 : 0;
}
