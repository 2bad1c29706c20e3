// The Speech Properties dialog: its rules, images and widgets.
#include "demo/speechprops.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/enginetext.h"

// ---- rules ----

long SliderStep(SliderCode code, long current, long given, long minimum, long maximum) {
  // Steps and pages count from current; given matters only for the two thumb codes. EndScroll
  // keeps current, which still passes through the clamp at the end.
  long value = current;
  switch (code) {
    case SliderCode::LineLeft:
      value = current - 1;
      break;
    case SliderCode::LineRight:
      value = current + 1;
      break;
    case SliderCode::PageLeft:
      value = current - 10;
      break;
    case SliderCode::PageRight:
      value = current + 10;
      break;
    case SliderCode::ThumbPosition:
    case SliderCode::ThumbTrack:
      value = given;
      break;
    case SliderCode::LeftEnd:
      value = minimum;
      break;
    case SliderCode::RightEnd:
      value = maximum;
      break;
    case SliderCode::EndScroll:
      break;
  }
  // In a range of 0 to 100, a page right from 95 makes 105 and comes back as 100; a page left from
  // 5 makes -5 and comes back as 0. std::clamp is undefined when its upper bound lies below the
  // lower one, so the inner max makes a reversed range yield minimum.
  return std::clamp(value, minimum, std::max(minimum, maximum));
}

// Zero is returned for a null interface, an id without a case and a failed call as well as for a
// stored zero, so a caller cannot tell these apart. AttributeGet and VoiceParameterGet number
// their items separately: 1 is the rate in the first and the pitch in the second.
DWORD GetSpeechProperty(ITTSPrlAttributes2A* attributes, uint32_t propertyId) {
  if (attributes == nullptr) return 0;
  DWORD value = 0;
  HRESULT hr = E_FAIL;
  switch (propertyId) {
    case kPropReadingMode: {
      WORD mode = 0;
      hr = attributes->ReadingModeGet(&mode);
      value = mode & 0xFFFFu;
      break;
    }
    case kPropRate:
      hr = attributes->AttributeGet(1, &value);
      break;
    case kPropPause:
      hr = attributes->AttributeGet(2, &value);
      break;
    case kPropVolume:
      hr = attributes->AttributeGet(3, &value);
      break;
    case kPropPitch:
      hr = attributes->VoiceParameterGet(1, &value);
      break;
    case kPropDynamics:
      hr = attributes->VoiceParameterGet(2, &value);
      break;
    case kPropAspiration:
      hr = attributes->VoiceParameterGet(3, &value);
      break;
    default:  // the voice among them
      return 0;
  }
  return SUCCEEDED(hr) ? value : 0;
}

// Uses the same item numbers as GetSpeechProperty, so the two switches must change together. False
// stands for a null interface, an id without a case or a write the engine refused.
bool SetSpeechProperty(ITTSPrlAttributes2A* attributes, uint32_t propertyId, DWORD value) {
  if (attributes == nullptr) return false;
  HRESULT hr = E_FAIL;
  switch (propertyId) {
    case kPropReadingMode:
      // The cast keeps the low 16 bits: 0x10002 would be sent as 2.
      hr = attributes->ReadingModeSet(static_cast<WORD>(value));
      break;
    case kPropRate:
      hr = attributes->AttributeSet(1, value);
      break;
    case kPropPause:
      // The pause is written as a switch, so a value of 5 is sent as 1.
      hr = attributes->AttributeSet(2, value != 0 ? 1 : 0);
      break;
    case kPropVolume:
      hr = attributes->AttributeSet(3, value);
      break;
    case kPropPitch:
      hr = attributes->VoiceParameterSet(1, value);
      break;
    case kPropDynamics:
      hr = attributes->VoiceParameterSet(2, value);
      break;
    case kPropAspiration:
      hr = attributes->VoiceParameterSet(3, value);
      break;
    default:
      return false;
  }
  return SUCCEEDED(hr);
}

