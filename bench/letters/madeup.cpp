// Made-up words from the fronts and backs of dictionary words.
#include "madeup.h"

#include <cstdint>
#include <unordered_set>

namespace prl::bench {

std::vector<std::string> made_up_words(const std::vector<std::string> &dictionary, size_t n) {
  std::vector<std::string> out;
  if (dictionary.size() < 2) return out;
  std::unordered_set<std::string> seen(dictionary.begin(), dictionary.end());
  uint64_t x = 0x9E3779B97F4A7C15u;
  auto next = [&x] {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
  };
  for (size_t tries = 0; out.size() < n && tries < 50 * n; ++tries) {
    const std::string &a = dictionary[next() % dictionary.size()];
    const std::string &b = dictionary[next() % dictionary.size()];
    if (a.size() < 2 || b.size() < 2) continue;
    std::string w = a.substr(0, 1 + next() % (a.size() - 1)) + b.substr(1 + next() % (b.size() - 1));
    if (w.size() > 20 || !seen.insert(w).second) continue;
    out.push_back(std::move(w));
  }
  return out;
}

}  // namespace prl::bench
