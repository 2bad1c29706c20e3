/*
 * Builds Qt widgets from a dialog template and carries traffic both ways between them and the
 * CTTSDialog that holds the behaviour. Widget signals go through Command or straight to OnHScroll
 * with the control's number; the dialog answers through the setters, which find the widget in
 * controls_ and raise quiet_ around text and list changes. RunModal ties the parts together: it
 * builds the view, attaches it, runs OnInitDialog and Qt's modal loop, then detaches before the
 * view is destroyed. A LoopWatch stands beside each modal exec so that the platform loop is
 * dispatched meanwhile.
 */
#include "qtui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSocketNotifier>

#include "base/text.h"
#include "file/file.h"
#include "loop/loop.h"

namespace {

// Dialog strings are Windows-1252, so they pass through UTF-8 on the way to a QString. Template
// texts are read as UTF-8 and skip this function.
QString ToQt(const std::string& text) { return QString::fromStdString(Cp1252ToUtf8(text)); }

std::string FromQt(const QString& text) {
  size_t replaced = 0;
  return Utf8ToCp1252(text.toStdString(), &replaced);
}

bool Focusable(ControlKind kind) {
  switch (kind) {
    case ControlKind::Combo:
    case ControlKind::List:
    case ControlKind::Edit:
    case ControlKind::EditMulti:
    case ControlKind::Slider:
    case ControlKind::CheckLeft:
    case ControlKind::Button:
    case ControlKind::DefButton:
    case ControlKind::WrapButton:
      return true;
    default:
      return false;
  }
}

// While a dialog is modal, the calling thread's platform loop runs from Qt's
// event loop: a notifier on a duplicate of the loop's descriptor, so that a
// notifier the program has on the descriptor itself stays untouched.
class LoopWatch {
 public:
  // Without a current, valid loop or a duplicate descriptor the watch stays empty, and the modal
  // run goes on without it. The lambda holds the plain loop pointer, so the loop has to outlive
  // the watch.
  LoopWatch() {
    Loop* loop = Loop::current();
    if (!loop || !loop->valid()) return;
    fd_ = FileDuplicate(loop->fd());
    if (fd_ < 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [loop] { loop->dispatch(); });
  }
  ~LoopWatch() {
    // The notifier goes before the descriptor is closed, since Qt must not go on watching a number
    // that the system may hand out again.
    notifier_.reset();
    if (fd_ >= 0) FileClose(fd_);
  }
  LoopWatch(const LoopWatch&) = delete;
  LoopWatch& operator=(const LoopWatch&) = delete;

 private:
  HFILE fd_ = INVALID_HFILE;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace

QPixmap PrlProductPicture(const QSize& size) {
  QPixmap picture(size);
  picture.fill(QColor(18, 46, 92));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const int w = size.width(), h = size.height();
  painter.setPen(QPen(QColor(120, 200, 255), std::max(1, w / 20)));
  QPainterPath wave;
  for (int x = 0; x <= w; ++x) {
    const double t = static_cast<double>(x) / std::max(1, w);
    // The second sine is an envelope, about zero at both ends and 1 in the middle, so the wave
    // starts and ends near 0.55 of the height and stays between 0.30 and 0.80 of it.
    const double y = h * 0.55 + h * 0.25 * std::sin(t * 18.0) * std::sin(t * 3.14159);
    if (x == 0)
      wave.moveTo(x, y);
    else
      wave.lineTo(x, y);
  }
  painter.drawPath(wave);
  painter.setPen(QColor(255, 255, 255));
  QFont font("Arial");
  font.setPixelSize(std::max(6, h / 5));
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(0, 2, w, h / 3), Qt::AlignCenter, "470");
  return picture;
}

QPixmap PrlEngineIcon(const QSize& size) {
  QPixmap icon(size);
  // A new QPixmap has undefined content, so it needs the fill before anything is drawn.
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  const int w = size.width(), h = size.height();
  painter.setBrush(QColor(40, 110, 200));
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(1, 1, w - 2, h * 0.7), w / 5.0, h / 5.0);
  QPolygonF tail;
  tail << QPointF(w * 0.25, h * 0.68) << QPointF(w * 0.2, h - 1.0) << QPointF(w * 0.5, h * 0.68);
  painter.drawPolygon(tail);
  painter.setPen(QPen(Qt::white, std::max(1, w / 12)));
  for (int i = 0; i < 3; ++i) {
    const double x = w * (0.3 + 0.2 * i);
    const double half = h * (i == 1 ? 0.2 : 0.1);
    painter.drawLine(QPointF(x, h * 0.36 - half), QPointF(x, h * 0.36 + half));
  }
  return icon;
}

