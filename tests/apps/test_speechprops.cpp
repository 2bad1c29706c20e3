// The demo's Speech Properties dialog on Qt's offscreen platform with the
// speech fakes: the slider's step rule, property access, what opening and
// the user's actions write, the example texts of Play, and stopping.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "apps_fixture.h"
#include "common/enginetext.h"
#include "demo/demoengine.h"
#include "demo/speechprops.h"
#include "demo_noframe.h"
#include "offscreen_app.h"

// The leak checker finds this function by its plain C name. The line it returns hides reports from
// the font library, which keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

QApplication* App() { return OffscreenApp("apps_props_qt_tests"); }

// The members depend on each other in order of declaration: frameSpeech_ refers to app_ and
// frame_, so it is built after them and destroyed before them. app_ in turn uses speech_, which
// the base class has already constructed.
class SpeechProps : public AppsTest {
 protected:
  void SetUp() override { App(); }

  // Starts the demo's engine half on the fakes, the first mode's language
  // being the given one.
  FakeEngine* Start(LANGID language = 0x0409) {
    // The language goes into the script before the engine starts, so that the started engine has
    // it in its mode.
    speech_.script.modes[0].language.LanguageID = language;
    EXPECT_TRUE(app_.StartEngine());
    // Empties the log of the calls made by starting, so that a test sees only what it caused
    // itself.
    speech_.clearLog();
    return speech_.engine();
  }
  // The dialog reaches its surroundings through three callbacks: stop speech, ask whether text is
  // tagged, and show a message. They capture the fixture, so tagged_ is read at the moment of the
  // call and a test may change it after building the dialog. Messages are collected as "caption:
  // text" and no box is opened that would wait for a user.
  CSpeechPropertiesDlg::Frame Frame() {
    return {[this] { frameSpeech_.OnStop(); }, [this] { return tagged_; },
            [this](const QString& caption, const QString& text) { messages_.append(caption + ": " + text); }};
  }
  // The log lines that write a property.
  std::vector<std::string> Writes() const {
    std::vector<std::string> writes;
    for (const std::string& line : speech_.log()) {
      // The match is case-sensitive and includes the space. "AttributeSet 1 60" is found, while
      // "AudioReset m1" is not, because its "set" is in lower case.
      if (line.find("Set ") != std::string::npos) writes.push_back(line);
    }
    return writes;
  }

  NoFrame frame_;
  CDemoApp app_{speech_};
  CFrameSpeech frameSpeech_{app_, frame_};
  bool tagged_ = false;
  QStringList messages_;
};

using Lines = std::vector<std::string>;

// A page code moves by 10 and a line code by 1, the thumb codes take the given position, and the
// end codes go to the minimum or maximum. EndScroll keeps the current value and ignores the given
// one, so 37 stays 37 although 80 is passed.
TEST(SpeechPropsRules, SliderStep) {
  struct Case {
    SliderCode code;
    long current, given, minimum, maximum, expected;
  };
  // Each result is held within the range: a page right from 95 would be 105 and becomes 100, and a
  // thumb position of -4 becomes 0. This applies to EndScroll as well, where a current value of 5
  // below a minimum of 20 becomes 20.
  const Case cases[] = {
      {SliderCode::PageRight, 95, 0, 0, 100, 100},  {SliderCode::PageRight, 40, 0, 0, 100, 50},
      {SliderCode::PageLeft, 5, 0, 0, 100, 0},      {SliderCode::LineLeft, 0, 0, 0, 100, 0},
      {SliderCode::LineLeft, 30, 0, 0, 100, 29},    {SliderCode::LineRight, 100, 0, 0, 100, 100},
      {SliderCode::ThumbTrack, 10, 73, 0, 100, 73}, {SliderCode::ThumbPosition, 10, 140, 0, 100, 100},
      {SliderCode::ThumbTrack, 10, -4, 0, 100, 0},  {SliderCode::LeftEnd, 60, 0, 20, 100, 20},
      {SliderCode::RightEnd, 60, 0, 20, 90, 90},    {SliderCode::EndScroll, 37, 80, 0, 100, 37},
      {SliderCode::EndScroll, 5, 0, 20, 90, 20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SliderStep(c.code, c.current, c.given, c.minimum, c.maximum), c.expected)
        << static_cast<int>(c.code) << " at " << c.current;
  }
}

