#include "com/com.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "loop/loop.h"
#include "module/module.h"
#include "registry/registry.h"

// ---- GUID text ----

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `digits` hexadecimal digits at text[pos]; false on anything else.
bool ReadHex(std::string_view text, size_t pos, int digits, uint32_t* value) {
  uint32_t v = 0;
  for (int i = 0; i < digits; ++i) {
    // There is no bounds check here, because GuidParse has fixed the length at 38 before any call.
    // A hyphen or brace inside a digit group gives -1 and ends the parse.
    const int d = HexDigit(text[pos + static_cast<size_t>(i)]);
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  *value = v;
  return true;
}

}  // namespace

bool GuidParse(std::string_view text, GUID* guid) {
  if (guid == nullptr || text.size() != kGuidTextLength || text[0] != '{' || text[37] != '}' || text[9] != '-' ||
      text[14] != '-' || text[19] != '-' || text[24] != '-') {
    return false;
  }
  GUID g{};
  uint32_t v;
  if (!ReadHex(text, 1, 8, &g.Data1)) return false;
  if (!ReadHex(text, 10, 4, &v)) return false;
  g.Data2 = static_cast<WORD>(v);
  if (!ReadHex(text, 15, 4, &v)) return false;
  g.Data3 = static_cast<WORD>(v);
  // Text positions of the eight Data4 bytes, two digits each; the step from 22 to 25 skips the
  // hyphen at 24.
  static constexpr size_t kBytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(text, kBytePos[i], 2, &v)) return false;
    g.Data4[i] = static_cast<BYTE>(v);
  }
  *guid = g;
  return true;
}

std::string GuidFormat(const GUID& g) {
  char buffer[kGuidTextLength + 1];
  std::snprintf(buffer, sizeof buffer, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buffer;
}

// ---- apartments ----

namespace {

// One thread's nesting count and loop. The scope is declared after ownLoop so that, if a thread
// ends without its last CoUninitialize, the scope is destroyed while the loop it was built on
// still exists.
struct Apartment {
  int initCount = 0;
  std::unique_ptr<Loop> ownLoop;  // null when the thread's loop was adopted
  std::unique_ptr<LoopScope> scope;
};

thread_local Apartment tApartment;

}  // namespace

HRESULT CoInitialize(void*) {
  Apartment& a = tApartment;
  if (a.initCount > 0) {
    ++a.initCount;
    return S_FALSE;
  }
  if (Loop::current() == nullptr) {
    auto loop = std::make_unique<Loop>();
    // A loop without its descriptors would never fire a timer or wake a
    // waiting thread: no apartment then.
    if (!loop->valid()) return E_OUTOFMEMORY;
    a.ownLoop = std::move(loop);
    a.scope = std::make_unique<LoopScope>(*a.ownLoop);
  }
  a.initCount = 1;
  return S_OK;
}

void CoUninitialize() {
  Apartment& a = tApartment;
  if (a.initCount == 0 || --a.initCount > 0) return;
  // The scope goes first because it was built on the loop.
  a.scope.reset();
  a.ownLoop.reset();
}

// ---- class objects registered by the program ----

namespace {

struct Registration {
  DWORD cookie;
  CLSID clsid;
  DWORD context;  // the contexts it serves
  IUnknown* classObject;
};

// The contexts a registration of this process can serve: in-process, and a
// local server that is this same process (nothing crosses processes).
constexpr DWORD kRegisteredContexts = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER;

struct RegistrationTable {
  std::mutex mutex;
  std::vector<Registration> entries;  // oldest first
  DWORD nextCookie = 1;
};

// Never destroyed: registrations may be revoked from static destructors.
RegistrationTable& Registrations() {
  static RegistrationTable* table = new RegistrationTable;
  return *table;
}

// The newest registration of the class for one of the requested contexts,
// with a reference; null when none.
IUnknown* FindRegistered(REFCLSID clsid, DWORD context) {
  RegistrationTable& t = Registrations();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (auto it = t.entries.rbegin(); it != t.entries.rend(); ++it) {
    if (it->clsid == clsid && (it->context & context & kRegisteredContexts) != 0) {
      it->classObject->AddRef();
      return it->classObject;
    }
  }
  return nullptr;
}

}  // namespace

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD, DWORD* cookie) {
  if (cookie == nullptr) return E_INVALIDARG;
  *cookie = 0;
  if (classObject == nullptr || (context & kRegisteredContexts) == 0) return E_INVALIDARG;
  if (tApartment.initCount == 0) return CO_E_NOTINITIALIZED;
  RegistrationTable& t = Registrations();
  classObject->AddRef();
  std::lock_guard<std::mutex> lock(t.mutex);
  const DWORD c = t.nextCookie++;
  t.entries.push_back({c, clsid, context & kRegisteredContexts, classObject});
  *cookie = c;
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  IUnknown* classObject = nullptr;
  {
    RegistrationTable& t = Registrations();
    std::lock_guard<std::mutex> lock(t.mutex);
    for (auto it = t.entries.begin(); it != t.entries.end(); ++it) {
      if (it->cookie == cookie) {
        classObject = it->classObject;
        t.entries.erase(it);
        break;
      }
    }
  }
  if (classObject == nullptr) return CO_E_OBJNOTREG;
  classObject->Release();  // outside the lock: the object may revoke others as it goes
  return S_OK;
}

// ---- in-process servers ----

