// The demo's help dialogs on Qt's offscreen platform: captions, controls,
// the texts they show, and the user's tab and method choices.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "demo/helpviews.h"
#include "offscreen_app.h"

// Under the leak checker: the font configuration library keeps caches for
// the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

QApplication* App() { return OffscreenApp("apps_help_qt_tests"); }

// The dialog must have a label of that name, because the result of Child is used without a check.
QString Label(QWidget& dialog, const char* name) { return Child<QLabel>(dialog, name)->text(); }

// Latin-1 maps each byte to one character, so bytes above 0x7F in the string table convert one for
// one and cannot form a malformed sequence, as they could under UTF-8.
QString Help(uint32_t id) { return QString::fromLatin1(HelpText(id).c_str()); }

class HelpWindows : public ::testing::Test {
 protected:
  // Qt needs a QApplication before the first widget is created, so every test makes sure of one
  // before it builds a dialog.
  void SetUp() override { App(); }
};

TEST_F(HelpWindows, ApplicationsDialogShowsTheSelectedProgram) {
  CTTSApplicationsDlg dialog(nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Text-to-Speech Applications");
  EXPECT_TRUE(dialog.isModal());
  // Read before a program is chosen and before the dialog is shown, so this is the label's
  // placeholder text.
  EXPECT_EQ(Label(dialog, kHelpName), "Application Name");
  ASSERT_TRUE(dialog.SelectByName(kAppToolbarName));
  dialog.show();
  EXPECT_EQ(Label(dialog, kHelpName), "Text-to-Speech Toolbar Applet");
  EXPECT_EQ(Label(dialog, kHelpDescription), Help(61313));
  QLabel* name = Child<QLabel>(dialog, kHelpName);
  EXPECT_TRUE(name->font().bold());
  // Compared with the dialog's own font, since the default size depends on the machine that runs
  // the test.
  EXPECT_GT(name->font().pointSizeF(), dialog.font().pointSizeF() * 1.5);
  EXPECT_FALSE(Child<QLabel>(dialog, kHelpPicture)->pixmap().isNull());
  ASSERT_TRUE(dialog.ShowEntry(1));
  EXPECT_EQ(Label(dialog, kHelpName), "Text-to-Speech Clipboard Applet");
  // A refused entry keeps the program on display. This differs from a refused tag tab, which
  // empties the texts.
  EXPECT_FALSE(dialog.ShowEntry(3));
  EXPECT_EQ(Label(dialog, kHelpName), "Text-to-Speech Clipboard Applet");
  for (int id : {140, 141, 142}) EXPECT_FALSE(HelpPicture(id).isNull()) << id;
  // An id that is not one of the pictures gives a null pixmap.
  EXPECT_TRUE(HelpPicture(128).isNull());
}

TEST_F(HelpWindows, CloseEndsEachDialog) {
  CTTSApplicationsDlg applications(nullptr);
  COleInterfacesDlg interfaces(nullptr);
  CControlTagsDlg tags(nullptr);
  // The casts give the braced list a single element type. Pointers to three different classes
  // would not let the compiler deduce one.
  for (QDialog* dialog :
       {static_cast<QDialog*>(&applications), static_cast<QDialog*>(&interfaces), static_cast<QDialog*>(&tags)}) {
    QPushButton* close = Child<QPushButton>(*dialog, kHelpClose);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "&Close");
    // exec() blocks in its own event loop, so the click has to be queued beforehand. The zero
    // timer fires once that loop runs, and without it exec() would not return.
    QTimer::singleShot(0, close, [close] { close->click(); });
    EXPECT_EQ(dialog->exec(), QDialog::Rejected);
  }
}

