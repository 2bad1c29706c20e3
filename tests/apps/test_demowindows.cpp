// The demo editor's documents, views and main frame on Qt's offscreen
// platform, with the speech fakes behind the engine half.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWhatsThis>

#include "apps_fixture.h"
#include "demo/aboutdlg.h"
#include "demo/helpviews.h"
#include "demo/mainframe.h"
#include "offscreen_app.h"
#include "qt_files.h"

// Drives the demo's main frame through commands, key events and widget signals, then checks the
// files on disk, the widgets and the calls logged by the speech fakes. The fixture builds one
// frame per test and replaces message boxes, save questions and file choosers with callbacks on
// its own members. A test therefore sets answers_ and chosen_ before a command, and reads
// messages_ and asked_ after it. Tests that need speech call StartEngine() first, and they follow
// a simulated audio notification with Run() before looking at the state.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
// gtest finds PrintTo by argument-dependent lookup, so these overloads must stay in the global
// namespace with Qt's string types. Inside the anonymous namespace below, failed comparisons would
// no longer use them.
void PrintTo(const QStringList& list, std::ostream* os) { *os << '[' << list.join("|").toStdString() << ']'; }

// LeakSanitizer looks this function up by its unmangled name, hence extern "C" at global scope.
// The rule drops leak reports whose allocation stack passes through fontconfig; leaks elsewhere
// still count.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

using namespace demo;

namespace {

QApplication* App() { return OffscreenApp("apps_demo_qt_tests"); }

// A file that can't be opened yields a marker instead of empty bytes, so a missing file can't pass
// for the expected content of empty.txt.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

class DemoWindows : public AppsTest {
 protected:
  // The callbacks capture this rather than values, so the frame gets them once and still sees
  // whatever a test puts into answers_ or chosen_ later.
  DemoWindows() {
    ui_.message = [this](QWidget*, const QString& text) { messages_.append(text); };
    // Records the question, then gives the first answer without removing it, so repeated questions
    // in one command get the same reply. With no answer set the reply is Cancel, and an unexpected
    // question shows up in asked_.
    ui_.askSave = [this](QWidget*, const QString& text) {
      asked_.append(text);
      return answers_.empty() ? QMessageBox::Cancel : answers_.front();
    };
    ui_.chooseFiles = [this](QWidget*, bool, const QString&) { return chosen_; };
    frame_ = std::make_unique<CMainFrame>(demo_, ui_);
  }
  // Destroys the frame while the callbacks' targets, demo_ and the speech fakes are all still
  // alive. A test may have reset frame_ already; a second reset does nothing.
  ~DemoWindows() override { frame_.reset(); }

  QString Write(const char* name, const QByteArray& bytes) { return WriteFile(dir_q_, name, bytes); }
  // The engine is started on demo_ directly, not by a frame command, so the commands are refreshed
  // by hand. Clearing the log last means that later log checks see only the calls the test itself
  // causes.
  void StartEngine() {
    ASSERT_TRUE(demo_.StartEngine());
    frame_->UpdateCommands();
    speech_.clearLog();
  }
  bool Enabled(uint32_t id) { return frame_->action(id)->isEnabled(); }
  QStringList MenuTitles() const {
    QStringList titles;
    for (QAction* a : frame_->menuBar()->actions()) titles.append(a->text());
    return titles;
  }
  // The first setPosition moves anchor and caret together, the second only the caret, so equal
  // positions leave no selection. textCursor() returns a copy, so the view changes only once the
  // cursor is set back.
  void Select(int start, int end) {
    QTextCursor cursor = frame_->ActiveView()->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    frame_->ActiveView()->setTextCursor(cursor);
  }

