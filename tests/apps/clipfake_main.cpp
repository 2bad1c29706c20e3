// prl-clipboard with the speech fakes standing in for the speech API, for
// the check under a real X server:
//   clipfake                 runs the applet; every text the fake engine gets
//                            is appended to $PRL_CLIPFAKE_SPOKEN, and once a
//                            modal dialog has shown the screen is saved to
//                            $PRL_CLIPFAKE_SHOT (PNG)
//   clipfake --copy TEXT MS  puts TEXT on the clipboard and serves it for MS
//                            milliseconds (the "other program" that copies)
// With $PRL_CLIPFAKE_WAV set, the real speech runtime and engine stand in
// place of the fakes, the audio destination writing that WAV file in real
// time as a sound device plays it; the speech state's changes are printed
// ("state speaking", "state idle"). The state is looked at every few
// milliseconds: written as fast as the engine speaks, the speech would
// last only that long, and a busy machine would hide it.
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "clipboard/clipmain.h"
#include "clipboard/mainwin.h"
#include "common/fakespeech.h"
#include "wav_comhost.h"

// Under the leak checker: the font configuration and D-Bus libraries keep
// caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  if (argc == 4 && std::string(argv[1]) == "--copy") {
    QGuiApplication::clipboard()->setText(QString::fromUtf8(argv[2]));
    QTimer::singleShot(std::atoi(argv[3]), &app, &QCoreApplication::quit);
    return QApplication::exec();
  }

  FakeSpeech speech;
  speech.script.modes = {FakeMode("Anna", 1), FakeMode("Bo", 2)};
  speech.script.autoAudio = true;
  // PRL_CLIPFAKE_FAIL=find: no mode is found, so the start fails.
  if (qgetenv("PRL_CLIPFAKE_FAIL") == "find") speech.script.find = E_FAIL;
  const QString spokenPath = QString::fromLocal8Bit(qgetenv("PRL_CLIPFAKE_SPOKEN"));
  speech.script.onText = [&](const std::string& bytes, DWORD flags) {
    QFile file(spokenPath);
    if (!spokenPath.isEmpty() && file.open(QIODevice::Append)) {
      file.write(QByteArray::fromStdString(bytes) + " flags=" + QByteArray::number(flags) + "\n");
    }
  };
  const QString shotPath = QString::fromLocal8Bit(qgetenv("PRL_CLIPFAKE_SHOT"));
  bool shot = false;
  QTimer watch;
  QTimer state;
  ClipMainOptions options;
  options.started = [&](CMainWin& win) {
    std::printf("running in %s mode\n", win.trayMode() ? "tray" : "desktop");
    std::fflush(stdout);
    QObject::connect(&state, &QTimer::timeout, [&win, last = -1]() mutable {
      const int now = win.applet().speaking() ? 1 : win.applet().paused() ? 2 : 0;
      if (now == last) return;
      last = now;
      std::printf("state %s\n", now == 1 ? "speaking" : now == 2 ? "paused" : "idle");
      std::fflush(stdout);
    });
    state.start(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (shot || dialog == nullptr || !dialog->isVisible()) return;
      shot = true;
      // Give the server a moment to draw the dialog.
      QTimer::singleShot(500, [&, dialog] {
        if (!shotPath.isEmpty()) QGuiApplication::primaryScreen()->grabWindow(0).save(shotPath, "PNG");
        std::printf("dialog shown: %s\n", dialog->windowTitle().toUtf8().constData());
        std::fflush(stdout);
      });
    });
    watch.start(100);
  };
  const QByteArray wav = qgetenv("PRL_CLIPFAKE_WAV");
  WavComHost real(wav.toStdString(), true);
  const int status = ClipMain(wav.isEmpty() ? static_cast<IComHost&>(speech) : real, options);
  std::printf("ended with %d, %d objects alive\n", status, speech.live());
  return status;
}
