// The applet's windows and dialogs on Qt's offscreen platform, with the
// speech fakes: menu, tray and desktop icons, the clipboard, the Properties
// and About dialogs, single instance and the loop bridge.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "apps_fixture.h"
#include "clipboard/clipapplet.h"
#include "clipboard/desktopicon.h"
#include "clipboard/dialogs.h"
#include "clipboard/mainwin.h"
#include "clipboard/singleinstance.h"
#include "common/qtloop.h"
#include "offscreen_app.h"

// Under the leak checker: the font configuration library keeps caches for
// the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

QApplication* App() { return OffscreenApp("apps_qt_tests"); }

// Stands in for the system tray and records what the window asks of it. Add refuses a null icon
// and a second add while one is shown, and Delete says whether an icon was there. The stored
// handler lets a test fire a click by calling it directly.
class FakeTray : public ITrayIcon {
 public:
  bool Add(const QIcon& icon, const QString& tip, QMenu* m) override {
    if (shown || icon.isNull()) return false;
    shown = true, this->tip = tip, menu = m;
    return true;
  }
  bool Delete() override {
    const bool was = shown;
    shown = false;
    return was;
  }
  bool SetIcon(const QIcon&) override {
    // Counted even when no icon is shown, so a test can compare the count before and after an
    // event.
    ++iconChanges;
    return shown;
  }
  bool IsShown() const override { return shown; }
  void SetActivated(std::function<void(Click)> h) override { handler = std::move(h); }

  bool shown = false;
  QString tip;
  QMenu* menu = nullptr;
  int iconChanges = 0;
  std::function<void(Click)> handler;
};

class ClipWindowsTest : public AppsTest {
 protected:
  ClipWindowsTest() { App(); }
  // The body runs before the members are destroyed, so applet_ can still end its window here.
  // Objects given to deleteLater wait for an event loop, and none runs at this point, so their
  // deletion events are sent by hand.
  ~ClipWindowsTest() override {
    applet_.Exit(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Starts the applet in tray mode (with the fake tray) or desktop mode.
  void Start(bool tray) {
    // Init gets a factory and takes over the window it returns. tray_ and win_ only borrow: each
    // is read with get() before its owner is moved on, and tray_ is null in desktop mode. When
    // Create fails, win_ stays null.
    ASSERT_TRUE(applet_.Init([&]() -> std::unique_ptr<IAppletWindow> {
      auto fake = tray ? std::make_unique<FakeTray>() : nullptr;
      tray_ = fake.get();
      auto win = std::make_unique<CMainWin>(applet_, std::move(fake));
      win->onDestroyed = [this] { ++ends_; };
      if (!win->Create()) return nullptr;
      win_ = win.get();
      return win;
    }));
    // Drops the start-up calls, so that log checks in the tests begin with what the test itself
    // does.
    speech_.clearLog();
  }
  // Runs the command; `during` acts on the modal dialog once it shows.
  void WithDialog(int command, const std::function<void(QDialog*)>& during) {
    bool ran = false;
    // Queued before the command because a modal dialog blocks inside Command. The zero timer then
    // fires in the dialog's own nested loop, where the dialog is already the active modal widget.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      // An ASSERT in a lambda leaves only the lambda. ran then stays false, and the check after
      // the command fails as well.
      ASSERT_NE(dialog, nullptr);
      ran = true;
      during(dialog);
      if (dialog->isVisible()) dialog->done(1);  // never leave a test hanging
    });
    win_->Command(command);
    EXPECT_TRUE(ran);
  }
  void Pump() {
    // The order matters: whatever the fixture's loop leaves in Qt's queue is handled in the same
    // call.
    Run();
    QCoreApplication::processEvents();
  }

  CClipApplet applet_{speech_};
  CMainWin* win_ = nullptr;
  FakeTray* tray_ = nullptr;
  // Counted rather than flagged, so that a second end notification would show up as 2.
  int ends_ = 0;
};

