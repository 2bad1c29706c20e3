// The voice as the engine installs it: en-us.reg imported into scratch
// registry stores, the engine's mode table reads the mode and accepts the
// language file's speaker line.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "modetable.h"
#include "registry/registry.h"

namespace {

namespace fs = std::filesystem;

class EnUsMode : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "prl-enus-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    setenv("PRL470_MACHINE_REG", (root_ + "/machine.reg").c_str(), 1);
    setenv("PRL470_USER_REG", (root_ + "/user.reg").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("PRL470_MACHINE_REG");
    unsetenv("PRL470_USER_REG");
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string root_;
};

TEST_F(EnUsMode, RegistryEntriesInstallTheMode) {
  std::ifstream in(PRL_ENUS_REG, std::ios::binary);
  std::string reg(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(RegImportText(reg, "en-us.reg"), 0) << RegGetLastErrorText();
  // LanguageDir: the folder the build compiled the language file into.
  std::string dir = fs::path(PRL_ENUS_LANG).parent_path().string() + "/";
  std::string escaped;
  for (char c : dir) escaped += (c == '\\' ? std::string("\\\\") : std::string(1, c));
  std::string product = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Kestrel-Parlora AB\\Parlora 470]\n"
                        "\"LanguageDir\"=\"" + escaped + "\"\n";
  ASSERT_EQ(RegImportText(product, "product"), 0) << RegGetLastErrorText();

  CModeTable table(root_.c_str());
  ASSERT_TRUE(table.Init());
  ASSERT_EQ(table.GetCount(), 1);
  ModeRecord mode;
  ASSERT_TRUE(table.GetModeEx(0, mode));
  EXPECT_STREQ(mode.ModeInfo.szModeName, "Nathan American English");
  EXPECT_STREQ(mode.ModeInfo.szSpeaker, "Nathan American English");
  EXPECT_EQ(mode.ModeInfo.language.LanguageID, 1033);
  EXPECT_EQ(mode.ModeInfo.wGender, 2);
  EXPECT_EQ(fs::path(mode.LanguageFile).filename(), "en-us.prl");
  EXPECT_STREQ(mode.LibraryFile, "");
  EXPECT_EQ(mode.FormantNo, 0);
  EXPECT_EQ(mode.Pitch, 50);
  EXPECT_EQ(mode.Dynamic, 26);
}

}  // namespace
