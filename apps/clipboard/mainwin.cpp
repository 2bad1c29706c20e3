/*
 * Connects the applet to the desktop, either through a tray icon with a menu or through the
 * desktop icon window when no tray was given. Menu entries and icon actions meet in Command, and
 * clipboard changes go on to the applet. Create is called once, and Destroy ends the visible life
 * by hiding everything and calling onDestroyed; the widgets themselves are deleted later, in the
 * destructor.
 */
#include "mainwin.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QWidget>

#include "clipboard/desktopicon.h"
#include "clipboard/dialogs.h"
#include "clipboard/icons.h"

CMainWin::CMainWin(CClipApplet& applet, std::unique_ptr<ITrayIcon> tray) : applet_(applet), tray_(std::move(tray)) {
  ownsClipboard = [] { return QGuiApplication::clipboard()->ownsClipboard(); };
}

CMainWin::~CMainWin() {
  Destroy();
  // The tray goes before the menu because it was given a pointer to that menu in Create.
  tray_.reset();
  delete menu_.data();
  delete hidden_.data();
  delete desktop_.data();
}

// The flag is set before anything can fail, so a second call returns false even if the first did
// not succeed.
bool CMainWin::Create() {
  if (created_) return false;
  created_ = true;
  if (trayMode()) {
    hidden_ = new QWidget;
    hidden_->setWindowTitle(kAppletTitle);
    BuildMenu();
    tray_->SetActivated([this](ITrayIcon::Click click) {
      if (click == ITrayIcon::Click::Double && applet_.settings().mouseActivate) applet_.TogglePlay();
    });
    if (!tray_->Add(AppletQIcon(AppletIcon::Idle), kAppletTitle, menu_.data())) return false;
  } else {
    desktop_ = new CDesktopIcon(*this);
    desktop_->show();
  }
  // Connected last, so no clipboard change is handled until the icon is in place.
  clipboard_ = connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &CMainWin::OnClipboardChanged);
  return true;
}

void CMainWin::BuildMenu() {
  menu_ = new QMenu;
  struct Item {
    int id;
    const char* text;
  };
  static constexpr Item kItems[] = {
      {kCmdPauseResume, "&Pause/Resume"},
      {kCmdStop, "Stop"},
      {kCmdProperties, "P&roperties..."},
      {kCmdEngineProperties, "&Engine Properties..."},
      {kCmdLexicon, "&Lexicon..."},
      {kCmdAbout, "&About..."},
      {0, nullptr},
      {kCmdClose, "&Close"},
  };
  for (const Item& item : kItems) {
    // An id of 0 stands for a separator and is not a command.
    if (item.id == 0) {
      menu_->addSeparator();
      continue;
    }
    QAction* action = menu_->addAction(QString::fromLatin1(item.text));
    action->setData(item.id);
    const int id = item.id;
    // Queued, so the menu has closed before a dialog opens.
    connect(
        action, &QAction::triggered, this, [this, id] { Command(id); }, Qt::QueuedConnection);
  }
  // Stop is enabled or disabled when the menu opens, so state changes need not touch the menu.
  connect(menu_, &QMenu::aboutToShow, this, &CMainWin::UpdateMenuState);
}

QMenu* CMainWin::menu() const { return menu_.data(); }

CDesktopIcon* CMainWin::desktopIcon() const { return desktop_.data(); }

// Finds an entry by the id that BuildMenu stored in its data; null when there is no menu, as in
// desktop mode, or no such entry.
QAction* CMainWin::action(int id) const {
  if (menu_ == nullptr) return nullptr;
  for (QAction* action : menu_->actions()) {
    if (action->data().toInt() == id) return action;
  }
  return nullptr;
}

// In tray mode the never shown hidden_ widget serves as parent, since there is no visible window.
QWidget* CMainWin::dialogParent() const {
  if (desktop_ != nullptr) return desktop_.data();
  return hidden_.data();
}

void CMainWin::UpdateMenuState() {
  if (menu_ == nullptr) return;
  menu_->setDefaultAction(action(kCmdPauseResume));
  if (QAction* stop = action(kCmdStop)) stop->setEnabled(!applet_.idle());
}

void CMainWin::UpdateIcon() {
  if (destroyed_ || !applet_.settings().animateIcon) return;
  if (trayMode()) {
    tray_->SetIcon(AppletQIcon(applet_.TrayIcon()));
  } else if (desktop_ != nullptr) {
    // This only schedules a repaint; the icon window asks DesktopIcon for the picture when it
    // paints.
    desktop_->update();
  }
}

void CMainWin::Destroy() {
  if (destroyed_) return;
  // Set before the steps below, so a call that comes back in through onDestroyed returns at once.
  // The widgets are only hidden because a menu action or an open dialog may still be on the call
  // stack.
  destroyed_ = true;
  disconnect(clipboard_);
  if (tray_ != nullptr) tray_->Delete();
  if (menu_ != nullptr) menu_->hide();
  if (desktop_ != nullptr) desktop_->hide();
  if (onDestroyed) onDestroyed();
}

void CMainWin::Command(int id) {
  if (destroyed_) return;
  switch (id) {
    case kCmdProperties: {
      int result = 1;
      {
        // The inner block destroys the dialog before Destroy hides its parent and ends the applet.
        CClipPropertiesDlg dialog(applet_, this, dialogParent());
        result = dialog.exec();
      }
      // Quit (0) ends the applet; a dialog ended because the applet is
      // already ending changes nothing.
      if (result == 0 && !destroyed_) Destroy();
      break;
    }
    case kCmdAbout: {
      CClipAboutDlg dialog(dialogParent());
      dialog.exec();
      break;
    }
    case kCmdClose:
      Destroy();
      break;
    case kCmdPauseResume:
      applet_.TogglePlay();
      break;
    case kCmdEngineProperties:
      applet_.ShowEngineDialog(EngineDialog::General, dialogParent());
      break;
    case kCmdLexicon:
      applet_.ShowEngineDialog(EngineDialog::Lexicon, dialogParent());
      break;
    case kCmdStop:
      // Stops speech only: the clipboard keeps its content.
      if (applet_.speaking() || applet_.paused()) applet_.Stop();
      break;
    default:
      break;
  }
}

void CMainWin::OnClipboardChanged() {
  if (destroyed_) return;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
  // An empty ownsClipboard function counts as not owned.
  const bool owned = ownsClipboard && ownsClipboard();
  // The text is fetched through a callback, so a skipped change never reads it. The callback runs
  // within this call, while the data pointer still holds.
  applet_.OnClipboardChange(owned, data != nullptr && data->hasText(),
                            [data] { return data->text().toStdU16String(); });
}

void CMainWin::ApplyTopMost() {
  if (desktop_ == nullptr) return;
  const bool on = applet_.settings().alwaysOnTop;
  // Returns when the flag already matches the setting, which spares the window a needless hide and
  // show.
  if (((desktop_->windowFlags() & Qt::WindowStaysOnTopHint) != 0) == on) return;
  const bool visible = desktop_->isVisible();
  desktop_->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (visible) desktop_->show();  // changing the flags hides the window
}
