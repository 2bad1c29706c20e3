// How a client program reaches the object runtime: initialising the
// apartment and creating objects. ComHost is the real one (CoInitialize,
// CoCreateInstance); tests and the window test program hand in one that
// makes fakes and logs the calls.
#pragma once

#include "com/com.h"

// Class context for the clients' objects: in-process server, in-process
// handler, local server.
inline constexpr DWORD kClientClassContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

class IComHost {
 public:
  virtual ~IComHost() = default;
  virtual HRESULT Initialize() = 0;
  virtual void Uninitialize() = 0;
  // *object is null on failure.
  virtual HRESULT Create(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) = 0;
};

class ComHost : public IComHost {
 public:
  HRESULT Initialize() override { return CoInitialize(nullptr); }
  void Uninitialize() override { CoUninitialize(); }
  HRESULT Create(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) override {
    return CoCreateInstance(clsid, outer, context, iid, object);
  }
};