// ---- images ----

namespace {

QString Latin1(const char* text) { return QString::fromLatin1(text != nullptr ? text : ""); }

// Null for a tab outside the table, including the -1 that QTabBar reports when no tab is current.
// ShowProperty and OnTabChange both stop on it.
const PropertyRow* RowOfTab(int tab) {
  const auto rows = SpeechPropertyRows();
  if (tab < 0 || static_cast<size_t>(tab) >= rows.size()) return nullptr;
  return &rows[static_cast<size_t>(tab)];
}

// The shape covers 22 by 34 pixels from (x, y). Drawn at (6, 15), the wide end of its cone lies at
// x 28 and its middle at y 32, the point the volume picture centres its sound waves on.
void DrawSpeaker(QPainter& p, int x, int y) {
  p.setBrush(QColor(70, 110, 190));
  p.drawRect(x, y + 10, 10, 14);
  p.drawPolygon(QPolygon({QPoint(x + 10, y + 10), QPoint(x + 22, y), QPoint(x + 22, y + 34), QPoint(x + 10, y + 24)}));
}

}  // namespace

QPixmap SpeechPropertyPicture(int bitmapId) {
  static constexpr int kKnown[] = {130, 133, 134, 135, 137, 146};
  // A new picture needs its id in kKnown as well as a case below: without the first it is never
  // drawn, without the second it is a blank white square. The null pixmap returned here makes
  // ShowProperty leave the picture label empty.
  if (std::find(std::begin(kKnown), std::end(kKnown), bitmapId) == std::end(kKnown)) return {};
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::darkBlue, 2));
  switch (bitmapId) {
    case 146: {  // reading mode: a page of text with a spelled word
      p.setBrush(QColor(250, 245, 225));
      p.drawRect(12, 6, 40, 52);
      for (int y = 16; y <= 32; y += 8) p.drawLine(18, y, 46, y);
      QFont font = p.font();
      font.setPixelSize(13);
      font.setBold(true);
      p.setFont(font);
      p.drawText(QRect(14, 38, 36, 18), Qt::AlignCenter, QStringLiteral("A-B-C"));
      break;
    }
    case 133: {  // rate: a stopwatch
      p.setBrush(QColor(230, 230, 240));
      p.drawEllipse(QPoint(32, 36), 22, 22);
      p.drawRect(28, 6, 8, 6);
      p.setPen(QPen(QColor(190, 60, 60), 3));
      p.drawLine(32, 36, 46, 24);
      break;
    }
    case 135: {  // pause: two bars between sentences
      for (int y : {12, 52}) p.drawLine(8, y, 56, y);
      p.setBrush(QColor(70, 110, 190));
      p.drawRect(20, 20, 8, 24);
      p.drawRect(36, 20, 8, 24);
      break;
    }
    case 130: {  // volume: a loudspeaker with sound waves
      DrawSpeaker(p, 6, 15);
      p.setBrush(Qt::NoBrush);
      // Qt counts arc angles in sixteenths of a degree from three o'clock, so this starts at -45
      // degrees and sweeps 90, opening to the right. The radii are 8, 16 and 24.
      for (int r = 8; r <= 24; r += 8) p.drawArc(QRect(28 - r, 32 - r, 2 * r, 2 * r), -45 * 16, 90 * 16);
      break;
    }
    case 134: {  // pitch: notes climbing a staff
      p.setPen(QPen(Qt::gray, 1));
      for (int y = 16; y <= 48; y += 8) p.drawLine(4, y, 60, y);
      p.setPen(QPen(Qt::darkBlue, 2));
      p.setBrush(Qt::darkBlue);
      const QPoint notes[] = {{14, 44}, {30, 32}, {46, 20}};
      for (const QPoint& n : notes) {
        p.drawEllipse(n, 5, 4);
        p.drawLine(n.x() + 5, n.y(), n.x() + 5, n.y() - 18);
      }
      break;
    }
    case 137: {  // dynamics: a flat line becoming a lively wave
      QPainterPath path(QPointF(4, 32));
      path.lineTo(18, 32);
      // Each pass adds one full wave 10 pixels wide, so the four run from x 18 to 58. The height a
      // belongs to the control point, and a quadratic curve reaches half of it: the first wave
      // swings 3 pixels, the last, with a at 21, swings 10.5.
      for (int i = 0; i < 4; ++i) {
        const qreal x = 18 + i * 10;
        const qreal a = 6 + i * 5;
        path.quadTo(x + 2.5, 32 - a, x + 5, 32);
        path.quadTo(x + 7.5, 32 + a, x + 10, 32);
      }
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(QColor(70, 160, 90), 3));
      p.drawPath(path);
      break;
    }
    default:
      break;
  }
  return pixmap;
}

