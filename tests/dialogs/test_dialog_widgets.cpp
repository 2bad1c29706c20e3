// The Qt views on the offscreen platform, driven as a user would, with a
// fake engine behind them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>
#include <thread>

#include "fake_engine.h"
#include "lexbrowser.h"
#include "loop/loop.h"
#include "module/module.h"
#include "propsdlg.h"
#include "qt_helpers.h"
#include "qtui.h"
#include "scratch.h"

// Fontconfig keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// The id becomes an object name, so Ctl(w, 1007) looks for a child called "ctl1007". findChild
// also checks the type: an id that exists under a different widget class gives null, just as a
// missing id does.
template <class T = QWidget>
T* Ctl(QWidget* dialog, int id) {
  return dialog->findChild<T*>(QString("ctl%1").arg(id));
}

// For labels whose id is not at hand. The match is on the whole stored text, access key marker
// included, so "&Mode" has to be passed with its ampersand. Null means no label carries the text.
QLabel* LabelText(QWidget* dialog, const QString& text) {
  for (QLabel* label : dialog->findChildren<QLabel*>())
    if (label->text() == text) return label;
  return nullptr;
}

// Members are destroyed in reverse order, so ui_ goes before root_, whose raw pointer it was
// given. Keep root_ declared above ui_.
class DialogWidgets : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt aborts when a QWidget is built before the application object, so this has to precede
    // root_.
    TestApp();
    root_ = std::make_unique<QWidget>();
    ui_ = std::make_unique<CQtDialogUi>(root_.get());
  }
  // Shows the dialog; `step` runs inside its modal loop.
  template <class Dialog>
  int Run(const char* title, std::function<void(QWidget*, Dialog&)> step) {
    Dialog dialog(&engine_, ui_.get(), nullptr, title);
    // Armed before DoModal, which does not return until the dialog has ended. The step therefore
    // has to end the dialog itself, by a button or by Esc, and its captures by reference stay
    // valid because Run is still on the stack.
    WhenModal([&](QWidget* w) { step(w, dialog); });
    return dialog.DoModal();
  }
  FakeDialogEngine engine_;
  std::unique_ptr<QWidget> root_;
  std::unique_ptr<CQtDialogUi> ui_;
};

TEST_F(DialogWidgets, AboutBoxTextsAndBoldTitle) {
  const int result = Run<CAboutDlg>(nullptr, [](QWidget* w, CAboutDlg&) {
    EXPECT_EQ(w->windowTitle(), "About...");
    auto* title = Ctl<QLabel>(w, 1007);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Parlora 470");
    EXPECT_TRUE(title->font().bold());
    // Measured against the dialog's own font instead of a fixed size: with a 9 point dialog the
    // title must be 18 points.
    EXPECT_DOUBLE_EQ(title->font().pointSizeF(), 2 * w->font().pointSizeF());
    EXPECT_EQ(w->font().family(), "Arial");
    EXPECT_EQ(Ctl<QLabel>(w, 1024)->text(), "Version 2.2 (February 2002)");
    EXPECT_NE(LabelText(w, "Text-to-Speech Engine for Windows 95/NT"), nullptr);
    auto* close = Ctl<QPushButton>(w, 1);
    EXPECT_EQ(close->text(), "&Close");
    EXPECT_TRUE(close->isDefault());
    close->click();
  });
  // DoModal returns the id of the button that closed the dialog, here control 1. Leaving by Esc
  // gives 0, which the second run below checks.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Run<CAboutDlg>("Caption",
                           [](QWidget* w, CAboutDlg&) {
                             EXPECT_EQ(w->windowTitle(), "Caption");
                             QTest::keyClick(w, Qt::Key_Escape);
                           }),
            0);
}

