#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "module/module.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

using NormFn = int32_t (*)(int32_t);
using NameFn = const char* (*)();

// Changes the working directory for one test, so that a lookup that wrongly
// used it would fail or find the wrong file.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const fs::path& dir) : previous_(fs::current_path()) { fs::current_path(dir); }
  ~ScopedWorkingDirectory() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

// A function of the test program.
int ScratchLess() { return 0; }

class ModuleTest : public ::testing::Test {
 protected:
  ScratchDir dir_;
  const fs::path scratch_{dir_.path()};
};

TEST_F(ModuleTest, LoadsByAbsolutePathAndFindsItsEntryByNameAndOrdinal) {
  std::string error;
  HMODULE plugin = ModuleLoad(nullptr, PRL_TEST_PLUGIN_PATH, &error);
  ASSERT_NE(plugin, nullptr) << error;

  auto norm = reinterpret_cast<NormFn>(ModuleSymbol(plugin, "plugin_norm"));
  ASSERT_NE(norm, nullptr);
  EXPECT_EQ(norm(20), 41);
  EXPECT_EQ(ModuleOrdinal(plugin, 1), reinterpret_cast<void*>(norm)) << "ordinal 1 is the same entry";
  EXPECT_EQ(ModuleOrdinal(plugin, 2), nullptr);

  auto name = reinterpret_cast<NameFn>(ModuleSymbol(plugin, "plugin_name"));
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name(), "test plugin");
  EXPECT_EQ(ModuleSymbol(plugin, "plugin_internal"), nullptr) << "only entry points are exported";

  EXPECT_EQ(ModulePathOf(reinterpret_cast<void*>(norm)), fs::path(PRL_TEST_PLUGIN_PATH).string());
  EXPECT_EQ(ModuleFromAddress(reinterpret_cast<void*>(norm)), plugin) << "one handle per module";
  EXPECT_EQ(ModuleFileName(plugin), ModulePathOf(reinterpret_cast<void*>(norm)));

  // A second load is the same module, and it stays until both are given back.
  HMODULE again = ModuleLoad(nullptr, PRL_TEST_PLUGIN_PATH, &error);
  EXPECT_EQ(again, plugin);
  EXPECT_TRUE(ModuleUnload(again, &error)) << error;
  EXPECT_EQ(ModuleSymbol(plugin, "plugin_name"), reinterpret_cast<void*>(name));
  EXPECT_TRUE(ModuleUnload(plugin, &error)) << error;
  // The handle is stale now: every call with it fails.
  EXPECT_EQ(ModuleSymbol(plugin, "plugin_name"), nullptr);
  EXPECT_FALSE(ModuleUnload(plugin));
  EXPECT_EQ(ModuleFileName(plugin), "");
}

TEST_F(ModuleTest, TheProgramAndThisCodeNameTheSameModule) {
  EXPECT_EQ(PRL_THIS_MODULE, ModuleProgram());
  EXPECT_EQ(ModuleFromAddress(reinterpret_cast<const void*>(&ScratchLess)), ModuleProgram());
  EXPECT_EQ(ModuleFileName(ModuleProgram()), fs::read_symlink("/proc/self/exe").string());
  EXPECT_NE(ModuleFromAddress(reinterpret_cast<const void*>(&ModuleLoad)), ModuleProgram())
      << "the platform is a library of its own";
  EXPECT_EQ(ModuleFromAddress(nullptr), nullptr);
  std::string error;
  EXPECT_FALSE(ModuleUnload(ModuleProgram(), &error)) << "not loaded by ModuleLoad";
}

TEST_F(ModuleTest, RelativePathIsResolvedAgainstTheProgramNotTheWorkingDirectory) {
  // A copy of the plug-in under the same relative name in the working
  // directory must not be the one that is found.
  fs::create_directories(scratch_ / "plugins");
  const std::string relative = PRL_TEST_PLUGIN_RELPATH;
  fs::copy_file(PRL_TEST_PLUGIN_PATH, scratch_ / relative);
  fs::copy_file(PRL_TEST_PLUGIN_PATH, scratch_ / "only-in-cwd.so");
  ScopedWorkingDirectory cwd(scratch_);

  std::string error;
  HMODULE plugin = ModuleLoad(nullptr, relative, &error);
  ASSERT_NE(plugin, nullptr) << error;
  void* norm = ModuleOrdinal(plugin, 1);
  ASSERT_NE(norm, nullptr);
  EXPECT_EQ(fs::path(ModulePathOf(norm)).lexically_normal(), fs::path(PRL_TEST_PLUGIN_PATH).lexically_normal());
  EXPECT_TRUE(ModuleUnload(plugin));

  // The executable holding this test asks; '\' separates as '/' does.
  std::string backslashed = relative;
  std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
  EXPECT_EQ(ModuleResolvePath(PRL_THIS_MODULE, backslashed), ModuleDirectory(ModuleProgram()) + "/" + relative);
  EXPECT_EQ(ModuleResolvePath(nullptr, relative), ModuleResolvePath(PRL_THIS_MODULE, relative));

  EXPECT_EQ(ModuleLoad(PRL_THIS_MODULE, "only-in-cwd.so", &error), nullptr);
  EXPECT_NE(error.find("only-in-cwd.so"), std::string::npos) << error;
}

TEST_F(ModuleTest, RelativePathIsResolvedAgainstTheAskingSharedLibrary) {
  std::string error;
  HMODULE plugin = ModuleLoad(nullptr, PRL_TEST_PLUGIN_PATH, &error);
  ASSERT_NE(plugin, nullptr) << error;
  // The server lives next to the plug-in, not next to the test executable.
  EXPECT_EQ(ModuleLoad(nullptr, PRL_TEST_SERVER_NAME, &error), nullptr);

  HMODULE server = ModuleLoad(plugin, PRL_TEST_SERVER_NAME, &error);
  ASSERT_NE(server, nullptr) << error;
  EXPECT_NE(ModuleSymbol(server, "DllGetClassObject"), nullptr);
  EXPECT_TRUE(ModuleUnload(server));
  EXPECT_TRUE(ModuleUnload(plugin));
}

TEST_F(ModuleTest, FailedLoadGivesTheSystemsErrorText) {
  const fs::path notALibrary = scratch_ / "garbage.so";
  writeWholeFile(notALibrary, "not an ELF file\n");

  for (const std::string& path : {(scratch_ / "missing.so").string(), notALibrary.string()}) {
    std::string error;
    EXPECT_EQ(ModuleLoad(nullptr, path, &error), nullptr) << path;
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
  std::string error;
  EXPECT_EQ(ModuleLoad(nullptr, "", &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(ModuleUnload(nullptr));
  EXPECT_EQ(ModuleSymbol(nullptr, "x"), nullptr);
}

}  // namespace
