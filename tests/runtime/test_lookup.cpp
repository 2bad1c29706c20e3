// Lookups over the mode table and the ranking of modes against requests.
#include <cstring>
#include <functional>

#include "guid.h"
#include "modetable.h"
#include "test_modes_fixture.h"

namespace {

using namespace modes_test;

// Four modes, in this index order (the registry enumerates names in order).
enum { kBritish, kAmerican, kSwedishFemale, kSwedishSweden, kModeCount };

class Lookup : public ModesTest {
 protected:
  void SetUp() override {
    ModesTest::SetUp();
    WriteBytes(Path("lang/voice.prl"), LanguageFile());
    RegText reg;
    reg.Key(kMachineProduct).Value("LanguageDir", Path("lang"));
    const struct {
      const char* name;
      const char* langId;
      const char* gender;
    } modes[] = {{"A British", "2057", "2"},
                 {"B American", "1033", "2"},
                 {"C Swedish Female", "29", "1"},
                 {"D Swedish Sweden", "1053", "2"}};
    int n = 1;
    for (const auto& m : modes) {
      ModeValues v = GoodMode(Guid(n++));
      v["LanguageID"] = m.langId;
      v["Gender"] = m.gender;
      AddValues(reg, kMachineProduct + "\\Modes\\" + m.name, v);
    }
    ASSERT_TRUE(reg.Import());
    table_ = std::make_unique<CModeTable>(engine_.c_str());
    table_->Init();
    ASSERT_EQ(table_->GetCount(), kModeCount);
  }

  TTSMODEINFOA Info(int32_t index) {
    TTSMODEINFOA info;
    EXPECT_TRUE(table_->GetModeInfoA(index, info));
    return info;
  }