CQtDialogView::CQtDialogView(const DialogTemplate& dialogTemplate, QWidget* parent, CTTSDialog* dialog)
    : QDialog(parent), dialog_(dialog) {
  setModal(true);
  QFont font("Arial");
  font.setPointSize(8);
  setFont(font);
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The average width of the 52 letters, rounded to the nearest pixel: a width of 312 gives 312 /
  // 26 = 12, then 13 / 2 = 6. Build maps coordinates with both bases, so they have to be set
  // before it runs.
  baseX_ = (width / 26 + 1) / 2;
  baseY_ = metrics.height();
  Build(dialogTemplate);
}

// Four horizontal units make one baseX_ and eight vertical units one baseY_. With bases 6 and 13,
// a control of 50 by 14 units gets 75 by 22 pixels, as 22.75 is cut.
QRect CQtDialogView::MapDialogRect(int x, int y, int width, int height) const {
  return QRect(x * baseX_ / 4, y * baseY_ / 8, width * baseX_ / 4, height * baseY_ / 8);
}

void CQtDialogView::Build(const DialogTemplate& t) {
  setWindowTitle(QString::fromUtf8(t.caption));
  setFixedSize(MapDialogRect(0, 0, t.width, t.height).size());
  struct Placed {
    QRect units;
    QGroupBox* box;
  };
  std::vector<Placed> groups;
  std::vector<QLabel*> pendingBuddies;
  for (const ControlTemplate& c : t.controls) {
    const QRect units(c.x, c.y, c.width, c.height);
    QWidget* owner = this;
    QPoint origin;
    if (c.kind != ControlKind::Group) {
      // A control lying wholly within a group box becomes its child. A box has to come before its
      // contents in the template, since the search covers the boxes built so far; if several
      // match, the last wins. Group boxes themselves stay children of the dialog.
      for (const auto& g : groups) {
        if (g.units.contains(units)) {
          owner = g.box;
          origin = MapDialogRect(g.units.x(), g.units.y(), 0, 0).topLeft();
        }
      }
    }
    // Child geometry counts from the parent's corner. With baseX_ 6, a control at x 20 in a box at
    // x 10 lands at 30 - 15 = 15.
    QRect place = MapDialogRect(c.x, c.y, c.width, c.height).translated(-origin);
    const QString text = QString::fromUtf8(c.text);
    QWidget* widget = nullptr;
    switch (c.kind) {
      case ControlKind::Label:
      case ControlKind::Value: {
        auto* label = new QLabel(text, owner);
        label->setAlignment((c.kind == ControlKind::Value ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
        if (text.contains('&')) pendingBuddies.push_back(label);
        widget = label;
        break;
      }
      case ControlKind::Frame: {
        auto* frame = new QFrame(owner);
        frame->setFrameStyle(QFrame::HLine | QFrame::Raised);
        widget = frame;
        break;
      }
      case ControlKind::Bitmap:
      case ControlKind::Icon: {
        auto* label = new QLabel(owner);
        if (c.kind == ControlKind::Bitmap) {
          label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
          label->setPixmap(PrlProductPicture(place.size() - QSize(4, 4)));
          label->setAlignment(Qt::AlignCenter);
        } else {
          label->setPixmap(PrlEngineIcon(QSize(32, 32)));
        }
        widget = label;
        break;
      }
      case ControlKind::Button:
      case ControlKind::DefButton:
      case ControlKind::WrapButton: {
        QString caption = text;
        // Breaks the caption at its last space, so "One Two Three" becomes "One Two" over "Three".
        // A caption of this kind has to contain a space, as the index would be -1 otherwise.
        if (c.kind == ControlKind::WrapButton) caption[caption.lastIndexOf(' ')] = '\n';
        auto* button = new QPushButton(caption, owner);
        button->setDefault(c.kind == ControlKind::DefButton);
        connect(button, &QPushButton::clicked, this, [this, id = c.id] { Command(id, kNotifyClicked); });
        widget = button;
        break;
      }
      case ControlKind::CheckLeft: {
        auto* check = new QCheckBox(text, owner);
        check->setLayoutDirection(Qt::RightToLeft);
        connect(check, &QCheckBox::clicked, this, [this, id = c.id] { Command(id, kNotifyClicked); });
        widget = check;
        break;
      }
      case ControlKind::Combo: {
        auto* combo = new QComboBox(owner);
        // The template's height is taken as that of the opened list: 60 units allow 6 visible
        // rows, and the minimum is 3. The closed box gets the height Qt prefers.
        combo->setMaxVisibleItems(std::max(3, c.height / 10));
        place.setHeight(combo->sizeHint().height());
        connect(combo, &QComboBox::activated, this, [this, id = c.id] { Command(id, kNotifySelChange); });
        widget = combo;
        break;
      }
      case ControlKind::List: {
        auto* list = new QListWidget(owner);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        connect(list, &QListWidget::itemSelectionChanged, this, [this, id = c.id] {
          // Unlike a combo's activated or a line edit's textEdited, this signal also follows
          // changes made by code, which is why ListClear, ListInsert and ListSelect raise quiet_.
          if (!quiet_) Command(id, kNotifySelChange);
        });
        widget = list;
        break;
      }
      case ControlKind::Edit: {
        auto* edit = new QLineEdit(owner);
        connect(edit, &QLineEdit::textEdited, this, [this, id = c.id] { Command(id, kNotifyChange); });
        edit->installEventFilter(this);
        widget = edit;
        break;
      }
      case ControlKind::EditMulti: {
        auto* edit = new QPlainTextEdit(owner);
        edit->setTabChangesFocus(true);
        connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, id = c.id] {
          if (quiet_) return;
          const int limit = limits_.value(id, -1);
          // The widget has no length limit of its own, so the text is cut here. With a limit of
          // 900, a paste that makes 950 characters leaves the first 900. quiet_ holds back the
          // nested textChanged from setPlainText, so the dialog gets one notification; the cursor
          // is moved because setPlainText puts it at the start.
          if (limit >= 0 && edit->toPlainText().size() > limit) {
            quiet_ = true;
            edit->setPlainText(edit->toPlainText().left(limit));
            edit->moveCursor(QTextCursor::End);
            quiet_ = false;
          }
          Command(id, kNotifyChange);
        });
        edit->installEventFilter(this);
        widget = edit;
        break;
      }
      case ControlKind::Group: {
        auto* box = new QGroupBox(text, owner);
        groups.push_back({units, box});
        widget = box;
        break;
      }
      case ControlKind::Slider: {
        auto* slider = new QSlider(Qt::Horizontal, owner);
        slider->setTickPosition(QSlider::TicksBelow);
        connect(slider, &QSlider::actionTriggered, this, [this, slider, id = c.id](int action) {
          // The codes are those CPropertiesDlg::ScrollPosition takes. The position passed along is
          // where Qt has already moved the slider, and code 5 takes it as it is; an action without
          // a code is dropped.
          int code = -1;
          switch (action) {
            case QAbstractSlider::SliderSingleStepSub:
              code = 0;
              break;
            case QAbstractSlider::SliderSingleStepAdd:
              code = 1;
              break;
            case QAbstractSlider::SliderPageStepSub:
              code = 2;
              break;
            case QAbstractSlider::SliderPageStepAdd:
              code = 3;
              break;
            case QAbstractSlider::SliderMove:
              code = 5;
              break;
            case QAbstractSlider::SliderToMinimum:
              code = 6;
              break;
            case QAbstractSlider::SliderToMaximum:
              code = 7;
              break;
            default:
              return;
          }
          if (dialog_ && CTTSDialog::FromHandle(this) == dialog_)
            dialog_->OnHScroll(id, code, slider->sliderPosition());
        });
        widget = slider;
        break;
      }
    }
    widget->setGeometry(place);
    if (c.id != 0) {
      widget->setObjectName(QString("ctl%1").arg(c.id));
      controls_.insert(c.id, widget);
    }
    // A label's access key moves to the next control that takes the focus.
    if (Focusable(c.kind)) {
      for (QLabel* label : pendingBuddies) label->setBuddy(widget);
      pendingBuddies.clear();
    }
  }
}

