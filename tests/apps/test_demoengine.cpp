// The demo editor's engine half on the speech fakes: start-up, the mode list
// and combo box, mode changes, the speech state and the end.
#include <gtest/gtest.h>

#include <functional>

#include "apps_fixture.h"
#include "demo/demoengine.h"

namespace {

// A frame without widgets. The combo box is a vector plus an index, and the active text, selection
// and tagged state are plain fields that a test sets before it calls the speech half.
class FakeFrame : public IDemoFrame {
 public:
  // An empty list has no selection, so the index goes back to -1 as well.
  void ComboReset() override { combo.clear(), selected = -1; }
  void ComboAdd(const std::string& name) override { combo.push_back(name); }
  void ComboSelect(int index) override { selected = index; }
  int ComboSelection() const override { return selected; }
  bool HasActiveText() const override { return hasView; }
  std::u16string ActiveText() const override { return text; }
  void ActiveSelection(int32_t* s, int32_t* e) const override { *s = start, *e = end; }
  bool TaggedText() const override { return tagged; }
  void MessageBox(const std::string& t) override { messages.push_back(t); }
  // depth rises and falls with each begin and end, so 0 afterwards means that the calls were
  // paired. waits only grows.
  void BeginWaitCursor() override { ++waits, ++depth; }
  void EndWaitCursor() override { --depth; }
  void* DialogParent() override { return this; }

  std::vector<std::string> combo;
  int selected = -1;
  bool hasView = true;
  std::u16string text = u"Hello world";
  int32_t start = 0, end = 0;
  bool tagged = false;
  std::vector<std::string> messages;
  int waits = 0, depth = 0;
};

class DemoTest : public AppsTest {
 protected:
  // Clears the log even when the start fails, so a test that reads the log sees only later calls.
  // A test that checks the start sequence itself calls StartEngine directly.
  bool Start() {
    const bool ok = app_.StartEngine();
    speech_.clearLog();
    return ok;
  }
  std::string Flags() const {
    // Three digits for playing, paused and idle. For example "110" is playing and paused, and
    // "001" is idle.
    return {char('0' + speech_frame_.playing()), char('0' + speech_frame_.paused()), char('0' + speech_frame_.idle())};
  }

