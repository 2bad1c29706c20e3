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
#include "registry/registry.h"
#include "speech/audiodest.h"

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

namespace fs = std::filesystem;

QApplication* App() {
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "apps_props_engine_tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return app;
}

// The real runtime, with the audio destination sent to a WAV file.
class WavComHost : public ComHost {
 public:
  explicit WavComHost(std::string path) : path_(std::move(path)) {}
  HRESULT Create(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** object) override {
    const HRESULT hr = ComHost::Create(clsid, outer, context, iid, object);
    if (SUCCEEDED(hr) && clsid == CLSID_MMAudioDest) {
      void* setup = nullptr;
      auto* unknown = static_cast<IUnknown*>(*object);
      if (SUCCEEDED(unknown->QueryInterface(IID_IAudioPrlSetup, &setup))) {
        static_cast<IAudioPrlSetup*>(setup)->OutputToFile(path_.c_str(), FALSE);
        static_cast<IAudioPrlSetup*>(setup)->Release();
      }
    }
    return hr;
  }

 private:
  std::string path_;
};

class NoFrame : public IDemoFrame {
 public:
  void ComboReset() override {}
  void ComboAdd(const std::string&) override {}
  void ComboSelect(int) override {}
  int ComboSelection() const override { return 0; }
  bool HasActiveText() const override { return false; }
  std::u16string ActiveText() const override { return {}; }
  void ActiveSelection(int32_t* s, int32_t* e) const override { *s = *e = 0; }
  bool TaggedText() const override { return false; }
  void MessageBox(const std::string& text) override { ADD_FAILURE() << text; }
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}
  void* DialogParent() override { return nullptr; }
};

class SpeechPropsEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    char pattern[] = "/tmp/prl-propsengine-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    setenv("PRL470_MACHINE_REG", (root_ + "/machine.reg").c_str(), 1);
    setenv("PRL470_USER_REG", (root_ + "/user.reg").c_str(), 1);
    std::ifstream in(PRL_ENUS_REG, std::ios::binary);
    const std::string reg(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(RegImportText(reg, "en-us.reg"), 0) << RegGetLastErrorText();
    std::string escaped;
    for (char c : fs::path(PRL_ENUS_LANG).parent_path().string() + "/") {
      escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    ASSERT_EQ(
        RegImportText("REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Kestrel-Parlora AB\\Parlora 470]\n\"LanguageDir\"=\"" +
                          escaped + "\"\n",
                      "dir"),
        0)
        << RegGetLastErrorText();
    const std::string command = std::string(PRL_REGSVR) + " register " + PRL_ENGINE_LIBRARY + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  void TearDown() override {
    CoFreeUnusedLibraries();
    unsetenv("PRL470_MACHINE_REG");
    unsetenv("PRL470_USER_REG");
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  std::string root_;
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
  NoFrame frame;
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
