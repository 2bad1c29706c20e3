// The demo editor's start and end: the command line, COM, the automation
// class, the main frame, the engine, the event loop.
//
//   prl-demo [FILE...]                 opens the files (a new document when
//                                      none), then starts the engine
//   prl-demo --print FILE...           prints the files and ends
//   prl-demo --print-to PRINTER FILE...
//   prl-demo --automation | --embedding
//                                      hidden, without engine: serves the
//                                      automation class and ends at the
//                                      last document's release, or after a
//                                      short grace period when no document
//                                      was made
//
// The exit status is 0, or 1 when COM cannot start (message 100), when no
// engine can be started (the engine start failure message), or when a file
// cannot be printed; 2 for a command line it cannot read. A start writes
// nothing to the registry but what the user's documents and the engine
// leave (recent files, the mode in use).
#pragma once

#include <QStringList>
#include <functional>

#include "common/comhost.h"
#include "demo/mainframe.h"

class CDemoAutomation;

struct DemoCommand {
  enum class Mode { Edit, Print, PrintTo, Automation };
  Mode mode = Mode::Edit;
  QStringList files;
  QString printer;
  QString error;  // not empty: the command line cannot be read
};
// The arguments after the program name.
DemoCommand ParseDemoCommand(const QStringList& args);

struct DemoOptions {
  FrameUi ui;
  // With the frame made (and, when editing, the engine started), just
  // before the event loop runs.
  std::function<void(CMainFrame&, CDemoAutomation&)> started;
  // Before each printing; the printer is set to the named or default one.
  std::function<void(QPrinter&)> preparePrinter;
  int automationGraceMs = 5000;
};

int DemoMain(IComHost& com, const QStringList& args, const DemoOptions& options = {});
