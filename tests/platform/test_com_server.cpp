// In-process servers found through the class registrations of the registry.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "com/com.h"
#include "loop/loop.h"
#include "module/module.h"
#include "registry/registry.h"
#include "scratch_dir.h"
#include "test_server.h"

namespace {

// Whether the library is loaded in this process (without loading it).
bool IsLoaded(const char* path) {
  void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

std::string RegText(const std::string& root, REFCLSID clsid, const std::string& path) {
  return "REGEDIT4\n\n[" + root + "\\CLSID\\" + GuidFormat(clsid) + "\\InprocServer32]\n@=\"" + path +
         "\"\n\"ThreadingModel\"=\"Apartment\"\n";
}

// {3a9c2e50-71d4-4b0e-9f6a-5c8d20e4b7a1}
constexpr CLSID CLSID_Missing = {0x3a9c2e50, 0x71d4, 0x4b0e, {0x9f, 0x6a, 0x5c, 0x8d, 0x20, 0xe4, 0xb7, 0xa1}};
// {3a9c2e51-71d4-4b0e-9f6a-5c8d20e4b7a1}
constexpr CLSID CLSID_NoEntry = {0x3a9c2e51, 0x71d4, 0x4b0e, {0x9f, 0x6a, 0x5c, 0x8d, 0x20, 0xe4, 0xb7, 0xa1}};
// {3a9c2e52-71d4-4b0e-9f6a-5c8d20e4b7a1}
constexpr CLSID CLSID_UserOnly = {0x3a9c2e52, 0x71d4, 0x4b0e, {0x9f, 0x6a, 0x5c, 0x8d, 0x20, 0xe4, 0xb7, 0xa1}};

// A temporary machine and user store holding the test server's registration.
class ComServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("PRL470_MACHINE_REG", (dir_ / "machine.reg").c_str(), 1);
    setenv("PRL470_USER_REG", (dir_ / "user.reg").c_str(), 1);
    ASSERT_EQ(RegImportText(RegText("HKEY_CLASSES_ROOT", CLSID_TestServerObject, PRL_TEST_SERVER_PATH), "test"),
              ERROR_SUCCESS)
        << RegGetLastErrorText();
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  }
  void TearDown() override {
    CoFreeUnusedLibraries();
    CoUninitialize();
    unsetenv("PRL470_MACHINE_REG");
    unsetenv("PRL470_USER_REG");
  }

  template <typename T>
  static HRESULT Create(REFCLSID clsid, REFIID iid, T** object) {
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(object));
  }

  ScratchDir dir_;
};

