#include "module/module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <mutex>
#include <vector>

#include "file/file.h"
#include "module/module_internal.h"

// One record per module of the process, made when a module is first named
// (by a load or by an address inside it). Records are never freed, so a
// handle kept past its module's unload is still a value every call can
// refuse.
struct ModuleRecord {
  const void* map = nullptr;  // the loader's link_map: one per loaded object
  std::string mapName;        // its name, so that a map reused for another object is not taken for this one
  std::string path;           // absolute
  std::string directory;      // no trailing '/'
  void* handle = nullptr;     // the loader's handle while this layer holds loads
  int loads = 0;              // ModuleLoad references not given back yet
  bool attached = false;      // its DllMain was told DLL_PROCESS_ATTACH
  bool gone = false;          // unloaded; the handle value is stale
};

namespace {

struct ModuleTable {
  // Recursive: a library's constructors and DllMain run under it and may
  // name modules or load others.
  std::recursive_mutex mutex;
  std::vector<std::unique_ptr<ModuleRecord>> records;
};

// Never destroyed: modules are named from static destructors too.
ModuleTable& Table() {
  static ModuleTable* table = new ModuleTable;
  return *table;
}

std::string DlError(const char* fallback) {
  const char* text = dlerror();
  return text ? std::string(text) : std::string(fallback);
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

std::string DirectoryPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash == 0 ? 1 : slash);
}

// The absolute file of a loaded object.
std::string PathOfMap(const link_map* map) {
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
    // Loaded through a relative name by someone else: make it absolute once.
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer) == nullptr) return {};
    path = buffer;
  }
  return path;
}

const link_map* MapOf(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (address == nullptr || dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) {
    return nullptr;
  }
  return map;
}

ModuleRecord* FindLocked(ModuleTable& t, const link_map* map) {
  for (auto& r : t.records) {
    if (!r->gone && r->map == map && r->mapName == (map->l_name ? map->l_name : "")) return r.get();
  }
  return nullptr;
}

ModuleRecord* RecordOfMapLocked(ModuleTable& t, const link_map* map) {
  if (map == nullptr) return nullptr;
  if (ModuleRecord* r = FindLocked(t, map)) return r;
  const std::string path = PathOfMap(map);
  if (path.empty()) return nullptr;
  auto r = std::make_unique<ModuleRecord>();
  r->map = map;
  r->mapName = map->l_name ? map->l_name : "";
  r->path = path;
  r->directory = DirectoryPart(path);
  t.records.push_back(std::move(r));
  return t.records.back().get();
}

bool Usable(const ModuleRecord* module) { return module != nullptr && !module->gone; }

// Whether a relative path stays inside the folder it is resolved in.
bool StaysInside(const std::string& relative) {
  int depth = 0;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string_view part(relative.data() + start, end - start);
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return true;
}

// Resolves, or gives the reason it cannot.
std::string Resolve(HMODULE asking, std::string_view path, std::string* why) {
  if (path.empty()) {
    *why = "empty library path";
    return {};
  }
  std::string p = SystemPath(path);
  if (p[0] == '/') return p;
  if (asking == nullptr) asking = ModuleProgram();
  if (!Usable(asking)) {
    *why = "the module asking for " + p + " is not loaded";
    return {};
  }
  if (!StaysInside(p)) {
    *why = p + " leaves the folder it is resolved in (" + asking->directory + ")";
    return {};
  }
  return asking->directory == "/" ? "/" + p : asking->directory + "/" + p;
}

}  // namespace

HMODULE ModuleFromAddress(const void* address) {
  const link_map* map = MapOf(address);
  if (map == nullptr) return nullptr;
  ModuleTable& t = Table();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  return RecordOfMapLocked(t, map);
}

HMODULE ModuleProgram() {
  // The executable's link_map is the first of the loader's list.
  static HMODULE program = [] {
    void* self = dlopen(nullptr, RTLD_NOW);
    link_map* map = nullptr;
    if (self == nullptr || dlinfo(self, RTLD_DI_LINKMAP, &map) != 0) map = nullptr;
    ModuleTable& t = Table();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    return RecordOfMapLocked(t, map);
  }();
  return program;
}

