// Shared libraries.
//
// Loading: ModuleLoad opens a library by its path (dlopen with RTLD_NOW |
// RTLD_LOCAL, so every symbol is bound at load time and nothing leaks into the
// global scope). '\' in a path is taken as '/'. A relative path is resolved
// against the directory of the library that asks for it (the executable or
// shared object holding the calling code), never against the working
// directory of the process; a bare file name is resolved the same way, there
// is no search path. On failure the result is null and the system's error
// text goes to *error (when given) for the caller's log.
//
// Lookup: ModuleSymbol finds an export by name. ELF has no export ordinals,
// so a library that exports entry N by ordinal also exports it under the
// alias "ordinal_N"; ModuleOrdinal(module, N) finds that alias.
//
// Unload: ModuleUnload gives back the reference of one successful load; the
// library goes when its last reference does.
//
// Plug-ins export exactly their entry points. Build them with hidden
// visibility by default and link static libraries without re-exporting them:
//
//   set_target_properties(myplugin PROPERTIES CXX_VISIBILITY_PRESET hidden
//                         VISIBILITY_INLINES_HIDDEN ON)
//   target_link_options(myplugin PRIVATE -Wl,--exclude-libs,ALL)
//
// and mark each entry point in its source:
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

// A loaded library (the system's handle). HINSTANCE is the same thing, as the
// window emulation names the module that owns a window class.
struct ModuleRecord;
using HMODULE = ModuleRecord*;
using HINSTANCE = HMODULE;

// Resolves relative paths against the library that holds the code calling
// ModuleLoad.
HMODULE ModuleLoad(std::string_view path, std::string* error = nullptr);

// The same with the asking library named by any address inside it (a
// function or object of that library).
HMODULE ModuleLoadFrom(const void* askingAddress, std::string_view path, std::string* error = nullptr);

// Null for a null module or a missing name.
void* ModuleSymbol(HMODULE module, const char* name);
void* ModuleOrdinal(HMODULE module, WORD ordinal);

// False for a null module or when the system refuses.
bool ModuleUnload(HMODULE module, std::string* error = nullptr);

// The absolute path of the executable or shared object that holds the
// address; empty when the address is in none of them.
std::string ModulePathOf(const void* address);

// The directory part of ModulePathOf (no trailing '/'); empty as above.
std::string ModuleDirectoryOf(const void* address);

// The path a load from the library holding askingAddress would open:
// absolute paths unchanged ('\' as '/'), relative ones joined to that
// library's directory. Empty when the path is empty or the asking library
// cannot be found.
std::string ModuleResolvePath(const void* askingAddress, std::string_view path);
