/*
 * Builds the fixed contents of the About box in nested layouts: the picture beside a column of
 * text, with the OK button below both.
 */
#include "demo/aboutdlg.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "demo/demoresources.h"

CDemoAboutDlg::CDemoAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About..."));
  title_ = new QLabel(QStringLiteral("Parlora 470"), this);
  title_->setObjectName(QString::fromLatin1(kAboutTitle));
  QFont font = title_->font();
  font.setWeight(QFont::Bold);
  // A font sized in pixels reports a point size of -1, so the size is doubled in the unit the font
  // really has: 9 points become 18, and 12 pixels become 24.
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(font.pointSizeF() * 2);
  } else {
    font.setPixelSize(font.pixelSize() * 2);
  }
  title_->setFont(font);
  auto* line = new QLabel(QStringLiteral("Parlora Speech Application"), this);
  auto* rule = new QFrame(this);
  rule->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  auto* about = new QLabel(QStringLiteral("%1\n%2").arg(QString::fromLatin1(demo::DemoString(demo::kStrAboutLine1)),
                                                        QString::fromLatin1(demo::DemoString(demo::kStrAboutLine2))),
                           this);
  // Plain text keeps the newline between the two strings and stops Qt from reading markup into
  // them.
  about->setTextFormat(Qt::PlainText);
  auto* picture = new QLabel(this);
  picture->setPixmap(QPixmap(QStringLiteral(":/demo/icon/128.xpm")));
  picture->setAlignment(Qt::AlignTop);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* text = new QVBoxLayout;
  text->addWidget(title_);
  text->addWidget(line);
  text->addWidget(rule);
  text->addWidget(about);
  auto* row = new QHBoxLayout;
  row->addWidget(picture);
  // Stretch 1 gives extra width to the text column, so the picture keeps its own.
  row->addLayout(text, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
}
