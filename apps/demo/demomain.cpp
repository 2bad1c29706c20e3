/*
 * Parses the command line and runs the program as editor, printer or automation server. DemoMain
 * sets up the apartment loop, then COM, then the class object, and takes them down in an order
 * that keeps each alive for what depends on it. Printing needs neither main frame nor engine, and
 * automation runs with a frame that is not shown here. The exit status is 2 for a bad command line
 * and 1 for a failed start or print.
 */
#include "demo/demomain.h"

#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>
#include <cstdio>
#include <optional>

#include "common/qtloop.h"
#include "demo/automation.h"
#include "demo/docprint.h"
#include "loop/loop.h"

using namespace demo;

namespace {

QString Str(uint32_t id) { return QString::fromLatin1(DemoString(id)); }

// Writes to stderr in either case; the message hook is optional. PrintFiles passes the caller's
// own hooks, so without one a print run opens no message box.
void Say(const FrameUi& ui, const QString& text) {
  std::fprintf(stderr, "prl-demo: %s\n", text.toLocal8Bit().constData());
  if (ui.message) ui.message(nullptr, text);
}

// A file that cannot be opened or printed sets the status to 1 and the rest go on: with three
// files and a bad second one, the first and third still print. An unknown printer ends the run at
// once, as it would fail for each file.
int PrintFiles(const DemoCommand& command, const DemoOptions& options) {
  int status = 0;
  for (const QString& file : command.files) {
    CTextDoc doc(QStringLiteral("Text"), nullptr);
    QString error;
    if (!doc.Open(file, &error)) {
      Say(options.ui, Str(kStrCannotOpen).arg(file) + QStringLiteral("\n") + error);
      status = 1;
      continue;
    }
    QPrinter printer(QPrinter::HighResolution);
    if (command.mode == DemoCommand::Mode::PrintTo) {
      // With a preparePrinter hook the name need not belong to an installed printer.
      if (QPrinterInfo::printerInfo(command.printer).isNull() && !options.preparePrinter) {
        Say(options.ui, Str(kStrNoPrinter).arg(command.printer));
        return 1;
      }
      printer.setPrinterName(command.printer);
    }
    printer.setDocName(doc.Title());
    if (options.preparePrinter) options.preparePrinter(printer);
    if (!PrintDocument(*doc.document(), printer)) {
      Say(options.ui, Str(kStrCannotPrint).arg(file));
      status = 1;
    }
  }
  return status;
}

}  // namespace

// A mode option counts only as the first argument. "--print-to P a.txt -- -b.txt" gives printer P
// and the files a.txt and -b.txt, since what follows "--" is taken as file names unread. On a bad
// line `error` is set, and the caller must test it before using the rest.
DemoCommand ParseDemoCommand(const QStringList& args) {
  DemoCommand command;
  qsizetype i = 0;
  if (!args.isEmpty()) {
    const QString& first = args.front();
    if (first == QStringLiteral("--automation") || first == QStringLiteral("--embedding") ||
        first == QStringLiteral("-Automation") || first == QStringLiteral("-Embedding")) {
      command.mode = DemoCommand::Mode::Automation;
      if (args.size() > 1) command.error = QStringLiteral("%1 takes no files").arg(first);
      return command;
    }
    if (first == QStringLiteral("--print")) {
      command.mode = DemoCommand::Mode::Print;
      i = 1;
    } else if (first == QStringLiteral("--print-to")) {
      command.mode = DemoCommand::Mode::PrintTo;
      if (args.size() < 2) {
        command.error = QStringLiteral("--print-to needs a printer");
        return command;
      }
      command.printer = args[1];
      i = 2;
    }
  }
  for (; i < args.size(); ++i) {
    if (args[i] == QStringLiteral("--")) {
      command.files += args.mid(i + 1);
      break;
    }
    // A lone "-" is not an option and goes into the file list.
    if (args[i].startsWith(u'-') && args[i].size() > 1) {
      command.error = QStringLiteral("unknown option %1").arg(args[i]);
      return command;
    }
    command.files.append(args[i]);
  }
  // The editor may start without files; the two print modes may not.
  if (command.mode != DemoCommand::Mode::Edit && command.files.isEmpty()) {
    command.error = QStringLiteral("nothing to print");
  }
  return command;
}