// Notifications are dropped unless FromHandle maps this view to dialog_, so a signal raised while
// the dialog isn't attached goes nowhere.
void CQtDialogView::Command(int id, int notification) {
  if (dialog_ && CTTSDialog::FromHandle(this) == dialog_) dialog_->OnCommand(id, notification);
}

bool CQtDialogView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    for (auto it = controls_.cbegin(); it != controls_.cend(); ++it) {
      if (it.value() == watched) {
        const int id = it.key();
        // Queued, so the dialog's handler runs after Qt has finished the focus change and can move
        // the focus or the selection itself. With this view as the context, a call still waiting
        // is dropped when the view is destroyed.
        QMetaObject::invokeMethod(
            this, [this, id] { Command(id, kNotifySetFocus); }, Qt::QueuedConnection);
        break;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Doesn't call QDialog::reject, so the window stays open unless the dialog's own handler ends it.
void CQtDialogView::reject() { Command(IDCANCEL, kNotifyClicked); }

void CQtDialogView::SetCaption(const std::string& text) { setWindowTitle(ToQt(text)); }

void CQtDialogView::SetText(int id, const std::string& text) {
  QWidget* w = Control(id);
  const QString value = ToQt(text);
  // Setting plain text emits textChanged, which must not reach the dialog as if the user had
  // typed. The handler returns before its length check too, so multi-line text set here isn't cut
  // to the limit. An unknown number gives a null widget, the casts fail and nothing happens.
  quiet_ = true;
  if (auto* label = qobject_cast<QLabel*>(w))
    label->setText(value);
  else if (auto* edit = qobject_cast<QLineEdit*>(w))
    edit->setText(value);
  else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
    plain->setPlainText(value);
  else if (auto* button = qobject_cast<QAbstractButton*>(w))
    button->setText(value);
  quiet_ = false;
}

std::string CQtDialogView::GetText(int id) {
  QWidget* w = Control(id);
  if (auto* label = qobject_cast<QLabel*>(w)) return FromQt(label->text());
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return FromQt(edit->text());
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return FromQt(plain->toPlainText());
  if (auto* combo = qobject_cast<QComboBox*>(w)) return FromQt(combo->currentText());
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return FromQt(button->text());
  return {};
}

void CQtDialogView::Enable(int id, bool enabled) {
  if (QWidget* w = Control(id)) w->setEnabled(enabled);
}

bool CQtDialogView::IsEnabled(int id) {
  QWidget* w = Control(id);
  return w && w->isEnabled();
}

void CQtDialogView::SetReadOnly(int id, bool readOnly) {
  QWidget* w = Control(id);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setReadOnly(readOnly);
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) plain->setReadOnly(readOnly);
}

void CQtDialogView::SetLimit(int id, int characters) {
  QWidget* w = Control(id);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setMaxLength(characters);
  if (qobject_cast<QPlainTextEdit*>(w)) limits_.insert(id, characters);
}

void CQtDialogView::Focus(int id) {
  if (QWidget* w = Control(id)) w->setFocus(Qt::OtherFocusReason);
}

void CQtDialogView::SelectAll(int id) {
  QWidget* w = Control(id);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) plain->selectAll();
}