  QApplication* app_ = App();  // before any widget
  QTemporaryDir dir_q_;
  QStringList messages_;
  QStringList asked_;
  // Only the front element is used; tests replace the whole vector to change the reply.
  std::vector<QMessageBox::StandardButton> answers_;
  QStringList chosen_;
  FrameUi ui_;
  CDemoApp demo_{speech_};
  // Declared last because it is built from demo_ and ui_, and needs the QApplication that app_ has
  // obtained.
  std::unique_ptr<CMainFrame> frame_;
};

// ---- documents ----

TEST(DemoText, BytesDecodeAsUtf8ElseWindows1252) {
  struct Case {
    QByteArray bytes;
    QString text;
    bool utf8;
  };
  // Bytes that aren't valid UTF-8 as a whole are read as Windows-1252: E5 followed by a space
  // breaks UTF-8, so 80 becomes U+20AC, 96 becomes U+2013, and the unassigned 81 stays U+0081. A
  // lone C3 is a cut-off sequence and falls back too. A byte order mark is kept as U+FEFF, and the
  // explicit length 3 carries the NUL past C string rules.
  const Case cases[] = {
      {QByteArray("plain\r\nlines"), QStringLiteral("plain\nlines"), true},
      {QByteArray("bl\xC3\xA5"), QStringLiteral("bl\u00E5"), true},
      {QByteArray("\xEF\xBB\xBFmark"), QStringLiteral("\uFEFFmark"), true},
      {QByteArray("bl\xE5 \x80 \x96 \x81"), QStringLiteral("bl\u00E5 \u20AC \u2013 \u0081"), false},
      {QByteArray("\xC3", 1), QStringLiteral("\u00C3"), false},
      {QByteArray("a\0b", 3), QString(QStringLiteral("a%1b")).arg(QChar(0)), true},
  };
  for (const Case& c : cases) {
    DocumentFormat format;
    EXPECT_EQ(DecodeDocument(c.bytes, &format), c.text) << c.bytes.toHex().constData();
    EXPECT_EQ(format.utf8, c.utf8) << c.bytes.toHex().constData();
  }
}

TEST_F(DemoWindows, FilesOpenAndSaveByteForByte) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // Each entry holds something a text widget tends to lose: mixed line ends, unassigned code page
  // bytes, a byte order mark, NULs, no-break spaces, and U+2028 and U+2029, which Qt's documents
  // use as separators themselves. Literals are split after escapes such as \xF8 because the
  // following "be" would be read as more hex digits. The length 10 of nul.bin takes in the
  // literal's own terminating NUL.
  const Case cases[] = {
      {"crlf.txt", QByteArray("one\r\ntwo\r\n\r\nthree")},
      {"lf.txt", QByteArray("one\ntwo\n")},
      {"cr.txt", QByteArray("one\rtwo\r")},
      {"mixed.txt", QByteArray("a\r\nb\nc\rd\r\n")},
      {"cp1252.txt", QByteArray("K\xF8"
                                "benhavn \x80 \x93quoted\x94 \x81\x8D\r\n")},
      {"utf8.txt", QByteArray("K\xC3\xB8"
                              "benhavn \xE2\x82\xAC \xE2\x80\xA8 \xE2\x80\xA9 end")},
      {"bom.txt", QByteArray("\xEF\xBB\xBFwith mark\n")},
      {"nul.bin", QByteArray("a\0b\0\r\n\x01\x02\xFF", 10)},
      {"nbsp.txt", QByteArray("no\xC2\xA0"
                              "break\ttab")},
      {"long.txt", QByteArray(200 * 1024, 'x') + "\r\n"},
      {"empty.txt", QByteArray()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Write(c.name, c.bytes);
    CChildFrame* child = frame_->OpenDocument(path);
    ASSERT_NE(child, nullptr);
    CTextDoc& doc = child->view()->doc();
    EXPECT_FALSE(doc.IsModified());
    // Saving to a second path first shows that the bytes come from the document, since the
    // original file would match even if nothing were written.
    const QString copy = path + QStringLiteral(".copy");
    QString error;
    ASSERT_TRUE(doc.Save(copy, &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(copy), c.bytes);
    // And saved in place after an edit that is undone.
    child->view()->moveCursor(QTextCursor::End);
    // The typed and undone letter sends the text through the edit path, so the original bytes must
    // still come out after the document has been touched.
    QTest::keyClicks(child->view(), "z");
    child->view()->undo();
    // With chosen_ empty, a save that asked for a name would get no file.
    chosen_.clear();
    ASSERT_TRUE(frame_->SaveDocument(doc));
    EXPECT_EQ(ReadAll(path), c.bytes);
  }
  // Windows-1252 files must also save without the message that a change to UTF-8 brings.
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
}

TEST_F(DemoWindows, SavingThroughALinkKeepsTheLink) {
  const QString target = Write("target.txt", "old");
  const QString link = dir_q_.filePath("link.txt");
  ASSERT_TRUE(QFile::link(target, link));
  // Narrow permissions are set explicitly so that a save which recreates the file with default
  // ones would be noticed.
  QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  CChildFrame* child = frame_->OpenDocument(link);
  ASSERT_NE(child, nullptr);
  child->view()->moveCursor(QTextCursor::End);
  QTest::keyClicks(child->view(), " new");
  ASSERT_TRUE(frame_->Execute(kCmdFileSave));
  // A save that renamed a new file over the given path would turn the link into a plain file; the
  // write has to land in the target.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(ReadAll(target), "old new");
  // Qt reports the owner's bits a second time as the current user's bits, so both sets are
  // expected although only the owner's were set.
  EXPECT_EQ(QFile::permissions(target),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

TEST_F(DemoWindows, EditedTextKeepsTheFilesLineEndsAndCodePage) {
  struct Case {
    const char* name;
    QByteArray bytes;
    const char* typed;  // at the end, after a new line
    QByteArray saved;
    bool utf8Message;
  };
  // An edited text is written with one kind of line end: in mixed.txt the lone \n after c becomes
  // \r\n like the two before it. The euro sign exists in Windows-1252, so that file stays in its
  // code page and gains the byte 80. U+0142 doesn't, so the last file turns into UTF-8, its E6
  // becoming C3 A6, and the user is told once.
  const Case cases[] = {
      {"crlf.txt", "one\r\ntwo", "x", "one\r\ntwo\r\nx", false},
      {"mixed.txt", "a\r\nb\r\nc\n", "x", "a\r\nb\r\nc\r\n\r\nx", false},
      {"cp1252.txt", "\xE6\xF8", "\xE2\x82\xAC", "\xE6\xF8\n\x80", false},
      {"becomes-utf8.txt", "\xE6", "\xC5\x82", "\xC3\xA6\n\xC5\x82", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    const QString path = Write(c.name, c.bytes);
    CChildFrame* child = frame_->OpenDocument(path);
    ASSERT_NE(child, nullptr);
    child->view()->moveCursor(QTextCursor::End);
    // The cursor is a copy, but insertText changes the document it points into, so it needn't be
    // set back on the view.
    child->view()->textCursor().insertText(QStringLiteral("\n") + QString::fromUtf8(c.typed));
    EXPECT_TRUE(frame_->Execute(kCmdFileSave));
    EXPECT_EQ(ReadAll(path), c.saved);
    EXPECT_EQ(messages_.size(), c.utf8Message ? 1 : 0);
    EXPECT_FALSE(child->view()->doc().IsModified());
  }
}

TEST_F(DemoWindows, AFailedSaveLeavesTheOldFileAndTheDocument) {
  // The old 3000 bytes fit under the 4096-byte limit set below and the new 5000 don't, so the
  // failure comes partway through writing the new text.
  const QByteArray old(3000, 'o');
  const QString path = Write("old.txt", old);
  CChildFrame* child = frame_->OpenDocument(path);
  ASSERT_NE(child, nullptr);
  child->view()->selectAll();
  child->view()->textCursor().insertText(QString(5000, u'n'));
  // Writes past 4 KB fail, as on a full disk.
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Exceeding the limit raises SIGXFSZ, which by default ends the process. When it is ignored, the
  // write call returns an error that the save can handle.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered; the hard limit stays, so an ordinary process can raise it
  // back.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool ok = frame_->SaveDocument(child->view()->doc());
  // The limit covers the whole process, so it is lifted before any check runs or writes output.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_DFL);
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadAll(path), old);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains("The file on disk is unchanged."));
  EXPECT_TRUE(child->view()->doc().IsModified());
  // No partly written or temporary file may stay beside the old one.
  EXPECT_EQ(QDir(dir_q_.path()).entryList(QDir::Files), QStringList{"old.txt"});

  // A folder that does not exist: a message, nothing changed.
  messages_.clear();
  // The second argument of SaveDocument makes it take a new name from chosen_. After the failure
  // the document must keep its old path, or the next plain save would go to the folder that
  // doesn't exist.
  chosen_ = {dir_q_.filePath("missing/new.txt")};
  EXPECT_FALSE(frame_->SaveDocument(child->view()->doc(), true));
  EXPECT_EQ(messages_.size(), 1);
  EXPECT_EQ(child->view()->doc().path(), path);
  EXPECT_TRUE(child->view()->doc().IsModified());
}

TEST_F(DemoWindows, OpensFilesIntoWindowsAndNamesTheActiveOne) {
  EXPECT_EQ(frame_->windowTitle(), "Parlora 470 Speech Application");
  EXPECT_FALSE(frame_->HasActiveText());
  const QString path = Write("story.txt", "Hej med dig\xE6");
  ASSERT_NE(frame_->OpenDocument(path), nullptr);
  EXPECT_EQ(frame_->windowTitle(), "Parlora 470 Speech Application - story.txt");
  EXPECT_EQ(frame_->ActiveText(), u"Hej med dig\u00E6");
  CTextView* view = frame_->ActiveView();
  EXPECT_EQ(view->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_TRUE(messages_.isEmpty());

  // A failed open returns null and adds no window, and the text that was active stays active.
  EXPECT_EQ(frame_->OpenDocument(dir_q_.filePath("missing.txt")), nullptr);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains("missing.txt"));
  EXPECT_EQ(frame_->mdiArea()->subWindowList().size(), 1);
  EXPECT_EQ(frame_->ActiveText(), u"Hej med dig\u00E6");

  frame_->NewDocument();
  EXPECT_EQ(frame_->windowTitle(), "Parlora 470 Speech Application - Text1");
}

TEST_F(DemoWindows, TextTypedInASecondWindowIsSaved) {
  const QString path = Write("a.txt", "one");
  ASSERT_NE(frame_->OpenDocument(path), nullptr);
  CTextView* first = frame_->ActiveView();
  // The new window is a second view of the same document, not a second copy of the file, so typing
  // in one shows in the other.
  ASSERT_TRUE(frame_->Execute(kCmdNewWindow));
  CTextView* second = frame_->ActiveView();
  ASSERT_NE(second, first);
  second->moveCursor(QTextCursor::End);
  QTest::keyClicks(second, " two");
  EXPECT_EQ(first->toPlainText(), "one two");
  // Closing one of the two windows asks nothing; saving from either writes
  // the shared text.
  frame_->mdiArea()->activeSubWindow()->close();
  EXPECT_TRUE(asked_.isEmpty());
  ASSERT_TRUE(frame_->Execute(kCmdFileSave));
  EXPECT_EQ(ReadAll(path), "one two");
}

TEST_F(DemoWindows, ClosingAskedAboutUnsavedText) {
  struct Case {
    QMessageBox::StandardButton answer;
    bool closed;
    QByteArray onDisk;
  };
  // Cancel keeps the window, No closes it and drops the edit, Yes saves and then closes.
  const Case cases[] = {
      {QMessageBox::Cancel, false, "old"},
      {QMessageBox::No, true, "old"},
      {QMessageBox::Yes, true, "old new"},
  };
  for (const Case& c : cases) {
    const QString path = Write("c.txt", "old");
    ASSERT_NE(frame_->OpenDocument(path), nullptr);
    frame_->ActiveView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(frame_->ActiveView(), " new");
    answers_ = {c.answer};
    asked_.clear();
    frame_->Execute(kCmdFileClose);
    EXPECT_EQ(asked_, QStringList{"Save changes to c.txt?"});
    EXPECT_EQ(frame_->mdiArea()->subWindowList().isEmpty(), c.closed);
    EXPECT_EQ(ReadAll(path), c.onDisk);
    // Only the Cancel case leaves a window. Clearing the modified flag lets it close without a
    // further question, so the next case starts with an empty area and reads c.txt afresh.
    // subWindowList() returns a copy, so closing inside the loop is fine.
    for (QMdiSubWindow* sub : frame_->mdiArea()->subWindowList()) {
      static_cast<CChildFrame*>(sub)->view()->document()->setModified(false);
      sub->close();
    }
  }
}

TEST_F(DemoWindows, ExitThenCancelKeepsTheEngine) {
  StartEngine();
  frame_->show();
  frame_->NewDocument();
  QTest::keyClicks(frame_->ActiveView(), "unsaved");
  frame_->modeCombo()->setCurrentIndex(1);
  // setCurrentIndex doesn't emit activated, which Qt reserves for a user's choice, so the signal
  // is sent by hand to imitate one.
  emit frame_->modeCombo()->activated(1);
  // Taken after the mode was chosen, so the comparison after Cancel shows that this very engine
  // object survived.
  ITTSCentralA* engine = demo_.GetTTSCentral();
  ASSERT_NE(engine, nullptr);
  answers_ = {QMessageBox::Cancel};
  frame_->Execute(kCmdAppExit);
  EXPECT_EQ(asked_.size(), 1);
  EXPECT_TRUE(frame_->isVisible());
  EXPECT_EQ(demo_.GetTTSCentral(), engine);
  EXPECT_EQ(frame_->modeCombo()->currentIndex(), 1);
  EXPECT_TRUE(Enabled(kCmdPlay));
  // The mode is stored only when the exit goes through; a cancelled exit must leave no ModeID
  // behind.
  EXPECT_EQ(GetValue(kDemoKey, "ModeID"), "<none>");

  answers_ = {QMessageBox::No};
  frame_->Execute(kCmdAppExit);
  EXPECT_FALSE(frame_->isVisible());
  EXPECT_EQ(demo_.GetTTSCentral(), nullptr);
  // Combo index 1 was chosen above, so the stored value is the ID of the fake's modes[1].
  EXPECT_EQ(GetValue(kDemoKey, "ModeID"), ModeIdFormat(speech_.script.modes[1].gModeID));
}

// ---- menus, keys, bars ----

TEST_F(DemoWindows, MenusFollowTheActiveWindow) {
  const QStringList menu128 = {"&File", "&View", "&Speak", "&ParloraTour"};
  const QStringList menu129 = {"&File", "&Edit", "&Settings", "S&peak", "&ParloraTour", "&Window"};
  EXPECT_EQ(frame_->shownMenu(), 128);
  EXPECT_EQ(MenuTitles(), menu128);
  frame_->NewDocument();
  EXPECT_EQ(MenuTitles(), menu129);
  frame_->NewDocument();
  // Menu 128 returns only when the last window is gone, hence the two documents opened before
  // this.
  frame_->mdiArea()->closeAllSubWindows();
  EXPECT_EQ(MenuTitles(), menu128);

  // The items of menu 129's File menu, as the menu shows them.
  frame_->NewDocument();
  QStringList items;
  // Hidden actions are skipped so the list matches what a user sees. shortcut() gives just the
  // first key of an action, so any further keys don't appear here.
  for (QAction* a : frame_->menuBar()->actions().front()->menu()->actions()) {
    if (a->isSeparator()) {
      items.append("-");
    } else if (a->isVisible()) {
      items.append(a->text() + (a->shortcut().isEmpty() ? "" : " " + a->shortcut().toString()));
    }
  }
  EXPECT_EQ(items,
            QStringList({"&New Ctrl+N", "&Open... Ctrl+O", "&Close", "&Save Ctrl+S", "Save &As...", "-",
                         "&Print... Ctrl+P", "Print Pre&view", "P&rint Setup...", "-", "Recent File", "-", "E&xit"}));
}

TEST_F(DemoWindows, AcceleratorsToolbarAndPrompts) {
  for (const Accelerator& a : Accelerators128()) {
    QAction* action = frame_->action(a.id);
    ASSERT_NE(action, nullptr) << a.keys;
    // An action may carry several keys, so each accelerator is looked for among all of them.
    EXPECT_TRUE(action->shortcuts().contains(QKeySequence(QString::fromLatin1(a.keys)))) << a.keys;
  }
  // Keys no handler takes do nothing.
  frame_->NewDocument();
  QTest::keyClicks(frame_->ActiveView(), "abc");
  // Execute() returns true for these commands although they change nothing; the text, window count
  // and messages below confirm that.
  for (uint32_t id : {kCmdModeSelect, kCmdNextPane, kCmdPrevPane}) EXPECT_TRUE(frame_->Execute(id));
  EXPECT_EQ(frame_->ActiveText(), u"abc");
  EXPECT_EQ(frame_->mdiArea()->subWindowList().size(), 1);
  EXPECT_TRUE(messages_.isEmpty());

  auto* toolbar = frame_->findChild<QToolBar*>("toolbar");
  ASSERT_NE(toolbar, nullptr);
  QStringList tips;
  for (QAction* a : toolbar->actions()) {
    if (a->isSeparator()) {
      tips.append("-");
      continue;
    }
    // A toolbar button whose image failed to load would give a null pixmap here.
    EXPECT_FALSE(a->icon().pixmap(16, 15).isNull()) << a->toolTip().toStdString();
    tips.append(a->toolTip());
  }
  EXPECT_EQ(tips, QStringList({"New", "Open", "Save", "-", "Print", "-", "Play (F2)", "Pause/Resume (F4)", "Stop (F3)",
                               "-", "Speech Properties (Alt+Enter)", "Edit Lexicon (Ctrl+L)", "-", "About"}));
  EXPECT_EQ(frame_->action(kCmdPlay)->statusTip(), "Play all or selected text in document");
  EXPECT_EQ(frame_->idlePane()->text(), "Open a document or select a demo. For Help, press F1");
  // Offscreen there is no keyboard state to show.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(frame_->lockPane(i)->text(), "");

  // F1: no help file; the dialog bar's prompt.
  EXPECT_TRUE(frame_->Execute(kCmdHelp));
  EXPECT_EQ(messages_, QStringList{"No help file is installed for this program."});
  EXPECT_EQ(frame_->modeCombo()->statusTip(), "Select speech engine mode");
}

TEST_F(DemoWindows, KeysOfTheTableWorkInTheTextView) {
  StartEngine();
  frame_->show();
  frame_->activateWindow();
  // Shortcuts work only in an active window, so the test waits for activation before sending keys.
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
  frame_->NewDocument();
  CTextView* view = frame_->ActiveView();
  view->setFocus();
  QTest::keyClicks(view, "abc");
  struct Step {
    QKeySequence keys;
    const char* text;
    const char* clipboard;
  };
  // The steps build on each other: select all, copy, cut to an empty text, paste "abc" back, undo
  // that paste, paste again, undo again. Reordering them changes the expected text and clipboard
  // of those that follow.
  const Step steps[] = {
      {QKeySequence("Ctrl+A"), "abc", ""},        {QKeySequence("Ctrl+Ins"), "abc", "abc"},
      {QKeySequence("Shift+Del"), "", "abc"},     {QKeySequence("Shift+Ins"), "abc", "abc"},
      {QKeySequence("Alt+Backspace"), "", "abc"}, {QKeySequence("Ctrl+V"), "abc", "abc"},
      {QKeySequence("Ctrl+Z"), "", "abc"},
  };
  // The clipboard outlives a single test, and the first step expects it to be empty.
  QGuiApplication::clipboard()->clear();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.keys.toString().toStdString());
    QTest::keySequence(view, s.keys);
    EXPECT_EQ(view->toPlainText(), s.text);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), s.clipboard);
  }
  view->setPlainText("Say it");
  QTest::keyClick(view, Qt::Key_F2);
  ASSERT_EQ(speech_.texts().size(), 1u);
  EXPECT_EQ(speech_.texts()[0].bytes, "Say it");
  QTest::keyClick(view, Qt::Key_F4);
  EXPECT_TRUE(frame_->speech().paused());
  QTest::keyClick(view, Qt::Key_F3);
  EXPECT_TRUE(frame_->speech().idle());
  // Shift+F1: What's This mode.
  QTest::keyClick(view, Qt::Key_F1, Qt::ShiftModifier);
  EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
  // What's This mode belongs to the whole application and would swallow clicks in later tests.
  QWhatsThis::leaveWhatsThisMode();
}

