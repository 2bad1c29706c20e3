// Desktop mode's window: a small frameless tool window showing the idle or
// speaking icon. A double click opens Properties; a right press toggles
// speech with MouseActivate, else opens a menu with Close.
#pragma once

#include <QWidget>

class CMainWin;
class QMenu;

class CDesktopIcon : public QWidget {
 public:
  explicit CDesktopIcon(CMainWin& win);
  QMenu* systemMenu() const { return systemMenu_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  CMainWin& win_;
  QMenu* systemMenu_;
};
