// The engine library's entry points: DllMain, which the platform calls
// after the library's first load and before its last unload, and the four
// exports, by name and as ordinals 2 to 5.
#include "module/module.h"
#include "shared.h"

PRL_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) return EngineModuleAttach(instance, ModuleFileName(instance)) ? TRUE : FALSE;
  if (reason == DLL_PROCESS_DETACH) EngineModuleDetach();
  return TRUE;
}

PRL_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return EngineGetClassObject(clsid, iid, object);
}
PRL_EXPORT HRESULT DllCanUnloadNow() { return EngineCanUnloadNow(); }
PRL_EXPORT HRESULT DllRegisterServer() { return EngineRegisterServer(); }
PRL_EXPORT HRESULT DllUnregisterServer() { return EngineUnregisterServer(); }

PRL_EXPORT_ORDINAL(2, DllGetClassObject)
PRL_EXPORT_ORDINAL(3, DllCanUnloadNow)
PRL_EXPORT_ORDINAL(4, DllRegisterServer)
PRL_EXPORT_ORDINAL(5, DllUnregisterServer)
