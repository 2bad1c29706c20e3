// The demo editor's main frame.
#include "demo/mainframe.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QWhatsThis>

#include "demo/aboutdlg.h"
#include "demo/docprint.h"
#include "demo/helpstrings.h"
#include "demo/helpviews.h"
#include "demo/lockkeys.h"
#include "demo/speechprops.h"

// The images live in a static library: register them once (outside any
// namespace, as the resource's initialiser is global).
static void InitImages() {
  // A local static is initialised once, on the first call, so further frames in the same process
  // do not register the images again.
  static const bool done = [] {
    Q_INIT_RESOURCE(demo);
    return true;
  }();
  (void)done;
}

using namespace demo;

namespace {

QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// An id without a string gives a null QString, which shows as empty text.
QString Str(uint32_t id) {
  const char* text = DemoString(id);
  return text != nullptr ? QString::fromLatin1(text) : QString();
}

// The menu text without the key shown after the tab (the key is the
// action's shortcut).
QString MenuText(const char* text) { return Latin1(text).section(u'\t', 0, 0); }

// Menu set 129 is searched first, so a command that is in both sets takes its wording from there.
// Null means that no menu names the command, and its action then takes the tool tip as text.
const char* FindMenuText(uint32_t id) {
  for (auto menus : {Menu129(), Menu128()}) {
    for (const MenuDef& menu : menus) {
      for (const MenuItem& item : menu.items) {
        if (item.id == id && item.text != nullptr) return item.text;
      }
    }
  }
  return nullptr;
}

}  // namespace

// Each hook of ui that the caller left empty gets the real dialog; a hook that was passed in is
// kept, so the frame can run without showing these dialogs. speech_ receives the frame before any
// of its widgets exist.
CMainFrame::CMainFrame(CDemoApp& app, FrameUi ui) : app_(app), ui_(std::move(ui)), speech_(app, *this) {
  if (!ui_.message) {
    ui_.message = [](QWidget* parent, const QString& text) {
      QMessageBox::information(parent, QString::fromLatin1(kDemoCaption), text);
    };
  }
  if (!ui_.askSave) {
    ui_.askSave = [](QWidget* parent, const QString& text) {
      return QMessageBox::question(parent, QString::fromLatin1(kDemoCaption), text,
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    };
  }
  if (!ui_.chooseFiles) {
    ui_.chooseFiles = [](QWidget* parent, bool save, const QString& current) {
      const QString filter = QStringLiteral("Text Files (*.txt);;All Files (*)");
      if (!save) return QFileDialog::getOpenFileNames(parent, QStringLiteral("Open"), QString(), filter);
      QString name = QFileDialog::getSaveFileName(parent, QStringLiteral("Save As"), current, filter);
      if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".txt");
      // A cancelled dialog gives an empty list, which SaveDocument and OpenFiles take as nothing
      // chosen.
      return name.isEmpty() ? QStringList() : QStringList{name};
    };
  }
  InitImages();
  setWindowIcon(QIcon(QStringLiteral(":/demo/icon/128.xpm")));
  setAcceptDrops(true);
  mdi_ = new QMdiArea(this);
  setCentralWidget(mdi_);
  recent_.Load();
  // The order matters: the menus and bars take their entries from the actions made first, and
  // UpdateCommands needs all three.
  BuildActions();
  BuildMenus();
  BuildBars();
  // Command states are not polled. Whatever can change them has to lead to UpdateCommands, as
  // these two signals do for the active window and the clipboard.
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { UpdateCommands(); });
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateCommands(); });
  UpdateCommands();
}

CMainFrame::~CMainFrame() {
  // Whatever is still speaking stops; the sink is left without frame when
  // speech_ goes.
  if (speech_.playing() || speech_.paused()) speech_.OnStop();
  // The windows go while this is still a frame, and tell it nothing.
  disconnect(mdi_, nullptr, this, nullptr);
  disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    // This also cuts the destroyed handler set in AddWindow, which would otherwise walk the window
    // list while the area is being torn down.
    disconnect(sub, nullptr, nullptr, nullptr);
    if (auto* child = dynamic_cast<CChildFrame*>(sub)) disconnect(child->view(), nullptr, this, nullptr);
  }
  delete mdi_;
}

