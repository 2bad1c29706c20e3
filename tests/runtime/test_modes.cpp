// The mode table read from a temporary registry over real language files.
#include <climits>
#include <map>

#include "guid.h"
#include "modetable.h"
#include "test_modes_fixture.h"

namespace {

using namespace modes_test;

const std::string kModes = kMachineProduct + "\\Modes";

std::map<std::string, ModeRecord> ModesByName(CModeTable& table) {
  std::map<std::string, ModeRecord> byName;
  for (int32_t i = 0; i < table.GetCount(); ++i) {
    ModeRecord r;
    EXPECT_TRUE(table.GetModeEx(i, r));
    byName[r.ModeInfo.szModeName] = r;
  }
  return byName;
}

class ModeTable : public ModesTest {
 protected:
  void SetUp() override {
    ModesTest::SetUp();
    lang_ = Path("lang");
    WriteBytes(lang_ + "/voice.prl", LanguageFile());
    WriteBytes(lang_ + "/run4.prl", LanguageFile("Abcd voice"));
    WriteBytes(lang_ + "/tiny.prl", std::vector<uint8_t>(100, 'A'));
    WriteText(lang_ + "/lib.so", "not loaded by the table");
    WriteText(lang_ + "/symbols.txt", "a: aa\n");
    fs::create_directories(lang_ + "/sub");
  }
  // A built table of these installed modes over the language directory.
  std::unique_ptr<CModeTable> TableOf(const std::string& languageDir,
                                      const std::vector<std::pair<std::string, ModeValues>>& modes) {
    RegText reg;
    reg.Key(kMachineProduct).Value("LanguageDir", languageDir);
    for (const auto& [name, values] : modes) AddValues(reg, kModes + "\\" + name, values);
    EXPECT_TRUE(reg.Import());
    auto table = std::make_unique<CModeTable>(engine_.c_str());
    table->Init();
    return table;
  }
  std::string lang_;
};

TEST_F(ModeTable, InstalledModesAreCheckedValueByValue) {
  struct Case {
    const char* name;
    ModeValues changes;  // over GoodMode
    bool accepted;
  };
  const std::string shortGuid = Guid(1).substr(0, 37);
  const std::string longGuid = Guid(1) + "0";
  std::vector<Case> cases = {
      {"Good", {}, true},
      {"No ModeGUID", {{"ModeGUID", std::nullopt}}, false},
      {"No LanguageID", {{"LanguageID", std::nullopt}}, false},
      {"No LanguageFile", {{"LanguageFile", std::nullopt}}, false},
      {"No SpeakerName", {{"SpeakerName", std::nullopt}}, false},
      {"No Gender", {{"Gender", std::nullopt}}, false},
      {"Empty Age", {{"Age", ""}}, false},
      {"No Pitch", {{"Pitch", std::nullopt}}, false},
      {"No Dynamic", {{"Dynamic", std::nullopt}}, false},
      {"No Aspiration", {{"Aspiration", std::nullopt}}, false},
      {"No FormantNo", {{"FormantNo", std::nullopt}}, false},
      {"No SpeakerStyle", {{"SpeakerStyle", std::nullopt}}, true},
      {"Short GUID", {{"ModeGUID", shortGuid}}, false},
      {"Long GUID", {{"ModeGUID", longGuid}}, false},
      {"Missing language file", {{"LanguageFile", "missing.prl"}}, false},
      {"Directory as language file", {{"LanguageFile", "sub"}}, false},
      {"Missing library", {{"LibraryFile", "missing.so"}}, false},
      {"Library", {{"LibraryFile", "lib.so"}}, true},
      {"Missing symbols", {{"PhSymFile", "missing.txt"}}, true},
      {"Symbols", {{"PhSymFile", "symbols.txt"}}, true},
      {"Speaker cut short", {{"SpeakerName", "Fixtur"}}, false},
      {"Other speaker", {{"SpeakerName", "Anna"}}, false},
      {"Speaker goes on", {{"SpeakerName", "FIXTURE Female"}}, true},
      {"Four letter run", {{"LanguageFile", "run4.prl"}, {"SpeakerName", "Abcd voice"}}, false},
      {"Tiny language file", {{"LanguageFile", "tiny.prl"}}, false},
      {"Large numbers",
       {{"LanguageID", "99999999999"},
        {"Pitch", "99999999999"},
        {"Dynamic", "-99999999999"},
        {"Aspiration", " +12abc"},
        {"FormantNo", "x"},
        {"Gender", "65538"}},
       true},
  };
  RegText reg;
  reg.Key(kMachineProduct).Value("LanguageDir", lang_);
  for (const Case& c : cases) {
    ModeValues values = GoodMode(Guid(1));
    for (const auto& [name, value] : c.changes) values[name] = value;
    AddValues(reg, kModes + "\\" + c.name, values);
  }
  // A number stored as a number, not as text, reads as missing.
  AddValues(reg, kModes + "\\Pitch as number", GoodMode(Guid(1)));
  reg.Dword("Pitch", 40);
  ASSERT_TRUE(reg.Import());

  LogCapture log(Path("log"));
  CModeTable table(engine_.c_str());
  ASSERT_TRUE(table.Init());
  auto modes = ModesByName(table);
  EXPECT_TRUE(log.Has("MODE  : CModeTable::Init() Entering (0)\r\n"));
  EXPECT_TRUE(log.Has("MODE  : CModeTable::Init() Short GUID: error in the registry (0)\r\n"));
  EXPECT_TRUE(log.Has("MODE  : CModeTable::Init() Good OK (0)\r\n"));
  EXPECT_TRUE(log.Has("MODE  : CModeTable::Init() Modes found:  (" + std::to_string(table.GetCount()) + ")\r\n"))
      << log.Text();
  for (const Case& c : cases) EXPECT_EQ(modes.count(c.name), c.accepted ? 1u : 0u) << c.name;
  EXPECT_EQ(modes.count("Pitch as number"), 0u);
  size_t accepted = 0;
  for (const Case& c : cases) accepted += c.accepted;
  EXPECT_EQ(static_cast<size_t>(table.GetCount()), accepted);

  const ModeRecord& good = modes["Good"];
  const TTSMODEINFOA& info = good.ModeInfo;
  EXPECT_EQ(info.gEngineID, CLSID_PrlEngine);
  GUID id;
  ASSERT_TRUE(ParseGuid(id, Guid(1).c_str()));
  EXPECT_EQ(info.gModeID, id);
  EXPECT_STREQ(info.szMfgName, "Ostvik Sonator AB");
  EXPECT_STREQ(info.szProductName, "Parlora 470");
  EXPECT_EQ(info.language.LanguageID, 29);
  EXPECT_STREQ(info.language.szDialect, "");
  EXPECT_STREQ(info.szSpeaker, "Fixture Anna");
  EXPECT_STREQ(info.szStyle, "Plain");
  EXPECT_EQ(info.wGender, 1);
  EXPECT_EQ(info.wAge, 30);
  EXPECT_EQ(info.dwFeatures, 0x19Fu);
  EXPECT_EQ(info.dwInterfaces, 0xEu);
  EXPECT_EQ(info.dwEngineFeatures, 0xFu);
  EXPECT_EQ(std::string(good.LanguageFile), lang_ + "/voice.prl");
  EXPECT_STREQ(good.LibraryFile, "");
  EXPECT_STREQ(good.PhSymFile, "");
  EXPECT_STREQ(good.DiphoneFile, "");
  EXPECT_STREQ(good.PhonemeMapFile, "");
  EXPECT_EQ(good.Pitch, 40);
  EXPECT_EQ(good.Dynamic, 50);
  EXPECT_EQ(good.Aspiration, 60);
  EXPECT_EQ(good.FormantNo, 2);
  EXPECT_EQ(good.Speed, 50);
  EXPECT_EQ(good.ReadMode, 3);
  EXPECT_EQ(good.Pause, 1);

  EXPECT_EQ(std::string(modes["Library"].LibraryFile), lang_ + "/lib.so");
  EXPECT_EQ(std::string(modes["Symbols"].PhSymFile), lang_ + "/symbols.txt");
  EXPECT_STREQ(modes["Missing symbols"].PhSymFile, "");
  EXPECT_STREQ(modes["No SpeakerStyle"].ModeInfo.szStyle, "");

  const ModeRecord& large = modes["Large numbers"];
  EXPECT_EQ(large.ModeInfo.language.LanguageID, 0xFFFF) << "INT32_MAX, low 16 bits";
  EXPECT_EQ(large.Pitch, INT32_MAX);
  EXPECT_EQ(large.Dynamic, INT32_MIN);
  EXPECT_EQ(large.Aspiration, 12);
  EXPECT_EQ(large.FormantNo, 0);
  EXPECT_EQ(large.ModeInfo.wGender, 2);
}

TEST(RegistryNumber, ReadsSignedDecimalAndSaturates) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"  42", 42},
      {"\t-7x9", -7},
      {"+15", 15},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"-2147483649", INT32_MIN},
      {"123456789012345678901234567890", INT32_MAX},
      {"- 5", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RegistryNumber(c.text), c.value) << c.text;
  EXPECT_EQ(RegistryNumber(nullptr), 0);
}

