// prl-reg: reads and changes the registry stores from the command line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "file/file.h"
#include "registry/registry.h"

namespace {

const char kUsage[] =
    "usage:\n"
    "  prl-reg import FILE              apply a REGEDIT4 file\n"
    "  prl-reg export KEY [FILE]        write KEY and everything below it as REGEDIT4\n"
    "  prl-reg get KEY [NAME]           print a value\n"
    "  prl-reg set KEY NAME VALUE       set a string value\n"
    "  prl-reg set KEY NAME TYPE VALUE  TYPE: sz, expand_sz, dword (decimal or 0x...),\n"
    "                                   hex or hex(N) (bytes as 01,ab,...)\n"
    "  prl-reg delete KEY [NAME]        delete a value, or the key with everything below it\n"
    "  prl-reg list KEY                 list subkeys (ending in \\) and values\n"
    "KEY is ROOT\\path, ROOT one of HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT\n"
    "or HKLM, HKCU, HKCR. NAME @ (or empty) is the default value. Command-line and terminal\n"
    "text is UTF-8; the registry holds Windows-1252.\n";

struct Failure {
  std::string message;
};

[[noreturn]] void failWith(const std::string& message) { throw Failure{message}; }

void check(LONG code, const std::string& what) {
  if (code == ERROR_SUCCESS) return;
  failWith(what + ": " + Cp1252ToUtf8(RegGetLastErrorText()) + " (error " + std::to_string(code) + ")");
}

std::string toAnsi(const char* utf8) {
  size_t replaced = 0;
  std::string text = Utf8ToCp1252(utf8, &replaced);
  if (replaced) failWith(std::string("\"") + utf8 + "\" has characters that Windows-1252 cannot hold");
  return text;
}

struct KeyName {
  HKEY root;
  std::string sub;
  std::string shown;  // UTF-8, for messages
};

KeyName keyName(const char* arg) {
  KeyName k;
  if (!RegParseRootedName(toAnsi(arg), &k.root, &k.sub)) failWith(std::string("unknown root in \"") + arg + "\"");
  k.shown = arg;
  return k;
}

// "@" and "" name the default value.
std::string valueName(const char* arg) { return (strcmp(arg, "@") == 0) ? std::string() : toAnsi(arg); }

class OpenKey {
 public:
  OpenKey(const KeyName& k, REGSAM access, bool create) {
    const LONG r = create ? RegCreateKeyExA(k.root, k.sub.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                            &key_, nullptr)
                          : RegOpenKeyExA(k.root, k.sub.c_str(), 0, access, &key_);
    check(r, k.shown);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  ~OpenKey() { RegCloseKey(key_); }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

const char* typeName(DWORD type) {
  switch (type) {
    case REG_NONE:
      return "REG_NONE";
    case REG_SZ:
      return "REG_SZ";
    case REG_EXPAND_SZ:
      return "REG_EXPAND_SZ";
    case REG_BINARY:
      return "REG_BINARY";
    case REG_DWORD:
      return "REG_DWORD";
    case REG_MULTI_SZ:
      return "REG_MULTI_SZ";
    case REG_QWORD:
      return "REG_QWORD";
    default:
      return "REG_OTHER";
  }
}

// Strings as text, 4-byte DWORDs in decimal, anything else as hex bytes.
std::string shownData(DWORD type, const std::vector<BYTE>& data) {
  if (type == REG_SZ || type == REG_EXPAND_SZ) {
    const std::string text(data.begin(), data.end());
    return Cp1252ToUtf8(text.c_str());
  }
  if (type == REG_DWORD && data.size() == 4)
    return std::to_string(data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<DWORD>(data[3]) << 24));
  std::string out;
  char buf[4];
  for (size_t i = 0; i < data.size(); ++i) {
    snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", data[i]);
    out += buf;
  }
  return out;
}

std::vector<BYTE> parseHexBytes(const std::string& text) {
  std::vector<BYTE> out;
  size_t i = 0;
  while (i < text.size()) {
    char* end = nullptr;
    const unsigned long b = strtoul(text.c_str() + i, &end, 16);
    const size_t len = static_cast<size_t>(end - (text.c_str() + i));
    if (len == 0 || len > 2 || b > 0xFF) failWith("hex data must be bytes like 01,ab,ff");
    out.push_back(static_cast<BYTE>(b));
    i += len;
    if (i < text.size() && text[i++] != ',') failWith("hex data must be bytes like 01,ab,ff");
  }
  return out;
}

void parseTyped(const std::string& type, const char* valueArg, DWORD* regType, std::vector<BYTE>* data) {
  const std::string value = toAnsi(valueArg);
  if (type == "sz" || type == "expand_sz") {
    *regType = type == "sz" ? REG_SZ : REG_EXPAND_SZ;
    data->assign(value.begin(), value.end());
    data->push_back(0);
  } else if (type == "dword") {
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = strtoull(value.c_str(), &end, 0);
    if (value.empty() || *end || errno || v > 0xFFFFFFFFull || value[0] == '-')
      failWith("a dword must be a number from 0 to 4294967295 (or 0x0 to 0xffffffff)");
    *regType = REG_DWORD;
    *data = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 24)};
  } else if (type == "hex") {
    *regType = REG_BINARY;
    *data = parseHexBytes(value);
  } else if (type.size() > 5 && type.compare(0, 4, "hex(") == 0 && type.back() == ')') {
    char* end = nullptr;
    const std::string digits = type.substr(4, type.size() - 5);
    const unsigned long long n = strtoull(digits.c_str(), &end, 16);
    if (*end || n > 0xFFFFFFFFull) failWith("hex(N) needs a hexadecimal type number N");
    *regType = static_cast<DWORD>(n);
    *data = parseHexBytes(value);
  } else {
    failWith("unknown type \"" + type + "\"");
  }
}

