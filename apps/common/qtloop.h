// The bridge between Qt's event loop and the apartment loop of the GUI
// thread: a QSocketNotifier on the loop's descriptor runs one round of the
// loop whenever it has work, so the engine's notifications and timers run on
// the GUI thread, inside modal dialogs too.
#pragma once

#include <QObject>

class Loop;
class QSocketNotifier;

class QtLoopBridge : public QObject {
 public:
  // loop: the GUI thread's apartment loop (it must outlive the bridge).
  explicit QtLoopBridge(Loop* loop, QObject* parent = nullptr);
  ~QtLoopBridge() override;
  bool valid() const { return notifier_ != nullptr; }

 private:
  Loop* loop_;
  QSocketNotifier* notifier_ = nullptr;
};