TEST_F(ClipWindowsTest, TrayIconAndMenu) {
  Start(true);
  EXPECT_TRUE(tray_->shown);
  EXPECT_EQ(tray_->tip, "Speech Clipboard");
  ASSERT_NE(win_->menu(), nullptr);
  QStringList texts;
  // Flattens the menu into one string, with "-" for a separator, so a single comparison covers
  // labels, mnemonic marks and order.
  for (QAction* a : win_->menu()->actions()) texts << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(texts.join("|").toStdString(),
            "&Pause/Resume|Stop|P&roperties...|&Engine Properties...|&Lexicon...|&About...|-|&Close");

  // The menu is never popped up here, so the test asks for the refresh itself.
  win_->UpdateMenuState();
  EXPECT_EQ(win_->menu()->defaultAction(), win_->action(kCmdPauseResume));
  EXPECT_FALSE(win_->action(kCmdStop)->isEnabled());
  // The notification is only queued. Without Pump the applet would not yet know that speech began,
  // and Stop would still be disabled.
  speech_.NotifyStart();
  Pump();
  win_->UpdateMenuState();
  EXPECT_TRUE(win_->action(kCmdStop)->isEnabled());
  EXPECT_GT(tray_->iconChanges, 0);

  // Without AnimateIcon the icon stays.
  applet_.settings().animateIcon = false;
  // A baseline instead of zero, since the start notification above has already changed the icon.
  const int changes = tray_->iconChanges;
  speech_.NotifyStop();
  Pump();
  EXPECT_EQ(tray_->iconChanges, changes);

  // Engine dialogs get the hidden widget as parent.
  win_->Command(kCmdEngineProperties);
  ASSERT_EQ(speech_.dialogParents.size(), 1u);
  EXPECT_EQ(speech_.dialogParents[0], win_->dialogParent());
  EXPECT_NE(win_->dialogParent(), nullptr);
  EXPECT_FALSE(win_->dialogParent()->isVisible());

  win_->Command(kCmdClose);
  EXPECT_EQ(ends_, 1);
  EXPECT_FALSE(tray_->shown);
  // win_ is used again after closing, so closing must not free the window object at once. The
  // second close must not report the end again.
  win_->Command(kCmdClose);
  EXPECT_EQ(ends_, 1);
}

TEST_F(ClipWindowsTest, TrayDoubleClickTogglesOnlyWithMouseActivate) {
  Start(true);
  applet_.SetText(u"text");
  applet_.settings().mouseActivate = false;
  tray_->handler(ITrayIcon::Click::Double);
  EXPECT_TRUE(speech_.texts().empty());
  applet_.settings().mouseActivate = true;
  tray_->handler(ITrayIcon::Click::Double);
  EXPECT_EQ(speech_.texts().size(), 1u);
}

TEST_F(ClipWindowsTest, DesktopIconMouse) {
  Start(false);
  CDesktopIcon* icon = win_->desktopIcon();
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->isVisible());
  EXPECT_TRUE(icon->windowFlags() & Qt::FramelessWindowHint);
  applet_.SetText(u"text");
  // mouseActivate is not set first, so this relies on its default being on: the right press speaks
  // the text and leaves the menu closed.
  QTest::mousePress(icon, Qt::RightButton);
  EXPECT_EQ(speech_.texts().size(), 1u);
  EXPECT_FALSE(icon->systemMenu()->isVisible());

  applet_.settings().mouseActivate = false;
  // With mouseActivate off the same press opens the menu instead, and the count stays at 1 from
  // the press before.
  QTest::mousePress(icon, Qt::RightButton);
  EXPECT_EQ(speech_.texts().size(), 1u);
  EXPECT_TRUE(icon->systemMenu()->isVisible());
  icon->systemMenu()->actions().front()->trigger();  // Close
  QCoreApplication::processEvents();
  EXPECT_EQ(ends_, 1);
}

