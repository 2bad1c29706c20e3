// prl-demo: the demo editor (see demomain.h for its command line).
#include <QApplication>

#include "demo/demomain.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("prl-demo"));
  ComHost com;
  return DemoMain(com, QApplication::arguments().mid(1));
}
