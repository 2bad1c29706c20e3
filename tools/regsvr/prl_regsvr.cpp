// prl-regsvr register|unregister LIBRARY: loads an in-process server and
// calls its DllRegisterServer or DllUnregisterServer, which write or remove
// its entries in the machine store ($PRL470_MACHINE_REG). Exit status 0 on
// success; otherwise 1 (a failed call), 2 (wrong use) or 3 (a library that
// cannot be loaded or has no such entry), each with a message.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/wintypes.h"
#include "module/module.h"

namespace {

using EntryFn = HRESULT (*)();

int Usage() {
  std::fprintf(stderr, "usage: prl-regsvr register|unregister LIBRARY\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  const std::string command = argv[1];
  const char* entry = command == "register"     ? "DllRegisterServer"
                      : command == "unregister" ? "DllUnregisterServer"
                                                : nullptr;
  if (!entry) return Usage();
  // The library is named from the working directory, as on a command line.
  std::error_code ec;
  const std::string path = std::filesystem::absolute(argv[2], ec).lexically_normal().string();
  std::string error;
  HMODULE module = ModuleLoad(nullptr, path, &error);
  if (!module) {
    std::fprintf(stderr, "prl-regsvr: cannot load %s: %s\n", path.c_str(), error.c_str());
    return 3;
  }
  auto fn = reinterpret_cast<EntryFn>(ModuleSymbol(module, entry));
  if (!fn) {
    std::fprintf(stderr, "prl-regsvr: %s has no %s\n", path.c_str(), entry);
    ModuleUnload(module);
    return 3;
  }
  const HRESULT hr = fn();
  ModuleUnload(module);
  if (FAILED(hr)) {
    std::fprintf(stderr, "prl-regsvr: %s of %s failed (0x%08x)\n", entry, path.c_str(), static_cast<unsigned>(hr));
    return 1;
  }
  std::printf("prl-regsvr: %s: %s succeeded\n", path.c_str(), entry);
  return 0;
}