QPixmap SpeechButtonImage(const char* name) {
  // The length test must come before name[7] is used. It guarantees a real state letter there;
  // strchr would also accept the terminating zero of a shorter name as found. "BTNPLAYD" splits
  // into the play button and state D.
  if (name == nullptr || std::strlen(name) != 8) return {};
  const bool play = std::strncmp(name, "BTNPLAY", 7) == 0;
  if (!play && std::strncmp(name, "BTNSTOP", 7) != 0) return {};
  const char state = name[7];
  if (std::strchr("UDFX", state) == nullptr) return {};
  QPixmap pixmap(44, 30);
  pixmap.fill(QColor(212, 208, 200));
  QPainter p(&pixmap);
  // The bevel: raised, or sunken when down.
  const QColor light(255, 255, 255);
  const QColor dark(128, 128, 128);
  const bool down = state == 'D';
  p.setPen(down ? dark : light);
  p.drawLine(0, 0, 43, 0);
  p.drawLine(0, 0, 0, 29);
  p.setPen(down ? light : dark);
  p.drawLine(43, 0, 43, 29);
  p.drawLine(0, 29, 43, 29);
  p.setRenderHint(QPainter::Antialiasing);
  // The glyph moves with the sunken bevel: the upper left corner of the play triangle goes from
  // (16, 7) to (17, 8) while the button is down.
  const int shift = down ? 1 : 0;
  // State X is tested first, so a disabled button is grey whether it is play or stop.
  const QColor glyph = state == 'X' ? QColor(160, 160, 160) : play ? QColor(40, 140, 60) : QColor(190, 40, 40);
  p.setPen(QPen(glyph.darker(130), 1));
  p.setBrush(glyph);
  if (play) {
    p.drawPolygon(
        QPolygon({QPoint(16 + shift, 7 + shift), QPoint(30 + shift, 15 + shift), QPoint(16 + shift, 23 + shift)}));
  } else {
    p.drawRect(15 + shift, 8 + shift, 14, 14);
  }
  if (state == 'F') {
    // Smoothing would blur the one-pixel dots into their neighbours, so it is switched off for the
    // focus rectangle.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(4, 4, 35, 21);
  }
  return pixmap;
}

// ---- the bitmap button ----

CBitmapButton::CBitmapButton(const char* caption, QWidget* parent) : QAbstractButton(parent) {
  // The caption is not shown as text: it is the image name without its state letter, so "BTNPLAY"
  // leads to "BTNPLAYU", "BTNPLAYD", "BTNPLAYF" and "BTNPLAYX". The images are drawn once here and
  // paintEvent only picks one. A name SpeechButtonImage does not know leaves them null, and the
  // button then paints nothing.
  const QString base = Latin1(caption);
  up_ = SpeechButtonImage((base + u'U').toLatin1().constData());
  down_ = SpeechButtonImage((base + u'D').toLatin1().constData());
  focus_ = SpeechButtonImage((base + u'F').toLatin1().constData());
  disabled_ = SpeechButtonImage((base + u'X').toLatin1().constData());
  // Focus by Tab key and by click, without which state F could not be reached.
  setFocusPolicy(Qt::StrongFocus);
}

