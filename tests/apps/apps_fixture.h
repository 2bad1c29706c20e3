// Shared fixture of the client tests: a user store of the test's own, an
// apartment loop with the fake clock, the speech fakes with three modes of
// the product, and small registry helpers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "common/fakespeech.h"
#include "common/modeid.h"
#include "loop/loop.h"
#include "registry/registry.h"

class AppsTest : public ::testing::Test {
 protected:
  AppsTest() : loop_(Loop::Clock::Fake), scope_(loop_) {
    char pattern[] = "/tmp/prl-apps-XXXXXX";
    dir_ = mkdtemp(pattern);
    setenv("PRL470_USER_REG", (dir_ + "/user.reg").c_str(), 1);
    speech_.script.modes = {FakeMode("m1", 1), FakeMode("m2", 2), FakeMode("m3", 3)};
  }
  ~AppsTest() override {
    loop_.runUntilIdle();
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot remove " << dir_;
  }

  static void SetValue(const char* subKey, const char* name, const std::string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, subKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // The value's bytes (no terminator), or "<none>".
  static std::string GetValue(const char* subKey, const char* name, DWORD* size = nullptr) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "<none>";
    char buffer[512] = {};
    DWORD type = 0;
    DWORD n = sizeof buffer;
    const LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &n);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return "<none>";
    if (size != nullptr) *size = n;
    return std::string(buffer, strnlen(buffer, n));
  }
  void Run() { loop_.runUntilIdle(); }
  std::string LogText() const {
    std::string all;
    for (const std::string& line : speech_.log()) all += line + "; ";
    return all;
  }

  std::string dir_;
  Loop loop_;
  LoopScope scope_;
  FakeSpeech speech_;
};
