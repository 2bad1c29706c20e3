// The engine module in the test process: load state and unload counts, the
// class object, first-request creation, and registration in the store.
#include <sys/stat.h>

#include <barrier>
#include <thread>

#include "engine_fixture.h"
#include "guid.h"
#include "modetable.h"
#include "registry/registry.h"

namespace {

using namespace engine_test;

// These tests call the module's exported functions directly in the test process and watch the
// shared objects behind them: the live object and lock counts, the mode table and the log. The
// first accepted class request reads the modes into one table that later class objects share.
// Detaching ends that state unless an object is still alive, so tests that detach attach again
// before they finish. The registration tests then compare the store before and after registering,
// with a writable store, a read-only one and module paths around the length limit.
TEST_F(EngineModule, CanUnloadOnlyWhenNoObjectOrLockRemains) {
  EXPECT_EQ(EngineCanUnloadNow(), S_OK);
  IClassFactory* factory = ClassObject();
  struct Step {
    const char* what;
    std::function<void()> act;
    HRESULT expected;
  };
  void* enumerator = nullptr;
  // The steps share one running state and must keep this order. The first does nothing because the
  // class object is already held. Once that is released, the lock can only be dropped through the
  // shared objects, and the module stays loaded until it is.
  const Step steps[] = {
      {"class object held", [] {}, S_FALSE},
      {"server locked", [&] { EXPECT_EQ(factory->LockServer(TRUE), S_OK); }, S_FALSE},
      {"class object released, lock held", [&] { factory->Release(); }, S_FALSE},
      {"lock released", [&] { GetSharedObjects()->LockServer(FALSE); }, S_OK},
      {"an enumerator alive",
       [&] {
         IClassFactory* f = ClassObject();
         EXPECT_EQ(f->CreateInstance(nullptr, IID_ITTSEnumA, &enumerator), S_OK);
         f->Release();
       },
       S_FALSE},
      {"enumerator released", [&] { static_cast<ITTSEnumA*>(enumerator)->Release(); }, S_OK},
      {"unlocked below zero", [&] { GetSharedObjects()->LockServer(FALSE); }, S_OK},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(EngineCanUnloadNow(), s.expected) << s.what;
  }
  // Makes up for the extra unlock in the last step.
  GetSharedObjects()->LockServer(TRUE);
}

TEST_F(EngineModule, AnotherClassIsRefusedWithoutReadingModes) {
  const CLSID other = {0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  // Starts non-null so that the check below proves the failed call cleared it.
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(EngineGetClassObject(other, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(p, nullptr);
  // No table exists yet, so the class was refused before any mode was read.
  EXPECT_EQ(GetSharedObjects()->ModeTable(), nullptr);
  const std::string log = LogText();
  EXPECT_NE(log.find("INFO  :  Parlora 470 (0)"), std::string::npos) << log;
  EXPECT_NE(log.find("INFO  :  Version 2.2 (February 2002) (0)"), std::string::npos);
  EXPECT_NE(log.find("ELIB  : Entering GetClassObject (0)"), std::string::npos);
  EXPECT_NE(log.find("ELIB  : GetClassObject Result: (" + std::to_string(CLASS_E_CLASSNOTAVAILABLE) + ")"),
            std::string::npos);
  EXPECT_EQ(log.find("Parlora Engine GUID"), std::string::npos);
}

TEST_F(EngineModule, TwoClassObjectsShareOneModeTableReadOnce) {
  IClassFactory* a = ClassObject();
  // A mode added now is not seen by this process any more.
  RegText more;
  AddValues(more, kModes + "\\Mode 4", GoodMode(Guid(4)));
  ASSERT_TRUE(more.Import());
  IClassFactory* b = ClassObject();
  EXPECT_NE(a, b);
  // The class objects differ but point to the same table, which still has the three modes read at
  // the first request, without Mode 4.
  EXPECT_EQ(static_cast<CEnumFactory*>(a)->ModeTable(), static_cast<CEnumFactory*>(b)->ModeTable());
  EXPECT_EQ(GetSharedObjects()->ModeTable()->GetCount(), 3);
  a->Release();
  b->Release();
}

TEST_F(EngineModule, AggregationAndUnknownInterfacesAreRefused) {
  IClassFactory* factory = ClassObject();
  void* p = reinterpret_cast<void*>(1);
  // Any non-null outer object asks for aggregation; the factory's own pointer serves as one.
  EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), IID_ITTSEnumA, &p), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(p, nullptr);
  const int32_t live = Live();
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IAudio, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(Live(), live);  // the enumerator made for the query is gone again
  EXPECT_EQ(EngineGetClassObject(CLSID_PrlEngine, IID_ITTSEnumA, &p), E_NOINTERFACE);
  EXPECT_EQ(Live(), live);
  factory->Release();
}

// Repeats the race for the first request, since a single round could easily miss a bad
// interleaving.
TEST_F(EngineModule, TwoThreadsAskingAtOnceMakeOneModeTable) {
  for (int round = 0; round < 20; ++round) {
    // Drops the table of the previous round; otherwise only the first round would create one.
    EngineModuleDetach();
    ASSERT_TRUE(EngineModuleAttach(reinterpret_cast<HINSTANCE>(&instance_), EnginePath("libprl470.so")));
    // Holds each thread until both have arrived, so that their requests overlap as far as
    // possible.
    std::barrier start(2);
    IClassFactory* got[2] = {};
    auto ask = [&](int i) {
      start.arrive_and_wait();
      void* p = nullptr;
      EXPECT_EQ(EngineGetClassObject(CLSID_PrlEngine, IID_IClassFactory, &p), S_OK);
      // Each thread writes only its own slot, and the slots are read after both joins, so no lock
      // is needed.
      got[i] = static_cast<IClassFactory*>(p);
    };
    std::thread t0(ask, 0), t1(ask, 1);
    t0.join();
    t1.join();
    ASSERT_TRUE(got[0] && got[1]);
    EXPECT_EQ(static_cast<CEnumFactory*>(got[0])->ModeTable(), GetSharedObjects()->ModeTable());
    EXPECT_EQ(static_cast<CEnumFactory*>(got[1])->ModeTable(), GetSharedObjects()->ModeTable());
    got[0]->Release();
    got[1]->Release();
  }
}

// Detaching with a live enumerator leaves the shared objects and the same table in place. They go
// only with a second detach, after the enumerator has been released.
TEST_F(EngineModule, UnloadKeepsTheSharedObjectsWhileAnObjectLives) {
  auto* e = NewEnum<ITTSEnumA>(IID_ITTSEnumA);
  CModeTable* table = GetSharedObjects()->ModeTable();
  EngineModuleDetach();
  ASSERT_NE(GetSharedObjects(), nullptr);
  EXPECT_EQ(GetSharedObjects()->ModeTable(), table);
  TTSMODEINFOA mode;
  EXPECT_EQ(e->Next(1, &mode, nullptr), S_OK);  // its mode table is still there
  EXPECT_STREQ(mode.szModeName, "Mode 1");
  e->Release();
  EngineModuleDetach();
  EXPECT_EQ(GetSharedObjects(), nullptr);
  ASSERT_TRUE(EngineModuleAttach(reinterpret_cast<HINSTANCE>(&instance_), EnginePath("libprl470.so")));
}

// Without shared objects, class requests and registration return E_FAIL, while the unload query
// still says yes.
TEST_F(EngineModule, WithoutAHolderEveryExportFailsSafely) {
  EngineModuleDetach();
  void* p = nullptr;
  EXPECT_EQ(EngineGetClassObject(CLSID_PrlEngine, IID_IClassFactory, &p), E_FAIL);
  EXPECT_EQ(EngineCanUnloadNow(), S_OK);
  EXPECT_EQ(EngineRegisterServer(), E_FAIL);
  // Attaching with a null module handle succeeds, but registration then has no module to register
  // and must fail.
  ASSERT_TRUE(EngineModuleAttach(nullptr, EnginePath("libprl470.so")));
  EXPECT_EQ(EngineRegisterServer(), E_FAIL);  // no module
  EngineModuleDetach();
  ASSERT_TRUE(EngineModuleAttach(reinterpret_cast<HINSTANCE>(&instance_), EnginePath("libprl470.so")));
}

// ---- registration ----

std::string Value(HKEY root, const std::string& key, const char* name) {
  // Failures come back as bracketed marker texts, so a test can compare a missing key, a missing
  // value and a real string in the same way. A null name reads the key's default value.
  HKEY k;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "<no key>";
  char data[512];
  DWORD size = sizeof data;
  DWORD type = 0;
  const LONG rc = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  // Closed before the result is checked, so that both outcomes release the key.
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS) return "<no value>";
  return type == REG_SZ ? std::string(data) : "<not a string>";
}

// Starts with another engine in the shared list, to show that unregistering removes only this
// engine's entry, and builds the class key path from the engine's GUID.
class Registration : public EngineModule {
 protected:
  void SetUp() override {
    EngineModule::SetUp();
    RegText other;
    other.Key("HKEY_LOCAL_MACHINE\\" + std::string(kEngineListKey)).Value("Other Engine", "{0}");
    ASSERT_TRUE(other.Import());
    char text[64];
    FormatGuid(CLSID_PrlEngine, text);
    clsid_ = text;
    classKey_ = "CLSID\\" + clsid_;
  }
  std::string clsid_, classKey_;
};

TEST_F(Registration, RegisterTwiceThenUnregister) {
  // The second pass registers over existing entries and must succeed with the same values.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(EngineRegisterServer(), S_OK);
    EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, kEngineListKey, "Prl470"), clsid_);
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, classKey_, nullptr), "Parlora 470 Text-to-Speech Engine");
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, classKey_ + "\\InprocServer32", nullptr), EnginePath("libprl470.so"));
    EXPECT_EQ(Value(HKEY_CLASSES_ROOT, classKey_ + "\\InprocServer32", "ThreadingModel"), "Apartment");
  }
  ASSERT_EQ(EngineUnregisterServer(), S_OK);
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, kEngineListKey, "Prl470"), "<no value>");
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, classKey_, nullptr), "<no key>");
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, kEngineListKey, "Other Engine"), "{0}");
  // Nothing left to remove counts as removed.
  EXPECT_EQ(EngineUnregisterServer(), S_OK);
}