QSize CBitmapButton::sizeHint() const { return up_.isNull() ? QSize(44, 30) : up_.size(); }

// The order of the tests decides when several states hold: a focused button that is being pressed
// gives D, and a disabled one gives X whatever else is true.
char CBitmapButton::State() const {
  if (!isEnabled()) return 'X';
  if (isDown()) return 'D';
  if (hasFocus()) return 'F';
  return 'U';
}

void CBitmapButton::paintEvent(QPaintEvent*) {
  const char state = State();
  const QPixmap& image = state == 'X' ? disabled_ : state == 'D' ? down_ : state == 'F' ? focus_ : up_;
  QPainter p(this);
  // Drawing into rect() stretches the image if a layout gives the button another size than
  // sizeHint.
  if (!image.isNull()) p.drawPixmap(rect(), image);
}

// ---- the dialog ----

namespace {

QLabel* PlainLabel(const char* objectName, QWidget* parent, Qt::Alignment alignment = Qt::AlignLeft) {
  auto* label = new QLabel(parent);
  label->setObjectName(Latin1(objectName));
  // Plain text keeps Qt from reading a string that looks like markup as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(alignment | Qt::AlignVCenter);
  return label;
}

}  // namespace

CSpeechPropertiesDlg::CSpeechPropertiesDlg(ITTSCentralA* engine, Frame frame, QWidget* parent)
    : QDialog(parent), engine_(engine), frame_(std::move(frame)) {
  setWindowTitle(QStringLiteral("Speech Properties"));
  setModal(true);

  tabs_ = new QTabBar(this);
  tabs_->setObjectName(Latin1(kPropTabs));
  tabs_->setExpanding(false);
  picture_ = new QLabel(this);
  picture_->setObjectName(Latin1(kPropPicture));
  picture_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  picture_->setFixedSize(68, 68);
  picture_->setAlignment(Qt::AlignCenter);
  description_ = PlainLabel(kPropDescription, this);
  description_->setWordWrap(true);
  // Replaces the vertical centring PlainLabel has set, so a short description starts at the top
  // beside the picture.
  description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  description_->setMinimumSize(300, 80);
  auto* available = new QLabel(QStringLiteral("Available values:"), this);
  list_ = new QListWidget(this);
  list_->setObjectName(Latin1(kPropList));
  // Sorting by text means a row's place in the list need not match its place in the property
  // table. The value therefore travels with the item under Qt::UserRole, and no code here goes by
  // the row number.
  list_->setSortingEnabled(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setMaximumHeight(72);
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName(Latin1(kPropSlider));
  slider_->setTickPosition(QSlider::TicksBelow);
  slider_->setSingleStep(1);
  minimum_ = PlainLabel(kPropMinimum, this, Qt::AlignLeft);
  value_ = PlainLabel(kPropValue, this, Qt::AlignHCenter);
  maximum_ = PlainLabel(kPropMaximum, this, Qt::AlignRight);
  check_ = new QCheckBox(this);
  check_->setObjectName(Latin1(kPropCheck));
  // Check box, slider with its labels, and list share one panel. They start hidden, and
  // ShowProperty makes visible only what the kind of the current row needs.
  for (QWidget* w : {static_cast<QWidget*>(list_), static_cast<QWidget*>(slider_), static_cast<QWidget*>(minimum_),
                     static_cast<QWidget*>(value_), static_cast<QWidget*>(maximum_), static_cast<QWidget*>(check_)}) {
    w->hide();
  }
  play_ = new CBitmapButton("BTNPLAY", this);
  play_->setObjectName(Latin1(kPropPlay));
  play_->setToolTip(QStringLiteral("Play"));
  play_->setAccessibleName(QStringLiteral("Play"));
  stop_ = new CBitmapButton("BTNSTOP", this);
  stop_->setObjectName(Latin1(kPropStop));
  stop_->setToolTip(QStringLiteral("Stop"));
  stop_->setAccessibleName(QStringLiteral("Stop"));
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(Latin1(kPropClose));
  close->setDefault(true);

  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::StyledPanel);
  auto* inner = new QVBoxLayout(panel);
  auto* top = new QHBoxLayout;
  top->addWidget(picture_, 0, Qt::AlignTop);
  top->addWidget(description_, 1);
  inner->addLayout(top);
  inner->addWidget(available);
  inner->addWidget(list_);
  inner->addWidget(slider_);
  auto* labels = new QHBoxLayout;
  labels->addWidget(minimum_, 1);
  labels->addWidget(value_, 1);
  labels->addWidget(maximum_, 1);
  inner->addLayout(labels);
  inner->addWidget(check_);
  inner->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(play_);
  buttons->addWidget(stop_);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  layout->addWidget(tabs_);
  layout->addWidget(panel, 1);
  layout->addSpacing(8);
  layout->addLayout(buttons);

  // Initialisation: the interface, one tab per row, the buttons, tab 0.
  if (engine_ != nullptr &&
      FAILED(engine_->QueryInterface(IID_ITTSPrlAttributes2A, reinterpret_cast<void**>(&attributes_)))) {
    // The destructor calls Release on whatever is not null here, so a refused interface must leave
    // a null pointer.
    attributes_ = nullptr;
  }
  {
    const QSignalBlocker block(tabs_);
    for (const PropertyRow& row : SpeechPropertyRows()) tabs_->addTab(Latin1(SpeechPropertyString(row.nameId)));
    tabs_->setCurrentIndex(0);
  }
  play_->setEnabled(engine_ != nullptr);
  stop_->setEnabled(engine_ != nullptr);
  // Called directly, since no handler is connected yet and adding the tabs therefore shows nothing
  // by itself.
  ShowProperty(0);

  // Only what the user does writes or stops: the programmatic changes of
  // ShowProperty and ShowValue run with the controls' signals blocked, and
  // the slider's and check box's signals here come from the user alone.
  connect(tabs_, &QTabBar::currentChanged, this, [this](int tab) { OnTabChange(tab); });
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnListChange(); });
  connect(slider_, &QSlider::actionTriggered, this, [this](int action) { OnSliderAction(action); });
  connect(check_, &QCheckBox::clicked, this, [this] { OnCheck(); });
  connect(play_, &QAbstractButton::clicked, this, [this] { OnPlay(); });
  connect(stop_, &QAbstractButton::clicked, this, [this] { OnStop(); });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