TEST(SpeechPropsRules, TablesAndExampleLookup) {
  App();
  const uint32_t tabs[] = {kPropReadingMode, kPropRate, kPropPause, kPropVolume, kPropPitch, kPropDynamics};
  for (int tab = 0; tab < 6; ++tab) EXPECT_EQ(PropertyIdOfTab(tab), tabs[tab]) << tab;
  // Property id 0 means that there is no such tab, just below the first and just past the last.
  EXPECT_EQ(PropertyIdOfTab(-1), 0u);
  EXPECT_EQ(PropertyIdOfTab(6), 0u);
  for (const PropertyRow& row : SpeechPropertyRows()) {
    EXPECT_NE(SpeechPropertyString(row.nameId), nullptr) << row.nameId;
    EXPECT_NE(SpeechPropertyString(row.descriptionId), nullptr) << row.descriptionId;
    EXPECT_FALSE(SpeechPropertyPicture(row.bitmapId).isNull()) << row.bitmapId;
    // A slider row must hold exactly two values. Rows of the other kinds are not held to a number
    // here.
    if (row.kind == kPropertySlider) {
      EXPECT_EQ(row.values.size(), 2u) << row.nameId;
    }
  }
  EXPECT_TRUE(SpeechPropertyPicture(128).isNull());

  struct Case {
    LANGID language;
    uint32_t id;
  };
  // The lookup goes by the whole language id, with no fallback from a sublanguage to its primary
  // language or back. 0x0007 has a text but 0x0407, the same primary language with a sublanguage,
  // has none. For English it is the other way round: 0x0409 and 0x0809 each have their own text
  // and the bare 0x0009 has none.
  const Case cases[] = {{0x0407, 0},     {0x0007, 61347}, {0x0409, 61344}, {0x0809, 61345}, {0x0009, 0},
                        {0x0006, 61354}, {0x0406, 0},     {0x001D, 61351}, {0x0013, 61355}};
  for (const Case& c : cases) {
    EXPECT_EQ(ExampleTextId(c.language), c.id) << std::hex << c.language;
    if (c.id != 0) {
      EXPECT_NE(ExampleText(c.id), nullptr) << c.id;
    }
  }
  // Wrapped in strings so that the characters are compared and not the two pointers.
  EXPECT_NE(std::u16string(ExampleText(61344)), std::u16string(ExampleText(61345)));
  // Every example lies in the system code page; the Danish one holds a
  // word of phonetic input.
  for (uint32_t id = 61344; id <= 61355; ++id) {
    size_t replaced = 0;
    EngineText(ExampleText(id), &replaced);
    EXPECT_EQ(replaced, 0u) << id;
  }
  EXPECT_NE(EngineText(ExampleText(61354)).find("#h u : q s#"), std::string::npos);
}