  std::unique_ptr<CModeTable> table_;
};

TEST_F(Lookup, EachDifferingFieldAddsItsDefaultWeight) {
  const struct {
    const char* field;
    std::function<void(TTSMODEINFOA&)> change;
    DWORD distance;
  } cases[] = {
      {"nothing", [](TTSMODEINFOA&) {}, 0},
      {"engine", [](TTSMODEINFOA& r) { r.gEngineID.Data1 ^= 1; }, 900},
      {"maker", [](TTSMODEINFOA& r) { std::strcpy(r.szMfgName, "Other"); }, 850},
      {"product", [](TTSMODEINFOA& r) { r.szProductName[0] = 0; }, 830},
      {"mode id", [](TTSMODEINFOA& r) { r.gModeID.Data4[7] ^= 1; }, 1000},
      {"mode name", [](TTSMODEINFOA& r) { std::strcpy(r.szModeName, "X"); }, 820},
      {"language", [](TTSMODEINFOA& r) { r.language.LanguageID = 7; }, 500},
      {"dialect", [](TTSMODEINFOA& r) { std::strcpy(r.language.szDialect, "Skanska"); }, 50},
      {"speaker", [](TTSMODEINFOA& r) { std::strcpy(r.szSpeaker, "Other"); }, 800},
      {"style", [](TTSMODEINFOA& r) { std::strcpy(r.szStyle, "Loud"); }, 10},
      {"gender", [](TTSMODEINFOA& r) { r.wGender = 0; }, 200},
      {"age", [](TTSMODEINFOA& r) { r.wAge = 31; }, 100},
      {"features", [](TTSMODEINFOA& r) { r.dwFeatures ^= 0x200; }, 10},
      {"interfaces", [](TTSMODEINFOA& r) { r.dwInterfaces = 0; }, 10},
      {"engine features", [](TTSMODEINFOA& r) { r.dwEngineFeatures = 1; }, 10},
      {"case of texts",
       [](TTSMODEINFOA& r) {
         std::strcpy(r.szMfgName, "OSTVIK SONATOR ab");
         std::strcpy(r.szModeName, "a british");
       },
       0},
      {"mode id and speaker",
       [](TTSMODEINFOA& r) {
         r.gModeID.Data1 = 0;
         std::strcpy(r.szSpeaker, "Someone");
       },
       1800},
  };
  for (const auto& c : cases) {
    TTSMODEINFOA request = Info(kBritish);
    c.change(request);
    EXPECT_EQ(table_->Compare(kBritish, &request, nullptr), c.distance) << c.field;
  }
}

TEST_F(Lookup, LanguagesCompareByPrimaryLanguageExceptEnglish) {
  TTSMODEINFORANK languageOnly{};
  languageOnly.dwLanguage = 1;
  const struct {
    LANGID request;
    int32_t mode;
    DWORD distance;
  } cases[] = {
      {1053, kSwedishFemale, 0},  // stored as the primary language 29
      {1053, kSwedishSweden, 1},  // stored whole: 29 against 1053
      {29, kSwedishFemale, 0},   {2057, kAmerican, 1}, {2057, kBritish, 0},
      {1033, kAmerican, 0},      {9, kBritish, 1},  // English compares whole LANGIDs
  };
  for (const auto& c : cases) {
    TTSMODEINFOA request = Info(c.mode);
    request.language.LanguageID = c.request;
    EXPECT_EQ(table_->Compare(c.mode, &request, &languageOnly), c.distance) << c.request << " vs " << c.mode;
  }
}

TEST_F(Lookup, CompareGuardsItsArgumentsAndSaturates) {
  TTSMODEINFOA request{};
  EXPECT_EQ(table_->Compare(-1, &request, nullptr), 0u);
  EXPECT_EQ(table_->Compare(kModeCount, &request, nullptr), 0u);
  EXPECT_EQ(table_->Compare(0, nullptr, nullptr), 0u);
  EXPECT_EQ(table_->CompareW(0, nullptr, nullptr), 0u);
  TTSMODEINFORANK heavy;
  std::memset(&heavy, 0xFF, sizeof heavy);
  EXPECT_EQ(table_->Compare(0, &request, &heavy), 0xFFFFFFFFu) << "no wrap-around to a small distance";
  // A request whose texts fill their fields without a terminator.
  std::memset(request.szSpeaker, 'x', sizeof request.szSpeaker);
  std::memset(request.language.szDialect, 'y', sizeof request.language.szDialect);
  EXPECT_GT(table_->Compare(0, &request, nullptr), 0u);
}

TEST_F(Lookup, WideFormsMatchTheAnsiOnes) {
  for (int32_t i = 0; i < kModeCount; ++i) {
    TTSMODEINFOW wide;
    ASSERT_TRUE(table_->GetModeInfoW(i, wide));
    const TTSMODEINFOA narrow = Info(i);
    EXPECT_EQ(std::u16string(wide.szModeName),
              std::u16string(narrow.szModeName, narrow.szModeName + std::strlen(narrow.szModeName)));
    EXPECT_EQ(wide.szMfgName, std::u16string(u"Ostvik Sonator AB"));
    EXPECT_EQ(wide.language.LanguageID, narrow.language.LanguageID);
    EXPECT_EQ(wide.dwFeatures, narrow.dwFeatures);
    // A mode stored with a whole non-English LANGID differs from its own
    // record in the language, so compare against the ANSI distance.
    const DWORD same = table_->Compare(i, &narrow, nullptr);
    EXPECT_EQ(table_->CompareW(i, &wide, nullptr), same);
    EXPECT_EQ(same, i == kSwedishSweden ? 500u : 0u);
    wide.szStyle[0] = u'Q';
    EXPECT_EQ(table_->CompareW(i, &wide, nullptr), same + 10);
  }
  // Wide texts that fill their fields are cut, not overrun.
  TTSMODEINFOW wide{};
  for (WCHAR& c : wide.szSpeaker) c = u'z';
  EXPECT_GT(table_->CompareW(0, &wide, nullptr), 0u);
}

TEST_F(Lookup, IndicesOutOfRangeLeaveTheOutputAlone) {
  for (int32_t index : {-1, static_cast<int32_t>(kModeCount), INT32_MIN}) {
    TTSMODEINFOA a;
    std::memset(&a, 0xAB, sizeof a);
    const TTSMODEINFOA before = a;
    EXPECT_FALSE(table_->GetModeInfoA(index, a));
    EXPECT_EQ(std::memcmp(&a, &before, sizeof a), 0);
    TTSMODEINFOW w;
    std::memset(&w, 0xCD, sizeof w);
    EXPECT_FALSE(table_->GetModeInfoW(index, w));
    EXPECT_EQ(w.wAge, 0xCDCD);
    ModeRecord r;
    r.Pitch = -99;
    EXPECT_FALSE(table_->GetModeEx(index, r));
    EXPECT_EQ(r.Pitch, -99);
    EXPECT_EQ(table_->GetLanguageID(index), 0);
  }
  EXPECT_EQ(table_->GetLanguageID(kSwedishSweden), 1053);
}

TEST_F(Lookup, FindByModeIdAndBySpeaker) {
  GUID id;
  ParseGuid(id, Guid(3).c_str());
  EXPECT_EQ(table_->FindByModeID(id), kSwedishFemale);
  ParseGuid(id, Guid(42).c_str());
  EXPECT_EQ(table_->FindByModeID(id), -1);

  EXPECT_EQ(table_->FindBySpeaker("Male"), kSwedishFemale) << "female contains male";
  EXPECT_EQ(table_->FindBySpeaker("BRITISH"), kBritish);
  EXPECT_EQ(table_->FindBySpeaker("sweden"), kSwedishSweden);
  EXPECT_EQ(table_->FindBySpeaker(""), -1);
  EXPECT_EQ(table_->FindBySpeaker("nobody"), -1);
}

TEST_F(Lookup, FindByLanguageWantsAMaleAdultOfThatLanguage) {
  const struct {
    const char* language;
    const char* accent;
    int32_t mode;
  } cases[] = {
      {"english", "american", kAmerican}, {"ENGLISH", "American", kAmerican},  {"english", "", kBritish},
      {"english", "scottish", kBritish},  {"american english", "", kAmerican}, {"british", "", kBritish},
      {"swedish", "", kSwedishFemale},  // 29: gender differs (20), less than a language (100)
      {"klingon", "", kBritish},        // no language: nearest male adult, lowest index of the tie
  };
  for (const auto& c : cases)
    EXPECT_EQ(table_->FindByLanguage(c.language, c.accent), c.mode) << c.language << "/" << c.accent;

  CModeTable empty(engine_.c_str());
  EXPECT_EQ(empty.FindByLanguage("english", ""), -1);
}

}  // namespace
