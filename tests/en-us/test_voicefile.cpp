// The language file and its mode entries: the speaker line of the header
// that the engine compares with the mode's SpeakerName, and the .reg file.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

std::string read_all(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The values of the mode subkey in the .reg file, by name.
std::map<std::string, std::string> mode_values(const std::string &reg) {
  std::map<std::string, std::string> v;
  size_t pos = reg.find("\\Modes\\");
  while (pos != std::string::npos && (pos = reg.find("\n\"", pos)) != std::string::npos) {
    size_t eq = reg.find("\"=\"", pos);
    size_t end = reg.find('"', eq + 3);
    v[reg.substr(pos + 2, eq - pos - 2)] = reg.substr(eq + 3, end - eq - 3);
    pos = end;
  }
  return v;
}

TEST(EnUsVoiceFile, SpeakerLineMatchesTheModeEntries) {
  std::string file = read_all(PRL_ENUS_LANG);
  ASSERT_GT(file.size(), 512u);
  std::string line = file.substr(128, 79);
  line = line.substr(0, line.find('\n'));
  size_t run = 0;
  while (run < line.size() && std::isalnum(static_cast<unsigned char>(line[run]))) ++run;
  ASSERT_GE(run, 5u);

  auto values = mode_values(read_all(PRL_ENUS_REG));
  std::string speaker = values["SpeakerName"];
  ASSERT_GE(speaker.size(), run);
  for (size_t i = 0; i < run; ++i)
    EXPECT_EQ(std::tolower(static_cast<unsigned char>(speaker[i])), std::tolower(static_cast<unsigned char>(line[i])));
  EXPECT_EQ(values["LanguageFile"], "en-us.prl");
  EXPECT_EQ(values["LanguageID"], "1033");
  EXPECT_EQ(values["ModeGUID"].size(), 38u);
  for (const char *required : {"Gender", "Age", "Pitch", "Dynamic", "Aspiration", "FormantNo"})
    EXPECT_FALSE(values[required].empty()) << required;
}

}  // namespace