TEST_F(DialogWidgets, PropertiesControlsTrackbarsAndAccessKeys) {
  Run<CPropertiesDlg>(nullptr, [this](QWidget* w, CPropertiesDlg&) {
    EXPECT_EQ(w->windowTitle(), "Text-To-Speech Engine Properties");
    // A label's buddy is the control that takes the focus when the label's access key is pressed,
    // so Alt+M must lead to the mode list. A label without a buddy would still show the underlined
    // letter but do nothing.
    EXPECT_EQ(LabelText(w, "&Mode")->buddy(), Ctl(w, 1019));
    EXPECT_EQ(LabelText(w, "&Rate")->buddy(), Ctl(w, 1002));
    EXPECT_EQ(LabelText(w, "P&honetic prefix")->buddy(), Ctl(w, 1043));
    EXPECT_EQ(Ctl<QCheckBox>(w, 1042)->text(), "&Pause between sentences");
    EXPECT_EQ(Ctl<QPushButton>(w, 1022)->text(), "R&eset to defaults for voice");
    // Each row pairs a slider with the label that shows its number.
    struct {
      int slider, text;
      int32_t IDialogEngine::*unused;
    } sliders[] = {{1002, 1018, nullptr},
                   {1003, 1020, nullptr},
                   {1010, 1007, nullptr},
                   {1011, 1008, nullptr},
                   {1012, 1009, nullptr}};
    for (const auto& s : sliders) {
      auto* slider = Ctl<QSlider>(w, s.slider);
      ASSERT_NE(slider, nullptr) << s.slider;
      EXPECT_EQ(slider->maximum(), 100);
      EXPECT_EQ(slider->pageStep(), 10);
      EXPECT_EQ(slider->tickInterval(), 10);
      const int before = slider->value();
      // Taken afresh for each slider, so the check below counts just the notice caused by this one
      // step.
      const size_t notices = engine_.notices.size();
      // triggerAction takes the path of a key press or a click in the groove, with its
      // actionTriggered signal. A plain setValue would skip that signal.
      slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
      EXPECT_EQ(engine_.notices.size(), notices + 1) << s.slider;
      // One page is 10, so a slider that starts at 50 must now read "60". This holds for start
      // values up to 90, since the slider stops at 100.
      EXPECT_EQ(Ctl<QLabel>(w, s.text)->text(), QString::number(before + 10));
      engine_.refuseSettings = true;
      // With the engine refusing, the move to the minimum must not reach the label: in the example
      // of 50 and 60 it still reads "60", not "0".
      slider->triggerAction(QAbstractSlider::SliderToMinimum);
      EXPECT_EQ(Ctl<QLabel>(w, s.text)->text(), QString::number(before + 10)) << "refused: the old number";
      // Cleared before the next row, whose first step has to be accepted.
      engine_.refuseSettings = false;
    }
    Ctl<QPushButton>(w, 1)->click();
  });
}

TEST_F(DialogWidgets, ModeChangeWhileSpeakingAndAfterAGoodChange) {
  std::vector<std::string> texts;
  Run<CPropertiesDlg>(nullptr, [&](QWidget* w, CPropertiesDlg&) {
    auto* modes = Ctl<QComboBox>(w, 1019);
    ASSERT_EQ(modes->currentText(), "English (US) Male");
    engine_.speaking = true;
    // The answer is set up before the signal is emitted, because the message box runs its own
    // modal loop inside that emit and nothing after it runs until the box is closed.
    AnswerBox(QMessageBox::Ok, &texts, w);
    modes->setCurrentIndex(modes->findText("Danish Female"));
    // setCurrentIndex alone does not emit activated, which Qt keeps for a choice made by the user.
    // The test emits it by hand to stand for that choice.
    emit modes->activated(modes->currentIndex());
    EXPECT_EQ(texts, std::vector<std::string>{"Cannot switch language while processing is active"});
    // The list already showed the new name when the change was refused, so the dialog has to put
    // the selection back to the mode still in use.
    EXPECT_EQ(modes->currentText(), "English (US) Male");

    engine_.speaking = false;
    modes->setCurrentIndex(modes->findText("British Male"));
    emit modes->activated(modes->currentIndex());
    // An accepted change reloads the other controls from the new mode: sliders, their numbers, the
    // check box and the second list are all read back below. Without that reload they would still
    // show the values of the former voice.
    EXPECT_EQ(engine_.mode, 2);
    EXPECT_EQ(Ctl<QLabel>(w, 1018)->text(), "22");
    EXPECT_EQ(Ctl<QSlider>(w, 1002)->value(), 22);
    EXPECT_EQ(Ctl<QLabel>(w, 1020)->text(), "100");
    EXPECT_FALSE(Ctl<QCheckBox>(w, 1042)->isChecked());
    EXPECT_EQ(Ctl<QComboBox>(w, 1015)->currentText(), "Letter Mode");
    EXPECT_EQ(Ctl<QLabel>(w, 1007)->text(), "51");
    Ctl<QPushButton>(w, 1)->click();
  });
}

TEST_F(DialogWidgets, SayFollowsTheSampleText) {
  Run<CPropertiesDlg>(nullptr, [&](QWidget* w, CPropertiesDlg&) {
    auto* sample = Ctl<QLineEdit>(w, 1028);
    auto* say = Ctl<QPushButton>(w, 1016);
    EXPECT_EQ(say->text(), "Sa&y");
    EXPECT_FALSE(say->isEnabled());
    // Two limits apply one after the other: of 950 typed characters the edit field keeps 900, and
    // of those the engine is handed 255.
    QTest::keyClicks(sample, QString(950, 'a'));
    EXPECT_EQ(sample->text().size(), 900);
    EXPECT_TRUE(say->isEnabled());
    say->click();
    ASSERT_EQ(engine_.spoken.size(), 1u);
    EXPECT_EQ(engine_.spoken[0].size(), 255u);
    // Emptying the field must disable the button again, so the dialog has to follow each change of
    // the text and not just the first one.
    sample->selectAll();
    QTest::keyClick(sample, Qt::Key_Delete);
    EXPECT_FALSE(say->isEnabled());
    Ctl<QPushButton>(w, 1)->click();
  });
}

