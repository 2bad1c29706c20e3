/*
 * Holds the single-instance lock, starts the applet on an apartment loop and runs Qt's event loop
 * until the window is destroyed. Closing the window and receiving a signal share one path: Destroy
 * calls onDestroyed, which quits the Qt loop, and then Exit(true) saves and cleans up.
 */
#include "clipmain.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cstdio>

#include "clipboard/clipapplet.h"
#include "clipboard/mainwin.h"
#include "clipboard/singleinstance.h"
#include "clipboard/trayicon.h"
#include "common/modeid.h"
#include "common/qtloop.h"
#include "loop/loop.h"

namespace {

int gSignalFd = -1;

// A handler may call only async-signal-safe functions, so it just writes one byte; the notifier
// does the real work later on the GUI thread.
void OnSignal(int) {
  const char byte = 1;
  if (gSignalFd >= 0) {
    [[maybe_unused]] const ssize_t n = write(gSignalFd, &byte, 1);
  }
}

void ShowError(const ClipMainOptions& options, const QString& text) {
  std::fprintf(stderr, "prl-clipboard: %s\n", text.toLocal8Bit().constData());
  if (options.showError) options.showError(text);
}

}  // namespace

int ClipMain(IComHost& com, const ClipMainOptions& options) {
  SingleInstance instance(options.lockDir);
  if (!instance.acquired()) {
    ShowError(options, QStringLiteral("This applet is already running."));
    return 0;
  }

  // The GUI thread's apartment loop; CoInitialize adopts it.
  Loop loop;
  LoopScope scope(loop);

  int fds[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> signalNotifier;

  CClipApplet applet(com);
  CMainWin* window = nullptr;
  const bool tray = CTrayIcon::IsAvailable();
  const bool ok = applet.Init([&]() -> std::unique_ptr<IAppletWindow> {
    auto win = std::make_unique<CMainWin>(applet, tray ? std::make_unique<CTrayIcon>() : nullptr);
    win->onDestroyed = [] { QCoreApplication::quit(); };
    if (!win->Create()) return nullptr;
    window = win.get();
    return win;
  });
  int status = 0;
  if (!ok) {
    ShowError(options, QString::fromLatin1(kEngineStartFailed));
    applet.Exit(false);
    status = 1;
  } else {
    QtLoopBridge bridge(Loop::current());
    // From here on SIGTERM and SIGINT end the applet as Close does.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) == 0) {
      gSignalFd = fds[1];
      struct sigaction action {};
      action.sa_handler = OnSignal;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESTART;
      sigaction(SIGTERM, &action, nullptr);
      sigaction(SIGINT, &action, nullptr);
      signalNotifier = std::make_unique<QSocketNotifier>(fds[0], QSocketNotifier::Read);
      QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, [&] {
        char buffer[16];
        // The sockets are non-blocking, so this empties the queue and stops when read returns -1;
        // several signals are then handled together.
        while (read(fds[0], buffer, sizeof buffer) > 0) {
        }
        if (applet.window() != nullptr) applet.window()->Destroy();
      });
    }
    if (options.started) options.started(*window);
    status = QApplication::exec();
    // The notifier must go before its descriptor is closed below.
    signalNotifier.reset();
    applet.Exit(true);
  }
  // Default handling is restored and gSignalFd cleared before the descriptors close, so OnSignal
  // cannot write to a closed one.
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  gSignalFd = -1;
  for (int fd : fds) {
    if (fd >= 0) close(fd);
  }
  return status;
}