TEST_F(ModeTable, CustomModesOverrideTheirBase) {
  RegText reg;
  reg.Key(kMachineProduct).Value("LanguageDir", lang_);
  ModeValues base = GoodMode(Guid(1));
  base["LibraryFile"] = "lib.so";
  AddValues(reg, kModes + "\\Base", base);
  const std::string hklmCustom = kMachineProduct + "\\Custom Modes";
  const std::string hkcuCustom = kUserProduct + "\\Custom Modes";
  AddValues(reg, hklmCustom + "\\Machine Custom",
            {{"BaseGUID", Guid(1)},
             {"ModeGUID", Guid(2)},
             {"Name", "Fast Anna"},
             {"Pitch", "70"},
             {"Speed", "80"},
             {"Pause", "2"},
             {"Dynamic", ""}});
  // Enumerated before "Machine Custom"'s user-side children; based on a
  // machine custom mode read before it.
  AddValues(reg, hkcuCustom + "\\User On Custom",
            {{"BaseGUID", Guid(2)}, {"ModeGUID", Guid(3)}, {"ReadMode", "1"}, {"Pause", "0"}, {"Aspiration", "-5"}});
  AddValues(reg, hkcuCustom + "\\User Pause Text", {{"BaseGUID", Guid(1)}, {"ModeGUID", Guid(4)}, {"Pause", "x"}});
  AddValues(reg, hkcuCustom + "\\No Base", {{"BaseGUID", Guid(99)}, {"ModeGUID", Guid(5)}});
  AddValues(reg, hkcuCustom + "\\Bad ModeGUID", {{"BaseGUID", Guid(1)}, {"ModeGUID", "{}"}});
  AddValues(reg, hkcuCustom + "\\No BaseGUID", {{"ModeGUID", Guid(6)}});
  // Based on a user custom mode that is enumerated after it.
  AddValues(reg, hkcuCustom + "\\A Later Base", {{"BaseGUID", Guid(4)}, {"ModeGUID", Guid(7)}});
  ASSERT_TRUE(reg.Import());

  CModeTable table(engine_.c_str());
  ASSERT_TRUE(table.Init());
  auto modes = ModesByName(table);
  EXPECT_EQ(modes.size(), 4u);
  for (const char* name : {"No Base", "Bad ModeGUID", "No BaseGUID", "A Later Base"})
    EXPECT_EQ(modes.count(name), 0u) << name;

  const ModeRecord& b = modes["Base"];
  const ModeRecord& m = modes["Machine Custom"];
  EXPECT_STREQ(m.ModeInfo.szModeName, "Machine Custom") << "the subkey name, not Name";
  EXPECT_STREQ(m.ModeInfo.szSpeaker, "Fast Anna");
  EXPECT_EQ(m.ModeInfo.gEngineID, CLSID_PrlEngine);
  EXPECT_STREQ(m.LanguageFile, b.LanguageFile);
  EXPECT_STREQ(m.LibraryFile, b.LibraryFile);
  EXPECT_EQ(m.ModeInfo.language.LanguageID, 29);
  EXPECT_EQ(m.ModeInfo.wGender, b.ModeInfo.wGender);
  EXPECT_EQ(m.FormantNo, b.FormantNo);
  EXPECT_EQ(m.Pitch, 70);
  EXPECT_EQ(m.Dynamic, 50) << "an empty override keeps the base's value";
  EXPECT_EQ(m.Speed, 80);
  EXPECT_EQ(m.Pause, 1) << "any non-zero number";
  EXPECT_EQ(m.ReadMode, 3);

  const ModeRecord& u = modes["User On Custom"];
  EXPECT_STREQ(u.ModeInfo.szSpeaker, "") << "no Name";
  EXPECT_EQ(u.Pitch, 70) << "from its machine custom base";
  EXPECT_EQ(u.Speed, 80);
  EXPECT_EQ(u.ReadMode, 1);
  EXPECT_EQ(u.Pause, 0);
  EXPECT_EQ(u.Aspiration, -5);
  EXPECT_EQ(modes["User Pause Text"].Pause, 0) << "text without digits";

  // Custom modes follow the installed ones: machine, then user.
  ModeRecord r;
  ASSERT_TRUE(table.GetModeEx(0, r));
  EXPECT_STREQ(r.ModeInfo.szModeName, "Base");
  ASSERT_TRUE(table.GetModeEx(1, r));
  EXPECT_STREQ(r.ModeInfo.szModeName, "Machine Custom");
}

