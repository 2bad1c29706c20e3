// prl-lexprune: writes the dictionary part of a language's core lexicon.
//
//   prl-lexprune --dict DICT --out FILE [--exclude SOURCE]... [--rules LANGFILE] [--report FILE]
//
// Every dictionary word that no --exclude source defines becomes a `word`
// line of FILE. With --rules, a compiled language file without the
// dictionary, only the words whose letter-to-sound transcription differs
// from the dictionary's are kept, and the share of words the rules get
// right is printed (and written to the report file).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lexprune.h"
#include "transcribe.h"

namespace {

bool read_text(const std::string &path, std::string &text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

int usage() {
  std::fprintf(stderr,
               "usage: prl-lexprune --dict DICT --out FILE [--exclude SOURCE]... [--rules LANGFILE] "
               "[--report FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  std::string dict_path, out_path, rules_path, report_path;
  std::vector<std::string> excludes;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) return usage();
    std::string v = argv[++i];
    if (a == "--dict")
      dict_path = v;
    else if (a == "--out")
      out_path = v;
    else if (a == "--exclude")
      excludes.push_back(v);
    else if (a == "--rules")
      rules_path = v;
    else if (a == "--report")
      report_path = v;
    else
      return usage();
  }
  if (dict_path.empty() || out_path.empty()) return usage();

  std::string text, error;
  if (!read_text(dict_path, text)) {
    std::fprintf(stderr, "prl-lexprune: cannot read %s\n", dict_path.c_str());
    return 1;
  }
  std::vector<prl::lexprune::Entry> dict;
  if (!prl::lexprune::parse_dictionary(text, dict, error)) {
    std::fprintf(stderr, "%s:%s\n", dict_path.c_str(), error.c_str());
    return 1;
  }
  std::set<std::string> exclude;
  for (const auto &path : excludes) {
    std::string src;
    if (!read_text(path, src)) {
      std::fprintf(stderr, "prl-lexprune: cannot read %s\n", path.c_str());
      return 1;
    }
    prl::lexprune::collect_words(src, exclude);
  }

  prl::lexprune::Result result;
  if (rules_path.empty()) {
    result = prl::lexprune::prune(dict, exclude, nullptr);
  } else {
    prl::lexprune::Transcriber t;
    if (!t.open(rules_path, error)) {
      std::fprintf(stderr, "prl-lexprune: %s: %s\n", rules_path.c_str(), error.c_str());
      return 1;
    }
    // Every word through the rules once, on all cores.
    std::vector<std::string> words;
    for (const auto &e : dict) words.push_back(e.word);
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::string> said = t.words(words, threads);
    std::map<std::string, std::string> by_word;
    for (size_t i = 0; i < words.size(); ++i) by_word[words[i]] = said[i];
    result = prl::lexprune::prune(dict, exclude, [&](const std::string &w) { return by_word[w]; });
  }

  std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
  out << "# Made at build time by prl-lexprune from cmudict.txt: the dictionary words\n"
         "# the letter-to-sound rules do not pronounce as listed.\n"
      << result.source;
  if (!out) {
    std::fprintf(stderr, "prl-lexprune: cannot write %s\n", out_path.c_str());
    return 1;
  }
  if (!rules_path.empty()) {
    std::ostringstream report;
    double share = result.considered ? 100.0 * double(result.matched) / double(result.considered) : 0;
    report << "letter-to-sound rules: " << result.matched << " of " << result.considered
           << " dictionary words exactly right (" << share << "%); " << (result.considered - result.matched)
           << " kept in the lexicon\n";
    std::fputs(report.str().c_str(), stdout);
    if (!report_path.empty()) std::ofstream(report_path) << report.str();
  }
  return 0;
}