TEST_F(SpeechProps, PropertyAccessOnTheFake) {
  FakeEngine* engine = Start();
  ASSERT_NE(engine, nullptr);
  ITTSPrlAttributes2A* attributes = nullptr;
  ASSERT_EQ(engine->QueryInterface(IID_ITTSPrlAttributes2A, reinterpret_cast<void**>(&attributes)), S_OK);
  // Distinct values for rate and aspiration, so that the table below shows which slot of the fake
  // each property reads.
  engine->attribute[1] = 42;
  engine->voice[3] = 7;

  struct Case {
    uint32_t id;
    DWORD shown;
    DWORD written;
    const char* line;  // the call a write makes, null: none
  };
  // The cases run in order on one engine, so earlier writes count: the second pause row still
  // shows 1 because the first one wrote 1. Pause is stored as a flag, so a written 7 reaches the
  // engine as 1. The voice property and the unknown id 4711 read as 0, and writing them is refused
  // without any call.
  const Case cases[] = {
      {kPropReadingMode, 3, 1, "ReadingModeSet 1"},
      {kPropRate, 42, 60, "AttributeSet 1 60"},
      {kPropPause, 1, 7, "AttributeSet 2 1"},
      {kPropPause, 1, 0, "AttributeSet 2 0"},
      {kPropVolume, 100, 55, "AttributeSet 3 55"},
      {kPropPitch, 50, 64, "VoiceParameterSet 1 64"},
      {kPropDynamics, 26, 80, "VoiceParameterSet 2 80"},
      {kPropAspiration, 7, 3, "VoiceParameterSet 3 3"},
      {kPropVoice, 0, 1, nullptr},
      {4711, 0, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(GetSpeechProperty(attributes, c.id), c.shown);
    // Cleared between the read and the write, so the log compared below holds only what
    // SetSpeechProperty did.
    speech_.clearLog();
    EXPECT_EQ(SetSpeechProperty(attributes, c.id, c.written), c.line != nullptr);
    EXPECT_EQ(Writes(), c.line != nullptr ? Lines{c.line} : Lines{});
    // Nothing without the interface.
    EXPECT_EQ(GetSpeechProperty(nullptr, c.id), 0u);
    EXPECT_FALSE(SetSpeechProperty(nullptr, c.id, c.written));
  }
  // Word mode can be read but not offered; a refused or failing call
  // answers 0 or failure.
  engine->readingMode = 2;
  EXPECT_EQ(GetSpeechProperty(attributes, kPropReadingMode), 2u);
  // The engine holds mode 2 and the read reports it, but the same number is refused as a new
  // value.
  EXPECT_FALSE(SetSpeechProperty(attributes, kPropReadingMode, 2));
  speech_.script.engine["AttributeGet"] = E_FAIL;
  speech_.script.engine["VoiceParameterSet"] = E_FAIL;
  // The table has set the rate to 60 by now, so the 0 comes from the failed call and not from the
  // engine's value.
  EXPECT_EQ(GetSpeechProperty(attributes, kPropRate), 0u);
  EXPECT_FALSE(SetSpeechProperty(attributes, kPropPitch, 10));
  // Still the 64 written in the table: the failed write of 10 changed nothing.
  EXPECT_EQ(engine->voice[1], 64u);
  // Gives back the reference that QueryInterface added.
  attributes->Release();
}

TEST_F(SpeechProps, OpeningAndTabChangesShowValuesAndWriteNothing) {
  FakeEngine* engine = Start();
  // Set before the dialog is built, and different from one another, so a tab that showed another
  // tab's property would be noticed.
  engine->attribute[1] = 35;
  engine->attribute[2] = 0;
  engine->voice[2] = 61;
  CSpeechPropertiesDlg dialog(engine, Frame(), nullptr);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Speech Properties");
  QTabBar* tabs = Child<QTabBar>(dialog, kPropTabs);
  QListWidget* list = Child<QListWidget>(dialog, kPropList);
  QSlider* slider = Child<QSlider>(dialog, kPropSlider);
  QCheckBox* check = Child<QCheckBox>(dialog, kPropCheck);
  QLabel* value = Child<QLabel>(dialog, kPropValue);
  ASSERT_EQ(tabs->count(), 6);
  EXPECT_EQ(tabs->tabText(0), "Reading Mode");
  EXPECT_EQ(tabs->tabText(5), "Dynamics");
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(dialog.currentTab(), 0);
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), "Letter (spell) mode");
  EXPECT_EQ(list->item(1)->text(), "Sentence mode");
  // Asserted before front(), which needs at least one element. The selected row comes from the
  // reading mode: mode 3 is row 1 of the list and mode 1 is row 0, so the row number is not the
  // mode number.
  ASSERT_EQ(list->selectedItems().size(), 1);
  EXPECT_EQ(list->selectedItems().front()->text(), "Sentence mode");
  // isVisible is true only when the parents are shown too, hence the show() above. Just one of
  // list, slider and check box is visible at a time.
  EXPECT_TRUE(list->isVisible());
  EXPECT_FALSE(slider->isVisible());
  EXPECT_FALSE(check->isVisible());
  EXPECT_FALSE(Child<QLabel>(dialog, kPropPicture)->pixmap().isNull());
  EXPECT_EQ(Child<QLabel>(dialog, kPropDescription)->text(), QString::fromLatin1(SpeechPropertyString(61233)));

  struct Case {
    int tab;
    bool list, slider, check;
    int position;
    const char *minimum, *maximum, *value;
  };
  // Ends by returning to tab 0, so the captions and the value left by the Dynamics tab must have
  // been cleared again.
  const Case cases[] = {
      {1, false, true, false, 35, "Slow rate", "Fast rate", "35"},
      {2, false, false, true, 0, "", "", ""},
      {3, false, true, false, 100, "Silent voice", "Loud voice", "100"},
      {4, false, true, false, 50, "Dark voice", "Light voice", "50"},
      {5, false, true, false, 61, "Monotone voice", "Expressive voice", "61"},
      {0, true, false, false, 0, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    // A change made in code emits the tab bar's signal, so the dialog refreshes as it would after
    // a click.
    tabs->setCurrentIndex(c.tab);
    EXPECT_EQ(dialog.currentTab(), c.tab);
    EXPECT_EQ(list->isVisible(), c.list);
    EXPECT_EQ(slider->isVisible(), c.slider);
    EXPECT_EQ(check->isVisible(), c.check);
    EXPECT_EQ(Child<QLabel>(dialog, kPropMinimum)->isVisible(), c.slider);
    // The position in the table has a meaning only for slider tabs. The other rows carry a 0 that
    // is not compared.
    if (c.slider) {
      EXPECT_EQ(slider->minimum(), 0);
      EXPECT_EQ(slider->maximum(), 100);
      EXPECT_EQ(slider->pageStep(), 10);
      EXPECT_EQ(slider->tickInterval(), 10);
      EXPECT_EQ(slider->value(), c.position);
    }
    if (c.check) {
      EXPECT_EQ(check->text(), "Pause");
      EXPECT_FALSE(check->isChecked());
    }
    EXPECT_EQ(Child<QLabel>(dialog, kPropMinimum)->text(), c.minimum);
    EXPECT_EQ(Child<QLabel>(dialog, kPropMaximum)->text(), c.maximum);
    EXPECT_EQ(value->text(), c.value);
  }
  // A reading mode the list does not offer selects nothing.
  engine->readingMode = 2;
  // Leaves tab 0 and comes back, because setting the index it already has emits no signal and the
  // new reading mode would not be read.
  tabs->setCurrentIndex(1);
  tabs->setCurrentIndex(0);
  EXPECT_TRUE(list->selectedItems().isEmpty());
  // Covers the whole test: loading values into the slider, list and check box must not be mistaken
  // for a user's action and written back to the engine.
  EXPECT_EQ(Writes(), Lines{});
  // A refused tab leaves the current one in place, so later actions still apply to the property on
  // display.
  EXPECT_FALSE(dialog.ShowProperty(6));
  EXPECT_EQ(dialog.currentTab(), 0);
}

