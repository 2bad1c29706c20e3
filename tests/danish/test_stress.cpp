// Stress on the whole text path with the analyser: the main stress on the
// first root (a compound's first part), a secondary stress on the first
// full vowel of each later part, endings and unstressed prefixes without.
// One digit a vowel: 1 main, 2 secondary, 0 none.
#include <gtest/gtest.h>

#include "danish_text.h"

namespace {

using danish::DanishText;

TEST(DanishStress, CompoundsStressTheirFirstPartAndKeepASecondaryStress) {
  DanishText da(true);
  ASSERT_TRUE(da.ok());
  const struct {
    const char *text, *stresses;
  } cases[] = {
      {"kongehuset", "1020"},  // KONG-E0#HUS+E0D: kong, e, hus, et
      {"skoletaske", "1020"},  // SKOL-E0#TASK*E0
      {"julemand", "102"},     // JUL-E0#MAND+
      {"sommerhus", "102"},    // SOMMER-#HUS+
      {"huset", "10"},         // the ending unstressed
      {"husene", "100"},      {"katten", "10"},
  };
  for (const auto &c : cases) EXPECT_EQ(da.Stresses(c.text), c.stresses) << c.text;
}

}  // namespace
