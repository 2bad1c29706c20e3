#include "registry/registry.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>

#include "file/file.h"
#include "registry/regtree.h"

using regtree::Key;
using regtree::Path;
using regtree::Store;

// An open key: where it is and what it may do.
struct HKEY__ {
  Store store = Store::Machine;
  Path path;             // below the store's root
  REGSAM access = 0;     // as granted
  bool root = false;     // stands for a root, which exists even while its key does not
  bool classes = false;  // reached through HKEY_CLASSES_ROOT
};

// Only their addresses count (constant-initialised, so usable before main).
namespace registry_roots {
HKEY__ classesRoot, currentUser, localMachine;
}

namespace {

constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;
constexpr size_t kMaxValueName = 16383;

// Every call holds the mutex. The table is made on first use, so the registry
// works during static initialisation too.
std::mutex g_mutex;
std::unordered_set<HKEY>& openHandles() {
  static std::unordered_set<HKEY> handles;
  return handles;
}

LONG fail(LONG code, std::string text) {
  regtree::setError(std::move(text));
  return code;
}

const HKEY__* resolve(HKEY key) {
  static const HKEY__ machine{Store::Machine, {}, KEY_ALL_ACCESS, true, false};
  static const HKEY__ user{Store::User, {}, KEY_ALL_ACCESS, true, false};
  static const HKEY__ classes{Store::Machine, {"Software", "Classes"}, KEY_ALL_ACCESS, true, true};
  if (key == HKEY_LOCAL_MACHINE) return &machine;
  if (key == HKEY_CURRENT_USER) return &user;
  if (key == HKEY_CLASSES_ROOT) return &classes;
  return openHandles().count(key) ? key : nullptr;
}

LONG invalidHandle() { return fail(ERROR_INVALID_HANDLE, "not an open registry key"); }

// The handle for a call that needs `right` (0: none); null, with *code, when
// the handle is not open or lacks the right.
const HKEY__* handleFor(HKEY key, REGSAM right, const char* what, LONG* code) {
  const HKEY__* h = resolve(key);
  if (!h) {
    *code = invalidHandle();
  } else if (right && !(h->access & right)) {
    *code = fail(ERROR_ACCESS_DENIED, std::string("the key was opened without the right to ") + what);
    h = nullptr;
  }
  return h;
}

bool validValueName(const char* name) { return !name || (strlen(name) <= kMaxValueName && !strpbrk(name, "\r\n")); }

std::string joined(const Path& path, size_t from) {
  std::string out;
  for (size_t i = from; i < path.size(); ++i) {
    if (i > from) out += '\\';
    out += path[i];
  }
  return out;
}

LONG splitSubKey(const char* subKey, Path* path) {
  const LONG r = regtree::splitPath(subKey ? subKey : "", path);
  if (r != ERROR_SUCCESS) return fail(r, std::string("invalid key path \"") + (subKey ? subKey : "") + "\"");
  return ERROR_SUCCESS;
}

// `full` is the path as the store keeps it (HKEY_CLASSES_ROOT's
// Software\Classes included), which is what a reader of the file must accept.
LONG checkDepth(const Path& full) {
  if (full.size() <= regtree::kMaxDepth) return ERROR_SUCCESS;
  return fail(ERROR_INVALID_PARAMETER, "keys nest at most " + std::to_string(regtree::kMaxDepth) +
                                           " deep in the store (" + std::to_string(full.size()) + " asked)");
}

Path concat(const Path& a, const Path& b) {
  Path out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

LONG keyDeleted() { return fail(ERROR_KEY_DELETED, "the key of this handle has been deleted"); }

LONG missingKey(const Path& path) { return fail(ERROR_FILE_NOT_FOUND, "no key \"" + joined(path, 0) + "\""); }

// The handle's key as stored now: null (and success) for a root whose key does
// not exist yet.
LONG locate(const HKEY__* h, const Key** key, FILETIME* lastWrite) {
  const Key* root;
  if (const LONG r = regtree::readStore(h->store, &root, lastWrite)) return r;
  *key = regtree::findKey(*root, h->path);
  return (*key || h->root) ? ERROR_SUCCESS : keyDeleted();
}

// The handle's key in a tree being changed, made when it is a root's.
LONG locateForChange(const HKEY__* h, Key& root, Key** key) {
  *key = regtree::findKey(root, h->path);
  if (!*key && h->root) *key = &regtree::makeKey(root, h->path);
  return *key ? ERROR_SUCCESS : keyDeleted();
}

LONG grant(Store store, REGSAM wanted, REGSAM* granted) {
  if (wanted & MAXIMUM_ALLOWED) {
    *granted = KEY_READ | (regtree::storeWritable(store) ? KEY_WRITE | DELETE : 0);
    return ERROR_SUCCESS;
  }
  if (wanted & kWriteRights) {
    if (const LONG denied = regtree::requireWritable(store)) return denied;
  }
  *granted = wanted & KEY_ALL_ACCESS;
  return ERROR_SUCCESS;
}

// A new open handle; null, with nothing left behind, when memory runs out.
HKEY newHandle(HKEY__ value) {
  std::unique_ptr<HKEY__> h(new (std::nothrow) HKEY__(std::move(value)));
  if (!h) return nullptr;
  try {
    openHandles().insert(h.get());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return h.release();
}

LONG outOfMemory() { return fail(ERROR_OUTOFMEMORY, "out of memory"); }

// Copies a name with its terminator when the buffer holds it.
LONG copyName(const std::string& name, char* buffer, DWORD* size) {
  if (*size < name.size() + 1) return fail(ERROR_MORE_DATA, "the name buffer is too small");
  memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

LONG copyData(const std::vector<BYTE>& data, BYTE* buffer, DWORD* size) {
  const DWORD n = static_cast<DWORD>(data.size());
  if (buffer) {
    if (*size < n) {
      *size = n;
      return fail(ERROR_MORE_DATA, "the data buffer is too small");
    }
    if (n) memcpy(buffer, data.data(), n);
  }
  if (size) *size = n;
  return ERROR_SUCCESS;
}

LONG noClass(char* className, DWORD* classSize) {
  if (!classSize) return ERROR_SUCCESS;
  if (className) {
    if (*classSize < 1) return fail(ERROR_MORE_DATA, "the class buffer is too small");
    className[0] = '\0';
  }
  *classSize = 0;
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD, REGSAM access, HKEY* result) {
  if (!result) return fail(ERROR_INVALID_PARAMETER, "no place for the key handle");
  *result = nullptr;
  std::lock_guard lock(g_mutex);
  const HKEY__* base = resolve(key);
  if (!base) return invalidHandle();
  Path sub;
  if (const LONG r = splitSubKey(subKey, &sub)) return r;
  const Key* keyNow;
  if (const LONG r = locate(base, &keyNow, nullptr)) return r;
  const bool isRoot = base->root && sub.empty();
  const Path full = concat(base->path, sub);
  if (!isRoot && !(keyNow && regtree::findKey(*keyNow, sub))) return missingKey(full);
  REGSAM granted;
  if (const LONG r = grant(base->store, access, &granted)) return r;
  *result = newHandle({base->store, full, granted, isRoot, base->classes});
  return *result ? ERROR_SUCCESS : outOfMemory();
}

LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD, char*, DWORD options, REGSAM access,
                     const SECURITY_ATTRIBUTES*, HKEY* result, DWORD* disposition) {
  if (!result) return fail(ERROR_INVALID_PARAMETER, "no place for the key handle");
  *result = nullptr;
  if (!subKey) return fail(ERROR_INVALID_PARAMETER, "no key name");
  if (options & ~REG_OPTION_VOLATILE) return fail(ERROR_INVALID_PARAMETER, "unsupported key options");
  std::lock_guard lock(g_mutex);
  const HKEY__* base = resolve(key);
  if (!base) return invalidHandle();
  Path sub;
  if (const LONG r = splitSubKey(subKey, &sub)) return r;
  const Key* keyNow;
  if (const LONG r = locate(base, &keyNow, nullptr)) return r;
  REGSAM granted;
  if (const LONG r = grant(base->store, access, &granted)) return r;
  const bool isRoot = base->root && sub.empty();
  const Path full = concat(base->path, sub);
  if (const LONG r = checkDepth(full)) return r;
  DWORD made = REG_OPENED_EXISTING_KEY;
  if (!isRoot && !(keyNow && regtree::findKey(*keyNow, sub))) {
    if (!(base->access & KEY_CREATE_SUB_KEY))
      return fail(ERROR_ACCESS_DENIED, "the key was opened without the right to create subkeys");
    const LONG r = regtree::writeStore(base->store, [&](Key& root) {
      Key* parent;
      if (const LONG e = locateForChange(base, root, &parent)) return e;
      if (regtree::findKey(*parent, sub)) return regtree::kUnchanged;  // made meanwhile by another process
      regtree::makeKey(*parent, sub);
      made = REG_CREATED_NEW_KEY;
      return ERROR_SUCCESS;
    });
    if (r != ERROR_SUCCESS) return r;
  }
  *result = newHandle({base->store, full, granted, isRoot, base->classes});
  if (!*result) return outOfMemory();
  if (disposition) *disposition = made;
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  std::lock_guard lock(g_mutex);
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT) return ERROR_SUCCESS;
  if (!openHandles().erase(key)) return invalidHandle();
  delete key;
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  std::lock_guard lock(g_mutex);
  LONG denied;
  const HKEY__* h = handleFor(key, KEY_QUERY_VALUE, "query values", &denied);
  if (!h) return denied;
  if (data && !size) return fail(ERROR_INVALID_PARAMETER, "a data buffer without its size");
  const Key* k;
  if (const LONG r = locate(h, &k, nullptr)) return r;
  const regtree::Value* v = k ? k->findValue(valueName ? valueName : "") : nullptr;
  if (!v) return fail(ERROR_FILE_NOT_FOUND, std::string("no value \"") + (valueName ? valueName : "") + "\"");
  if (type) *type = v->type;
  return copyData(v->data, data, size);
}

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  std::lock_guard lock(g_mutex);
  LONG denied;
  const HKEY__* h = handleFor(key, KEY_SET_VALUE, "set values", &denied);
  if (!h) return denied;
  if (!data && size) return fail(ERROR_INVALID_PARAMETER, "a data size without its data");
  if (!validValueName(valueName)) return fail(ERROR_INVALID_PARAMETER, "invalid value name");
  std::vector<BYTE> bytes(data, data + size);
  return regtree::writeStore(h->store, [&](Key& root) {
    Key* k;
    if (const LONG e = locateForChange(h, root, &k)) return e;
    k->setValue(valueName ? valueName : "", type, std::move(bytes));
    return ERROR_SUCCESS;
  });
}

LONG RegDeleteValueA(HKEY key, const char* valueName) {
  std::lock_guard lock(g_mutex);
  LONG denied;
  const HKEY__* h = handleFor(key, KEY_SET_VALUE, "delete values", &denied);
  if (!h) return denied;
  const std::string name = valueName ? valueName : "";
  return regtree::writeStore(h->store, [&](Key& root) {
    Key* k = regtree::findKey(root, h->path);
    if (!k && !h->root) return keyDeleted();
    if (!k || !k->removeValue(name)) return fail(ERROR_FILE_NOT_FOUND, "no value \"" + name + "\"");
    return ERROR_SUCCESS;
  });
}

LONG RegEnumKeyExA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, char* className, DWORD* classSize,
                   FILETIME* lastWrite) {
  std::lock_guard lock(g_mutex);
  LONG denied;
  const HKEY__* h = handleFor(key, KEY_ENUMERATE_SUB_KEYS, "enumerate subkeys", &denied);
  if (!h) return denied;
  if (!name || !nameSize) return fail(ERROR_INVALID_PARAMETER, "no name buffer");
  const Key* k;
  FILETIME written;
  if (const LONG r = locate(h, &k, &written)) return r;
  if (!k || index >= k->subkeys.size()) return fail(ERROR_NO_MORE_ITEMS, "no more subkeys");
  if (const LONG r = copyName(k->subkeys[index].name, name, nameSize)) return r;
  if (const LONG r = noClass(className, classSize)) return r;
  if (lastWrite) *lastWrite = written;
  return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD*, DWORD* type, BYTE* data,
                   DWORD* dataSize) {
  std::lock_guard lock(g_mutex);
  LONG denied;
  const HKEY__* h = handleFor(key, KEY_QUERY_VALUE, "query values", &denied);
  if (!h) return denied;
  if (!name || !nameSize || (data && !dataSize)) return fail(ERROR_INVALID_PARAMETER, "missing buffer or size");
  const Key* k;
  if (const LONG r = locate(h, &k, nullptr)) return r;
  if (!k || index >= k->values.size()) return fail(ERROR_NO_MORE_ITEMS, "no more values");
  const regtree::Value& v = k->values[index];
  if (const LONG r = copyName(v.name, name, nameSize)) return r;
  if (type) *type = v.type;
  return copyData(v.data, data, dataSize);
}

