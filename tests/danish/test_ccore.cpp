// The installed Danish mode through the core driver: the install step's
// files (da.prl and the analyser beside it, da.reg imported, the language
// directory set) in scratch registry stores; the mode table lists the mode
// with its library, the resource manager binds the analyser's entry 1, and
// a word the lexicon lacks, spoken through CCore, is handed to the analyser
// (output flag 8 reports its respelling to the phoneme callback).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ccore.h"
#include "modetable.h"
#include "registry/registry.h"
#include "resmgr.h"
#include "test_core_fixture.h"
#include "test_modes_fixture.h"
#include "tts.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> *g_reported = nullptr;  // the phoneme callback's texts

void Report(void *, const char *text) {
  if (g_reported) g_reported->emplace_back(text);
}

class DanishMode : public modes_test::ModesTest {
 protected:
  void SetUp() override {
    modes_test::ModesTest::SetUp();
    // The install step: the files into the language directory, the modes
    // into the registry, the directory into the product key.
    languages_ = root_ + "/languages";
    fs::create_directories(languages_);
    fs::copy_file(PRL_DANISH_FILE, languages_ + "/da.prl");
    fs::copy_file(PRL_NORDLEX_PATH, languages_ + "/libnordlex.so");
    std::ifstream in(PRL_DANISH_REG, std::ios::binary);
    ASSERT_TRUE(in) << PRL_DANISH_REG;
    const std::string reg(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(RegImportText(reg, "da.reg"), 0) << RegGetLastErrorText();
    modes_test::RegText dir;
    dir.Key(modes_test::kMachineProduct).Value("LanguageDir", languages_ + "/");
    ASSERT_TRUE(dir.Import());
  }

  std::string languages_;
};

TEST_F(DanishMode, InstalledModeBindsTheAnalyserAndSpeaksThroughIt) {
  CModeTable table(engine_.c_str());
  ASSERT_TRUE(table.Init());
  ASSERT_EQ(table.GetCount(), 1);
  ModeRecord record;
  ASSERT_TRUE(table.GetModeEx(0, record));
  EXPECT_STREQ(record.ModeInfo.szModeName, "Henrik Dansk");
  EXPECT_EQ(record.ModeInfo.language.LanguageID, 6);
  EXPECT_EQ(fs::path(record.LanguageFile), fs::path(languages_) / "da.prl");
  EXPECT_EQ(fs::path(record.LibraryFile), fs::path(languages_) / "libnordlex.so");

  CTTSResourceManager resources;
  ModeInstance instance{};
  ASSERT_TRUE(resources.GetModeInstance(record, instance));
  ASSERT_NE(instance.pLangLib, nullptr);
  ASSERT_NE(instance.pLangLib->GetProc(), nullptr) << "export 1 bound";
  EXPECT_STREQ(instance.pLangLib->GetProc()(nullptr, "KONGEHUSET", 0), "KONG-E0#HUS+E0D");

  core_test::FakeEngine engine;
  core_test::FakeAudio audio;
  core_test::FakeBufSink sink;
  CCore driver(&engine);
  engine.driver = &driver;
  ASSERT_TRUE(driver.Open(&audio, &instance));
  std::vector<std::string> reported;
  g_reported = &reported;
  tts_ctrl(driver.GetTextContext(), CMD_PHONEME_CB, reinterpret_cast<intptr_t>(&Report));
  tts_ctrl(driver.GetTextContext(), CMD_OUTPUT_FLAGS, 8);
  const core_test::PumpOutput out = core_test::SpeakOn(driver, sink, "Kongehuset", 0, 1600);
  g_reported = nullptr;
  EXPECT_FALSE(out.samples.empty());
  EXPECT_NE(std::find(reported.begin(), reported.end(), "KONG-E0#HUS+E0D"), reported.end());
  driver.Close();
  resources.ReleaseModeInstance(instance);
}

TEST_F(DanishMode, WithoutTheAnalyserBesideItTheModeIsRefused) {
  fs::remove(languages_ + "/libnordlex.so");
  CModeTable table(engine_.c_str());
  table.Init();
  EXPECT_EQ(table.GetCount(), 0);
}

}  // namespace
