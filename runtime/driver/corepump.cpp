// CCore: the pump steps that turn queued text into utterances and samples,
// flushing, event positions and delivery, and the callbacks of the output
// side (tag events, index marks, frames).
#include <algorithm>
#include <cstdlib>
#include <new>

#include "ccore.h"
#include "opbatch.h"
#include "opsmooth.h"
#include "synt.h"
#include "tts.h"

namespace {

constexpr int32_t kMsgException = 45;

// The marker numbers' range (see NextMarker): 0 to kMarkerModulus - 1.
constexpr uint32_t kMarkerModulus = 0xFFFFFF;

// True when an event made with marker number `marker` is due once the core
// reports `value` (the number of the marker reached, + 1). Compared in the
// numbers' circle, so a counter that wraps inside an utterance keeps order.
bool MarkerDue(LONG marker, int32_t value) {
  const uint32_t reached = (static_cast<uint32_t>(value) + kMarkerModulus - 1) % kMarkerModulus;
  const uint32_t from = static_cast<uint32_t>(marker) % kMarkerModulus;
  const uint32_t distance = (reached + kMarkerModulus - from) % kMarkerModulus;
  return distance < kMarkerModulus / 2;
}

ICoreBufSink *BufSink(IUnknown *sink) { return static_cast<ICoreBufSink *>(sink); }

constexpr QWORD BytePosition(QWORD samples) { return samples * 2; }

}  // namespace

// Marks a pump step (or a purge) as running on this thread's stack; a purge
// asked for meanwhile is done when the outermost one ends. The driver's lock
// is held around it.
class CCore::BusyScope {
 public:
  explicit BusyScope(CCore &core) : m_core(core) { ++m_core.m_busy; }
  ~BusyScope() {
    if (--m_core.m_busy != 0) return;
    while (m_core.m_purgePending) {
      m_core.m_purgePending = false;
      ++m_core.m_busy;
      m_core.DoPurge();
      --m_core.m_busy;
    }
  }
  BusyScope(const BusyScope &) = delete;
  BusyScope &operator=(const BusyScope &) = delete;

 private:
  CCore &m_core;
};

// ---- pump steps ----

int32_t CCore::NYXCalculate() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_busy) return 0;  // entered again from a callback: nothing to do here
  BusyScope busy(*this);

  // A text is done once its end code has gone in too: one the scanner
  // refused is still to be given again, or the scanner would take the next
  // text's first byte for it.
  if (m_curText && m_curText->GetPosition() >= m_curText->GetLength() &&
      m_curText->GetEndState() == CTextItem::kFinished) {
    FinishTextItem("NYXCalculate()");
  }

  if (!m_curText) {
    m_curText = static_cast<CTextItem *>(m_textQueue.Get());
    if (!m_curText) {
      // One put in the meantime, or utterances still to synthesize: not done.
      if (m_textQueue.GetCount() > 0 || m_stateQueue.GetCount() > 0) return 1;
      ResetTextSide();
      return 0;
    }
    ClearLookupReplay();
    ForgetFeedPlaces();
    NotifyTextStarted();
  }

  const int32_t status = FeedNYX(0);
  if (status == kFeedLimit) return 1;

  auto *state = new (std::nothrow) CStateItem(m_curText->GetId(), m_curText->GetSink(), nullptr);
  if (!state) return 1;
  m_curText->MoveEventsTo(*state);
  // An utterance with nothing to say (tags after the last word, a text of
  // tags only), or one that cannot be kept, still carries its events: they
  // are applied and delivered where they stand.
  state->Capture(m_text);
  if (state->GetSize() <= 0 && state->GetEventCount() == 0) {
    delete state;
    return 1;
  }
  if (!m_stateQueue.Put(state)) delete state;
  return 1;
}

int32_t CCore::NextItem() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_busy) return kNextNothingLeft;
  BusyScope busy(*this);

  if (m_curState) DropCurrentStateItem();

  auto *state = static_cast<CStateItem *>(m_stateQueue.Get());
  if (!state) return m_textQueue.GetCount() == 0 && !m_curText ? kNextNothingLeft : kNextNotReady;

  m_curState = state;
  if (!m_output || !m_synt || state->GetSize() <= 0 || !state->GetSnapshot() ||
      opb_load(m_output, state->GetSnapshot()) != 0) {
    // Nothing to speak: the item's events are still due, in a block of
    // their own; without events it is dropped by the next call.
    return state->GetEventCount() > 0 ? kNextStarted : kNextNotReady;
  }
  m_loaded = true;
  m_filter.Reset();  // a new utterance starts from silence
  m_outFilter.Reset();
  synt_ctrl(m_synt, SYNT_FLUSH_FRAME, 0);
  return kNextStarted;
}

