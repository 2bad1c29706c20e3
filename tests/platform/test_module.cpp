#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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

TEST_F(ModuleTest, RefusesCodeOthersCouldHaveWrittenAndPathsThatLeaveTheirFolder) {
  const fs::path lib = scratch_ / "lib";
  fs::create_directories(lib / "sub" / "x");
  fs::permissions(lib, fs::perms(0755));
  const fs::path plugin = lib / "plugin.so";
  fs::copy_file(PRL_TEST_PLUGIN_PATH, plugin);
  fs::permissions(plugin, fs::perms(0755));
  std::string error;
  const auto loads = [&](const std::string& path, HMODULE asking = nullptr) {
    error.clear();
    HMODULE m = ModuleLoad(asking, path, &error);
    if (m == nullptr) return false;
    EXPECT_TRUE(ModuleUnload(m));
    return true;
  };
  ASSERT_TRUE(loads(plugin)) << error << " (a private scratch folder in the sticky /tmp is safe)";

  struct Case {
    const char* what;
    fs::perms file, folder;
    bool loads;
    const char* reason;
  } cases[] = {
      {"world-writable library", fs::perms(0757), fs::perms(0755), false, "can be written by others"},
      {"group-writable library", fs::perms(0775), fs::perms(0755), false, "can be written by others"},
      {"world-writable folder", fs::perms(0755), fs::perms(0777), false, "the folder"},
      {"group-writable folder", fs::perms(0755), fs::perms(0775), false, "the folder"},
      {"sticky folder, own library", fs::perms(0755), fs::perms(01777), true, ""},
      {"read-only library", fs::perms(0555), fs::perms(0555), true, ""},
  };
  for (const Case& c : cases) {
    fs::permissions(plugin, c.file);
    fs::permissions(lib, c.folder);
    EXPECT_EQ(loads(plugin), c.loads) << c.what << ": " << error;
    if (!c.loads) {
      EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
      EXPECT_NE(error.find("refused"), std::string::npos) << error;
    }
  }
  fs::permissions(plugin, fs::perms(0755));
  fs::permissions(lib, fs::perms(0755));

  // A link is judged by what it points at.
  const fs::path open = scratch_ / "open";
  fs::create_directories(open);
  fs::copy_file(PRL_TEST_PLUGIN_PATH, open / "plugin.so");
  fs::permissions(open, fs::perms(0777));
  fs::create_symlink(open / "plugin.so", lib / "link.so");
  EXPECT_FALSE(loads(lib / "link.so")) << "the target lies in a folder anyone can write";
  EXPECT_NE(error.find(open.string()), std::string::npos) << error;

  // In a sticky folder, only an entry of this user or root is safe: anyone
  // could have put another user's file there.
  if (geteuid() == 0) {
    fs::permissions(lib, fs::perms(01777));
    ASSERT_EQ(chown(plugin.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(loads(plugin)) << "a stranger's library in a sticky folder";
    fs::permissions(lib, fs::perms(0755));
    EXPECT_TRUE(loads(plugin)) << error << " (its owner and root are the only writers)";
  }

  // A relative path stays in the folder it is resolved in.
  fs::copy_file(PRL_TEST_PLUGIN_PATH, lib / "sub" / "inner.so");
  HMODULE inner = ModuleLoad(nullptr, (lib / "sub" / "inner.so").string(), &error);
  ASSERT_NE(inner, nullptr) << error;
  EXPECT_EQ(ModuleResolvePath(inner, "../plugin.so"), "");
  EXPECT_FALSE(loads("../plugin.so", inner));
  EXPECT_NE(error.find("leaves the folder"), std::string::npos) << error;
  EXPECT_FALSE(loads("x/../../plugin.so", inner));
  EXPECT_FALSE(loads("..\\plugin.so", inner)) << "either separator";
  EXPECT_TRUE(loads("x/../inner.so", inner)) << error << " (.. inside the folder is fine)";
  EXPECT_TRUE(ModuleUnload(inner));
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