TEST_F(SpeechProps, TheUsersActionsWriteTheCurrentTabsProperty) {
  FakeEngine* engine = Start();
  // Chosen so that one page step overshoots: 95 plus 10 is 105, and the write has to be 100.
  engine->attribute[1] = 95;
  CSpeechPropertiesDlg dialog(engine, Frame(), nullptr);
  dialog.show();
  QTabBar* tabs = Child<QTabBar>(dialog, kPropTabs);
  QListWidget* list = Child<QListWidget>(dialog, kPropList);
  QSlider* slider = Child<QSlider>(dialog, kPropSlider);
  QLabel* value = Child<QLabel>(dialog, kPropValue);

  // A list view receives mouse events in its viewport, so the click goes there, with the
  // coordinates of the row's rectangle.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  EXPECT_EQ(Writes(), Lines{"ReadingModeSet 1"});
  EXPECT_EQ(engine->readingMode, 1);
  // Moves from row 0 to row 1, and the engine gets mode 3. A choice by keyboard is written just
  // like one by mouse.
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_EQ(engine->readingMode, 3);

  speech_.clearLog();
  tabs->setCurrentIndex(1);
  EXPECT_EQ(slider->value(), 95);
  QTest::keyClick(slider, Qt::Key_PageUp);  // page right
  EXPECT_EQ(Writes(), Lines{"AttributeSet 1 100"});
  EXPECT_EQ(slider->value(), 100);
  EXPECT_EQ(value->text(), "100");
  slider->triggerAction(QAbstractSlider::SliderSingleStepSub);
  slider->triggerAction(QAbstractSlider::SliderToMinimum);
  // A drag is a press, a move and a release. Only the move writes: the log below has a single
  // entry for 33 and nothing for the release.
  slider->setSliderDown(true);
  slider->setSliderPosition(33);  // dragging the thumb
  slider->setSliderDown(false);
  // The log has not been cleared since the page step, so its entry for 100 still comes first,
  // followed by the line step to 99, the minimum 0 and the dragged 33.
  EXPECT_EQ(Writes(), (Lines{"AttributeSet 1 100", "AttributeSet 1 99", "AttributeSet 1 0", "AttributeSet 1 33"}));
  EXPECT_EQ(engine->attribute[1], 33u);
  EXPECT_EQ(value->text(), "33");
  // A refused write leaves the slider where the user put it and the label
  // as it was.
  speech_.script.engine["AttributeSet"] = E_FAIL;
  slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
  // The slider has already moved from 33 to 43 when the write is refused. The value label follows
  // only a successful write, so it still agrees with the engine.
  EXPECT_EQ(slider->value(), 43);
  EXPECT_EQ(value->text(), "33");
  EXPECT_EQ(engine->attribute[1], 33u);
  // Removes the scripted failure again, since the check box below also writes through
  // AttributeSet.
  speech_.script.engine.erase("AttributeSet");

  speech_.clearLog();
  tabs->setCurrentIndex(2);
  QCheckBox* check = Child<QCheckBox>(dialog, kPropCheck);
  // The pause attribute was not touched in this test, so the box shows the fake's initial value of
  // 1, and the space key turns it to 0.
  EXPECT_TRUE(check->isChecked());
  QTest::keyClick(check, Qt::Key_Space);
  EXPECT_EQ(Writes(), Lines{"AttributeSet 2 0"});
  tabs->setCurrentIndex(4);
  // The same slider widget now writes a voice parameter where it wrote an attribute on tab 1. The
  // current tab decides which property an action reaches.
  slider->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(Writes(), (Lines{"AttributeSet 2 0", "VoiceParameterSet 1 100"}));
}

