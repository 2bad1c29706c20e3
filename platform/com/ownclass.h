// The class object of one of the layer's own classes, and the
// DllGetClassObject-shaped entry that hands it out.
//
// OwnClassFactory<Make> lives as long as the program (a static object): its
// references are not counted and LockServer does nothing. CreateInstance
// refuses an outer object (CLASS_E_NOAGGREGATION), makes a new object with
// Make (which returns it holding one reference, or null when memory runs
// out: E_OUTOFMEMORY) and hands out the interface asked for; nothing is left
// when that interface is not there.
#pragma once

#include "com/com.h"

template <IUnknown* (*Make)()>
class OwnClassFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_IClassFactory)) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    IUnknown* made = Make();
    if (!made) return E_OUTOFMEMORY;
    const HRESULT hr = made->QueryInterface(iid, object);
    made->Release();
    return hr;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

// The class object `factory` for the class `served`, asked for as `clsid`:
// CLASS_E_CLASSNOTAVAILABLE for any other class.
inline HRESULT OwnClassObject(REFCLSID clsid, REFCLSID served, IClassFactory& factory, REFIID iid, void** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (!(clsid == served)) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(iid, object);
}