// ---- building ----

void CMainFrame::BuildActions() {
  // Returns the one action of a command, creating it on the first request. Menus, toolbar and
  // shortcuts share it, so enabling or checking it once changes it everywhere.
  auto make = [this](uint32_t id) {
    QAction*& action = actions_[id];
    if (action != nullptr) return action;
    const char* text = FindMenuText(id);
    action = new QAction(text != nullptr ? MenuText(text) : Latin1(PromptTip(id)), this);
    action->setStatusTip(Latin1(PromptStatus(id)));
    action->setToolTip(Latin1(PromptTip(id)));
    action->setWhatsThis(Latin1(PromptStatus(id)));
    const QString icon = QStringLiteral(":/demo/toolbar/%1.xpm").arg(id);
    // A command without a toolbar image simply stays without an icon.
    if (QFileInfo::exists(icon)) action->setIcon(QIcon(icon));
    connect(action, &QAction::triggered, this, [this, id] { Run(id); });
    addAction(action);  // its keys work wherever the focus is in the frame
    return action;
  };
  for (auto menus : {Menu128(), Menu129()}) {
    for (const MenuDef& menu : menus) {
      for (const MenuItem& item : menu.items) {
        // In the tables a single kCmdRecentFile item stands for the whole list of recent files, so
        // its actions are made separately below.
        if (item.id != 0 && item.id != kCmdRecentFile) make(item.id);
      }
    }
  }
  for (uint32_t id : Toolbar128()) {
    if (id != 0) make(id);
  }
  // Keys are collected per command first because setShortcuts replaces the whole list: with two
  // accelerators for one command, setting them one by one would keep just the last.
  std::map<uint32_t, QList<QKeySequence>> keys;
  for (const Accelerator& a : Accelerators128()) keys[a.id].append(QKeySequence(QString::fromLatin1(a.keys)));
  // Goes through make, so that a command found in neither a menu nor the toolbar still gets an
  // action for its keys.
  for (const auto& [id, sequences] : keys) make(id)->setShortcuts(sequences);
  for (int i = 0; i < kRecentFileCount; ++i) make(kCmdRecentFile + uint32_t(i));
  actions_[kCmdViewToolbar]->setCheckable(true);
  actions_[kCmdViewStatusBar]->setCheckable(true);
  actions_[kCmdPause]->setCheckable(true);
  // The edit keys belong to the text view while it has the focus; the
  // frame's actions are the menu items.
  for (uint32_t id : {kCmdEditCopy, kCmdEditCut, kCmdEditPaste, kCmdEditUndo, kCmdEditSelectAll, kCmdEditClear}) {
    actions_[id]->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  }
  // Replaces any keys that the accelerator table gave to this command.
  actions_[kCmdEditClear]->setShortcut(QKeySequence(Qt::Key_Delete));
}

QMenu* CMainFrame::BuildMenu(const MenuDef& def) {
  auto* menu = new QMenu(QString::fromLatin1(def.title), this);
  for (const MenuItem& item : def.items) {
    // The one placeholder item expands to kRecentFileCount entries. The entries are shared between
    // menus, so UpdateRecentMenu can relabel them without touching the menus.
    if (item.id == kCmdRecentFile) {
      recentMenus_.push_back(menu);
      for (int i = 0; i < kRecentFileCount; ++i) menu->addAction(actions_[kCmdRecentFile + uint32_t(i)]);
    } else if (item.id == 0) {
      menu->addSeparator();
    } else {
      menu->addAction(actions_[item.id]);
    }
  }
  return menu;
}

// Both menu sets are built once and kept; ShowMenu only swaps which of them is in the menu bar.
void CMainFrame::BuildMenus() {
  for (const MenuDef& def : Menu128()) menus128_.push_back(BuildMenu(def));
  for (const MenuDef& def : Menu129()) menus129_.push_back(BuildMenu(def));
}

