// The voice as the engine installs it: the language's .reg imported into
// scratch registry stores, the engine's mode table reads its modes and
// accepts the language file's speaker line. From the language's table
// tests/mode.txt, the fields of its modes in table order:
//   mode | name | speaker | language id | gender | pitch | dynamic | formant [| library]
// (library: the file name of the mode's language library, which must lie
// beside the language file; none when left out)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "modetable.h"
#include "registry/registry.h"
#include "tables.h"
#include "test_modes_fixture.h"

namespace {

using namespace voice_tables;
using VoiceMode = modes_test::ModesTest;

TEST_F(VoiceMode, RegistryEntriesInstallTheModes) {
  auto modes = rows("mode", "mode");
  if (modes.empty()) GTEST_SKIP() << "no mode rows";
  std::ifstream in(language_reg(), std::ios::binary);
  ASSERT_TRUE(in) << language_reg();
  std::string reg(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(RegImportText(reg, std::filesystem::path(language_reg()).filename().string()), 0) << RegGetLastErrorText();
  // LanguageDir: the folder the build compiled the language file into.
  modes_test::RegText dir;
  dir.Key(modes_test::kMachineProduct)
      .Value("LanguageDir", std::filesystem::path(language_file()).parent_path().string() + "/");
  ASSERT_TRUE(dir.Import());

  CModeTable table(engine_.c_str());
  ASSERT_TRUE(table.Init());
  ASSERT_EQ(table.GetCount(), static_cast<int32_t>(modes.size()));
  for (size_t i = 0; i < modes.size(); ++i) {
    const auto &m = modes[i];
    ASSERT_TRUE(m.size() == 7u || m.size() == 8u)
        << "mode | name | speaker | language id | gender | pitch | dynamic | formant [| library]";
    SCOPED_TRACE(m[0]);
    ModeRecord mode;
    ASSERT_TRUE(table.GetModeEx(static_cast<int32_t>(i), mode));
    EXPECT_EQ(std::string(mode.ModeInfo.szModeName), m[0]);
    EXPECT_EQ(std::string(mode.ModeInfo.szSpeaker), m[1]);
    EXPECT_EQ(mode.ModeInfo.language.LanguageID, number(m[2]));
    EXPECT_EQ(mode.ModeInfo.wGender, number(m[3]));
    EXPECT_EQ(mode.Pitch, number(m[4]));
    EXPECT_EQ(mode.Dynamic, number(m[5]));
    EXPECT_EQ(mode.FormantNo, number(m[6]));
    EXPECT_EQ(std::filesystem::path(mode.LanguageFile).filename(), std::filesystem::path(language_file()).filename());
    if (m.size() == 8u)
      EXPECT_EQ(std::filesystem::path(mode.LibraryFile), std::filesystem::path(language_file()).parent_path() / m[7]);
    else
      EXPECT_STREQ(mode.LibraryFile, "");
  }
}

}  // namespace
