// Shared by the mode table, lookup and resource tests: a scratch directory
// per test with its own registry stores, language files made from the
// compiled fixture language with any speaker name, and registry text for
// voice modes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "log.h"
#include "processlog.h"
#include "registry/registry.h"

namespace modes_test {

namespace fs = std::filesystem;

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  const fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The compiled fixture language with `speaker` as the header's speaker line.
inline std::vector<uint8_t> LanguageFile(const std::string& speaker = "Fixture test voice") {
  std::vector<uint8_t> file = ReadBytes(PRL_FIXTURE_LANG_RUNS);
  if (file.size() < 512) return file;
  std::memset(file.data() + 128, 0, 384);
  std::memcpy(file.data() + 128, speaker.data(), std::min<size_t>(speaker.size(), 383));
  return file;
}

// Registry text: sections and string values, escaped for the store format.
class RegText {
 public:
  RegText& Key(const std::string& path) {
    text_ += "\n[" + path + "]\n";
    return *this;
  }
  RegText& Value(const std::string& name, const std::string& value) {
    text_ += "\"" + Escape(name) + "\"=\"" + Escape(value) + "\"\n";
    return *this;
  }
  RegText& Dword(const std::string& name, uint32_t value) {
    char hex[16];
    snprintf(hex, sizeof hex, "%08x", value);
    text_ += "\"" + Escape(name) + "\"=dword:" + hex + "\n";
    return *this;
  }
  // Imports the text; false (with the reason in the failure) when it does not parse.
  ::testing::AssertionResult Import() const {
    const LONG r = RegImportText(text_, "test");
    if (r == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << RegGetLastErrorText();
  }
  const std::string& Text() const { return text_; }

 private:
  static std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
      if (c == '\\' || c == '"') out += '\\';
      out += c;
    }
    return out;
  }
  std::string text_ = "REGEDIT4\n";
};

inline const std::string kMachineProduct = "HKEY_LOCAL_MACHINE\\Software\\Kestrel-Parlora AB\\Parlora 470";
inline const std::string kUserProduct = "HKEY_CURRENT_USER\\Software\\Kestrel-Parlora AB\\Parlora 470";

// The values of an installed mode; a value set to nullopt is left out.
using ModeValues = std::map<std::string, std::optional<std::string>>;

inline ModeValues GoodMode(const std::string& guid, const std::string& languageFile = "voice.prl") {
  return {{"ModeGUID", guid},
          {"LanguageID", "29"},
          {"LanguageFile", languageFile},
          {"SpeakerName", "Fixture Anna"},
          {"SpeakerStyle", "Plain"},
          {"Gender", "1"},
          {"Age", "30"},
          {"Pitch", "40"},
          {"Dynamic", "50"},
          {"Aspiration", "60"},
          {"FormantNo", "2"}};
}

inline void AddValues(RegText& reg, const std::string& key, const ModeValues& values) {
  reg.Key(key);
  for (const auto& [name, value] : values)
    if (value) reg.Value(name, *value);
}

// A GUID text whose last digits are n.
inline std::string Guid(int n) {
  char text[64];
  snprintf(text, sizeof text, "{5b3e7a10-4c2d-11d4-9e21-%012x}", n);
  return text;
}

// A scratch directory with the registry stores in it; the working directory
// is moved to a separate, empty directory so nothing is found through it.
class ModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/prl-modes-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    engine_ = root_ + "/engine";
    fs::create_directories(engine_);
    fs::create_directories(root_ + "/cwd");
    oldCwd_ = fs::current_path();
    fs::current_path(root_ + "/cwd");
    setenv("PRL470_MACHINE_REG", (root_ + "/machine.reg").c_str(), 1);
    setenv("PRL470_USER_REG", (root_ + "/user.reg").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("PRL470_MACHINE_REG");
    unsetenv("PRL470_USER_REG");
    std::error_code ec;
    fs::current_path(oldCwd_, ec);
    fs::remove_all(root_, ec);
  }

  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  std::string EnginePath(const std::string& name) const { return engine_ + "/" + name; }

  std::string root_, engine_;
  fs::path oldCwd_;
};

// The process's log, switched on and written into `dir` for its lifetime.
class LogCapture {
 public:
  explicit LogCapture(const std::string& dir) {
    fs::create_directories(dir);
    RegText reg;
    reg.Key(kMachineProduct).Value("LogStartup", "On").Value("LogStartupDir", dir);
    EXPECT_TRUE(reg.Import());
    log_ = std::make_unique<CLog>();
    EXPECT_TRUE(log_->IsEnabled());
    SetProcessLog(log_.get());
  }
  ~LogCapture() { SetProcessLog(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string Text() const {
    const std::vector<uint8_t> bytes = ReadBytes(SystemPathOf(log_->GetPath().Text()));
    return std::string(bytes.begin(), bytes.end());
  }
  bool Has(const std::string& line) const { return Text().find(line) != std::string::npos; }

 private:
  static std::string SystemPathOf(std::string path) {
    for (char& c : path)
      if (c == '\\') c = '/';
    return path;
  }
  std::unique_ptr<CLog> log_;
};

}  // namespace modes_test
