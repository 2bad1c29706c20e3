// An in-process server for the COM tests. It can be unloaded once no object
// of it lives and no LockServer(TRUE) is outstanding.
#include "test_server.h"

#include <atomic>
#include <new>

#include "module/module.h"

namespace {

std::atomic<LONG> gLiveObjects{0};
std::atomic<LONG> gServerLocks{0};

class Counted {
 protected:
  Counted() { ++gLiveObjects; }
  ~Counted() { --gLiveObjects; }
  ULONG addRef() { return ++refs_; }
  ULONG release() { return --refs_; }

 private:
  std::atomic<ULONG> refs_{0};
};

class Counter final : public ITestCounter, Counted {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_ITestCounter) return E_NOINTERFACE;
    *object = static_cast<ITestCounter*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return addRef(); }
  ULONG Release() override {
    const ULONG n = release();
    if (n == 0) delete this;
    return n;
  }
  LONG LiveObjects() override { return gLiveObjects; }
  LONG ServerLocks() override { return gServerLocks; }
};

class Factory final : public IClassFactory, Counted {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return addRef(); }
  ULONG Release() override {
    const ULONG n = release();
    if (n == 0) delete this;
    return n;
  }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* counter = new (std::nothrow) Counter;
    if (counter == nullptr) return E_OUTOFMEMORY;
    counter->AddRef();
    const HRESULT hr = counter->QueryInterface(iid, object);
    counter->Release();
    return hr;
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
  auto* factory = new (std::nothrow) Factory;
  if (factory == nullptr) return E_OUTOFMEMORY;
  factory->AddRef();
  const HRESULT hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}

PRL_EXPORT HRESULT DllCanUnloadNow() { return gLiveObjects <= 0 && gServerLocks <= 0 ? S_OK : S_FALSE; }
