// The engine library's entry points: load and unload (the library's
// constructor and destructor do the process attach and detach), and the
// four exports, by name and as ordinals 2 to 5.
#include "module/module.h"
#include "shared.h"

namespace {

// An object of this library: names the module for its path and stands for
// its instance handle.
char gModuleAnchor;

__attribute__((constructor)) void EngineLoad() {
  EngineModuleAttach(reinterpret_cast<HINSTANCE>(&gModuleAnchor), ModulePathOf(&gModuleAnchor));
}

__attribute__((destructor)) void EngineUnload() { EngineModuleDetach(); }

}  // namespace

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
