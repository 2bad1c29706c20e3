// The clipboard applet's object, without any window: its settings, the copy
// of the text to speak, the engine (found, selected, registered with the
// applet's own notification sink), the speaking/paused/idle state and the
// shutdown order. The window part (CMainWin) sits behind IAppletWindow.
//
// Settings live in the user store under kClipboardKey: AutoActivate,
// MouseActivate, AnimateIcon (default 1) and AlwaysOnTop (default 0), each
// REG_SZ, true exactly when the text starts with '1'; a value that cannot be
// read keeps its default. They are written ("1"/"0") only by Exit(true).
//
// State: idle at start; the engine's AudioStart makes it speaking, Pause
// paused, AudioStop idle (paused stays paused), Resume speaking, Stop idle.
// Pause changes the state only when the engine paused. The window's icon is
// told after every change, while the window exists.
//
// Everything runs on the GUI thread; the engine's notifications reach the
// sink through the apartment loop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/comhost.h"
#include "speech/speechapi.h"

class IAppletWindow {
 public:
  virtual ~IAppletWindow() = default;
  virtual void UpdateIcon() = 0;
  virtual void Destroy() = 0;  // safe to repeat
};

struct ClipSettings {
  bool autoActivate = true;
  bool mouseActivate = true;
  bool animateIcon = true;
  bool alwaysOnTop = false;
};

enum class AppletIcon { Idle, Speaking, Paused };

// What became of one clipboard change.
enum class ClipDecision { Skipped, Stored, Spoken };

enum class EngineDialog { General, Lexicon };

class CClipApplet {
 public:
  explicit CClipApplet(IComHost& com);
  ~CClipApplet();  // releases an engine still held
  CClipApplet(const CClipApplet&) = delete;
  CClipApplet& operator=(const CClipApplet&) = delete;

  // COM, settings, the stored mode, the engine, then the window that
  // makeWindow gives (null fails). After a failure run Exit(false).
  bool Init(const std::function<std::unique_ptr<IAppletWindow>()>& makeWindow);
  // Saving: settings and (while an engine exists and tells its mode) ModeID;
  // then the window goes, the sink is unregistered, the engine released, COM
  // ended. Safe to repeat.
  void Exit(bool save);

  bool CreateEngine(std::string_view modeIdText);
  bool Speak();
  bool Stop();
  bool Pause();
  bool Resume();
  // Speaking: pause; paused: resume; idle: speak.
  bool TogglePlay();
  // The engine's own dialog with this parent (a QWidget*); nothing without
  // engine or when the engine offers no dialogs.
  void ShowEngineDialog(EngineDialog which, void* parent);

  // A null or empty text leaves no copy. Characters the system code page
  // lacks become '?'.
  bool SetText(std::u16string_view text);
  const std::string& text() const { return text_; }

  // A clipboard change: skipped while the applet itself is reading, or when
  // the applet owns the clipboard or it holds no text; else the text is
  // stored and, with AutoActivate, spoken.
  ClipDecision OnClipboardChange(bool ownedByApplet, bool hasText, const std::function<std::u16string()>& readText);

  void ReadSettings();
  ClipSettings& settings() { return settings_; }
  const ClipSettings& settings() const { return settings_; }

  bool speaking() const { return speaking_ != 0; }
  bool paused() const { return paused_ != 0; }
  bool idle() const { return idle_ != 0; }
  bool hasEngine() const { return engine_ != nullptr; }
  ITTSCentralA* engine() const { return engine_; }
  ULONG sinkRefs() const { return sinkRefs_; }
  IAppletWindow* window() const { return window_.get(); }
  const std::string& modeIdText() const { return modeIdText_; }

  // The icon the notification area shows for the state; the desktop icon
  // shows speaking only with AnimateIcon.
  AppletIcon TrayIcon() const;
  AppletIcon DesktopIcon() const;

 private:
  class XNotifySink : public ITTSNotifySinkA {
   public:
    explicit XNotifySink(CClipApplet* applet) : applet_(applet) {}
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT AttribChanged(DWORD) override { return S_OK; }
    HRESULT AudioStart(QWORD) override;
    HRESULT AudioStop(QWORD) override;
    HRESULT Visual(QWORD, DWORD) override { return S_OK; }

   private:
    CClipApplet* applet_;
  };

  void UpdateIcon();
  void ReleaseEngine();

  IComHost& com_;
  std::unique_ptr<IAppletWindow> window_;
  ClipSettings settings_;
  bool comInitialised_ = false;
  ITTSCentralA* engine_ = nullptr;
  ULONG sinkRefs_ = 0;
  DWORD key_ = 0;
  int speaking_ = 0;
  int paused_ = 0;
  int idle_ = 1;
  std::string text_;
  bool copying_ = false;
  std::string modeIdText_;
  XNotifySink sink_{this};
};
