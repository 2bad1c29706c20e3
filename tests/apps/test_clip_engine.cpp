// End to end: the applet's object with the built engine library registered
// in a scratch store (the American English voice as two modes), reached
// through the real text-to-speech enumerator, speaking into a WAV file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "clipboard/clipapplet.h"
#include "common/modeid.h"
#include "engine_fixture.h"
#include "loop/loop.h"
#include "registry/registry.h"
#include "wav/wav.h"

namespace {

namespace fs = std::filesystem;

class IconLog : public IAppletWindow {
 public:
  IconLog(CClipApplet& applet, std::vector<AppletIcon>* icons) : applet_(applet), icons_(icons) {}
  void UpdateIcon() override { icons_->push_back(applet_.TrayIcon()); }
  void Destroy() override {}

 private:
  CClipApplet& applet_;
  std::vector<AppletIcon>* icons_;
};

const GUID kSecondMode{0x5b3e7a30, 0x4c2d, 0x11d4, {0x9e, 0x21, 0x00, 0xa0, 0xc9, 0x3f, 0x6b, 0x10}};

class ClipEngine : public EngineStoreTest {
 protected:
  // The same voice once more as a second mode.
  void EditVoiceRegistry(std::string& reg) override {
    const std::string section = "[HKEY_LOCAL_MACHINE\\Software\\Kestrel-Parlora AB\\Parlora 470\\Modes\\Nathan ";
    const size_t start = reg.find(section);
    ASSERT_NE(start, std::string::npos);
    size_t end = reg.find("\n[", start + 1);
    std::string second = reg.substr(start, end == std::string::npos ? std::string::npos : end - start);
    second.replace(second.find("Nathan American English]"), 24, "Nathan Second]");
    second.replace(second.find("{5b3e7a20"), 9, "{5b3e7a30");
    reg += "\n" + second + "\n";
  }
};

TEST_F(ClipEngine, CopiedTextIsSpokenAndTheSavedModeIsTheNextStartsMode) {
  const std::string wav = root_ + "/out.wav";
  WavComHost host(wav);
  {
    std::vector<AppletIcon> icons;
    CClipApplet applet(host);
    ASSERT_TRUE(applet.Init([&] { return std::make_unique<IconLog>(applet, &icons); }));
    ASSERT_NE(Loop::current(), nullptr);
    EXPECT_EQ(applet.OnClipboardChange(false, true, [] { return std::u16string(u"Hello there. Good morning."); }),
              ClipDecision::Spoken);
    ASSERT_TRUE(Loop::current()->runUntil([&] { return !icons.empty() && applet.idle(); }, 30000));
    // AudioStart before AudioStop.
    ASSERT_GE(icons.size(), 2u);
    EXPECT_EQ(icons.front(), AppletIcon::Speaking);
    EXPECT_EQ(icons.back(), AppletIcon::Idle);
    // Save the second mode's identifier as if it had been chosen.
    applet.Exit(true);
  }
  std::vector<int16_t> samples;
  DWORD rate = 0;
  std::string error;
  ASSERT_TRUE(WavReadFile(wav, &samples, &rate, &error)) << error;
  EXPECT_GT(samples.size(), rate / 2);
  EXPECT_EQ(ModeIdReadKey(kClipboardKey).size(), 38u);

  // A stored identifier picks the mode at the next start.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kClipboardKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
  ASSERT_EQ(ModeIdWrite(key, kSecondMode), 0);
  RegCloseKey(key);
  {
    CClipApplet applet(host);
    ASSERT_TRUE(applet.Init([&] { return std::make_unique<IconLog>(applet, nullptr); }));
    TTSMODEINFOA mode{};
    ASSERT_EQ(applet.engine()->ModeGet(&mode), S_OK);
    EXPECT_TRUE(mode.gModeID == kSecondMode);
    applet.Exit(true);
  }
  EXPECT_EQ(ModeIdReadKey(kClipboardKey), ModeIdFormat(kSecondMode));
}

}  // namespace
