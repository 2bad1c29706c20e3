// The resource manager: sharing by kind and path, counting, freeing, refusing
// bad language files, and the language library's entry.
#include <atomic>
#include <cstring>
#include <thread>

#include "core_alloc.h"
#include "module/module.h"
#include "resmgr.h"
#include "rule_image_builder.h"
#include "test_modes_fixture.h"
#include "tts.h"

namespace {

using namespace modes_test;

class Resources : public ModesTest {
 protected:
  void SetUp() override {
    ModesTest::SetUp();
    voice_ = Path("lang/voice.prl");
    WriteBytes(voice_, LanguageFile());
    symbols_ = Path("lang/symbols.txt");
    WriteText(symbols_, "a: b\n");
  }

  static ModeRecord Record(const std::string& language, const std::string& library = "",
                           const std::string& symbols = "") {
    ModeRecord r;
    std::memset(&r, 0, sizeof r);
    std::snprintf(r.LanguageFile, sizeof r.LanguageFile, "%s", language.c_str());
    std::snprintf(r.LibraryFile, sizeof r.LibraryFile, "%s", library.c_str());
    std::snprintf(r.PhSymFile, sizeof r.PhSymFile, "%s", symbols.c_str());
    r.FormantNo = 1;
    r.Pitch = 2;
    r.Dynamic = 3;
    r.Aspiration = 4;
    r.Speed = 5;
    r.ReadMode = 6;
    r.Pause = 7;
    return r;
  }

  CTTSResourceManager manager_;
  std::string voice_, symbols_;
};

TEST_F(Resources, TwoInstancesShareOneLoadUntilTheLastRelease) {
  ModeInstance first, second;
  ASSERT_TRUE(manager_.GetModeInstance(Record(voice_), first));
  EXPECT_EQ(first.Pitch, 2);
  EXPECT_EQ(first.Pause, 7);
  EXPECT_EQ(first.pLangLib, nullptr);
  EXPECT_EQ(first.pPhonSym, nullptr);
  ASSERT_NE(first.pLang, nullptr);
  EXPECT_STREQ(first.pLang->GetName(), voice_.c_str());

  // The file is gone, yet the second mode is served from the first load.
  fs::remove(voice_);
  ASSERT_TRUE(manager_.GetModeInstance(Record(voice_), second));
  EXPECT_EQ(second.pLang, first.pLang);
  EXPECT_EQ(first.pLang->GetRefCount(), 2);
  EXPECT_EQ(manager_.GetResourceCount(), 1);

  manager_.ReleaseModeInstance(first);
  EXPECT_NE(first.pLang, nullptr) << "still used by the second instance";
  EXPECT_EQ(second.pLang->GetRefCount(), 1);
  EXPECT_EQ(manager_.GetResourceCount(), 1);
  manager_.ReleaseModeInstance(second);
  EXPECT_EQ(second.pLang, nullptr);
  EXPECT_EQ(manager_.GetResourceCount(), 0);

  // Freed: the next request loads the file again, which is now missing.
  ModeInstance third;
  EXPECT_FALSE(manager_.GetModeInstance(Record(voice_), third));
  EXPECT_EQ(third.pLang, nullptr);
  EXPECT_EQ(third.Speed, 5) << "voice values are copied before anything fails";
}

TEST_F(Resources, TheLoadedImageIsInMachineOrderAndBinds) {
  CTTSLangResource* lang = manager_.GetLangResource(voice_.c_str());
  ASSERT_NE(lang, nullptr);
  EXPECT_EQ(lang->GetSize(), LanguageFile().size());
  EXPECT_EQ(lang->GetRules(), lang->GetData() + 512);
  EXPECT_EQ(std::memcmp(lang->GetData() + 128, "Fixture test voice", 18), 0);
  tts_context* ctx = nullptr;
  ASSERT_EQ(tts_init(&ctx, 64), 0);
  EXPECT_EQ(tts_ctrl(ctx, CMD_RULES, reinterpret_cast<intptr_t>(lang->GetRules())), 0);
  tts_ctrl(ctx, CMD_EXIT, 0);
  EXPECT_EQ(test_alloc::live_blocks(), 0);
  EXPECT_EQ(lang->GetRefCount(), 0) << "a getter adds no reference";
}

TEST_F(Resources, PathsCompareExactly) {
  const std::string upper = Path("lang/VOICE.prl");
  WriteBytes(upper, LanguageFile());
  CTTSLangResource* a = manager_.GetLangResource(voice_.c_str());
  CTTSLangResource* b = manager_.GetLangResource(upper.c_str());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(manager_.GetLangResource(voice_.c_str()), a);
  EXPECT_EQ(manager_.GetResourceCount(), 2);
}

TEST_F(Resources, BadLanguageFilesAreRefused) {
  LogCapture log(Path("log"));
  const std::vector<uint8_t> good = LanguageFile();
  std::vector<uint8_t> badOffset = good;
  image_put32(badOffset, 512 + 52, 0x7FFFFFF0u);  // the character block far beyond the end
  std::vector<uint8_t> badPhonemes = good;
  image_put32(badPhonemes, 512 + 32, static_cast<uint32_t>(good.size()));
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 300)},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 512)},
      {"header and part of the image header", std::vector<uint8_t>(good.begin(), good.begin() + 560)},
      {"truncated image", std::vector<uint8_t>(good.begin(), good.begin() + (good.size() + 512) / 2)},
      {"character block offset out of range", badOffset},
      {"phoneme table at the end", badPhonemes},
  };
  for (const auto& c : cases) {
    const std::string path = Path(std::string("bad/") + c.name);
    WriteBytes(path, c.bytes);
    EXPECT_EQ(manager_.GetLangResource(path.c_str()), nullptr) << c.name;
    ModeInstance instance;
    EXPECT_FALSE(manager_.GetModeInstance(Record(path), instance)) << c.name;
    EXPECT_EQ(instance.pLang, nullptr);
  }
  EXPECT_EQ(manager_.GetLangResource(Path("bad/missing").c_str()), nullptr);
  EXPECT_EQ(manager_.GetResourceCount(), 0);
  EXPECT_TRUE(log.Has("RESMGR: GetModeInstance() Language file refused: " +
                      Path("bad/character block offset out of range") + " (-2)\r\n"))
      << log.Text();
  EXPECT_TRUE(log.Has("RESMGR: GetModeInstance() GetLangResource FAILED (0)\r\n"));
}

