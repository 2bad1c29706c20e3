#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

#include "failing_new.h"
#include "registry/registry.h"
#include "scratch_dir.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes sz(const std::string& s) {
  Bytes b = bytesOf(s);
  b.push_back(0);
  return b;
}

struct Got {
  LONG code = -1;
  DWORD type = 0;
  Bytes data;
};

// Each test has its own two store files in a scratch directory.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_ = dir_ / "machine.reg";
    user_ = dir_ / "user.reg";
    setenv("PRL470_MACHINE_REG", machine_.c_str(), 1);
    setenv("PRL470_USER_REG", user_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("PRL470_MACHINE_REG");
    unsetenv("PRL470_USER_REG");
  }

  static LONG set(HKEY root, const char* key, const char* name, DWORD type, const Bytes& data) {
    HKEY h;
    LONG r = RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr);
    if (r != ERROR_SUCCESS) return r;
    r = RegSetValueExA(h, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
    RegCloseKey(h);
    return r;
  }
  static LONG setString(HKEY root, const char* key, const char* name, const std::string& text) {
    return set(root, key, name, REG_SZ, sz(text));
  }

  static Got query(HKEY root, const char* key, const char* name) {
    Got g;
    HKEY h;
    if ((g.code = RegOpenKeyExA(root, key, 0, KEY_READ, &h)) != ERROR_SUCCESS) return g;
    DWORD size = 0;
    if ((g.code = RegQueryValueExA(h, name, nullptr, &g.type, nullptr, &size)) == ERROR_SUCCESS) {
      g.data.resize(size);
      g.code = RegQueryValueExA(h, name, nullptr, &g.type, g.data.data(), &size);
    }
    RegCloseKey(h);
    return g;
  }

  static std::vector<std::string> subkeys(HKEY root, const char* key) {
    std::vector<std::string> names;
    HKEY h;
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return {"<cannot open>"};
    char name[256];
    for (DWORD i = 0;; ++i) {
      DWORD size = sizeof name;
      if (RegEnumKeyExA(h, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name, size);
    }
    RegCloseKey(h);
    return names;
  }

  // Points the machine store at a copy of its file, so that the next call
  // reads the file instead of what this process last wrote.
  void reloadMachineStore() {
    const std::string copy = machine_ + ".copy" + std::to_string(++copies_);
    writeWholeFile(copy, readWholeFile(machine_));
    machine_ = copy;
    setenv("PRL470_MACHINE_REG", machine_.c_str(), 1);
  }

  static std::string exportKey(HKEY root, const char* key) {
    std::string text;
    EXPECT_EQ(RegExportText(root, key, &text), ERROR_SUCCESS) << RegGetLastErrorText();
    return text;
  }

  ScratchDir dir_;
  std::string machine_, user_;
  int copies_ = 0;
};

std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::string toCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

