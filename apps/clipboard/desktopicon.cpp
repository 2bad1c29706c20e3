/*
 * Paints the applet's state in a small window and turns mouse presses into main window commands or
 * a direct TogglePlay.
 */
#include "desktopicon.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "clipboard/icons.h"
#include "clipboard/mainwin.h"

CDesktopIcon::CDesktopIcon(CMainWin& win)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), win_(win), systemMenu_(new QMenu(this)) {
  setWindowTitle(kAppletTitle);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(40, 40);
  QAction* close = systemMenu_->addAction(QStringLiteral("&Close"));
  // Queued, so the command runs from the event loop after the menu has finished handling the
  // click.
  connect(
      close, &QAction::triggered, &win_, [this] { win_.Command(kCmdClose); }, Qt::QueuedConnection);
}

void CDesktopIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  // A 32 pixel picture at offset 4 leaves an even 4 pixel margin in the 40 pixel window.
  painter.drawPixmap(4, 4, AppletPixmap(win_.applet().DesktopIcon(), 32));
}

void CDesktopIcon::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) win_.Command(kCmdProperties);
}

void CDesktopIcon::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) return;
  if (win_.applet().settings().mouseActivate) {
    win_.applet().TogglePlay();
  } else {
    systemMenu_->popup(event->globalPosition().toPoint());
  }
}
