// The demo editor's documents and views.
#include "demo/textdoc.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QTextDocument>
#include <QUrl>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace

// Every byte goes to a temporary file beside the old one, which is then
// renamed over it. A short write (a full disk, a size limit) is an error,
// not the end of the file: the old file stays as it was.
bool WriteFileWhole(const QString& path, const QByteArray& bytes, QString* error) {
  // Through a link, the file it names is replaced, not the link.
  const QString real = QFileInfo(path).exists() ? QFileInfo(path).canonicalFilePath() : path;
  const QByteArray target = QFile::encodeName(real);
  QByteArray temp = target + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    *error = ErrnoText(errno);
    return false;
  }
  mode_t mode = 0;
  struct stat old {};
  if (stat(target.constData(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  int failure = 0;
  if (fchmod(fd, mode) != 0) failure = errno;
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (failure == 0 && left > 0) {
    const ssize_t n = ::write(fd, data, size_t(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure = n < 0 ? errno : EIO;
      break;
    }
    data += n;
    left -= n;
  }
  if (failure == 0 && fsync(fd) != 0) failure = errno;
  if (close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && rename(temp.constData(), target.constData()) != 0) failure = errno;
  if (failure != 0) {
    unlink(temp.constData());
    *error = ErrnoText(failure);
    return false;
  }
  return true;
}

CTextDoc::CTextDoc(const QString& name, QObject* parent)
    : QObject(parent), document_(new QTextDocument(this)), name_(name) {
  document_->setDocumentLayout(new QPlainTextDocumentLayout(document_));
}

bool CTextDoc::Open(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *error = file.errorString();
    return false;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    *error = file.errorString();
    return false;
  }
  DocumentFormat format;
  const QString text = DecodeDocument(bytes, &format);
  document_->setPlainText(text);
  document_->setModified(false);
  format_ = std::move(format);
  path_ = path;
  return true;
}

bool CTextDoc::Save(const QString& path, QString* error, bool* becameUtf8) {
  if (becameUtf8 != nullptr) *becameUtf8 = false;
  const QString blocks = document_->toRawText();
  DocumentFormat format = format_;
  QByteArray bytes;
  if (!EncodeDocument(blocks, format, &bytes)) {
    format.utf8 = true;
    EncodeDocument(blocks, format, &bytes);
    if (becameUtf8 != nullptr) *becameUtf8 = true;
  }
  if (!WriteFileWhole(path, bytes, error)) return false;
  // What is on disk now is what the next save starts from.
  DecodeDocument(bytes, &format_);
  path_ = path;
  document_->setModified(false);
  return true;
}

bool CTextDoc::IsModified() const { return document_->isModified(); }

QString CTextDoc::Title() const { return path_.isEmpty() ? name_ : QFileInfo(path_).fileName(); }

QStringList DroppedFiles(const QMimeData* data) {
  QStringList files;
  if (data == nullptr || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) files.append(url.toLocalFile());
  }
  return files;
}

CTextView::CTextView(CTextDoc& doc, QWidget* parent) : QPlainTextEdit(parent), doc_(doc) {
  setDocument(doc.document());
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CTextView::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFiles(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
    return;
  }
  QPlainTextEdit::dragEnterEvent(event);
}

void CTextView::dragMoveEvent(QDragMoveEvent* event) {
  if (!DroppedFiles(event->mimeData()).isEmpty()) {
    event->acceptProposedAction();
    return;
  }
  QPlainTextEdit::dragMoveEvent(event);
}

void CTextView::dropEvent(QDropEvent* event) {
  const QStringList files = DroppedFiles(event->mimeData());
  if (!files.isEmpty() && onFilesDropped) {
    event->acceptProposedAction();
    onFilesDropped(files);
    return;
  }
  QPlainTextEdit::dropEvent(event);
}

CChildFrame::CChildFrame(CTextDoc& doc, QWidget* parent) : QMdiSubWindow(parent) {
  view_ = new CTextView(doc, this);
  setWidget(view_);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(doc.Title());
  setWindowIcon(QIcon(QStringLiteral(":/demo/icon/129.xpm")));
}

void CChildFrame::closeEvent(QCloseEvent* event) {
  if (canClose && !canClose(this)) {
    event->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(event);
}