std::vector<BYTE> queryValue(HKEY key, const std::string& name, DWORD* type, const std::string& shown) {
  DWORD size = 0;
  check(RegQueryValueExA(key, name.c_str(), nullptr, type, nullptr, &size), shown);
  std::vector<BYTE> data(size);
  check(RegQueryValueExA(key, name.c_str(), nullptr, type, data.data(), &size), shown);
  data.resize(size);
  return data;
}

void writeOut(const std::string& text, const char* path) {
  if (!path) {
    if (fwrite(text.data(), 1, text.size(), stdout) != text.size() || fflush(stdout) != 0)
      failWith("cannot write the standard output");
    return;
  }
  const HFILE f = FileOpen(path, FileAccess::Write, FileShare::Read, FileDisposition::CreateAlways);
  if (f == INVALID_HFILE) failWith(std::string("cannot create ") + path + ": " + strerror(errno));
  const bool ok = FileWrite(f, text.data(), static_cast<DWORD>(text.size()), nullptr);
  const int err = errno;
  if (!FileClose(f) || !ok) failWith(std::string("cannot write ") + path + ": " + strerror(ok ? errno : err));
}

int run(int argc, char** argv) {
  if (argc < 3) failWith("");
  const std::string cmd = argv[1];
  const int n = argc - 2;  // operands
  char** a = argv + 2;
  if (cmd == "import" && n == 1) {
    check(RegImportFile(a[0]), a[0]);
  } else if (cmd == "export" && (n == 1 || n == 2)) {
    const KeyName k = keyName(a[0]);
    std::string text;
    check(RegExportText(k.root, k.sub.c_str(), &text), k.shown);
    writeOut(text, n == 2 ? a[1] : nullptr);
  } else if (cmd == "get" && (n == 1 || n == 2)) {
    const KeyName k = keyName(a[0]);
    OpenKey key(k, KEY_QUERY_VALUE, false);
    DWORD type = 0;
    const std::vector<BYTE> data = queryValue(key.get(), n == 2 ? valueName(a[1]) : std::string(), &type, k.shown);
    printf("%s\n", shownData(type, data).c_str());
  } else if (cmd == "set" && (n == 3 || n == 4)) {
    const KeyName k = keyName(a[0]);
    DWORD type;
    std::vector<BYTE> data;
    parseTyped(n == 3 ? "sz" : a[2], a[n - 1], &type, &data);
    OpenKey key(k, KEY_SET_VALUE, true);
    check(RegSetValueExA(key.get(), valueName(a[1]).c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())),
          k.shown);
  } else if (cmd == "delete" && (n == 1 || n == 2)) {
    const KeyName k = keyName(a[0]);
    if (n == 2) {
      OpenKey key(k, KEY_SET_VALUE, false);
      check(RegDeleteValueA(key.get(), valueName(a[1]).c_str()), k.shown);
    } else {
      if (k.sub.empty()) failWith("a root key cannot be deleted");
      check(RegDeleteTreeA(k.root, k.sub.c_str()), k.shown);
    }
  } else if (cmd == "list" && n == 1) {
    const KeyName k = keyName(a[0]);
    OpenKey key(k, KEY_READ, false);
    std::vector<char> name(256);
    for (DWORD i = 0;; ++i) {
      DWORD size = static_cast<DWORD>(name.size());
      const LONG r = RegEnumKeyExA(key.get(), i, name.data(), &size, nullptr, nullptr, nullptr, nullptr);
      if (r == ERROR_NO_MORE_ITEMS) break;
      check(r, k.shown);
      printf("%s\\\n", Cp1252ToUtf8(name.data()).c_str());
    }
    DWORD longest = 0;
    check(RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longest, nullptr,
                           nullptr, nullptr),
          k.shown);
    name.resize(longest + 1);
    for (DWORD i = 0;; ++i) {
      DWORD size = static_cast<DWORD>(name.size());
      DWORD type = 0;
      const LONG r = RegEnumValueA(key.get(), i, name.data(), &size, nullptr, &type, nullptr, nullptr);
      if (r == ERROR_NO_MORE_ITEMS) break;
      check(r, k.shown);
      const std::string valueName(name.data());
      const std::vector<BYTE> data = queryValue(key.get(), valueName, &type, k.shown);
      printf("%s\t%s\t%s\n", valueName.empty() ? "@" : Cp1252ToUtf8(valueName).c_str(), typeName(type),
             shownData(type, data).c_str());
    }
  } else {
    failWith("");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const Failure& f) {
    if (f.message.empty()) {
      fputs(kUsage, stderr);
      return 2;
    }
    fprintf(stderr, "prl-reg: %s\n", f.message.c_str());
    return 1;
  }
}
