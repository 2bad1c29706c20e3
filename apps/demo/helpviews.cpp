// The help dialogs' widgets.
#include "demo/helpviews.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Decodes one character per byte, so no input can fail. The length is passed along, so a text need
// not end at its first zero byte.
QString Text(const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// Plain text is set explicitly because a QLabel by default guesses the format and would render a
// text that looks like HTML as markup.
QLabel* TextLabel(const char* objectName, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(objectName));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

QLabel* ExampleLabel(QWidget* parent) {
  QLabel* label = TextLabel(kHelpExample, parent);
  // Undoes the wrapping that TextLabel turned on: the line breaks of an example are part of what
  // it shows.
  label->setWordWrap(false);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  label->setMinimumHeight(100);
  return label;
}

QPushButton* CloseButton(QDialog* dialog) {
  auto* close = new QPushButton(QStringLiteral("&Close"), dialog);
  close->setObjectName(QString::fromLatin1(kHelpClose));
  // Enter presses this button. It ends the dialog through reject(), the same way as Escape.
  close->setDefault(true);
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
  return close;
}

// The row has no parent yet; it gets its owner when the caller adds it to the dialog's layout.
QHBoxLayout* CloseRow(QDialog* dialog) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(CloseButton(dialog));
  return row;
}

// The tab bar on top of its panel, the Close button below.
void TabbedLayout(QDialog* dialog, QTabBar* tabs, QWidget* panel) {
  auto* layout = new QVBoxLayout(dialog);
  // No spacing, so that the tab bar touches its panel. The gap above the Close row therefore has
  // to be added by hand below.
  layout->setSpacing(0);
  layout->addWidget(tabs);
  layout->addWidget(panel, 1);
  layout->addSpacing(8);
  layout->addLayout(CloseRow(dialog));
}

QTabBar* TabBar(QWidget* parent) {
  auto* tabs = new QTabBar(parent);
  tabs->setObjectName(QString::fromLatin1(kHelpTabs));
  tabs->setExpanding(false);
  return tabs;
}

}  // namespace

QPixmap HelpPicture(int bitmapId) {
  // The drawing below relies on this check: its last branch takes whatever is neither 140 nor 142,
  // which can then only be 141.
  if (bitmapId < 140 || bitmapId > 142) return {};
  QPixmap pixmap(96, 64);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::darkBlue, 2));
  if (bitmapId == 140) {  // the engine: a loudspeaker with sound waves
    p.setBrush(QColor(70, 110, 190));
    p.drawRect(16, 24, 12, 16);
    p.drawPolygon(QPolygon({QPoint(28, 24), QPoint(44, 10), QPoint(44, 54), QPoint(28, 40)}));
    p.setBrush(Qt::NoBrush);
    // Three arcs of radius 10, 20 and 30 around the point (44, 32), the middle of the cone's wide
    // edge. Qt counts angles in sixteenths of a degree, so each arc starts at -45 degrees and
    // spans 90, opening to the right.
    for (int r = 10; r <= 30; r += 10) p.drawArc(QRect(44 - r, 32 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
  } else if (bitmapId == 142) {  // the clipboard applet: a clipboard with lines
    p.setBrush(QColor(200, 160, 100));
    p.drawRoundedRect(28, 6, 40, 54, 4, 4);
    p.setBrush(Qt::white);
    p.drawRect(34, 14, 28, 40);
    p.setBrush(Qt::gray);
    p.drawRect(40, 2, 16, 8);
    for (int y = 22; y <= 46; y += 8) p.drawLine(38, y, 58, y);
  } else {  // the toolbar applet: a bar of buttons
    p.setBrush(QColor(220, 220, 220));
    p.drawRect(6, 22, 84, 22);
    p.setBrush(QColor(70, 160, 90));
    p.drawPolygon(QPolygon({QPoint(14, 26), QPoint(26, 33), QPoint(14, 40)}));
    p.setBrush(QColor(70, 110, 190));
    p.drawRect(34, 26, 4, 14);
    p.drawRect(42, 26, 4, 14);
    p.setBrush(QColor(190, 60, 60));
    p.drawRect(56, 26, 14, 14);
  }
  return pixmap;
}

// Builds the widgets with a placeholder name and no picture. The real contents come through the
// Set methods when the dialog is first shown.
CTTSApplicationsDlg::CTTSApplicationsDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Text-to-Speech Applications"));
  setModal(true);
  name_ = TextLabel(kHelpName, this);
  name_->setText(QStringLiteral("Application Name"));
  QFont font = name_->font();
  font.setWeight(QFont::Bold);
  // A font sized in pixels reports a point size of -1, so its pixel size is doubled instead. A 9
  // point font becomes 18 points.
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(font.pointSizeF() * 2);
  } else {
    font.setPixelSize(font.pixelSize() * 2);
  }
  name_->setFont(font);
  auto* separator = new QFrame(this);
  separator->setFrameShape(QFrame::HLine);
  separator->setFrameShadow(QFrame::Sunken);
  picture_ = new QLabel(this);
  picture_->setObjectName(QString::fromLatin1(kHelpPicture));
  picture_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // Leaves 2 pixels on each side of the 96 by 64 picture for the sunken frame.
  picture_->setFixedSize(100, 68);
  picture_->setAlignment(Qt::AlignCenter);
  description_ = TextLabel(kHelpDescription, this);
  description_->setMinimumWidth(260);

  auto* body = new QHBoxLayout;
  body->addWidget(picture_, 0, Qt::AlignTop);
  body->addWidget(description_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(name_);
  layout->addWidget(separator);
  layout->addLayout(body, 1);
  layout->addLayout(CloseRow(this));
}

