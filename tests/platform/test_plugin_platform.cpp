// A program and a plug-in it loads share one platform: the thread's loop,
// the COM classes, the registry handles and the windows; and the plug-in
// knows its own module, for its window classes and its relative loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "com/com.h"
#include "com_object.h"
#include "loop/loop.h"
#include "module/module.h"
#include "registry/registry.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// {0c6b9e40-5f1a-4d8e-a2b4-7d3e9f10c201}
constexpr IID IID_IShared = {0x0c6b9e40, 0x5f1a, 0x4d8e, {0xa2, 0xb4, 0x7d, 0x3e, 0x9f, 0x10, 0xc2, 0x01}};
// {0c6b9e41-5f1a-4d8e-a2b4-7d3e9f10c201}
constexpr CLSID CLSID_Shared = {0x0c6b9e41, 0x5f1a, 0x4d8e, {0xa2, 0xb4, 0x7d, 0x3e, 0x9f, 0x10, 0xc2, 0x01}};

class IShared : public IUnknown {
 protected:
  ~IShared() = default;
};
class Shared final : public ComObject<IShared, IID_IShared> {};

class SharedFactory final : public ComObject<IClassFactory, IID_IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown*, REFIID iid, void** object) override { return ComCreate<Shared>(iid, object); }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

// The plug-in's entries.
struct Plugin {
  HMODULE module = nullptr;
  template <class F>
  F entry(const char* name) const {
    return reinterpret_cast<F>(ModuleSymbol(module, name));
  }
};

class PluginPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("PRL470_MACHINE_REG", (dir_ / "machine.reg").c_str(), 1);
    setenv("PRL470_USER_REG", (dir_ / "user.reg").c_str(), 1);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
  }
  void TearDown() override {
    CoUninitialize();
    unsetenv("PRL470_MACHINE_REG");
    unsetenv("PRL470_USER_REG");
  }
  ScratchDir dir_;
};

TEST_F(PluginPlatformTest, PluginSharesTheProgramsLoopClassesRegistryAndWindows) {
  std::string error;
  Plugin p{ModuleLoad(nullptr, PRL_TEST_PLATFORM_PLUGIN_PATH, &error)};
  ASSERT_NE(p.module, nullptr) << error;

  // Its module handle, from its entry point and from its own code.
  EXPECT_EQ(p.entry<HINSTANCE (*)()>("plugin_instance")(), p.module);
  EXPECT_EQ(p.entry<HMODULE (*)()>("plugin_self")(), p.module);

  // The loop.
  EXPECT_EQ(p.entry<Loop* (*)()>("plugin_current_loop")(), Loop::current());
  int posted = 0;
  ASSERT_TRUE(p.entry<BOOL (*)(int*)>("plugin_post")(&posted));
  Loop::current()->runUntilIdle();
  EXPECT_EQ(posted, 1);

  // A class the program registered.
  auto* factory = new SharedFactory;
  factory->AddRef();
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(CLSID_Shared, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  IUnknown* object = nullptr;
  EXPECT_EQ(p.entry<HRESULT (*)(const CLSID*, REFIID, void**)>("plugin_create")(&CLSID_Shared, IID_IShared,
                                                                                reinterpret_cast<void**>(&object)),
            S_OK);
  ASSERT_NE(object, nullptr);
  object->Release();
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  factory->Release();

  // A registry handle the program opened.
  HKEY key = nullptr;
  ASSERT_EQ(
      RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  const char value[] = "one registry";
  ASSERT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value), ERROR_SUCCESS);
  char read[32] = {};
  EXPECT_EQ(p.entry<LONG (*)(HKEY, const char*, char*, DWORD)>("plugin_read_value")(key, "Name", read, sizeof read),
            ERROR_SUCCESS);
  EXPECT_STREQ(read, value);
  RegCloseKey(key);

  // A window of the plug-in's class, reached from the program.
  WNDCLASSA info{};
  EXPECT_TRUE(GetClassInfoA(p.module, "PluginWindow", &info));
  const HWND window = p.entry<HWND (*)()>("plugin_create_window")();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindow(window));
  ASSERT_TRUE(PostMessageA(window, WM_USER, 0, 0));
  Loop::current()->runUntilIdle();
  EXPECT_EQ(p.entry<int (*)()>("plugin_messages")(), 1);

  // Its classes go with it, and it stays while a window of them lives.
  EXPECT_FALSE(ModuleUnload(p.module, &error));
  EXPECT_NE(error.find("window"), std::string::npos) << error;
  EXPECT_TRUE(GetClassInfoA(p.module, "PluginWindow", &info));
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_TRUE(ModuleUnload(p.module, &error)) << error;
  EXPECT_FALSE(GetClassInfoA(p.module, "PluginWindow", &info));
  EXPECT_EQ(CreateWindowExA(0, "PluginWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, p.module, nullptr), nullptr);
}

TEST_F(PluginPlatformTest, RelativeLoadFromAPluginResolvesAgainstItsOwnFolderThroughATailCall) {
  // The plug-in and a library beside it, in a folder of their own.
  const fs::path a = fs::path(dir_.path()) / "A";
  fs::create_directories(a);
  fs::copy_file(PRL_TEST_PLATFORM_PLUGIN_PATH, a / PRL_TEST_PLATFORM_PLUGIN_NAME);
  fs::copy_file(PRL_TEST_PLUGIN_PATH, a / PRL_TEST_PLUGIN_NAME);

  std::string error;
  Plugin p{ModuleLoad(nullptr, (a / PRL_TEST_PLATFORM_PLUGIN_NAME).string(), &error)};
  ASSERT_NE(p.module, nullptr) << error;
  EXPECT_EQ(ModuleDirectory(p.module), a.string());

  const HMODULE beside = p.entry<HMODULE (*)(const char*)>("plugin_load")(PRL_TEST_PLUGIN_NAME);
  ASSERT_NE(beside, nullptr);
  EXPECT_EQ(ModuleFileName(beside), (a / PRL_TEST_PLUGIN_NAME).string());
  EXPECT_EQ(ModuleLoad(nullptr, PRL_TEST_PLUGIN_NAME, &error), nullptr) << "not next to the program";
  EXPECT_TRUE(ModuleUnload(beside));
  EXPECT_TRUE(ModuleUnload(p.module));
}

}  // namespace