  FakeFrame frame_;
  CDemoApp app_{speech_};
  // Declared last because it refers to both the app and the frame. Members are destroyed in
  // reverse order, so it goes before either of them.
  CFrameSpeech speech_frame_{app_, frame_};
};

std::vector<std::string> Names(std::initializer_list<const char*> names) { return {names.begin(), names.end()}; }

TEST_F(DemoTest, StartUpAndItsFailures) {
  // The calls that every start reaching Find has in common, and below them those that fill the
  // list. fill has four Next calls for three modes: the fourth finds the end.
  const std::string head = "CoInitialize; Create ITTSFindA; Find; ";
  const std::string fill = "Clone; Reset; Next; Next; Next; Next; free enum; ";
  struct Case {
    const char* name;
    std::function<void(FakeSpeechScript&)> script;
    bool ok;
    std::string log;  // empty: not compared
    std::vector<std::string> combo;
    int selected;
    const char* message;
  };
  const char* startFailed = kEngineStartFailed;
  // When registering m1 fails, m1 is tried twice: first as the mode that Find returned, then as
  // the first one of the enumeration. m2 follows and works, so the selection is index 1. Without
  // audio, the found mode and all three enumerated ones are tried, which gives four "Create audio"
  // entries.
  const Case cases[] = {
      {"first mode", [](FakeSpeechScript&) {}, true,
       head + "Create audio; DeviceNumSet -1; EnumSelect m1; Register m1; " + fill, Names({"m1", "m2", "m3"}), 0,
       nullptr},
      {"no enumerator",
       [](FakeSpeechScript& s) { s.createFails = {"ITTSFindA"}; },
       false,
       "CoInitialize; Create ITTSFindA; ",
       {},
       -1,
       startFailed},
      {"no enum interface",
       [](FakeSpeechScript& s) { s.queryEnum = E_NOINTERFACE; },
       false,
       "CoInitialize; Create ITTSFindA; free enum; ",
       {},
       -1,
       startFailed},
      {"find fails", [](FakeSpeechScript& s) { s.find = E_FAIL; }, false, head, {}, -1, startFailed},
      {"found another product: fallback",
       [](FakeSpeechScript& s) {
         // Find succeeds but returns a mode of another product. The app must not use it and takes
         // the first suitable one from the enumeration, m1.
         s.foundSet = true;
         s.found = FakeMode("x", 9, "Other Voice");
       },
       true, head + "Next; Create audio; DeviceNumSet -1; EnumSelect m1; Register m1; " + fill,
       Names({"m1", "m2", "m3"}), 0, nullptr},
      {"no audio: no selection",
       [](FakeSpeechScript& s) { s.createFails = {"audio"}; },
       false,
       head + "Create audio; Next; Create audio; Next; Create audio; Next; Create audio; Next; ",
       {},
       -1,
       startFailed},
      {"register of m1 fails: m2", [](FakeSpeechScript& s) { s.engine["Register m1"] = E_FAIL; }, true,
       head + "Create audio; DeviceNumSet -1; EnumSelect m1; Register m1; free engine m1; free audio; Next; " +
           "Create audio; DeviceNumSet -1; EnumSelect m1; Register m1; free engine m1; free audio; Next; " +
           "Create audio; DeviceNumSet -1; EnumSelect m2; Register m2; " + fill,
       Names({"m1", "m2", "m3"}), 1, nullptr},
      {"nothing selectable: no register",
       [](FakeSpeechScript& s) {
         s.selectFails = {"m1", "m2", "m3"};
       },
       false,
       "",
       {},
       -1,
       startFailed},
      {"clone fails",
       [](FakeSpeechScript& s) { s.clone = E_FAIL; },
       false,
       head + "Create audio; DeviceNumSet -1; EnumSelect m1; Register m1; Clone; ",
       {},
       -1,
       kDemoCloneFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row has its own fake, so one row's script, log and live objects cannot affect the next.
    FakeSpeech speech;
    speech.script.modes = speech_.script.modes;
    c.script(speech.script);
    FakeFrame frame;
    {
      CDemoApp app(speech);
      CFrameSpeech fs(app, frame);
      EXPECT_EQ(app.StartEngine(), c.ok);
      std::string log;
      for (const std::string& line : speech.log()) log += line + "; ";
      if (!c.log.empty()) {
        EXPECT_EQ(log, c.log);
      } else {
        // A row without an expected log still has one rule: an engine that could not be selected
        // is never registered.
        EXPECT_EQ(log.find("Register"), std::string::npos) << log;
      }
      EXPECT_EQ(frame.combo, c.combo);
      EXPECT_EQ(frame.selected, c.selected);
      if (c.message != nullptr) {
        // ASSERT and not EXPECT, since front() on an empty vector is undefined.
        ASSERT_FALSE(frame.messages.empty());
        EXPECT_EQ(frame.messages.front(), c.message);
      } else {
        EXPECT_TRUE(frame.messages.empty());
      }
      // The wait cursor must be ended on the failure paths too.
      EXPECT_EQ(frame.depth, 0);
      app.ExitInstance();
    }
    // Read after the app is destroyed: every object the fake handed out must have been released,
    // also after a start that failed halfway.
    EXPECT_EQ(speech.live(), 0);
  }
}

TEST_F(DemoTest, AfterAFallbackTheComboStillListsTheModeInUse) {
  // m1 is still listed although it cannot be selected, so m2 keeps index 1 in both the list and
  // the combo box.
  speech_.script.selectFails = {"m1"};
  ASSERT_TRUE(Start());
  EXPECT_EQ(frame_.combo, Names({"m1", "m2", "m3"}));
  EXPECT_EQ(frame_.selected, 1);
  EXPECT_EQ(app_.FindModeIndex(speech_.script.modes[1].gModeID), 1);
}

TEST_F(DemoTest, ListAndComboStopTogetherAt200Modes) {
  speech_.script.modes.clear();
  for (DWORD i = 0; i < 250; ++i) {
    // Every fifth mode (4, 9, 14 and so on) belongs to another product: 50 of the 250, which
    // leaves 200 with the first name.
    speech_.script.modes.push_back(FakeMode("v" + std::to_string(i), i, i % 5 == 4 ? "Other Voice" : "Parlora 470"));
  }
  ASSERT_TRUE(Start());
  ASSERT_EQ(app_.modeCount(), kDemoMaxModes);
  ASSERT_EQ(frame_.combo.size(), kDemoMaxModes);
  // A combo index is used directly as a mode index, so row i must name mode i. If one list skipped
  // an entry and the other did not, choosing a row would start the wrong voice.
  for (size_t i = 0; i < kDemoMaxModes; ++i) {
    const GUID& id = app_.modeAt(i);
    EXPECT_EQ(frame_.combo[i], speech_.ModeName(id));
  }
  // The first index past the end is refused, while the last valid one still works.
  EXPECT_FALSE(app_.SelectModeByIndex(static_cast<int>(kDemoMaxModes)));
  EXPECT_TRUE(app_.SelectModeByIndex(static_cast<int>(kDemoMaxModes) - 1));
}

TEST_F(DemoTest, ModeChangeKeepsTheOldEngineUntilTheNewOneWorks) {
  ASSERT_TRUE(Start());
  // This only sets the fake's index. The change takes effect through OnModeChange, which reads it
  // back.
  frame_.ComboSelect(2);
  speech_frame_.OnModeChange();
  EXPECT_EQ(LogText(),
            "Create audio; DeviceNumSet -1; EnumSelect m3; Register m3; UnRegister m1; free engine m1; free audio; ");
  EXPECT_EQ(speech_.engine()->name(), "m3");

  // A failing selection leaves m3 in use and shows it again.
  for (const char* failing : {"select", "register"}) {
    SCOPED_TRACE(failing);
    // The script outlives a round, so the failure set by the previous one is cleared first.
    speech_.script.selectFails.clear();
    speech_.script.engine.clear();
    if (std::string(failing) == "select") {
      speech_.script.selectFails = {"m2"};
    } else {
      speech_.script.engine["Register m2"] = E_FAIL;
    }
    frame_.ComboSelect(1);
    speech_.clearLog();
    speech_frame_.OnModeChange();
    EXPECT_EQ(app_.GetTTSCentral() != nullptr, true);
    EXPECT_EQ(speech_.engine()->name(), "m3");
    EXPECT_EQ(frame_.selected, 2);
    // Matches the sequence "UnRegister m3; free engine m3", which would mean that the engine in
    // use had been dropped.
    EXPECT_EQ(LogText().find("m3; free"), std::string::npos) << LogText();
    EXPECT_EQ(speech_.live(), 3);  // the enumerator, engine m3 and its audio
  }
  // Outside the list: nothing is read.
  speech_.clearLog();
  EXPECT_FALSE(app_.SelectModeByIndex(-1));
  EXPECT_FALSE(app_.SelectModeByIndex(3));
  EXPECT_EQ(LogText(), "");
}

TEST_F(DemoTest, ModeChangeWhileSpeakingResetsFirst) {
  ASSERT_TRUE(Start());
  speech_frame_.OnPlay();
  frame_.ComboSelect(1);
  speech_.clearLog();
  speech_frame_.OnModeChange();
  // The old engine is silenced before anything is created for the new one, and the state is idle
  // afterwards.
  EXPECT_EQ(speech_.log().front(), "AudioReset m1");
  EXPECT_EQ(Flags(), "001");
}

// Actions: P OnPlay, X OnStop, Z OnPause, S/E the engine's AudioStart and
// AudioStop. Expected: playing, paused, idle.
TEST_F(DemoTest, SpeechState) {
  struct Case {
    const char* actions;
    std::map<std::string, HRESULT> results;
    const char* flags;
    std::string calls;
  };
  // The flags follow the user's action even if the engine's call fails: a failed AudioPause still
  // gives "110" and a failed AudioReset still gives "001". Only a failed TextData leaves the state
  // idle. AudioStop clears playing but not paused, so "PZE" ends as "010". Stop and pause make no
  // engine call when idle.
  const Case cases[] = {
      {"P", {}, "100", "TextData m1; "},
      {"P", {{"TextData", E_FAIL}}, "001", "TextData m1; "},
      {"PS", {}, "100", "TextData m1; "},
      {"PSE", {}, "001", "TextData m1; ModeGet m1; "},
      {"PZ", {}, "110", "TextData m1; AudioPause m1; "},
      {"PZE", {}, "010", "TextData m1; AudioPause m1; ModeGet m1; "},
      {"PZZ", {}, "100", "TextData m1; AudioPause m1; AudioResume m1; "},
      {"PZ", {{"AudioPause", E_FAIL}}, "110", "TextData m1; AudioPause m1; "},
      {"PX", {{"AudioReset", E_FAIL}}, "001", "TextData m1; AudioReset m1; "},
      {"X", {}, "001", ""},
      {"Z", {}, "001", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actions);
    FakeSpeech speech;
    speech.script.modes = speech_.script.modes;
    // Set before the start, which is harmless: none of the calls scripted here is part of starting
    // the engine.
    speech.script.engine = c.results;
    FakeFrame frame;
    CDemoApp app(speech);
    CFrameSpeech fs(app, frame);
    ASSERT_TRUE(app.StartEngine());
    speech.clearLog();
    for (const char* a = c.actions; *a != '\0'; ++a) {
      switch (*a) {
        case 'P':
          fs.OnPlay();
          break;
        case 'X':
          fs.OnStop();
          break;
        case 'Z':
          fs.OnPause();
          break;
        case 'S':
          // The notification is queued, and Run delivers it before the next action is taken.
          speech.NotifyStart();
          Run();
          break;
        case 'E':
          speech.NotifyStop();
          Run();
          break;
      }
    }
    EXPECT_EQ(std::string({char('0' + fs.playing()), char('0' + fs.paused()), char('0' + fs.idle())}), c.flags);
    std::string log;
    for (const std::string& line : speech.log()) log += line + "; ";
    EXPECT_EQ(log, c.calls);
    // Comes after the log comparison, so the calls made at the end are not part of the expected
    // ones.
    app.ExitInstance();
  }
}

TEST_F(DemoTest, PlaySpeaksTheSelectionTaggedWhenChecked) {
  ASSERT_TRUE(Start());
  struct Case {
    int32_t start, end;
    bool tagged, view;
    std::u16string text;
    const char* spoken;  // null: nothing
    DWORD flags;
  };
  // An empty or reversed selection (0 to 0, 6 to 4) speaks the whole text, while 6 to 11 speaks
  // "world". A selection from 20 to 25 lies beyond the 11 characters and speaks nothing. A
  // character with no byte of its own, like U+4E2D, becomes a question mark.
  const Case cases[] = {
      {0, 0, false, true, u"Hello world", "Hello world", 0},
      {6, 11, true, true, u"Hello world", "world", 1},
      {6, 4, false, true, u"Hello world", "Hello world", 0},
      {20, 25, false, true, u"Hello world", nullptr, 0},
      {0, 0, false, true, u"", nullptr, 0},
      {0, 0, false, false, u"Hello", nullptr, 0},
      {0, 0, false, true, u"bl\u00e5b\u00e6r \u4e2d",
       "bl\xe5"
       "b\xe6r ?",
       0},
  };
  for (const Case& c : cases) {
    frame_.start = c.start, frame_.end = c.end, frame_.tagged = c.tagged, frame_.hasView = c.view;
    frame_.text = c.text;
    // The list of spoken texts grows over the rows, so each row compares with the count before it.
    // No stop is sent in between, so OnPlay must also work while an earlier text is playing.
    const size_t before = speech_.texts().size();
    speech_frame_.OnPlay();
    if (c.spoken == nullptr) {
      EXPECT_EQ(speech_.texts().size(), before);
      continue;
    }
    ASSERT_EQ(speech_.texts().size(), before + 1);
    EXPECT_EQ(speech_.texts().back().bytes, c.spoken);
    EXPECT_EQ(speech_.texts().back().flags, c.flags);
  }
}

TEST_F(DemoTest, EngineDialogs) {
  ASSERT_TRUE(Start());
  // Speech is running when the first dialog opens, so that one resets the audio. The later two
  // find it idle, and the log has a single AudioReset.
  speech_frame_.OnPlay();
  speech_.clearLog();
  speech_frame_.OnProperties();
  speech_frame_.OnLexicon();
  speech_frame_.OnAboutEngine();
  EXPECT_EQ(LogText(), "AudioReset m1; GeneralDlg m1; ModeGet m1; LexiconDlg m1; AboutDlg m1; ");
  EXPECT_EQ(speech_.dialogParents, (std::vector<void*>(3, static_cast<IDemoFrame*>(&frame_))));
  // An engine that does not offer its dialogs: the command then does nothing that reaches the log.
  speech_.script.engine["Dialogs"] = E_NOINTERFACE;
  speech_.clearLog();
  speech_frame_.OnProperties();
  EXPECT_EQ(LogText(), "");
}

TEST_F(DemoTest, ExitSavesTheModeOnlyWhenTheEngineTellsIt) {
  // Refusing m1 puts m2 in use, so the saved ID can be told apart from the mode a plain start
  // would pick.
  speech_.script.selectFails = {"m1"};
  ASSERT_TRUE(Start());
  // Without an answer from the engine no ID is stored, but everything is still released.
  speech_.script.engine["ModeGet"] = E_FAIL;
  app_.ExitInstance();
  EXPECT_EQ(GetValue(kDemoKey, "ModeID"), "<none>");
  EXPECT_EQ(speech_.live(), 0);

  speech_.script.engine.clear();
  // The same app object starts again after ExitInstance, so the end must leave it ready for
  // another start.
  ASSERT_TRUE(Start());
  speech_.clearLog();
  app_.ExitInstance();
  EXPECT_EQ(LogText(), "ModeGet m2; UnRegister m2; free engine m2; free audio; free enum; CoUninitialize; ");
  // A second end makes no calls: the log still holds the six entries compared above. Another
  // CoUninitialize would not be matched by a CoInitialize.
  app_.ExitInstance();
  EXPECT_EQ(speech_.log().size(), 6u);
  EXPECT_EQ(GetValue(kDemoKey, "ModeID"), ModeIdFormat(speech_.script.modes[1].gModeID));

  // The next start asks for the saved mode.
  speech_.script.selectFails.clear();
  ASSERT_TRUE(Start());
  // The criteria given to the latest Find hold the ID just saved, together with the product name.
  EXPECT_TRUE(speech_.lastCriteria().gModeID == speech_.script.modes[1].gModeID);
  EXPECT_STREQ(speech_.lastCriteria().szProductName, "Parlora 470");
  EXPECT_EQ(speech_.lastCriteria().wGender, 0);
}

TEST_F(DemoTest, SinkWithoutFrameFails) {
  ASSERT_TRUE(Start());
  CTtsNotifySink* sink = app_.sink();
  ASSERT_NE(sink, nullptr);
  void* unknown = nullptr;
  EXPECT_EQ(sink->QueryInterface(IID_ITTSNotifySinkA, &unknown), S_OK);
  // unknown is still set from the query before, so the null check shows that a refused query
  // clears its output.
  EXPECT_EQ(sink->QueryInterface(IID_ITTSCentralA, &unknown), E_NOINTERFACE);
  EXPECT_EQ(unknown, nullptr);
  EXPECT_EQ(sink->AudioStart(0), S_OK);
  {
    FakeFrame other;
    CDemoApp app(speech_);
    // On the heap so that it can be destroyed before the app, the reverse of the usual order. The
    // sink belongs to the app and outlives the frame, so it must notice that the frame is gone and
    // answer E_FAIL.
    auto* fs = new CFrameSpeech(app, other);
    ASSERT_TRUE(app.StartEngine());
    CTtsNotifySink* s = app.sink();
    delete fs;  // the frame goes first
    EXPECT_EQ(s->AudioStart(0), E_FAIL);
    EXPECT_EQ(s->AudioStop(0), E_FAIL);
    speech_.NotifyStart();  // reaches that sink: no frame, no crash
    Run();
  }
}

}  // namespace
