// prl-demo [FILE...]: the demo editor, opening the files given (a new
// document when none).
#include <QApplication>

#include "demo/textdoc.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  CMainFrame frame;
  const QStringList files = QApplication::arguments().mid(1);
  for (const QString& file : files) frame.OpenDocument(file);
  if (files.isEmpty()) frame.NewDocument();
  frame.show();
  return app.exec();
}