TEST_F(Resources, AFailedInstanceKeepsItsReferencesForTheRelease) {
  LogCapture log(Path("log"));
  ModeInstance instance;
  EXPECT_FALSE(manager_.GetModeInstance(Record(voice_, PRL_TEST_LANGLIB_PATH, Path("no/symbols.txt")), instance));
  ASSERT_NE(instance.pLang, nullptr);
  ASSERT_NE(instance.pLangLib, nullptr);
  EXPECT_EQ(instance.pPhonSym, nullptr);
  EXPECT_EQ(manager_.GetResourceCount(), 2);
  const std::string text = log.Text();
  const size_t lang = text.find("GetLangResource OK (0)");
  const size_t lib = text.find("GetLangLibResource OK (0)");
  const size_t sym = text.find("GetPhoneticSymbol FAILED (0)");
  EXPECT_LT(lang, lib);
  EXPECT_LT(lib, sym);
  EXPECT_NE(sym, std::string::npos) << text;
  manager_.ReleaseModeInstance(instance);
  EXPECT_EQ(instance.pLang, nullptr);
  EXPECT_EQ(instance.pLangLib, nullptr);
  EXPECT_EQ(manager_.GetResourceCount(), 0);

  ModeRecord empty = Record("");
  EXPECT_FALSE(manager_.GetModeInstance(empty, instance));
  EXPECT_EQ(instance.pLang, nullptr);
}