void CMainFrame::BuildBars() {
  toolbar_ = new QToolBar(QStringLiteral("Toolbar"), this);
  toolbar_->setObjectName(QStringLiteral("toolbar"));
  toolbar_->setIconSize(QSize(16, 15));
  for (uint32_t id : Toolbar128()) {
    if (id == 0) {
      toolbar_->addSeparator();
    } else {
      toolbar_->addAction(actions_[id]);
    }
  }
  addToolBar(Qt::TopToolBarArea, toolbar_);
  // Starts a new row, so that the mode bar stands below the toolbar and not beside it.
  addToolBarBreak(Qt::TopToolBarArea);

  dialogBar_ = new QToolBar(QStringLiteral("Mode"), this);
  dialogBar_->setObjectName(QStringLiteral("dialogbar"));
  dialogBar_->setMovable(false);
  dialogBar_->setFloatable(false);
  auto* label = new QLabel(QStringLiteral("Mode:"), dialogBar_);
  dialogBar_->addWidget(label);
  combo_ = new QComboBox(dialogBar_);
  combo_->setObjectName(QStringLiteral("mode"));
  combo_->setEditable(false);
  combo_->setInsertPolicy(QComboBox::InsertAtBottom);
  combo_->setMinimumContentsLength(30);
  combo_->setMaxVisibleItems(12);
  combo_->setWhatsThis(Latin1(PromptStatus(kCmdModeSelect)));
  combo_->setStatusTip(Latin1(PromptStatus(kCmdModeSelect)));
  label->setBuddy(combo_);
  dialogBar_->addWidget(combo_);
  tagged_ = new QCheckBox(QStringLiteral("Tagged text"), dialogBar_);
  tagged_->setObjectName(QStringLiteral("tagged"));
  dialogBar_->addWidget(tagged_);
  addToolBar(Qt::TopToolBarArea, dialogBar_);
  // Only the user's choice selects a mode.
  connect(combo_, &QComboBox::activated, this, [this] {
    speech_.OnModeChange();
    UpdateCommands();
  });

  idle_ = new QLabel(Str(kStrIdle), this);
  // An ordinary status bar widget gives way to a temporary message such as a menu item's status
  // tip. The lock panes are permanent widgets and stay visible.
  statusBar()->addWidget(idle_, 1);
  const char* names[3] = {"CAP", "NUM", "SCRL"};
  for (int i = 0; i < 3; ++i) {
    locks_[i] = new QLabel(this);
    locks_[i]->setObjectName(QString::fromLatin1(names[i]));
    // A pane is blank while its key is off. The minimum width, measured on the longest name, keeps
    // the panes from shrinking and shifting.
    locks_[i]->setMinimumWidth(locks_[i]->fontMetrics().horizontalAdvance(QStringLiteral("SCRL ")));
    locks_[i]->setAlignment(Qt::AlignCenter);
    statusBar()->addPermanentWidget(locks_[i]);
  }
  lockTimer_ = new QTimer(this);
  connect(lockTimer_, &QTimer::timeout, this, [this] { UpdateLockPanes(); });
  // The lock keys are polled four times a second, so a pane follows its key with a delay of up to
  // about 250 ms.
  lockTimer_->start(250);
  UpdateLockPanes();
}

void CMainFrame::UpdateLockPanes() {
  const LockKeys keys = ReadLockKeys();
  // The order has to match the names below and the labels made in BuildBars: index 1 is NUM in all
  // three.
  const bool on[3] = {keys.caps, keys.num, keys.scroll};
  const char* names[3] = {"CAP", "NUM", "SCRL"};
  for (int i = 0; i < 3; ++i) locks_[i]->setText(keys.known && on[i] ? QString::fromLatin1(names[i]) : QString());
}

void CMainFrame::ShowMenu(int id) {
  // UpdateCommands comes here on every change of text or selection, so the menu bar is rebuilt
  // only when the set really changes.
  if (shownMenu_ == id) return;
  shownMenu_ = id;
  // Takes the menus off the bar without deleting them: they belong to the frame and are put back
  // when their set is shown again.
  menuBar()->clear();
  for (QMenu* menu : id == 128 ? menus128_ : menus129_) menuBar()->addMenu(menu);
}

// ---- command state ----

