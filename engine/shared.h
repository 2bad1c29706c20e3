// The engine file's module-wide state: the one holder of what every engine
// object in the process shares (CSharedObjects: the live-object and
// server-lock counts, the mode table and the resource manager), the
// process's diagnostic log, and the bodies of the four exports.
//
// Load and unload: EngineModuleAttach makes the holder (the library's
// constructor calls it); EngineModuleDetach destroys the holder and the log,
// but only when no engine object is alive any more: objects a client never
// released keep their mode table, resource manager and log.
//
// The first class-object request creates the log; the first request for
// CLSID_PrlEngine reads the mode table and makes the resource manager. Both
// happen under one mutex, so two threads asking at once make one of each.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "base/wintypes.h"
#include "com/com.h"
#include "module/module.h"

class CModeTable;
class CTTSResourceManager;
class CLog;

class CSharedObjects {
 public:
  CSharedObjects(HINSTANCE instance, std::string modulePath);
  ~CSharedObjects();  // deletes the resource manager, clears and deletes the mode table
  CSharedObjects(const CSharedObjects&) = delete;
  CSharedObjects& operator=(const CSharedObjects&) = delete;

  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object);
  void LockServer(BOOL lock);

  int32_t LiveObjects() const { return m_liveObjects.load(); }
  int32_t ServerLocks() const { return m_serverLocks.load(); }
  void ObjectCreated() { ++m_liveObjects; }
  void ObjectDestroyed() { --m_liveObjects; }

  HINSTANCE ModuleInstance() const { return m_instance; }
  const std::string& ModulePath() const { return m_modulePath; }
  CModeTable* ModeTable() const { return m_modeTable; }
  CTTSResourceManager* ResourceManager() const { return m_resources; }

 private:
  std::atomic<int32_t> m_liveObjects{0};
  std::atomic<int32_t> m_serverLocks{0};
  HINSTANCE m_instance;
  std::string m_modulePath;
  std::mutex m_createLock;  // first-request creation of the log, mode table and resource manager
  CModeTable* m_modeTable = nullptr;
  CTTSResourceManager* m_resources = nullptr;
};

// The holder, or null before attach and after detach.
CSharedObjects* GetSharedObjects();

// Process attach: false when the holder cannot be made. modulePath: the
// engine file's full path, as registration writes it.
bool EngineModuleAttach(HINSTANCE instance, const std::string& modulePath);
// Process detach (see above).
void EngineModuleDetach();

// The counting convention of every COM object of the engine: its
// constructor and destructor call these (nothing happens without a holder).
void EngineObjectCreated();
void EngineObjectDestroyed();

// The export bodies.
HRESULT EngineGetClassObject(REFCLSID clsid, REFIID iid, void** object);
HRESULT EngineCanUnloadNow();
// E_FAIL without a holder or module; a module path over 259 characters is
// refused (E_FAIL); otherwise S_OK or the failure of the first key or value
// write the store refuses, as an HRESULT of its Win32 code.
HRESULT EngineRegisterServer();
// S_OK, or the first refused deletion; missing keys and values count as
// removed.
HRESULT EngineUnregisterServer();

// The registry entries.
inline constexpr const char* kEngineListKey = "Software\\Voice\\TextToSpeech\\Engine";
inline constexpr const char* kEngineValueName = "Prl470";
inline constexpr const char* kEngineClassName = "Parlora 470 Text-to-Speech Engine";

constexpr HRESULT HResultFromWin32(LONG code) {
  return code == 0 ? S_OK : static_cast<HRESULT>(0x80070000u | (static_cast<DWORD>(code) & 0xFFFF));
}
