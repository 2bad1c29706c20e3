/*
 * Wraps one QSystemTrayIcon that exists from a successful Add until Delete, so the pointer itself
 * is the shown state.
 */
#include "trayicon.h"

#include <QMenu>
#include <QSystemTrayIcon>

CTrayIcon::CTrayIcon() = default;

CTrayIcon::~CTrayIcon() { Delete(); }

bool CTrayIcon::IsAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool CTrayIcon::Add(const QIcon& icon, const QString& tip, QMenu* menu) {
  if (icon_ != nullptr || icon.isNull()) return false;
  icon_ = std::make_unique<QSystemTrayIcon>(icon);
  icon_->setToolTip(tip.left(63));
  if (menu != nullptr) icon_->setContextMenu(menu);
  // handler_ is read at click time, so SetActivated may come before or after Add and its handler
  // survives Delete.
  QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
    if (!handler_) return;
    handler_(reason == QSystemTrayIcon::DoubleClick ? Click::Double
             : reason == QSystemTrayIcon::Context   ? Click::Context
                                                    : Click::Other);
  });
  icon_->show();
  return true;
}

bool CTrayIcon::Delete() {
  if (icon_ == nullptr) return false;
  icon_->hide();
  // Destroying the icon ends the connection whose lambda holds this object's address, and lets a
  // later Add succeed.
  icon_.reset();
  return true;
}

bool CTrayIcon::SetIcon(const QIcon& icon) {
  if (icon_ == nullptr) return false;
  icon_->setIcon(icon);
  return true;
}

bool CTrayIcon::IsShown() const { return icon_ != nullptr; }

void CTrayIcon::SetActivated(std::function<void(Click)> handler) { handler_ = std::move(handler); }
