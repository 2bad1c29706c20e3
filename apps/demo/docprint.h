// Printing a document's text: the pages are laid out for the printer's page
// with the text wrapped at the page width.
#pragma once

#include <QString>

class QFont;
class QPrinter;
class QTextDocument;

// False when the printer could not be started (nothing printed).
bool PrintText(const QString& text, const QFont& font, QPrinter& printer);
bool PrintDocument(const QTextDocument& doc, QPrinter& printer);