TEST_F(DemoWindows, DroppedFilesOpen) {
  const QString a = Write("dropped.txt", "dropped text");
  frame_->show();
  frame_->NewDocument();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(a)});
  // The viewport is tried as well as the frame because a text edit handles drops itself and could
  // insert the path as text instead of opening the file. Both pointers are taken before the loop,
  // so the first target belongs to the empty new document.
  for (QWidget* target :
       {static_cast<QWidget*>(frame_->ActiveView()->viewport()), static_cast<QWidget*>(frame_.get())}) {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_EQ(frame_->ActiveText(), u"dropped text");
    // Dropped again, the open document comes to the front.
    frame_->mdiArea()->setActiveSubWindow(frame_->mdiArea()->subWindowList().front());
  }
  // One new document and one dropped file: the second drop must not open the file again.
  EXPECT_EQ(frame_->mdiArea()->subWindowList().size(), 2);
}

TEST_F(DemoWindows, RecentFilesAreTheNewestFourInTheUserStore) {
  QStringList paths;
  for (const char* name : {"r1.txt", "r2.txt", "r3.txt", "r4.txt", "r5.txt"}) {
    paths.append(Write(name, name));
    ASSERT_NE(frame_->OpenDocument(paths.back()), nullptr);
  }
  const std::string list = std::string(kDemoKey) + "\\Recent File List";
  // Newest first: of five files opened in order, r5 becomes File1, r2 becomes File4, and r1 falls
  // off.
  EXPECT_EQ(GetValue(list.c_str(), "File1"), paths[4].toStdString());
  EXPECT_EQ(GetValue(list.c_str(), "File4"), paths[1].toStdString());
  EXPECT_EQ(GetValue(list.c_str(), "File5"), "<none>");
  EXPECT_EQ(frame_->action(kCmdRecentFile)->text(), "&1 r5.txt");

  // A second frame reads its list back from the store, which shows that the entries were saved and
  // not just kept in memory.
  CMainFrame other(demo_, ui_);
  EXPECT_EQ(other.recentFiles().files(), QStringList({paths[4], paths[3], paths[2], paths[1]}));
  // A recent file that no longer opens leaves the list.
  QFile::remove(paths[3]);
  // Entry 1, counted from zero, is paths[3], the file just removed. The check accepts either a
  // false result or no open view, and the next line requires that only this entry is gone.
  EXPECT_FALSE(other.Execute(kCmdRecentFile + 1) && other.ActiveView() != nullptr);
  EXPECT_EQ(other.recentFiles().files(), QStringList({paths[4], paths[2], paths[1]}));
}

