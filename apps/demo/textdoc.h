// The demo editor's documents and views.
//
// CTextDoc owns one QTextDocument; every CTextView of the document edits
// that same text. Files are read and written through doctext.h, so a file
// saved unchanged is the file that was read. A save writes a temporary file
// beside the old one and renames it over the old one only when every byte
// is written, so a failed save leaves the old file whole. CTextView is a
// QPlainTextEdit wrapping at the widget's width, without a horizontal
// scroll bar; CChildFrame is the MDI subwindow around one view.
#pragma once

#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QString>
#include <functional>

#include "demo/doctext.h"

class QTextDocument;

// Writes the bytes to a temporary file beside path and renames it over
// path; false (and *error says why) with the old file untouched when any
// byte cannot be written. A new file gets the usual mode, an old file keeps
// its own.
bool WriteFileWhole(const QString& path, const QByteArray& bytes, QString* error);

class CTextDoc : public QObject {
 public:
  // name: the name shown while the document has no file ("Text1").
  CTextDoc(const QString& name, QObject* parent);
  // Reads the file; false (and *error says why, nothing changed) when it
  // cannot be read.
  bool Open(const QString& path, QString* error);
  // Writes the file; false (and *error says why, the document unchanged and
  // the old file whole) when it cannot be written. A Windows-1252 document
  // holding a character the code page lacks is saved as UTF-8 and
  // *becameUtf8 set.
  bool Save(const QString& path, QString* error, bool* becameUtf8 = nullptr);
  QTextDocument* document() const { return document_; }
  const QString& path() const { return path_; }
  const DocumentFormat& format() const { return format_; }
  bool IsModified() const;
  QString Title() const;  // the file name, or the new document's name

 private:
  QTextDocument* document_;
  QString path_;
  QString name_;
  DocumentFormat format_;
};

class CTextView : public QPlainTextEdit {
 public:
  CTextView(CTextDoc& doc, QWidget* parent);
  CTextDoc& doc() const { return doc_; }
  // Local files dropped on the view go here instead of into the text.
  std::function<void(const QStringList&)> onFilesDropped;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  CTextDoc& doc_;
};

// The local files a drop carries (empty when it carries none).
QStringList DroppedFiles(const QMimeData* data);

class CChildFrame : public QMdiSubWindow {
 public:
  CChildFrame(CTextDoc& doc, QWidget* parent);
  CTextView* view() const { return view_; }
  // Asked before the window closes; false keeps it open.
  std::function<bool(CChildFrame*)> canClose;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CTextView* view_;
};