void CMainFrame::UpdateCommands() {
  // Everything is worked out afresh from the current state, so callers need not say what changed.
  // With an engine and a window, an idle frame offers Play; during speech Play is greyed, and Stop
  // and Pause are offered.
  CTextView* view = ActiveView();
  const bool engine = app_.GetTTSCentral() != nullptr;
  ShowMenu(view != nullptr ? 129 : 128);
  // The id must have an action from BuildActions; an unknown one would give a null pointer here.
  auto set = [this](uint32_t id, bool enabled) { actions_[id]->setEnabled(enabled); };
  set(kCmdPlay, engine && view != nullptr && speech_.idle());
  set(kCmdStop, engine && (speech_.playing() || speech_.paused()));
  set(kCmdPause, engine && !speech_.idle());
  // Triggering a checkable action flips its mark by itself. Setting the mark from the real state
  // corrects it when the command had no effect, and setChecked does not trigger the command again.
  actions_[kCmdPause]->setChecked(speech_.paused());
  for (uint32_t id : {kCmdFileClose, kCmdFileSave, kCmdFileSaveAs, kCmdPrint, kCmdPrintPreview, kCmdNewWindow,
                      kCmdCascade, kCmdTile, kCmdArrange}) {
    set(id, view != nullptr);
  }
  const bool selection = view != nullptr && view->textCursor().hasSelection();
  set(kCmdEditUndo, view != nullptr && view->document()->isUndoAvailable());
  set(kCmdEditCut, selection);
  set(kCmdEditCopy, selection);
  set(kCmdEditClear, selection);
  // The clipboard may have no data object at all, hence the null check before hasText.
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  set(kCmdEditPaste, view != nullptr && clip != nullptr && clip->hasText());
  set(kCmdEditSelectAll, view != nullptr && !view->document()->isEmpty());
  // Keys of table 128 that no handler takes.
  for (uint32_t id : {kCmdModeSelect, kCmdNextPane, kCmdPrevPane}) set(id, true);
  // isHidden looks at the bar's own state; isVisible would also be false while the frame itself is
  // hidden.
  actions_[kCmdViewToolbar]->setChecked(!toolbar_->isHidden());
  actions_[kCmdViewStatusBar]->setChecked(!statusBar()->isHidden());
  UpdateRecentMenu();
  UpdateTitle();
}

void CMainFrame::UpdateRecentMenu() {
  const QStringList& files = recent_.files();
  for (int i = 0; i < kRecentFileCount; ++i) {
    QAction* a = actions_[kCmdRecentFile + uint32_t(i)];
    if (i < files.size()) {
      // The number is the entry's mnemonic: a second file /tmp/a.txt shows as "&2 a.txt", so the 2
      // key picks it in the open menu.
      a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(files[i]).fileName()));
      a->setVisible(true);
      a->setEnabled(true);
    } else {
      // With no recent file the first entry stays, greyed.
      a->setText(Str(kStrRecentEmpty));
      // With two recent files, the entries from the third on are hidden; the greyed entry shows
      // only when the list is empty.
      a->setVisible(i == 0 && files.isEmpty());
      a->setEnabled(false);
    }
  }
}

void CMainFrame::UpdateTitle() {
  CTextView* view = ActiveView();
  const QString title = QString::fromLatin1(kDemoTitle);
  // The program title alone, or followed by the document's: " - Text1" for a first new document.
  setWindowTitle(view != nullptr ? title + QStringLiteral(" - ") + view->doc().Title() : title);
}

QAction* CMainFrame::action(uint32_t id) const {
  // Uses find because indexing with an unknown id would add an empty entry to the map.
  auto it = actions_.find(id);
  return it != actions_.end() ? it->second : nullptr;
}

// Runs a command as a menu click would, refreshing the states first so that the enabled check is
// up to date. False means that the command is unknown or greyed; true means that it was triggered,
// not that it succeeded.
bool CMainFrame::Execute(uint32_t id) {
  QAction* a = action(id);
  UpdateCommands();
  if (a == nullptr || !a->isEnabled()) return false;
  a->trigger();
  return true;
}

// ---- commands ----

