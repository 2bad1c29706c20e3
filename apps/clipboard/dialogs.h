// The applet's two dialogs, both modal (QDialog::exec).
//
// CClipPropertiesDlg edits the settings while it is open: each check box
// acts when clicked. OK ends it with 1; Quit with 0, after which the caller
// ends the applet; Escape and the close box do nothing. "Speech..." opens
// the engine's general dialog, "About..." the About dialog. In desktop mode
// only, "Always on top" ("Alltid överst" in a Swedish interface) keeps the
// icon window above others; the window takes the stored state when the
// dialog opens.
//
// CClipAboutDlg: the product name as a bold title twice the dialog's font
// size, the line "Parlora Speech Clipboard", a separator, two lines about
// the applet and its picture.
#pragma once

#include <QDialog>

class CClipApplet;
class CMainWin;
class QCheckBox;

// Object names of the controls, for tests.
inline constexpr const char* kAutoActivateBox = "autoActivate";
inline constexpr const char* kMouseActivateBox = "mouseActivate";
inline constexpr const char* kAnimateIconBox = "animateIcon";
inline constexpr const char* kAlwaysOnTopBox = "alwaysOnTop";

class CClipPropertiesDlg : public QDialog {
 public:
  // win: the applet's window (null: none); parent: the dialog's parent.
  CClipPropertiesDlg(CClipApplet& applet, CMainWin* win, QWidget* parent);
  void reject() override;  // Escape and the close box: nothing

  // The text of the "Always on top" item in the interface's language.
  static QString AlwaysOnTopText();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  CClipApplet& applet_;
  CMainWin* win_;
  QCheckBox* alwaysOnTop_ = nullptr;
};

class CClipAboutDlg : public QDialog {
 public:
  explicit CClipAboutDlg(QWidget* parent);
};
