/*
 * Builds the properties and About dialogs in code. The check boxes write straight into the
 * applet's live ClipSettings, so there is no apply step and leaving with Quit undoes nothing; the
 * values reach the registry when the applet exits with saving. The properties dialog can end only
 * through done, whose result tells the main window whether to go on or to shut down.
 */
#include "dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "clipboard/clipapplet.h"
#include "clipboard/icons.h"
#include "clipboard/mainwin.h"

namespace {

QFrame* Separator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

// The box keeps the raw setting pointer, so the setting must outlive the parent dialog; the
// callers here pass fields of the applet's own settings.
QCheckBox* SettingBox(QWidget* parent, const char* name, const QString& text, bool* setting) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setChecked(*setting);
  // The clicked signal fires for user actions but not for setChecked, so showing the initial state
  // never writes back to the setting.
  QObject::connect(box, &QCheckBox::clicked, parent, [box, setting] { *setting = box->isChecked(); });
  return box;
}

}  // namespace

// The & marks the keyboard shortcut: Ö in the Swedish text, T in the other.
QString CClipPropertiesDlg::AlwaysOnTopText() {
  return QLocale().language() == QLocale::Swedish ? QString::fromUtf8("Alltid &\u00f6verst")
                                                  : QStringLiteral("Always on &top");
}

CClipPropertiesDlg::CClipPropertiesDlg(CClipApplet& applet, CMainWin* win, QWidget* parent)
    : QDialog(parent), applet_(applet), win_(win) {
  setWindowTitle(QStringLiteral("Speech Clipboard Properties"));
  setModal(true);
  ClipSettings& s = applet_.settings();

  auto* activation = new QGroupBox(QStringLiteral("Speech Activation"), this);
  auto* activationLayout = new QVBoxLayout(activation);
  activationLayout->addWidget(SettingBox(this, kAutoActivateBox,
                                         QStringLiteral("&Automatic when new text is available on the Clipboard."),
                                         &s.autoActivate));
  activationLayout->addWidget(SettingBox(
      this, kMouseActivateBox,
      QStringLiteral("Start/stop speech with &mouse left button double-click on taskbar icon (right click if desktop "
                     "icon)."),
      &s.mouseActivate));

  auto* feedback = new QGroupBox(QStringLiteral("Speech Feedback"), this);
  auto* feedbackLayout = new QVBoxLayout(feedback);
  feedbackLayout->addWidget(
      SettingBox(this, kAnimateIconBox, QStringLiteral("A&nimate icon when talking."), &s.animateIcon));

  auto* ok = new QPushButton(QStringLiteral("&OK"), this);
  ok->setDefault(true);
  auto* quit = new QPushButton(QStringLiteral("&Quit"), this);
  quit->setObjectName(QStringLiteral("quit"));
  auto* speech = new QPushButton(QStringLiteral("&Speech..."), this);
  speech->setObjectName(QStringLiteral("speech"));
  auto* about = new QPushButton(QStringLiteral("A&bout..."), this);
  about->setObjectName(QStringLiteral("about"));
  ok->setObjectName(QStringLiteral("ok"));
  connect(ok, &QPushButton::clicked, this, [this] { done(1); });
  // Calls done directly because reject is overridden to do nothing. The 0 makes CMainWin::Command
  // destroy the window, while the 1 from OK lets the applet carry on.
  connect(quit, &QPushButton::clicked, this, [this] { done(0); });
  // Passing this dialog as parent lets the engine's dialog open on top of the modal one.
  connect(speech, &QPushButton::clicked, this, [this] { applet_.ShowEngineDialog(EngineDialog::General, this); });
  connect(about, &QPushButton::clicked, this, [this] {
    CClipAboutDlg dialog(this);
    dialog.exec();
  });

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(quit);
  buttons->addWidget(speech);
  buttons->addWidget(about);
  // The stretch takes up the spare height and keeps the buttons together at the top.
  buttons->addStretch();

  auto* settings = new QVBoxLayout;
  settings->addWidget(activation);
  settings->addWidget(feedback);
  // Desktop mode only: the icon window's "Always on top".
  if (win_ != nullptr && !win_->trayMode() && win_->desktopIcon() != nullptr) {
    // The box exists only when there is an icon window to act on. Elsewhere alwaysOnTop_ stays
    // null, so a non-null box also proves that win_ is set.
    alwaysOnTop_ = new QCheckBox(AlwaysOnTopText(), this);
    alwaysOnTop_->setObjectName(QString::fromLatin1(kAlwaysOnTopBox));
    alwaysOnTop_->setChecked(s.alwaysOnTop);
    connect(alwaysOnTop_, &QCheckBox::clicked, this, [this] {
      // The setting is stored first because ApplyTopMost takes no argument and reads it from the
      // applet.
      applet_.settings().alwaysOnTop = alwaysOnTop_->isChecked();
      win_->ApplyTopMost();
    });
    settings->addWidget(alwaysOnTop_);
  }
  settings->addWidget(Separator(this));
  auto* picture = new QLabel(this);
  picture->setPixmap(AppletPixmap(AppletIcon::Idle, 32));
  settings->addWidget(picture);

  auto* layout = new QHBoxLayout(this);
  layout->addLayout(settings, 1);
  layout->addLayout(buttons);
}

// Qt routes both Escape and the close box through reject, so an empty body keeps the dialog open;
// the user has to choose OK or Quit.
void CClipPropertiesDlg::reject() {}

void CClipPropertiesDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Applying the flag can show the icon window again, so the dialog is raised and activated
  // afterwards to end up in front.
  if (alwaysOnTop_ != nullptr) win_->ApplyTopMost();
  raise();
  activateWindow();
}

CClipAboutDlg::CClipAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About..."));
  setModal(true);
  auto* title = new QLabel(QStringLiteral("Parlora 470"), this);
  title->setObjectName(QStringLiteral("title"));
  QFont font = title->font();
  font.setBold(true);
  // A font sized in pixels reports a point size of -1, so the size is doubled in whichever unit is
  // in use: 9 points become 18, or 12 pixels become 24.
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(font.pointSizeF() * 2);
  } else {
    font.setPixelSize(font.pixelSize() * 2);
  }
  // The font above is a copy, so the label changes only when it is set back.
  title->setFont(font);
  auto* picture = new QLabel(this);
  picture->setPixmap(AppletPixmap(AppletIcon::Speaking, 64));
  auto* text = new QVBoxLayout;
  text->addWidget(title);
  text->addWidget(new QLabel(QStringLiteral("Parlora Speech Clipboard"), this));
  text->addWidget(Separator(this));
  text->addWidget(new QLabel(QStringLiteral("Speaks the text you copy to the clipboard.\n"
                                            "Pause, resume and stop it from its icon."),
                             this));
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* top = new QHBoxLayout;
  top->addWidget(picture, 0, Qt::AlignTop);
  top->addLayout(text, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(close, 0, Qt::AlignRight);
}
