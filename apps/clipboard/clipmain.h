// The applet program: one instance per user, the apartment loop driven by
// Qt's, tray mode when the desktop has a notification area, the applet's
// start and end. SIGTERM and SIGINT end it as Close does.
//
// Exit status: 0 after a normal end and when another applet already runs
// ("This applet is already running."); 1 when the start failed (after the
// engine start failure message), with nothing saved.
#pragma once

#include <QString>
#include <functional>

#include "common/comhost.h"

inline constexpr const char* kAppletCaption = "Text-to-Speech Clipboard Applet";

struct ClipMainOptions {
  // Shows an error (caption kAppletCaption); the program's is a message box.
  std::function<void(const QString&)> showError;
  // Where the single-instance lock lives; empty for the user's runtime
  // directory.
  std::string lockDir;
  // Called once the applet runs (its window made), for test programs.
  std::function<void(class CMainWin&)> started;
};

// Needs a QApplication.
int ClipMain(IComHost& com, const ClipMainOptions& options);
