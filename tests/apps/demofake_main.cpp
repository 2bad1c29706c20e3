// prl-demo with the speech fakes standing in for the speech API, for the
// check under a real X server. It runs the editor on its arguments and,
// once the frame is up, walks through it printing what it sees:
//   "started: N modes, title T"        the frame with its documents
//   "locks: [CAP|NUM|SCRL]"            the status bar's lock panes
//   "shot: PATH"                       the screen saved as PNG
//   "dialog shown: T"                  Speech Options opened its dialog
//   "state speaking" / "state idle"    after Play, as the engine tells
//   "ended with S, N objects alive"
// Message boxes print "message: TEXT" instead of waiting for a click.
// Environment: PRL_DEMOFAKE_SHOTS, a folder for the screenshots;
// PRL_DEMOFAKE_CAPSLOCK=1, Caps Lock locked on the X server at the start
// ("caps lock set");
// PRL_DEMOFAKE_EXIT, a file that File Exit waits for (so the check can look
// at the frame on the server first);
// PRL_DEMOFAKE_FAIL=find, a start with no mode to find; PRL_DEMOFAKE_WAV,
// the real speech runtime and engine in place of the fakes, the audio
// destination writing that WAV file ("device": playing to the sound
// device as the program does).
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "common/fakespeech.h"
#include "demo/automation.h"
#include "demo/demomain.h"
#include "wav_comhost.h"

#if defined(PRL_DEMO_XKB)
#include <QtGui/qguiapplication_platform.h>
#include <X11/XKBlib.h>
#endif

namespace {

void Say(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

// Locks Caps Lock on the X server, as a user pressing the key would.
bool LockCaps() {
#if defined(PRL_DEMO_XKB)
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  Display* display = x11 != nullptr ? x11->display() : nullptr;
  if (display == nullptr || !XkbLockModifiers(display, XkbUseCoreKbd, LockMask, LockMask)) return false;
  XSync(display, False);
  return true;
#else
  return false;
#endif
}

void Shot(const QString& name) {
  const QString dir = QString::fromLocal8Bit(qgetenv("PRL_DEMOFAKE_SHOTS"));
  if (dir.isEmpty()) return;
  const QString path = dir + QStringLiteral("/") + name;
  QGuiApplication::primaryScreen()->grabWindow(0).save(path, "PNG");
  Say(QStringLiteral("shot: ") + path);
}

// The steps after the start, each when the one before has happened.
class Walk : public QObject {
 public:
  explicit Walk(CMainFrame& frame) : frame_(frame) {
    connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
    timer_.start(100);
  }

 private:
  void Step() {
    ++ticks_;
    switch (step_) {
      case 0:  // let the server draw the frame
        if (ticks_ < 5) return;
        Say(QStringLiteral("locks: [%1|%2|%3]")
                .arg(frame_.lockPane(0)->text(), frame_.lockPane(1)->text(), frame_.lockPane(2)->text()));
        Shot(QStringLiteral("demo-frame.png"));
        step_ = 1;
        // Speech Options runs its dialog modally; this timer goes on inside.
        QTimer::singleShot(0, &frame_, [this] { frame_.Execute(demo::kCmdSpeechOptions); });
        return;
      case 1: {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        if (shown_ == 0) shown_ = ticks_;
        if (ticks_ < shown_ + 5) return;
        Shot(QStringLiteral("demo-speech-properties.png"));
        Say(QStringLiteral("dialog shown: ") + dialog->windowTitle());
        dialog->reject();
        step_ = 2;
        return;
      }
      case 2:
        if (QApplication::activeModalWidget() != nullptr) return;
        frame_.Execute(demo::kCmdPlay);
        if (frame_.speech().playing()) Say(QStringLiteral("state speaking"));
        step_ = 3;
        return;
      case 3:
        if (!frame_.speech().idle()) return;
        Say(QStringLiteral("state idle"));
        step_ = 4;
        return;
      case 4: {
        const QString go = QString::fromLocal8Bit(qgetenv("PRL_DEMOFAKE_EXIT"));
        if (!go.isEmpty() && !QFile::exists(go)) return;
        step_ = 5;
        frame_.Execute(demo::kCmdAppExit);
        return;
      }
      default:
        return;
    }
  }

  CMainFrame& frame_;
  QTimer timer_;
  int step_ = 0;
  int ticks_ = 0;
  int shown_ = 0;
};

}  // namespace

// Under the leak checker: the font configuration and D-Bus libraries keep
// caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  FakeSpeech speech;
  speech.script.modes = {FakeMode("Anna", 1), FakeMode("Bo", 2), FakeMode("Carl", 3)};
  speech.script.autoAudio = true;
  if (qgetenv("PRL_DEMOFAKE_FAIL") == "find") speech.script.find = E_FAIL;
  speech.script.onText = [](const std::string& bytes, DWORD flags) {
    Say(QStringLiteral("spoken: %1 flags=%2").arg(QString::fromLatin1(bytes.c_str())).arg(flags));
  };
  const QByteArray wav = qgetenv("PRL_DEMOFAKE_WAV");
  WavComHost real(wav.toStdString());
  std::unique_ptr<Walk> walk;
  DemoOptions options;
  options.ui.message = [](QWidget*, const QString& text) { Say(QStringLiteral("message: ") + text); };
  options.ui.askSave = [](QWidget*, const QString&) { return QMessageBox::No; };
  options.started = [&](CMainFrame& frame, CDemoAutomation&) {
    if (qgetenv("PRL_DEMOFAKE_CAPSLOCK") == "1" && LockCaps()) Say(QStringLiteral("caps lock set"));
    Say(QStringLiteral("started: %1 modes, title %2").arg(frame.modeCombo()->count()).arg(frame.windowTitle()));
    walk = std::make_unique<Walk>(frame);
  };
  const int status =
      DemoMain(wav.isEmpty() ? static_cast<IComHost&>(speech) : real, QApplication::arguments().mid(1), options);
  walk.reset();
  std::printf("ended with %d, %d objects alive\n", status, speech.live());
  return status;
}
