// The voice as the engine installs it: en-us.reg imported into scratch
// registry stores, the engine's mode table reads the mode and accepts the
// language file's speaker line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "modetable.h"
#include "registry/registry.h"
#include "test_modes_fixture.h"

namespace {

using EnUsMode = modes_test::ModesTest;

TEST_F(EnUsMode, RegistryEntriesInstallTheMode) {
  std::ifstream in(PRL_ENUS_REG, std::ios::binary);
  std::string reg(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(RegImportText(reg, "en-us.reg"), 0) << RegGetLastErrorText();
  // LanguageDir: the folder the build compiled the language file into.
  modes_test::RegText dir;
  dir.Key(modes_test::kMachineProduct)
      .Value("LanguageDir", std::filesystem::path(PRL_ENUS_LANG).parent_path().string() + "/");
  ASSERT_TRUE(dir.Import());

  CModeTable table(engine_.c_str());
  ASSERT_TRUE(table.Init());
  ASSERT_EQ(table.GetCount(), 1);
  ModeRecord mode;
  ASSERT_TRUE(table.GetModeEx(0, mode));
  EXPECT_STREQ(mode.ModeInfo.szModeName, "Nathan American English");
  EXPECT_STREQ(mode.ModeInfo.szSpeaker, "Nathan American English");
  EXPECT_EQ(mode.ModeInfo.language.LanguageID, 1033);
  EXPECT_EQ(mode.ModeInfo.wGender, 2);
  EXPECT_EQ(std::filesystem::path(mode.LanguageFile).filename(), "en-us.prl");
  EXPECT_STREQ(mode.LibraryFile, "");
  EXPECT_EQ(mode.FormantNo, 0);
  EXPECT_EQ(mode.Pitch, 50);
  EXPECT_EQ(mode.Dynamic, 26);
}

}  // namespace