void CMainFrame::Run(uint32_t id) {
  // Null when no window is open, so the cases that use it check it first.
  CTextView* view = ActiveView();
  switch (id) {
    case kCmdFileNew:
      NewDocument();
      break;
    case kCmdFileOpen:
      OpenFiles(ui_.chooseFiles(this, false, QString()));
      break;
    case kCmdFileClose:
      if (view != nullptr) {
        // Every window of the document, asking once about unsaved changes.
        CTextDoc& doc = view->doc();
        // Asked before the first window closes: on Cancel, or when saving fails, all windows of
        // the document stay open.
        if (!MaySave(doc)) break;
        // The list is a copy, so closing windows does not disturb the loop.
        for (QMdiSubWindow* sub : mdi_->subWindowList()) {
          auto* child = dynamic_cast<CChildFrame*>(sub);
          if (child != nullptr && &child->view()->doc() == &doc) {
            // The question has been answered already. With the hook in place, the document's last
            // window would ask again after a No, as the document still counts as modified.
            child->canClose = nullptr;
            child->close();
          }
        }
      }
      break;
    case kCmdFileSave:
    case kCmdFileSaveAs:
      if (view != nullptr) SaveDocument(view->doc(), id == kCmdFileSaveAs);
      break;
    case kCmdPrintSetup: {
      // Changes the shared printer object, so the chosen page settings apply to later previews and
      // print jobs.
      QPageSetupDialog dialog(&printer(), this);
      dialog.exec();
      break;
    }
    case kCmdPrint:
    case kCmdPrintDirect:
      PrintActive(false);
      break;
    case kCmdPrintPreview:
      PrintActive(true);
      break;
    case kCmdAppExit:
      // Goes through closeEvent, so leaving by the menu asks about unsaved changes just like
      // closing the window.
      close();
      break;
    case kCmdEditUndo:
      if (view != nullptr) view->undo();
      break;
    case kCmdEditCut:
      if (view != nullptr) view->cut();
      break;
    case kCmdEditCopy:
      if (view != nullptr) view->copy();
      break;
    case kCmdEditPaste:
      if (view != nullptr) view->paste();
      break;
    case kCmdEditClear:
      // Deletes the selection without putting it on the clipboard; undo brings it back.
      if (view != nullptr) view->textCursor().removeSelectedText();
      break;
    case kCmdEditSelectAll:
      if (view != nullptr) view->selectAll();
      break;
    case kCmdViewToolbar:
      // A hidden bar is shown and a shown one hidden, so the same command works both ways.
      toolbar_->setVisible(toolbar_->isHidden());
      break;
    case kCmdViewStatusBar:
      statusBar()->setVisible(statusBar()->isHidden());
      break;
    case kCmdPlay:
      speech_.OnPlay();
      break;
    case kCmdStop:
      speech_.OnStop();
      break;
    case kCmdPause:
      speech_.OnPause();
      break;
    case kCmdProperties:
      speech_.OnProperties();
      break;
    case kCmdLexicon:
      speech_.OnLexicon();
      break;
    case kCmdAboutEngine:
      speech_.OnAboutEngine();
      break;
    case kCmdSpeechOptions:
      OnSpeechProperties();
      break;
    case kCmdEngineObject:
    case kCmdSpeechClipboard:
    case kCmdSpeechToolbar: {
      const uint32_t name = id == kCmdEngineObject ? 61296 : id == kCmdSpeechClipboard ? 61298 : 61297;
      CTTSApplicationsDlg dialog(this);
      // Has to come before exec, because the dialog fills itself when it is first shown.
      dialog.SelectByName(name);
      dialog.exec();
      break;
    }
    case kCmdOleInterfaces: {
      COleInterfacesDlg dialog(this);
      dialog.exec();
      break;
    }
    case kCmdControlTags: {
      CControlTagsDlg dialog(this);
      dialog.exec();
      break;
    }
    case kCmdAppAbout: {
      CDemoAboutDlg dialog(this);
      dialog.exec();
      break;
    }
    case kCmdNewWindow:
      NewWindow();
      break;
    case kCmdCascade:
      mdi_->cascadeSubWindows();
      break;
    case kCmdTile:
      mdi_->tileSubWindows();
      break;
    case kCmdArrange: {
      // The minimised windows in a row along the bottom.
      int x = 0;
      for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        if (!sub->isMinimized()) continue;
        // Measured from the bottom of the viewport, so that the lower edges line up whatever the
        // windows' heights.
        sub->move(x, mdi_->viewport()->height() - sub->height());
        // Each window starts where the one before ends: two windows 160 pixels wide stand at x 0
        // and 160.
        x += sub->width();
      }
      break;
    }
    case kCmdHelp:
    case kCmdHelpIndex:
    case kCmdDefaultHelp:
      Message(Str(kStrNoHelpFile));
      break;
    case kCmdContextHelp:
      QWhatsThis::enterWhatsThisMode();
      break;
    default:
      if (id >= kCmdRecentFile && id < kCmdRecentFile + kRecentFileCount) {
        const int i = int(id - kCmdRecentFile);
        // An entry's position in the menu is its index in the list, so an index past the end is
        // ignored.
        if (i < recent_.files().size()) {
          const QString path = recent_.files()[i];  // a copy: opening may change the list
          OpenDocument(path);
        }
      }
      // Ctrl+M (mode), F6 and Shift+F6 do nothing.
      break;
  }
  // Reached after every case, including cancelled ones, so the states and check marks again match
  // what really happened.
  UpdateCommands();
}

