/*
 * Delivers engine notifications to the sinks an application registers. CNotifySinkTable keeps
 * several general sinks under numeric keys and broadcasts attribute and audio events to them.
 * CBufSinkHolder keeps a single buffer sink and passes on text, bookmark and word events, and it
 * can hand one text-done event to the audio output for later delivery. Both hold a reference on
 * each registered sink, and both take extra references around callbacks, since a sink may change
 * its registration while it is being called.
 */
#include "notifysinks.h"

#include "audiodev.h"
#include "processlog.h"

namespace {

constexpr int32_t kMsgBuffer = 43;

}  // namespace

// ---- CNotifySinkTable ----

CNotifySinkTable::~CNotifySinkTable() {
  for (Entry& e : m_entries) {
    IUnknown* sink = e.sink;
    // The slot is emptied before Release, so code run by the sink's release finds no stale pointer
    // in it.
    e = Entry{};
    if (sink) sink->Release();
  }
}

HRESULT CNotifySinkTable::Register(void* sink, REFIID iid, DWORD* key) {
  if (!sink || !key) return E_INVALIDARG;
  if (!(iid == IID_ITTSNotifySinkW) && !(iid == IID_ITTSNotifySinkA)) return E_NOINTERFACE;
  for (int32_t i = 0; i < kEntries; ++i) {
    Entry& e = m_entries[i];
    // Key 0 marks a free slot.
    if (e.key != 0) continue;
    // Both sink interfaces start with the IUnknown operations.
    auto* unknown = static_cast<IUnknown*>(static_cast<ITTSNotifySinkW*>(sink));
    unknown->AddRef();
    // The key is the slot number plus one, so slot 0 gives key 1 and no valid key is 0. A freed
    // slot is reused, and its old key then names the new sink.
    e.key = static_cast<DWORD>(i + 1);
    e.iid = iid;
    e.sink = unknown;
    *key = e.key;
    return S_OK;
  }
  return E_OUTOFMEMORY;
}

// Key 0 is refused up front because it would match the first free slot in the search.
HRESULT CNotifySinkTable::UnRegister(DWORD key) {
  if (key == 0) return TTSERR_INVALIDKEY;
  for (Entry& e : m_entries) {
    if (e.key != key) continue;
    IUnknown* sink = e.sink;
    e = Entry{};
    if (sink) sink->Release();
    return S_OK;
  }
  return TTSERR_INVALIDKEY;
}

int32_t CNotifySinkTable::Count() const {
  int32_t n = 0;
  for (const Entry& e : m_entries) n += e.key != 0 ? 1 : 0;
  return n;
}

void CNotifySinkTable::AttribChanged(DWORD code) { Broadcast(Kind::Attrib, code); }
void CNotifySinkTable::AudioStart(QWORD position) { Broadcast(Kind::Start, position); }
void CNotifySinkTable::AudioStop(QWORD position) { Broadcast(Kind::Stop, position); }

void CNotifySinkTable::Broadcast(Kind kind, QWORD value) {
  if (!m_enabled) return;
  // Callbacks run over a private copy with its own references. A sink that unregisters itself or
  // another during the broadcast cannot upset the loop or destroy a sink still to be called; one
  // removed midway still gets this event.
  Entry snapshot[kEntries];
  int32_t n = 0;
  for (const Entry& e : m_entries) {
    if (e.key == 0 || !e.sink) continue;
    snapshot[n] = e;
    snapshot[n].sink->AddRef();
    ++n;
  }
  if (n == 0) return;
  // From here on `this` may go away (a sink releasing the engine).
  IUnknown* owner = m_owner;
  if (owner) owner->AddRef();
  for (int32_t i = 0; i < n; ++i) {
    // The W and A sinks have the same operations in the same places; they
    // differ only in text, and these carry none.
    auto* sink = reinterpret_cast<ITTSNotifySinkW*>(snapshot[i].sink);
    switch (kind) {
      case Kind::Attrib:
        // The interface id stored at registration picks the type to call through, here and in the
        // cases below.
        if (snapshot[i].iid == IID_ITTSNotifySinkA)
          reinterpret_cast<ITTSNotifySinkA*>(snapshot[i].sink)->AttribChanged(static_cast<DWORD>(value));
        else
          sink->AttribChanged(static_cast<DWORD>(value));
        break;
      case Kind::Start:
        if (snapshot[i].iid == IID_ITTSNotifySinkA)
          reinterpret_cast<ITTSNotifySinkA*>(snapshot[i].sink)->AudioStart(value);
        else
          sink->AudioStart(value);
        break;
      case Kind::Stop:
        if (snapshot[i].iid == IID_ITTSNotifySinkA)
          reinterpret_cast<ITTSNotifySinkA*>(snapshot[i].sink)->AudioStop(value);
        else
          sink->AudioStop(value);
        break;
    }
  }
  // Sinks are released before the owner, whose reference is given up last to keep it alive until
  // the work is done.
  for (int32_t i = 0; i < n; ++i) snapshot[i].sink->Release();
  if (owner) owner->Release();
}