TEST_F(ClipWindowsTest, DesktopDoubleClickOpensProperties) {
  Start(false);
  bool opened = false;
  // WithDialog does not fit here, as the dialog is opened by a double click and not by a command.
  // The timer again has to be queued before the click that blocks.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    opened = dialog != nullptr && dialog->windowTitle() == "Speech Clipboard Properties";
    if (dialog != nullptr) dialog->done(1);
  });
  QTest::mouseDClick(win_->desktopIcon(), Qt::LeftButton);
  EXPECT_TRUE(opened);
  EXPECT_EQ(ends_, 0);
}

TEST_F(ClipWindowsTest, ClipboardTextIsSpokenAndStopKeepsIt) {
  Start(true);
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QString::fromUtf8("bl\u00e5b\u00e6r \\Vce=x\\"));
  Pump();
  ASSERT_EQ(speech_.texts().size(), 1u);
  // One byte for each character: U+00E5 becomes E5 and U+00E6 becomes E6. The literal is split
  // because "\xe5b" would be read as a single hex escape, b being a hex digit.
  EXPECT_EQ(speech_.texts()[0].bytes,
            "bl\xe5"
            "b\xe6r \\Vce=x\\");
  // The backslash sequence goes through unchanged, and the text is not sent as tagged.
  EXPECT_EQ(speech_.texts()[0].flags, 0u);

  speech_.NotifyStart();
  Pump();
  win_->Command(kCmdStop);
  EXPECT_TRUE(applet_.idle());
  EXPECT_EQ(clipboard->text(), QString::fromUtf8("bl\u00e5b\u00e6r \\Vce=x\\"));

  // The applet's own copy is not spoken.
  win_->ownsClipboard = [] { return true; };
  clipboard->setText("mine");
  Pump();
  EXPECT_EQ(speech_.texts().size(), 1u);
  win_->ownsClipboard = [] { return false; };
  // An emptied clipboard neither speaks nor replaces the text the applet holds.
  clipboard->clear();
  Pump();
  EXPECT_EQ(speech_.texts().size(), 1u);
  EXPECT_EQ(applet_.text(),
            "bl\xe5"
            "b\xe6r \\Vce=x\\");
}

TEST_F(ClipWindowsTest, PropertiesEscapeAndCloseBoxLeaveItOpenOkClosesIt) {
  Start(true);
  WithDialog(kCmdProperties, [](QDialog* d) {
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());
    d->close();
    EXPECT_TRUE(d->isVisible());
    // OK hides the dialog, so WithDialog's fallback, which closes a dialog still visible, does not
    // run.
    d->findChild<QPushButton*>("ok")->click();
    EXPECT_FALSE(d->isVisible());
  });
  EXPECT_EQ(ends_, 0);
  EXPECT_FALSE(win_->destroyed());
}

TEST_F(ClipWindowsTest, PropertiesQuitEndsTheAppletAndSavesAChangedBox) {
  Start(true);
  WithDialog(kCmdProperties, [](QDialog* d) {
    auto* box = d->findChild<QCheckBox*>(kAutoActivateBox);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(d->findChild<QCheckBox*>(kAlwaysOnTopBox), nullptr);  // tray mode
    // The box starts checked, so one click turns the setting off. Quit must keep that change while
    // ending the applet.
    QTest::mouseClick(box, Qt::LeftButton);
    d->findChild<QPushButton*>("quit")->click();
  });
  EXPECT_EQ(ends_, 1);
  EXPECT_FALSE(applet_.settings().autoActivate);
  // Stored values are read only after Exit(true), which writes the settings. The untouched
  // MouseActivate is written too, as 1.
  applet_.Exit(true);
  EXPECT_EQ(GetValue(kClipboardKey, "AutoActivate"), "0");
  EXPECT_EQ(GetValue(kClipboardKey, "MouseActivate"), "1");
}