void CMainFrame::OnSpeechProperties() {
  // Speech ends before the dialog opens; the dialog can stop it again later through the callback.
  StopSpeech();
  CSpeechPropertiesDlg::Frame frame;
  // The callbacks capture the frame, which is valid for as long as the dialog needs them: exec
  // returns only when the dialog is closed, and the dialog goes at the end of this method.
  frame.stopSpeech = [this] { StopSpeech(); };
  frame.taggedText = [this] { return TaggedText(); };
  CSpeechPropertiesDlg dialog(app_.GetTTSCentral(), std::move(frame), this);
  dialog.exec();
  UpdateCommands();
}

// ---- documents and windows ----

CTextDoc* CMainFrame::NewDoc() { return new CTextDoc(QStringLiteral("Text%1").arg(++untitled_), this); }

void CMainFrame::Watch(CTextView* view) {
  view->onFilesDropped = [this](const QStringList& files) { OpenFiles(files); };
  // The edit commands depend on the selection, the undo history and whether there is any text;
  // these three signals cover them.
  connect(view, &QPlainTextEdit::selectionChanged, this, [this] { UpdateCommands(); });
  connect(view, &QPlainTextEdit::undoAvailable, this, [this] { UpdateCommands(); });
  connect(view, &QPlainTextEdit::textChanged, this, [this] { UpdateCommands(); });
}

CChildFrame* CMainFrame::AddWindow(CTextDoc& doc) {
  auto* child = new CChildFrame(doc, mdi_);
  // Lets CanCloseWindow decide when the user closes a single window.
  child->canClose = [this](CChildFrame* c) { return CanCloseWindow(c); };
  Watch(child->view());
  // The document goes with its last window.
  connect(child, &QObject::destroyed, &doc, [this, docp = &doc] {
    // The window being destroyed no longer counts here, so a match means that another window still
    // shows the document.
    for (CTextDoc* d : Documents()) {
      if (d == docp) return;
    }
    docp->deleteLater();
  });
  mdi_->addSubWindow(child);
  // Two thirds of the area, cascading from the top left.
  if (mdi_->width() > 300 && mdi_->height() > 200) child->resize(mdi_->width() * 2 / 3, mdi_->height() * 2 / 3);
  child->show();
  // Made active before the update, so that menus, title and command states are those of the new
  // window.
  mdi_->setActiveSubWindow(child);
  UpdateCommands();
  return child;
}

CChildFrame* CMainFrame::NewDocument() { return AddWindow(*NewDoc()); }

CChildFrame* CMainFrame::OpenDocument(const QString& path) {
  // An open document gets a window of its own again.
  const QString full = QFileInfo(path).absoluteFilePath();
  // Paths are compared in absolute form, so a relative and an absolute name of one file match.
  // Documents that have no path yet are skipped.
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    auto* child = dynamic_cast<CChildFrame*>(sub);
    if (child != nullptr && !child->view()->doc().path().isEmpty() &&
        QFileInfo(child->view()->doc().path()).absoluteFilePath() == full) {
      // The file is not read again, so unsaved changes in the open document stay.
      mdi_->setActiveSubWindow(child);
      return child;
    }
  }
  auto* doc = NewDoc();
  // Gives back the number NewDoc used up, as a file brings its own name: after Text1, opening a
  // file still leaves Text2 for the next new document.
  --untitled_;
  QString error;
  if (!doc->Open(path, &error)) {
    // No window shows the document yet, so it has to be deleted here; the destroyed handler that
    // frees documents is connected only in AddWindow.
    delete doc;
    // A file that cannot be opened also leaves the recent files.
    recent_.Remove(path);
    Message(Str(kStrCannotOpen).arg(path) + QStringLiteral("\n") + error);
    UpdateCommands();
    return nullptr;
  }
  recent_.Add(path);
  return AddWindow(*doc);
}

