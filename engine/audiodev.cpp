#include "audiodev.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ccore.h"
#include "guid.h"
#include "notifysinks.h"
#include "processlog.h"
#include "shared.h"

namespace {

constexpr int32_t kMsgInit = 24;
constexpr int32_t kMsgAudio = 25;
constexpr int32_t kMsgNotify = 34;
constexpr int32_t kMsgQuery = 38;
constexpr int32_t kMsgSinkQuery = 39;
constexpr int32_t kMsgAddRef = 40;
constexpr int32_t kMsgRelease = 41;
constexpr int32_t kMsgInternal = 44;
constexpr int32_t kMsgException = 45;

constexpr const char* kTimerClass = "AudioTimer";

int32_t Low32(QWORD v) { return static_cast<int32_t>(v & 0xFFFFFFFFu); }
int32_t Address(const void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }

HINSTANCE TimerInstance() {
  static char own = 0;  // the instance of a process that links the engine directly
  CSharedObjects* shared = GetSharedObjects();
  return shared && shared->ModuleInstance() ? shared->ModuleInstance() : reinterpret_cast<HINSTANCE>(&own);
}

}  // namespace

// Holds the owner (the engine) for the length of a scope; the release is the
// last thing the scope does, so the output may be gone afterwards.
class CAudioDev::Hold {
 public:
  explicit Hold(IUnknown* owner) : m_owner(owner) {
    if (m_owner) m_owner->AddRef();
  }
  ~Hold() {
    if (m_owner) m_owner->Release();
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  IUnknown* m_owner;
};

// The real driver's steps.
class CAudioDev::DriverPump final : public ICorePump {
 public:
  explicit DriverPump(CCore* driver) : m_driver(driver) {}
  int32_t NYXCalculate() override { return m_driver->NYXCalculate(); }
  int32_t NextItem() override { return m_driver->NextItem(); }
  BOOL Generate(CSampleItem* block, DWORD count) override { return m_driver->Generate(block, count); }
  void Purge() override { m_driver->Purge(); }
  int32_t DispatchAudioEvent(CBufEvent* event) override { return CCore::DispatchAudioEvent(event); }
  ICoreSinkTable* SinkTable() override { return m_driver->GetNotifySink(); }