std::string ModuleFileName(HMODULE module) { return Usable(module) ? module->path : std::string(); }

std::string ModuleDirectory(HMODULE module) { return Usable(module) ? module->directory : std::string(); }

std::string ModulePathOf(const void* address) { return PathOfMap(MapOf(address)); }

std::string ModuleDirectoryOf(const void* address) { return DirectoryPart(ModulePathOf(address)); }

std::string ModuleResolvePath(HMODULE asking, std::string_view path) {
  std::string why;
  return Resolve(asking, path, &why);
}

HMODULE ModuleLoad(HMODULE asking, std::string_view path, std::string* error) {
  std::string why;
  const std::string resolved = Resolve(asking, path, &why);
  if (resolved.empty()) {
    SetError(error, "cannot load " + std::string(path) + ": " + why);
    return nullptr;
  }
  if (!FileIsTrusted(resolved, &why)) {
    SetError(error, "refused to load " + resolved + ": " + why);
    return nullptr;
  }
  ModuleTable& t = Table();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  dlerror();
  void* handle = dlopen(resolved.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    SetError(error, DlError("cannot load the library"));
    return nullptr;
  }
  link_map* map = nullptr;
  ModuleRecord* r = dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 ? RecordOfMapLocked(t, map) : nullptr;
  if (r == nullptr) {
    dlclose(handle);
    SetError(error, "cannot name the library " + resolved);
    return nullptr;
  }
  if (r->loads > 0) {
    dlclose(handle);  // the first load's handle holds it
    ++r->loads;
    return r;
  }
  r->handle = handle;
  r->loads = 1;
  if (auto main = reinterpret_cast<DllMainFn>(dlsym(handle, "DllMain"))) {
    if (!main(r, DLL_PROCESS_ATTACH, nullptr)) {
      r->loads = 0;
      r->handle = nullptr;
      ModuleReleaseWindowClasses(r);
      dlclose(handle);
      SetError(error, resolved + ": its DllMain refused the load");
      return nullptr;
    }
    r->attached = true;
  }
  return r;
}

void* ModuleSymbol(HMODULE module, const char* name) {
  if (!Usable(module) || name == nullptr) return nullptr;
  if (module->handle != nullptr) return dlsym(module->handle, name);
  // A module this layer did not load (the program, a library it links).
  void* handle = dlopen(module->path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return nullptr;
  void* symbol = dlsym(handle, name);
  dlclose(handle);
  return symbol;
}

void* ModuleOrdinal(HMODULE module, WORD ordinal) {
  const std::string alias = "ordinal_" + std::to_string(ordinal);
  return ModuleSymbol(module, alias.c_str());
}

bool ModuleUnload(HMODULE module, std::string* error) {
  if (!Usable(module)) {
    SetError(error, "no library");
    return false;
  }
  ModuleTable& t = Table();
  std::lock_guard<std::recursive_mutex> lock(t.mutex);
  if (module->loads == 0) {
    SetError(error, module->path + " was not loaded by ModuleLoad");
    return false;
  }
  if (module->loads > 1) {
    --module->loads;
    return true;
  }
  // Its window classes go with it, or it stays while a window of them lives.
  if (!ModuleReleaseWindowClasses(module)) {
    SetError(error, module->path + " stays: a window of its classes still exists");
    return false;
  }
  if (module->attached) {
    if (auto main = reinterpret_cast<DllMainFn>(dlsym(module->handle, "DllMain"))) {
      main(module, DLL_PROCESS_DETACH, nullptr);
    }
    module->attached = false;
  }
  ModuleReleaseWindowClasses(module);  // any its DllMain registered on the way out
  void* handle = module->handle;
  module->handle = nullptr;
  module->loads = 0;
  dlerror();
  if (dlclose(handle) != 0) {
    SetError(error, DlError("cannot unload the library"));
    return false;
  }
  // Gone unless someone else still holds it.
  void* still = dlopen(module->path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (still != nullptr) {
    dlclose(still);
  } else {
    module->gone = true;
  }
  return true;
}