TEST_F(Resources, PhoneticSymbolsGoWithTheirLastInstance) {
  ModeInstance instance;
  ASSERT_TRUE(manager_.GetModeInstance(Record(voice_, "", symbols_), instance));
  ASSERT_NE(instance.pPhonSym, nullptr);
  char text[256];
  EXPECT_TRUE(instance.pPhonSym->Lookup("a:", text));
  EXPECT_STREQ(text, "b");
  manager_.ReleaseModeInstance(instance);
  EXPECT_EQ(instance.pPhonSym, nullptr);
  EXPECT_EQ(manager_.Find<CTTSPhonSymResource>(symbols_.c_str()), nullptr);
  EXPECT_EQ(manager_.GetResourceCount(), 0);
}

TEST_F(Resources, OnePathNamedAsTwoKindsGivesTwoResources) {
  // The language file is also named as a symbol file and a diphone file.
  CTTSLangResource* lang = manager_.GetLangResource(voice_.c_str());
  CTTSPhonSymResource* symbols = manager_.GetPhoneticSymbol(voice_.c_str());
  CTTSDiphoneResource* diphone = manager_.GetDiphoneResource(voice_.c_str());
  ASSERT_NE(lang, nullptr);
  ASSERT_NE(symbols, nullptr);
  ASSERT_NE(diphone, nullptr);
  EXPECT_NE(static_cast<CTTSResource*>(lang), static_cast<CTTSResource*>(symbols));
  EXPECT_EQ(manager_.GetResourceCount(), 3);
  EXPECT_EQ(manager_.Find<CTTSLangResource>(voice_.c_str()), lang);
  EXPECT_EQ(manager_.Find<CTTSPhonSymResource>(voice_.c_str()), symbols);
  EXPECT_EQ(manager_.Find<CTTSDiphoneResource>(voice_.c_str()), diphone);
  EXPECT_EQ(manager_.Find<CTTSLangLibResource>(voice_.c_str()), nullptr);
  EXPECT_EQ(manager_.GetLangResource(voice_.c_str()), lang);

  // The list keeps the order of creation; removal unlinks from the middle.
  EXPECT_EQ(manager_.GetFirst(), lang);
  manager_.RemoveResource(symbols);
  EXPECT_EQ(manager_.GetFirst()->GetNext(), diphone);
  EXPECT_EQ(manager_.GetResourceCount(), 2);
}

TEST_F(Resources, DiphoneAndPhonemeMapKinds) {
  ModeRecord withDiphone = Record(voice_);
  std::snprintf(withDiphone.DiphoneFile, sizeof withDiphone.DiphoneFile, "%s", Path("any.dip").c_str());
  ModeInstance instance;
  ASSERT_TRUE(manager_.GetModeInstance(withDiphone, instance));
  ASSERT_NE(instance.pDiphone, nullptr);
  EXPECT_STREQ(static_cast<const char*>(instance.pDiphone->GetData()), Path("any.dip").c_str());
  manager_.ReleaseModeInstance(instance);

  ModeRecord withMap = Record(voice_);
  std::snprintf(withMap.PhonemeMapFile, sizeof withMap.PhonemeMapFile, "%s", symbols_.c_str());
  EXPECT_FALSE(manager_.GetModeInstance(withMap, instance)) << "a phoneme map never loads";
  EXPECT_EQ(instance.pPhonemeMap, nullptr);
  manager_.ReleaseModeInstance(instance);
  EXPECT_EQ(manager_.GetResourceCount(), 0);
}

TEST_F(Resources, NamesOfAnyLength) {
  std::string deep = Path("lang");
  while (deep.size() < 400) deep += "/a-rather-long-directory-name";
  const std::string path = deep + "/voice.prl";
  WriteBytes(path, LanguageFile());
  CTTSLangResource* lang = manager_.GetLangResource(path.c_str());
  ASSERT_NE(lang, nullptr);
  EXPECT_EQ(std::string(lang->GetName()), path);
  EXPECT_EQ(manager_.GetLangResource(path.c_str()), lang);
  EXPECT_EQ(manager_.GetLangResource((path + "x").c_str()), nullptr);
}