TEST_F(ModeTable, ModesWithOneGuidAreAllKept) {
  auto table = TableOf(lang_, {{"First", GoodMode(Guid(1))}, {"Second", GoodMode(Guid(1))}});
  ASSERT_EQ(table->GetCount(), 2);
  GUID id;
  ParseGuid(id, Guid(1).c_str());
  EXPECT_EQ(table->FindByModeID(id), 0);
}

TEST_F(ModeTable, BuiltOnceUntilCleared) {
  CModeTable empty(engine_.c_str());
  EXPECT_TRUE(empty.Init()) << "no product key";
  EXPECT_TRUE(empty.IsInitialized());
  EXPECT_EQ(empty.GetCount(), 0);

  auto table = TableOf(lang_, {{"One", GoodMode(Guid(1))}});
  EXPECT_EQ(table->GetCount(), 1);
  RegText more;
  AddValues(more, kModes + "\\Two", GoodMode(Guid(2)));
  ASSERT_TRUE(more.Import());
  table->Init();
  EXPECT_EQ(table->GetCount(), 1) << "the registry is read once";
  table->Clear();
  EXPECT_FALSE(table->IsInitialized());
  EXPECT_EQ(table->GetCount(), 0);
  table->Init();
  EXPECT_EQ(table->GetCount(), 2);
}

