// Objects: GUIDs, the two base interfaces, and in-process activation.
//
// GUID: a 32-bit field, two 16-bit fields and 8 bytes. GuidParse reads the
// text form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" strictly (38 characters,
// braces and hyphens where they belong, hexadecimal digits of either case
// everywhere else); GuidFormat writes it in lower case.
//
// Interfaces are pure virtual classes whose first three operations are
// QueryInterface, AddRef and Release. No object is deleted through an
// interface pointer; an object deletes itself when its last reference goes.
//
// Apartments: CoInitialize makes the calling thread an apartment with its own
// message loop (Loop::current() afterwards; a loop a LoopScope already made
// current on the thread is adopted instead). When the system refuses the new
// loop its descriptors, CoInitialize fails (E_OUTOFMEMORY) and the thread is
// no apartment. Calls nest: the first gives
// S_OK, later ones S_FALSE, and the apartment ends with the matching last
// CoUninitialize. Activation needs an apartment on the calling thread
// (CO_E_NOTINITIALIZED otherwise). There is no marshalling: an object is
// used on the thread that created it, and its notifications come back there
// through that thread's loop.
//
// Activation (CoGetClassObject, CoCreateInstance) looks for the class
//   1. among the layer's own classes (ComOwnClasses),
//   2. among the class objects this process registered with
//      CoRegisterClassObject (the newest registration of a class first),
//   3. among the in-process servers registered in the machine store under
//      HKEY_CLASSES_ROOT "CLSID\{...}\InprocServer32" (default value: the
//      library's path): the library is loaded once and asked through its
//      DllGetClassObject;
// and answers REGDB_E_CLASSNOTREG when none has it. The own classes and the
// registered servers are in-process: only a request with
// CLSCTX_INPROC_SERVER reaches them. A class object registered with
// CLSCTX_LOCAL_SERVER serves requests for a local server (this process acts
// as that server; nothing crosses processes), one registered with
// CLSCTX_INPROC_SERVER in-process requests, and one with both either. A registration that cannot be read (a store file
// that does not parse) gives REGDB_E_READREGDB, a registered server that cannot be loaded CO_E_DLLNOTFOUND, one without
// DllGetClassObject CO_E_ERRORINDLL; the reason, with the system's error text, is kept for CoLastServerError.
// Registered code is loaded only from a trusted place: a machine store that
// anyone but its owner and root could write is no source of registrations
// (E_ACCESSDENIED), and ModuleLoad refuses a library in such a place and a
// relative path that leaves the program's folder (CO_E_DLLNOTFOUND).
// A relative library path in a registration is resolved against the
// program's directory (the registration names no asking module).
//
// CoFreeUnusedLibraries asks each loaded server's DllCanUnloadNow and unloads
// those that answer S_OK (a server without DllCanUnloadNow stays, and so
// does one while a window of its window classes lives); the window classes
// of an unloaded server are unregistered with it.
// Class objects registered with CoRegisterClassObject are held (AddRef) until
// CoRevokeClassObject; they are called on whichever thread asks for them.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/wintypes.h"

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}
constexpr bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
constexpr bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

// A total order (fields in turn, each unsigned): negative, 0 or positive.
constexpr int GuidCompare(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1) return a.Data1 < b.Data1 ? -1 : 1;
  if (a.Data2 != b.Data2) return a.Data2 < b.Data2 ? -1 : 1;
  if (a.Data3 != b.Data3) return a.Data3 < b.Data3 ? -1 : 1;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i] ? -1 : 1;
  }
  return 0;
}

inline constexpr GUID GUID_NULL{};
inline constexpr size_t kGuidTextLength = 38;

// False (and *guid untouched) unless the text is exactly one GUID text form.
bool GuidParse(std::string_view text, GUID* guid);
std::string GuidFormat(const GUID& guid);

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IUnknown {
 public:
  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
 public:
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};

constexpr HRESULT REGDB_E_READREGDB = static_cast<HRESULT>(0x80040150u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8u);
constexpr HRESULT CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9u);
constexpr HRESULT CO_E_OBJNOTREG = static_cast<HRESULT>(0x800401FBu);

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// Accepted by CoRegisterClassObject; every registration serves any number of
// requests.
constexpr DWORD REGCLS_SINGLEUSE = 0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;

// The entry points of an in-process server (and of the layer's own classes).
using DllGetClassObjectFn = HRESULT (*)(REFCLSID clsid, REFIID iid, void** object);
using DllCanUnloadNowFn = HRESULT (*)();

HRESULT CoInitialize(void* reserved);
void CoUninitialize();

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* serverInfo, REFIID iid, void** object);
// The class object's IClassFactory::CreateInstance; *object is null on failure.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object);

// The cookie is never 0. The context says which requests the class object
// serves (CLSCTX_INPROC_SERVER, CLSCTX_LOCAL_SERVER or both; E_INVALIDARG
// for neither).
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags, DWORD* cookie);
HRESULT CoRevokeClassObject(DWORD cookie);  // CO_E_OBJNOTREG for an unknown cookie

void CoFreeUnusedLibraries();

// Why the calling thread's last lookup or load of a registered server failed.
std::string CoLastServerError();

// Never null for a size the system can give (a size of 0 gives a valid
// block); CoTaskMemFree accepts null.
void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* block);

// The layer's own classes: a table the layer fills (com/ownclasses.cpp),
// asked before anything else.
struct ComOwnClass {
  const CLSID* clsid;
  DllGetClassObjectFn getClassObject;
};
std::span<const ComOwnClass> ComOwnClasses();

// Replaces the table of own classes (an empty span restores the layer's own).
// For tests of the order of activation only.
void ComReplaceOwnClasses(std::span<const ComOwnClass> table);