CSpeechPropertiesDlg::~CSpeechPropertiesDlg() {
  // Gives back the reference QueryInterface handed out in the constructor.
  if (attributes_ != nullptr) attributes_->Release();
  attributes_ = nullptr;
}

bool CSpeechPropertiesDlg::SetPropertyByTab(int tab, DWORD value) {
  const uint32_t id = PropertyIdOfTab(tab);
  // An id of 0 means the tab has no property; nothing is written then and the result is false.
  return id != 0 && SetProperty(id, value);
}

bool CSpeechPropertiesDlg::ShowProperty(int tab) {
  // The blockers come first because clearing the list and resetting the range already change
  // selection and value. They last until the method returns, so filling the controls is covered
  // too.
  const QSignalBlocker blockList(list_);
  const QSignalBlocker blockSlider(slider_);
  const QSignalBlocker blockCheck(check_);
  check_->setText(QString());
  list_->clear();
  slider_->setRange(0, 0);
  value_->clear();
  minimum_->clear();
  maximum_->clear();
  const PropertyRow* row = RowOfTab(tab);
  // By now the controls are empty, but tab_ still names the earlier tab.
  if (row == nullptr) return false;
  // From here on OnCheck, OnListChange and OnSliderAction write to this tab's property.
  tab_ = tab;
  picture_->clear();
  const QPixmap picture = SpeechPropertyPicture(row->bitmapId);
  if (!picture.isNull()) picture_->setPixmap(picture);
  description_->setText(Latin1(SpeechPropertyString(row->descriptionId)));
  switch (row->kind) {
    case kPropertyCheck:
      check_->setText(Latin1(SpeechPropertyString(row->nameId)));
      break;
    case kPropertySlider:
      // A slider row carries its lowest value first and its highest second. With fewer than two
      // values the range stays at 0 to 0.
      if (row->values.size() >= 2) {
        const PropertyValue& low = row->values[0];
        const PropertyValue& high = row->values[1];
        minimum_->setText(Latin1(low.text));
        maximum_->setText(Latin1(high.text));
        slider_->setRange(static_cast<int>(low.value), static_cast<int>(high.value));
        const long span = static_cast<long>(high.value) - static_cast<long>(low.value);
        // A tenth of the span, but at least 1: a range of 50 to 250 gives 20, while a span of 7
        // would divide down to 0.
        const int step = span < 10 ? 1 : static_cast<int>(span / 10);
        slider_->setPageStep(step);
        slider_->setTickInterval(step);
      }
      break;
    case kPropertyList:
    case kPropertyList2:
      for (const PropertyValue& v : row->values) {
        auto* item = new QListWidgetItem(Latin1(v.text));
        item->setData(Qt::UserRole, static_cast<qulonglong>(v.value));
        list_->addItem(item);
      }
      break;
    default:
      break;
  }
  // The row's nameId serves both as the id of its caption and as the property id. The value must
  // come after the controls are filled: the slider would clamp it to the old 0 to 0 range, and the
  // list would have no item to select.
  ShowValue(row->kind, GetProperty(row->nameId));
  check_->setVisible(row->kind == kPropertyCheck);
  list_->setVisible(row->kind == kPropertyList || row->kind == kPropertyList2);
  for (QWidget* w : {static_cast<QWidget*>(slider_), static_cast<QWidget*>(minimum_), static_cast<QWidget*>(value_),
                     static_cast<QWidget*>(maximum_)}) {
    w->setVisible(row->kind == kPropertySlider);
  }
  update();
  return true;
}

