/*
 * Printing lays out a fresh document made from the plain text and font, so the wrap mode set for
 * paper leaves the editor's document alone and any rich formatting is dropped.
 */
#include "demo/docprint.h"

#include <QPrinter>
#include <QTextDocument>
#include <QTextOption>
#include <memory>

bool PrintDocument(const QTextDocument& doc, QPrinter& printer) {
  return PrintText(doc.toPlainText(), doc.defaultFont(), printer);
}

bool PrintText(const QString& text, const QFont& font, QPrinter& printer) {
  auto copy = std::make_unique<QTextDocument>();
  copy->setPlainText(text);
  copy->setDefaultFont(font);
  QTextOption option = copy->defaultTextOption();
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  copy->setDefaultTextOption(option);
  if (!printer.isValid()) return false;
  copy->print(&printer);
  // print() returns nothing, so the printer's state afterwards is the only sign of failure.
  return printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
}
