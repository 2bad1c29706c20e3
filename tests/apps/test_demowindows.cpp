// The demo editor's frame, documents and views on Qt's offscreen platform.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>

#include "demo/textdoc.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

QApplication* App() {
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "apps_demo_qt_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return app;
}

class DemoWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    ASSERT_TRUE(dir_.isValid());
  }
  QString Write(const char* name, const QByteArray& bytes) {
    const QString path = dir_.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QApplication* app_ = App();  // before any widget
  QTemporaryDir dir_;
  QStringList messages_;
  CMainFrame frame_{[this](QWidget*, const QString& text) { messages_.append(text); }};
};

TEST(DemoText, BytesDecodeAsUtf8ElseWindows1252) {
  struct Case {
    QByteArray bytes;
    QString text;
  };
  const Case cases[] = {
      {QByteArray("plain\r\nlines"), QStringLiteral("plain\r\nlines")},
      {QByteArray("bl\xC3\xA5"), QStringLiteral("bl\u00E5")},
      {QByteArray("bl\xE5 \x80 \x96"), QStringLiteral("bl\u00E5 \u20AC \u2013")},
      {QByteArray("\xC3", 1), QStringLiteral("\u00C3")},
      {QByteArray("a\0b", 3), QString(QStringLiteral("a%1b")).arg(QChar(0))},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeDocumentBytes(c.bytes), c.text) << c.bytes.toHex().constData();
}

TEST_F(DemoWindows, OpensFilesIntoWindowsAndNamesTheActiveOne) {
  EXPECT_EQ(frame_.windowTitle(), "Parlora 470 Speech Application");
  EXPECT_FALSE(frame_.HasActiveText());
  const QString path = Write("story.txt", "Hej med dig\xE6");
  ASSERT_NE(frame_.OpenDocument(path), nullptr);
  EXPECT_EQ(frame_.windowTitle(), "Parlora 470 Speech Application - story.txt");
  EXPECT_TRUE(frame_.HasActiveText());
  EXPECT_EQ(frame_.ActiveText(), u"Hej med dig\u00E6");
  CTextView* view = frame_.ActiveView();
  EXPECT_EQ(view->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_TRUE(messages_.isEmpty());

  EXPECT_EQ(frame_.OpenDocument(dir_.filePath("missing.txt")), nullptr);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains("missing.txt"));
  EXPECT_EQ(frame_.mdiArea()->subWindowList().size(), 1);
  EXPECT_EQ(frame_.ActiveText(), u"Hej med dig\u00E6");
}

TEST_F(DemoWindows, SecondWindowEditsTheSameDocument) {
  ASSERT_NE(frame_.OpenDocument(Write("a.txt", "one")), nullptr);
  CTextView* first = frame_.ActiveView();
  CChildFrame* second = frame_.NewWindow();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(frame_.ActiveView(), second->view());
  second->view()->moveCursor(QTextCursor::End);
  QTest::keyClicks(second->view(), " two");
  EXPECT_EQ(first->toPlainText(), "one two");
  EXPECT_TRUE(first->document()->isModified());
}

TEST_F(DemoWindows, FrameAnswersTheEngineHalf) {
  frame_.NewDocument();
  EXPECT_EQ(frame_.ActiveText(), u"");
  CTextView* view = frame_.ActiveView();
  view->setPlainText(QStringLiteral("Speak this part"));
  QTextCursor cursor = view->textCursor();
  cursor.setPosition(6);
  cursor.setPosition(10, QTextCursor::KeepAnchor);
  view->setTextCursor(cursor);
  int32_t start = -1, end = -1;
  frame_.ActiveSelection(&start, &end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 10);

  frame_.ComboReset();
  frame_.ComboAdd("Mary");
  frame_.ComboAdd("Bj\xF8rn");
  frame_.ComboSelect(1);
  EXPECT_EQ(frame_.ComboSelection(), 1);
  EXPECT_EQ(frame_.modeCombo()->itemText(1), QStringLiteral("Bj\u00F8rn"));
  EXPECT_FALSE(frame_.modeCombo()->isEditable());
  EXPECT_FALSE(frame_.TaggedText());
  frame_.findChild<QCheckBox*>()->click();
  EXPECT_TRUE(frame_.TaggedText());
  frame_.MessageBox("No voice.");
  EXPECT_EQ(messages_, QStringList{"No voice."});
}

}  // namespace
