// prl-clipboard: speaks the text copied to the clipboard.
#include <QApplication>
#include <QMessageBox>

#include "clipboard/clipmain.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // In tray mode no ordinary window is visible, so closing a dialog could otherwise end the
  // program; the main window's onDestroyed calls quit instead.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setApplicationName(QStringLiteral("prl-clipboard"));
  ComHost com;
  ClipMainOptions options;
  options.showError = [](const QString& text) {
    QMessageBox::critical(nullptr, QString::fromLatin1(kAppletCaption), text);
  };
  return ClipMain(com, options);
}
