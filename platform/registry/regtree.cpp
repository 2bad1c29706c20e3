#include "registry/regtree.h"

#include <algorithm>
#include <cstdio>

#include "base/text.h"
#include "registry/registry.h"

namespace regtree {

// ---- the tree ----

namespace {

template <class T>
auto lowerBound(std::vector<T>& items, const std::string& folded) {
  return std::lower_bound(items.begin(), items.end(), folded,
                          [](const T& item, const std::string& key) { return item.folded < key; });
}

template <class T>
auto lowerBound(const std::vector<T>& items, const std::string& folded) {
  return std::lower_bound(items.begin(), items.end(), folded,
                          [](const T& item, const std::string& key) { return item.folded < key; });
}

template <class T>
T* findIn(std::vector<T>& items, std::string_view name) {
  const std::string folded = Cp1252UpperString(name);
  auto it = lowerBound(items, folded);
  return (it != items.end() && it->folded == folded) ? &*it : nullptr;
}

template <class T>
const T* findIn(const std::vector<T>& items, std::string_view name) {
  const std::string folded = Cp1252UpperString(name);
  auto it = lowerBound(items, folded);
  return (it != items.end() && it->folded == folded) ? &*it : nullptr;
}

template <class T>
bool removeFrom(std::vector<T>& items, std::string_view name) {
  const std::string folded = Cp1252UpperString(name);
  auto it = lowerBound(items, folded);
  if (it == items.end() || it->folded != folded) return false;
  items.erase(it);
  return true;
}

}  // namespace

Key* Key::findSubkey(std::string_view n) { return findIn(subkeys, n); }
const Key* Key::findSubkey(std::string_view n) const { return findIn(subkeys, n); }
const Value* Key::findValue(std::string_view n) const { return findIn(values, n); }
bool Key::removeSubkey(std::string_view n) { return removeFrom(subkeys, n); }
bool Key::removeValue(std::string_view n) { return removeFrom(values, n); }

Key& Key::subkey(std::string_view n) {
  std::string folded = Cp1252UpperString(n);
  auto it = lowerBound(subkeys, folded);
  if (it != subkeys.end() && it->folded == folded) return *it;
  Key k;
  k.name = std::string(n);
  k.folded = std::move(folded);
  return *subkeys.insert(it, std::move(k));
}

void Key::setValue(std::string_view n, DWORD type, std::vector<BYTE> data) {
  std::string folded = Cp1252UpperString(n);
  auto it = lowerBound(values, folded);
  if (it == values.end() || it->folded != folded) {
    Value v;
    v.name = std::string(n);
    v.folded = std::move(folded);
    it = values.insert(it, std::move(v));
  }
  it->type = type;
  it->data = std::move(data);
}

const Key* findKey(const Key& root, const Path& path) {
  const Key* k = &root;
  for (const std::string& part : path)
    if (!(k = k->findSubkey(part))) return nullptr;
  return k;
}

Key* findKey(Key& root, const Path& path) { return const_cast<Key*>(findKey(static_cast<const Key&>(root), path)); }

Key& makeKey(Key& root, const Path& path) {
  Key* k = &root;
  for (const std::string& part : path) k = &k->subkey(part);
  return *k;
}

// ---- roots and names ----

namespace {

struct RootName {
  const char* full;
  const char* brief;
  Store store;
  bool classes;
};
constexpr RootName kRoots[] = {
    {"HKEY_LOCAL_MACHINE", "HKLM", Store::Machine, false},
    {"HKEY_CURRENT_USER", "HKCU", Store::User, false},
    {"HKEY_CLASSES_ROOT", "HKCR", Store::Machine, true},
};

}  // namespace

bool parseRoot(std::string_view name, Store* store, Path* prefix) {
  for (const RootName& r : kRoots) {
    if (Cp1252CompareNoCase(name, r.full) == 0 || Cp1252CompareNoCase(name, r.brief) == 0) {
      *store = r.store;
      prefix->clear();
      if (r.classes) *prefix = {"Software", "Classes"};
      return true;
    }
  }
  return false;
}

const char* storeRootName(Store store) { return store == Store::Machine ? kRoots[0].full : kRoots[1].full; }

LONG splitPath(std::string_view text, Path* path) {
  path->clear();
  if (text.empty()) return ERROR_SUCCESS;
  if (text.back() == '\\') text.remove_suffix(1);
  for (;;) {
    const size_t sep = text.find('\\');
    const std::string_view part = text.substr(0, sep);
    if (part.empty()) return ERROR_BAD_PATHNAME;
    if (part.size() > 255 || part.find_first_of("\r\n") != std::string_view::npos) return ERROR_INVALID_PARAMETER;
    if (path->size() == kMaxDepth) return ERROR_INVALID_PARAMETER;
    path->emplace_back(part);
    if (sep == std::string_view::npos) return ERROR_SUCCESS;
    text.remove_prefix(sep + 1);
  }
}

// ---- parsing ----

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimLeft(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view trimRight(std::string_view s) {
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && Cp1252CompareNoCase(s.substr(0, prefix.size()), prefix) == 0;
}

class Parser {
 public:
  explicit Parser(std::string_view text) {
    while (!text.empty()) {
      const size_t nl = text.find('\n');
      std::string_view line = text.substr(0, nl);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.push_back(line);
      if (nl == std::string_view::npos) break;
      text.remove_prefix(nl + 1);
    }
  }

  bool run(std::vector<Change>* changes, std::string* error) {
    if (lines_.empty() || trimRight(lines_[0]) != "REGEDIT4") return fail(error, 1, "the first line is not REGEDIT4");
    bool inSection = false;
    bool deletedSection = false;
    Store store = Store::Machine;
    Path path;
    for (index_ = 1; index_ < lines_.size(); ++index_) {
      const int lineNo = static_cast<int>(index_) + 1;
      std::string_view line = trimLeft(lines_[index_]);
      if (line.empty() || line[0] == ';') continue;
      if (line[0] == '[') {
        line = trimRight(line);
        if (line.back() != ']' || line.size() < 3) return fail(error, lineNo, "a key line must be [ROOT\\KEY]");
        std::string_view name = line.substr(1, line.size() - 2);
        deletedSection = !name.empty() && name[0] == '-';
        if (deletedSection) name.remove_prefix(1);
        const size_t sep = name.find('\\');
        Path prefix;
        if (!parseRoot(name.substr(0, sep), &store, &prefix))
          return fail(error, lineNo, "unknown root key \"" + std::string(name.substr(0, sep)) + "\"");
        Path below;
        if (sep != std::string_view::npos && (name.size() == sep + 1 || splitPath(name.substr(sep + 1), &below) != 0))
          return fail(error, lineNo, "invalid key name \"" + std::string(name) + "\"");
        path = prefix;
        path.insert(path.end(), below.begin(), below.end());
        // The depth as stored: HKEY_CLASSES_ROOT adds Software\Classes.
        if (path.size() > kMaxDepth)
          return fail(error, lineNo,
                      "keys nest at most " + std::to_string(kMaxDepth) + " deep in the store, \"" +
                          std::string(name.substr(0, sep)) + "\" adds " + std::to_string(prefix.size()));
        if (deletedSection && below.empty()) return fail(error, lineNo, "a root key cannot be deleted");
        Change c{deletedSection ? Change::DeleteKey : Change::CreateKey, store, path, {}, 0, {}, lineNo};
        changes->push_back(std::move(c));
        inSection = true;
        continue;
      }
      if (!inSection) return fail(error, lineNo, "a value before the first key line");
      if (deletedSection) return fail(error, lineNo, "a value under a key that is deleted");
      Change c{Change::SetValue, store, path, {}, 0, {}, lineNo};
      std::string why;
      if (!parseValue(line, &c, &why)) return fail(error, lineNo, why);
      changes->push_back(std::move(c));
    }
    return true;
  }

 private:
  static bool fail(std::string* error, int line, const std::string& what) {
    *error = std::to_string(line) + ": " + what;
    return false;
  }

  // A quoted string at s[0] == '"' with \\ and \" escapes; s is left after it.
  static bool quoted(std::string_view& s, std::string* out, std::string* why) {
    out->clear();
    for (size_t i = 1; i < s.size(); ++i) {
      const char c = s[i];
      if (c == '"') {
        s.remove_prefix(i + 1);
        return true;
      }
      if (c == '\\') {
        if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) {
          *why = "only \\\\ and \\\" may follow a backslash in a string";
          return false;
        }
        ++i;
      }
      *out += s[i];
    }
    *why = "a string without its closing quote";
    return false;
  }

  bool parseValue(std::string_view s, Change* c, std::string* why) {
    if (s[0] == '@') {
      s.remove_prefix(1);
    } else if (s[0] == '"') {
      if (!quoted(s, &c->valueName, why)) return false;
    } else {
      *why = "a value line must start with a quoted name or @";
      return false;
    }
    s = trimLeft(s);
    if (s.empty() || s[0] != '=') {
      *why = "'=' must follow the value name";
      return false;
    }
    s = trimLeft(s.substr(1));
    if (!s.empty() && s[0] == '"') {
      std::string text;
      if (!quoted(s, &text, why)) return false;
      if (!trimRight(s).empty()) {
        *why = "text after the closing quote";
        return false;
      }
      c->type = REG_SZ;
      c->data.assign(text.begin(), text.end());
      c->data.push_back(0);
      return true;
    }
    if (trimRight(s) == "-") {
      c->kind = Change::DeleteValue;
      return true;
    }
    if (startsWithNoCase(s, "dword:")) {
      const std::string_view digits = trimRight(s.substr(6));
      DWORD v = 0;
      if (digits.empty() || digits.size() > 8 ||
          !std::all_of(digits.begin(), digits.end(), [](char d) { return hexDigit(d) >= 0; })) {
        *why = "dword: must be followed by 1 to 8 hexadecimal digits";
        return false;
      }
      for (char d : digits) v = (v << 4) | static_cast<DWORD>(hexDigit(d));
      c->type = REG_DWORD;
      c->data = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                 static_cast<BYTE>(v >> 24)};
      return true;
    }
    if (startsWithNoCase(s, "hex:")) {
      c->type = REG_BINARY;
      s.remove_prefix(4);
    } else if (startsWithNoCase(s, "hex(")) {
      s.remove_prefix(4);
      const size_t close = s.find(')');
      const std::string_view digits = s.substr(0, close);
      if (close == std::string_view::npos || close + 1 >= s.size() || s[close + 1] != ':' || digits.empty() ||
          digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), [](char d) { return hexDigit(d) >= 0; })) {
        *why = "hex( must be followed by a hexadecimal type number, ')' and ':'";
        return false;
      }
      c->type = 0;
      for (char d : digits) c->type = (c->type << 4) | static_cast<DWORD>(hexDigit(d));
      s.remove_prefix(close + 2);
    } else {
      *why = "the value must be a quoted string, dword:, hex: or hex(N):, or - to delete it";
      return false;
    }
    return hexBytes(s, &c->data, why);
  }

  // Comma-separated bytes; a line ending in '\' goes on in the next line.
  bool hexBytes(std::string_view s, std::vector<BYTE>* out, std::string* why) {
    std::string all;
    s = trimRight(s);
    while (!s.empty() && s.back() == '\\') {
      all += s.substr(0, s.size() - 1);
      if (++index_ >= lines_.size()) {
        *why = "hex data goes on past the end of the file";
        return false;
      }
      s = trimRight(trimLeft(lines_[index_]));
    }
    all += s;
    std::string_view rest = trimLeft(all);
    out->clear();
    if (rest.empty()) return true;
    for (;;) {
      const size_t comma = rest.find(',');
      const std::string_view byte = trimRight(trimLeft(rest.substr(0, comma)));
      if (byte.empty() || byte.size() > 2 || hexDigit(byte[0]) < 0 || (byte.size() == 2 && hexDigit(byte[1]) < 0)) {
        *why = "hex data must be bytes of one or two hexadecimal digits between commas";
        return false;
      }
      out->push_back(
          static_cast<BYTE>(byte.size() == 1 ? hexDigit(byte[0]) : hexDigit(byte[0]) * 16 + hexDigit(byte[1])));
      if (comma == std::string_view::npos) return true;
      rest.remove_prefix(comma + 1);
    }
  }

  std::vector<std::string_view> lines_;
  size_t index_ = 0;
};

}  // namespace