LONG RegQueryInfoKeyA(HKEY key, char* className, DWORD* classSize, DWORD*, DWORD* subKeys, DWORD* maxSubKeyLen,
                      DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen, DWORD* maxValueLen,
                      DWORD* securityDescriptor, FILETIME* lastWrite) {
  std::lock_guard lock(g_mutex);
  LONG denied;
  const HKEY__* h = handleFor(key, KEY_QUERY_VALUE, "query the key", &denied);
  if (!h) return denied;
  const Key* k;
  FILETIME written;
  if (const LONG r = locate(h, &k, &written)) return r;
  if (const LONG r = noClass(className, classSize)) return r;
  static const Key kEmpty;
  if (!k) k = &kEmpty;
  DWORD longestKey = 0, longestName = 0, longestData = 0;
  for (const Key& s : k->subkeys) longestKey = std::max(longestKey, static_cast<DWORD>(s.name.size()));
  for (const regtree::Value& v : k->values) {
    longestName = std::max(longestName, static_cast<DWORD>(v.name.size()));
    longestData = std::max(longestData, static_cast<DWORD>(v.data.size()));
  }
  if (subKeys) *subKeys = static_cast<DWORD>(k->subkeys.size());
  if (maxSubKeyLen) *maxSubKeyLen = longestKey;
  if (maxClassLen) *maxClassLen = 0;
  if (values) *values = static_cast<DWORD>(k->values.size());
  if (maxValueNameLen) *maxValueNameLen = longestName;
  if (maxValueLen) *maxValueLen = longestData;
  if (securityDescriptor) *securityDescriptor = 0;
  if (lastWrite) *lastWrite = written;
  return ERROR_SUCCESS;
}