void CMainFrame::OpenFiles(const QStringList& files) {
  // A file that fails shows its own message and the rest are still opened.
  for (const QString& file : files) OpenDocument(file);
}

CChildFrame* CMainFrame::NewWindow() {
  CTextView* view = ActiveView();
  // A second window on the same document, not a copy: both count as one document when saving and
  // closing.
  return view != nullptr ? AddWindow(view->doc()) : nullptr;
}

CTextView* CMainFrame::ActiveView() const {
  QMdiSubWindow* sub = mdi_->activeSubWindow();
  // With windows open but none active, the one added last stands in, so that the commands still
  // have a target.
  if (sub == nullptr && !mdi_->subWindowList().isEmpty()) sub = mdi_->subWindowList().last();
  auto* child = dynamic_cast<CChildFrame*>(sub);
  return child != nullptr ? child->view() : nullptr;
}

// Lists each document once, however many windows it has: two windows on A and one on B give A and
// B. closeEvent relies on this to ask once per document.
QList<CTextDoc*> CMainFrame::Documents() const {
  QList<CTextDoc*> docs;
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    auto* child = dynamic_cast<CChildFrame*>(sub);
    if (child != nullptr && !docs.contains(&child->view()->doc())) docs.append(&child->view()->doc());
  }
  return docs;
}

// Returns false when the user cancels the file dialog or the write fails. MaySave passes that on,
// so a document that was not saved is not closed.
bool CMainFrame::SaveDocument(CTextDoc& doc, bool saveAs) {
  QString path = doc.path();
  if (saveAs || path.isEmpty()) {
    // A document without a path proposes its title as the file name; one that has a path proposes
    // that path.
    const QStringList chosen = ui_.chooseFiles(this, true, path.isEmpty() ? doc.Title() : path);
    if (chosen.isEmpty()) return false;
    path = chosen.front();
  }
  QString error;
  bool becameUtf8 = false;
  if (!doc.Save(path, &error, &becameUtf8)) {
    Message(Str(kStrCannotSave).arg(path, error));
    return false;
  }
  // Still a success: the user is told about the encoding, and saving goes on as usual.
  if (becameUtf8) Message(Str(kStrSavedAsUtf8).arg(path));
  recent_.Add(path);
  // Saving under another name can change the title, so all windows of the document get it, not
  // just the active one.
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    auto* child = dynamic_cast<CChildFrame*>(sub);
    if (child != nullptr && &child->view()->doc() == &doc) child->setWindowTitle(doc.Title());
  }
  UpdateCommands();
  return true;
}

// True means that the document may go: it was unmodified, it was saved, or the user gave up the
// changes.
bool CMainFrame::MaySave(CTextDoc& doc) {
  if (!doc.IsModified()) return true;
  switch (ui_.askSave(this, Str(kStrSaveChanges).arg(doc.Title()))) {
    case QMessageBox::Yes:
      return SaveDocument(doc);
    case QMessageBox::No:
      return true;
    // Covers Cancel and any other answer, so an unclear reply keeps the document.
    default:
      return false;
  }
}

