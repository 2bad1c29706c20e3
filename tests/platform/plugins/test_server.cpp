// An in-process server for the COM tests. It can be unloaded once no object
// of it lives and no LockServer(TRUE) is outstanding.
#include "test_server.h"

#include <atomic>

#include "com_object.h"
#include "loop/loop.h"
#include "module/module.h"

namespace {

std::atomic<LONG> gLiveObjects{0};
std::atomic<LONG> gServerLocks{0};

// Counts the server's live objects.
class Counted {
 protected:
  Counted() { ++gLiveObjects; }
  ~Counted() { --gLiveObjects; }
};

class Counter final : public ComObject<ITestCounter, IID_ITestCounter>, Counted {
 public:
  LONG LiveObjects() override { return gLiveObjects; }
  LONG ServerLocks() override { return gServerLocks; }
};

class Factory final : public ComObject<IClassFactory, IID_IClassFactory>, Counted {
 public:
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return ComCreate<Counter>(iid, object);
  }
  HRESULT LockServer(BOOL lock) override {
    if (lock) {
      ++gServerLocks;
    } else {
      --gServerLocks;
    }
    return S_OK;
  }
};

}  // namespace

PRL_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  *object = nullptr;
  if (clsid != CLSID_TestServerObject) return CLASS_E_CLASSNOTAVAILABLE;
  return ComCreate<Factory>(iid, object);
}

PRL_EXPORT HRESULT DllCanUnloadNow() { return gLiveObjects <= 0 && gServerLocks <= 0 ? S_OK : S_FALSE; }

// The server's window class, registered for its module at load.
PRL_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.lpszClassName = kTestServerWindowClass;
  return RegisterClassA(&wc) != 0;
}