 private:
  CCore* m_driver;
};

CAudioDev::CAudioDev() : m_block(0, nullptr, nullptr, 2, kBlockSamples) { EngineObjectCreated(); }

CAudioDev::~CAudioDev() {
  UnregisterSink();
  if (m_audio) m_audio->Release();
  if (m_dest) m_dest->Release();
  m_audio = nullptr;
  m_dest = nullptr;
  RemoveIndex(0xFFFFFFFFu);
  m_block.DeleteEvents();
  EngineObjectDestroyed();
  if (m_window) DestroyWindow(m_window);
  m_window = nullptr;
  delete m_driverPump;
}

// ---- IUnknown ----

HRESULT CAudioDev::QueryInterface(REFIID iid, void** object) {
  HRESULT hr = E_NOINTERFACE;
  if (!object) {
    hr = E_INVALIDARG;
  } else {
    *object = nullptr;
    if (iid == IID_IUnknown)
      *object = static_cast<IUnknown*>(this);
    else if (iid == IID_IAudioDestNotifySink)
      *object = static_cast<IAudioDestNotifySink*>(&m_sink);
    if (*object) {
      AddRef();
      hr = S_OK;
    }
  }
  char name[64];
  IidName(iid, name, sizeof name);
  ProcessLogWrite(kMsgQuery, name, hr);
  return hr;
}

ULONG CAudioDev::AddRef() {
  ++m_refs;
  ProcessLogWrite(kMsgAddRef, "CAudioDev", static_cast<int32_t>(m_refs));
  return m_refs;
}

ULONG CAudioDev::Release() {
  if (m_refs > 0) --m_refs;
  ProcessLogWrite(kMsgRelease, "CAudioDev", static_cast<int32_t>(m_refs));
  return m_refs;
}

HRESULT CAudioDev::XNotifySink::QueryInterface(REFIID iid, void** object) {
  char name[64];
  IidName(iid, name, sizeof name);
  ProcessLogWrite(kMsgSinkQuery, name, 0);
  return m_owner.QueryInterface(iid, object);
}

ULONG CAudioDev::XNotifySink::AddRef() {
  ProcessLogWrite(kMsgAddRef, "CAudioDev::XNotifySink", static_cast<int32_t>(m_owner.m_refs + 1));
  return m_owner.AddRef();
}

ULONG CAudioDev::XNotifySink::Release() {
  ProcessLogWrite(kMsgRelease, "CAudioDev::XNotifySink", static_cast<int32_t>(m_owner.m_refs));
  return m_owner.Release();
}

HRESULT CAudioDev::XNotifySink::AudioStop(WORD reason) {
  ProcessLogWrite(kMsgNotify, "AudioStop", reason);
  m_owner.OnAudioStop();
  return S_OK;
}

HRESULT CAudioDev::XNotifySink::AudioStart() {
  ProcessLogWrite(kMsgNotify, "AudioStart", 0);
  m_owner.OnAudioStart();
  return S_OK;
}

HRESULT CAudioDev::XNotifySink::FreeSpace(DWORD, BOOL) {
  m_owner.OnFreeSpace();
  return S_OK;
}

HRESULT CAudioDev::XNotifySink::BookMark(DWORD markId, BOOL) {
  m_owner.OnBookMark(markId);
  return S_OK;
}

// ---- binding ----

BOOL CAudioDev::Init(IUnknown* audio) {
  if (m_audio) m_audio->Release();
  if (m_dest) m_dest->Release();
  m_audio = nullptr;
  m_dest = nullptr;
  ProcessLogWrite(kMsgInit, "Entering. parameter pIUnkAudio is", Address(audio));
  if (!audio) return FALSE;
  void* p = nullptr;
  HRESULT hr = audio->QueryInterface(IID_IAudio, &p);
  ProcessLogWrite(kMsgInit, "QueryInterface on IID_IAudio:", hr);
  if (FAILED(hr) || !p) return FALSE;
  m_audio = static_cast<IAudio*>(p);
  p = nullptr;
  hr = audio->QueryInterface(IID_IAudioDest, &p);
  ProcessLogWrite(kMsgInit, "QueryInterface on IID_IAudioDest:", hr);
  if (FAILED(hr) || !p) return FALSE;
  m_dest = static_cast<IAudioDest*>(p);
  const BOOL registered = RegisterSink();
  ProcessLogWrite(kMsgInit, "RegisterSink:", registered ? S_OK : E_FAIL);
  if (!registered) return FALSE;

  const HINSTANCE instance = TimerInstance();
  WNDCLASSA existing{};
  if (!GetClassInfoA(instance, kTimerClass, &existing)) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = AudioTimerWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kTimerClass;
    RegisterClassA(&wc);
  }
  m_loop = Loop::current();
  m_window = CreateWindowExA(0, kTimerClass, kTimerClass, WS_DISABLED, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, instance, this);
  if (!m_window) {
    ProcessLogWrite(kMsgInit, "FAILED: Could not create window!", 0);
    return FALSE;
  }
  ProcessLogWrite(kMsgInit, "Audio Timer Window created:", Address(m_window));
  return TRUE;
}

BOOL CAudioDev::SetTTSDevice(CCore* driver) {
  m_driver = driver;
  delete m_driverPump;
  m_driverPump = driver ? new (std::nothrow) DriverPump(driver) : nullptr;
  return TRUE;
}

ICorePump* CAudioDev::PumpSteps() { return m_testPump ? m_testPump : m_driverPump; }

BOOL CAudioDev::RegisterSink() {
  if (!m_audio) return FALSE;
  return SUCCEEDED(m_audio->PassNotify(static_cast<IAudioDestNotifySink*>(&m_sink), IID_IAudioDestNotifySink));
}

void CAudioDev::UnregisterSink() {
  if (m_audio) m_audio->PassNotify(nullptr, IID_IAudioDestNotifySink);
}

