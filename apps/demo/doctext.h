// A document file's bytes and the editor's text, both ways, so that a file
// opened and saved unchanged is written back byte for byte.
//
// Reading: the bytes are UTF-8 when they are valid UTF-8 (a leading byte
// order mark stays part of the text), else Windows-1252 (the five bytes the
// code page leaves undefined become U+0081, U+008D, U+008F, U+0090 and
// U+009D). The editor breaks lines at CR LF, LF, CR, U+2029 and its two
// frame marks; each break becomes one LF in the text handed to the editor,
// and the file's own separators are kept, in order, in the format.
// NUL and every other character pass as they are.
//
// Writing: the editor's blocks are joined with the file's own separators
// while the number of breaks is the one read, else with the file's most
// common separator (LF for a new document), and encoded as read.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

struct DocumentFormat {
  bool utf8 = true;
  std::vector<QString> breaks;  // the separators read, in order
  QString common = QStringLiteral("\n");
};

// The text for the editor (breaks as LF) and the file's format.
QString DecodeDocument(const QByteArray& bytes, DocumentFormat* format);
// The text of the bytes as it stands (no break handling).
QString DecodeDocumentBytes(const QByteArray& bytes);

// The file's bytes for the editor's blocks (as QTextDocument::toRawText
// gives them: blocks separated by U+2029). False when the format is
// Windows-1252 and the text holds a character the code page has no byte for
// (*bytes then holds nothing).
bool EncodeDocument(const QString& blocks, const DocumentFormat& format, QByteArray* bytes);
