// The applet's window part. Chosen once: in tray mode an icon in the
// notification area with its popup menu (and a hidden widget as the parent
// of dialogs); in desktop mode a small frameless tool window painting the
// idle or speaking icon. It watches the clipboard (not the mouse
// selection) and hands each change to CClipApplet; it never writes or
// empties the clipboard.
//
// Commands (popup menu, or a double click on the desktop icon):
//   103 Properties (Quit there ends the applet), 104 About, 105 Close,
//   107 Pause/Resume, 108 Engine Properties, 109 Lexicon, 110 Stop.
// Destroy (Close, Quit, a signal) hides everything, stops watching the
// clipboard and calls the end handler once; the widgets go with the object.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "clipboard/clipapplet.h"
#include "clipboard/trayicon.h"

class QAction;
class QMenu;
class QWidget;
class CDesktopIcon;

enum ClipCommand {
  kCmdProperties = 103,
  kCmdAbout = 104,
  kCmdClose = 105,
  kCmdPauseResume = 107,
  kCmdEngineProperties = 108,
  kCmdLexicon = 109,
  kCmdStop = 110,
};

inline constexpr const char* kAppletTitle = "Speech Clipboard";

class CMainWin : public QObject, public IAppletWindow {
 public:
  // tray: the notification-area icon (tray mode), or null for desktop mode.
  CMainWin(CClipApplet& applet, std::unique_ptr<ITrayIcon> tray);
  ~CMainWin() override;

  bool Create();
  void UpdateIcon() override;
  void Destroy() override;
  bool destroyed() const { return destroyed_; }

  // Runs a command; Properties returns the dialog's result.
  void Command(int id);
  // The popup menu's state before it shows: Pause/Resume the default
  // action, Stop enabled unless idle.
  void UpdateMenuState();
  void OnClipboardChanged();
  // Desktop mode: keep the icon window above others, or not.
  void ApplyTopMost();

  bool trayMode() const { return tray_ != nullptr; }
  QMenu* menu() const;
  QAction* action(int id) const;
  QWidget* dialogParent() const;
  CDesktopIcon* desktopIcon() const;
  CClipApplet& applet() { return applet_; }

  // Seams: whether this applet owns the clipboard (Qt's answer by default);
  // what happens once the window is destroyed (the program quits).
  std::function<bool()> ownsClipboard;
  std::function<void()> onDestroyed;

 private:
  void BuildMenu();

  CClipApplet& applet_;
  std::unique_ptr<ITrayIcon> tray_;
  QPointer<QMenu> menu_;
  QPointer<QWidget> hidden_;
  QPointer<CDesktopIcon> desktop_;
  QMetaObject::Connection clipboard_;
  bool created_ = false;
  bool destroyed_ = false;
};
