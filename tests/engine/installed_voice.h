// The shipped American English mode installed in a scratch store (its
// registry entries and its language directory), on an apartment thread;
// the built engine library is reached through the text-to-speech enumerator.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "com/com.h"
#include "registry/registry.h"
#include "test_modes_fixture.h"

class InstalledVoice : public modes_test::ModesTest {
 protected:
  void SetUp() override {
    ModesTest::SetUp();
    std::ifstream in(PRL_ENUS_REG, std::ios::binary);
    const std::string reg(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(RegImportText(reg, "en-us.reg"), 0) << RegGetLastErrorText();
    modes_test::RegText dir;
    dir.Key(modes_test::kMachineProduct)
        .Value("LanguageDir", std::filesystem::path(PRL_ENUS_LANG).parent_path().string() + "/");
    ASSERT_TRUE(dir.Import());
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  }
  void TearDown() override {
    CoFreeUnusedLibraries();
    CoUninitialize();
    ModesTest::TearDown();
  }
};