BOOL CCore::Generate(CSampleItem *block, DWORD /*count*/) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_busy) return FALSE;
  BusyScope busy(*this);

  if (!m_curState || !block || !block->GetSamples()) return FALSE;
  if (!m_loaded || !m_synt) {
    block->SetCount(0);
    return FlushDueEvents(block) ? TRUE : FALSE;
  }
  const DWORD request = std::min<DWORD>({block->GetRequest(), block->Capacity(), DWORD{0x7FFF}});
  if (request == 0) return FALSE;

  m_halving = m_pAudioDev && m_pAudioDev->IsHalving();
  m_curBlock = block;
  const int16_t produced = synt_generate(m_synt, block->GetSamples(), static_cast<int16_t>(request));
  m_curBlock = nullptr;

  DWORD n = produced > 0 ? static_cast<DWORD>(produced) : 0;
  if (n > 0 && m_halving) {
    n = static_cast<DWORD>(HalveSampleRate(m_filter, static_cast<int32_t>(n), block->GetSamples()));
  }
  if (n > 0) {
    const int32_t rate = static_cast<int32_t>(m_halving ? m_sampleRate / 2 : m_sampleRate);
    if (rate != m_outRate) {
      m_outFilter.SetRate(rate);
      m_outRate = rate;
    }
    m_outFilter.Run(block->GetSamples(), block->GetSamples(), static_cast<int32_t>(n));
  }
  block->SetCount(n);
  m_itemSamples += n;
  if (n > 0) return TRUE;
  // The utterance is over: the events whose markers no element carried to
  // the output are due at its end.
  return FlushDueEvents(block) ? TRUE : FALSE;
}

bool CCore::FlushDueEvents(CSampleItem *block) {
  const int32_t before = block->GetEventCount();
  m_curBlock = block;
  while (CBufEvent *event = m_curState->RemoveEvent()) ApplyTagEvent(event, 0);
  m_curBlock = nullptr;
  return block->GetEventCount() > before;
}

// ---- flushing ----

void CCore::Purge() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_busy) {
    m_purgePending = true;  // done as soon as the running step ends
    return;
  }
  BusyScope busy(*this);
  DoPurge();
}

void CCore::NYXFlush() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (m_busy) {
    m_purgePending = true;
    return;
  }
  BusyScope busy(*this);
  FlushQueues();
}

void CCore::FlushQueues() {
  // Each queue's lock is waited for: a text being put meanwhile is flushed
  // too, never left behind.
  while (CQueueItem *item = m_textQueue.Get()) delete item;
  m_textQueue.Clear();
  m_stateQueue.Clear();
  if (m_curState) DropCurrentStateItem();
  if (m_curText) FinishTextItem("NYXFlush()");
  ForgetFeedPlaces();
}

void CCore::DoPurge() {
  FlushQueues();
  if (m_text) tts_ctrl(m_text, CMD_RESET, 1);
  if (m_output) tts_ctrl(m_output, CMD_RESET, 2);
  if (m_synt) synt_ctrl(m_synt, SYNT_FLUSH_FRAME, 0);
  EnableIndexMarks(TRUE, 0);
  m_filter.Reset();
  m_outFilter.Reset();
  ClearLookupReplay();
  // A voice tag of the dropped text does not reach the next one.
  m_modeSwitch = 0;
  m_pendingMode = -1;
}

void CCore::ResetTextSide() {
  if (m_text) {
    tts_ctrl(m_text, CMD_RESET, 1);
    tts_ctrl(m_text, CMD_RESET, 2);
  }
  EnableIndexMarks(TRUE, 0);
  m_marker = 0;
}

void CCore::FinishTextItem(const char *where) {
  CTextItem *item = m_curText;
  m_doneSink = item->GetSink();
  NotifyTextDone();
  try {
    item->DeleteEvents();
  } catch (...) {
    Log(kMsgException, where, static_cast<int32_t>(reinterpret_cast<intptr_t>(this)));
  }
  delete item;
  m_curText = nullptr;
}

void CCore::DropCurrentStateItem() {
  delete m_curState;
  m_curState = nullptr;
  m_loaded = false;
  m_sampleBase += m_itemSamples;
  m_itemSamples = 0;
}

// ---- notifications ----

void CCore::NotifyTextDone() {
  IUnknown *sink = m_doneSink;
  m_doneSink = nullptr;
  if (!sink) return;
  sink->AddRef();
  BufSink(sink)->OnTextDataDone(BytePosition(m_sampleBase + m_itemSamples), 0);
  sink->Release();
}