void CSpeechPropertiesDlg::ShowValue(int kind, DWORD value) {
  // OnSliderAction calls this directly, so it needs blockers of its own. QSignalBlocker restores
  // the state it found, so inside ShowProperty the signals stay blocked after this returns.
  const QSignalBlocker blockList(list_);
  const QSignalBlocker blockSlider(slider_);
  const QSignalBlocker blockCheck(check_);
  switch (kind) {
    case kPropertyCheck:
      check_->setChecked(value != 0);
      break;
    case kPropertySlider:
      // The cap keeps large values positive: 0xFFFFFFFF cast straight to int would be -1 and pull
      // the slider to the wrong end. The slider also clamps to its range while the label does not,
      // so 300 in a range up to 200 puts the slider at 200 and shows 300.
      slider_->setValue(static_cast<int>(std::min<DWORD>(value, 0x7FFFFFFFu)));
      value_->setText(QString::number(value));
      break;
    case kPropertyList:
    case kPropertyList2: {
      // Clearing first means that a value no item carries leaves the list without a selection. If
      // two items carry it, the first in sorted order is chosen.
      list_->clearSelection();
      list_->setCurrentItem(nullptr);
      for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        if (item->data(Qt::UserRole).toULongLong() == value) {
          list_->setCurrentItem(item);
          item->setSelected(true);
          break;
        }
      }
      break;
    }
    default:
      break;
  }
}

// The clicked signal arrives after the box has changed, so isChecked is already the new state.
void CSpeechPropertiesDlg::OnCheck() { SetPropertyByTab(tab_, check_->isChecked() ? 1 : 0); }

void CSpeechPropertiesDlg::OnListChange() {
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  // Losing the selection is a change too, but there is no value to write for it.
  if (selected.isEmpty()) return;
  SetPropertyByTab(tab_, static_cast<DWORD>(selected.front()->data(Qt::UserRole).toULongLong()));
}

