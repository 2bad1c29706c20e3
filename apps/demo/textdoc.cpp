// The demo editor's documents, views and main frame.
#include "demo/textdoc.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMessageBox>
#include <QPlainTextDocumentLayout>
#include <QStringDecoder>
#include <QTextDocument>
#include <QToolBar>

namespace {

// Windows-1252 at 0x80..0x9F (0 where the code page has no character).
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

QString DecodeDocumentBytes(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  text.clear();
  text.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    const char16_t high = byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : 0;
    text.append(QChar(high != 0 ? high : char16_t(byte)));
  }
  return text;
}

CTextDoc::CTextDoc(QObject* parent) : QObject(parent), document_(new QTextDocument(this)) {
  document_->setDocumentLayout(new QPlainTextDocumentLayout(document_));
}

bool CTextDoc::Open(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return false;
  document_->setPlainText(DecodeDocumentBytes(bytes));
  document_->setModified(false);
  path_ = path;
  return true;
}

QString CTextDoc::Title() const { return path_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(path_).fileName(); }

CTextView::CTextView(CTextDoc& doc, QWidget* parent) : QPlainTextEdit(parent), doc_(doc) {
  setDocument(doc.document());
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

CChildFrame::CChildFrame(CTextDoc& doc, QWidget* parent) : QMdiSubWindow(parent) {
  view_ = new CTextView(doc, this);
  setWidget(view_);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(doc.Title());
}

CMainFrame::CMainFrame(MessageBoxFn messageBox) : messageBox_(std::move(messageBox)) {
  if (!messageBox_) {
    messageBox_ = [](QWidget* parent, const QString& text) {
      QMessageBox::information(parent, QString::fromLatin1(kDemoCaption), text);
    };
  }
  mdi_ = new QMdiArea(this);
  setCentralWidget(mdi_);
  auto* bar = new QToolBar(this);
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->addWidget(new QLabel(QStringLiteral("Mode:"), bar));
  combo_ = new QComboBox(bar);
  combo_->setEditable(false);
  combo_->setInsertPolicy(QComboBox::InsertAtBottom);
  combo_->setMinimumContentsLength(30);
  bar->addWidget(combo_);
  tagged_ = new QCheckBox(QStringLiteral("Tagged text"), bar);
  bar->addWidget(tagged_);
  addToolBar(Qt::TopToolBarArea, bar);
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { UpdateTitle(); });
  UpdateTitle();
}

CChildFrame* CMainFrame::AddWindow(CTextDoc& doc) {
  auto* child = new CChildFrame(doc, mdi_);
  mdi_->addSubWindow(child);
  child->show();
  mdi_->setActiveSubWindow(child);
  UpdateTitle();
  return child;
}

CChildFrame* CMainFrame::NewDocument() { return AddWindow(*new CTextDoc(this)); }

CChildFrame* CMainFrame::OpenDocument(const QString& path) {
  auto* doc = new CTextDoc(this);
  if (!doc->Open(path)) {
    delete doc;
    messageBox_(this, QStringLiteral("Cannot open %1.").arg(path));
    return nullptr;
  }
  return AddWindow(*doc);
}

CChildFrame* CMainFrame::NewWindow() {
  CTextView* view = ActiveView();
  return view != nullptr ? AddWindow(view->doc()) : nullptr;
}

CTextView* CMainFrame::ActiveView() const {
  QMdiSubWindow* sub = mdi_->activeSubWindow();
  if (sub == nullptr && !mdi_->subWindowList().isEmpty()) sub = mdi_->subWindowList().last();
  auto* child = dynamic_cast<CChildFrame*>(sub);
  return child != nullptr ? child->view() : nullptr;
}

void CMainFrame::UpdateTitle() {
  CTextView* view = ActiveView();
  const QString title = QString::fromLatin1(kDemoTitle);
  setWindowTitle(view != nullptr ? title + QStringLiteral(" - ") + view->doc().Title() : title);
}

void CMainFrame::ComboReset() { combo_->clear(); }
void CMainFrame::ComboAdd(const std::string& modeName) {
  combo_->addItem(DecodeDocumentBytes(QByteArray::fromStdString(modeName)));
}
void CMainFrame::ComboSelect(int index) { combo_->setCurrentIndex(index); }
int CMainFrame::ComboSelection() const { return combo_->currentIndex(); }
bool CMainFrame::HasActiveText() const { return ActiveView() != nullptr; }

std::u16string CMainFrame::ActiveText() const {
  CTextView* view = ActiveView();
  if (view == nullptr) return {};
  const QString text = view->toPlainText();
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

void CMainFrame::ActiveSelection(int32_t* start, int32_t* end) const {
  CTextView* view = ActiveView();
  const QTextCursor cursor = view != nullptr ? view->textCursor() : QTextCursor();
  *start = view != nullptr ? int32_t(cursor.selectionStart()) : 0;
  *end = view != nullptr ? int32_t(cursor.selectionEnd()) : 0;
}

bool CMainFrame::TaggedText() const { return tagged_->isChecked(); }
void CMainFrame::MessageBox(const std::string& text) {
  messageBox_(this, DecodeDocumentBytes(QByteArray::fromStdString(text)));
}
void CMainFrame::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
void CMainFrame::EndWaitCursor() { QApplication::restoreOverrideCursor(); }
