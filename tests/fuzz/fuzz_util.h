// Helpers of the fuzz targets: a broken invariant ends the run as a crash
// (libFuzzer keeps the input), a private folder for the files a target
// writes, and registry stores of the target's own.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace fuzz {

// Reports a broken invariant and aborts, so the input is kept as a crash.
[[noreturn]] inline void Broken(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::fputs("invariant broken: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
  std::abort();
}

#define FUZZ_CHECK(condition, ...)                 \
  do {                                             \
    if (!(condition)) ::fuzz::Broken(__VA_ARGS__); \
  } while (0)

// The process's own folder under $TMPDIR (or /tmp), removed at exit.
inline const std::filesystem::path &TempDir() {
  static const std::filesystem::path dir = [] {
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/prl_fuzz_XXXXXX";
    if (!::mkdtemp(pattern.data())) Broken("cannot make a temporary folder");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(TempDir(), ignored);
    });
    return std::filesystem::path(pattern);
  }();
  return dir;
}

inline std::string TempPath(const char *name) { return (TempDir() / name).string(); }

inline void WriteFile(const std::string &path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) Broken("cannot write %s", path.c_str());
}

inline std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Points the machine and user registry stores and the Windows folder into
// the temporary folder; the machine store starts empty.
inline void UseOwnRegistry() {
  WriteFile(TempPath("machine.reg"), "REGEDIT4\r\n\r\n");
  ::setenv("PRL470_MACHINE_REG", TempPath("machine.reg").c_str(), 1);
  ::setenv("PRL470_USER_REG", TempPath("user.reg").c_str(), 1);
  ::setenv("PRL470_WINDIR", TempPath("windows").c_str(), 1);
}

inline std::string_view AsText(const uint8_t *data, size_t size) {
  return {reinterpret_cast<const char *>(data), size};
}

}  // namespace fuzz
