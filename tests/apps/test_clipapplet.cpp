// The clipboard applet's object on the speech fakes: start-up and its
// failures, shutdown order, settings, the speech state, clipboard changes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "apps_fixture.h"
#include "clipboard/clipapplet.h"

namespace {

class FakeWindow : public IAppletWindow {
 public:
  FakeWindow(FakeSpeech& log, CClipApplet& applet, std::vector<AppletIcon>* icons)
      : log_(log), applet_(applet), icons_(icons) {}
  void UpdateIcon() override {
    if (icons_ != nullptr) icons_->push_back(applet_.TrayIcon());
  }
  void Destroy() override {
    if (!destroyed_) log_.Log("window destroyed");
    destroyed_ = true;
  }

 private:
  FakeSpeech& log_;
  CClipApplet& applet_;
  std::vector<AppletIcon>* icons_;
  bool destroyed_ = false;
};

class ClipAppletTest : public AppsTest {
 protected:
  std::function<std::unique_ptr<IAppletWindow>()> Window() {
    return [this] { return std::make_unique<FakeWindow>(speech_, applet_, &icons_); };
  }
  bool Start() {
    const bool ok = applet_.Init(Window());
    speech_.clearLog();
    return ok;
  }
  ClipDecision Clip(const std::u16string& text, bool owned = false, bool hasText = true) {
    return applet_.OnClipboardChange(owned, hasText, [text] { return text; });
  }

