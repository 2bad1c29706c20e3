// Shared fixture of the end-to-end client tests: a scratch machine and user
// store with the built engine library registered in it and the American
// English voice's registry text imported (which a test may extend first).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "registry/registry.h"
#include "wav_comhost.h"

class EngineStoreTest : public ::testing::Test {
 protected:
  // Changes the voice's registry text before it is imported.
  virtual void EditVoiceRegistry(std::string& reg) { (void)reg; }

  void SetUp() override {
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/prl-appsengine-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    setenv("PRL470_MACHINE_REG", (root_ + "/machine.reg").c_str(), 1);
    setenv("PRL470_USER_REG", (root_ + "/user.reg").c_str(), 1);
    std::ifstream in(PRL_ENUS_REG, std::ios::binary);
    std::string reg(std::istreambuf_iterator<char>(in), {});
    EditVoiceRegistry(reg);
    if (HasFatalFailure()) return;
    ASSERT_EQ(RegImportText(reg, "en-us.reg"), 0) << RegGetLastErrorText();
    std::string escaped;
    for (char c : fs::path(PRL_ENUS_LANG).parent_path().string() + "/") {
      escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    ASSERT_EQ(
        RegImportText("REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Kestrel-Parlora AB\\Parlora 470]\n\"LanguageDir\"=\"" +
                          escaped + "\"\n",
                      "dir"),
        0)
        << RegGetLastErrorText();
    const std::string command = std::string(PRL_REGSVR) + " register " + PRL_ENGINE_LIBRARY + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  void TearDown() override {
    CoFreeUnusedLibraries();
    unsetenv("PRL470_MACHINE_REG");
    unsetenv("PRL470_USER_REG");
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  std::string root_;
};
