// Test helpers: a private temporary directory and a machine registry store
// of the tests' own, named through $PRL470_MACHINE_REG.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace rtest {

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A fresh directory per test, removed afterwards; the registry stores and the
// Windows directory point into it.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("prl_rt_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    machineReg_ = dir_ / "machine.reg";
    WriteAll(machineReg_, "REGEDIT4\r\n\r\n");
    ::setenv("PRL470_MACHINE_REG", machineReg_.c_str(), 1);
    ::setenv("PRL470_USER_REG", (dir_ / "user.reg").c_str(), 1);
    ::setenv("PRL470_WINDIR", (dir_ / "windows").c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Replaces the machine store with REGEDIT4 followed by `body`.
  void SetMachineRegistry(const std::string& body) { WriteAll(machineReg_, "REGEDIT4\r\n\r\n" + body); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
  std::filesystem::path machineReg_;
};

}  // namespace rtest
