// The reference list of Standard Danish (languages/da/tests/reference.txt,
// transcribed by hand from the published descriptions): every row marked
// check comes out exactly so on the whole text path with the analyser, and
// every phenomenon of the list has such rows. (bench/danish measures all
// rows, with and without the analyser.)
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "danish_text.h"

namespace {

using danish::DanishText;

std::string Trim(const std::string &s) {
  const size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// The table's UTF-8 as the Latin-1 text the voice reads.
std::string Latin1(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
      out.push_back(static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F)));
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

// kind | phenomenon | word | transcription
std::vector<std::vector<std::string>> Rows() {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(std::string(PRL_DANISH_TABLES) + "/reference.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::istringstream fields(line);
    std::string field;
    while (std::getline(fields, field, '|')) f.push_back(Trim(field));
    rows.push_back(f);
  }
  return rows;
}

TEST(DanishReference, CheckedRowsComeOutAsTranscribed) {
  const auto rows = Rows();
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
