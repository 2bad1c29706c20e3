// The Danish word analyser over Debian's Danish word list (wdanish) in the
// engine's form: words per second, the share it analyses fully, the share
// that ends on a full chart table, the slowest word; and boundary recall on
// compounds built from the lexicon's own roots and links, whose boundaries
// are known by construction.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analyser.h"
#include "danish_words.h"

namespace {

using nordlex::AnalysisInfo;

const std::vector<std::string> &words() {
  static const std::vector<std::string> w = nordlex::test::engine_words(PRL_DANISH_WORDLIST);
  return w;
}

void BM_NordlexWordList(benchmark::State &state) {
  const auto &list = words();
  if (list.empty()) {
    state.SkipWithError("no word list: run scripts/deps.sh (wdanish)");
    return;
  }
  size_t n = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(nordlex::norm_analyse(nordlex::nordlex_tables(), list[n++ % list.size()].c_str()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));

  // One pass over the whole list for the shares and the slowest word.
  size_t analysed = 0, full = 0;
  double slowest = 0;
  std::string slowest_word;
  for (const std::string &w : list) {
    AnalysisInfo info;
    double dt = 1e30;  // the best of three, so that a preempted call does not count
    for (int k = 0; k < 3; ++k) {
      const auto t0 = std::chrono::steady_clock::now();
      nordlex::norm_analyse(nordlex::nordlex_tables(), w.c_str(), &info);
      dt = std::min(dt, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    if (dt > slowest) {
      slowest = dt;
      slowest_word = w;
    }
    analysed += info.found;
    full += info.table_full;
  }
  const double total = static_cast<double>(list.size());
  state.counters["words"] = total;
  state.counters["analysed_%"] = 100.0 * static_cast<double>(analysed) / total;
  state.counters["full_table_%"] = 100.0 * static_cast<double>(full) / total;
  state.counters["slowest_us"] = slowest;
  state.SetLabel("slowest:" + slowest_word);
}
BENCHMARK(BM_NordlexWordList)->Unit(benchmark::kMicrosecond);

struct Root {
  std::string letters;  // work form
  unsigned feature;
};

// The engine form of a work-form string.
std::string engine(const std::string &work) {
  std::string out = " ";
  for (char c : work) out += static_cast<char>(c - 32);
  return out + " ";
}

// Lexicon roots of section rnor, read from the converted source, in work form.
std::vector<Root> roots() {
  std::vector<Root> out;
  std::ifstream in(std::string(PRL_NORDLEX_DATA) + "/60-roots.lex");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string section, letters, classes, feature;
    if (!(f >> section >> letters >> classes >> feature) || section != "rnor") continue;
    std::string work;
    for (size_t i = 0; i < letters.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(letters[i]);
      if (c == 0xC3 && i + 1 < letters.size()) {
        const unsigned char d = static_cast<unsigned char>(letters[++i]);
        work += d == 0xA6 ? '{' : d == 0xB8 ? '|' : '}';
      } else {
        work += static_cast<char>(c);
      }
    }
    if (work.size() >= 3) out.push_back({work, static_cast<unsigned>(std::stoul(feature, nullptr, 16))});
  }
  return out;
}

// Compounds first + link + second: the first root's link by its features
// (none, -s-, -e-), the second a root that stands alone. Boundary recall:
// the share of the known boundaries (end of the first root, end of the link)
// that are boundaries of the analysis.
void BM_NordlexCompoundBoundaries(benchmark::State &state) {
  const std::vector<Root> all = roots();
  std::vector<const Root *> firsts, seconds;
  for (const Root &r : all) {
    if (r.feature & 0x6844) firsts.push_back(&r);  // links directly, with -s-, with -e- or as an e-stem
    if ((r.feature & 0x1000) && !(r.feature & 0x2800)) seconds.push_back(&r);
  }
  if (firsts.empty() || seconds.empty()) {
    state.SkipWithError("no roots: langlib/data/60-roots.lex");
    return;
  }
  struct Compound {
    std::string word;
    std::vector<int> boundaries;
  };
  std::vector<Compound> compounds;
  uint32_t seed = 470;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  while (compounds.size() < 5000) {
    const Root &a = *firsts[next() % firsts.size()];
    const Root &b = *seconds[next() % seconds.size()];
    const bool e_link = (a.feature & 0x2800) || ((a.feature & 0x0004) && !(a.feature & 0x4000));
    const std::string link = e_link ? "e" : (a.feature & 0x4000) ? "" : "s";
    const std::string work = a.letters + link + b.letters;
    if (work.size() > 42) continue;
    Compound c{engine(work), {static_cast<int>(a.letters.size())}};
    if (!link.empty()) c.boundaries.push_back(static_cast<int>(a.letters.size() + link.size()));
    compounds.push_back(c);
  }
  size_t known = 0, found = 0, analysed = 0, n = 0;
  for (auto _ : state) {
    const Compound &c = compounds[n++ % compounds.size()];
    benchmark::DoNotOptimize(nordlex::norm_analyse(nordlex::nordlex_tables(), c.word.c_str()));
  }
  for (const Compound &c : compounds) {
    AnalysisInfo info;
    nordlex::norm_analyse(nordlex::nordlex_tables(), c.word.c_str(), &info);
    analysed += info.found;
    for (int b : c.boundaries) {
      ++known;
      for (int i = 1; i < info.morph_count; ++i)
        if (info.morphs[i].start == b) {
          ++found;
          break;
        }
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["compounds"] = static_cast<double>(compounds.size());
  state.counters["analysed_%"] = 100.0 * static_cast<double>(analysed) / static_cast<double>(compounds.size());
  state.counters["boundary_recall_%"] = 100.0 * static_cast<double>(found) / static_cast<double>(known);
}
BENCHMARK(BM_NordlexCompoundBoundaries)->Unit(benchmark::kMicrosecond);

}  // namespace