TEST_F(HelpWindows, OleInterfacesTabsAndMethods) {
  COleInterfacesDlg dialog(nullptr);
  EXPECT_EQ(dialog.windowTitle(), "OLE Interfaces");
  // The dialog has to be visible and laid out before the mouse clicks below, which aim at the
  // centre of a tab's rectangle.
  dialog.show();
  QTabBar* tabs = Child<QTabBar>(dialog, kHelpTabs);
  QComboBox* method = Child<QComboBox>(dialog, kHelpMethod);
  ASSERT_EQ(tabs->count(), 7);
  EXPECT_EQ(tabs->tabText(0), "ITTSCentral");
  EXPECT_EQ(tabs->tabText(6), "ITTSFind");
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_FALSE(method->isEditable());
  EXPECT_EQ(method->count(), 11);
  EXPECT_EQ(method->currentText(), "ITTSCentral::AudioPause()");
  EXPECT_EQ(Label(dialog, kHelpDescription), Help(61468));
  QLabel* example = Child<QLabel>(dialog, kHelpExample);
  EXPECT_EQ(example->font(), QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Plain text format stops Qt from guessing whether the example is rich text, so characters such
  // as "<" in sample code are shown literally.
  EXPECT_EQ(example->textFormat(), Qt::PlainText);

  // The user picks a method: ModeGet, whose example's "&" shows as itself.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
  method->setFocus();
  // Each Down key moves a closed combo box on by one entry, so four presses go from entry 0 to
  // entry 4.
  for (int i = 0; i < 4; ++i) QTest::keyClick(method, Qt::Key_Down);
  EXPECT_EQ(method->currentText(), "ITTSCentral::ModeGet()");
  EXPECT_EQ(example->text(), Help(61520));
  EXPECT_TRUE(example->text().contains("(&info)"));

  // A tab switch shows the new interface's first method.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(6).center());
  EXPECT_EQ(tabs->currentIndex(), 6);
  // The count falls from 11 to 2, so the entries of the previous interface are gone and not merely
  // added to.
  ASSERT_EQ(method->count(), 2);
  EXPECT_EQ(method->itemText(0), "ITTSFind::Find()");
  EXPECT_EQ(method->itemText(1), "ITTSFind::Select()");
  // The item data is the method row, so entry 1 of this tab carries 33. That is the number
  // ShowMethod takes, not the position in the box.
  EXPECT_EQ(method->itemData(1).toInt(), 33);
  EXPECT_EQ(example->text(), Help(61532));
  // QTabBar emits its change signal for a change made in code too, so this takes the same path as
  // a click.
  tabs->setCurrentIndex(1);
  EXPECT_EQ(method->currentText(), "ITTSAttributes::PitchGet()");
  EXPECT_TRUE(dialog.ShowMethod(12));
  EXPECT_EQ(example->text(), Help(112));

  // A second run starts on the first tab again.
  COleInterfacesDlg again(nullptr);
  // This dialog is not shown, yet it already has its tab and its method. The contents are
  // therefore filled in while it is constructed, and the first dialog, still open on tab 1, has no
  // influence on them.
  EXPECT_EQ(Child<QTabBar>(again, kHelpTabs)->currentIndex(), 0);
  EXPECT_EQ(Child<QComboBox>(again, kHelpMethod)->currentText(), "ITTSCentral::AudioPause()");
}

TEST_F(HelpWindows, ControlTagsTabs) {
  CControlTagsDlg dialog(nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Control Tags");
  dialog.show();
  QTabBar* tabs = Child<QTabBar>(dialog, kHelpTabs);
  ASSERT_EQ(tabs->count(), 6);
  EXPECT_EQ(tabs->tabText(5), "Volume");
  // Nothing has been clicked yet, so this is the two-line example of the first tab, Voice.
  EXPECT_EQ(Label(dialog, kHelpExample), "\\Vce=Language=Swedish\\\n\\Vce=Gender=Female\\");
  EXPECT_EQ(Child<QLabel>(dialog, kHelpExample)->font(), QFontDatabase::systemFont(QFontDatabase::FixedFont));
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
  EXPECT_EQ(Label(dialog, kHelpExample), "\\Pit=90\\");
  EXPECT_TRUE(Label(dialog, kHelpDescription).startsWith("\\Pit=number\\\n"));
  // Tab 6 is one past the last. The Pitch example was on display before, so the empty label shows
  // that it was cleared.
  EXPECT_FALSE(dialog.ShowTag(6));
  EXPECT_EQ(Label(dialog, kHelpExample), "");
  CControlTagsDlg again(nullptr);
  EXPECT_EQ(Child<QTabBar>(again, kHelpTabs)->currentIndex(), 0);
}

}  // namespace