TEST_F(SpeechProps, WithoutEngineOrPrivateInterfaceEveryPropertyShowsZero) {
  // The first pass has no engine at all. The second has one that refuses its attributes interface,
  // so properties are out of reach while speech still works.
  for (bool engine : {false, true}) {
    SCOPED_TRACE(engine);
    speech_.script.engine["Attributes"] = E_NOINTERFACE;
    FakeEngine* fake = engine ? Start() : nullptr;
    CSpeechPropertiesDlg dialog(fake, Frame(), nullptr);
    dialog.show();
    EXPECT_FALSE(dialog.hasAttributes());
    EXPECT_EQ(Child<CBitmapButton>(dialog, kPropPlay)->isEnabled(), engine);
    EXPECT_EQ(Child<CBitmapButton>(dialog, kPropStop)->isEnabled(), engine);
    EXPECT_EQ(Child<CBitmapButton>(dialog, kPropPlay)->State(), engine ? 'U' : 'X');
    QListWidget* list = Child<QListWidget>(dialog, kPropList);
    // Without the interface the reading mode reads as 0, which matches neither of the list's rows.
    EXPECT_TRUE(list->selectedItems().isEmpty());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    Child<QTabBar>(dialog, kPropTabs)->setCurrentIndex(3);
    QSlider* slider = Child<QSlider>(dialog, kPropSlider);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(Child<QLabel>(dialog, kPropValue)->text(), "0");
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // The slider was moved, but the write failed, so the label keeps its 0.
    EXPECT_EQ(Child<QLabel>(dialog, kPropValue)->text(), "0");
    EXPECT_FALSE(dialog.SetPropertyByTab(3, 20));
    EXPECT_EQ(Writes(), Lines{});
    // Play still works with an engine.
    dialog.OnPlay();
    // Play depends on the engine alone: one text is spoken in the second pass, none in the first.
    EXPECT_EQ(speech_.texts().size(), engine ? 1u : 0u);
  }
}

