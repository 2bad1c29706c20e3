// A plug-in that uses the platform the way the engine does: from inside a
// library loaded by a program, through the one shared platform library. The
// tests check that it sees the program's loop, classes, registry handles and
// windows, and that it learns its own module handle.
#include <string>

#include "com/com.h"
#include "loop/loop.h"
#include "module/module.h"
#include "registry/registry.h"

namespace {

HINSTANCE gInstance = nullptr;
int gMessages = 0;
int gTimers = 0;

constexpr char kClassName[] = "PluginWindow";

LRESULT PluginProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) ++gMessages;
  if (message == WM_TIMER) ++gTimers;
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

PRL_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    gInstance = instance;
    WNDCLASSA wc{};
    wc.lpfnWndProc = PluginProc;
    wc.hInstance = instance;
    wc.lpszClassName = kClassName;
    return RegisterClassA(&wc) != 0;
  }
  return TRUE;
}

PRL_EXPORT HINSTANCE plugin_instance() { return gInstance; }
PRL_EXPORT HMODULE plugin_self() { return PRL_THIS_MODULE; }

// A wrapper whose call is its last act (built so that the compiler makes it a
// jump): the load must still resolve against this library.
PRL_EXPORT HMODULE plugin_load(const char* path) { return ModuleLoad(PRL_THIS_MODULE, path, nullptr); }

PRL_EXPORT Loop* plugin_current_loop() { return Loop::current(); }

PRL_EXPORT BOOL plugin_post(int* counter) {
  Loop* loop = Loop::current();
  if (loop == nullptr) return FALSE;
  loop->post([counter] { ++*counter; });
  return TRUE;
}

PRL_EXPORT HRESULT plugin_create(const CLSID* clsid, REFIID iid, void** object) {
  return CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object);
}

// Reads a string value through a key the program opened.
PRL_EXPORT LONG plugin_read_value(HKEY key, const char* name, char* buffer, DWORD size) {
  DWORD type = REG_NONE;
  return RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
}

PRL_EXPORT HWND plugin_create_window() {
  return CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, nullptr, nullptr, gInstance, nullptr);
}

PRL_EXPORT int plugin_messages() { return gMessages; }
PRL_EXPORT int plugin_timers() { return gTimers; }
