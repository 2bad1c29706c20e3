// Registry import files, as `prl-reg import` applies them: any bytes as a
// .reg file imported into empty stores. A refused file changes nothing; an
// imported one leaves both stores readable from their files, and their
// export, imported into empty stores again, exports the same.
#include <filesystem>
#include <string>

#include "fuzz_util.h"
#include "registry/registry.h"

namespace {

// Points the stores at one of two pairs of files; every switch makes the
// registry read the files afresh.
void UseStores(char pair) {
  ::setenv("PRL470_MACHINE_REG", fuzz::TempPath((std::string("machine-") + pair + ".reg").c_str()).c_str(), 1);
  ::setenv("PRL470_USER_REG", fuzz::TempPath((std::string("user-") + pair + ".reg").c_str()).c_str(), 1);
}

void EmptyStores(char pair) {
  for (const char *kind : {"machine-", "user-"}) {
    std::filesystem::remove(fuzz::TempPath((std::string(kind) + pair + ".reg").c_str()));
  }
}

// Copies pair a's files to pair b.
void CopyStores() {
  for (const char *kind : {"machine-", "user-"}) {
    const std::string from = fuzz::TempPath((std::string(kind) + "a.reg").c_str());
    const std::string to = fuzz::TempPath((std::string(kind) + "b.reg").c_str());
    std::filesystem::remove(to);
    if (std::filesystem::exists(from)) std::filesystem::copy_file(from, to);
  }
}

std::string ReadBoth(char pair) {
  std::string all;
  for (const char *kind : {"machine-", "user-"})
    all += fuzz::ReadFile(fuzz::TempPath((std::string(kind) + pair + ".reg").c_str())) + "\n--\n";
  return all;
}

// Both stores of pair b as one import text.
std::string ExportBoth(const char *when) {
  UseStores('b');
  std::string machine, user;
  const LONG m = RegExportText(HKEY_LOCAL_MACHINE, "", &machine);
  FUZZ_CHECK(m == ERROR_SUCCESS, "%s: the machine store does not read back (%ld): %s", when, static_cast<long>(m),
             RegGetLastErrorText().c_str());
  const LONG u = RegExportText(HKEY_CURRENT_USER, "", &user);
  FUZZ_CHECK(u == ERROR_SUCCESS, "%s: the user store does not read back (%ld): %s", when, static_cast<long>(u),
             RegGetLastErrorText().c_str());
  return machine + "\r\n" + user.substr(user.find('\n') + 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::UseOwnRegistry();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string file = fuzz::TempPath("input.reg");
  fuzz::WriteFile(file, fuzz::AsText(data, size));
  EmptyStores('a');
  EmptyStores('b');
  UseStores('a');
  const LONG imported = RegImportFile(file.c_str());
  if (imported != ERROR_SUCCESS) {
    FUZZ_CHECK(ReadBoth('a') == ReadBoth('b'), "a refused import (%ld) changed a store", static_cast<long>(imported));
    return 0;
  }
  CopyStores();
  const std::string first = ExportBoth("after the import");

  EmptyStores('a');
  UseStores('a');
  const LONG again = RegImportText(first, "export");
  FUZZ_CHECK(again == ERROR_SUCCESS, "the export does not import (%ld): %s", static_cast<long>(again),
             RegGetLastErrorText().c_str());
  CopyStores();
  const std::string second = ExportBoth("after importing the export");
  FUZZ_CHECK(first == second, "the stores read back different:\n%s\n----\n%s", first.c_str(), second.c_str());
  return 0;
}
