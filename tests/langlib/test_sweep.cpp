// Every word of Debian's Danish word list (wdanish, installed by
// scripts/deps.sh) through the loaded library as the engine passes it: an
// answer each time, within the respelling's bounds, the same when asked
// again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "analyser.h"
#include "danish_words.h"
#include "module/module.h"

namespace nordlex::test {
namespace {

using NormFn = const char *(*)(void *user, const char *word, int32_t zero);

TEST(WordListSweep, EveryWordGetsABoundedRepeatableAnswer) {
  if (!std::ifstream(PRL_DANISH_WORDLIST).good())
    GTEST_SKIP() << PRL_DANISH_WORDLIST << " missing: run scripts/deps.sh";
  const auto words = engine_words(PRL_DANISH_WORDLIST);
  ASSERT_GT(words.size(), 100000u);
  std::string error;
  HMODULE module = ModuleLoad(nullptr, PRL_NORDLEX_PATH, &error);
  ASSERT_NE(module, nullptr) << error;
  const auto norm = reinterpret_cast<NormFn>(ModuleOrdinal(module, 1));
  ASSERT_NE(norm, nullptr);
  size_t analysed = 0, failures = 0;
  for (const std::string &word : words) {
    const char *first = norm(nullptr, word.c_str(), 0);
    if (first == nullptr) {
      ADD_FAILURE() << "null for" << word;
      if (++failures > 20) break;
      continue;
    }
    const std::string answer = first;
    const size_t letters = word.size() - 2;
    const std::string again = norm(nullptr, word.c_str(), 0);
    const bool plain = answer == word.substr(1, letters);
    analysed += !plain;
    if (again != answer || answer.empty() || answer.size() > 4 * letters + 2 * kMaxMorphs) {
      ADD_FAILURE() << word << " -> \"" << answer << "\", then \"" << again << "\"";
      if (++failures > 20) break;
    }
  }
  ModuleUnload(module);
  RecordProperty("analysed", static_cast<int>(analysed));
  EXPECT_GT(analysed, words.size() / 2) << "the lexicon analyses most words";
}

}  // namespace
}  // namespace nordlex::test
