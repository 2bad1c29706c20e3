/*
 * Runs one dispatch round of the apartment loop per activation of its descriptor; a null or
 * invalid loop leaves the bridge without a notifier.
 */
#include "qtloop.h"

#include <QSocketNotifier>

#include "loop/loop.h"

QtLoopBridge::QtLoopBridge(Loop* loop, QObject* parent) : QObject(parent), loop_(loop) {
  if (loop_ == nullptr || !loop_->valid()) return;
  notifier_ = new QSocketNotifier(loop_->fd(), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { loop_->dispatch(); });
}

QtLoopBridge::~QtLoopBridge() = default;