namespace {

// Removes a subkey of the handle's key; `whole` removes it with everything
// below it, otherwise only a subkey without subkeys goes.
LONG deleteKey(HKEY key, const char* subKey, bool whole) {
  std::lock_guard lock(g_mutex);
  LONG denied;
  const HKEY__* h = handleFor(key, 0, "", &denied);
  if (!h) return denied;
  Path sub;
  if (const LONG r = splitSubKey(subKey, &sub)) return r;
  if (sub.empty() && !whole) return fail(ERROR_INVALID_PARAMETER, "no key name");
  return regtree::writeStore(h->store, [&](Key& root) {
    Key* k = regtree::findKey(root, h->path);
    if (!k && !h->root) return keyDeleted();
    if (sub.empty()) {  // the tree form on the key itself: empty it
      if (!k) return regtree::kUnchanged;
      k->subkeys.clear();
      k->values.clear();
      return ERROR_SUCCESS;
    }
    Key* parent = k ? regtree::findKey(*k, Path(sub.begin(), sub.end() - 1)) : nullptr;
    Key* target = parent ? parent->findSubkey(sub.back()) : nullptr;
    if (!target) return missingKey(concat(h->path, sub));
    if (!whole && !target->subkeys.empty())
      return fail(ERROR_ACCESS_DENIED, "the key \"" + joined(sub, 0) + "\" has subkeys");
    parent->removeSubkey(sub.back());
    return ERROR_SUCCESS;
  });
}

}  // namespace

