// The core driver's open and close, wave format, settings, special
// characters and the registry value PhoneticChar.
#include "regkey.h"
#include "test_core_fixture.h"
#include "ttsctx.h"

namespace core_test {
namespace {

CRefString PhoneticCharInRegistry() { return CCore::GetRegistryString("PhoneticChar"); }

TEST(CoreSpeed, WordsPerMinuteAndSpeedIndex) {
  struct Case {
    DWORD wpm;
    WORD index;
  };
  // The first index whose frame rate reaches wpm * 100 / 150; none reaches 1333.
  const Case cases[] = {{150, 50}, {15, 0}, {0, 0}, {500, 77}, {2000, 100}, {0xFFFFFFFF, 100}};
  for (const Case &c : cases) EXPECT_EQ(CCore::SpeedToIndex(c.wpm), c.index) << c.wpm;
  EXPECT_EQ(CCore::IndexToSpeed(50), 150u);
  EXPECT_EQ(CCore::IndexToSpeed(0), 15u);
  EXPECT_EQ(CCore::IndexToSpeed(100), 1396u);
  EXPECT_EQ(CCore::IndexToSpeed(500), 1396u);
  EXPECT_EQ(CCore::SpeedTable[50], 100);
}

TEST(CoreVoice, GenderAndAgeToVoiceSet) {
  struct Case {
    const char *gender;
    const char *age;
    int32_t voice;
  };
  const Case cases[] = {
      {"male", nullptr, 0},
      {nullptr, "child", 3},
      {"Female", "Elderly", 1},
      {"NEUTRAL", "adult", 4},
      {"neutral", "Baby", 3},
      {"robot", "ancient", -1},
      {"", "", -1},
      {"robot", "Toddler", 3},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(CCore::FindVoice(c.gender, c.age), c.voice)
        << (c.gender ? c.gender : "-") << "/" << (c.age ? c.age : "-");
  }
}

TEST_F(CoreTest, WaveFormatOfTheAudioOutput) {
  struct Case {
    bool answers;
    CoreWaveFormat format;
    std::vector<DWORD> refused;
    bool opens;
    DWORD syntRate;
    bool halving;
  };
  const Case cases[] = {
      {true, {kWaveFormatPcm, 1, 16000, 16}, {}, true, 16000, false},
      {true, {kWaveFormatPcm, 1, 22050, 16}, {}, true, 22050, false},
      {true, {kWaveFormatPcm, 1, 8000, 16}, {}, true, 16000, true},
      {true, {kWaveFormatPcm, 1, 11025, 16}, {}, false, 0, false},
      {true, {kWaveFormatPcm, 1, 16000, 8}, {}, false, 0, false},
      {true, {kWaveFormatPcm, 2, 16000, 16}, {}, false, 0, false},
      {true, {3, 1, 16000, 16}, {}, false, 0, false},
      {false, {}, {}, true, 16000, false},
      {false, {}, {16000}, true, 22050, false},
      {false, {}, {16000, 22050}, false, 0, false},
  };
  for (const Case &c : cases) {
    const int32_t before = test_alloc::live_blocks();
    {
      FakeAudio out;
      out.hasFormat = c.answers;
      out.format = c.format;
      out.refusedRates = c.refused;
      CCore driver(&engine);
      EXPECT_EQ(driver.Open(&out, &engine.modes[0]->instance), c.opens ? TRUE : FALSE) << c.format.samplesPerSec;
      EXPECT_EQ(out.driver, &driver);
      if (c.opens) {
        EXPECT_EQ(driver.GetSampleRate(), c.syntRate);
        EXPECT_EQ(out.halving, c.halving);
      }
    }
    EXPECT_EQ(test_alloc::live_blocks(), before);  // a failed open leaves nothing behind
  }
}

TEST_F(CoreTest, OpenFailuresAndClosingTwice) {
  const int32_t before = test_alloc::live_blocks();
  {
    CCore driver(&engine);
    EXPECT_FALSE(driver.Open(nullptr, &engine.modes[0]->instance));
    ModeInstance empty{};
    EXPECT_FALSE(driver.Open(&audio, &empty));
    audio.acceptDevice = false;
    EXPECT_FALSE(driver.Open(&audio, &engine.modes[0]->instance));
    audio.acceptDevice = true;
    EXPECT_TRUE(driver.Open(&audio, &engine.modes[0]->instance));
    driver.Close();
    driver.Close();
    EXPECT_EQ(driver.GetTextContext(), nullptr);
    EXPECT_EQ(test_alloc::live_blocks(), before);
  }
  // Allocation failures anywhere in the open.
  for (int32_t n = 0; n < 6; ++n) {
    CCore driver(&engine);
    test_alloc::fail_after(n);
    EXPECT_FALSE(driver.Open(&audio, &engine.modes[0]->instance)) << n;
    test_alloc::reset();
  }
  EXPECT_EQ(test_alloc::live_blocks(), before);
}

TEST_F(CoreTest, AttributesAndVoiceParameters) {
  Open();
  // Speed: the frame rate of the index goes to the synthesizer.
  EXPECT_TRUE(core->SetAttribute(1, 77));
  EXPECT_EQ(core->GetAttribute(14), 77);
  EXPECT_TRUE(core->SetAttribute(1, 150));  // counts as the last entry
  EXPECT_EQ(core->GetAttribute(14), 100);

  // Pauses: mode bit 0x80 set means none.
  EXPECT_EQ(core->GetAttribute(15), 1);
  EXPECT_TRUE(core->SetAttribute(2, 0));
  EXPECT_EQ(core->GetAttribute(15), 0);
  EXPECT_EQ(core->GetAttribute(7) & 0x80, 0x80);
  EXPECT_TRUE(core->SetAttribute(2, 5));
  EXPECT_EQ(core->GetAttribute(15), 1);

  // Volume: up to 0xFFFF in both channels, above it as the two levels.
  EXPECT_TRUE(core->SetAttribute(3, 0x8000));
  EXPECT_EQ(audio.levelsSet.back(), 0x80008000u);
  EXPECT_TRUE(core->SetAttribute(3, 0x10000));
  EXPECT_EQ(audio.levelsSet.back(), 0x10000u);
  EXPECT_EQ(core->GetAttribute(16), 0x10000);
  audio.acceptLevel = false;
  EXPECT_FALSE(core->SetAttribute(3, 5));
  EXPECT_FALSE(core->SetAttribute(9, 5));

  // Voice values on the output context.
  EXPECT_TRUE(core->SetVoiceParam(1, 80));
  EXPECT_EQ(core->GetAttribute(10), 80);
  EXPECT_TRUE(core->SetVoiceParam(2, 150));  // levels are clamped to 100
  EXPECT_EQ(core->GetAttribute(11), 100);
  EXPECT_TRUE(core->SetVoiceParam(3, 30));
  EXPECT_EQ(core->GetAttribute(12), 30);
  EXPECT_TRUE(core->SetVoiceParam(4, 3));
  EXPECT_EQ(core->GetAttribute(13), 3);
  EXPECT_FALSE(core->SetVoiceParam(4, 10));  // no such voice set
  EXPECT_EQ(core->GetAttribute(13), 3);
  EXPECT_FALSE(core->SetVoiceParam(5, 1));

  audio.idle = false;
  EXPECT_EQ(core->GetAttribute(1), 0);
  audio.idle = true;
  EXPECT_EQ(core->GetAttribute(1), 1);
  EXPECT_EQ(core->GetAttribute(99), 0);
}

TEST_F(CoreTest, ReadingModeKeepsTheCurrentModesLastingBits) {
  Open();
  EXPECT_EQ(core->GetAttribute(7), 8);
  EXPECT_TRUE(core->Control(3, 1));  // letter by letter
  EXPECT_EQ(core->GetAttribute(7), 1);
  const PumpOutput spelled = Speak("moon, \\mrk=2\\ sea");
  EXPECT_FALSE(spelled.samples.empty());
  EXPECT_EQ(sink.notes.back().kind, "done");
  EXPECT_EQ(sink.notes.back().position, 2 * spelled.samples.size());
  EXPECT_TRUE(core->Control(3, 8));
  EXPECT_EQ(core->GetAttribute(7), 8);
  ASSERT_TRUE(core->SetAttribute(2, 0));  // no pauses: bit 0x80
  EXPECT_TRUE(core->Control(3, 1));
  EXPECT_EQ(core->GetAttribute(7), 0x89);  // 0x81 given; the core adds bit 3 for bit 7
  EXPECT_TRUE(core->Control(3, 4));        // word utterances turn the 0x80 off
  EXPECT_EQ(core->GetAttribute(7), 4);
  EXPECT_FALSE(core->Control(2, 0));
}

TEST_F(CoreTest, PhoneticCharacterAndIndexMark) {
  // Not open: nothing to set, and the registry is left alone.
  EXPECT_FALSE(core->SetSpecialChar(1, "$"));
  EXPECT_TRUE(PhoneticCharInRegistry().IsEmpty());

  Open();
  // The default escape character, written back at every open.
  char buffer[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(core->GetSpecialChar(1, buffer, 1), 0);
  EXPECT_EQ(buffer[0], 'x');
  EXPECT_EQ(core->GetSpecialChar(1, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "#");
  EXPECT_STREQ(PhoneticCharInRegistry(), "#");

  EXPECT_TRUE(core->SetSpecialChar(1, "$x"));
  EXPECT_EQ(core->GetSpecialChar(1, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "$");
  EXPECT_STREQ(PhoneticCharInRegistry(), "$x");
  EXPECT_FALSE(core->SetSpecialChar(1, ""));
  EXPECT_FALSE(core->SetSpecialChar(3, "x"));

  // A later open takes the registry's character.
  Session other(engine);
  ASSERT_TRUE(other.opened);
  EXPECT_EQ(other.driver.GetSpecialChar(1, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "$");

  EXPECT_TRUE(core->SetSpecialChar(2, "!"));
  EXPECT_EQ(core->GetSpecialChar(2, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "!");
  EXPECT_FALSE(core->EnableIndexMarks(TRUE, 0x80));
  EXPECT_EQ(core->GetSpecialChar(2, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "!");
  EXPECT_TRUE(core->EnableIndexMarks(TRUE, '~'));
  EXPECT_EQ(core->GetSpecialChar(2, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "~");
  EXPECT_EQ(core->GetSpecialChar(5, buffer, sizeof buffer), 0);

  // A reset of the text context stops everything and gives the reading mode
  // its default, but keeps the driver's characters; speaking goes on.
  ASSERT_TRUE(core->Control(3, 1));
  EXPECT_TRUE(core->Control(1, 0));
  EXPECT_EQ(audio.resets, 1);
  EXPECT_EQ(core->GetAttribute(7), 8);
  EXPECT_FALSE(Speak("moon").samples.empty());
  EXPECT_EQ(core->GetSpecialChar(1, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "$");
  EXPECT_EQ(core->GetSpecialChar(2, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "~");
}

TEST_F(CoreTest, LanguageLibraryGoesThroughTheDriversOwnStorage) {
  Open();
  CTTSLangLibResource library;
  ASSERT_TRUE(library.Load(PRL_TEST_LANGLIB_PATH));
  engine.modes[1]->instance.pLangLib = &library;
  ASSERT_TRUE(core->SetMode(&engine.modes[1]->instance));

  // The text context's hook is the trampoline, not the library's entry, and
  // its answer is a copy that the driver keeps.
  tts_langlib_fn hook = core->GetTextContext()->langlib;
  ASSERT_NE(hook, nullptr);
  EXPECT_NE(hook, library.GetProc());
  const char *answer = hook(core.get(), "MOON", 0);
  ASSERT_NE(answer, nullptr);
  EXPECT_STREQ(answer, "<MOON>");
  EXPECT_NE(answer, library.GetProc()(nullptr, "SEA", 0));
  EXPECT_STREQ(answer, "<MOON>");

  // A mode without library clears it.
  engine.modes[1]->instance.pLangLib = nullptr;
  ASSERT_TRUE(core->SetMode(&engine.modes[1]->instance));
  EXPECT_EQ(core->GetTextContext()->langlib, nullptr);
}

}  // namespace
}  // namespace core_test