// Initialises on the first show, not in the constructor, so that the caller can still pick a
// program with SelectByName or ShowEntry. The flag is needed because a dialog that is hidden and
// shown again gets another show event, which must not start it over.
void CTTSApplicationsDlg::showEvent(QShowEvent* event) {
  if (!initialised_) {
    initialised_ = true;
    help_.OnInitDialog();
  }
  QDialog::showEvent(event);
}

void CTTSApplicationsDlg::SetName(const std::string& text) { name_->setText(Text(text)); }

void CTTSApplicationsDlg::SetPicture(int bitmapId) {
  // Cleared first, so that an unknown id leaves the frame empty and not with the previous
  // program's picture.
  picture_->clear();
  const QPixmap pixmap = HelpPicture(bitmapId);
  if (!pixmap.isNull()) picture_->setPixmap(pixmap);
}

void CTTSApplicationsDlg::SetDescription(const std::string& text) { description_->setText(Text(text)); }

COleInterfacesDlg::COleInterfacesDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("OLE Interfaces"));
  setModal(true);
  tabs_ = TabBar(this);
  auto* methodLabel = new QLabel(QStringLiteral("&Method"), this);
  method_ = new QComboBox(this);
  method_->setObjectName(QString::fromLatin1(kHelpMethod));
  method_->setEditable(false);
  method_->setMinimumContentsLength(36);
  methodLabel->setBuddy(method_);
  description_ = TextLabel(kHelpDescription, this);
  description_->setMinimumHeight(48);
  example_ = ExampleLabel(this);

  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::StyledPanel);
  auto* inner = new QVBoxLayout(panel);
  auto* methodRow = new QHBoxLayout;
  methodRow->addWidget(methodLabel);
  methodRow->addWidget(method_, 1);
  inner->addLayout(methodRow);
  inner->addWidget(description_);
  inner->addWidget(new QLabel(QStringLiteral("Example"), panel));
  inner->addWidget(example_, 1);
  TabbedLayout(this, tabs_, panel);

  {
    // The first tab added to a tab bar becomes current and is announced with currentChanged.
    // Blocking keeps the changes made during set-up from being signalled as if the user had chosen
    // a tab.
    const QSignalBlocker block(tabs_);
    // Has to come after all the widgets are made, as the logic fills them through the view methods
    // below.
    help_.OnInitDialog();
  }
  // From here on SelectTab also leads to OnTabChange when it moves to a different tab; selecting
  // the current tab again emits nothing.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) { help_.OnTabChange(tab); });
  // The activated signal comes from the user's choice alone, so ComboReset, ComboAdd and
  // ComboSelect do not call OnMethodChange.
  connect(method_, &QComboBox::activated, this, [this] { help_.OnMethodChange(); });
}

void COleInterfacesDlg::AddTab(const std::string& text) { tabs_->addTab(Text(text)); }
void COleInterfacesDlg::SelectTab(int tab) { tabs_->setCurrentIndex(tab); }
void COleInterfacesDlg::SetDescription(const std::string& text) { description_->setText(Text(text)); }
void COleInterfacesDlg::SetExample(const std::string& text) { example_->setText(Text(text)); }
void COleInterfacesDlg::ComboReset() { method_->clear(); }
// The number is stored with the row, and ComboData reads it back. The first row added to an empty
// list becomes the current one without a ComboSelect.
void COleInterfacesDlg::ComboAdd(const std::string& text, int data) { method_->addItem(Text(text), data); }
int COleInterfacesDlg::ComboCount() const { return method_->count(); }
void COleInterfacesDlg::ComboSelect(int index) { method_->setCurrentIndex(index); }
// Gives -1 when no row is selected, as after ComboReset.
int COleInterfacesDlg::ComboSelection() const { return method_->currentIndex(); }
// A row that does not exist, such as -1, gives 0, which cannot be told from a stored 0.
int COleInterfacesDlg::ComboData(int index) const { return method_->itemData(index).toInt(); }

CControlTagsDlg::CControlTagsDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Control Tags"));
  setModal(true);
  tabs_ = TabBar(this);
  description_ = TextLabel(kHelpDescription, this);
  description_->setMinimumSize(300, 48);
  example_ = ExampleLabel(this);

  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::StyledPanel);
  auto* inner = new QVBoxLayout(panel);
  inner->addWidget(description_);
  inner->addWidget(new QLabel(QStringLiteral("Example"), panel));
  inner->addWidget(example_, 1);
  TabbedLayout(this, tabs_, panel);

  {
    // Filled with the signals blocked and connected afterwards, in the same order as in
    // COleInterfacesDlg.
    const QSignalBlocker block(tabs_);
    help_.OnInitDialog();
  }
  connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) { help_.OnTabChange(tab); });
}

void CControlTagsDlg::AddTab(const std::string& text) { tabs_->addTab(Text(text)); }
void CControlTagsDlg::SelectTab(int tab) { tabs_->setCurrentIndex(tab); }
void CControlTagsDlg::SetDescription(const std::string& text) { description_->setText(Text(text)); }
void CControlTagsDlg::SetExample(const std::string& text) { example_->setText(Text(text)); }
