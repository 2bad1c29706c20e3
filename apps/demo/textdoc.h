// The demo editor's documents and views, and the main frame they live in.
//
// CTextDoc owns one QTextDocument; every CTextView of the document edits
// that same text. A file is read as UTF-8 when it is valid UTF-8, else as
// Windows-1252; a file that cannot be read gives a message and no document.
// CTextView is a QPlainTextEdit wrapping at the widget's width, without a
// horizontal scroll bar; CChildFrame is the MDI subwindow around one view.
// CMainFrame is a QMainWindow around a QMdiArea and is the frame the
// engine half (demoengine.h) drives: its combo box, the active view's text
// and selection, the "Tagged text" check box and message boxes.
#pragma once

#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QString>
#include <functional>

#include "demo/demoengine.h"

class QCheckBox;
class QComboBox;
class QMdiArea;
class QTextDocument;

inline constexpr const char* kDemoTitle = "Parlora 470 Speech Application";
inline constexpr const char* kDemoCaption = "Parlora Speech Demo";

// The text of a file's bytes: UTF-8 when valid, else Windows-1252.
QString DecodeDocumentBytes(const QByteArray& bytes);

class CTextDoc : public QObject {
 public:
  explicit CTextDoc(QObject* parent);
  // Reads the file; false (nothing changed) when it cannot be read.
  bool Open(const QString& path);
  QTextDocument* document() const { return document_; }
  const QString& path() const { return path_; }
  QString Title() const;  // the file name, or "Untitled"

 private:
  QTextDocument* document_;
  QString path_;
};

class CTextView : public QPlainTextEdit {
 public:
  CTextView(CTextDoc& doc, QWidget* parent);
  CTextDoc& doc() const { return doc_; }

 private:
  CTextDoc& doc_;
};

class CChildFrame : public QMdiSubWindow {
 public:
  CChildFrame(CTextDoc& doc, QWidget* parent);
  CTextView* view() const { return view_; }

 private:
  CTextView* view_;
};

class CMainFrame : public QMainWindow, public IDemoFrame {
 public:
  // messageBox: shows a message captioned kDemoCaption (tests replace it).
  using MessageBoxFn = std::function<void(QWidget* parent, const QString& text)>;
  explicit CMainFrame(MessageBoxFn messageBox = {});

  // A new, empty document in its own window.
  CChildFrame* NewDocument();
  // The file in a new window; null (and a message) when it cannot be read.
  CChildFrame* OpenDocument(const QString& path);
  // A second window on the active document.
  CChildFrame* NewWindow();
  CTextView* ActiveView() const;
  QMdiArea* mdiArea() const { return mdi_; }
  QComboBox* modeCombo() const { return combo_; }

  // IDemoFrame
  void ComboReset() override;
  void ComboAdd(const std::string& modeName) override;
  void ComboSelect(int index) override;
  int ComboSelection() const override;
  bool HasActiveText() const override;
  std::u16string ActiveText() const override;
  void ActiveSelection(int32_t* start, int32_t* end) const override;
  bool TaggedText() const override;
  void MessageBox(const std::string& text) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  void* DialogParent() override { return static_cast<QWidget*>(this); }

 private:
  CChildFrame* AddWindow(CTextDoc& doc);
  void UpdateTitle();

  MessageBoxFn messageBox_;
  QMdiArea* mdi_;
  QComboBox* combo_;
  QCheckBox* tagged_;
};