namespace {

// A loaded library and its entry points; canUnloadNow is null when the library does not export it.
// Servers are matched by exact path text, so two spellings of one file give two entries.
struct Server {
  std::string path;
  HMODULE module;
  DllGetClassObjectFn getClassObject;
  DllCanUnloadNowFn canUnloadNow;
};

struct ServerTable {
  // Held while a server is asked for a class object or whether it can go, so
  // that no library is unloaded while one of its entry points runs. A server
  // may activate other classes from inside those calls, hence recursive.
  std::recursive_mutex mutex;
  std::vector<Server> servers;
};

ServerTable& Servers() {
  static ServerTable* table = new ServerTable;
  return *table;
}

// Written only on some failures and not cleared by success: a lookup that ends in
// REGDB_E_CLASSNOTREG leaves the earlier text in place.
thread_local std::string tLastServerError;

// The library path registered for the class: S_OK, REGDB_E_CLASSNOTREG when
// none is, REGDB_E_READREGDB when the registry cannot be read.
HRESULT RegisteredServerPath(REFCLSID clsid, std::string* path);

HRESULT GetServerClassObject(REFCLSID clsid, REFIID iid, void** object) {
  std::string path;
  const HRESULT found = RegisteredServerPath(clsid, &path);
  if (FAILED(found)) return found;
  ServerTable& t = Servers();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  Server* server = nullptr;
  for (Server& s : t.servers) {
    if (s.path == path) server = &s;
  }
  if (server == nullptr) {
    std::string error;
    HMODULE module = ModuleLoad(ModuleProgram(), path, &error);
    if (module == nullptr) {
      tLastServerError = path + ": " + error;
      return CO_E_DLLNOTFOUND;
    }
    auto get = reinterpret_cast<DllGetClassObjectFn>(ModuleSymbol(module, "DllGetClassObject"));
    if (get == nullptr) {
      tLastServerError = path + ": no DllGetClassObject";
      ModuleUnload(module);
      return CO_E_ERRORINDLL;
    }
    auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(ModuleSymbol(module, "DllCanUnloadNow"));
    t.servers.push_back({path, module, get, canUnload});
    server = &t.servers.back();
  }
  const DllGetClassObjectFn get = server->getClassObject;
  return get(clsid, iid, object);
}

}  // namespace

void CoFreeUnusedLibraries() {
  ServerTable& t = Servers();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  for (size_t i = 0; i < t.servers.size();) {
    Server& s = t.servers[i];
    // A server stays while a window of its classes lives.
    if (s.canUnloadNow != nullptr && s.canUnloadNow() == S_OK && ModuleUnload(s.module)) {
      t.servers.erase(t.servers.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

std::string CoLastServerError() { return tLastServerError; }

// ---- activation ----

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (tApartment.initCount == 0) return CO_E_NOTINITIALIZED;
  const bool inproc = (context & CLSCTX_INPROC_SERVER) != 0;
  if (inproc) {
    for (const ComOwnClass& own : ComOwnClasses()) {
      if (*own.clsid == clsid) return own.getClassObject(clsid, iid, object);
    }
  }
  if (IUnknown* registered = FindRegistered(clsid, context)) {
    const HRESULT hr = registered->QueryInterface(iid, object);
    registered->Release();
    return hr;
  }
  if (!inproc) return REGDB_E_CLASSNOTREG;
  return GetServerClassObject(clsid, iid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  // Guards the call below against a class object source that reports success without giving a
  // factory.
  if (factory == nullptr) return E_UNEXPECTED;
  hr = factory->CreateInstance(outer, iid, object);
  factory->Release();
  // Clears whatever a failing factory may have left in the out parameter.
  if (FAILED(hr)) *object = nullptr;
  return hr;
}

// ---- task memory ----

void* CoTaskMemAlloc(size_t size) { return std::malloc(size == 0 ? 1 : size); }

void CoTaskMemFree(void* block) { std::free(block); }

// ---- the registry ----

namespace {

// HKEY_CLASSES_ROOT "CLSID\{...}\InprocServer32", default value (REG_SZ).
HRESULT RegisteredServerPath(REFCLSID clsid, std::string* path) {
  path->clear();
  // A store that others could have written names code nobody vouches for.
  if (std::string why; !RegMachineStoreTrusted(&why)) {
    tLastServerError = "class registrations of the machine store refused: " + why;
    return E_ACCESSDENIED;
  }
  const std::string keyName = "CLSID\\" + GuidFormat(clsid) + "\\InprocServer32";
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExA(HKEY_CLASSES_ROOT, keyName.c_str(), 0, KEY_READ, &key);
  if (rc == ERROR_FILE_NOT_FOUND) return REGDB_E_CLASSNOTREG;
  if (rc != ERROR_SUCCESS) {
    tLastServerError = "cannot read the class registration " + keyName + ": " + RegGetLastErrorText();
    return REGDB_E_READREGDB;
  }
  DWORD type = REG_NONE;
  DWORD size = 0;
  rc = RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size);
  std::string value(size, '\0');
  if (rc == ERROR_SUCCESS && size > 0) {
    rc = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
    value.resize(std::min<size_t>(size, value.size()));
  }
  RegCloseKey(key);
  if (rc == ERROR_FILE_NOT_FOUND) return REGDB_E_CLASSNOTREG;
  if (rc != ERROR_SUCCESS) {
    tLastServerError = "cannot read the class registration " + keyName + ": " + RegGetLastErrorText();
    return REGDB_E_READREGDB;
  }
  if (type != REG_SZ) return REGDB_E_CLASSNOTREG;
  value.resize(std::strlen(value.c_str()));  // up to the terminator
  if (value.empty()) return REGDB_E_CLASSNOTREG;
  *path = std::move(value);
  return S_OK;
}

}  // namespace
