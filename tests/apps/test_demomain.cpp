// The demo editor's start and end on the speech fakes: the command line,
// start failures, printing, and the automation class in process.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "apps_fixture.h"
#include "demo/automation.h"
#include "demo/demomain.h"
#include "offscreen_app.h"
#include "qt_files.h"

using namespace demo;

// GoogleTest finds PrintTo through the argument's namespace. Qt's types are in the global one
// here, so these overloads stay outside the unnamed namespace; inside it, failures would not print
// readable text.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
void PrintTo(const QStringList& list, std::ostream* os) { *os << '[' << list.join("|").toStdString() << ']'; }

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libcups.so\n"; }

namespace {

QApplication* App() { return OffscreenApp("apps_demo_main_tests"); }

class DemoMainTest : public AppsTest {
 protected:
  DemoMainTest() {
    // Collects the messages instead of showing a box, which would block the test until someone
    // closed it.
    options_.ui.message = [this](QWidget*, const QString& text) { messages_.append(text); };
    // Kept short, as a test in which no client connects has to wait for the whole period.
    options_.automationGraceMs = 100;
  }
  QString Write(const char* name, const QByteArray& bytes) { return WriteFile(dir_q_, name, bytes); }
  // Ends the event loop as soon as it runs.
  static void CloseAtOnce(CMainFrame& frame) {
    // quit() has no effect before the loop runs, so both calls are left to a timer. With the frame
    // as context the timer does nothing if the frame is destroyed first.
    QTimer::singleShot(0, &frame, [&frame] {
      frame.close();
      QCoreApplication::quit();
    });
  }

  QApplication* app_ = App();
  QTemporaryDir dir_q_;
  QStringList messages_;
  DemoOptions options_;
};

TEST(DemoCommandLine, Parses) {
  using Mode = DemoCommand::Mode;
  struct Case {
    QStringList args;
    Mode mode;
    QStringList files;
    QString printer;
    bool ok;
  };
  // "--" ends the options, so "-odd.txt" is taken as a file. "--print-to" takes its first argument
  // as the printer and the rest as files, so "--print-to Office" alone is an error for want of a
  // file. The two automation spellings give the same mode.
  const Case cases[] = {
      {{}, Mode::Edit, {}, "", true},
      {{"a.txt", "b.txt"}, Mode::Edit, {"a.txt", "b.txt"}, "", true},
      {{"--", "-odd.txt"}, Mode::Edit, {"-odd.txt"}, "", true},
      {{"--print", "a.txt"}, Mode::Print, {"a.txt"}, "", true},
      {{"--print-to", "Office", "a.txt", "b.txt"}, Mode::PrintTo, {"a.txt", "b.txt"}, "Office", true},
      {{"--automation"}, Mode::Automation, {}, "", true},
      {{"--embedding"}, Mode::Automation, {}, "", true},
      {{"--print"}, Mode::Print, {}, "", false},
      {{"--print-to", "Office"}, Mode::PrintTo, {}, "Office", false},
      {{"--print-to"}, Mode::PrintTo, {}, "", false},
      {{"--automation", "a.txt"}, Mode::Automation, {}, "", false},
      {{"--bogus"}, Mode::Edit, {}, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const DemoCommand command = ParseDemoCommand(c.args);
    EXPECT_EQ(command.error.isEmpty(), c.ok) << command.error.toStdString();
    EXPECT_EQ(command.mode, c.mode);
    // Mode and printer are compared after an error too, but the file list counts only for a valid
    // command line.
    if (c.ok) {
      EXPECT_EQ(command.files, c.files);
    }
    EXPECT_EQ(command.printer, c.printer);
  }
}

TEST_F(DemoMainTest, StartsWithTheFilesAndTheEngine) {
  const QString path = Write("story.txt", "Once upon a time");
  QString text;
  int modes = -1;
  bool visible = false;
  // The values are copied out here, because the frame does not outlive DemoMain and the checks
  // come after it returns.
  options_.started = [&](CMainFrame& frame, CDemoAutomation&) {
    text = QString::fromStdU16String(frame.ActiveText());
    modes = frame.modeCombo()->count();
    visible = frame.isVisible();
    CloseAtOnce(frame);
  };
  EXPECT_EQ(DemoMain(speech_, {path}, options_), 0);
  EXPECT_EQ(text, "Once upon a time");
  EXPECT_EQ(modes, 3);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(messages_.isEmpty());
  // A normal end stores the mode in use, here the first one, since no ID had been saved before.
  EXPECT_EQ(GetValue(kDemoKey, "ModeID"), ModeIdFormat(speech_.script.modes[0].gModeID));
  EXPECT_EQ(speech_.live(), 0);
}

TEST_F(DemoMainTest, StartFailuresSayWhyAndEndWithOne) {
  struct Case {
    const char* name;
    std::function<void(FakeSpeechScript&)> script;
    const char* message;
  };
  const Case cases[] = {
      {"no COM", [](FakeSpeechScript& s) { s.comInit = E_FAIL; }, DemoString(kStrOleInitFailed)},
      {"no mode", [](FakeSpeechScript& s) { s.find = E_FAIL; }, kEngineStartFailed},
      {"no enumerator", [](FakeSpeechScript& s) { s.createFails = {"ITTSFindA"}; }, kEngineStartFailed},
      {"no audio destination", [](FakeSpeechScript& s) { s.createFails = {"audio"}; }, kEngineStartFailed},
  };
  // DemoMain runs once for each row in the same process, so a failed start must release all it
  // took and leave no saved mode behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSpeech speech;
    speech.script.modes = speech_.script.modes;
    c.script(speech.script);
    messages_.clear();
    bool started = false;
    options_.started = [&](CMainFrame&, CDemoAutomation&) { started = true; };
    EXPECT_EQ(DemoMain(speech, {}, options_), 1);
    EXPECT_FALSE(started);
    // Comparing the whole list also shows that the user is told once and not again by a caller
    // further up.
    EXPECT_EQ(messages_, QStringList{QString::fromLatin1(c.message)});
    EXPECT_EQ(speech.live(), 0);
    EXPECT_EQ(GetValue(kDemoKey, "ModeID"), "<none>");
  }
}

TEST_F(DemoMainTest, AutomationRunsHiddenWithoutEngineAndEndsUnused) {
  // These start with the opposite of the expected values, so the test fails if the started
  // callback is never called.
  bool hidden = false;
  bool playable = true;
  int modes = -1;
  options_.started = [&](CMainFrame& frame, CDemoAutomation& automation) {
    hidden = !frame.isVisible();
    // The state of the actions is refreshed by hand before it is read. Play must be off, as there
    // is no engine in this mode.
    frame.UpdateCommands();
    playable = frame.action(kCmdPlay)->isEnabled();
    modes = frame.modeCombo()->count();
    EXPECT_TRUE(automation.registered());
  };
  // Nothing reaches it: it ends after the grace period.
  EXPECT_EQ(DemoMain(speech_, {"--automation"}, options_), 0);
  EXPECT_TRUE(hidden);
  EXPECT_FALSE(playable);
  EXPECT_EQ(modes, 0);
  // No object of any kind was created on the speech side.
  EXPECT_EQ(LogText().find("Create"), std::string::npos) << LogText();
  EXPECT_TRUE(messages_.isEmpty());
  // The class is gone with the program.
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  IUnknown* object = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_PrlDemoDocument, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&object)),
            REGDB_E_CLASSNOTREG);
  CoUninitialize();
}