  CClipApplet applet_{speech_};
  std::vector<AppletIcon> icons_;
};

TEST_F(ClipAppletTest, StartUpAndItsFailuresGiveEverythingBack) {
  const std::string head = "CoInitialize; Create ITTSFindA; Create ITTSEnumA; Find; ";
  const std::string select = "Create audio; DeviceNumSet -1; ";
  struct Case {
    const char* name;
    std::function<void(FakeSpeechScript&)> script;
    bool ok;
    std::string log;
  };
  const Case cases[] = {
      {"first mode", [](FakeSpeechScript&) {}, true,
       head + select + "FindSelect m1; free enum; free enum; Register m1; "},
      {"no COM", [](FakeSpeechScript& s) { s.comInit = E_FAIL; }, false, "CoInitialize; "},
      {"no find object", [](FakeSpeechScript& s) { s.createFails = {"ITTSFindA"}; }, false,
       "CoInitialize; Create ITTSFindA; "},
      {"no enum object", [](FakeSpeechScript& s) { s.createFails = {"ITTSEnumA"}; }, false,
       "CoInitialize; Create ITTSFindA; Create ITTSEnumA; free enum; "},
      {"find fails", [](FakeSpeechScript& s) { s.find = E_FAIL; }, false, head + "free enum; free enum; "},
      {"another product",
       [](FakeSpeechScript& s) {
         s.foundSet = true;
         s.found = FakeMode("x", 9, "Other Voice");
       },
       false, head + "free enum; free enum; "},
      {"no audio", [](FakeSpeechScript& s) { s.createFails = {"audio"}; }, false,
       head + "Create audio; free enum; free enum; "},
      {"fallback skips other products",
       [](FakeSpeechScript& s) {
         s.modes.insert(s.modes.begin(), FakeMode("x", 9, "Other Voice"));
         s.foundSet = true;
         s.found = s.modes[1];
         s.selectFails = {"m1"};
       },
       true,
       head + select +
           "FindSelect m1; Next; Next; FindSelect m1; Next; FindSelect m2; free enum; free enum; Register m2; "},
      {"nothing selectable",
       [](FakeSpeechScript& s) {
         s.selectFails = {"m1", "m2", "m3"};
       },
       false,
       head + select +
           "FindSelect m1; Next; FindSelect m1; Next; FindSelect m2; Next; FindSelect m3; Next; free enum; free audio; "
           "free enum; "},
      {"register fails", [](FakeSpeechScript& s) { s.engine["Register"] = E_FAIL; }, false,
       head + select + "FindSelect m1; free enum; free enum; Register m1; free engine m1; free audio; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSpeech speech;
    speech.script.modes = speech_.script.modes;
    c.script(speech.script);
    {
      CClipApplet applet(speech);
      EXPECT_EQ(applet.Init([&] { return std::make_unique<FakeWindow>(speech, applet, nullptr); }), c.ok);
      std::string log;
      for (const std::string& line : speech.log()) log += line + "; ";
      EXPECT_EQ(log, c.log);
      EXPECT_EQ(applet.hasEngine(), c.ok);
      applet.Exit(false);
      EXPECT_EQ(applet.sinkRefs(), 0u);
    }
    EXPECT_EQ(speech.live(), 0);
    // A failed start (and an end without saving) writes nothing.
    EXPECT_EQ(GetValue(kClipboardKey, "AutoActivate"), "<none>");
  }
}

TEST_F(ClipAppletTest, NoWindowFailsAndReleasesTheEngine) {
  EXPECT_FALSE(applet_.Init([] { return std::unique_ptr<IAppletWindow>(); }));
  // A notification arriving without a window changes the state only.
  speech_.NotifyStart();
  Run();
  EXPECT_TRUE(applet_.speaking());
  speech_.clearLog();
  applet_.Exit(false);
  EXPECT_EQ(LogText(), "UnRegister m1; free engine m1; free audio; CoUninitialize; ");
  EXPECT_EQ(speech_.live(), 0);
}

TEST_F(ClipAppletTest, StoredModeIdIsSearchedFor) {
  SetValue(kClipboardKey, "ModeID", ModeIdFormat(speech_.script.modes[2].gModeID));
  ASSERT_TRUE(Start());
  EXPECT_TRUE(speech_.lastCriteria().gModeID == speech_.script.modes[2].gModeID);
  EXPECT_TRUE(speech_.lastCriteria().gEngineID == CLSID_PrlEngine);
  EXPECT_EQ(speech_.lastCriteria().szProductName[0], '\0');
}

TEST_F(ClipAppletTest, ExitSavesThenWindowThenEngineThenCom) {
  struct Case {
    HRESULT modeGet;
    std::string modeId;
  };
  const std::string m1 = ModeIdFormat(FakeMode("m1", 1).gModeID);
  for (const Case& c : {Case{S_OK, m1}, Case{E_FAIL, "{stored}"}}) {
    SetValue(kClipboardKey, "ModeID", "{stored}");
    speech_.script.engine["ModeGet"] = c.modeGet;
    CClipApplet applet(speech_);
    ASSERT_TRUE(applet.Init([&] { return std::make_unique<FakeWindow>(speech_, applet, nullptr); }));
    applet.settings().autoActivate = false;
    applet.settings().alwaysOnTop = true;
    speech_.clearLog();
    applet.Exit(true);
    EXPECT_EQ(LogText(), "ModeGet m1; window destroyed; UnRegister m1; free engine m1; free audio; CoUninitialize; ");
    applet.Exit(true);  // again: nothing left to do
    EXPECT_EQ(speech_.log().size(), 6u);
    EXPECT_EQ(speech_.live(), 0);
    DWORD size = 0;
    EXPECT_EQ(GetValue(kClipboardKey, "ModeID", &size), c.modeId);
    if (c.modeGet == S_OK) {
      EXPECT_EQ(size, 38u);
    }
    EXPECT_EQ(GetValue(kClipboardKey, "AutoActivate", &size), "0");
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(GetValue(kClipboardKey, "MouseActivate"), "1");
    EXPECT_EQ(GetValue(kClipboardKey, "AnimateIcon"), "1");
    EXPECT_EQ(GetValue(kClipboardKey, "AlwaysOnTop"), "1");
  }
}

TEST_F(ClipAppletTest, SettingsReadWithDefaultsForWhatCannotBeRead) {
  SetValue(kClipboardKey, "AutoActivate", "0");
  SetValue(kClipboardKey, "MouseActivate", "0" + std::string(40, 'x'));  // too long for the buffer
  SetValue(kClipboardKey, "AnimateIcon", "");
  SetValue(kClipboardKey, "AlwaysOnTop", "1" + std::string(40, 'x'));
  applet_.ReadSettings();
  EXPECT_FALSE(applet_.settings().autoActivate);
  EXPECT_TRUE(applet_.settings().mouseActivate);
  EXPECT_FALSE(applet_.settings().animateIcon);
  EXPECT_FALSE(applet_.settings().alwaysOnTop);

  SetValue(kClipboardKey, "AutoActivate", "1 and more");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kClipboardKey, 0, KEY_WRITE, &key), 0);
  const DWORD one = 1;
  RegSetValueExA(key, "AlwaysOnTop", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
  RegCloseKey(key);
  CClipApplet other(speech_);
  other.ReadSettings();
  EXPECT_TRUE(other.settings().autoActivate);
  EXPECT_FALSE(other.settings().alwaysOnTop);  // not text: the default
}

TEST_F(ClipAppletTest, SettingsRoundTrip) {
  for (int bits = 0; bits < 16; bits += 5) {
    CClipApplet a(speech_);
    ASSERT_TRUE(a.Init([&] { return std::make_unique<FakeWindow>(speech_, a, nullptr); }));
    a.settings() = ClipSettings{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
    a.Exit(true);
    CClipApplet b(speech_);
    b.ReadSettings();
    EXPECT_EQ(b.settings().autoActivate, (bits & 1) != 0);
    EXPECT_EQ(b.settings().mouseActivate, (bits & 2) != 0);
    EXPECT_EQ(b.settings().animateIcon, (bits & 4) != 0);
    EXPECT_EQ(b.settings().alwaysOnTop, (bits & 8) != 0);
  }
}

// Actions: S/E the engine's AudioStart/AudioStop, p Pause, r Resume, x Stop,
// t TogglePlay. Expected: speaking, paused, idle and the engine calls made.
TEST_F(ClipAppletTest, SpeechState) {
  struct Case {
    const char* actions;
    std::map<std::string, HRESULT> results;
    const char* flags;  // "spi"
    std::string calls;
  };
  const Case cases[] = {
      {"S", {}, "100", ""},
      {"SE", {}, "001", ""},
      {"Sp", {}, "010", "AudioPause m1; "},
      {"SpE", {}, "010", "AudioPause m1; "},
      {"Spr", {}, "100", "AudioPause m1; AudioResume m1; "},
      {"Sp", {{"AudioPause", E_FAIL}}, "100", "AudioPause m1; "},
      {"Spr", {{"AudioResume", E_FAIL}}, "010", "AudioPause m1; AudioResume m1; "},
      {"Sx", {}, "001", "AudioReset m1; "},
      {"Spx", {}, "001", "AudioPause m1; AudioReset m1; "},
      {"Sx", {{"AudioReset", E_FAIL}}, "100", "AudioReset m1; "},
      {"p", {}, "001", ""},
      {"r", {}, "001", ""},
      {"t", {}, "001", "TextData m1; "},
      {"St", {}, "010", "AudioPause m1; "},
      {"Stt", {}, "100", "AudioPause m1; AudioResume m1; "},
      {"t", {{"TextData", E_FAIL}}, "001", "TextData m1; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actions);
    FakeSpeech speech;
    speech.script.modes = speech_.script.modes;
    speech.script.engine = c.results;
    std::vector<AppletIcon> icons;
    CClipApplet applet(speech);
    ASSERT_TRUE(applet.Init([&] { return std::make_unique<FakeWindow>(speech, applet, &icons); }));
    applet.SetText(u"text");
    speech.clearLog();
    for (const char* a = c.actions; *a != '\0'; ++a) {
      switch (*a) {
        case 'S':
          speech.NotifyStart();
          Run();
          break;
        case 'E':
          speech.NotifyStop();
          Run();
          break;
        case 'p':
          applet.Pause();
          break;
        case 'r':
          applet.Resume();
          break;
        case 'x':
          applet.Stop();
          break;
        case 't':
          applet.TogglePlay();
          break;
      }
    }
    const std::string flags = {char('0' + applet.speaking()), char('0' + applet.paused()), char('0' + applet.idle())};
    EXPECT_EQ(flags, c.flags);
    std::string log;
    for (const std::string& line : speech.log()) log += line + "; ";
    EXPECT_EQ(log, c.calls);
    // The icon follows every change.
    if (!icons.empty()) {
      EXPECT_EQ(icons.back(), applet.TrayIcon());
    }
    applet.Exit(false);
  }
}

TEST_F(ClipAppletTest, IconByStateAnimationAndMode) {
  ASSERT_TRUE(Start());
  struct Case {
    const char* actions;
    bool animate;
    AppletIcon tray, desktop;
  };
  const Case cases[] = {
      {"", true, AppletIcon::Idle, AppletIcon::Idle},       {"S", true, AppletIcon::Speaking, AppletIcon::Speaking},
      {"S", false, AppletIcon::Speaking, AppletIcon::Idle}, {"Sp", true, AppletIcon::Paused, AppletIcon::Idle},
      {"SpE", true, AppletIcon::Paused, AppletIcon::Idle},  {"SE", true, AppletIcon::Idle, AppletIcon::Idle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actions);
    applet_.Stop();
    applet_.settings().animateIcon = c.animate;
    for (const char* a = c.actions; *a != '\0'; ++a) {
      if (*a == 'S') speech_.NotifyStart();
      if (*a == 'E') speech_.NotifyStop();
      Run();
      if (*a == 'p') applet_.Pause();
    }
    EXPECT_EQ(applet_.TrayIcon(), c.tray);
    EXPECT_EQ(applet_.DesktopIcon(), c.desktop);
  }
}

TEST_F(ClipAppletTest, ClipboardChangesToStoredAndSpoken) {
  ASSERT_TRUE(Start());
  struct Case {
    std::u16string text;
    bool owned, hasText, autoActivate;
    ClipDecision decision;
    std::string stored;
    size_t spoken;  // TextData calls so far
  };
  const Case cases[] = {
      {u"hello", false, true, true, ClipDecision::Spoken, "hello", 1},
      {u"mine", true, true, true, ClipDecision::Skipped, "hello", 1},
      {u"", false, false, true, ClipDecision::Skipped, "hello", 1},  // not text: the copy stays
      {u"quiet", false, true, false, ClipDecision::Stored, "quiet", 1},
      {u"", false, true, true, ClipDecision::Stored, "", 1},
  };
  for (const Case& c : cases) {
    applet_.settings().autoActivate = c.autoActivate;
    EXPECT_EQ(Clip(c.text, c.owned, c.hasText), c.decision);
    EXPECT_EQ(applet_.text(), c.stored);
    EXPECT_EQ(speech_.texts().size(), c.spoken);
  }
  // Stored without AutoActivate: spoken when toggled while idle.
  applet_.settings().autoActivate = false;
  Clip(u"later", false, true);
  applet_.TogglePlay();
  ASSERT_EQ(speech_.texts().size(), 2u);
  EXPECT_EQ(speech_.texts().back().bytes, "later");
}

TEST_F(ClipAppletTest, TextReachesTheEngineAsCodePageBytesUntagged) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(Clip(u"\u00e6\u00f8\u00e5 \\Vce=Anna\\ \u4e2d"), ClipDecision::Spoken);
  ASSERT_EQ(speech_.texts().size(), 1u);
  EXPECT_EQ(speech_.texts()[0].bytes, "\xe6\xf8\xe5 \\Vce=Anna\\ ?");
  EXPECT_EQ(speech_.texts()[0].flags, 0u);
  EXPECT_EQ(speech_.texts()[0].size, speech_.texts()[0].bytes.size() + 1);

  const std::u16string big(1 << 20, u'a');
  EXPECT_EQ(Clip(big), ClipDecision::Spoken);
  EXPECT_EQ(speech_.texts()[1].bytes.size(), size_t{1} << 20);
  EXPECT_EQ(speech_.texts()[1].size, (1u << 20) + 1);
}

TEST_F(ClipAppletTest, ChangeWhileReadingIsSkipped) {
  ASSERT_TRUE(Start());
  ClipDecision inner = ClipDecision::Spoken;
  applet_.OnClipboardChange(false, true, [&] {
    inner = Clip(u"inner");
    return std::u16string(u"outer");
  });
  EXPECT_EQ(inner, ClipDecision::Skipped);
  EXPECT_EQ(applet_.text(), "outer");
}

TEST_F(ClipAppletTest, EngineDialogs) {
  int parent = 0;
  applet_.ShowEngineDialog(EngineDialog::General, &parent);  // no engine: nothing
  ASSERT_TRUE(Start());
  applet_.ShowEngineDialog(EngineDialog::General, &parent);
  applet_.ShowEngineDialog(EngineDialog::Lexicon, nullptr);
  speech_.script.engine["Dialogs"] = E_NOINTERFACE;
  applet_.ShowEngineDialog(EngineDialog::General, &parent);
  EXPECT_EQ(LogText(), "GeneralDlg m1; LexiconDlg m1; ");
  EXPECT_EQ(speech_.dialogParents, (std::vector<void*>{&parent, nullptr}));
}

}  // namespace
