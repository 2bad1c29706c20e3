// The reference list of Standard Danish (languages/da/tests/reference.txt,
// transcribed by hand from the published descriptions): every row marked
// check comes out exactly so on the whole text path with the analyser, and
// every phenomenon of the list has such rows. (bench/danish measures all
// rows, with and without the analyser.)
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "danish_text.h"

namespace {

using danish::DanishText;
using danish::Latin1;
using danish::ReadReference;

TEST(DanishReference, CheckedRowsComeOutAsTranscribed) {
  std::vector<std::vector<std::string>> rows;  // kind | phenomenon | word | transcription
  ReadReference(std::string(PRL_DANISH_TABLES) + "/reference.txt", &rows);
  ASSERT_FALSE(rows.empty()) << PRL_DANISH_TABLES << "/reference.txt";
  DanishText da(true);
  ASSERT_TRUE(da.ok());
  std::map<std::string, int> checked;  // phenomenon -> rows checked
  for (const auto &r : rows) {
    ASSERT_EQ(r.size(), 4u) << "kind | phenomenon | word | transcription";
    ASSERT_TRUE(r[0] == "check" || r[0] == "ref") << r[0];
    checked[r[1]] += r[0] == "check";
    if (r[0] == "check") {
      EXPECT_EQ(da.Say(Latin1(r[2])), r[3]) << r[1] << ": " << r[2];
    }
  }
  for (const auto &[phenomenon, n] : checked) EXPECT_GT(n, 0) << "no row of " << phenomenon << " is checked";
}

}  // namespace
