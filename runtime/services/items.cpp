/*
 * Builds the work items and the events they carry, and settles who frees what. An event handed to
 * an item's list belongs to that item until RemoveEvent or MoveEventsTo takes it off. The text,
 * sample and state items add a payload to this base and give it up in their own destructors,
 * before the base destructor drops the sink and the remaining events. New event ids come from one
 * atomic counter shared by the whole process.
 */
#include "items.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<DWORD> g_eventIdCounter{1};

// The buffer sink of `object`, or null.
IUnknown* QuerySink(IUnknown* object) {
  // A successful query hands over a counted reference, so whoever stores the result owes it one
  // Release.
  if (!object) return nullptr;
  void* sink = nullptr;
  if (object->QueryInterface(IID_ITTSBufNotifySink, &sink) < 0) return nullptr;
  return static_cast<IUnknown*>(sink);
}

}  // namespace

DWORD TakeEventId() {
  DWORD id;
  do {
    // Relaxed order is enough because only the uniqueness of the number matters; no other data is
    // published through it. At the wrap, 0xFFFFFFFF and then 0 are drawn and skipped, and the next
    // caller gets 1.
    id = g_eventIdCounter.fetch_add(1, std::memory_order_relaxed);
  } while (id == 0 || id == kNewEventId);
  return id;
}

// ---- CBufEvent ----

CBufEvent::CBufEvent(DWORD id, QWORD position, LONG marker, DWORD kind, LONG value, IUnknown* object)
    : m_id(id == kNewEventId ? TakeEventId() : id),
      m_position(position),
      m_marker(marker),
      m_kind(kind),
      m_value(value) {
  AttachSink(object);
}

CBufEvent::~CBufEvent() { AttachSink(nullptr); }

BOOL CBufEvent::AttachSink(IUnknown* object) {
  if (m_sink) {
    m_sink->Release();
    m_sink = nullptr;
  }
  if (!object) return TRUE;
  m_sink = QuerySink(object);
  return m_sink ? TRUE : FALSE;
}

// ---- CQueueItem ----

CQueueItem::CQueueItem(DWORD id, IUnknown* object) : m_id(id), m_events(kNodesPerBlock), m_sink(QuerySink(object)) {}

CQueueItem::~CQueueItem() {
  if (m_sink) m_sink->Release();
  m_sink = nullptr;
  DeleteEvents();
}

BOOL CQueueItem::AddEvent(CBufEvent* event) {
  if (!event) return FALSE;
  if (m_events.PushNewest(event)) return TRUE;
  delete event;
  return FALSE;
}

BOOL CQueueItem::ReturnEvent(CBufEvent* event) {
  if (!event) return FALSE;
  if (m_events.PushOldest(event)) return TRUE;
  delete event;
  return FALSE;
}

CBufEvent* CQueueItem::RemoveEvent() {
  auto* event = static_cast<CBufEvent*>(m_events.PopOldest());
  if (m_events.IsEmpty()) m_events.FreeBlocks();
  return event;
}

CBufEvent* CQueueItem::PeekEvent() const {
  const NodeList::Node* oldest = m_events.Oldest();
  return oldest ? static_cast<CBufEvent*>(oldest->data) : nullptr;
}

BOOL CQueueItem::MoveEventsTo(CQueueItem& target) {
  // Without this test a move onto itself would not end, since each event taken off the front would
  // be listed again at the back.
  if (&target == this) return TRUE;
  BOOL all = TRUE;
  while (CBufEvent* event = RemoveEvent()) {
    // A refused event has already been deleted by AddEvent, so the loop goes on and this item
    // still ends up empty.
    if (!target.AddEvent(event)) all = FALSE;
  }
  return all;
}

void CQueueItem::DeleteEvents() {
  while (auto* event = static_cast<CBufEvent*>(m_events.PopOldest())) delete event;
  m_events.FreeBlocks();
}

// ---- CTextItem ----

CTextItem::CTextItem(DWORD id, IUnknown* object, const char* text) : CQueueItem(id, object), m_text(text) {}

BOOL CTextItem::SetPosition(int32_t position) {
  // A position equal to the length is accepted and means that the whole text has been fed.
  if (position < 0 || position > m_text.Length()) return FALSE;
  m_position = position;
  return TRUE;
}

// ---- CSampleItem ----

CSampleItem::CSampleItem(DWORD id, IUnknown* object, const void* source, DWORD sampleSize, DWORD count)
    : CQueueItem(id, object) {
  Assign(source, sampleSize, count);
}

CSampleItem::~CSampleItem() { Free(); }

BOOL CSampleItem::Allocate(DWORD sampleSize, DWORD count) {
  Free();
  if (sampleSize == 0 || count == 0) return TRUE;
  // The product is formed in 64 bits so that the limit test sees its true size: 65536 * 65536
  // would wrap to 0 in 32 bits.
  QWORD bytes = static_cast<QWORD>(sampleSize) * count;
  if (bytes > 0xFFFFFFFFu) return FALSE;
  m_buffer = static_cast<BYTE*>(std::calloc(static_cast<size_t>(bytes), 1));
  if (!m_buffer) return FALSE;
  m_byteSize = static_cast<DWORD>(bytes);
  m_sampleSize = sampleSize;
  m_count = 0;
  return TRUE;
}

BOOL CSampleItem::Assign(const void* source, DWORD sampleSize, DWORD count) {
  if (!Allocate(sampleSize, count)) return FALSE;
  if (!m_buffer) return TRUE;
  // Without a source the buffer keeps its zeros, yet all `count` samples are still marked valid.
  if (source) std::memcpy(m_buffer, source, m_byteSize);
  m_count = count;
  return TRUE;
}

DWORD CSampleItem::Capacity() const { return (m_buffer && m_sampleSize) ? m_byteSize / m_sampleSize : 0; }

BOOL CSampleItem::SetCount(DWORD n) {
  if (!m_buffer || n > Capacity()) return FALSE;
  m_count = n;
  return TRUE;
}

BOOL CSampleItem::SetRequest(DWORD n) {
  // Without a buffer the capacity is 0, so only a request of 0 is accepted.
  if (n > Capacity()) return FALSE;
  m_request = n;
  return TRUE;
}

void CSampleItem::Free() {
  std::free(m_buffer);
  m_buffer = nullptr;
  m_byteSize = 0;
  m_sampleSize = 0;
  m_count = 0;
  // The request never exceeds what the buffer holds.
  m_request = 0;
}

// ---- CStateItem ----

CStateItem::CStateItem(DWORD id, IUnknown* object, tts_context* context) : CQueueItem(id, object) { Capture(context); }

CStateItem::~CStateItem() { ReleaseSnapshot(); }

BOOL CStateItem::Capture(tts_context* context) {
  ReleaseSnapshot();
  if (!context) return TRUE;
  opb_batch* batch = nullptr;
  if (opb_save(context, &batch) != 0 || !batch) return FALSE;
  m_snapshot = batch;
  m_size = opb_size(batch);
  return TRUE;
}

void CStateItem::ReleaseSnapshot() {
  if (m_snapshot) opb_free(m_snapshot);
  m_snapshot = nullptr;
  m_size = 0;
}
