// End to end: the Speech Properties dialog on the demo's engine half with
// the built engine library registered in a scratch store (the American
// English voice), its audio sent to a WAV file: the sliders change what the
// engine reports.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QTabBar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "demo/demoengine.h"
#include "demo/speechprops.h"
#include "demo_noframe.h"
#include "engine_fixture.h"
#include "offscreen_app.h"
#include "registry/registry.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

namespace fs = std::filesystem;

QApplication* App() { return OffscreenApp("apps_props_engine_tests"); }

class SpeechPropsEngine : public EngineStoreTest {
 protected:
  void SetUp() override {
    App();
    EngineStoreTest::SetUp();
  }
};

DWORD EngineRate(ITTSCentralA* engine) {
  ITTSPrlAttributes2A* attributes = nullptr;
  if (FAILED(engine->QueryInterface(IID_ITTSPrlAttributes2A, reinterpret_cast<void**>(&attributes)))) return ~0u;
  DWORD rate = ~0u;
  if (FAILED(attributes->AttributeGet(1, &rate))) rate = ~0u;
  attributes->Release();
  return rate;
}

TEST_F(SpeechPropsEngine, MovingTheRateSliderChangesTheEnginesRate) {
  WavComHost host(root_ + "/out.wav");
  NoFrame frame(/*messagesFail=*/true);
  CDemoApp app(host);
  {
    CFrameSpeech speech(app, frame);
    ASSERT_TRUE(app.StartEngine());
    ITTSCentralA* engine = app.GetTTSCentral();
    ASSERT_NE(engine, nullptr);
    const DWORD before = EngineRate(engine);
    ASSERT_LE(before, 100u);
    {
      CSpeechPropertiesDlg dialog(engine, {[&speech] { speech.OnStop(); }, {}, {}}, nullptr);
      dialog.show();
      ASSERT_TRUE(dialog.hasAttributes());
      dialog.findChild<QTabBar*>(QString::fromLatin1(kPropTabs))->setCurrentIndex(1);
      auto* slider = dialog.findChild<QSlider*>(QString::fromLatin1(kPropSlider));
      auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(kPropValue));
      EXPECT_EQ(static_cast<DWORD>(slider->value()), before);
      const DWORD target = before >= 50 ? before - 30 : before + 30;
      slider->setSliderDown(true);
      slider->setSliderPosition(static_cast<int>(target));
      slider->setSliderDown(false);
      EXPECT_EQ(EngineRate(engine), target);
      EXPECT_EQ(label->text(), QString::number(target));
      slider->triggerAction(QAbstractSlider::SliderToMaximum);
      EXPECT_EQ(EngineRate(engine), 100u);
      slider->triggerAction(QAbstractSlider::SliderPageStepSub);
      EXPECT_EQ(EngineRate(engine), 90u);
    }
    // The rate stays with the engine after the dialog has gone.
    EXPECT_EQ(EngineRate(engine), 90u);
  }
  app.ExitInstance();
}

}  // namespace