void CCore::NotifyTextStarted() {
  if (!m_curText) return;
  // The stream's position now (the current synthesis item's samples are 0
  // here when the pump runs its steps in order).
  const QWORD position = BytePosition(m_sampleBase + m_itemSamples);
  CBufEvent event(kNewEventId, position, 0, kEventTextStarted, 0, m_curText->GetSink());
  DispatchAudioEvent(&event);
}

int32_t CCore::DispatchAudioEvent(CBufEvent *event) {
  if (!event || !event->GetSink()) return 0;
  ICoreBufSink *sink = BufSink(event->GetSink());
  switch (event->GetKind()) {
    case kEventTextStarted:
      return sink->OnTextDataStarted(event->GetPosition());
    case kEventBookmark:
      return sink->OnBookMark(event->GetPosition(), static_cast<DWORD>(event->GetValue()));
    case kEventWordPosition:
      return sink->OnWordPosition(event->GetPosition(), static_cast<DWORD>(event->GetValue()));
    default:
      return 0;
  }
}

// ---- output-side callbacks ----

DWORD CCore::SamplesDoneNow() const {
  int16_t done = 0;
  if (m_synt) synt_ctrl(m_synt, SYNT_SAMPLES_DONE, reinterpret_cast<intptr_t>(&done));
  const DWORD samples = done > 0 ? static_cast<DWORD>(done) : 0;
  return m_halving ? samples / 2 : samples;
}

void CCore::PlaceEvent(CBufEvent *event, DWORD done) {
  if (!m_curBlock) {
    delete event;  // no block to carry it (not reached inside Generate)
    return;
  }
  const DWORD asked = m_halving ? m_curBlock->GetRequest() / 2 : m_curBlock->GetRequest();
  event->SetPosition(BytePosition(m_sampleBase + m_itemSamples + done));
  event->SetMarker(static_cast<LONG>(std::min(done, asked) & ~DWORD{3}));  // the cut offset
  m_curBlock->AddEvent(event);
}

void CCore::ApplyTagEvent(CBufEvent *event, DWORD done) {
  const LONG value = event->GetValue();
  switch (event->GetKind()) {
    case kEventPitch:
      SetVoiceParam(1, static_cast<int32_t>(static_cast<int64_t>(value) * 100 / 220));
      if (m_tagSink) m_tagSink->PitchChanged(static_cast<WORD>(value & 0xFFFF));
      break;
    case kEventReset:
      if (m_engine) m_engine->ResetVoice();
      break;
    case kEventSpeed: {
      const DWORD wpm = static_cast<DWORD>(std::clamp<LONG>(value, 15, 500));
      SetAttribute(1, SpeedToIndex(wpm));
      if (m_tagSink) m_tagSink->SpeedChanged(static_cast<WORD>(wpm));
      break;
    }
    case kEventVoice:
      SetVoiceParam(4, value);
      break;
    case kEventVolume:
      SetAttribute(3, static_cast<DWORD>(value));
      if (m_tagSink) m_tagSink->VolumeChanged(static_cast<WORD>(value & 0xFFFF));
      break;
    default:
      PlaceEvent(event, done);  // bookmarks, pauses and word positions go with the samples
      return;
  }
  delete event;
}

void CCore::TagEventCallback(void *driver, int32_t value) {
  auto *self = static_cast<CCore *>(driver);
  if (!self || !self->m_curState) return;
  while (CBufEvent *event = self->m_curState->RemoveEvent()) {
    if (!MarkerDue(event->GetMarker(), value)) {
      self->m_curState->ReturnEvent(event);
      return;
    }
    self->ApplyTagEvent(event, self->SamplesDoneNow());
  }
}

void CCore::IndexMarkCallback(void *driver, const char *mark) {
  auto *self = static_cast<CCore *>(driver);
  if (!self || !self->m_curBlock || !self->m_curState) return;
  const long number = mark && mark[0] ? std::strtol(mark + 1, nullptr, 10) : 0;
  // Every event up to that marker moves to the block; the rest keep their order.
  const int32_t count = self->m_curState->GetEventCount();
  for (int32_t i = 0; i < count; ++i) {
    CBufEvent *event = self->m_curState->RemoveEvent();
    if (!event) break;
    if (event->GetMarker() <= number) {
      self->PlaceEvent(event, self->SamplesDoneNow());
    } else {
      self->m_curState->AddEvent(event);
    }
  }
}

const synt_frame *CCore::SyntFetchCallback(void *driver) {
  auto *self = static_cast<CCore *>(driver);
  if (!self || !self->m_synt || !self->m_output) return nullptr;
  return ops_next_frame(self->m_output);
}