// ---- speech ----

TEST_F(DemoWindows, CommandStateOfPlayStopPause) {
  struct Row {
    const char* state;
    bool play, stop, pause, checked;
  };
  // Refreshes the commands itself before reading them, so each row reflects the state at that
  // moment and not an earlier update.
  auto state = [&](const Row& row) {
    SCOPED_TRACE(row.state);
    frame_->UpdateCommands();
    EXPECT_EQ(Enabled(kCmdPlay), row.play);
    EXPECT_EQ(Enabled(kCmdStop), row.stop);
    EXPECT_EQ(Enabled(kCmdPause), row.pause);
    EXPECT_EQ(frame_->action(kCmdPause)->isChecked(), row.checked);
  };
  state({"no engine, no view", false, false, false, false});
  frame_->NewDocument();
  frame_->ActiveView()->setPlainText("Hello");
  state({"no engine, a view", false, false, false, false});
  StartEngine();
  state({"engine, a view, idle", true, false, false, false});
  ASSERT_TRUE(frame_->Execute(kCmdPlay));
  // Stop and Pause are enabled as soon as the text is sent, before the engine reports AudioStart.
  state({"playing", false, true, true, false});
  speech_.NotifyStart();
  Run();
  state({"playing after AudioStart", false, true, true, false});
  ASSERT_TRUE(frame_->Execute(kCmdPause));
  state({"paused", false, true, true, true});
  speech_.NotifyStop();
  Run();
  state({"paused after AudioStop", false, true, true, true});
  ASSERT_TRUE(frame_->Execute(kCmdPause));
  // AudioStop arrived during the pause, so after resuming, Stop stays disabled until the next
  // AudioStart, while Pause remains available.
  state({"resumed, before AudioStart", false, false, true, false});
  speech_.NotifyStart();
  Run();
  state({"resumed", false, true, true, false});
  ASSERT_TRUE(frame_->Execute(kCmdStop));
  state({"stopped", true, false, false, false});
  frame_->mdiArea()->closeAllSubWindows();
  state({"engine, no view", false, false, false, false});
  // The full call sequence, one TextData for the whole run, shows that pausing and resuming don't
  // send the text again. Closing the windows after Stop adds no call.
  EXPECT_EQ(LogText(), "TextData m1; AudioPause m1; ModeGet m1; AudioResume m1; AudioReset m1; ");
}