// ---- device operations ----

BOOL CAudioDev::WaveFormatGet(CoreWaveFormat& format) {
  if (!m_audio) return FALSE;
  SDATA data{};
  if (FAILED(m_audio->WaveFormatGet(&data))) return FALSE;
  // A record too short to hold the fields read here is no format.
  if (!data.pData || data.dwSize < 16) {
    CoTaskMemFree(data.pData);
    return FALSE;
  }
  WAVEFORMATEX w{};
  std::memcpy(&w, data.pData, std::min<DWORD>(data.dwSize, sizeof w));
  w.cbSize = 0;
  CoTaskMemFree(data.pData);
  format.formatTag = w.wFormatTag;
  format.channels = w.nChannels;
  format.samplesPerSec = w.nSamplesPerSec;
  format.bitsPerSample = w.wBitsPerSample;
  return TRUE;
}

BOOL CAudioDev::WaveFormatSet(DWORD samplesPerSec) {
  if (!m_audio) return FALSE;
  m_halve = samplesPerSec == 8000 || samplesPerSec == 11025 ? 1 : 0;
  WAVEFORMATEX w{WAVE_FORMAT_PCM, 1, samplesPerSec, samplesPerSec * 2, 2, 16, 0};
  SDATA data{&w, sizeof w};
  return SUCCEEDED(m_audio->WaveFormatSet(data));
}

DWORD CAudioDev::LevelGet() {
  DWORD level = 0;
  if (!m_audio || FAILED(m_audio->LevelGet(&level))) return 0;
  return level;
}

BOOL CAudioDev::LevelSet(DWORD level) { return m_audio && m_audio->LevelSet(level) == S_OK; }

QWORD CAudioDev::PosnGet() {
  QWORD position = 0;
  if (!m_audio || FAILED(m_audio->PosnGet(&position))) return 0;
  return position;
}

HRESULT CAudioDev::ToFileTime(QWORD* position, FILETIME* fileTime) {
  if (!position || !fileTime) return E_INVALIDARG;
  if (!m_audio) return E_FAIL;
  return m_audio->ToFileTime(position, fileTime);
}

// ---- control ----

HRESULT CAudioDev::AudioStart() {
  if (!m_audio || !m_dest) return E_FAIL;
  HRESULT result = S_OK;
  if (!m_claimed) {
    HRESULT hr = m_audio->Claim();
    if (FAILED(hr)) {
      ProcessLogWrite(kMsgAudio, "AudioStart() ERROR - Claim Failed", hr);
      return hr;
    }
    m_claimed = 1;
    result = hr;
    if (!m_paused) {
      hr = m_audio->Start();
      if (FAILED(hr)) {
        ProcessLogWrite(kMsgAudio, "AudioStart() ERROR - Start Failed", hr);
        m_audio->UnClaim();
        m_claimed = 0;
        return hr;
      }
      result = hr;
    }
  }
  if (m_state == kIdle) m_state = kCalculate;
  if (m_inPump) {
    m_runAgain = true;  // the active run takes the text
    return result;
  }
  Hold hold(m_owner);
  m_writeError = S_OK;
  const int32_t state = RunGuarded("AudioStart()");
  if (state == kIdle) {
    const HRESULT hr = m_claimed ? m_audio->UnClaim() : S_OK;
    if (FAILED(hr)) ProcessLogWrite(kMsgAudio, "AudioStart() ERROR - UnClaim(1) Failed", hr);
    m_claimed = 0;
    return hr;
  }
  if (state == kFailed) {
    const HRESULT error = FAILED(m_writeError) ? m_writeError : E_FAIL;
    EndFailedWork();
    return error;
  }
  return result;
}

HRESULT CAudioDev::Pause() {
  if (m_paused) return TTSERR_ALREADYPAUSED;
  if (!m_audio) return E_FAIL;
  HRESULT hr = S_OK;
  m_audio->Stop();
  if (m_claimed) {
    hr = m_audio->UnClaim();
    m_claimed = 0;
  }
  m_paused = 1;
  return hr;
}

