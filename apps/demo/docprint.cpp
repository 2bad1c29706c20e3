#include "demo/docprint.h"

#include <QPrinter>
#include <QTextDocument>
#include <QTextOption>
#include <memory>

bool PrintDocument(const QTextDocument& doc, QPrinter& printer) {
  std::unique_ptr<QTextDocument> copy(new QTextDocument);
  copy->setPlainText(doc.toPlainText());
  copy->setDefaultFont(doc.defaultFont());
  QTextOption option = copy->defaultTextOption();
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  copy->setDefaultTextOption(option);
  if (!printer.isValid()) return false;
  copy->print(&printer);
  return printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
}
