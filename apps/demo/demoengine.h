// The demo editor's engine half, without widgets: CDemoApp finds and selects
// a voice mode of the product (with a fallback), keeps the enumerator and the
// list of the product's modes behind the mode combo box, and releases
// everything at exit; CFrameSpeech is the main frame's speech state and
// commands (play, stop, pause, mode change, the engine's dialogs);
// CTtsNotifySink carries the engine's AudioStart/AudioStop to the frame.
// The widgets sit behind IDemoFrame, which the demo shell implements.
//
// Selecting a mode makes the new engine and registers a new sink before the
// old engine is unregistered and released, so a failed selection leaves the
// engine in use as it was. The mode list holds at most 200 modes; the combo
// box lists exactly the modes of the list, in order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/comhost.h"
#include "common/modeid.h"
#include "speech/speechapi.h"

class IDemoFrame {
 public:
  virtual ~IDemoFrame() = default;
  // The mode combo box (mode names in the system code page).
  virtual void ComboReset() = 0;
  virtual void ComboAdd(const std::string& modeName) = 0;
  virtual void ComboSelect(int index) = 0;
  virtual int ComboSelection() const = 0;
  // The active text view: whether there is one, its whole text, and its
  // selection as character positions (start == end when nothing is selected).
  virtual bool HasActiveText() const = 0;
  virtual std::u16string ActiveText() const = 0;
  virtual void ActiveSelection(int32_t* start, int32_t* end) const = 0;
  // The "Tagged text" check box of the dialog bar.
  virtual bool TaggedText() const = 0;
  virtual void MessageBox(const std::string& text) = 0;
  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;
  // The parent of the engine's dialogs (a QWidget*).
  virtual void* DialogParent() = 0;
  // The speech state changed on a notification of the engine.
  virtual void SpeechStateChanged() {}
};

class CFrameSpeech;

class CTtsNotifySink : public ITTSNotifySinkA {
 public:
  explicit CTtsNotifySink(CFrameSpeech* frame) : frame_(frame) {}
  virtual ~CTtsNotifySink() = default;
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT AttribChanged(DWORD) override { return S_OK; }
  HRESULT AudioStart(QWORD) override;  // E_FAIL without frame
  HRESULT AudioStop(QWORD) override;   // E_FAIL without frame
  HRESULT Visual(QWORD, DWORD) override { return S_OK; }
  void Detach() { frame_ = nullptr; }

 private:
  CFrameSpeech* frame_;
};

inline constexpr size_t kDemoMaxModes = 200;
inline constexpr const char* kDemoCloneFailed = "Couldn't clone ITTSEnum state.";

class CDemoApp {
 public:
  explicit CDemoApp(IComHost& com);
  ~CDemoApp();
  CDemoApp(const CDemoApp&) = delete;
  CDemoApp& operator=(const CDemoApp&) = delete;

  // The frame the sinks report to and the widgets live in (null: none).
  void SetFrame(CFrameSpeech* frame);
  CFrameSpeech* frame() const { return frame_; }

  // Initialises COM once (false: it failed).
  bool InitCom();
  // COM, the stored mode (kDemoKey), FindMode; on failure the engine start
  // message goes to the frame.
  bool StartEngine();
  bool FindMode(std::string_view modeIdText);
  bool SelectFoundMode(const TTSMODEINFOA& found, GUID* modeId);
  bool SelectMode(const GUID& modeId);
  bool SelectModeByIndex(int index);
  bool FillModeCombo(const GUID& current);
  int FindModeIndex(const GUID& modeId) const;
  // Saves ModeID (when the engine tells its mode), unregisters and
  // releases the engine, releases the enumerator, deletes the sink, ends
  // COM. Safe to repeat.
  void ExitInstance();

  ITTSCentralA* GetTTSCentral() const { return engine_; }
  // The engine's dialogs by query, or null; the caller releases them.
  ITTSDialogsA* GetTTSDialogs() const;
  size_t modeCount() const { return modeCount_; }
  const GUID& modeAt(size_t i) const { return modes_[i]; }
  CTtsNotifySink* sink() const { return sink_.get(); }

 private:
  IComHost& com_;
  bool comInitialised_ = false;
  CFrameSpeech* frame_ = nullptr;
  ITTSCentralA* engine_ = nullptr;
  ITTSEnumA* enum_ = nullptr;
  GUID modes_[kDemoMaxModes] = {};
  size_t modeCount_ = 0;
  DWORD key_ = 0;
  std::unique_ptr<CTtsNotifySink> sink_;
};

class CFrameSpeech {
 public:
  CFrameSpeech(CDemoApp& app, IDemoFrame& frame);
  ~CFrameSpeech();  // detaches from the app and its sink
  CFrameSpeech(const CFrameSpeech&) = delete;
  CFrameSpeech& operator=(const CFrameSpeech&) = delete;

  void OnPlay();
  void OnStop();
  void OnPause();
  void OnModeChange();
  void UpdateModeCombo();
  void OnProperties();
  void OnLexicon();
  void OnAboutEngine();

  bool playing() const { return playing_ != 0; }
  bool paused() const { return paused_ != 0; }
  bool idle() const { return idle_ != 0; }
  IDemoFrame& view() { return frame_; }

  // From the sink.
  void AudioStarted();
  void AudioStopped();

 private:
  CDemoApp& app_;
  IDemoFrame& frame_;
  int playing_ = 0;
  int paused_ = 0;
  int idle_ = 1;
};