// Where the data files are looked for, whatever the working directory holds.
TEST_F(ModeTable, DataFilesAreFoundFromTheEngineDirectory) {
  struct Case {
    std::optional<std::string> languageDir;
    std::string formed;  // the language directory as formed
    std::string files;   // where the files are put
  };
  const std::string abs = Path("abs");
  const std::vector<Case> cases = {
      {std::nullopt, ".\\", engine_},
      {"", ".\\", engine_},
      {"lang\\de", "lang\\de\\", engine_ + "/lang/de"},
      {"voices/", "voices/", engine_ + "/voices"},
      {abs, abs + "\\", abs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.languageDir.value_or("(missing)"));
    fs::remove(Path("machine.reg"));
    fs::remove_all(engine_);
    fs::remove_all(abs);
    WriteBytes(c.files + "/voice.prl", LanguageFile());
    WriteText(c.files + "/symbols.txt", "a: b\n");
    // The working directory holds a library of the same name; the engine's
    // directory does not, so a mode naming it is rejected.
    WriteText("lib.so", "in the working directory only");
    RegText reg;
    reg.Key(kMachineProduct);
    if (c.languageDir) reg.Value("LanguageDir", *c.languageDir);
    ModeValues good = GoodMode(Guid(1));
    good["PhSymFile"] = "symbols.txt";
    AddValues(reg, kModes + "\\Good", good);
    ModeValues cwdOnly = GoodMode(Guid(2));
    cwdOnly["LibraryFile"] = "lib.so";
    AddValues(reg, kModes + "\\Cwd Library", cwdOnly);
    ASSERT_TRUE(reg.Import());

    CModeTable table(engine_.c_str());
    table.Init();
    EXPECT_STREQ(table.GetLanguageDir(), c.formed.c_str());
    ASSERT_EQ(table.GetCount(), 1);
    ModeRecord r;
    ASSERT_TRUE(table.GetModeEx(0, r));
    EXPECT_STREQ(r.ModeInfo.szModeName, "Good");
    EXPECT_EQ(std::string(r.LanguageFile), c.files + "/voice.prl");
    EXPECT_EQ(std::string(r.PhSymFile), c.files + "/symbols.txt");
  }
}