void CQtDialogView::SetChecked(int id, bool checked) {
  if (auto* check = qobject_cast<QAbstractButton*>(Control(id))) check->setChecked(checked);
}

bool CQtDialogView::IsChecked(int id) {
  auto* check = qobject_cast<QAbstractButton*>(Control(id));
  return check && check->isChecked();
}

void CQtDialogView::SetSliderRange(int id, int minimum, int maximum, int tick, int line, int page) {
  if (auto* slider = qobject_cast<QSlider*>(Control(id))) {
    slider->setRange(minimum, maximum);
    slider->setTickInterval(tick);
    slider->setSingleStep(line);
    slider->setPageStep(page);
  }
}

// Qt bounds the position to the slider's range, so SetSliderRange has to come first.
void CQtDialogView::SetSlider(int id, int position) {
  if (auto* slider = qobject_cast<QSlider*>(Control(id))) {
    slider->setSliderPosition(position);
    slider->setValue(position);
  }
}

int CQtDialogView::GetSlider(int id) {
  auto* slider = qobject_cast<QSlider*>(Control(id));
  // value() stays at the old position while actionTriggered is being handled, and the step
  // arithmetic in OnHScroll counts on it: with sliderPosition() a page step from 40 would come out
  // at 60.
  return slider ? slider->value() : 0;
}