TEST_F(DemoWindows, PlaySpeaksTheSelectionOrTheWholeText) {
  StartEngine();
  struct Case {
    const char* text;
    int start, end;
    bool tagged;
    const char* spoken;  // null: nothing
    DWORD flags;
  };
  // Positions 6 to 10 of "Speak this part" cover "this". Equal start and end mean no selection, so
  // the whole text is spoken, even with the caret at 3. The tagged box changes the flags from 0 to
  // 1 and leaves the text as it is, and an empty document sends nothing.
  const Case cases[] = {
      {"Speak this part", 6, 10, false, "this", 0},
      {"Speak all of it", 3, 3, false, "Speak all of it", 0},
      {"\\Vol=20\\ tagged", 0, 0, true, "\\Vol=20\\ tagged", 1},
      {"", 0, 0, false, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    frame_->NewDocument();
    frame_->ActiveView()->setPlainText(QString::fromLatin1(c.text));
    Select(c.start, c.end);
    // The box keeps its state from one case to the next and click() toggles it, so it is clicked
    // only when it differs.
    if (frame_->taggedBox()->isChecked() != c.tagged) frame_->taggedBox()->click();
    const size_t before = speech_.texts().size();
    ASSERT_TRUE(frame_->Execute(kCmdPlay));
    if (c.spoken == nullptr) {
      EXPECT_EQ(speech_.texts().size(), before);
      EXPECT_TRUE(Enabled(kCmdPlay));
      continue;
    }
    ASSERT_EQ(speech_.texts().size(), before + 1);
    EXPECT_EQ(speech_.texts().back().bytes, c.spoken);
    EXPECT_EQ(speech_.texts().back().flags, c.flags);
    // Returns to idle, since Play is disabled while speaking and the next case needs it.
    frame_->Execute(kCmdStop);
  }
  // A refused text (a device that fails as speech starts): no message box,
  // still idle, Play enabled.
  speech_.script.engine["TextData"] = E_FAIL;
  frame_->ActiveView()->setPlainText("refused");
  ASSERT_TRUE(frame_->Execute(kCmdPlay));
  EXPECT_TRUE(frame_->speech().idle());
  EXPECT_TRUE(Enabled(kCmdPlay));
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(DemoWindows, TheModeComboActsOnlyOnTheUsersChoice) {
  StartEngine();
  EXPECT_EQ(frame_->modeCombo()->count(), 3);
  EXPECT_EQ(frame_->modeCombo()->itemText(2), "m3");
  // Selected by the program: no mode is selected.
  frame_->modeCombo()->setCurrentIndex(2);
  // Sets the combo back from 2 to 0 by asking the engine for its current mode, m1; the log shows
  // that query and no selection.
  frame_->speech().UpdateModeCombo();
  EXPECT_EQ(LogText(), "ModeGet m1; ");
  EXPECT_EQ(frame_->modeCombo()->currentIndex(), 0);
  speech_.clearLog();

  // Chosen while speaking: the audio is reset, the mode selected, idle.
  frame_->NewDocument();
  frame_->ActiveView()->setPlainText("Hello");
  frame_->Execute(kCmdPlay);
  speech_.NotifyStart();
  Run();
  speech_.clearLog();
  frame_->modeCombo()->setCurrentIndex(2);
  emit frame_->modeCombo()->activated(2);
  const std::string log = LogText();
  // rfind with position 0 tests for a prefix: the reset of m1 has to be the first call, ahead of
  // the selection of m3.
  EXPECT_EQ(log.rfind("AudioReset m1; ", 0), 0u) << log;
  EXPECT_NE(log.find("EnumSelect m3"), std::string::npos) << log;
  EXPECT_TRUE(frame_->speech().idle());
  EXPECT_TRUE(Enabled(kCmdPlay));
}

TEST_F(DemoWindows, TheDestroyedFrameStopsSpeechAndLeavesTheSink) {
  StartEngine();
  frame_->NewDocument();
  frame_->ActiveView()->setPlainText("Hello");
  frame_->Execute(kCmdPlay);
  speech_.clearLog();
  // Destroyed in the middle of speaking, the frame must stop the audio itself.
  frame_.reset();
  EXPECT_EQ(LogText(), "AudioReset m1; ");
  ASSERT_NE(demo_.sink(), nullptr);
  // The sink belongs to demo_ and outlives the frame, so a late notification has to be refused
  // with E_FAIL rather than reach a deleted frame.
  EXPECT_EQ(demo_.sink()->AudioStart(0), E_FAIL);
}

TEST_F(DemoWindows, TourCommandsOpenTheHelpDialogs) {
  struct Case {
    uint32_t id;
    const char* type;
  };
  const Case cases[] = {
      {kCmdEngineObject, "CTTSApplicationsDlg"},   {kCmdSpeechClipboard, "CTTSApplicationsDlg"},
      {kCmdOleInterfaces, "COleInterfacesDlg"},    {kCmdControlTags, "CControlTagsDlg"},
      {kCmdSpeechOptions, "CSpeechPropertiesDlg"}, {kCmdAppAbout, "CDemoAboutDlg"},
  };
  // Speech Options stops speech before its dialog opens.
  StartEngine();
  frame_->NewDocument();
  frame_->ActiveView()->setPlainText("Hello");
  frame_->Execute(kCmdPlay);
  speech_.clearLog();
  for (const Case& c : cases) {
    QString shown;
    QString name;
    // Execute() blocks while a dialog is open, so the check is queued beforehand and runs inside
    // the dialog's own event loop. It closes the dialog to let Execute() return, which also keeps
    // the captured local references valid. If no dialog is up, shown stays empty and the check
    // below fails.
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr) return;
      // name() may return a mangled form of the class name, so the expected type is searched for
      // within it.
      shown = QString::fromLatin1(typeid(*modal).name());
      if (auto* label = modal->findChild<QLabel*>(kHelpName)) name = label->text();
      if (auto* label = modal->findChild<QLabel*>(kAboutTitle)) {
        name = label->text();
        EXPECT_TRUE(label->font().bold());
      }
      modal->close();
    });
    ASSERT_TRUE(frame_->Execute(c.id));
    EXPECT_TRUE(shown.contains(c.type)) << c.type << " " << shown.toStdString();
    // Two commands open the same dialog class, so the type can't tell them apart and the label's
    // text is compared as well.
    if (c.id == kCmdSpeechClipboard) {
      EXPECT_EQ(name, "Text-to-Speech Clipboard Applet");
    }
    if (c.id == kCmdAppAbout) {
      EXPECT_EQ(name, "Parlora 470");
    }
  }
  // Speech Options is the fifth case. The reset being the first log entry means that the dialogs
  // before it made no engine call and that it stopped speech before anything else.
  EXPECT_EQ(speech_.log().front(), "AudioReset m1");
  EXPECT_TRUE(frame_->speech().idle());
}

}  // namespace