int DemoMain(IComHost& com, const QStringList& args, const DemoOptions& options) {
  const DemoCommand command = ParseDemoCommand(args);
  if (!command.error.isEmpty()) {
    std::fprintf(stderr,
                 "prl-demo: %s\nusage: prl-demo [FILE...] | --print FILE... | --print-to PRINTER FILE... | "
                 "--automation | --embedding\n",
                 command.error.toLocal8Bit().constData());
    return 2;
  }
  FrameUi ui = options.ui;
  if (!ui.message) {
    ui.message = [](QWidget* parent, const QString& text) {
      QMessageBox::information(parent, QString::fromLatin1(kDemoCaption), text);
    };
  }

  // The GUI thread's apartment loop (CoInitialize adopts it).
  std::optional<Loop> ownLoop;
  // Declared after ownLoop and so destroyed before it, which ends the scope while its loop still
  // exists. A loop already current on the thread is used instead, and both stay empty.
  std::optional<LoopScope> scope;
  if (Loop::current() == nullptr) {
    ownLoop.emplace();
    scope.emplace(*ownLoop);
  }

  CDemoApp app(com);
  if (!app.InitCom()) {
    Say(ui, Str(kStrOleInitFailed));
    return 1;
  }
  const bool automationMode = command.mode == DemoCommand::Mode::Automation;
  CDemoAutomation automation([automationMode] {
    // The zero timer leaves quitting to the event loop, so the client's Release that dropped the
    // last lock returns first.
    if (automationMode) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  });
  // The class object needs an apartment of the runtime's own.
  const bool apartment = SUCCEEDED(CoInitialize(nullptr));
  if (apartment) {
    const HRESULT hr = automation.Register();
    if (FAILED(hr)) std::fprintf(stderr, "prl-demo: the automation class is not registered (0x%08x)\n", unsigned(hr));
  }
  int status = 0;
  if (command.mode == DemoCommand::Mode::Print || command.mode == DemoCommand::Mode::PrintTo) {
    status = PrintFiles(command, options);
  } else {
    CMainFrame frame(app, ui);
    // Frame and bridge live in this block only, so both are gone before the class object is
    // revoked and the engine released below.
    QtLoopBridge bridge(Loop::current());
    if (automationMode) {
      // Hidden and without engine; nothing outside the process can reach
      // the class, so the program does not linger unseen.
      QTimer::singleShot(options.automationGraceMs, qApp, [&automation] {
        // Counts documents ever made, not those alive: a client that has made one keeps this timer
        // from quitting, and the last unlock ends the program instead.
        if (automation.documentsMade() == 0) QCoreApplication::quit();
      });
      if (options.started) options.started(frame, automation);
      status = QApplication::exec();
    } else {
      for (const QString& file : command.files) frame.OpenDocument(file);
      if (command.files.isEmpty()) frame.NewDocument();
      frame.setWindowTitle(QString::fromLatin1(kDemoTitle));
      frame.UpdateCommands();
      frame.show();
      // Runs with the frame already shown, so a failure message has a window behind it. On failure
      // the event loop is never entered and the program ends with status 1.
      if (!app.StartEngine()) {
        std::fprintf(stderr, "prl-demo: %s\n", kEngineStartFailed);
        status = 1;
      } else {
        // Repeated because the commands were first updated before there was an engine.
        frame.UpdateCommands();
        if (options.started) options.started(frame, automation);
        status = QApplication::exec();
      }
    }
  }
  // The class object is revoked while the apartment it was registered in still exists; the
  // destructor's later Revoke finds nothing left to do.
  automation.Revoke();
  // Balances only a CoInitialize that succeeded, which includes S_FALSE for a thread already
  // initialised.
  if (apartment) CoUninitialize();
  app.ExitInstance();
  return status;
}
