// Every morph of the analyser's built lexicon, respelled alone (its marks,
// each letter's text through the output map), as the voice reads it: every
// character has a symbol (the core drops one that has none), the letter
// rules leave no letter unread, and no two letters of a morph run together
// into one symbol. The one join the output map could make ambiguous, a
// length mark (class 2, "L:") before a letter whose text begins with H,
// would read as length with stød (":H", class 1); no morph holds one.
#include <gtest/gtest.h>

#include <string>

#include "danish_text.h"
#include "morph_tables.h"

namespace {

using danish::DanishText;

TEST(DanishMorphs, EveryMorphReadsWhole) {
  const nordlex::MorphTables &t = nordlex::nordlex_tables();
  DanishText da(false);
  ASSERT_TRUE(da.ok());
  int morphs = 0, failures = 0;
  const auto fail = [&](const nordlex::LexSection &s, const std::string &respelling, const std::string &why) {
    if (++failures <= 20) ADD_FAILURE() << s.name << " " << respelling << ": " << why;
  };
  for (int si = 0; si < t.section_count; ++si) {
    const nordlex::LexSection &s = t.sections[si];
    for (int n = 1; n < 19; ++n) {
      const uint32_t count = (s.offsets[n + 1] - s.offsets[n]) / n;
      for (uint32_t k = 0; k < count; ++k) {
        const uint8_t *entry = t.blob + s.offsets[n] + k * n;
        std::string respelling;
        if (s.mark_before) respelling += static_cast<char>(s.mark_before);
        bool joined = false;
        for (int i = 0; i < n; ++i) {
          const std::string text = t.output_map[entry[i]];
          if (!respelling.empty() && respelling.back() == ':' && !text.empty() && text[0] == 'H') joined = true;
          respelling += text;
        }
        if (s.mark_after) respelling += static_cast<char>(s.mark_after);
        ++morphs;
        if (joined) fail(s, respelling, "a length mark before H reads as stød");
        for (const std::string &symbol : da.Symbols(respelling))
          if (symbol == "?") fail(s, respelling, "a character without a symbol");
        int unread = 0;
        const std::string spoken = da.Letters(respelling, &unread);
        if (unread) fail(s, respelling, "letters left: " + spoken);
        if (spoken.rfind("error", 0) == 0) fail(s, respelling, spoken);
      }
    }
  }
  EXPECT_GT(morphs, 0) << "the built lexicon";
  EXPECT_EQ(failures, 0) << "of " << morphs << " morphs";
}

}  // namespace
