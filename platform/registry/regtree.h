// Inside the registry module: the key tree of one store, the `.reg` text
// format, and the store files with their locks. Not for use outside
// platform/registry (use registry/registry.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/wintypes.h"

namespace regtree {

struct Value {
  std::string name;    // as first set
  std::string folded;  // upper-cased, the sort and lookup key
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct Key {
  std::string name;
  std::string folded;
  std::vector<Value> values;  // sorted by folded name
  std::vector<Key> subkeys;   // sorted by folded name

  Key* findSubkey(std::string_view name);
  const Key* findSubkey(std::string_view name) const;
  Key& subkey(std::string_view name);  // found or inserted
  bool removeSubkey(std::string_view name);
  const Value* findValue(std::string_view name) const;
  void setValue(std::string_view name, DWORD type, std::vector<BYTE> data);
  bool removeValue(std::string_view name);
};

using Path = std::vector<std::string>;

const Key* findKey(const Key& root, const Path& path);
Key* findKey(Key& root, const Path& path);
Key& makeKey(Key& root, const Path& path);  // creates what is missing

// ---- roots and names ----

enum class Store { Machine, User };

// A root named in full or abbreviated (HKLM, HKCU, HKCR), in any case.
// HKEY_CLASSES_ROOT is the machine store's Software\Classes, whose path
// `prefix` receives.
bool parseRoot(std::string_view name, Store* store, Path* prefix);
const char* storeRootName(Store store);

// Splits a key path at '\'. Empty components are refused, except one trailing
// separator; so are names with a line break, names over 255 characters and
// paths of more than kMaxDepth keys. The depth counts as the store keeps the
// path: HKEY_CLASSES_ROOT's Software\Classes included, so that whatever is
// written can be read back.
constexpr size_t kMaxDepth = 512;
LONG splitPath(std::string_view text, Path* path);

// ---- the .reg format ----

// One change a `.reg` text asks for.
struct Change {
  enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue } kind;
  Store store;
  Path path;  // below the store's root
  std::string valueName;
  DWORD type = 0;
  std::vector<BYTE> data;
  int line = 0;
};

// Parses a REGEDIT4 text. On failure, false with "LINE: what is wrong".
bool parseText(std::string_view text, std::vector<Change>* changes, std::string* error);

// Applies the changes; a deletion of something missing is no error.
void applyChanges(Key& root, const std::vector<Change>& changes);

// Sections for `key` and everything below it, `keyName` being its full name
// (root included). Starts with the REGEDIT4 line when `header` is set. With
// `skipEmptyTop` the key's own section is left out when it has no values.
std::string formatText(const Key& key, const std::string& keyName, bool header, bool skipEmptyTop);

// ---- store files ----

std::string storePath(Store store);  // from the environment, every time

// Whether this process may write the store (see registry.h); the second form
// answers ERROR_ACCESS_DENIED, with the error text, when it may not.
bool storeWritable(Store store);
LONG requireWritable(Store store);

// The store's tree as last read; re-read when its file changed. Valid until
// the next store call. ERROR_BADDB (and the error text) for a damaged file.
LONG readStore(Store store, const Key** root, FILETIME* lastWrite);

// One change of a store: exclusive lock, fresh read, `change`, and when it
// returns ERROR_SUCCESS, a temporary file, flushed and renamed over the old
// one. A failure leaves the old file as it was. A change that finds nothing
// to do returns kUnchanged: nothing is written and the result is success.
constexpr LONG kUnchanged = -1;
LONG writeStore(Store store, const std::function<LONG(Key& root)>& change);

// The explanation of the last failure on this thread.
void setError(std::string text);
const std::string& lastError();

}  // namespace regtree