LONG RegDeleteKeyA(HKEY key, const char* subKey) { return deleteKey(key, subKey, false); }

LONG RegDeleteTreeA(HKEY key, const char* subKey) { return deleteKey(key, subKey, true); }

LONG RegImportText(std::string_view text, std::string_view sourceName) {
  std::vector<regtree::Change> changes;
  std::string why;
  if (!regtree::parseText(text, &changes, &why)) return fail(ERROR_BADDB, std::string(sourceName) + ":" + why);
  std::lock_guard lock(g_mutex);
  std::vector<regtree::Change> byStore[2];
  for (regtree::Change& c : changes) byStore[c.store == Store::Machine ? 0 : 1].push_back(std::move(c));
  const Store stores[2] = {Store::Machine, Store::User};
  for (int i = 0; i < 2; ++i) {
    if (!byStore[i].empty()) {
      if (const LONG denied = regtree::requireWritable(stores[i])) return denied;
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (byStore[i].empty()) continue;
    const LONG r = regtree::writeStore(stores[i], [&](Key& root) {
      regtree::applyChanges(root, byStore[i]);
      return ERROR_SUCCESS;
    });
    if (r != ERROR_SUCCESS) return r;
  }
  return ERROR_SUCCESS;
}

LONG RegImportFile(const char* path) {
  const HFILE f = FileOpen(path, FileAccess::Read, FileShare::ReadWrite, FileDisposition::OpenExisting);
  if (f == INVALID_HFILE) {
    const int err = errno;
    return fail(err == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED,
                std::string("cannot read ") + path + ": " + strerror(err));
  }
  std::string text;
  char buf[65536];
  DWORD got = 0;
  bool ok;
  while ((ok = FileRead(f, buf, sizeof buf, &got)) && got > 0) text.append(buf, got);
  const int err = errno;
  FileClose(f);
  if (!ok) return fail(ERROR_READ_FAULT, std::string("cannot read ") + path + ": " + strerror(err));
  return RegImportText(text, path);
}

LONG RegExportText(HKEY key, const char* subKey, std::string* text) {
  std::lock_guard lock(g_mutex);
  LONG denied;
  const HKEY__* h = handleFor(key, 0, "", &denied);
  if (!h) return denied;
  Path sub;
  if (const LONG r = splitSubKey(subKey, &sub)) return r;
  const Key* k;
  if (const LONG r = locate(h, &k, nullptr)) return r;
  const Path full = concat(h->path, sub);
  static const Key kEmpty;
  const Key* target = k ? regtree::findKey(*k, sub) : nullptr;
  if (!target) {
    if (!(h->root && sub.empty())) return missingKey(full);
    target = &kEmpty;
  }
  std::string name = h->classes ? "HKEY_CLASSES_ROOT" : regtree::storeRootName(h->store);
  const std::string below = joined(full, h->classes ? 2 : 0);  // below Software\Classes
  if (!below.empty()) name += "\\" + below;
  *text = regtree::formatText(*target, name, true, false);
  return ERROR_SUCCESS;
}

bool RegParseRootedName(std::string_view name, HKEY* root, std::string* subKey) {
  const size_t sep = name.find('\\');
  Store store;
  Path prefix;
  if (!regtree::parseRoot(name.substr(0, sep), &store, &prefix)) return false;
  *root = store == Store::User ? HKEY_CURRENT_USER : prefix.empty() ? HKEY_LOCAL_MACHINE : HKEY_CLASSES_ROOT;
  *subKey = sep == std::string_view::npos ? std::string() : std::string(name.substr(sep + 1));
  return true;
}

std::string RegGetLastErrorText() { return regtree::lastError(); }
