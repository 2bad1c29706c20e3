// The demo editor's main frame: a QMainWindow around a QMdiArea of text
// windows, the frame the engine half (demoengine.h) drives.
//
// Menus 128 (no document open) and 129 (a text window active) are switched
// as windows come and go; the accelerators of table 128, the toolbar with
// tooltips and status prompts, the dialog bar (mode combo box, "Tagged
// text") and the status bar (idle text, CAPS/NUM/SCRL) come from
// demoresources.h. One function, UpdateCommands, sets what is enabled and
// checked; it runs after every change the frame sees (window activation,
// selection, undo, clipboard, speech state, every command).
//
// The mode combo box acts only on the user's choice (activated): filling or
// selecting an entry from the program selects no mode. Closing the frame
// (File Exit too) asks about unsaved documents first; only when the close
// goes ahead is speech stopped and the engine released. When the frame is
// destroyed it stops speech and leaves the engine's sink without frame.
#pragma once

#include <QMainWindow>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "demo/demoengine.h"
#include "demo/demoresources.h"
#include "demo/recentfiles.h"
#include "demo/textdoc.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMdiArea;
class QMenu;
class QPrinter;
class QTimer;
class QToolBar;

inline constexpr const char* kDemoTitle = "Parlora 470 Speech Application";
inline constexpr const char* kDemoCaption = "Parlora Speech Demo";

// How the frame talks to the user; tests replace each part.
struct FrameUi {
  // A message box captioned kDemoCaption.
  std::function<void(QWidget* parent, const QString& text)> message;
  // Save changes? Yes, No or Cancel.
  std::function<QMessageBox::StandardButton(QWidget* parent, const QString& text)> askSave;
  // A file to open (save false) or to save to; empty when cancelled.
  std::function<QStringList(QWidget* parent, bool save, const QString& current)> chooseFiles;
};

class CMainFrame : public QMainWindow, public IDemoFrame {
 public:
  explicit CMainFrame(CDemoApp& app, FrameUi ui = {});
  ~CMainFrame() override;

  // A new, empty document in its own window.
  CChildFrame* NewDocument();
  // The file in a new window; null (and a message) when it cannot be read.
  CChildFrame* OpenDocument(const QString& path);
  // A second window on the active document.
  CChildFrame* NewWindow();
  // Saves the document (asking for a name when it has none, or always with
  // saveAs); false when cancelled or failed (with a message).
  bool SaveDocument(CTextDoc& doc, bool saveAs = false);
  CTextView* ActiveView() const;

  // Runs a command as its menu item, key or button would (false: no such
  // command or it is disabled).
  bool Execute(uint32_t id);
  QAction* action(uint32_t id) const;
  void UpdateCommands();
  // The menu bar shows menu 128 or 129.
  int shownMenu() const { return shownMenu_; }

  CFrameSpeech& speech() { return speech_; }
  CDemoApp& app() { return app_; }
  void StopSpeech() { speech_.OnStop(); }
  QMdiArea* mdiArea() const { return mdi_; }
  QComboBox* modeCombo() const { return combo_; }
  QCheckBox* taggedBox() const { return tagged_; }
  QLabel* lockPane(int i) const { return locks_[i]; }
  QLabel* idlePane() const { return idle_; }
  QPrinter& printer();
  const CRecentFiles& recentFiles() const { return recent_; }
  FrameUi& ui() { return ui_; }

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
  void SpeechStateChanged() override { UpdateCommands(); }

  // The Speech Options command: stops speech, then the speech properties
  // dialog.
  void OnSpeechProperties();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildActions();
  QMenu* BuildMenu(const demo::MenuDef& def);
  void BuildMenus();
  void BuildBars();
  void ShowMenu(int id);
  void UpdateRecentMenu();
  void UpdateTitle();
  void UpdateLockPanes();
  void Run(uint32_t id);
  void Watch(CTextView* view);
  CChildFrame* AddWindow(CTextDoc& doc);
  CTextDoc* NewDoc();
  void Message(const QString& text);
  bool CanCloseWindow(CChildFrame* child);
  bool MaySave(CTextDoc& doc);
  QList<CTextDoc*> Documents() const;
  void OpenFiles(const QStringList& files);
  void PrintActive(bool preview);

  CDemoApp& app_;
  FrameUi ui_;
  CFrameSpeech speech_;
  QMdiArea* mdi_;
  QComboBox* combo_;
  QCheckBox* tagged_;
  QLabel* idle_;
  QLabel* locks_[3] = {};
  QTimer* lockTimer_;
  QToolBar* toolbar_;
  QToolBar* dialogBar_;
  std::map<uint32_t, QAction*> actions_;
  std::vector<QMenu*> menus128_;
  std::vector<QMenu*> menus129_;
  std::vector<QMenu*> recentMenus_;
  int shownMenu_ = 0;
  int untitled_ = 0;
  CRecentFiles recent_;
  std::unique_ptr<QPrinter> printer_;
  bool closing_ = false;
};