TEST_F(Resources, LanguageLibrariesLoadOncePerPathByExportOne) {
  ModeInstance a, b;
  ASSERT_TRUE(manager_.GetModeInstance(Record(voice_, PRL_TEST_LANGLIB_PATH), a));
  ASSERT_TRUE(manager_.GetModeInstance(Record(voice_, PRL_TEST_LANGLIB_PATH), b));
  ASSERT_NE(a.pLangLib, nullptr);
  EXPECT_EQ(a.pLangLib, b.pLangLib);
  EXPECT_EQ(a.pLangLib->GetRefCount(), 2);
  HMODULE module = ModuleLoad(nullptr, PRL_TEST_LANGLIB_PATH);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(reinterpret_cast<void*>(a.pLangLib->GetProc()), ModuleOrdinal(module, 1));
  ModuleUnload(module);
  manager_.ReleaseModeInstance(a);
  manager_.ReleaseModeInstance(b);
  EXPECT_EQ(manager_.GetResourceCount(), 0);

  EXPECT_EQ(manager_.GetLangLibResource(PRL_TEST_NOLANGLIB_PATH), nullptr) << "no export 1";
  EXPECT_EQ(manager_.GetLangLibResource(Path("missing.so").c_str()), nullptr);
  EXPECT_EQ(manager_.GetLangLibResource(voice_.c_str()), nullptr) << "not a library";
  ModeInstance c;
  EXPECT_FALSE(manager_.GetModeInstance(Record(voice_, PRL_TEST_NOLANGLIB_PATH), c));
  manager_.ReleaseModeInstance(c);
  EXPECT_EQ(manager_.GetResourceCount(), 0);
}

struct FakeDriver {
  int32_t other = 0;
  CLangLibCaller langLib;
};

TEST_F(Resources, EachCallerKeepsItsOwnAnswer) {
  CTTSLangLibResource* lib = manager_.GetLangLibResource(PRL_TEST_LANGLIB_PATH);
  ASSERT_NE(lib, nullptr);
  CLangLibCaller first, second;
  first.Bind(lib);
  second.Bind(lib);
  const char* one = first.Call("ONE");
  const char* two = second.Call("TWO");
  EXPECT_STREQ(one, "<ONE>") << "not overwritten by the other caller's call";
  EXPECT_STREQ(two, "<TWO>");
  EXPECT_EQ(first.Call("!"), nullptr);
  EXPECT_STREQ(first.Call("=SAME"), "=SAME") << "the word passed in, copied";
  CLangLibCaller unbound;
  EXPECT_EQ(unbound.Call("ONE"), nullptr);

  // Installed in the core as its language-library hook, with the caller or
  // its owner as user data.
  tts_langlib_fn hook = &LangLibHook;
  EXPECT_STREQ(hook(&first, "HOOK", 0), "<HOOK>");
  FakeDriver driver;
  driver.langLib.Bind(lib);
  tts_langlib_fn member = &LangLibMemberHook<FakeDriver, &FakeDriver::langLib>;
  EXPECT_STREQ(member(&driver, "DRIVER", 0), "<DRIVER>");
  EXPECT_EQ(member(nullptr, "DRIVER", 0), nullptr);
}

TEST_F(Resources, CallersOnManyThreadsNeverSeeEachOthersWords) {
  CTTSLangLibResource* lib = manager_.GetLangLibResource(PRL_TEST_LANGLIB_PATH);
  ASSERT_NE(lib, nullptr);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([lib, t, &wrong] {
      CLangLibCaller caller;
      caller.Bind(lib);
      const std::string word(40, static_cast<char>('A' + t));
      const std::string expected = "<" + word + ">";
      for (int i = 0; i < 500; ++i) {
        const char* answer = caller.Call(word.c_str());
        std::this_thread::yield();
        if (!answer || expected != answer) ++wrong;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(Resources, EnginesOnManyThreadsTakeAndReleaseModes) {
  const ModeRecord record = Record(voice_, PRL_TEST_LANGLIB_PATH, symbols_);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([this, &record, &failures] {
      for (int i = 0; i < 100; ++i) {
        ModeInstance instance;
        if (!manager_.GetModeInstance(record, instance) || !instance.pPhonSym) ++failures;
        manager_.ReleaseModeInstance(instance);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(manager_.GetResourceCount(), 0);
}

}  // namespace