TEST_F(ModeTable, LanguageDirGetsOneSeparator) {
  const std::pair<const char*, const char*> cases[] = {
      {"D:\\Lang", "D:\\Lang\\"}, {"D:\\Lang\\", "D:\\Lang\\"}, {"D:/Lang/", "D:/Lang/"}};
  for (const auto& [value, formed] : cases) {
    fs::remove(Path("machine.reg"));
    RegText reg;
    reg.Key(kMachineProduct).Value("LanguageDir", value);
    ASSERT_TRUE(reg.Import());
    CModeTable table(engine_.c_str());
    table.Init();
    EXPECT_STREQ(table.GetLanguageDir(), formed);
    EXPECT_EQ(std::string(table.GetDataDirectory()), engine_ + "/" + formed) << "relative on this system";
  }
}

TEST_F(ModeTable, PathsThatDoNotFitARecordRejectTheMode) {
  // A directory path of about 300 characters: the file exists, but its path
  // cannot be held whole in the record.
  std::string deep = lang_;
  while (deep.size() < 300) deep += "/abcdefghijklmnopqrstuvwxyz";
  WriteBytes(deep + "/voice.prl", LanguageFile());
  EXPECT_EQ(TableOf(deep, {{"Deep", GoodMode(Guid(1))}})->GetCount(), 0);
}

TEST(ModeTableEngineDirectory, DefaultsToTheFileHoldingTheRuntime) {
  // The runtime is linked into the test program here.
  const std::string program = fs::read_symlink("/proc/self/exe").string();
  CModeTable table;
  table.Init();
  const std::string dir = table.GetDataDirectory().Text();
  EXPECT_EQ(dir.rfind(fs::path(program).parent_path().string() + "/", 0), 0u) << dir;
}

TEST(ModeArray, GrowsByItsStep) {
  CModeArray a;
  ASSERT_TRUE(a.SetSize(1));
  EXPECT_EQ(a.GetCapacity(), 1) << "the first allocation is exact";
  ASSERT_TRUE(a.SetSize(2));
  EXPECT_EQ(a.GetCapacity(), 5) << "then 1 + at least 4";
  a[1].Pitch = 7;
  ASSERT_TRUE(a.SetSize(5));
  EXPECT_EQ(a.GetCapacity(), 5);
  EXPECT_EQ(a[1].Pitch, 7);
  EXPECT_EQ(a[4].Pitch, 0);

  ASSERT_TRUE(a.SetSize(40));
  ASSERT_TRUE(a.SetSize(41));
  EXPECT_EQ(a.GetCapacity(), 45) << "40 / 8";
  ASSERT_TRUE(a.SetSize(9000));
  ASSERT_TRUE(a.SetSize(9001));
  EXPECT_EQ(a.GetCapacity(), 10024) << "at most 1024";

  ASSERT_TRUE(a.SetSize(3, 2));
  a[2].Pitch = 9;
  ASSERT_TRUE(a.SetSize(5, -1));
  EXPECT_EQ(a[2].Pitch, 9);
  EXPECT_EQ(a[3].Pitch, 0) << "elements beyond the old count are zero-filled again";

  ASSERT_TRUE(a.SetSize(0));
  EXPECT_EQ(a.GetCapacity(), 0);
  ASSERT_TRUE(a.SetSize(3, 2));
  ASSERT_TRUE(a.SetSize(4, -1));
  EXPECT_EQ(a.GetCapacity(), 5) << "a stored step of 2";
  EXPECT_FALSE(a.SetSize(-1));
  EXPECT_EQ(a.GetCount(), 4);
}

}  // namespace