bool parseText(std::string_view text, std::vector<Change>* changes, std::string* error) {
  changes->clear();
  return Parser(text).run(changes, error);
}

void applyChanges(Key& root, const std::vector<Change>& changes) {
  for (const Change& c : changes) {
    switch (c.kind) {
      case Change::CreateKey:
        makeKey(root, c.path);
        break;
      case Change::DeleteKey: {
        const Path parent(c.path.begin(), c.path.end() - 1);
        if (Key* k = findKey(root, parent)) k->removeSubkey(c.path.back());
        break;
      }
      case Change::SetValue:
        makeKey(root, c.path).setValue(c.valueName, c.type, c.data);
        break;
      case Change::DeleteValue:
        if (Key* k = findKey(root, c.path)) k->removeValue(c.valueName);
        break;
    }
  }
}

// ---- formatting ----

namespace {

void appendEscaped(std::string& out, std::string_view s) {
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
}

// A REG_SZ that the quoted form gives back byte for byte: one terminator at
// the end, no other zero byte, no line break.
bool isPlainString(const std::vector<BYTE>& d) {
  if (d.empty() || d.back() != 0) return false;
  return std::none_of(d.begin(), d.end() - 1, [](BYTE b) { return b == 0 || b == '\r' || b == '\n'; });
}

void appendValue(std::string& out, const Value& v) {
  const size_t lineStart = out.size();
  if (v.name.empty()) {
    out += '@';
  } else {
    out += '"';
    appendEscaped(out, v.name);
    out += '"';
  }
  out += '=';
  char buf[32];
  if (v.type == REG_SZ && isPlainString(v.data)) {
    out += '"';
    appendEscaped(out, std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
    out += "\"\n";
    return;
  }
  if (v.type == REG_DWORD && v.data.size() == 4) {
    const DWORD x = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (static_cast<DWORD>(v.data[3]) << 24);
    snprintf(buf, sizeof buf, "dword:%08x\n", x);
    out += buf;
    return;
  }
  if (v.type == REG_BINARY) {
    out += "hex:";
  } else {
    snprintf(buf, sizeof buf, "hex(%x):", v.type);
    out += buf;
  }
  size_t column = out.size() - lineStart;
  for (size_t i = 0; i < v.data.size(); ++i) {
    snprintf(buf, sizeof buf, "%02x", v.data[i]);
    out += buf;
    column += 2;
    if (i + 1 < v.data.size()) {
      out += ',';
      ++column;
      if (column > 76) {
        out += "\\\n  ";
        column = 2;
      }
    }
  }
  out += '\n';
}

void appendKey(std::string& out, const Key& key, const std::string& name, bool skipIfEmpty) {
  if (!(skipIfEmpty && key.values.empty())) {
    out += '[' + name + "]\n";
    for (const Value& v : key.values) appendValue(out, v);
    out += '\n';
  }
  for (const Key& sub : key.subkeys) appendKey(out, sub, name + "\\" + sub.name, false);
}

}  // namespace

std::string formatText(const Key& key, const std::string& keyName, bool header, bool skipEmptyTop) {
  std::string out = header ? "REGEDIT4\n\n" : "";
  appendKey(out, key, keyName, skipEmptyTop);
  return out;
}

}  // namespace regtree
