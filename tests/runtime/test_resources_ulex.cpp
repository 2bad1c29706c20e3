// The resource manager's user lexicons and the default lexicon per language.
#if __has_include("ulex.h")
#include "regkey.h"
#include "resmgr.h"
#include "test_modes_fixture.h"
#include "ulex.h"

namespace {

using namespace modes_test;

class UlexResources : public ModesTest {
 protected:
  std::string DefaultOf(LANGID langId) {
    char buffer[kMaxPath] = "unchanged";
    return manager_.GetUlexDefault(langId, buffer) ? buffer : "(none)";
  }
  CTTSResourceManager manager_;
};

TEST_F(UlexResources, CreatedLexiconsBecomeTheDefaultAndAreShared) {
  LogCapture log(Path("log"));
  const std::string path = Path("my.ulx");
  CTTSUlexResource* created = nullptr;
  ASSERT_TRUE(manager_.CreateUlexInstance(1053, created, path.c_str()));
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(fs::exists(path)) << "saved at once";
  EXPECT_EQ(created->GetRefCount(), 1);
  EXPECT_EQ(DefaultOf(1053), path);
  EXPECT_TRUE(log.Has("RESMGR: CreateUlexInstance() CreateUlexResource OK (0)"));

  // Without a path: the language's default, served from the list.
  CTTSUlexResource* again = nullptr;
  ASSERT_TRUE(manager_.GetUlexInstance(1053, again, nullptr));
  EXPECT_EQ(again, created);
  EXPECT_EQ(created->GetRefCount(), 2);
  EXPECT_TRUE(log.Has("RESMGR: GetUlexInstance() GetUlexResource OK (0)"));

  // Creating on a listed path makes a second lexicon; finds return the first.
  CTTSUlexResource* second = nullptr;
  ASSERT_TRUE(manager_.CreateUlexInstance(1053, second, path.c_str()));
  EXPECT_NE(second, created);
  EXPECT_EQ(manager_.Find<CTTSUlexResource>(path.c_str()), created);

  manager_.ReleaseUlexInstance(second);
  EXPECT_EQ(second, nullptr);
  manager_.ReleaseUlexInstance(again);
  EXPECT_NE(again, nullptr) << "still used";
  manager_.ReleaseUlexInstance(created);
  EXPECT_EQ(created, nullptr);
  EXPECT_EQ(manager_.GetResourceCount(), 0);
  CTTSUlexResource* none = nullptr;
  EXPECT_TRUE(manager_.ReleaseUlexInstance(none));
}

TEST_F(UlexResources, RequestsThatCannotBeServed) {
  LogCapture log(Path("log"));
  CTTSUlexResource* out = reinterpret_cast<CTTSUlexResource*>(&out);
  EXPECT_FALSE(manager_.GetUlexInstance(0, out, nullptr));
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(log.Has("RESMGR: GetUlexInstance() Error: Invalid LangID (0)"));
  EXPECT_FALSE(manager_.CreateUlexInstance(0, out, Path("a.ulx").c_str()));
  EXPECT_TRUE(log.Has("RESMGR: CreateUlexInstance() Error: Invalid LangID (0)"));
  EXPECT_FALSE(manager_.CreateUlexInstance(29, out, nullptr));
  EXPECT_TRUE(log.Has("RESMGR: CreateUlexInstance() Error: Invalid filename (0)"));

  EXPECT_FALSE(manager_.GetUlexInstance(29, out, nullptr)) << "no default";
  EXPECT_TRUE(log.Has("RESMGR: GetUlexInstance() GetUlexDefault FAILED (0)"));
  EXPECT_FALSE(manager_.GetUlexInstance(29, out, Path("missing.ulx").c_str()));
  EXPECT_TRUE(log.Has("RESMGR: GetUlexInstance() GetUlexResource FAILED (0)"));
  EXPECT_EQ(DefaultOf(29), "(none)") << "a failed load sets no default";

  // The "<none>" default selects no lexicon.
  ASSERT_TRUE(manager_.SetUlexDefault(29, kUlexNone));
  EXPECT_EQ(DefaultOf(29), kUlexNone);
  EXPECT_FALSE(manager_.GetUlexInstance(29, out, nullptr));
  EXPECT_EQ(out, nullptr);

  const std::string longPath = Path(std::string(300, 'x') + ".ulx");
  EXPECT_FALSE(manager_.GetUlexInstance(29, out, longPath.c_str()));
  EXPECT_FALSE(manager_.CreateUlexInstance(29, out, longPath.c_str()));
  EXPECT_FALSE(manager_.SetUlexDefault(0, "x"));
  EXPECT_FALSE(manager_.SetUlexDefault(29, nullptr));
  EXPECT_EQ(manager_.GetResourceCount(), 0);
}

TEST_F(UlexResources, ALexiconIsNeverServedAsAnotherKind) {
  const std::string path = Path("shared.txt");
  WriteText(path, "word\ttranslation\n");
  CTTSPhonSymResource* symbols = manager_.GetPhoneticSymbol(path.c_str());
  ASSERT_NE(symbols, nullptr);
  CTTSUlexResource* lexicon = nullptr;
  ASSERT_TRUE(manager_.GetUlexInstance(29, lexicon, path.c_str()));
  EXPECT_NE(static_cast<CTTSResource*>(lexicon), static_cast<CTTSResource*>(symbols));
  char buffer[256];
  EXPECT_TRUE(lexicon->GetEntry("word", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "translation");
  EXPECT_EQ(manager_.GetResourceCount(), 2);
  manager_.ReleaseUlexInstance(lexicon);
  EXPECT_EQ(manager_.Find<CTTSPhonSymResource>(path.c_str()), symbols);
}

}  // namespace
#endif  // __has_include("ulex.h")
