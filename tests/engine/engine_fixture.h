// The engine module attached in the test process over a scratch registry
// holding three installed modes ("Mode 1" to "Mode 3") with logging on.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cenum.h"
#include "enginemaker.h"
#include "enumfactory.h"
#include "processlog.h"
#include "shared.h"
#include "test_modes_fixture.h"

namespace engine_test {

using namespace modes_test;

inline const std::string kModes = kMachineProduct + "\\Modes";

// SetUp writes the files and registry entries before it attaches the module, so the engine finds
// its modes, language folder and log folder in place. TearDown expects the shared objects to be
// gone after the detach, so a test must release every interface it obtained before it ends.
class EngineModule : public ModesTest {
 protected:
  void SetUp() override {
    ModesTest::SetUp();
    WriteBytes(Path("lang/voice.prl"), LanguageFile());
    RegText reg;
    reg.Key(kMachineProduct)
        .Value("LanguageDir", Path("lang") + "/")
        .Value("LogStartup", "On")
        .Value("LogStartupDir", Path("log"));
    for (int i = 1; i <= 3; ++i) {
      ModeValues values = GoodMode(Guid(i));
      // Mode 2 alone gets gender 2, so a search by gender can tell it from modes 1 and 3.
      values["Gender"] = i == 2 ? "2" : "1";
      AddValues(reg, kModes + "\\Mode " + std::to_string(i), values);
    }
    ASSERT_TRUE(reg.Import());
    fs::create_directories(Path("log"));
    ASSERT_TRUE(EngineModuleAttach(reinterpret_cast<HINSTANCE>(&instance_), EnginePath("libprl470.so")));
  }
  void TearDown() override {
    SetEngineMaker(nullptr);
    EngineModuleDetach();
    EXPECT_EQ(GetSharedObjects(), nullptr) << "an object was left alive";
    ModesTest::TearDown();
  }

  IClassFactory* ClassObject() {
    void* p = nullptr;
    EXPECT_EQ(EngineGetClassObject(CLSID_PrlEngine, IID_IClassFactory, &p), S_OK);
    return static_cast<IClassFactory*>(p);
  }
  // A new enumerator through a class object, which is released again.
  template <typename I>
  I* NewEnum(REFIID iid) {
    IClassFactory* factory = ClassObject();
    void* p = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, iid, &p), S_OK);
    // Only the factory's reference is dropped here; the caller owns the returned enumerator and
    // must release it.
    factory->Release();
    return static_cast<I*>(p);
  }
  int32_t Live() { return GetSharedObjects()->LiveObjects(); }
  std::string LogText() {
    CLog* log = GetProcessLog();
    if (!log) return {};
    std::string path = log->GetPath().Text();
    // The log path may hold backslashes, which are turned into slashes so that the file can be
    // opened here.
    for (char& c : path)
      if (c == '\\') c = '/';
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
  }

  char instance_ = 0;
};

}  // namespace engine_test
