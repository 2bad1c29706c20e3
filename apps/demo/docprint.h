// Printing a document's text: the pages are laid out for the printer's page
// with the text wrapped at the page width.
#pragma once

class QPrinter;
class QTextDocument;

// False when the printer could not be started (nothing printed).
bool PrintDocument(const QTextDocument& doc, QPrinter& printer);