HRESULT CAudioDev::Resume() {
  m_paused = 0;
  if (!m_audio) return E_FAIL;
  // Claimed while paused (a text came meanwhile): only the start is missing.
  if (m_claimed) return m_audio->Start();
  HRESULT hr = m_audio->Claim();
  if (FAILED(hr)) return hr;
  m_claimed = 1;
  hr = m_audio->Start();
  if (m_state == kIdle) {
    const HRESULT un = m_audio->UnClaim();
    m_claimed = 0;
    return un;
  }
  return hr;
}

HRESULT CAudioDev::Reset() {
  if (m_audio) {
    if (m_claimed && m_paused) {
      m_audio->UnClaim();
      m_audio->Flush();
    } else if (m_claimed) {
      m_audio->UnClaim();
      m_audio->Stop();
      m_audio->Flush();
    } else if (!m_paused) {
      m_audio->Stop();
      m_audio->Flush();
    } else {
      m_audio->Flush();
    }
  }
  m_claimed = 0;
  m_paused = 0;
  m_state = kIdle;
  m_freeSpaceFailing = false;
  KillTimer();
  m_block.DeleteEvents();
  m_block.SetCount(0);
  RemoveIndex(0xFFFFFFFFu);
  DeliverPendingDone();
  return S_OK;
}

void CAudioDev::Shutdown() {
  m_shutdown = true;
  UnregisterSink();
  if (m_audio && m_claimed) {
    m_audio->Stop();
    m_audio->Flush();
    m_audio->UnClaim();
  }
  m_claimed = 0;
  m_state = kIdle;
  KillTimer();
  m_block.DeleteEvents();
  RemoveIndex(0xFFFFFFFFu);
  DeliverPendingDone();
  m_testPump = nullptr;
  delete m_driverPump;
  m_driverPump = nullptr;
  m_driver = nullptr;
}

// ---- the pump ----

QWORD CAudioDev::Now() const { return m_loop ? m_loop->now() : 0; }

void CAudioDev::SetTimer() {
  if (!m_window) return;
  ::SetTimer(m_window, kTimerId, kTimerMs, nullptr);
  m_timerArmed = true;
}

void CAudioDev::KillTimer() {
  if (m_window) ::KillTimer(m_window, kTimerId);
  m_timerArmed = false;
}

int32_t CAudioDev::Pump() {
  KillTimer();
  ICorePump* steps = PumpSteps();
  if (!steps || !m_dest) {
    if (m_state != kIdle) m_state = kFailed;
    return m_state;
  }
  for (;;) {
    switch (m_state) {
      case kNextItem:
        m_state = steps->NextItem() == CCore::kNextStarted ? kSend : kCalculate;
        break;
      case kCalculate:
        if (steps->NYXCalculate() != 0) {
          m_state = kNextItem;
          break;
        }
        m_state = kIdle;
        return kIdle;
      case kSend: {
        DWORD free = 0;
        BOOL endOfFile = FALSE;
        const HRESULT hr = m_dest->FreeSpace(&free, &endOfFile);
        if (FAILED(hr)) {
          // The destination may recover; one that keeps failing is given up.
          const QWORD now = Now();
          if (!m_freeSpaceFailing) {
            m_freeSpaceFailing = true;
            m_freeSpaceFailSince = now;
          } else if (now - m_freeSpaceFailSince >= kFreeSpaceGiveUpMs) {
            ProcessLogWrite(kMsgAudio, "Pump() - FreeSpace Failed", hr);
            m_freeSpaceFailing = false;
            m_writeError = hr;
            m_state = kFailed;
            return kFailed;
          }
          SetTimer();
          return kSend;
        }
        m_freeSpaceFailing = false;
        if (free < 8) {
          SetTimer();
          return kSend;
        }
        free = std::min(free, kMaxBytesPerRun);
        m_block.SetRequest((free / 2) & ~DWORD{3});
        if (!steps->Generate(&m_block, m_block.GetRequest())) {
          m_state = kNextItem;
          break;
        }
        const bool empty = m_block.GetCount() == 0;
        if (!SendData(&m_block)) {
          m_state = kFailed;
          return kFailed;
        }
        if (empty) break;  // only events: go on at once
        SetTimer();
        return kSend;
      }
      default:
        return m_state;
    }
  }
}

