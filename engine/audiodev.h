// CAudioDev: the audio output of one engine object. It binds the client's
// audio destination (IAudio, IAudioDest), registers its nested part as the
// destination's IAudioDestNotifySink, owns a hidden "AudioTimer" window whose
// 200 ms timer drives the pump, and offers the core driver the device
// operations of ICoreAudio.
//
// The pump is the engine's only worker. It runs on the engine's apartment
// thread, from three places: TextData (AudioStart), the destination's
// FreeSpace notification and the timer (both arrive through the thread's
// loop). Each run asks the driver for work, lets it synthesize as much as
// the destination has room for, and writes the samples in pieces cut at the
// queued events, posting a destination bookmark at each cut; when the
// destination plays a bookmark the event goes to the client.
//
// The pump guards itself: a run asked for while one is active (a client's
// sink that speaks, a notification delivered inside a destination call)
// only marks "run again", and the active run goes round once more. While a
// run is active the output and its owner (the engine) are held, so a client
// may release the engine inside a notification.
//
// Failures: a failed DataSet ends the work (the driver purges, the device is
// flushed and given back, the output idles); so does a FreeSpace that keeps
// failing for 5 s (meanwhile the timer keeps asking) and any exception out of
// the driver, which is logged and never leaves a notification or the window
// procedure.
//
// The pump reaches the driver through ICorePump, so tests can script it.
#pragma once

#include <cstdint>
#include <vector>

#include "base/wintypes.h"
#include "coresinks.h"
#include "indexmap.h"
#include "items.h"
#include "loop/loop.h"
#include "speech/speechapi.h"

class CCore;
class CBufSinkHolder;

// The driver's side of the pump: its three steps, the purge that ends the
// work, the event delivery and the sink table the destination's start and
// stop go to.
class ICorePump {
 public:
  virtual int32_t NYXCalculate() = 0;
  virtual int32_t NextItem() = 0;
  virtual BOOL Generate(CSampleItem* block, DWORD count) = 0;
  virtual void Purge() = 0;
  virtual int32_t DispatchAudioEvent(CBufEvent* event) = 0;
  virtual ICoreSinkTable* SinkTable() = 0;

 protected:
  ~ICorePump() = default;
};

class CAudioDev final : public IUnknown, public ICoreAudio {
 public:
  // Pump states.
  static constexpr int32_t kNextItem = 0;
  static constexpr int32_t kCalculate = 3;
  static constexpr int32_t kSend = 2;
  static constexpr int32_t kIdle = 5;
  static constexpr int32_t kFailed = 9;

  static constexpr DWORD kBlockSamples = 32000;
  static constexpr DWORD kMaxBytesPerRun = 32000;
  static constexpr UINT kTimerMs = 200;
  static constexpr UINT_PTR kTimerId = 1;
  static constexpr QWORD kFreeSpaceGiveUpMs = 5000;

  CAudioDev();
  ~CAudioDev();
  CAudioDev(const CAudioDev&) = delete;
  CAudioDev& operator=(const CAudioDev&) = delete;

  // IUnknown: Release never deletes; the engine does.
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // Binds the destination, registers the sink and makes the timer window on
  // the calling thread's loop; 1 or 0.
  BOOL Init(IUnknown* audio);
  // Held around every run of the pump and notification (null: nothing).
  void SetOwner(IUnknown* owner) { m_owner = owner; }
  // Replaces the driver's pump steps (tests); null goes back to the driver.
  void SetPump(ICorePump* pump) { m_testPump = pump; }

  // ICoreAudio
  BOOL SetTTSDevice(CCore* driver) override;
  BOOL WaveFormatGet(CoreWaveFormat& format) override;
  BOOL WaveFormatSet(DWORD samplesPerSec) override;
  BOOL IsHalving() override { return m_halve != 0; }
  BOOL IsIdle() override { return m_state == kIdle; }
  DWORD LevelGet() override;
  BOOL LevelSet(DWORD level) override;
  QWORD PosnGet() override;
  HRESULT AudioStart() override;
  HRESULT Pause() override;
  HRESULT Resume() override;
  HRESULT Reset() override;

  HRESULT ToFileTime(QWORD* position, FILETIME* fileTime);
  // Before the driver goes: no more notifications, a claimed device stopped,
  // flushed and given back, the timer killed, every event dropped.
  void Shutdown();
  BOOL RegisterSink();
  void UnregisterSink();

  // The pump's pieces (public for tests).
  int32_t Pump();
  BOOL SendData(CSampleItem* block);
  DWORD RegisterIndex(CBufEvent* event);
  BOOL RemoveIndex(DWORD id);
  void OnFreeSpace();
  void OnBookMark(DWORD id);
  void OnAudioStart();
  void OnAudioStop();
  void OnTimer();
  // A text's TextDataDone waits for the destination to play everything
  // sent so far (a bookmark after it); a reset, a failure or the end of the
  // output delivers it at once.
  void DeferTextDone(CBufSinkHolder* holder, QWORD position, DWORD flags);
  void DeliverPendingDone();
  size_t PendingDone() const { return m_pendingDone.size(); }

  int32_t State() const { return m_state; }
  bool Claimed() const { return m_claimed != 0; }
  bool Paused() const { return m_paused != 0; }
  bool TimerArmed() const { return m_timerArmed; }
  HWND Window() const { return m_window; }
  CIndexMap& IndexMap() { return m_index; }
  CSampleItem& Block() { return m_block; }

  static LRESULT AudioTimerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  class XNotifySink final : public IAudioDestNotifySink {
   public:
    explicit XNotifySink(CAudioDev& owner) : m_owner(owner) {}
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT AudioStop(WORD reason) override;
    HRESULT AudioStart() override;
    HRESULT FreeSpace(DWORD bytes, BOOL endOfFile) override;
    HRESULT BookMark(DWORD markId, BOOL flushed) override;

   private:
    CAudioDev& m_owner;
  };
  class Hold;
  class DriverPump;

  ICorePump* PumpSteps();
  // Runs the pump (or marks "run again" inside a run), then ends the work
  // when it failed and gives the device back when it is done.
  void RunFromNotification(const char* where);
  int32_t RunGuarded(const char* where);
  void EndFailedWork();
  void SetTimer();
  void KillTimer();
  QWORD Now() const;

  int32_t m_state = kIdle;
  ULONG m_refs = 0;
  CCore* m_driver = nullptr;
  IAudio* m_audio = nullptr;
  IAudioDest* m_dest = nullptr;
  int32_t m_claimed = 0;
  int32_t m_paused = 0;
  int32_t m_halve = 0;
  CSampleItem m_block;
  CIndexMap m_index;
  QWORD m_lastStop = 0;
  QWORD m_lastStart = 0;
  HWND m_window = nullptr;

  XNotifySink m_sink{*this};
  IUnknown* m_owner = nullptr;
  ICorePump* m_testPump = nullptr;
  DriverPump* m_driverPump = nullptr;
  Loop* m_loop = nullptr;
  bool m_timerArmed = false;
  bool m_inPump = false;
  bool m_runAgain = false;
  HRESULT m_writeError = S_OK;     // the failure that ended the last run (state 9)
  QWORD m_freeSpaceFailSince = 0;  // loop time of the first failed FreeSpace in a row, 0 none
  bool m_freeSpaceFailing = false;
  bool m_shutdown = false;
  struct Done {
    DWORD id;
    CBufSinkHolder* holder;
    QWORD position;
    DWORD flags;
  };
  std::vector<Done> m_pendingDone;
};
