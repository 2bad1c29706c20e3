// The dialogs' logic without widgets: a fake view per dialog, scripted
// message box answers and file choices, and a fake engine.
#include <gtest/gtest.h>

#include <memory>

#include "base/text.h"
#include "fake_engine.h"
#include "fake_ui.h"
#include "lexbrowser.h"
#include "propsdlg.h"
#include "scratch.h"

namespace {

// Runs a dialog with a fake view that stays open for the test to drive.
template <class Dialog>
struct Opened {
  FakeDialogEngine engine;
  FakeUi ui;
  FakeView view;
  // Declared last and so destroyed first: the dialog holds pointers to the engine, services and
  // view above, which must still exist while its destructor runs.
  std::unique_ptr<Dialog> dialog;
  void Open(const char* title = nullptr) {
    dialog = std::make_unique<Dialog>(&engine, &ui, nullptr, title);
    // The view has to be attached before initialising, because that step fills the controls. The
    // dialog is not run modally, so it stays open until the test ends.
    dialog->Attach(&view);
    dialog->OnInitDialog();
  }
};

TEST(DialogTable, EightLiveNinthRefusedFreedSlotReused) {
  FakeDialogEngine engine;
  FakeUi ui;
  std::vector<std::unique_ptr<CTTSDialog>> live;
  // Eight dialogs fill the table. They are held by pointer so that a single one can be destroyed
  // later to free its slot.
  for (int i = 0; i < 8; ++i) live.push_back(std::make_unique<CAboutDlg>(&engine, &ui, nullptr, nullptr));
  for (const auto& d : live) EXPECT_TRUE(d->IsRegistered());
  EXPECT_EQ(CTTSDialog::LiveCount(), 8);

  CAboutDlg ninth(&engine, &ui, nullptr, nullptr);
  EXPECT_FALSE(ninth.IsRegistered());
  // The refusal comes before the services are asked to show anything, so the result is -1 and no
  // template number is recorded.
  EXPECT_EQ(ninth.DoModal(), -1);
  EXPECT_TRUE(ui.shown.empty()) << "a dialog outside the table is never shown";

  // Freeing a slot in the middle shows that a new dialog takes any free place, not just one at the
  // end.
  live[3].reset();
  CAboutDlg reused(&engine, &ui, nullptr, nullptr);
  EXPECT_TRUE(reused.IsRegistered());
  FakeView view;
  reused.Attach(&view);
  // The lookup goes from the view to its dialog and holds only between Attach and Detach.
  EXPECT_EQ(CTTSDialog::FromHandle(&view), &reused);
  reused.Detach();
  EXPECT_EQ(CTTSDialog::FromHandle(&view), nullptr);
  live.clear();
  // The ninth dialog still exists but has no slot, so the reused one alone is counted.
  EXPECT_EQ(CTTSDialog::LiveCount(), 1);
}

TEST(DialogTable, NestedDialogsEachLiveWhileShown) {
  FakeDialogEngine engine;
  FakeUi ui;
  // Browser -> (back in) properties -> About: the properties dialog opens
  // the browser and the About box as children.
  ui.scripts[103] = [](CTTSDialog& d, FakeView&) {
    // The two children run one after the other, each closed before the next opens, so the live
    // counts are 1, 2 and 2 and do not reach 3. Template 101 has no script and ends at once.
    d.OnCommand(1013, kNotifyClicked);
    d.OnCommand(1017, kNotifyClicked);
  };
  ui.scripts[104] = [](CTTSDialog& d, FakeView&) { d.OnCommand(IDOK, kNotifyClicked); };
  {
    CPropertiesDlg props(&engine, &ui, nullptr, "Props");
    // The script does not close the properties dialog itself, so the 1 comes from the fake
    // services ending it.
    EXPECT_EQ(props.DoModal(), 1);
  }
  EXPECT_EQ(ui.shown, (std::vector<int>{103, 101, 104}));
  EXPECT_EQ(ui.liveWhileShown, (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(CTTSDialog::LiveCount(), 0);
}

TEST(DialogFrame, CaptionReplacedOrKeptAndAboutTexts) {
  for (const char* title : {static_cast<const char*>("My caption"), static_cast<const char*>(nullptr)}) {
    Opened<CAboutDlg> about;
    about.Open(title);
    // A null title leaves the caption alone; the fake starts with an empty one, so it stays empty.
    EXPECT_EQ(about.view.caption, title ? title : "");
    EXPECT_EQ(about.view[1007].text, "Parlora 470");
    EXPECT_EQ(about.view[1024].text, "Version 2.2 (February 2002)");
    EXPECT_TRUE(about.view[1007].titleFont);
    about.dialog->OnDestroy();
    EXPECT_FALSE(about.view[1007].titleFont) << "the title font goes when the box closes";
    about.dialog->OnCommand(IDCANCEL, kNotifyClicked);
    EXPECT_EQ(about.view.result, 0);
  }
}

TEST(Properties, ScrollCodes) {
  struct Case {
    int code, position, thumb, expected;
  } cases[] = {{0, 50, 0, 49}, {1, 50, 0, 51},  {2, 50, 0, 40},  {3, 50, 0, 60}, {4, 50, 77, 77}, {5, 50, 12, 12},
               {6, 50, 0, 0},  {7, 50, 0, 100}, {8, 50, 90, 50}, {0, 0, 0, 0},   {3, 95, 0, 100}, {5, 50, 130, 100}};
  for (const auto& c : cases)
    EXPECT_EQ(CPropertiesDlg::ScrollPosition(c.code, c.position, c.thumb, 0, 100), c.expected) << "code " << c.code;
}

TEST(Properties, VolumeConversions) {
  struct {
    int32_t level;
    int percent;
  } shown[] = {{65535, 100}, {32768, 50}, {32767, 49}, {655, 0}, {static_cast<int32_t>(0x7FFF8000), 50}};
  for (const auto& c : shown) EXPECT_EQ(CPropertiesDlg::VolumePercent(c.level), c.percent) << c.level;
  // 50 percent of 65535 is rounded down to 32767, or 0x7FFF, and the same number goes into both
  // halves.
  EXPECT_EQ(CPropertiesDlg::VolumeLevel(50), 0x7FFF7FFFu);
  EXPECT_EQ(CPropertiesDlg::VolumeLevel(100), 0xFFFFFFFFu);
  EXPECT_EQ(CPropertiesDlg::VolumeLevel(0), 0u);
}

TEST(Properties, InitShowsTheEngine) {
  Opened<CPropertiesDlg> p;
  p.engine.mode = 1;
  p.engine.attributes[IDialogEngine::kTextFlags] = 8 | 0x80;  // pause switched off in the flags
  p.Open();
  auto& v = p.view;
  // The list is sorted by name, so a position is not a mode number: mode 0, "English (US) Male",
  // stands at position 2. The dialog has to translate between the two.
  EXPECT_EQ(v[1019].items, (std::vector<std::string>{"British Male", "Danish Female", "English (US) Male"}));
  EXPECT_EQ(v[1019].selected, 1);
  EXPECT_EQ(v[1015].items, (std::vector<std::string>{"Letter Mode", "Sentence Mode"}));
  EXPECT_EQ(v[1015].selected, 1);
  EXPECT_EQ(v[1010].slider, 50);
  EXPECT_EQ(v[1007].text, "50");
  EXPECT_EQ(v[1009].text, "30");
  EXPECT_EQ(v[1018].text, "60");
  // The level 32768 shown as a percentage.
  EXPECT_EQ(v[1020].text, "50");
  // The check mark follows the pause attribute, which is 1 here, and not the 0x80 bit in the text
  // flags.
  EXPECT_TRUE(v[1042].checked);
  EXPECT_EQ(v[1043].text, "#");
  EXPECT_EQ(v[1028].limit, 900);
  // There is no sample text yet, so Say is off, while Reset can be used from the start.
  EXPECT_FALSE(v[1016].enabled);
  EXPECT_TRUE(v[1022].enabled);
}

TEST(Properties, ReadingModeSelection) {
  struct {
    int32_t flags;
    const char* selected;
  } cases[] = {{8, "Sentence Mode"}, {1 | 8, "Letter Mode"}, {1, "Letter Mode"}, {0x88, "Sentence Mode"}, {0, nullptr}};
  for (const auto& c : cases) {
    Opened<CPropertiesDlg> p;
    p.engine.attributes[IDialogEngine::kTextFlags] = c.flags;
    p.Open();
    const int selected = p.view[1015].selected;
    if (c.selected)
      EXPECT_EQ(p.view[1015].items.at(static_cast<size_t>(selected)), c.selected) << c.flags;
    else
      EXPECT_EQ(selected, -1);
  }
  Opened<CPropertiesDlg> p;
  p.Open();
  p.view.Pick(*p.dialog, 1015, p.view.Find(1015, "Letter Mode"));
  EXPECT_EQ(p.engine.readingMode, 1);
  EXPECT_EQ(p.engine.notices.back(), std::make_pair(3, -1));
}

TEST(Properties, TrackbarsCallTheirSetterAndNotice) {
  struct {
    int slider, text;
    const char* call;
    // Expected values are one page, ten steps, above the engine's start: speed 60 gives 70. Volume
    // 50 gives 60 percent, which is 39321 or 0x9999, and 0x99999999 in both halves is 2576980377.
    std::pair<int, int> notice;
  } cases[] = {{1002, 1018, "SetAttribute 1 70", {5, 1}},
               {1003, 1020, "SetAttribute 3 2576980377", {5, 3}},
               {1010, 1007, "SetVoiceParameter 1 60", {6, 1}},
               {1011, 1008, "SetVoiceParameter 2 50", {6, 2}},
               {1012, 1009, "SetVoiceParameter 3 40", {6, 3}}};
  for (const auto& c : cases) {
    Opened<CPropertiesDlg> p;
    p.Open();
    // Read before scrolling, because the expected number is worked out from the position the
    // dialog set on opening.
    const int before = p.view[c.slider].slider;
    p.dialog->OnHScroll(c.slider, 3, 0);  // page right
    EXPECT_EQ(p.engine.log.back(), c.call);
    ASSERT_FALSE(p.engine.notices.empty());
    EXPECT_EQ(p.engine.notices.back(), c.notice);
    EXPECT_EQ(p.view[c.text].text, std::to_string(std::min(100, before + 10)));

    p.engine.refuseSettings = true;
    // The fake has no mouse, so the moved slider is written directly. Code 7 then asks for the
    // maximum, which the engine refuses.
    p.view[c.slider].slider = 5;  // the user moved it
    const std::string shown = p.view[c.text].text;
    const size_t notices = p.engine.notices.size();
    p.dialog->OnHScroll(c.slider, 7, 0);
    EXPECT_EQ(p.view[c.text].text, shown) << "a refused value keeps the old number";
    // The slider is not pushed back either, and the last check shows that a refused value sends no
    // notice.
    EXPECT_EQ(p.view[c.slider].slider, 5);
    EXPECT_EQ(p.engine.notices.size(), notices);
  }
}

TEST(Properties, VolumeAtFiftySetsBothChannels) {
  Opened<CPropertiesDlg> p;
  p.Open();
  // Code 5 takes the thumb position given with it, so 50 goes to the engine as it is.
  p.dialog->OnHScroll(1003, 5, 50);
  EXPECT_EQ(p.engine.log.back(), "SetAttribute 3 " + std::to_string(0x7FFF7FFFu));
}

TEST(Properties, RefusedModeChangeShowsMessageAndReselects) {
  Opened<CPropertiesDlg> p;
  p.Open();
  // Makes the engine refuse the mode. By then the list already stands on the new name, so the
  // dialog has to select the current mode again.
  p.engine.speaking = true;
  p.view.Pick(*p.dialog, 1019, p.view.Find(1019, "Danish Female"));
  EXPECT_EQ(p.engine.notices.front(), std::make_pair(1, -1)) << "the notice comes before the attempt";
  EXPECT_EQ(p.ui.LastMessage(), "Cannot switch language while processing is active");
  // Masking with 0xF0 leaves the icon part of the style, without the buttons.
  EXPECT_EQ(p.ui.messages.back().style & 0xF0, MB_ICONERROR);
  EXPECT_EQ(p.view[1019].items[static_cast<size_t>(p.view[1019].selected)], "English (US) Male");
}

TEST(Properties, ModeChangeAndResetReadEveryControlAgain) {
  Opened<CPropertiesDlg> p;
  p.Open();
  p.view.Pick(*p.dialog, 1019, p.view.Find(1019, "British Male"));
  ASSERT_EQ(p.engine.mode, 2);
  // The voice reset has to follow the mode change: the fake sets the pitch to 12 for mode 2, and
  // the later reset makes it 51, the number expected below.
  EXPECT_EQ(p.engine.log.back(), "ResetVoice");
  auto& v = p.view;
  EXPECT_EQ(v[1019].items[static_cast<size_t>(v[1019].selected)], "British Male");
  // The fake gives mode 2 a speed of 20 + 2, and the reset leaves it alone because speed has no
  // default yet.
  EXPECT_EQ(v[1018].text, "22") << "rate";
  EXPECT_EQ(v[1002].slider, 22);
  EXPECT_EQ(v[1020].text, "100") << "volume";
  EXPECT_FALSE(v[1042].checked) << "pause";
  EXPECT_EQ(v[1015].items[static_cast<size_t>(v[1015].selected)], "Letter Mode");
  EXPECT_EQ(v[1007].text, "51") << "pitch after the voice's reset";

  // With a default for the speed added, the Reset button visibly moves the number from 22 to 77.
  p.engine.defaults[IDialogEngine::kSpeed] = 77;
  p.dialog->OnCommand(1022, kNotifyClicked);
  EXPECT_EQ(v[1018].text, "77");
}

TEST(Properties, SampleTextEnablesSayAndSpeaksAtMost255) {
  Opened<CPropertiesDlg> p;
  p.Open();
  // 900 characters just fit the edit's limit, so the cut to 255 seen below is made on the way to
  // the engine and not by the control.
  p.view.Type(*p.dialog, 1028, std::string(900, 'a'));
  EXPECT_TRUE(p.view[1016].enabled);
  p.dialog->OnCommand(1016, kNotifyClicked);
  ASSERT_EQ(p.engine.spoken.size(), 1u);
  EXPECT_EQ(p.engine.spoken[0].size(), 255u);
  EXPECT_EQ(p.engine.log.back(), "Speak 1");
  p.view.Type(*p.dialog, 1028, "");
  EXPECT_FALSE(p.view[1016].enabled);

  // A failed Speak is reported both by a message and by a single beep.
  p.engine.speakResult = E_FAIL;
  p.view.Type(*p.dialog, 1028, "hello");
  p.dialog->OnCommand(1016, kNotifyClicked);
  EXPECT_EQ(p.ui.LastMessage(), "Failed to play sample test.");
  EXPECT_EQ(p.ui.beeps, 1);
}

TEST(Properties, PhoneticPrefixAndPause) {
  Opened<CPropertiesDlg> p;
  p.Open();
  // Four characters are typed and three are kept.
  p.view.Type(*p.dialog, 1043, "@@@@");
  EXPECT_EQ(p.engine.escape, "@@@");
  EXPECT_EQ(p.engine.notices.back(), std::make_pair(4, 1));
  p.view.Type(*p.dialog, 1043, "");
  EXPECT_EQ(p.engine.escape, "@@@") << "an emptied prefix changes nothing";

  // A real check box changes before its click is reported; the fake does not do this by itself, so
  // the mark is cleared by hand first.
  p.view[1042].checked = false;
  p.dialog->OnCommand(1042, kNotifyClicked);
  EXPECT_EQ(p.engine.log.back(), "SetAttribute 2 0");
  EXPECT_EQ(p.engine.notices.back(), std::make_pair(5, 2));
}

TEST(Properties, LexiconListFromTheLexiconFolder) {
  ScratchLexiconDir scratch;
  scratch.Write("b.ulx");
  scratch.Write("A.PLX");
  scratch.Write("notes.txt");
  // A folder with a lexicon's suffix must be left out of the list, as must a file with another
  // suffix; the suffix is matched whatever its case.
  std::filesystem::create_directories(scratch.Dir() + "dir.ulx");
  Opened<CPropertiesDlg> p;
  p.Open();
  auto& list = p.view[1034];
  EXPECT_EQ(list.items, (std::vector<std::string>{"<none>", "A.PLX", "b.ulx"}));
  EXPECT_EQ(list.selected, 0);

  p.view.Pick(*p.dialog, 1034, 2);
  EXPECT_EQ(p.engine.log.back(), "LoadLexicon " + scratch.Dir() + "b.ulx");
  p.view.Pick(*p.dialog, 1034, 0);
  EXPECT_EQ(p.engine.log.back(), "UnloadLexicon");
  p.engine.failLoad = true;
  p.view.Pick(*p.dialog, 1034, 1);
  EXPECT_EQ(p.ui.LastMessage(), "Error loading the lexicon file.");
  EXPECT_EQ(list.selected, 1) << "the list keeps the chosen name";
}

TEST(Properties, CurrentLexiconSelectedByItsExactPath) {
  ScratchLexiconDir scratch;
  scratch.Write("Words.ulx");
  // The two names differ only in case, so a comparison ignoring case could select the wrong file.
  // This needs a file system that tells them apart.
  scratch.Write("words.ulx");
  const std::string outside = scratch.Root() + "elsewhere.ulx";
  std::ofstream(outside) << "ULEX 1\n";
  struct {
    std::string current;
    std::string selected;
  } cases[] = {{scratch.Dir() + "words.ulx", "words.ulx"},
               {scratch.Dir() + "Words.ulx", "Words.ulx"},
               {outside, outside},
               {"", "<none>"}};
  for (const auto& c : cases) {
    Opened<CPropertiesDlg> p;
    p.engine.lexicon = !c.current.empty();
    p.engine.lexiconPath = c.current;
    p.Open();
    auto& list = p.view[1034];
    ASSERT_GE(list.selected, 0);
    EXPECT_EQ(list.items[static_cast<size_t>(list.selected)], c.selected);
    // Picking the selected item again makes the dialog ask for a load, and the log then shows
    // which full path the item stands for.
    p.view.Pick(*p.dialog, 1034, list.selected);
    if (!c.current.empty()) {
      EXPECT_EQ(p.engine.log.back(), "LoadLexicon " + c.current);
    }
  }
}

TEST(Properties, NoLexiconFolderLeavesTheListEmpty) {
  ScratchLexiconDir scratch(false);
  Opened<CPropertiesDlg> p;
  p.engine.lexicon = true;
  p.engine.lexiconPath = "/x/a.ulx";
  p.Open();
  EXPECT_TRUE(p.view[1034].items.empty());
}

TEST(Dialogs, WithoutAnEngineTheyRefuseToOpen) {
  FakeUi ui;
  CPropertiesDlg props(nullptr, &ui, nullptr, "T");
  EXPECT_EQ(props.DoModal(), 0);
  EXPECT_EQ(ui.LastMessage(), "Cannot connect to the Engine object");
  CLexiconBrowserDlg browser(nullptr, &ui, nullptr, "T");
  EXPECT_EQ(browser.DoModal(), 0);
  EXPECT_EQ(ui.LastMessage(), "Cannot connect to the Engine object!");
  EXPECT_EQ(ui.beeps, 2);
  // Both templates are recorded because the refusal happens during initialising, after the run has
  // begun. That is also why the result is 0, and not the -1 of a dialog without a place in the
  // table.
  EXPECT_EQ(ui.shown, (std::vector<int>{103, 104}));
}

// ---- the lexicon browser ----

struct Browser : Opened<CLexiconBrowserDlg> {
  Browser(bool withLexicon = true) {
    if (withLexicon) {
      // The lexicon is put straight into the engine before opening: initialising reads it, no file
      // is needed, and the call log has no load in it.
      engine.lexicon = true;
      engine.lexiconPath = "/lex/user.ulx";
      engine.entries = {{"hello", "h@loU"}, {"world", "w3rld"}, {"apple", "{p@l"}};
    }
    Open("Browser");
  }
  CLexiconBrowserDlg& d() { return *dialog; }
  void Click(int id) { d().OnCommand(id, kNotifyClicked); }
  void Select(const std::string& word) { view.Pick(d(), 1003, view.Find(1003, word)); }
};

TEST(LexiconBrowser, EnableRules) {
  struct Expect {
    int id;
    bool enabled;
  };
  {
    Browser b(false);
    EXPECT_TRUE(b.view[1003].items.empty());
    EXPECT_EQ(b.view[1004].text, "<none>");
    // Without a lexicon a file can still be created or opened, but there is nothing to save and no
    // entry to add or edit.
    for (auto [id, on] : {Expect{1022, false}, {1008, true}, {1020, true}, {1021, false}, {1023, false}})
      EXPECT_EQ(b.view[id].enabled, on) << id;
  }
  Browser b;
  EXPECT_EQ(b.view[1003].items, (std::vector<std::string>{"apple", "hello", "world"}));
  EXPECT_EQ(b.view[1004].text, "user.ulx");
  EXPECT_EQ(b.view[1005].text, "English (US) Male");
  // With a lexicon but no selected entry, only New Entry of these is on.
  for (auto [id, on] : {Expect{1022, true}, {1023, false}, {1024, false}, {1025, false}, {1018, false}, {5, false}})
    EXPECT_EQ(b.view[id].enabled, on) << id;
  EXPECT_TRUE(b.view[1026].readOnly);

  b.Select("hello");
  EXPECT_EQ(b.view[1026].text, "hello");
  EXPECT_EQ(b.view[1027].text, "h@loU");
  for (auto [id, on] : {Expect{1023, true}, {1024, true}, {1025, true}, {1018, false}})
    EXPECT_EQ(b.view[id].enabled, on) << id;

  b.Click(1023);  // Edit Entry
  EXPECT_TRUE(b.d().Editing());
  EXPECT_EQ(b.view.focus, 1027);
  EXPECT_FALSE(b.view[1027].readOnly);
  EXPECT_TRUE(b.view[1028].readOnly);
  // Editing has begun but nothing has changed, so Save stays off. Copy and speaking the suggestion
  // are off as well, because the suggestion field is still empty.
  for (auto [id, on] : {Expect{1018, false}, {1016, true}, {5, true}, {1017, false}, {6, false}})
    EXPECT_EQ(b.view[id].enabled, on) << id;
  b.view.Type(b.d(), 1027, "h@'loU");
  EXPECT_TRUE(b.d().EntryModified());
  for (auto [id, on] : {Expect{1018, true}, {1019, true}}) EXPECT_EQ(b.view[id].enabled, on) << id;

  // The mark is set behind the dialog's back, so the controls have to be brought up to date by
  // hand.
  b.engine.modified = true;
  b.d().UpdateControls();
  EXPECT_TRUE(b.view[1021].enabled) << "Save File with a modified lexicon";
}

TEST(LexiconBrowser, FocusSelectsAllOnlyWhileEditing) {
  Browser b;
  b.Select("hello");
  b.d().OnCommand(1026, kNotifySetFocus);
  // While an entry is merely shown, moving into the field must not select its text; the same
  // notice after Edit Entry does.
  EXPECT_EQ(b.view[1026].selectAll, 0);
  b.Click(1023);
  b.d().OnCommand(1026, kNotifySetFocus);
  b.d().OnCommand(1028, kNotifySetFocus);
  EXPECT_EQ(b.view[1026].selectAll, 1);
  EXPECT_EQ(b.view[1028].selectAll, 1);
}

TEST(LexiconBrowser, SaveEntryRefusals) {
  struct Case {
    std::string name, translation;
    std::deque<int> answers;
    std::string message;
    int focus;
    bool saved;
  } cases[] = {
      {"", "x", {}, "The edited entry does not have a name.\n\nGive it a name of at least one character.", 1026, false},
      {"two words",
       "x",
       {},
       "The name of an entry is one word: it cannot hold spaces, tabs or line breaks.",
       1026,
       false},
      {"tab\tname",
       "x",
       {},
       "The name of an entry is one word: it cannot hold spaces, tabs or line breaks.",
       1026,
       false},
      {"word", "a\nb", {}, "The translation must be on one line.", 1027, false},
      {"word",
       "",
       {IDNO},
       "This entry will be translated to nothing (it has an empty translation string).\n\nIs this correct?",
       1027,
       false},
      {"word", "", {IDYES}, "", 0, true},
      {"word", "w3rd", {}, "", 0, true},
  };
  for (const auto& c : cases) {
    Browser b;
    b.Click(1022);  // New Entry
    EXPECT_EQ(b.view.focus, 1026);
    b.view.Type(b.d(), 1026, c.name);
    b.view.Type(b.d(), 1027, c.translation);
    b.ui.answers = c.answers;
    // New Entry has already put the focus on the name field; clearing it makes sure that the focus
    // checked below was set by the save.
    b.view.focus = 0;
    b.Click(1018);  // Save
    EXPECT_EQ(b.engine.entries.count(c.name) == 1, c.saved) << c.name;
    if (!c.message.empty()) {
      // The first message is compared, so a later one could not hide a wrong refusal.
      EXPECT_EQ(b.ui.messages.at(0).text, c.message);
    }
    if (c.saved) {
      EXPECT_EQ(b.view[1003].items[static_cast<size_t>(b.view[1003].selected)], c.name);
      EXPECT_FALSE(b.d().EntryModified());
      EXPECT_EQ(b.view.focus, 1003);
    } else {
      EXPECT_EQ(b.view.focus, c.focus);
      // After a refusal the typed text still counts as unsaved, so the user can correct it and try
      // again.
      EXPECT_TRUE(b.d().EntryModified());
    }
  }
}

TEST(LexiconBrowser, TranslationTakesAtMost255) {
  Browser b;
  b.Select("hello");
  EXPECT_EQ(b.view[1027].limit, 255);
  // Copied from a long transcription past the edit's limit.
  b.Click(1023);
  // The fake view would cut the text to 255 characters itself. Lifting the limit lets 300 through,
  // so the check made while saving has to catch them.
  b.view[1027].limit = -1;
  b.view.Type(b.d(), 1027, std::string(300, 'a'));
  b.Click(1018);
  EXPECT_EQ(b.ui.LastMessage(), "The translation is longer than 255 characters.");
  EXPECT_EQ(b.engine.entries["hello"], "h@loU");
}

TEST(LexiconBrowser, RenamedEntryIsAddedAndCaseTiesSelectTheFirst) {
  Browser b;
  b.engine.entries["Hello"] = "x";
  // The entry was added directly to the engine, so the list must be filled again before it shows.
  b.d().FillEntryList();
  b.Select("hello");
  b.Click(1023);
  // Saving under a changed name creates a second entry and does not rename the first, so three
  // spellings exist afterwards.
  b.view.Type(b.d(), 1026, "HELLO");
  b.Click(1018);
  EXPECT_EQ(b.engine.entries.count("hello"), 1u) << "the old word stays";
  EXPECT_EQ(b.engine.entries.count("HELLO"), 1u);
  // Equal ignoring case: the first in the list's order is selected.
  const auto& items = b.view[1003].items;
  const int selected = b.view[1003].selected;
  EXPECT_EQ(Cp1252CompareNoCase(items[static_cast<size_t>(selected)], "hello"), 0);
  // No earlier item may match as well; together with the check above this makes the selected item
  // the first of the tied ones.
  for (int i = 0; i < selected; ++i) EXPECT_NE(Cp1252CompareNoCase(items[static_cast<size_t>(i)], "hello"), 0);

  b.engine.failCreateEntry = true;
  b.Click(1023);
  b.view.Type(b.d(), 1027, "y");
  b.Click(1018);
  EXPECT_EQ(b.ui.LastMessage(), "Failed to save current edited entry.");
}

TEST(LexiconBrowser, YesToSavingShowsTheClickedEntry) {
  Browser b;
  b.Select("hello");
  b.Click(1023);
  b.view.Type(b.d(), 1027, "changed");
  b.ui.answers = {IDYES};
  // The list already stands on "world" when the question about "hello" appears. Saving fills the
  // list again, so the dialog has to remember the clicked word to end up on it.
  b.Select("world");
  EXPECT_EQ(b.engine.entries["hello"], "changed");
  EXPECT_EQ(b.view[1026].text, "world");
  EXPECT_EQ(b.view[1027].text, "w3rld");
  EXPECT_EQ(b.view[1003].items[static_cast<size_t>(b.view[1003].selected)], "world");
  EXPECT_FALSE(b.d().Editing());

  // Cancel keeps the edits and the list's new selection.
  b.Click(1023);
  b.view.Type(b.d(), 1027, "again");
  b.ui.answers = {IDCANCEL};
  // After Cancel the fields still hold the edited "world" while the list stands on "apple", so the
  // list's selection does not name the entry being edited.
  b.Select("apple");
  EXPECT_EQ(b.view[1027].text, "again");
  EXPECT_TRUE(b.d().EntryModified());
  // No drops the change.
  b.ui.answers = {IDNO};
  b.Select("hello");
  EXPECT_EQ(b.engine.entries["world"], "w3rld");
  // "hello" shows the translation saved by the earlier Yes, while "world" kept its old one.
  EXPECT_EQ(b.view[1027].text, "changed");
}

TEST(LexiconBrowser, DeleteEntryFlows) {
  {
    Browser b;
    b.Select("hello");
    b.ui.answers = {IDCANCEL};
    b.Click(1024);
    EXPECT_EQ(b.engine.entries.count("hello"), 1u);
    // The second button, Cancel, is the default, so pressing Enter by reflex deletes nothing.
    EXPECT_EQ(b.ui.messages.back().style, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    // The scripted answer is used up, so the fake answers OK this time and the entry goes.
    b.Click(1024);
    EXPECT_EQ(b.engine.entries.count("hello"), 0u);
    EXPECT_EQ(b.view[1003].items.size(), 2u);
    EXPECT_EQ(b.view[1026].text, "");
  }
  {
    Browser b;
    b.Click(1022);
    b.view.Type(b.d(), 1026, "fresh");
    // A new entry exists only in the fields until it is saved, so Delete just clears them and
    // leaves new-entry mode.
    b.Click(1024);
    EXPECT_EQ(b.view[1026].text, "");
    EXPECT_FALSE(b.d().NewEntry());
    EXPECT_EQ(b.engine.entries.size(), 3u) << "a never saved entry changes nothing";
  }
  {
    Browser b;
    b.Click(1024);  // nothing selected
    EXPECT_EQ(b.engine.entries.size(), 3u);
  }
}

TEST(LexiconBrowser, SuggestAndCopy) {
  Browser b;
  b.Select("hello");
  b.Click(1023);
  b.Click(5);
  // The suggestion is put between two copies of the engine's escape text, here "#", which marks it
  // as phonetic.
  EXPECT_EQ(b.view[1028].text, "#h@'loU#");
  EXPECT_TRUE(b.view[6].enabled);
  b.engine.translateFails = true;
  // A text the engine did not produce shows that a failed translation leaves the field as it was.
  b.view[1028].text = "kept";
  b.Click(5);
  EXPECT_EQ(b.view[1028].text, "kept");
  b.Click(6);
  EXPECT_EQ(b.view[1027].text, "kept");
  EXPECT_TRUE(b.d().EntryModified());
  EXPECT_EQ(b.view.focus, 1027);
  b.Click(1017);
  EXPECT_EQ(b.engine.spoken.back(), "kept");
  // The browser speaks with flags 0, where the sample text in the properties dialog uses 1.
  EXPECT_EQ(b.engine.log.back(), "Speak 0");
}

TEST(LexiconBrowser, DiscardReturnsToTheFirstEntry) {
  Browser b;
  b.Select("world");
  b.Click(1023);
  b.view.Type(b.d(), 1027, "x");
  b.Click(1019);
  // Discarding does not return to "world", the entry that was being edited, but to the top of the
  // list.
  EXPECT_EQ(b.view[1003].selected, 0);
  EXPECT_EQ(b.view[1026].text, "apple");
  EXPECT_FALSE(b.d().Editing());
  EXPECT_EQ(b.engine.entries["world"], "w3rld");
}

TEST(LexiconBrowser, QuerySaveLexicon) {
  struct Case {
    bool lexicon, modified, entryEdited;
    std::deque<int> answers;
    bool failSave;
    // 1 means the caller may go on, 0 that it must stay. A failed save gives 0 like Cancel, so
    // unsaved changes are not lost by leaving.
    int result;
    int saves;
  } cases[] = {
      {false, true, false, {}, false, 1, 0},         // no lexicon
      {true, false, false, {}, false, 1, 0},         // nothing changed
      {true, true, false, {IDCANCEL}, false, 0, 0},  // stay
      {true, true, false, {IDNO}, false, 1, 0},      // leave, edits stay in memory
      {true, true, false, {IDYES}, false, 1, 1},     // saved
      {true, false, true, {IDYES}, false, 1, 1},     // the entry saved first, then the file
      {true, true, false, {IDYES}, true, 0, 0},      // the file cannot be written
  };
  for (const auto& c : cases) {
    Browser b(c.lexicon);
    b.engine.modified = c.modified;
    // The edit goes through the dialog's own controls, because the unsaved entry is known to the
    // dialog and not yet to the engine.
    if (c.entryEdited) {
      b.Select("hello");
      b.Click(1023);
      b.view.Type(b.d(), 1027, "edited");
    }
    b.ui.answers = c.answers;
    b.engine.failSave = c.failSave;
    EXPECT_EQ(b.d().QuerySaveLexicon(), c.result);
    EXPECT_EQ(b.engine.saves, c.saves);
    if (c.entryEdited) {
      EXPECT_EQ(b.engine.entries["hello"], "edited");
    }
    if (c.failSave) {
      EXPECT_EQ(b.ui.LastMessage(), "Failed to save lexicon.");
    }
  }
}

TEST(LexiconBrowser, CloseEscAndCloseBoxAskAboutUnsavedLexicon) {
  // Both ways of closing must ask the same question. They differ only in the result once the
  // dialog does end: 1 for IDOK and 0 for IDCANCEL.
  for (int id : {IDOK, IDCANCEL}) {
    Browser b;
    b.engine.modified = true;
    b.ui.answers = {IDCANCEL};
    b.d().OnCommand(id, kNotifyClicked);
    // Cancel leaves the browser open, so the same dialog can be closed again below with No.
    EXPECT_FALSE(b.view.ended) << id;
    EXPECT_EQ(b.ui.LastMessage(), "Current lexicon has been edited in memory.\n\nDo you want to save changes to disk?");
    b.ui.answers = {IDNO};
    b.d().OnCommand(id, kNotifyClicked);
    EXPECT_TRUE(b.view.ended);
    EXPECT_EQ(b.view.result, id == IDOK ? 1 : 0);
  }
}

TEST(LexiconFiles, ChooserSettings) {
  ScratchLexiconDir scratch;
  Browser b;
  // Two cancelled choices, one per button, so just the settings passed to the chooser are looked
  // at and no file is touched.
  b.ui.files = {std::nullopt, std::nullopt};
  b.Click(1020);
  b.Click(1008);
  ASSERT_EQ(b.ui.choices.size(), 2u);
  EXPECT_EQ(b.ui.choices[0].title, "Open Lexicon");
  EXPECT_TRUE(b.ui.choices[0].open);
  EXPECT_EQ(b.ui.choices[1].title, "Create Lexicon");
  EXPECT_FALSE(b.ui.choices[1].open);
  for (const auto& choice : b.ui.choices) {
    EXPECT_EQ(choice.filter, "Parlora User Lexicon (*.ulx *.plx)");
    EXPECT_EQ(choice.suffix, "ulx");
    // The chooser starts in the folder named by the machine store, not in that of the loaded
    // lexicon, "/lex/".
    EXPECT_EQ(choice.directory, scratch.Dir());
  }
  EXPECT_TRUE(b.ui.messages.empty()) << "cancelling shows nothing";
  EXPECT_EQ(b.engine.lexiconPath, "/lex/user.ulx");
}

TEST(LexiconFiles, Commands) {
  ScratchLexiconDir scratch;
  const std::string existing = scratch.Write("old.ulx", "ULEX 1\nfoo fu\nbar ba\n");
  {
    // New File over an existing file: only the header line is left.
    Browser b;
    b.ui.files = {existing};
    b.Click(1008);
    EXPECT_EQ(b.engine.lexiconPath, existing);
    std::ifstream in(existing);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    // The old entries are gone from the disk at once, without a Save File.
    EXPECT_EQ(all, "ULEX 1\n");
    EXPECT_TRUE(b.view[1003].items.empty());
    EXPECT_EQ(b.view[1004].text, "old.ulx");
  }
  {
    Browser b;
    b.engine.failCreate = true;
    b.ui.files = {scratch.Dir() + "new.ulx"};
    b.Click(1008);
    EXPECT_EQ(b.ui.LastMessage(), "Failed to create lexicon.");
    EXPECT_EQ(b.ui.messages.back().style & 0xF0, MB_ICONWARNING);
  }
  {
    // An unreadable file keeps the previous lexicon.
    Browser b;
    // This name was not written to the folder, so the engine's load fails on opening the file.
    b.ui.files = {scratch.Dir() + "missing.ulx"};
    b.Click(1020);
    EXPECT_EQ(b.ui.LastMessage(), "Error loading the lexicon file.");
    EXPECT_EQ(b.ui.beeps, 0);
    EXPECT_EQ(b.engine.lexiconPath, "/lex/user.ulx");
  }
  {
    // No to saving, then another file.
    Browser b;
    b.engine.modified = true;
    const std::string other = scratch.Write("other.ulx", "ULEX 1\nfoo fu\nbar ba\n");
    b.ui.answers = {IDNO};
    b.ui.files = {other};
    // An entry is shown before the switch, so the empty field checked below proves that the old
    // word was cleared along with its list.
    b.Select("hello");
    b.Click(1020);
    EXPECT_EQ(b.engine.lexiconPath, other);
    EXPECT_EQ(b.view[1003].items, (std::vector<std::string>{"bar", "foo"}));
    EXPECT_EQ(b.view[1026].text, "");
    // No leads on to the other file without a save, so the changes to the first lexicon are
    // dropped.
    EXPECT_EQ(b.engine.saves, 0);
  }
  {
    // Save File: the edited entry is offered first.
    Browser b;
    b.Select("hello");
    b.Click(1023);
    b.view.Type(b.d(), 1027, "edited");
    // No answer is scripted, so the fake says Yes to the question about the entry, and the file is
    // saved after it.
    b.Click(1021);
    EXPECT_EQ(b.engine.entries["hello"], "edited");
    EXPECT_EQ(b.engine.saves, 1);
    b.engine.failSave = true;
    // The successful save cleared the mark, so it is set again to give the failing save something
    // to write.
    b.engine.modified = true;
    b.Click(1021);
    EXPECT_EQ(b.ui.LastMessage(), "Failed to save lexicon.");
  }
  {
    Browser b(false);
    b.Click(1021);
    EXPECT_TRUE(b.ui.messages.empty()) << "Save File without a lexicon does nothing";
    // An empty log shows that the engine was not even asked to save.
    EXPECT_EQ(b.engine.log.size(), 0u);
  }
}

}  // namespace