void CSpeechPropertiesDlg::OnSliderAction(int action) {
  // An action without a case stays EndScroll, for which SliderStep returns the slider's present
  // value.
  SliderCode code = SliderCode::EndScroll;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      code = SliderCode::LineLeft;
      break;
    case QAbstractSlider::SliderSingleStepAdd:
      code = SliderCode::LineRight;
      break;
    case QAbstractSlider::SliderPageStepSub:
      code = SliderCode::PageLeft;
      break;
    case QAbstractSlider::SliderPageStepAdd:
      code = SliderCode::PageRight;
      break;
    case QAbstractSlider::SliderToMinimum:
      code = SliderCode::LeftEnd;
      break;
    case QAbstractSlider::SliderToMaximum:
      code = SliderCode::RightEnd;
      break;
    case QAbstractSlider::SliderMove:
      code = SliderCode::ThumbTrack;
      break;
    default:
      break;
  }
  // The action has moved the slider's position but not yet its value.
  const long value =
      SliderStep(code, slider_->value(), slider_->sliderPosition(), slider_->minimum(), slider_->maximum());
  // With the slider at 40 in a range of 0 to 100, a page step up becomes PageRight, SliderStep
  // gives 50, and 50 is written and then shown. Only a drag takes sliderPosition; the other
  // actions count from value or go to an end of the range. ShowValue sets the slider's position
  // along with its value, so the slider rests on the number that was written.
  if (SetPropertyByTab(tab_, static_cast<DWORD>(value))) ShowValue(kPropertySlider, static_cast<DWORD>(value));
}

void CSpeechPropertiesDlg::OnTabChange(int tab) {
  // Tested before OnStop, so a change to no tab leaves both the speech and the shown property
  // alone.
  if (RowOfTab(tab) == nullptr) return;
  OnStop();
  ShowProperty(tab);
}

void CSpeechPropertiesDlg::OnPlay() {
  if (engine_ == nullptr) return;
  TTSMODEINFOA mode;
  std::memset(&mode, 0, sizeof mode);
  const char16_t* text = nullptr;
  // The text is chosen by the language of the engine's current mode. A failed ModeGet and a
  // language without an example both leave text null and end in the same message.
  if (SUCCEEDED(engine_->ModeGet(&mode))) text = ExampleText(ExampleTextId(mode.language.LanguageID));
  if (text == nullptr) {
    const QString caption = QStringLiteral("Play");
    const QString message = Latin1(kNoExampleText);
    // Calling an empty std::function throws, so each callback of the frame is tested first;
    // without this one the dialog shows its own message box.
    if (frame_.message) {
      frame_.message(caption, message);
    } else {
      QMessageBox::information(this, caption, message);
    }
    return;
  }
  // The frame is asked at each press, not once when the dialog opens. Without the callback the
  // text goes out untagged.
  const DWORD flags = frame_.taggedText && frame_.taggedText() ? TTSDATAFLAG_TAGGED : 0;
  const std::string bytes = EngineText(text);
  const HRESULT hr = engine_->TextData(CHARSET_TEXT, flags, EngineTextData(bytes), nullptr, IID_ITTSBufNotifySink);
  // A refusal is reported on stderr only; the dialog stays open and shows nothing.
  if (FAILED(hr)) std::fprintf(stderr, "prl-demo: the engine refused the text (0x%08x)\n", static_cast<unsigned>(hr));
}

void CSpeechPropertiesDlg::OnStop() {
  if (frame_.stopSpeech) frame_.stopSpeech();
}

void CSpeechPropertiesDlg::done(int result) {
  // QDialog's accept and reject both end here, and so do the Close button, Escape and the window's
  // close box. Stopping at this one place therefore covers each of them, before the dialog is
  // hidden.
  OnStop();
  QDialog::done(result);
}