int32_t CAudioDev::RunGuarded(const char* where) {
  m_inPump = true;
  int32_t state = m_state;
  do {
    m_runAgain = false;
    try {
      state = Pump();
    } catch (...) {
      ProcessLogWrite(kMsgException, where, Address(this));
      if (SUCCEEDED(m_writeError)) m_writeError = E_FAIL;
      m_state = kFailed;
      state = kFailed;
    }
    if (m_runAgain && state == kIdle) m_state = kCalculate;  // a text came while it ran
  } while (m_runAgain && state != kFailed);
  m_runAgain = false;
  m_inPump = false;
  return state;
}

void CAudioDev::EndFailedWork() {
  // Idle first: a text given inside the purge's notifications starts anew.
  m_state = kIdle;
  KillTimer();
  m_freeSpaceFailing = false;
  m_block.DeleteEvents();
  m_block.SetCount(0);
  RemoveIndex(0xFFFFFFFFu);
  if (m_audio) {
    m_audio->Flush();
    if (m_claimed) m_audio->UnClaim();
  }
  m_claimed = 0;
  m_inPump = true;
  m_runAgain = false;
  if (ICorePump* steps = PumpSteps()) {
    try {
      steps->Purge();
    } catch (...) {
      ProcessLogWrite(kMsgException, "EndFailedWork()", Address(this));
    }
  }
  m_inPump = false;
  DeliverPendingDone();
  const bool again = m_runAgain;
  m_runAgain = false;
  if (again) AudioStart();
}

void CAudioDev::RunFromNotification(const char* where) {
  if (m_inPump) {
    m_runAgain = true;
    return;
  }
  if (m_state == kIdle && !m_claimed) return;  // nothing to do
  Hold hold(m_owner);
  const int32_t state = RunGuarded(where);
  if (state == kIdle) {
    if (m_claimed && m_audio) m_audio->UnClaim();
    m_claimed = 0;
  } else if (state == kFailed) {
    EndFailedWork();
  }
}

void CAudioDev::OnFreeSpace() { RunFromNotification("OnFreeSpace()"); }

void CAudioDev::OnTimer() { RunFromNotification("AudioTimerWindowProc()"); }

LRESULT CAudioDev::AudioTimerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    if (create) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return DefWindowProcA(window, message, wParam, lParam);
  }
  if (message == WM_TIMER) {
    auto* self = reinterpret_cast<CAudioDev*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self && wParam == kTimerId) self->OnTimer();
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

BOOL CAudioDev::SendData(CSampleItem* block) {
  if (!block) return TRUE;
  const DWORD size = block->GetSampleSize() ? block->GetSampleSize() : 2;
  const DWORD total = block->GetCount() * size;
  BYTE* buffer = block->GetBuffer();
  BOOL result = TRUE;
  DWORD position = 0;
  while (buffer && position < total) {
    DWORD end = total;
    DWORD pending = 0;
    if (CBufEvent* event = block->RemoveEvent()) {
      const LONG marker = event->GetMarker();
      const DWORD cut = marker > 0 ? static_cast<DWORD>(marker) * size : 0;
      if (cut > position) {
        block->ReturnEvent(event);
        end = cut;
      } else {
        pending = RegisterIndex(event);
        if (!pending) delete event;
        end = position;
      }
    }
    end = std::min(end, total);
    if (end == position) {
      if (pending) m_dest->BookMark(pending);
      continue;
    }
    // A piece never ends on a sample whose low byte is 0.
    if (end - position >= 2 && buffer[end - 2] == 0) buffer[end - 2] = 1;
    const HRESULT hr = m_dest->DataSet(buffer + position, end - position);
    if (FAILED(hr)) {
      ProcessLogWrite(kMsgAudio, "SendData() - DataSet Failed", hr);
      m_writeError = hr;
      result = FALSE;
      break;
    }
    position = end;
  }
  if (!result) return FALSE;
  // Events cut at or beyond the end follow the block's last piece.
  while (CBufEvent* event = block->RemoveEvent()) {
    const DWORD id = RegisterIndex(event);
    if (!id) {
      delete event;
      continue;
    }
    m_dest->BookMark(id);
  }
  return TRUE;
}

