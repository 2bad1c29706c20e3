// Shared libraries.
//
// Handles: every executable and shared object of the process is a module
// with one handle (HMODULE, the same value however it is reached). A module
// learns its own handle from PRL_THIS_MODULE, which names the module the code
// using it is linked into (each executable and shared object has its own
// anchor), or from its entry point: a library loaded by ModuleLoad that
// exports
//
//   PRL_EXPORT BOOL DllMain(HINSTANCE instance, DWORD reason, void* reserved)
//
// is called with DLL_PROCESS_ATTACH after its first load (FALSE refuses the
// load) and with DLL_PROCESS_DETACH before its last unload. A handle stays a
// valid value after its module is gone: every call with it then fails.
//
// Loading: ModuleLoad opens a library by its path (dlopen with RTLD_NOW |
// RTLD_LOCAL, so every symbol is bound at load time and nothing leaks into the
// global scope). '\' in a path is taken as '/'. A relative path is resolved
// against the directory of the module passed in as the asking one (null: the
// program), never against the working directory of the process; a bare file
// name is resolved the same way, there is no search path. A relative path
// whose ".." would leave that directory is refused. Code is loaded only from
// a trusted place: a library that anyone but its owner and root could write,
// or that lies below such a folder, is refused (FileIsTrusted: a sticky
// folder such as /tmp counts as safe for an entry owned by the calling user
// or root; a symbolic link is judged by its target). On failure the result
// is null and the reason (the system's error text, or why the layer refused)
// goes to *error (when given) for the caller's log.
//
// Lookup: ModuleSymbol finds an export by name. ELF has no export ordinals,
// so a library that exports entry N by ordinal also exports it under the
// alias "ordinal_N"; ModuleOrdinal(module, N) finds that alias.
//
// Unload: ModuleUnload gives back the reference of one successful load; the
// library goes when its last reference does. Window classes registered for
// the module (or whose procedure lies in it) are unregistered then; while a
// window of such a class exists, the last unload is refused.
//
// Plug-ins export exactly their entry points and link the one shared platform
// library, so that a program and its plug-ins share one loop per thread, one
// set of COM classes, one registry and one window table. prl_add_plugin in
// cmake/Prl.cmake builds them so; in the source, mark each entry point:
//
//   PRL_EXPORT int32_t norm(char* text, int32_t length) { ... }
//   PRL_EXPORT_ORDINAL(1, norm)   // the same entry, found by ordinal 1
#pragma once

#include <string>
#include <string_view>

#include "base/wintypes.h"

// An entry point of a plug-in: C linkage, visible outside the library.
#define PRL_EXPORT extern "C" __attribute__((visibility("default")))

// Exports the already defined C entry `function` also as "ordinal_N".
#define PRL_EXPORT_ORDINAL(N, function) \
  extern "C" __attribute__((visibility("default"), alias(#function))) decltype(function) ordinal_##N;

// A module of the process. HINSTANCE is the same thing, as the window
// emulation names the module that owns a window class.
struct ModuleRecord;
using HMODULE = ModuleRecord*;
using HINSTANCE = HMODULE;

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
using DllMainFn = BOOL (*)(HINSTANCE instance, DWORD reason, void* reserved);

// Every executable and shared object defines its own hidden __dso_handle, so
// its address names the module the expression is compiled into.
extern "C" void* __dso_handle __attribute__((visibility("hidden")));
#define PRL_THIS_MODULE (ModuleFromAddress(&__dso_handle))

// The module holding the address (code or data); null when none does.
HMODULE ModuleFromAddress(const void* address);
// The program's executable.
HMODULE ModuleProgram();

// Relative paths resolve against the directory of `asking` (null: the
// program).
HMODULE ModuleLoad(HMODULE asking, std::string_view path, std::string* error = nullptr);

// Null for a null or unloaded module or a missing name.
void* ModuleSymbol(HMODULE module, const char* name);
void* ModuleOrdinal(HMODULE module, WORD ordinal);

// False for a null module, one this layer did not load, a refused unload
// (a window of its classes exists) or when the system refuses.
bool ModuleUnload(HMODULE module, std::string* error = nullptr);

// The absolute path of the module's file and its directory (no trailing
// '/'); empty for a null or unloaded module.
std::string ModuleFileName(HMODULE module);
std::string ModuleDirectory(HMODULE module);

// The same for the module holding an address; empty when none does.
std::string ModulePathOf(const void* address);
std::string ModuleDirectoryOf(const void* address);

// The path a load asked by `asking` would open: absolute paths unchanged
// ('\' as '/'), relative ones joined to that module's directory. Empty when
// the path is empty or the asking module is unloaded.
std::string ModuleResolvePath(HMODULE asking, std::string_view path);
