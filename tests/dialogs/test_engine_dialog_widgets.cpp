// The properties dialog on the offscreen platform over a real engine object
// speaking to the fake destination.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "ccore.h"
#include "engine_speak_fixture.h"
#include "enginedlg.h"
#include "propsdlg.h"
#include "qt_helpers.h"
#include "qtui.h"

// LeakSanitizer finds this function by its name. Memory that fontconfig still holds at exit would
// otherwise fail the run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace engine_test {
namespace {

template <class T = QWidget>
T* Ctl(QWidget* dialog, int id) {
  return dialog->findChild<T*>(QString("ctl%1").arg(id));
}

class EngineDialogWidgets : public EngineSpeak {
 protected:
  void SetUp() override {
    // The application object has to exist before the test body builds its first widget.
    TestApp();
    EngineSpeak::SetUp();
    ASSERT_EQ(Select(1), S_OK);
  }
};

TEST_F(EngineDialogWidgets, PropertiesOverTheRealEngine) {
  QWidget root;
  CQtDialogUi ui(&root);
  CEngineDialogHost host(*Engine());
  CPropertiesDlg dialog(&host, &ui, nullptr, nullptr);
  WhenModal([&](QWidget* w) {
    auto* modes = Ctl<QComboBox>(w, 1019);
    EXPECT_EQ(modes->count(), 3);
    // The expected name is looked up through the host from the engine's own mode index, so the
    // check does not depend on the fixture's voice names.
    std::string current;
    host.ModeName(Engine()->GetModeIndex(), &current);
    EXPECT_EQ(modes->currentText().toStdString(), current);

    auto* pitch = Ctl<QSlider>(w, 1010);
    EXPECT_EQ(pitch->value(), Engine()->Core()->GetAttribute(10));
    // The slider writes through to the engine at once: attribute 10 is already 100 while the
    // dialog is still open.
    pitch->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(Engine()->Core()->GetAttribute(10), 100);
    EXPECT_EQ(Ctl<QLabel>(w, 1007)->text(), "100");

    // A sample said while the dialog is open reaches the destination.
    QTest::keyClicks(Ctl<QLineEdit>(w, 1028), "Hello there.");
    Ctl<QPushButton>(w, 1016)->click();
    // The click only starts the speech, so the fake destination is played until it has captured
    // something, all inside the modal loop.
    EXPECT_TRUE(PlayUntil([&] { return !fake_->Captured().empty(); }));
    Ctl<QPushButton>(w, 1)->click();
  });
  EXPECT_EQ(dialog.DoModal(), 1);
}

}  // namespace
}  // namespace engine_test