void CQtDialogView::ListClear(int id) {
  quiet_ = true;
  if (auto* combo = qobject_cast<QComboBox*>(Control(id))) combo->clear();
  if (auto* list = qobject_cast<QListWidget*>(Control(id))) list->clear();
  quiet_ = false;
}

void CQtDialogView::ListInsert(int id, int index, const std::string& text) {
  quiet_ = true;
  if (auto* combo = qobject_cast<QComboBox*>(Control(id))) {
    combo->insertItem(index, ToQt(text));
    // Qt selects the first row put into an empty combo; this undoes it, so nothing is selected
    // until ListSelect is called.
    if (combo->count() == 1) combo->setCurrentIndex(-1);
  }
  if (auto* list = qobject_cast<QListWidget*>(Control(id))) list->insertItem(index, ToQt(text));
  quiet_ = false;
}

void CQtDialogView::ListSelect(int id, int index) {
  quiet_ = true;
  if (auto* combo = qobject_cast<QComboBox*>(Control(id))) combo->setCurrentIndex(index);
  if (auto* list = qobject_cast<QListWidget*>(Control(id))) {
    if (index < 0 || index >= list->count()) {
      list->clearSelection();
      list->setCurrentRow(-1);
    } else {
      list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    }
  }
  quiet_ = false;
}

int CQtDialogView::ListSelected(int id) {
  if (auto* combo = qobject_cast<QComboBox*>(Control(id))) return combo->currentIndex();
  if (auto* list = qobject_cast<QListWidget*>(Control(id))) {
    // The current row isn't used, since a list can have one with nothing selected.
    const auto items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.first());
  }
  return -1;
}

bool CQtDialogView::SetTitleFont(int id, bool big) {
  QWidget* w = Control(id);
  if (!w) return false;
  if (!big) {
    w->setFont(font());
    return true;
  }
  // Starts from the dialog's font and not the control's, so a repeated call doesn't double again:
  // 8 points give 16 each time. A font set in pixels reports a point size of -1 and is doubled in
  // pixels.
  QFont title = font();
  title.setBold(true);
  if (title.pointSizeF() > 0)
    title.setPointSizeF(title.pointSizeF() * 2);
  else
    title.setPixelSize(title.pixelSize() * 2);
  w->setFont(title);
  return true;
}

// ended_ records a call made while OnInitDialog still runs, when there is no exec yet to return
// the result; RunModal checks it.
void CQtDialogView::End(int result) {
  ended_ = true;
  endResult_ = result;
  done(result);
}

