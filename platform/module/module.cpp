#include "module/module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>

#include "file/file.h"

namespace {

std::string DlError(const char* fallback) {
  const char* text = dlerror();
  return text ? std::string(text) : std::string(fallback);
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::string ModulePathOf(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (address == nullptr || dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) {
    return {};
  }
  // The executable's own entry carries no usable name (it may be the
  // relative argv[0]), so ask the system for the file behind the process.
  if (map == nullptr || map->l_name == nullptr || map->l_name[0] == '\0') {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<size_t>(n));
  }
  std::string path = map->l_name;
  if (path[0] != '/') {
    // Libraries loaded through a relative name: make the name absolute once
    // (this happens only for libraries not loaded by this layer).
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer) == nullptr) return {};
    path = buffer;
  }
  return path;
}

std::string ModuleDirectoryOf(const void* address) {
  std::string path = ModulePathOf(address);
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  path.resize(slash == 0 ? 1 : slash);
  return path;
}

std::string ModuleResolvePath(const void* askingAddress, std::string_view path) {
  if (path.empty()) return {};
  std::string p = SystemPath(path);
  if (p[0] == '/') return p;
  std::string dir = ModuleDirectoryOf(askingAddress);
  if (dir.empty()) return {};
  if (dir.back() != '/') dir += '/';
  return dir + p;
}

HMODULE ModuleLoadFrom(const void* askingAddress, std::string_view path, std::string* error) {
  if (path.empty()) {
    SetError(error, "empty library path");
    return nullptr;
  }
  const std::string resolved = ModuleResolvePath(askingAddress, path);
  if (resolved.empty()) {
    SetError(error, "cannot find the directory of the library asking for " + std::string(path));
    return nullptr;
  }
  dlerror();
  void* handle = dlopen(resolved.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    SetError(error, DlError("cannot load the library"));
    return nullptr;
  }
  return static_cast<HMODULE>(handle);
}

__attribute__((noinline)) HMODULE ModuleLoad(std::string_view path, std::string* error) {
  // The return address lies in the code that called us; one byte back keeps
  // it inside the calling function even when the call was its last
  // instruction.
  const char* caller = static_cast<const char*>(__builtin_return_address(0)) - 1;
  return ModuleLoadFrom(caller, path, error);
}

void* ModuleSymbol(HMODULE module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  return dlsym(static_cast<void*>(module), name);
}

void* ModuleOrdinal(HMODULE module, WORD ordinal) {
  const std::string alias = "ordinal_" + std::to_string(ordinal);
  return ModuleSymbol(module, alias.c_str());
}

bool ModuleUnload(HMODULE module, std::string* error) {
  if (module == nullptr) {
    SetError(error, "no library");
    return false;
  }
  dlerror();
  if (dlclose(static_cast<void*>(module)) != 0) {
    SetError(error, DlError("cannot unload the library"));
    return false;
  }
  return true;
}