bool CMainFrame::CanCloseWindow(CChildFrame* child) {
  // closeEvent has already asked about every document, so the windows need not ask again.
  if (closing_) return true;
  CTextDoc& doc = child->view()->doc();
  int windows = 0;
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    auto* c = dynamic_cast<CChildFrame*>(sub);
    if (c != nullptr && &c->view()->doc() == &doc) ++windows;
  }
  // The count includes the window being closed. With two windows on a document the first closes
  // without a question, and the second, then the last, asks.
  return windows > 1 || MaySave(doc);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // All questions come before anything is shut down, so a Cancel at the last document still leaves
  // the program running. Documents saved on the way stay saved.
  for (CTextDoc* doc : Documents()) {
    if (!MaySave(*doc)) {
      // Cancelled: engine, mode and speech state stay as they are.
      event->ignore();
      UpdateCommands();
      return;
    }
  }
  closing_ = true;
  // Speech stops before the application shuts down, and the update after that shows the commands
  // as they then stand.
  speech_.OnStop();
  app_.ExitInstance();
  UpdateCommands();
  event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // Without acceptance here Qt would not deliver the drop, so a drag that carries no files is
  // refused from the start.
  if (!DroppedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  const QStringList files = DroppedFiles(event->mimeData());
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  OpenFiles(files);
}

// ---- printing ----

QPrinter& CMainFrame::printer() {
  // Created on first use, then kept, so that page setup, preview and printing share one set of
  // settings.
  if (printer_ == nullptr) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

void CMainFrame::PrintActive(bool preview) {
  CTextView* view = ActiveView();
  if (view == nullptr) return;
  QTextDocument* doc = view->document();
  if (preview) {
    QPrintPreviewDialog dialog(&printer(), this);
    // The preview asks for a new rendering whenever its page settings change, so this can run
    // several times. It shows the whole document, whatever is selected.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [doc](QPrinter* p) { PrintDocument(*doc, *p); });
    dialog.exec();
    return;
  }
  QPrintDialog dialog(&printer(), this);
  // The dialog offers to print the selection only when there is one.
  if (view->textCursor().hasSelection()) dialog.setOption(QAbstractPrintDialog::PrintSelection);
  if (dialog.exec() != QDialog::Accepted) return;
  const bool selection = printer().printRange() == QPrinter::Selection && view->textCursor().hasSelection();
  // The selection's paragraph separators as line breaks.
  const QString text =
      selection ? view->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n') : doc->toPlainText();
  // Prints in the document's default font; a false result is reported with the document's title.
  if (!PrintText(text, doc->defaultFont(), printer())) Message(Str(kStrCannotPrint).arg(view->doc().Title()));
}

// ---- the engine half's view of the frame ----

void CMainFrame::Message(const QString& text) { ui_.message(this, text); }

void CMainFrame::ComboReset() { combo_->clear(); }
void CMainFrame::ComboAdd(const std::string& modeName) {
  // A mode name arrives as bytes and is decoded by the same function as the bytes of a document.
  combo_->addItem(DecodeDocumentBytes(QByteArray::fromStdString(modeName)));
}
void CMainFrame::ComboSelect(int index) { combo_->setCurrentIndex(index); }
// Gives -1 when no mode is selected, for instance with an empty list.
int CMainFrame::ComboSelection() const { return combo_->currentIndex(); }
bool CMainFrame::HasActiveText() const { return ActiveView() != nullptr; }

std::u16string CMainFrame::ActiveText() const {
  CTextView* view = ActiveView();
  // No window gives the same empty text as an empty document; HasActiveText tells the two apart.
  if (view == nullptr) return {};
  const QString text = view->toPlainText();
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

// The positions count UTF-16 units, as ActiveText does, and a line break counts as one: in "ab",
// line break, "cd", selecting "cd" gives 3 and 5. Without a selection both are the cursor
// position; without a window both are 0.
void CMainFrame::ActiveSelection(int32_t* start, int32_t* end) const {
  CTextView* view = ActiveView();
  const QTextCursor cursor = view != nullptr ? view->textCursor() : QTextCursor();
  *start = view != nullptr ? int32_t(cursor.selectionStart()) : 0;
  *end = view != nullptr ? int32_t(cursor.selectionEnd()) : 0;
}

bool CMainFrame::TaggedText() const { return tagged_->isChecked(); }
void CMainFrame::MessageBox(const std::string& text) { Message(DecodeDocumentBytes(QByteArray::fromStdString(text))); }
// Qt stacks override cursors, so every call needs its own EndWaitCursor, or the wait cursor stays.
void CMainFrame::BeginWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
void CMainFrame::EndWaitCursor() { QApplication::restoreOverrideCursor(); }
