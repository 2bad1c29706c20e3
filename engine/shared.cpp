#include "shared.h"

#include <unistd.h>

#include <new>

#include "enumfactory.h"
#include "guid.h"
#include "log.h"
#include "modetable.h"
#include "processlog.h"
#include "registry/registry.h"
#include "resmgr.h"
#include "speech/speechapi.h"

namespace {

CSharedObjects* gShared = nullptr;
CLog* gLog = nullptr;
std::mutex gLogLock;  // the log's creation and deletion

constexpr size_t kMaxModulePath = 259;

std::string ClassKey() {
  char text[64];
  FormatGuid(CLSID_PrlEngine, text);
  return std::string("CLSID\\") + text;
}

// Creates (or opens) the key and sets string values on it; the first
// refusal is the result.
LONG WriteKey(HKEY root, const std::string& path, std::initializer_list<std::pair<const char*, std::string>> values) {
  HKEY key;
  LONG rc = RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  for (const auto& [name, data] : values) {
    rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>(data.size() + 1));
    if (rc != ERROR_SUCCESS) break;
  }
  RegCloseKey(key);
  return rc;
}

bool Gone(LONG rc) { return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND; }

}  // namespace

CSharedObjects::CSharedObjects(HINSTANCE instance, std::string modulePath)
    : m_instance(instance), m_modulePath(std::move(modulePath)) {}

CSharedObjects::~CSharedObjects() {
  delete m_resources;
  m_resources = nullptr;
  if (m_modeTable) m_modeTable->Clear();
  delete m_modeTable;
  m_modeTable = nullptr;
}

HRESULT CSharedObjects::GetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  std::lock_guard<std::mutex> lock(m_createLock);
  {
    std::lock_guard<std::mutex> logLock(gLogLock);
    if (!gLog) {
      gLog = new (std::nothrow) CLog();
      SetProcessLog(gLog);
    }
  }
  ProcessLogWrite(0, "Parlora 470", 0);
  ProcessLogWrite(0, "Version 2.2 (February 2002)", 0);
  ProcessLogWrite(21, nullptr, 0);
  if (object) *object = nullptr;
  HRESULT hr;
  if (!object) {
    hr = E_INVALIDARG;
  } else if (!(clsid == CLSID_PrlEngine)) {
    hr = CLASS_E_CLASSNOTAVAILABLE;
  } else {
    ProcessLogWrite(23, nullptr, 0);
    if (!m_modeTable) {
      m_modeTable = new (std::nothrow) CModeTable();
      if (!m_modeTable) {
        ProcessLogWrite(21, "ModeTable creation failed", 0);
        return E_OUTOFMEMORY;
      }
      if (!m_modeTable->Init()) {
        ProcessLogWrite(21, "ModeTable initialization failed", 0);
        delete m_modeTable;
        m_modeTable = nullptr;
        return E_FAIL;
      }
    }
    if (!m_resources) {
      m_resources = new (std::nothrow) CTTSResourceManager();
      if (!m_resources) {
        ProcessLogWrite(21, "Resource manager creation failed", 0);
        return E_OUTOFMEMORY;
      }
    }
    auto* factory = new (std::nothrow) CEnumFactory(m_modeTable, m_resources);
    if (!factory) {
      hr = E_OUTOFMEMORY;
    } else {
      hr = factory->QueryInterface(iid, object);
      if (FAILED(hr)) delete factory;
    }
  }
  ProcessLogWrite(22, nullptr, hr);
  return hr;
}

void CSharedObjects::LockServer(BOOL lock) {
  if (lock)
    ++m_serverLocks;
  else
    --m_serverLocks;
}

CSharedObjects* GetSharedObjects() { return gShared; }

bool EngineModuleAttach(HINSTANCE instance, const std::string& modulePath) {
  {
    std::lock_guard<std::mutex> logLock(gLogLock);
    gLog = nullptr;
  }
  gShared = new (std::nothrow) CSharedObjects(instance, modulePath);
  return gShared != nullptr;
}

void EngineModuleDetach() {
  // Objects still alive use the holder and the log: they stay.
  if (gShared && gShared->LiveObjects() > 0) {
    ProcessLogWrite(17, "objects still alive: the shared objects stay", gShared->LiveObjects());
    return;
  }
  ProcessLogWrite(17, "destroying the shared objects", 0);
  if (gShared) {
    try {
      delete gShared;
    } catch (...) {
      ProcessLogWrite(17, "error during object destruction", 0);
    }
    gShared = nullptr;
  }
  std::lock_guard<std::mutex> logLock(gLogLock);
  if (gLog) {
    ProcessLogWrite(17, "**** DLL_PROCESS_DETACH completed ****", static_cast<int32_t>(getpid()));
    SetProcessLog(nullptr);
    delete gLog;
    gLog = nullptr;
  }
}

void EngineObjectCreated() {
  if (CSharedObjects* shared = GetSharedObjects()) shared->ObjectCreated();
}

void EngineObjectDestroyed() {
  if (CSharedObjects* shared = GetSharedObjects()) shared->ObjectDestroyed();
}

HRESULT EngineGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  CSharedObjects* shared = GetSharedObjects();
  if (!shared) return E_FAIL;
  return shared->GetClassObject(clsid, iid, object);
}

HRESULT EngineCanUnloadNow() {
  CSharedObjects* shared = GetSharedObjects();
  if (!shared) return S_OK;
  return shared->LiveObjects() <= 0 && shared->ServerLocks() <= 0 ? S_OK : S_FALSE;
}

HRESULT EngineRegisterServer() {
  CSharedObjects* shared = GetSharedObjects();
  if (!shared || !shared->ModuleInstance() || shared->ModulePath().empty()) return E_FAIL;
  const std::string& path = shared->ModulePath();
  if (path.size() > kMaxModulePath) return E_FAIL;
  char clsid[64];
  FormatGuid(CLSID_PrlEngine, clsid);
  LONG rc = WriteKey(HKEY_LOCAL_MACHINE, kEngineListKey, {{kEngineValueName, clsid}});
  if (rc == ERROR_SUCCESS) rc = WriteKey(HKEY_CLASSES_ROOT, ClassKey(), {{nullptr, kEngineClassName}});
  if (rc == ERROR_SUCCESS)
    rc = WriteKey(HKEY_CLASSES_ROOT, ClassKey() + "\\InprocServer32",
                  {{nullptr, path}, {"ThreadingModel", "Apartment"}});
  return HResultFromWin32(rc);
}

HRESULT EngineUnregisterServer() {
  LONG first = ERROR_SUCCESS;
  auto note = [&first](LONG rc) {
    if (first == ERROR_SUCCESS && !Gone(rc)) first = rc;
  };
  HKEY key;
  LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEngineListKey, 0, KEY_ALL_ACCESS, &key);
  note(rc);
  if (rc == ERROR_SUCCESS) {
    note(RegDeleteValueA(key, kEngineValueName));
    RegCloseKey(key);
  }
  HKEY classes;
  rc = RegOpenKeyExA(HKEY_CLASSES_ROOT, nullptr, 0, KEY_ALL_ACCESS, &classes);
  note(rc);
  if (rc == ERROR_SUCCESS) {
    note(RegDeleteKeyA(classes, (ClassKey() + "\\InprocServer32").c_str()));
    note(RegDeleteKeyA(classes, ClassKey().c_str()));
    RegCloseKey(classes);
  }
  return HResultFromWin32(first);
}