TEST_F(DialogWidgets, PlatformLoopRunsInsideTheModalLoop) {
  Loop loop;
  LoopScope scope(loop);
  bool timerRan = false;
  // The timer is due after 10 ms and the closing chain waits 50 ms. Close is clicked only if
  // timerRan is set by then, so a result of 1 shows that both timers and posted tasks of this loop
  // run while DoModal blocks.
  auto timer = loop.startTimer(10, [&] { timerRan = true; });
  // The task that ends the dialog runs only if the loop is watched.
  CAboutDlg about(&engine_, ui_.get(), nullptr, nullptr);
  // Run is not used here because even the arming of WhenModal is left to the platform loop. The
  // chain is: posted task, modal callback, 50 ms Qt timer, second posted task, click.
  loop.post([&] {
    WhenModal([&](QWidget* w) {
      // w is the timer's context object, so Qt drops the call if the dialog is gone first. The
      // pointer is captured by value because the enclosing callback has returned by the time the
      // timer fires.
      QTimer::singleShot(50, w, [w, &loop, &timerRan] {
        loop.post([w, &timerRan] {
          if (timerRan) Ctl<QPushButton>(w, 1)->click();
        });
      });
    });
  });
  EXPECT_EQ(about.DoModal(), 1);
  // The callback refers to the local timerRan, so the timer is stopped while that variable still
  // exists.
  loop.stopTimer(timer);
}