TEST_F(SpeechProps, PlaySpeaksTheExampleOfTheModesLanguage) {
  struct Case {
    LANGID language;
    uint32_t text;  // 0: none, the message instead
    bool modeGetFails;
  };
  const Case cases[] = {
      {0x0407, 0, false},     {0x0409, 61344, false}, {0x0809, 61345, false},
      {0x0006, 61354, false}, {0x0409, 0, true},  // a failed ModeGet finds nothing, whatever it left in the record
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // Removes the failures scripted by an earlier pass, so that each case starts from a working
    // engine.
    speech_.script.engine.clear();
    speech_.script.modeGetFillsOnFailure = c.modeGetFails;
    FakeEngine* engine = Start(c.language);
    // Scripted after Start, so that the failure hits the dialog's own request and not the start of
    // the engine. Together with the flag set above, the fake fills the record although it reports
    // failure, which shows whether the result code is respected.
    if (c.modeGetFails) speech_.script.engine["ModeGet"] = E_FAIL;
    // The spoken texts pile up over the passes, so each case compares with the count it started
    // from.
    const size_t before = speech_.texts().size();
    messages_.clear();
    CSpeechPropertiesDlg dialog(engine, Frame(), nullptr);
    dialog.show();
    QTest::mouseClick(Child<CBitmapButton>(dialog, kPropPlay), Qt::LeftButton);
    if (c.text == 0) {
      EXPECT_EQ(speech_.texts().size(), before);
      EXPECT_EQ(messages_, QStringList{"Play: " + QString::fromLatin1(kNoExampleText)});
    } else {
      // Asserted before back(), which needs an element, and exactly one new text is expected for
      // one click.
      ASSERT_EQ(speech_.texts().size(), before + 1);
      EXPECT_EQ(speech_.texts().back().bytes, EngineText(ExampleText(c.text)));
      EXPECT_EQ(speech_.texts().back().flags, 0u);
      EXPECT_TRUE(messages_.isEmpty());
    }
  }
  // The last case speaks nothing, so the latest text is still the Danish one of the case before
  // it. The bytes E6 and F8 are its two special letters in Windows-1252.
  EXPECT_NE(speech_.texts().back().bytes.find("l\xE6ser dansk tekst h\xF8jt"), std::string::npos);
}

