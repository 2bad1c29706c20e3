// Inputs at and past the analyser's limits, and calls from several threads.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "analyser.h"
#include "fixture.h"

namespace nordlex::test {
namespace {

// Copies the result into a string, so it outlives later calls; tests that need the returned
// pointer itself call norm_analyse directly.
std::string norm(const char *word) { return norm_analyse(nordlex_tables(), word); }

TEST(AnalyserLimits, AWorkFormOverFortySevenCharactersGivesTheWordItself) {
  const std::string sixty(60, 'B');
  AnalysisInfo info;
  // Both sides are char pointers, so this compares addresses: the caller gets its own argument
  // back, and the result lives only as long as that string.
  EXPECT_EQ(norm_analyse(nordlex_tables(), sixty.c_str(), &info), sixty.c_str());
  EXPECT_TRUE(info.too_long);
  const std::string padded = "   " + std::string(47, 'B') + " 0123";  // 47 after mapping: still analysed
  EXPECT_EQ(norm(padded.c_str()), std::string(47, 'B'));
  const std::string forty_eight(48, 'K');
  // One character past the longest form that is analysed.
  EXPECT_EQ(norm_analyse(nordlex_tables(), forty_eight.c_str()), forty_eight.c_str());
}

TEST(AnalyserLimits, ARespellingOverSeventyEightCharactersComesBackWhole) {
  // Three 15-letter morphs of 'd' in class 4 (D1D1 each) with marks: 186 characters.
  Fixture f;
  f.category("r");
  LexSection r = plain_section("rrrr");
  r.mark_before = '<';
  r.mark_after = '>';
  // Each morph respells to 15 * 4 + 2 marks = 62 characters, and three make 186. The input is only
  // 45 letters, so it stays under the length limit and just the output is long.
  f.section(r, {{std::string(15, 'd'), std::string(15, '4')}});
  f.rule("WORD", {f.s("r"), f.s("r"), f.s("r")});
  std::string morph = "<";
  for (int i = 0; i < 15; ++i) morph += "D1D1";
  morph += ">";
  const std::string result = f.analyse(std::string(45, 'd').c_str());
  EXPECT_EQ(result.size(), 186u);
  EXPECT_EQ(result, morph + morph + morph);
}

TEST(AnalyserLimits, OneCallsResultStaysUntilTheNextCall) {
  // The repeat after a different word shows that no state from the earlier calls changes the
  // answer.
  const std::string a = norm("KATTEN"), b = norm("ABC4"), again = norm("KATTEN");
  EXPECT_EQ(a, "KAT:+E0N");
  EXPECT_EQ(b, "ABC~");
  EXPECT_EQ(again, a);
  const char *p = norm_analyse(nordlex_tables(), "HUSET");
  const std::string held = p;
  EXPECT_EQ(std::string(p), held);
}

TEST(AnalyserThreads, TwoThreadsGetTheSerialResults) {
  const std::vector<std::string> words = {"KATTEN", "KONGEHUSET", "SKOLEL[RER", "K[RLIGHED", "ABC4", "HUSENE", "A-B"};
  std::vector<std::string> serial;
  for (const auto &w : words) serial.push_back(norm(w.c_str()));
  // One vector for each thread, so the threads share no container they write to; the main thread
  // reads them only after both joins.
  std::vector<std::string> results[2];
  auto run = [&](int t) {
    for (int round = 0; round < 300; ++round)
      for (size_t i = 0; i < words.size(); ++i) {
        const size_t k = t ? words.size() - 1 - i : i;  // the threads go opposite ways
        const char *r = norm_analyse(nordlex_tables(), words[k].c_str());
        // Only the last round is stored, which leaves one result a word; every round is compared
        // below.
        if (round == 299) results[t].push_back(r);
        if (std::string(r) != serial[k]) {
          // The extra entry makes the size or content checks after the joins fail and names the
          // word.
          results[t].push_back("MISMATCH " + words[k] + " " + r);
          return;
        }
      }
  };
  std::thread one(run, 0), two(run, 1);
  one.join();
  two.join();
  ASSERT_EQ(results[0].size(), words.size());
  ASSERT_EQ(results[1].size(), words.size());
  for (size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(results[0][i], serial[i]);
    // The second thread stored its words backwards: of seven, word 0 is at index 6.
    EXPECT_EQ(results[1][words.size() - 1 - i], serial[i]);
  }
}

}  // namespace
}  // namespace nordlex::test