TEST_F(DemoMainTest, AutomationDocumentsAnswerBothInterfacesAndTheLastReleaseEnds) {
  options_.automationGraceMs = 50;
  IUnknown* doc = nullptr;
  IUnknown* dispatch = nullptr;
  int locksWhileAlive = 0;
  bool released = false;
  options_.started = [&](CMainFrame&, CDemoAutomation& automation) {
    ASSERT_EQ(CoCreateInstance(CLSID_PrlDemoDocument, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&doc)),
              S_OK);
    // doc and dispatch are two references to one document, and each has to be released before the
    // document goes.
    EXPECT_EQ(doc->QueryInterface(IID_IPrlDemoDocument, reinterpret_cast<void**>(&dispatch)), S_OK);
    void* other = nullptr;
    EXPECT_EQ(doc->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    // A second document, released at once, must give its lock back. The count is therefore 1: one
    // for the living document, not one for each reference to it.
    IUnknown* second = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_PrlDemoDocument, nullptr, CLSCTX_LOCAL_SERVER, IID_IPrlDemoDocument,
                               reinterpret_cast<void**>(&second)),
              S_OK);
    second->Release();
    locksWhileAlive = automation.locks();
    // Past the grace period the document still holds the program.
    QTimer::singleShot(300, [&] {
      dispatch->Release();
      doc->Release();
      released = true;
    });
  };
  EXPECT_EQ(DemoMain(speech_, {"--embedding"}, options_), 0);
  EXPECT_TRUE(released);
  EXPECT_EQ(locksWhileAlive, 1);
}

TEST_F(DemoMainTest, PrintsFilesAndEnds) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext is missing";
  const QString a = Write("a.txt", "Speak the printed page");
  // The file holds the single byte E5 and the expected text has U+00E5, so this also checks how
  // the file's bytes are decoded.
  const QString b = Write("b.txt", "Anden side p\xE5 papir\r\n");
  QStringList pdfs;
  options_.preparePrinter = [&](QPrinter& printer) {
    // The number is taken before the name is appended, so the files are out0.pdf and out1.pdf. The
    // hook has to run once for each printed file.
    pdfs.append(dir_q_.filePath(QStringLiteral("out%1.pdf").arg(pdfs.size())));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfs.back());
  };
  bool started = false;
  options_.started = [&](CMainFrame&, CDemoAutomation&) { started = true; };
  EXPECT_EQ(DemoMain(speech_, {"--print", a, b}, options_), 0);
  EXPECT_FALSE(started);
  // ASSERT, because the loop below indexes both entries.
  ASSERT_EQ(pdfs.size(), 2);
  const char* expected[2] = {"Speak the printed page", "Anden side p\u00E5 papir"};
  for (int i = 0; i < 2; ++i) {
    QProcess text;
    // The "-" makes pdftotext write to standard output. waitForFinished also returns false when
    // the program could not be started.
    text.start(QStringLiteral("pdftotext"), {pdfs[i], QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QString::fromUtf8(expected[i])))
        << pdfs[i].toStdString();
  }
  // Printing must not touch the speech engine.
  EXPECT_EQ(LogText().find("Create"), std::string::npos) << LogText();

  // A file that cannot be read, a printer that does not exist.
  messages_.clear();
  EXPECT_EQ(DemoMain(speech_, {"--print", dir_q_.filePath("missing.txt")}, options_), 1);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].startsWith("Cannot open")) << messages_[0].toStdString();
  // Without the hook nothing redirects the output, and the printer name on the command line has to
  // be looked up.
  options_.preparePrinter = nullptr;
  messages_.clear();
  EXPECT_EQ(DemoMain(speech_, {"--print-to", "No Such Printer", a}, options_), 1);
  EXPECT_EQ(messages_, QStringList{"There is no printer named No Such Printer."});
}

}  // namespace