TEST_F(SpeechProps, TaggedTextAndStopping) {
  FakeEngine* engine = Start();
  CSpeechPropertiesDlg dialog(engine, Frame(), nullptr);
  dialog.show();
  // Set after the dialog was built: the dialog asks for the flag when Play is pressed, and the
  // text then goes out with flags 1 instead of 0.
  tagged_ = true;
  dialog.OnPlay();
  ASSERT_EQ(speech_.texts().size(), 1u);
  EXPECT_EQ(speech_.texts().back().flags, 1u);

  // The frame follows the engine: speaking, then a tab change stops it.
  speech_.NotifyStart();
  Run();
  ASSERT_TRUE(frameSpeech_.playing());
  speech_.clearLog();
  Child<QTabBar>(dialog, kPropTabs)->setCurrentIndex(3);
  // Only the first entry is compared, because the new tab goes on to read its property. What
  // matters is that the reset comes before anything else.
  EXPECT_EQ(speech_.log().front(), "AudioReset m1");
  EXPECT_TRUE(frameSpeech_.idle());

  // Stop, and closing, stop it too.
  for (bool close : {false, true}) {
    // Each pass starts speech anew, since the stop before it left the frame idle. The start notice
    // and Run() come before the check, so that the frame is playing when it is stopped.
    dialog.OnPlay();
    speech_.NotifyStart();
    Run();
    ASSERT_TRUE(frameSpeech_.playing());
    speech_.clearLog();
    if (close) {
      QPushButton* button = Child<QPushButton>(dialog, kPropClose);
      EXPECT_EQ(button->text(), "&Close");
      // Queued before exec(), which blocks until the dialog is closed.
      QTimer::singleShot(0, button, [button] { button->click(); });
      EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    } else {
      QTest::mouseClick(Child<CBitmapButton>(dialog, kPropStop), Qt::LeftButton);
    }
    // The whole log is compared here, so Stop and Close must each reset the audio exactly once and
    // call nothing else.
    EXPECT_EQ(speech_.log(), Lines{"AudioReset m1"});
    EXPECT_TRUE(frameSpeech_.idle());
  }
}

TEST(SpeechPropsButtons, FourImagesByState) {
  App();
  for (const char* name :
       {"BTNPLAYU", "BTNPLAYD", "BTNPLAYF", "BTNPLAYX", "BTNSTOPU", "BTNSTOPD", "BTNSTOPF", "BTNSTOPX"}) {
    EXPECT_FALSE(SpeechButtonImage(name).isNull()) << name;
  }
  // A name without a state letter, one with an unknown state letter, one with an unknown base and
  // an empty name all give a null picture.
  for (const char* name : {"BTNPLAY", "BTNPLAYQ", "BTNSTEPU", ""}) EXPECT_TRUE(SpeechButtonImage(name).isNull());
  // Converted to images because QPixmap has no comparison of contents. Different pictures show
  // that the state letter, and below the base name, are really used in the lookup.
  EXPECT_NE(SpeechButtonImage("BTNPLAYU").toImage(), SpeechButtonImage("BTNPLAYD").toImage());
  EXPECT_NE(SpeechButtonImage("BTNPLAYU").toImage(), SpeechButtonImage("BTNSTOPU").toImage());
  QWidget window;
  CBitmapButton button("BTNPLAY", &window);
  window.show();
  EXPECT_EQ(button.State(), 'U');
  button.setDown(true);
  EXPECT_EQ(button.State(), 'D');
  button.setDown(false);
  button.setFocus();
  window.activateWindow();
  // Whether the window becomes active depends on the platform, so the focus state is checked only
  // if the button did get the focus.
  if (button.hasFocus()) {
    EXPECT_EQ(button.State(), 'F');
  }
  // Disabling is shown as 'X' whether or not the button had the focus a moment ago.
  button.setEnabled(false);
  EXPECT_EQ(button.State(), 'X');
  // The button takes its size from the picture of the normal state, even though it is disabled at
  // this point.
  EXPECT_EQ(button.sizeHint(), SpeechButtonImage("BTNPLAYU").size());
}

}  // namespace