// Walks up from the given dialog to the nearest one with a Qt view, so that a new window opens
// over it; root_ serves when there is none.
QWidget* CQtDialogUi::OwnerWidget(const CTTSDialog* dialog) const {
  for (const CTTSDialog* d = dialog; d; d = d->Parent()) {
    if (auto* view = dynamic_cast<CQtDialogView*>(d->View())) return view;
  }
  return root_;
}

// Returns -1 for an unknown template. The view is a local and is destroyed after Detach; OnDestroy
// runs before Detach, so it can still read the controls. A dialog that ended itself in
// OnInitDialog never enters exec.
int CQtDialogUi::RunModal(CTTSDialog& dialog) {
  const DialogTemplate* t = FindDialogTemplate(dialog.TemplateNo());
  if (!t) return -1;
  CQtDialogView view(*t, OwnerWidget(dialog.Parent()), &dialog);
  dialog.Attach(&view);
  LoopWatch watch;
  dialog.OnInitDialog();
  const int result = view.Ended() ? view.EndResult() : view.exec();
  dialog.OnDestroy();
  dialog.Detach();
  return result;
}

int CQtDialogUi::Message(CTTSDialog& owner, const std::string& text, UINT style) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (style & 0xF0) {
    case MB_ICONERROR:
      icon = QMessageBox::Critical;
      break;
    case MB_ICONQUESTION:
      icon = QMessageBox::Question;
      break;
    case MB_ICONWARNING:
      icon = QMessageBox::Warning;
      break;
    default:
      break;
  }
  std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;
  switch (style & 0xF) {
    case MB_OKCANCEL:
      buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNOCANCEL:
      buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNO:
      buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
      break;
    default:
      buttons = {{QMessageBox::Ok, IDOK}};
      break;
  }
  QMessageBox box(icon, owner.Title() ? ToQt(*owner.Title()) : QString("Error"), ToQt(text), QMessageBox::NoButton,
                  OwnerWidget(&owner));
  for (const auto& [button, answer] : buttons) box.addButton(button);
  // With MB_DEFBUTTON2 the second button is the default, such as No in a Yes/No box. For OK alone
  // index 1 is out of range, and the choice is left to Qt.
  const size_t defaultIndex = (style & MB_DEFBUTTON2) ? 1 : 0;
  if (defaultIndex < buttons.size()) box.setDefaultButton(buttons[defaultIndex].first);
  LoopWatch watch;
  box.exec();
  const auto clicked = box.standardButton(box.clickedButton());
  for (const auto& [button, answer] : buttons)
    if (button == clicked) return answer;
  // Reached when no listed button matches: a box with OK alone counts as confirmed, the others as
  // cancelled, so even a Yes/No box can give IDCANCEL.
  return buttons.size() == 1 ? IDOK : IDCANCEL;
}

void CQtDialogUi::Beep(UINT kind) {
  (void)kind;
  QApplication::beep();
}

std::unique_ptr<QFileDialog> CQtDialogUi::MakeFileDialog(QWidget* owner, const FileChoice& choice) {
  auto dialog = std::make_unique<QFileDialog>(owner, ToQt(choice.title), ToQt(choice.directory));
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setNameFilter(ToQt(choice.filter));
  dialog->setDefaultSuffix(ToQt(choice.suffix));
  // Without the CaseSensitive flag, a filter such as *.ulx also shows A.ULX.
  dialog->setFilter(dialog->filter() & ~QDir::CaseSensitive);
  if (choice.open) {
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
  } else {
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
  }
  return dialog;
}

// On cancel the path is left as it was. A name that converts to empty text also counts as no
// choice.
bool CQtDialogUi::ChooseFile(CTTSDialog& owner, const FileChoice& choice, std::string* path) {
  auto dialog = MakeFileDialog(OwnerWidget(&owner), choice);
  LoopWatch watch;
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return false;
  *path = FromQt(dialog->selectedFiles().first());
  return !path->empty();
}