TEST_F(Registry, ImportAndExportRoundTripAllValueForms) {
  const std::string keyText =
      "[HKEY_LOCAL_MACHINE\\Software\\Test]\n"
      "@=\"default\"\n"
      "\"Back\\\\slash\"=\"C:\\\\Lang\\\\\"\n"
      "\"Blob\"=hex:00,ff,10\n"
      "\"Count\"=dword:0000002a\n"
      "\"Danish\"=\"\xE6\xF8\xE5 \x80\"\n"
      "\"Empty\"=\"\"\n"
      "\"Expand\"=hex(2):25,00\n"
      "\"Multi\"=hex(7):61,00,62,00,00\n"
      "\"None\"=hex(0):\n"
      "\"Quote\"=\"say \\\"hi\\\"\"\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Test\\Empty Key]\n"
      "\n";
  const std::string text = "REGEDIT4\n\n; a comment\n" + keyText +
                           "[HKEY_LOCAL_MACHINE\\Software\\Long]\n"
                           "\"Bytes\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\n"
                           "  16,17,18,19,1a,1b,1c,1d\n\n"
                           "[HKCU\\Software\\Test]\n\"User\"=\"yes\"\n\n"
                           "[HKCR\\CLSID\\{1}]\n@=\"class\"\n";
  // Files from elsewhere have CR LF line ends.
  ASSERT_EQ(RegImportText(toCrLf(text), "test.reg"), ERROR_SUCCESS) << RegGetLastErrorText();

  const struct {
    const char* name;
    DWORD type;
    Bytes data;
  } expected[] = {
      {"", REG_SZ, sz("default")},
      {"Back\\slash", REG_SZ, sz("C:\\Lang\\")},
      {"Blob", REG_BINARY, {0x00, 0xFF, 0x10}},
      {"Count", REG_DWORD, {0x2A, 0, 0, 0}},
      {"Danish", REG_SZ, sz("\xE6\xF8\xE5 \x80")},
      {"Empty", REG_SZ, {0}},
      {"Expand", REG_EXPAND_SZ, {'%', 0}},
      {"Multi", REG_MULTI_SZ, {'a', 0, 'b', 0, 0}},
      {"None", REG_NONE, {}},
      {"Quote", REG_SZ, sz("say \"hi\"")},
  };
  for (const auto& e : expected) {
    const Got g = query(HKEY_LOCAL_MACHINE, "Software\\Test", e.name);
    ASSERT_EQ(g.code, ERROR_SUCCESS) << e.name;
    EXPECT_EQ(g.type, e.type) << e.name;
    EXPECT_EQ(g.data, e.data) << e.name;
  }
  EXPECT_EQ(query(HKEY_LOCAL_MACHINE, "Software\\Long", "Bytes").data.size(), 30u);
  EXPECT_EQ(query(HKEY_CURRENT_USER, "Software\\Test", "User").data, sz("yes"));
  EXPECT_EQ(query(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{1}", "").data, sz("class"));
  EXPECT_NE(readWholeFile(user_).find("[HKEY_CURRENT_USER\\Software\\Test]"), std::string::npos);

  // The export is in name order, case kept, one section per key.
  EXPECT_EQ(exportKey(HKEY_LOCAL_MACHINE, "Software\\Test"), "REGEDIT4\n\n" + keyText);
  const std::string longKey = exportKey(HKEY_LOCAL_MACHINE, "Software\\Long");
  std::istringstream lines(longKey);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;

  // Exported, deleted and imported again, the store holds the same.
  const std::string all = exportKey(HKEY_LOCAL_MACHINE, "Software");
  ASSERT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software"), ERROR_SUCCESS);
  EXPECT_EQ(query(HKEY_LOCAL_MACHINE, "Software\\Test", "Count").code, ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegImportText(all, "all.reg"), ERROR_SUCCESS) << RegGetLastErrorText();
  reloadMachineStore();
  EXPECT_EQ(exportKey(HKEY_LOCAL_MACHINE, "Software"), all);
  EXPECT_EQ(exportKey(HKEY_CLASSES_ROOT, "CLSID"),
            "REGEDIT4\n\n[HKEY_CLASSES_ROOT\\CLSID]\n\n"
            "[HKEY_CLASSES_ROOT\\CLSID\\{1}]\n@=\"class\"\n\n");

  // Deletions in an imported file.
  ASSERT_EQ(RegImportText("REGEDIT4\n[HKLM\\Software\\Test]\n\"Count\"=-\n[-HKLM\\Software\\Long]\n", "del.reg"),
            ERROR_SUCCESS);
  EXPECT_EQ(query(HKEY_LOCAL_MACHINE, "Software\\Test", "Count").code, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(query(HKEY_LOCAL_MACHINE, "Software\\Test", "Quote").code, ERROR_SUCCESS);
  EXPECT_EQ(query(HKEY_LOCAL_MACHINE, "Software\\Long", "Bytes").code, ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, ValuesSurviveTheStoreFileByteForByte) {
  const struct {
    const char* name;
    DWORD type;
    Bytes data;
  } values[] = {
      {"quotes \"and\" \\backslashes\\", REG_SZ, sz("\"\\\"\\\\")},
      {"\xC6gte \xE6\xF8\xE5", REG_SZ, sz("\x80\x81\x8D\x8F\x90\x9D\xA0\xFF")},
      {"empty", REG_SZ, {0}},
      {"no bytes", REG_SZ, {}},
      {"no terminator", REG_SZ, bytesOf("abc")},
      {"line break", REG_SZ, sz("one\r\ntwo")},
      {"inner zero", REG_SZ, {'a', 0, 'b', 0}},
      {"short dword", REG_DWORD, {1, 2, 3}},
      {"dword", REG_DWORD, {0xEF, 0xBE, 0xAD, 0xDE}},
      {"odd type", 0x12345678, {9, 8, 7}},
      {"qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
      {"", REG_EXPAND_SZ, sz("%WINDIR%")},
  };
  for (const auto& v : values) ASSERT_EQ(set(HKEY_LOCAL_MACHINE, "Software\\V", v.name, v.type, v.data), 0) << v.name;
  reloadMachineStore();
  for (const auto& v : values) {
    const Got g = query(HKEY_LOCAL_MACHINE, "Software\\V", v.name);
    ASSERT_EQ(g.code, ERROR_SUCCESS) << v.name;
    EXPECT_EQ(g.type, v.type) << v.name;
    EXPECT_EQ(g.data, v.data) << v.name;
  }
}

TEST_F(Registry, NamesAreFoundInAnyCaseAndKeepTheirOwn) {
  ASSERT_EQ(setString(HKEY_CURRENT_USER,
                      "Software\\MixedCase\\\xC6"
                      "ble",
                      "ValueName", "1"),
            ERROR_SUCCESS);
  EXPECT_EQ(query(HKEY_CURRENT_USER,
                  "SOFTWARE\\mixedcase\\\xE6"
                  "BLE",
                  "VALUENAME")
                .data,
            sz("1"));
  ASSERT_EQ(setString(HKEY_CURRENT_USER,
                      "software\\MIXEDCASE\\\xE6"
                      "ble",
                      "valuename", "2"),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys(HKEY_CURRENT_USER, ""), std::vector<std::string>{"Software"});
  EXPECT_EQ(subkeys(HKEY_CURRENT_USER, "Software"), std::vector<std::string>{"MixedCase"});
  EXPECT_EQ(subkeys(HKEY_CURRENT_USER, "Software\\MixedCase"), std::vector<std::string>{"\xC6"
                                                                                        "ble"});

  HKEY h;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER,
                          "software\\mixedcase\\\xC6"
                          "BLE",
                          0, KEY_READ, &h),
            ERROR_SUCCESS);
  char name[32];
  DWORD nameSize = sizeof name;
  BYTE data[8];
  DWORD dataSize = sizeof data;
  ASSERT_EQ(RegEnumValueA(h, 0, name, &nameSize, nullptr, nullptr, data, &dataSize), ERROR_SUCCESS);
  EXPECT_STREQ(name, "ValueName");
  EXPECT_STREQ(reinterpret_cast<char*>(data), "2");
  RegCloseKey(h);
}

TEST_F(Registry, EnumerationIsInCaseInsensitiveNameOrder) {
  ASSERT_EQ(setString(HKEY_LOCAL_MACHINE, "E", nullptr, ""), ERROR_SUCCESS);
  for (const char* k : {"b", "A", "_x", "c", "B2"}) {
    HKEY h;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string("E\\") + k).c_str(), 0, nullptr, 0, KEY_READ, nullptr,
                              &h, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(h);
    ASSERT_EQ(setString(HKEY_LOCAL_MACHINE, "E", k, k), ERROR_SUCCESS);
  }
  const std::vector<std::string> order = {"A", "b", "B2", "c", "_x"};
  EXPECT_EQ(subkeys(HKEY_LOCAL_MACHINE, "E"), order);

  HKEY h;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "E", 0, KEY_READ, &h), ERROR_SUCCESS);
  std::vector<std::string> values;
  char name[16];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name;
    const LONG r = RegEnumValueA(h, i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (r == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(r, ERROR_SUCCESS);
    values.emplace_back(name);
  }
  std::vector<std::string> withDefault = {""};
  withDefault.insert(withDefault.end(), order.begin(), order.end());
  EXPECT_EQ(values, withDefault);

  DWORD subs = 0, maxSub = 0, count = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(RegQueryInfoKeyA(h, nullptr, nullptr, nullptr, &subs, &maxSub, nullptr, &count, &maxName, &maxData, nullptr,
                             nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subs, 5u);
  EXPECT_EQ(maxSub, 2u);
  EXPECT_EQ(count, 6u);
  EXPECT_EQ(maxName, 2u);
  EXPECT_EQ(maxData, 3u);

  // Buffers: too small gives ERROR_MORE_DATA and the size needed.
  DWORD size = 2;
  EXPECT_EQ(RegEnumKeyExA(h, 2, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  size = 3;
  EXPECT_EQ(RegEnumKeyExA(h, 2, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(size, 2u);
  BYTE data[2];
  DWORD dataSize = sizeof data;
  EXPECT_EQ(RegQueryValueExA(h, "B2", nullptr, nullptr, data, &dataSize), ERROR_MORE_DATA);
  EXPECT_EQ(dataSize, 3u);
  EXPECT_EQ(RegQueryValueExA(h, "missing", nullptr, nullptr, nullptr, &dataSize), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(h, "B2", nullptr, nullptr, data, nullptr), ERROR_INVALID_PARAMETER);
  RegCloseKey(h);
}

TEST_F(Registry, ADamagedStoreIsRefusedWithItsLineAndLeftAlone) {
  const struct {
    std::string text;
    int line;
    bool validImport = false;  // wrong only in a store file
  } cases[] = {
      {"REGEDIT5\n", 1},
      {"REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software]\n\"a\"=\"unterminated\n", 4},
      {"REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software]\n\"a\"=\"bad \\n escape\"\n", 4},
      {"REGEDIT4\n[HKLM\\S]\n\"n\"=dword:123456789\n", 3},
      {"REGEDIT4\n[HKLM\\S]\n\"h\"=hex:01,02,\\\n", 3},
      {"REGEDIT4\n[HKLM\\S]\n\"h\"=hex:01,1g\n", 3},
      {"REGEDIT4\n[HKLM\\S]\n\"x\" \"y\"\n", 3},
      {"REGEDIT4\n[HKLM\\S]\n\"x\"=maybe\n", 3},
      {"REGEDIT4\n\"a\"=\"b\"\n", 2},
      {"REGEDIT4\n[HKEY_USERS\\x]\n", 2},
      {"REGEDIT4\n[HKLM\\a\\\\b]\n", 2},
      {"REGEDIT4\n[HKLM\\a\n", 2},
      {"REGEDIT4\n\n[HKLM" + repeated("\\k", 513) + "]\n", 3},   // deeper than keys may nest
      {"REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n", 3, true},  // the user's keys in the machine store
  };
  for (const auto& c : cases) {
    writeWholeFile(machine_, c.text);
    const std::string where = "machine.reg:" + std::to_string(c.line) + ":";
    HKEY h = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &h), ERROR_BADDB) << c.text;
    EXPECT_NE(RegGetLastErrorText().find(where), std::string::npos) << RegGetLastErrorText();
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "New", 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr), ERROR_BADDB);
    const BYTE one[] = "1";
    EXPECT_EQ(RegSetValueExA(HKEY_LOCAL_MACHINE, "v", 0, REG_SZ, one, 2), ERROR_BADDB);
    EXPECT_NE(RegGetLastErrorText().find(where), std::string::npos) << RegGetLastErrorText();
    EXPECT_EQ(RegImportText("REGEDIT4\n[HKLM\\S]\n\"v\"=\"1\"\n", "ok.reg"), ERROR_BADDB);
    EXPECT_EQ(readWholeFile(machine_), c.text);

    // The same text imported is refused as a whole, naming its source.
    if (c.validImport) continue;
    EXPECT_EQ(RegImportText(c.text, "in.reg"), ERROR_BADDB);
    EXPECT_NE(RegGetLastErrorText().find("in.reg:" + std::to_string(c.line) + ":"), std::string::npos)
        << RegGetLastErrorText();
  }
  EXPECT_EQ(query(HKEY_CURRENT_USER, "Software", nullptr).code, ERROR_FILE_NOT_FOUND);  // no import reached it

  // An import with a bad line further down changes nothing, not even its good lines.
  writeWholeFile(machine_, "");
  EXPECT_EQ(RegImportText("REGEDIT4\n[HKLM\\S]\n\"good\"=\"1\"\n\"bad\"=\n", "half.reg"), ERROR_BADDB);
  EXPECT_EQ(query(HKEY_LOCAL_MACHINE, "S", "good").code, ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, KeysNestNoDeeperThanTheStoreCanReadBack) {
  // HKEY_CLASSES_ROOT adds two levels (Software\Classes) to what is stored.
  const auto deep = [](size_t levels) { return repeated("k\\", levels - 1) + "k"; };
  const auto import = [&](const std::string& root, size_t levels) {
    return RegImportText("REGEDIT4\n\n[" + root + "\\" + deep(levels) + "]\n\"v\"=\"1\"\n", "deep.reg");
  };
  const auto create = [&](HKEY root, size_t levels) {
    HKEY h = nullptr;
    const LONG r = RegCreateKeyExA(root, deep(levels).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr);
    if (r == ERROR_SUCCESS) RegCloseKey(h);
    return r;
  };
  const struct {
    const char* how;
    std::function<LONG()> write;
    bool accepted;
  } cases[] = {
      {"import HKCR, 510 levels", [&] { return import("HKCR", 510); }, true},
      {"import HKCR, 511 levels", [&] { return import("HKCR", 511); }, false},
      {"import HKLM, 512 levels", [&] { return import("HKLM", 512); }, true},
      {"import HKLM, 513 levels", [&] { return import("HKLM", 513); }, false},
      {"create HKCR, 510 levels", [&] { return create(HKEY_CLASSES_ROOT, 510); }, true},
      {"create HKCR, 511 levels", [&] { return create(HKEY_CLASSES_ROOT, 511); }, false},
      {"create HKLM, 512 levels", [&] { return create(HKEY_LOCAL_MACHINE, 512); }, true},
      {"create below an opened HKCR key",
       [&] {
         HKEY base = nullptr;
         LONG r = RegCreateKeyExA(HKEY_CLASSES_ROOT, deep(500).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &base,
                                  nullptr);
         if (r != ERROR_SUCCESS) return r;
         r = create(base, 11);
         RegCloseKey(base);
         return r;
       },
       false},
  };
  for (const auto& c : cases) {
    writeWholeFile(machine_, "");
    const LONG r = c.write();
    if (c.accepted) {
      EXPECT_EQ(r, ERROR_SUCCESS) << c.how << ": " << RegGetLastErrorText();
    } else {
      EXPECT_EQ(r, c.how[0] == 'i' ? ERROR_BADDB : ERROR_INVALID_PARAMETER) << c.how;
      const bool tooLongAPath = std::string(c.how) == "import HKLM, 513 levels";  // refused as a name already
      EXPECT_NE(RegGetLastErrorText().find(tooLongAPath ? "invalid key name" : "512 deep"), std::string::npos)
          << c.how << ": " << RegGetLastErrorText();
    }
    // Whatever happened, the machine store still reads and takes writes.
    HKEY h = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "", 0, KEY_READ, &h), ERROR_SUCCESS)
        << c.how << ": " << RegGetLastErrorText();
    if (h) RegCloseKey(h);
    EXPECT_EQ(setString(HKEY_LOCAL_MACHINE, "Software\\After", "v", "1"), ERROR_SUCCESS) << c.how;
  }
}

TEST_F(Registry, AWriteThatFailsHalfWayLeavesTheOldFileWhole) {
  ASSERT_EQ(setString(HKEY_LOCAL_MACHINE, "Software\\Keep", "old", "value"), ERROR_SUCCESS);
  const std::string before = readWholeFile(machine_);
  // The child may write files only up to a little more than the old one: the
  // temporary file of a big change cannot be written whole.
  const int status = inChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{before.size() + 16, before.size() + 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    const Bytes big(64 * 1024, 'x');
    const LONG r = set(HKEY_LOCAL_MACHINE, "Software\\Keep", "big", REG_BINARY, big);
    return r == ERROR_DISK_FULL ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readWholeFile(machine_), before);
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "machine.reg" || name == "machine.reg.lock") << "left behind: " << name;
  }
  EXPECT_EQ(query(HKEY_LOCAL_MACHINE, "Software\\Keep", "old").data, sz("value"));
  EXPECT_EQ(query(HKEY_LOCAL_MACHINE, "Software\\Keep", "big").code, ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, TwoProcessesWritingAtOnceBothLand) {
  constexpr int kWrites = 40;
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  pid_t children[2];
  for (int w = 0; w < 2; ++w) {
    children[w] = fork();
    if (children[w] == 0) {
      close(gate[1]);
      char c;
      (void)!read(gate[0], &c, 1);  // both start when the parent closes the pipe
      const std::string key = "Software\\Writer" + std::to_string(w);
      for (int i = 0; i < kWrites; ++i)
        if (setString(HKEY_CURRENT_USER, key.c_str(), ("v" + std::to_string(i)).c_str(), std::to_string(i)) != 0)
          _exit(1);
      _exit(0);
    }
  }
  close(gate[0]);
  close(gate[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int w = 0; w < 2; ++w) {
    HKEY h;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, ("Software\\Writer" + std::to_string(w)).c_str(), 0, KEY_READ, &h),
              ERROR_SUCCESS);
    DWORD count = 0;
    EXPECT_EQ(RegQueryInfoKeyA(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(count, static_cast<DWORD>(kWrites));
    RegCloseKey(h);
  }
}

namespace {

// What a caller that may not write the machine store sees; returns a bit per
// expectation that failed, so a child process can report it too.
int deniedWritesAllowedReads() {
  int failed = 0;
  const auto expect = [&](bool ok, int bit) {
    if (!ok) failed |= bit;
  };
  HKEY h = nullptr;
  expect(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Kestrel", 0, KEY_WRITE, &h) == ERROR_ACCESS_DENIED, 1);
  expect(RegOpenKeyExA(HKEY_CLASSES_ROOT, nullptr, 0, KEY_ALL_ACCESS, &h) == ERROR_ACCESS_DENIED, 2);
  expect(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\New", 0, nullptr, 0, KEY_READ, nullptr, &h, nullptr) ==
             ERROR_ACCESS_DENIED,
         4);
  const BYTE v[] = "x";
  expect(RegSetValueExA(HKEY_LOCAL_MACHINE, "v", 0, REG_SZ, v, 2) == ERROR_ACCESS_DENIED, 8);
  expect(RegDeleteValueA(HKEY_LOCAL_MACHINE, "v") == ERROR_ACCESS_DENIED, 16);
  expect(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Kestrel") == ERROR_ACCESS_DENIED, 32);
  expect(RegImportText("REGEDIT4\n[HKLM\\X]\n", "x.reg") == ERROR_ACCESS_DENIED, 64);

  // Reading works, also through a key opened on the way to create it.
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Kestrel", 0, nullptr, 0, KEY_READ, nullptr, &h, nullptr) ==
      ERROR_SUCCESS) {
    BYTE data[16];
    DWORD size = sizeof data;
    expect(RegQueryValueExA(h, "Name", nullptr, nullptr, data, &size) == ERROR_SUCCESS && size == 6, 128);
    expect(RegSetValueExA(h, "v", 0, REG_SZ, v, 2) == ERROR_ACCESS_DENIED, 256);  // a read handle
    RegCloseKey(h);
  } else {
    failed |= 128;
  }
  return failed;
}

}  // namespace

TEST_F(Registry, AMachineStoreTheCallerCannotWriteAnswersAccessDenied) {
  ASSERT_EQ(setString(HKEY_LOCAL_MACHINE, "Software\\Kestrel", "Name", "value"), ERROR_SUCCESS);
  const std::string before = readWholeFile(machine_);
  const struct { mode_t file, dir; } cases[] = {{0444, 0755}, {0644, 0555}, {0444, 0555}};
  for (const auto& c : cases) {
    chmod(machine_.c_str(), c.file);
    chmod(dir_.path().c_str(), c.dir);
    EXPECT_EQ(deniedWritesAllowedReads(), 0) << std::oct << c.file << " in " << c.dir;
    EXPECT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software"), ERROR_ACCESS_DENIED);
    EXPECT_NE(RegGetLastErrorText().find("machine store " + machine_ + " is not writable"), std::string::npos)
        << RegGetLastErrorText();
    chmod(dir_.path().c_str(), 0755);
    chmod(machine_.c_str(), 0644);
  }
  EXPECT_EQ(readWholeFile(machine_), before);

  // The user store is another file: still writable.
  chmod(machine_.c_str(), 0444);
  EXPECT_EQ(setString(HKEY_CURRENT_USER, "Software\\Kestrel", "Name", "mine"), ERROR_SUCCESS);
  chmod(machine_.c_str(), 0644);
  // The store becomes writable again once its file is.
  EXPECT_EQ(setString(HKEY_LOCAL_MACHINE, "Software\\Kestrel", "Name", "again"), ERROR_SUCCESS);
}

TEST_F(Registry, AnotherUserCannotWriteTheAdministratorsStore) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to start a process as another user";
  ASSERT_EQ(setString(HKEY_LOCAL_MACHINE, "Software\\Kestrel", "Name", "value"), ERROR_SUCCESS);
  chmod(dir_.path().c_str(), 0755);  // root's own 0644 file in root's own 0755 directory
  const std::string before = readWholeFile(machine_);
  const int status = inChild([&] {
    if (setgid(65534) != 0 || setuid(65534) != 0) return 255;
    setenv("PRL470_USER_REG", "/nonexistent/user.reg", 1);
    return deniedWritesAllowedReads();
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(readWholeFile(machine_), before);
}

TEST_F(Registry, AStoreRewrittenByTheSuperuserStaysItsOwners) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to start a process as another user";
  ASSERT_EQ(setString(HKEY_CURRENT_USER, "Software", "by", "root"), ERROR_SUCCESS);  // makes the lock file too
  ASSERT_EQ(chown(user_.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown(dir_.path().c_str(), 65534, 65534), 0);
  ASSERT_EQ(setString(HKEY_CURRENT_USER, "Software", "again", "root"), ERROR_SUCCESS);
  struct stat st;
  ASSERT_EQ(stat(user_.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  // The owner writes it in turn: the lock file root made went to the owner too.
  const int status = inChild([&] {
    if (setgid(65534) != 0 || setuid(65534) != 0) return 255;
    return setString(HKEY_CURRENT_USER, "Software", "by", "owner") == ERROR_SUCCESS ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(query(HKEY_CURRENT_USER, "Software", "by").data, sz("owner"));
  ASSERT_EQ(stat((user_ + ".lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Registry, LockFileIsNeverFollowedAndOnlyItsOwnersToUse) {
  namespace fs = std::filesystem;
  // A link planted where the lock file goes, pointing at a file that does not
  // exist yet: a writer must neither create nor lock the target.
  const fs::path lock = user_ + ".lock";
  const fs::path target = fs::path(dir_.path()) / "planted";
  fs::create_symlink(target, lock);
  EXPECT_NE(setString(HKEY_CURRENT_USER, "Software", "x", "1"), ERROR_SUCCESS);
  EXPECT_NE(RegGetLastErrorText().find(".lock"), std::string::npos) << RegGetLastErrorText();
  EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
  EXPECT_FALSE(fs::exists(user_)) << "nothing written";
  // A reader does not follow it either; it reads unlocked.
  EXPECT_EQ(query(HKEY_CURRENT_USER, "Software", "x").code, ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(fs::exists(fs::symlink_status(target)));

  // Without the link: a plain lock file, readable and writable by its owner only
  // whatever the umask, and an old lock file with wider rights is narrowed.
  fs::remove(lock);
  const mode_t previous = umask(0);
  ASSERT_EQ(setString(HKEY_CURRENT_USER, "Software", "x", "1"), ERROR_SUCCESS) << RegGetLastErrorText();
  umask(previous);
  struct stat st;
  ASSERT_EQ(lstat(lock.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(chmod(lock.c_str(), 0666), 0);
  ASSERT_EQ(setString(HKEY_CURRENT_USER, "Software", "x", "2"), ERROR_SUCCESS);
  ASSERT_EQ(lstat(lock.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(query(HKEY_CURRENT_USER, "Software", "x").data, sz("2"));
}

TEST_F(Registry, ClassesRootIsTheMachineStoresSoftwareClasses) {
  HKEY h;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{5b3e7a10}\\InprocServer32", 0, nullptr, 0, KEY_WRITE, nullptr,
                            &h, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  const BYTE path[] = "/usr/lib/engine.so";
  ASSERT_EQ(RegSetValueExA(h, nullptr, 0, REG_SZ, path, sizeof path), ERROR_SUCCESS);
  RegCloseKey(h);
  EXPECT_EQ(query(HKEY_LOCAL_MACHINE, "Software\\Classes\\CLSID\\{5B3E7A10}\\InprocServer32", "").data,
            Bytes(path, path + sizeof path));
  // A user's own class registrations are not seen.
  ASSERT_EQ(setString(HKEY_CURRENT_USER, "Software\\Classes\\CLSID\\{user}", nullptr, "x"), ERROR_SUCCESS);
  EXPECT_EQ(query(HKEY_CLASSES_ROOT, "CLSID\\{user}", nullptr).code, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(subkeys(HKEY_CLASSES_ROOT, "CLSID"), std::vector<std::string>{"{5b3e7a10}"});

  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{5b3e7a10}\\InprocServer32", 0, nullptr, 0, KEY_READ, nullptr,
                            &h, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  RegCloseKey(h);

  // Unregistration: the root itself opened with all access, subkeys deleted innermost first.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "", 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(h, "CLSID\\{5b3e7a10}"), ERROR_ACCESS_DENIED);  // it has a subkey
  EXPECT_EQ(RegDeleteKeyA(h, "CLSID\\{5b3e7a10}\\InprocServer32"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(h, "CLSID\\{5b3e7a10}"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(h, "CLSID\\{5b3e7a10}"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(h);
}

TEST_F(Registry, HandlesPathsAndArguments) {
  HKEY h = reinterpret_cast<HKEY>(1);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Missing", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(h, nullptr);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "A", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
  const struct {
    const char* path;
    LONG code;
  } paths[] = {{"a\\\\b", ERROR_BAD_PATHNAME},
               {"\\a", ERROR_BAD_PATHNAME},
               {"a\nb", ERROR_INVALID_PARAMETER},
               {"trailing\\", ERROR_SUCCESS}};
  for (const auto& p : paths) {
    const LONG r = RegCreateKeyExA(HKEY_LOCAL_MACHINE, p.path, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr);
    EXPECT_EQ(r, p.code) << p.path;
    if (r == ERROR_SUCCESS) RegCloseKey(h);
  }
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, std::string(256, 'k').c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h,
                            nullptr),
            ERROR_INVALID_PARAMETER);
  EXPECT_EQ(
      RegCreateKeyExA(HKEY_LOCAL_MACHINE, repeated("k\\", 513).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr),
      ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, std::string(255, 'k').c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h,
                            nullptr),
            ERROR_SUCCESS);
  RegCloseKey(h);
  const BYTE one[] = "1";
  EXPECT_EQ(RegSetValueExA(HKEY_LOCAL_MACHINE, "two\nlines", 0, REG_SZ, one, 2), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegSetValueExA(HKEY_LOCAL_MACHINE, "x", 0, REG_SZ, nullptr, 2), ERROR_INVALID_PARAMETER);

  // A handle whose key another handle deleted.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Gone\\Soon", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Gone"), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(h, nullptr, nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(RegSetValueExA(h, "v", 0, REG_SZ, one, 2), ERROR_KEY_DELETED);
  EXPECT_EQ(subkeys(HKEY_CURRENT_USER, ""), std::vector<std::string>{});
  EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(h), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExA(h, nullptr, nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);

  // A read handle may not write, a write-only handle may not read.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "K", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h, nullptr), 0);
  EXPECT_EQ(RegQueryValueExA(h, nullptr, nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegSetValueExA(h, "v", 0, REG_SZ, one, 2), ERROR_SUCCESS);
  RegCloseKey(h);
  EXPECT_EQ(RegDeleteValueA(HKEY_CURRENT_USER, "absent"), ERROR_FILE_NOT_FOUND);

  HKEY root;
  std::string sub;
  ASSERT_TRUE(RegParseRootedName("hkcr\\CLSID\\x", &root, &sub));
  EXPECT_EQ(root, HKEY_CLASSES_ROOT);
  EXPECT_EQ(sub, "CLSID\\x");
  ASSERT_TRUE(RegParseRootedName("HKEY_CURRENT_USER", &root, &sub));
  EXPECT_EQ(root, HKEY_CURRENT_USER);
  EXPECT_EQ(sub, "");
  EXPECT_FALSE(RegParseRootedName("HKEY_USERS\\x", &root, &sub));
}

// Opening or creating a key when memory runs out leaves nothing behind: no
// block and no handle (a handle that could not be made or entered in the
// table of open handles gives ERROR_OUTOFMEMORY).
TEST_F(Registry, AnOpenThatRunsOutOfMemoryLeavesNoHandle) {
  ASSERT_EQ(setString(HKEY_CURRENT_USER, "Software\\Memory", "v", "x"), ERROR_SUCCESS);
  const auto open = [](HKEY* h) { return RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Memory", 0, KEY_READ, h); };
  const auto create = [](HKEY* h) {
    return RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Memory", 0, nullptr, 0, KEY_READ, nullptr, h, nullptr);
  };
  for (const std::function<LONG(HKEY*)>& call :
       {std::function<LONG(HKEY*)>(open), std::function<LONG(HKEY*)>(create)}) {
    // What the first calls set up (the store read, the table, an error text)
    // is set up before the counting starts.
    HKEY warm = nullptr;
    ASSERT_EQ(call(&warm), ERROR_SUCCESS);
    RegCloseKey(warm);
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\No such key of any name", 0, KEY_READ, &warm), ERROR_SUCCESS);
    int outOfMemory = 0;
    failing_new::FailEachAllocation(
        [&] {
          HKEY h = reinterpret_cast<HKEY>(&warm);
          LONG r;
          try {
            r = call(&h);
          } catch (const std::bad_alloc&) {
            return false;
          }
          if (r == ERROR_SUCCESS) {
            RegCloseKey(h);
            return true;
          }
          EXPECT_EQ(h, nullptr);
          EXPECT_EQ(r, ERROR_OUTOFMEMORY);
          ++outOfMemory;
          return false;
        },
        [](bool ok) { EXPECT_FALSE(ok); });
    EXPECT_GE(outOfMemory, 1) << "the handle or its entry in the table could not be made";
  }
}