TEST_F(DialogWidgets, BrowserEditingFocusAndEsc) {
  engine_.lexicon = true;
  engine_.lexiconPath = "/lex/user.ulx";
  engine_.entries = {{"hello", "h@loU"}, {"Apple", "{p@l"}, {"world", "w3rld"}};
  std::vector<std::string> texts;
  const int result = Run<CLexiconBrowserDlg>("Lexicon", [&](QWidget* w, CLexiconBrowserDlg&) {
    EXPECT_EQ(w->windowTitle(), "Lexicon");
    auto* list = Ctl<QListWidget>(w, 1003);
    ASSERT_EQ(list->count(), 3);
    // The list is in sorted order, not the order given above: Apple, hello, world. That makes row
    // 1 hello in the selection below.
    EXPECT_EQ(list->item(0)->text(), "Apple");
    EXPECT_EQ(Ctl<QLabel>(w, 1004)->text(), "user.ulx");
    list->setCurrentRow(1);  // the user picks hello
    auto* name = Ctl<QLineEdit>(w, 1026);
    auto* translation = Ctl<QPlainTextEdit>(w, 1027);
    EXPECT_EQ(name->text(), "hello");
    // Picking a word only shows it. The translation stays locked until Edit Entry is clicked,
    // which the next steps rely on.
    EXPECT_TRUE(name->isReadOnly());
    Ctl<QPushButton>(w, 1023)->click();  // Edit Entry
    EXPECT_FALSE(translation->isReadOnly());
    // The focus events are sent directly to the widgets, so the test does not depend on the window
    // system making the window active.
    QFocusEvent nameFocus(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(name, &nameFocus);
    // Pending events run before the check, so a selection made through a queued call is counted
    // too.
    QApplication::processEvents();
    EXPECT_EQ(name->selectedText(), "hello") << "focus selects all";
    QFocusEvent translationFocus(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(translation, &translationFocus);
    QApplication::processEvents();
    EXPECT_EQ(translation->textCursor().selectedText(), "h@loU");
    // The whole translation is selected, so the typed character replaces it: "h@loU" becomes "x",
    // not "h@loUx".
    QTest::keyClicks(translation, "x");
    EXPECT_EQ(translation->toPlainText(), "x");
    Ctl<QPushButton>(w, 1018)->click();  // Save
    // Save stores the entry in the engine's lexicon in memory. Writing the file is a separate
    // step, which is why control 1021 is enabled afterwards and Esc has something to ask about.
    EXPECT_EQ(engine_.entries["hello"], "x");
    EXPECT_TRUE(Ctl<QPushButton>(w, 1021)->isEnabled()) << "the lexicon is modified";

    // Esc with unsaved changes asks; Cancel stays, No leaves.
    AnswerBox(QMessageBox::Cancel, &texts, w);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    AnswerBox(QMessageBox::No, &texts, w);
    QTest::keyClick(w, Qt::Key_Escape);
  });
  EXPECT_EQ(result, 0);
  // Two texts mean that each Esc raised its own question; had the first one closed the dialog,
  // there would be just one.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "Current lexicon has been edited in memory.\n\nDo you want to save changes to disk?");
}

TEST_F(DialogWidgets, FileChooserSettings) {
  ScratchLexiconDir scratch;
  FileChoice open{"Open Lexicon", "Parlora User Lexicon (*.ulx *.plx)", "ulx", scratch.Dir(), true};
  // MakeFileDialog builds the chooser without running it, so its settings can be read with no
  // modal loop.
  auto chooser = CQtDialogUi::MakeFileDialog(root_.get(), open);
  EXPECT_EQ(chooser->windowTitle(), "Open Lexicon");
  EXPECT_TRUE(chooser->testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(chooser->nameFilters(), QStringList{"Parlora User Lexicon (*.ulx *.plx)"});
  // Qt adds this suffix to a name typed without one: "words" becomes "words.ulx".
  EXPECT_EQ(chooser->defaultSuffix(), "ulx");
  EXPECT_EQ(chooser->fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(chooser->acceptMode(), QFileDialog::AcceptOpen);
  // Without the CaseSensitive flag the pattern *.ulx also matches a file such as WORDS.ULX.
  EXPECT_FALSE(chooser->filter() & QDir::CaseSensitive);
  // absolutePath leaves off the trailing slash that the scratch directory's name carries, hence
  // the added one.
  EXPECT_EQ(chooser->directory().absolutePath() + "/", QString::fromStdString(scratch.Dir()));

  FileChoice create = open;
  create.title = "Create Lexicon";
  create.open = false;
  chooser = CQtDialogUi::MakeFileDialog(root_.get(), create);
  EXPECT_EQ(chooser->acceptMode(), QFileDialog::AcceptSave);
  // Saving over an existing file must still ask, so the option that turns the question off has to
  // stay unset.
  EXPECT_FALSE(chooser->testOption(QFileDialog::DontConfirmOverwrite));
}

TEST_F(DialogWidgets, ChooserFindsLexiconsIgnoringCase) {
  ScratchLexiconDir scratch;
  const std::string upper = scratch.Write("WORDS.ULX");
  scratch.Write("notes.txt");
  engine_.lexicon = true;
  engine_.lexiconPath = "/lex/user.ulx";
  Run<CLexiconBrowserDlg>(nullptr, [&](QWidget* w, CLexiconBrowserDlg&) {
    // The browser is itself modal at this point, so w is passed along and the callback is meant
    // for the chooser that opens over it. It is armed before the click, which returns only after
    // the chooser has closed.
    WhenModal(
        [&](QWidget* modal) {
          auto* chooser = qobject_cast<QFileDialog*>(modal);
          ASSERT_NE(chooser, nullptr);
          EXPECT_EQ(chooser->windowTitle(), "Open Lexicon");
          chooser->selectFile(QString::fromStdString(upper));
          // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the
          // file dialog's own version still runs.
          static_cast<QDialog*>(chooser)->accept();
        },
        w);
    Ctl<QPushButton>(w, 1020)->click();  // Open File
    EXPECT_EQ(engine_.lexiconPath, upper);
    Ctl<QPushButton>(w, 1)->click();
  });
}

// The library as the engine loads it.
TEST_F(DialogWidgets, LibraryEntry) {
  std::string error;
  HMODULE library = ModuleLoad(nullptr, PRL_DIALOG_LIBRARY, &error);
  ASSERT_NE(library, nullptr) << error;
  auto show = reinterpret_cast<PrlShowDialogFn>(ModuleSymbol(library, kPrlShowDialogEntry));
  ASSERT_NE(show, nullptr);
  // A pointer that is not null but points to no widget. The entry has to recognise this and refuse
  // it, not use it as a parent.
  int notAWidget = 0;
  EXPECT_EQ(show(kPrlDialogAbout, &engine_, &notAWidget, nullptr), E_INVALIDARG);
  EXPECT_EQ(show(kPrlDialogAbout, &engine_, nullptr, nullptr), E_INVALIDARG);
  // The three refusals return at once without opening a dialog, so no WhenModal is armed for them.
  EXPECT_EQ(show(99, &engine_, root_.get(), nullptr), E_INVALIDARG);
  HRESULT other = S_OK;
  // The arguments are the valid ones used below, so the thread alone accounts for the failure. The
  // join comes before other is read, which keeps the access free of a race.
  std::thread([&] { other = show(kPrlDialogAbout, &engine_, root_.get(), nullptr); }).join();
  EXPECT_EQ(other, E_FAIL) << "not Qt's thread";
  WhenModal([](QWidget* w) { Ctl<QPushButton>(w, 1)->click(); });
  // The entry reports an HRESULT, not the button id: a dialog closed by control 1 gives S_OK here.
  EXPECT_EQ(show(kPrlDialogAbout, &engine_, root_.get(), "About it"), S_OK);
  (void)library;  // kept loaded, as the engine keeps it
}

}  // namespace