TEST_F(ClipWindowsTest, AlwaysOnTopInDesktopModeOnly) {
  Start(false);
  applet_.settings().alwaysOnTop = true;
  QWidget* icon = win_->desktopIcon();
  WithDialog(kCmdProperties, [&](QDialog* d) {
    auto* box = d->findChild<QCheckBox*>(kAlwaysOnTopBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Always on &top");
    EXPECT_TRUE(box->isChecked());
    // Set from the stored value when the dialog opened.
    EXPECT_TRUE(icon->windowFlags() & Qt::WindowStaysOnTopHint);
    box->click();
    EXPECT_FALSE(applet_.settings().alwaysOnTop);
    EXPECT_FALSE(icon->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt hides a widget when its window flags change, so the icon has to be shown again after each
    // switch.
    EXPECT_TRUE(icon->isVisible());
    box->click();
    EXPECT_TRUE(applet_.settings().alwaysOnTop);
    EXPECT_TRUE(icon->windowFlags() & Qt::WindowStaysOnTopHint);
  });
  const QLocale before;
  // The default locale is process-wide. It is put back below, or later tests would look up their
  // texts in Swedish.
  QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
  EXPECT_EQ(CClipPropertiesDlg::AlwaysOnTopText(), QString::fromUtf8("Alltid &\u00f6verst"));
  QLocale::setDefault(before);
}

TEST_F(ClipWindowsTest, PropertiesButtonsOpenAboutAndTheEngineDialog) {
  Start(true);
  bool aboutShown = false;
  WithDialog(kCmdProperties, [&](QDialog* d) {
    d->findChild<QPushButton*>("speech")->click();
    // Queued before the click, because the About dialog blocks in a loop nested inside that of
    // Properties. The active modal widget is then the inner dialog.
    QTimer::singleShot(0, [&] {
      auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      aboutShown = about != nullptr && about->windowTitle() == "About...";
      if (about != nullptr) about->accept();
    });
    d->findChild<QPushButton*>("about")->click();
    // From this button the engine dialog gets the Properties dialog as parent, not the hidden
    // widget.
    EXPECT_EQ(speech_.dialogParents, std::vector<void*>{d});
  });
  EXPECT_TRUE(aboutShown);
  EXPECT_EQ(LogText(), "GeneralDlg m1; ");
}

TEST_F(ClipWindowsTest, AboutHasABoldTitleTwiceTheSize) {
  CClipAboutDlg about(nullptr);
  auto* title = about.findChild<QLabel*>("title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Parlora 470");
  EXPECT_TRUE(title->font().bold());
  EXPECT_EQ(title->font().pointSizeF(), about.font().pointSizeF() * 2);
  EXPECT_EQ(about.windowTitle(), "About...");
}

TEST_F(ClipWindowsTest, EngineNotificationsRunThroughQtsLoopInModalDialogsToo) {
  Start(true);
  // dialog.exec() runs only Qt's loop. The bridge lets notifications posted to the other loop be
  // handled there; without it the wait below would run out after 2000 ms.
  QtLoopBridge bridge(Loop::current());
  ASSERT_TRUE(bridge.valid());
  QDialog dialog;
  QTimer::singleShot(0, [&] {
    speech_.NotifyStart();  // posted to the apartment loop
    QTimer::singleShot(0, [&] {
      EXPECT_TRUE(QTest::qWaitFor([&] { return applet_.speaking(); }, 2000));
      dialog.accept();
    });
  });
  dialog.exec();
  EXPECT_TRUE(applet_.speaking());
}

TEST(SingleInstanceTest, SecondLockFailsUntilTheFirstGoes) {
  char pattern[] = "/tmp/prl-lock-XXXXXX";
  // mkdtemp writes the final name into its argument, so the pattern must be a writable array and
  // not a literal.
  const std::string dir = mkdtemp(pattern);
  {
    SingleInstance first(dir);
    EXPECT_TRUE(first.acquired());
    SingleInstance second(dir);
    EXPECT_FALSE(second.acquired());
  }
  SingleInstance again(dir);
  EXPECT_TRUE(again.acquired());
  // The lock file is removed by hand, since rmdir works only on an empty directory.
  unlink(again.path().c_str());
  rmdir(dir.c_str());
}

}  // namespace