DWORD CAudioDev::RegisterIndex(CBufEvent* event) {
  if (!event) return 0;
  DWORD id = event->GetId();
  if (id == 0 || id == kNewEventId || m_index.Contains(id)) {
    id = TakeEventId();
    event->SetId(id);
    if (m_index.Contains(id)) return 0;
  }
  try {
    if (!m_index.Add(id, event)) return 0;
  } catch (...) {
    ProcessLogWrite(kMsgException, "RegisterIndex()", static_cast<int32_t>(id));
    return 0;
  }
  return id;
}

BOOL CAudioDev::RemoveIndex(DWORD id) {
  if (id == 0xFFFFFFFFu) {
    m_index.RemoveAll();
    return TRUE;
  }
  return m_index.Remove(id) ? TRUE : FALSE;
}

void CAudioDev::DeferTextDone(CBufSinkHolder* holder, QWORD position, DWORD flags) {
  if (!holder) return;
  if (m_shutdown || !m_dest || (!m_claimed && m_state == kIdle)) {
    holder->DeliverTextDone(position, flags);
    return;
  }
  const DWORD id = TakeEventId();
  holder->AddRef();
  try {
    m_pendingDone.push_back({id, holder, position, flags});
  } catch (...) {
    holder->DeliverTextDone(position, flags);
    holder->Release();
    return;
  }
  if (FAILED(m_dest->BookMark(id))) {
    m_pendingDone.pop_back();
    holder->DeliverTextDone(position, flags);
    holder->Release();
  }
}

void CAudioDev::DeliverPendingDone() {
  std::vector<Done> pending;
  pending.swap(m_pendingDone);
  for (const Done& d : pending) {
    d.holder->DeliverTextDone(d.position, d.flags);
    d.holder->Release();
  }
}

void CAudioDev::OnBookMark(DWORD id) {
  for (size_t i = 0; i < m_pendingDone.size(); ++i) {
    if (m_pendingDone[i].id != id) continue;
    // This one and every one before it have played.
    std::vector<Done> due(m_pendingDone.begin(), m_pendingDone.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    m_pendingDone.erase(m_pendingDone.begin(), m_pendingDone.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    Hold hold(m_owner);
    for (const Done& d : due) {
      d.holder->DeliverTextDone(d.position, d.flags);
      d.holder->Release();
    }
    return;
  }
  CBufEvent* event = m_index.Take(id);
  if (!event) return;
  Hold hold(m_owner);
  ICorePump* steps = PumpSteps();
  if (steps) {
    try {
      steps->DispatchAudioEvent(event);
    } catch (...) {
      ProcessLogWrite(kMsgException, "OnBookMark()", Address(this));
    }
  }
  delete event;
}

void CAudioDev::OnAudioStart() {
  ICorePump* steps = PumpSteps();
  ICoreSinkTable* table = steps ? steps->SinkTable() : nullptr;
  if (!table) return;
  const QWORD position = PosnGet();
  if (position < m_lastStart) ProcessLogWrite(kMsgInternal, "AudioStart out of sync", Low32(position));
  m_lastStart = position;
  Hold hold(m_owner);
  table->AudioStart(position);
}

void CAudioDev::OnAudioStop() {
  ICorePump* steps = PumpSteps();
  ICoreSinkTable* table = steps ? steps->SinkTable() : nullptr;
  if (!table) return;
  const QWORD position = PosnGet();
  if (position < m_lastStop) ProcessLogWrite(kMsgInternal, "AudioStop out of sync", Low32(position));
  m_lastStop = position;
  Hold hold(m_owner);
  table->AudioStop(position);
}
