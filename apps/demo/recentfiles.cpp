/*
 * Load rebuilds the list in memory from the registry; Add and Remove change that list and hand it
 * to Store, which rewrites the whole set of slots. Both make the path absolute first, so a
 * relative name finds the entry of the same file. Load has to run before the first Add, because
 * Store overwrites or deletes the slots without reading them.
 */
#include "demo/recentfiles.h"

#include <QFileInfo>
#include <string>

#include "common/modeid.h"
#include "registry/registry.h"

namespace {

const std::string& ListKey() {
  static const std::string key = std::string(kDemoKey) + "\\Recent File List";
  return key;
}

std::string ValueName(int i) { return "File" + std::to_string(i + 1); }

}  // namespace

void CRecentFiles::Load() {
  files_.clear();
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, ListKey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  for (int i = 0; i < kCount; ++i) {
    DWORD type = 0;
    DWORD size = 0;
    const std::string name = ValueName(i);
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ ||
        size == 0 || size > 65536) {
      continue;
    }
    std::string value(size, '\0');
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
        ERROR_SUCCESS) {
      continue;
    }
    // The stored size may or may not count a terminating zero. Cutting at the first zero turns the
    // six bytes of "a.txt" and its zero into five characters.
    value.resize(strnlen(value.data(), size));
    const QString path = QString::fromUtf8(value);
    if (!path.isEmpty() && !files_.contains(path)) files_.append(path);
  }
  RegCloseKey(key);
}

void CRecentFiles::Add(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  files_.removeAll(full);
  files_.prepend(full);
  while (files_.size() > kCount) files_.removeLast();
  Store();
}

void CRecentFiles::Remove(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  if (files_.removeAll(full) > 0) Store();
}

void CRecentFiles::Store() const {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, ListKey().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  for (int i = 0; i < kCount; ++i) {
    const std::string name = ValueName(i);
    if (i < files_.size()) {
      const QByteArray value = files_[i].toUtf8();
      RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.constData()),
                     DWORD(value.size() + 1));
    } else {
      // Slots past the end are deleted: with two files File3 and File4 go, so a dropped name does
      // not return at the next Load.
      RegDeleteValueA(key, name.c_str());
    }
  }
  RegCloseKey(key);
}