TEST_F(ComServerTest, RegisteredServerIsLoadedCountedAndUnloadedWhenItSaysSo) {
  ASSERT_FALSE(IsLoaded(PRL_TEST_SERVER_PATH));
  ITestCounter* a = nullptr;
  ASSERT_EQ(Create(CLSID_TestServerObject, IID_ITestCounter, &a), S_OK) << CoLastServerError();
  EXPECT_TRUE(IsLoaded(PRL_TEST_SERVER_PATH));
  EXPECT_EQ(a->LiveObjects(), 1) << "the class object is gone again";
  ITestCounter* b = nullptr;
  ASSERT_EQ(Create(CLSID_TestServerObject, IID_ITestCounter, &b), S_OK);
  EXPECT_EQ(b->LiveObjects(), 2) << "one copy of the server serves both";

  // A lock taken through the class object keeps the server after its objects.
  IClassFactory* factory = nullptr;
  ASSERT_EQ(CoGetClassObject(CLSID_TestServerObject, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  factory->Release();
  EXPECT_EQ(a->ServerLocks(), 1);

  a->Release();
  CoFreeUnusedLibraries();
  EXPECT_TRUE(IsLoaded(PRL_TEST_SERVER_PATH)) << "b is alive";
  EXPECT_EQ(b->LiveObjects(), 1);
  b->Release();
  CoFreeUnusedLibraries();
  EXPECT_TRUE(IsLoaded(PRL_TEST_SERVER_PATH)) << "the lock is outstanding";

  ASSERT_EQ(CoGetClassObject(CLSID_TestServerObject, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  factory->Release();
  CoFreeUnusedLibraries();
  EXPECT_FALSE(IsLoaded(PRL_TEST_SERVER_PATH));

  // Asked again, it is loaded again.
  ASSERT_EQ(Create(CLSID_TestServerObject, IID_ITestCounter, &a), S_OK);
  EXPECT_EQ(a->LiveObjects(), 1);
  a->Release();
  CoFreeUnusedLibraries();
  EXPECT_FALSE(IsLoaded(PRL_TEST_SERVER_PATH));
}

TEST_F(ComServerTest, ServerStaysWhileAWindowOfItsClassLivesAndItsClassesGoWithIt) {
  ITestCounter* a = nullptr;
  ASSERT_EQ(Create(CLSID_TestServerObject, IID_ITestCounter, &a), S_OK) << CoLastServerError();
  const HMODULE server = ModuleFromAddress(*reinterpret_cast<void**>(a));  // its vtable lies in the server
  ASSERT_NE(server, nullptr);
  EXPECT_EQ(ModuleFileName(server), PRL_TEST_SERVER_PATH);
  const HWND window = CreateWindowExA(0, kTestServerWindowClass, "", 0, 0, 0, 0, 0, nullptr, nullptr, server, nullptr);
  ASSERT_NE(window, nullptr);
  a->Release();

  CoFreeUnusedLibraries();
  EXPECT_TRUE(IsLoaded(PRL_TEST_SERVER_PATH)) << "its window lives";
  EXPECT_TRUE(DestroyWindow(window));
  CoFreeUnusedLibraries();
  EXPECT_FALSE(IsLoaded(PRL_TEST_SERVER_PATH));

  // Its class went with it: no procedure in a library that is gone.
  WNDCLASSA info{};
  EXPECT_FALSE(GetClassInfoA(server, kTestServerWindowClass, &info));
  EXPECT_EQ(CreateWindowExA(0, kTestServerWindowClass, "", 0, 0, 0, 0, 0, nullptr, nullptr, server, nullptr), nullptr);

  // Loaded again, it registers its class again under its (new) handle.
  ASSERT_EQ(Create(CLSID_TestServerObject, IID_ITestCounter, &a), S_OK) << CoLastServerError();
  EXPECT_TRUE(GetClassInfoA(ModuleFromAddress(*reinterpret_cast<void**>(a)), kTestServerWindowClass, &info));
  a->Release();
}

TEST_F(ComServerTest, MachineStoreOthersCouldWriteIsNoSourceOfClasses) {
  namespace fs = std::filesystem;
  IUnknown* object = nullptr;
  const fs::path store = dir_ / "machine.reg";
  for (const fs::path& opened : {store, fs::path(dir_.path())}) {
    const fs::perms before = fs::status(opened).permissions();
    fs::permissions(opened, fs::perms::others_write, fs::perm_options::add);
    EXPECT_EQ(Create(CLSID_TestServerObject, IID_IUnknown, &object), E_ACCESSDENIED) << opened;
    EXPECT_NE(CoLastServerError().find("can be written by others"), std::string::npos) << CoLastServerError();
    EXPECT_FALSE(IsLoaded(PRL_TEST_SERVER_PATH));
    fs::permissions(opened, before);
  }
  ASSERT_EQ(Create(CLSID_TestServerObject, IID_IUnknown, &object), S_OK) << CoLastServerError();
  object->Release();

  // A registered library in a place anyone can write is not loaded.
  const fs::path open = dir_ / "open";
  fs::create_directories(open);
  fs::copy_file(PRL_TEST_SERVER_PATH, open / "server.so");
  fs::permissions(open, fs::perms(0777));
  ASSERT_EQ(RegImportText(RegText("HKEY_CLASSES_ROOT", CLSID_Missing, (open / "server.so").string()), "test"),
            ERROR_SUCCESS);
  EXPECT_EQ(Create(CLSID_Missing, IID_IUnknown, &object), CO_E_DLLNOTFOUND);
  EXPECT_NE(CoLastServerError().find("refused"), std::string::npos) << CoLastServerError();
}

// An outer object for a request to aggregate; never called.
class Outer final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
};

TEST_F(ComServerTest, ServerRefusalsArePassedOn) {
  IUnknown* object = nullptr;
  Outer outer;
  EXPECT_EQ(CoCreateInstance(CLSID_TestServerObject, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&object)),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(Create(CLSID_TestServerObject, IID_IClassFactory, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
}

TEST_F(ComServerTest, UnregisteredAndBrokenRegistrationsFailClearly) {
  const std::string text =
      RegText("HKEY_CLASSES_ROOT", CLSID_Missing, dir_ / "missing.so") +
      RegText("HKEY_CLASSES_ROOT", CLSID_NoEntry, PRL_TEST_PLUGIN_PATH).substr(9) +
      RegText("HKEY_CURRENT_USER\\Software\\Classes", CLSID_UserOnly, PRL_TEST_SERVER_PATH).substr(9);
  ASSERT_EQ(RegImportText(text, "test"), ERROR_SUCCESS) << RegGetLastErrorText();

  IUnknown* object = nullptr;
  GUID unknown = CLSID_TestServerObject;
  unknown.Data1 ^= 1;
  EXPECT_EQ(Create(unknown, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(Create(CLSID_UserOnly, IID_IUnknown, &object), REGDB_E_CLASSNOTREG)
      << "classes are registered only in the machine store";

  EXPECT_EQ(Create(CLSID_Missing, IID_IUnknown, &object), CO_E_DLLNOTFOUND);
  EXPECT_NE(CoLastServerError().find("missing.so"), std::string::npos) << CoLastServerError();
  EXPECT_EQ(Create(CLSID_NoEntry, IID_IUnknown, &object), CO_E_ERRORINDLL);
  EXPECT_NE(CoLastServerError().find("DllGetClassObject"), std::string::npos) << CoLastServerError();
  EXPECT_FALSE(IsLoaded(PRL_TEST_PLUGIN_PATH)) << "a library that is no server is not kept";
  EXPECT_EQ(object, nullptr);

  // A machine store that does not parse.
  writeWholeFile(dir_ / "machine.reg", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\n");
  EXPECT_EQ(Create(CLSID_TestServerObject, IID_IUnknown, &object), REGDB_E_READREGDB);
  EXPECT_FALSE(CoLastServerError().empty());
}

}  // namespace
