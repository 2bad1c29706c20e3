// A reference-counted object of the tests with one interface besides
// IUnknown; it deletes itself at its last Release. Shared by the test suites.
#pragma once

#include <atomic>

#include "com/com.h"

template <class Interface, const IID& kInterfaceId>
class ComObject : public Interface {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (iid != IID_IUnknown && iid != kInterfaceId) return E_NOINTERFACE;
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

 protected:
  virtual ~ComObject() = default;

 private:
  std::atomic<ULONG> refs_{0};
};

// Makes an object and hands out the requested interface of it (nothing is
// left when that fails).
template <class Object, class... Args>
HRESULT ComCreate(REFIID iid, void** object, Args&&... args) {
  auto* made = new Object(static_cast<Args&&>(args)...);
  made->AddRef();
  const HRESULT hr = made->QueryInterface(iid, object);
  made->Release();
  return hr;
}