TEST_F(Registration, AReadOnlyStoreIsReportedNotIgnored) {
  ASSERT_EQ(EngineRegisterServer(), S_OK);
  ASSERT_EQ(chmod(Path("machine.reg").c_str(), 0444), 0);
  const HRESULT denied = HResultFromWin32(ERROR_ACCESS_DENIED);
  // Both directions must report the refusal, and the earlier entry must survive both attempts.
  EXPECT_EQ(EngineRegisterServer(), denied);
  EXPECT_EQ(EngineUnregisterServer(), denied);
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, kEngineListKey, "Prl470"), clsid_);  // still readable, unchanged
  chmod(Path("machine.reg").c_str(), 0644);
}

TEST_F(Registration, AModulePathTooLongIsRefusedNotCut) {
  EngineModuleDetach();
  // 1 + 255 + 13 characters make 269, too long for a path limited to 259 characters and a
  // terminator. The refusal has to come before the first write, so neither the list entry nor the
  // class key may exist.
  const std::string longPath = "/" + std::string(255, 'd') + "/libprl470.so";
  ASSERT_TRUE(EngineModuleAttach(reinterpret_cast<HINSTANCE>(&instance_), longPath));
  EXPECT_EQ(EngineRegisterServer(), E_FAIL);
  EXPECT_EQ(Value(HKEY_LOCAL_MACHINE, kEngineListKey, "Prl470"), "<no value>");
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, classKey_, nullptr), "<no key>");
  EngineModuleDetach();
  // The longest path accepted: 1 + 245 + 13 = 259. It must be stored whole.
  const std::string fits = "/" + std::string(259 - 13 - 1, 'd') + "/libprl470.so";
  ASSERT_EQ(fits.size(), 259u);
  ASSERT_TRUE(EngineModuleAttach(reinterpret_cast<HINSTANCE>(&instance_), fits));
  EXPECT_EQ(EngineRegisterServer(), S_OK);
  EXPECT_EQ(Value(HKEY_CLASSES_ROOT, classKey_ + "\\InprocServer32", nullptr), fits);
}

}  // namespace