// ---- CBufSinkHolder ----

CBufSinkHolder::~CBufSinkHolder() { Clear(); }

HRESULT CBufSinkHolder::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (iid == IID_IUnknown || iid == IID_ITTSBufNotifySink) {
    *object = static_cast<ICoreBufSink*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

ULONG CBufSinkHolder::AddRef() { return ++m_refs; }

ULONG CBufSinkHolder::Release() {
  // The count is kept in a local because m_refs cannot be read after the delete.
  const ULONG left = --m_refs;
  if (left == 0) delete this;
  return left;
}

HRESULT CBufSinkHolder::Register(void* sink, REFIID iid) {
  // The old sink goes first whatever follows: a null sink therefore just unregisters, and an
  // unsupported interface returns an error with no sink left registered.
  Clear();
  if (!sink) return S_OK;
  if (!(iid == IID_ITTSBufNotifySink)) return E_NOINTERFACE;
  m_sink = static_cast<ITTSBufNotifySink*>(sink);
  m_sink->AddRef();
  m_iid = iid;
  m_registered = 1;
  ProcessLogWrite(kMsgBuffer, "Register", 1);
  return S_OK;
}

void CBufSinkHolder::Clear() {
  // The members are reset before the release, so a call coming back in from the sink finds the
  // holder already empty.
  ITTSBufNotifySink* sink = m_sink;
  m_sink = nullptr;
  m_registered = 0;
  m_iid = IID{};
  if (sink) sink->Release();
}

// Returns the sink with an added reference that the caller must release, or null when none is
// registered. That reference keeps the sink alive even if the callback clears or replaces the
// registration.
ITTSBufNotifySink* CBufSinkHolder::Take() {
  if (!m_registered || !m_sink || !(m_iid == IID_ITTSBufNotifySink)) return nullptr;
  m_sink->AddRef();
  return m_sink;
}

int32_t CBufSinkHolder::OnTextDataStarted(QWORD position) {
  ITTSBufNotifySink* sink = Take();
  if (!sink) return 0;
  // The log takes 32 bits, so only the low half of the position is written: 0x100000005 is logged
  // as 5. The sink still gets the full value.
  ProcessLogWrite(kMsgBuffer, "OnTextDataStarted", static_cast<int32_t>(position & 0xFFFFFFFFu));
  sink->TextDataStarted(position);
  sink->Release();
  return 0;
}

int32_t CBufSinkHolder::OnTextDataDone(QWORD position, DWORD flags) {
  if (m_deferrer) {
    CAudioDev* output = m_deferrer;
    // Cleared before the call, so the next text-done event goes straight to the sink unless a
    // deferrer is set again.
    m_deferrer = nullptr;  // once
    output->DeferTextDone(this, position, flags);
    return 0;
  }
  DeliverTextDone(position, flags);
  return 0;
}

// The common end of the direct and deferred paths. The sink is looked up at delivery, so a
// deferred event goes to whichever sink is registered by then, or is dropped if there is none.
void CBufSinkHolder::DeliverTextDone(QWORD position, DWORD flags) {
  ITTSBufNotifySink* sink = Take();
  if (!sink) return;
  ProcessLogWrite(kMsgBuffer, "OnTextDataDone", static_cast<int32_t>(position & 0xFFFFFFFFu));
  sink->TextDataDone(position, flags);
  sink->Release();
}

int32_t CBufSinkHolder::OnBookMark(QWORD position, DWORD mark) {
  ITTSBufNotifySink* sink = Take();
  if (!sink) return 0;
  // Bookmark and word events are passed on at once and, unlike the text events, are not logged.
  sink->BookMark(position, mark);
  sink->Release();
  return 0;
}

int32_t CBufSinkHolder::OnWordPosition(QWORD position, DWORD offset) {
  ITTSBufNotifySink* sink = Take();
  if (!sink) return 0;
  sink->WordPosition(position, offset);
  sink->Release();
  return 0;
}
