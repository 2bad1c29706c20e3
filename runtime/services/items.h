// Work items: what the core driver and the audio output pass to each other.
//
// CBufEvent   one positional event (text started, bookmark, word position, a
//             voice change made by a control tag), tied to a marker in the text
//             and later to a byte position in the audio stream.
// CQueueItem  the base of the work items: an id, a first-in first-out list of
//             events and the client's buffer sink.
// CTextItem   the text of one TextData call and how far it has been fed.
// CStateItem  one finished utterance (an output batch of the core) waiting for
//             synthesis.
// CSampleItem a buffer of synthesized samples.
//
// Items and events are not locked: each belongs to one holder at a time.
// Items are always deleted through the virtual destructor of CQueueItem.
#pragma once

#include <cstdint>

#include "base/wintypes.h"
#include "com/com.h"
#include "nodelist.h"
#include "opbatch.h"
#include "refstring.h"
#include "speech/speechapi.h"

struct tts_context;

// Events and items hold the client's buffer sink as the IUnknown part of the
// interface that IID_ITTSBufNotifySink answers.

// Event kinds.
constexpr DWORD kEventTextStarted = 1;
constexpr DWORD kEventBookmark = 4;
constexpr DWORD kEventPitch = 256;
constexpr DWORD kEventReset = 512;
constexpr DWORD kEventSpeed = 768;
constexpr DWORD kEventVoice = 1024;
constexpr DWORD kEventVolume = 1280;
constexpr DWORD kEventPause = 1536;
constexpr DWORD kEventWordPosition = 0x20000;

// The id that asks an event for the next value of the event id counter.
constexpr DWORD kNewEventId = 0xFFFFFFFF;

// The process-wide event id counter (shared with the audio output's index
// map): returns the current value and advances it, atomically, so threads
// never receive the same id. It starts at 1 and never hands out 0 (the index
// map's "not entered") or kNewEventId when it wraps.
DWORD TakeEventId();

class CBufEvent {
 public:
  // Stores the fields (kNewEventId takes the next counter value) and attaches
  // the buffer sink of `object` (none when it is null or lacks one).
  CBufEvent(DWORD id, QWORD position, LONG marker, DWORD kind, LONG value, IUnknown* object);
  ~CBufEvent();  // releases the sink
  CBufEvent(const CBufEvent&) = delete;
  CBufEvent& operator=(const CBufEvent&) = delete;

  // Releases the sink held; then, with an object, asks it for the buffer sink.
  // 1 when no object was given or the query succeeded; 0 (no sink) otherwise.
  BOOL AttachSink(IUnknown* object);

  DWORD GetId() const { return m_id; }
  void SetId(DWORD id) { m_id = id; }
  QWORD GetPosition() const { return m_position; }
  void SetPosition(QWORD position) { m_position = position; }
  // The marker number; once the event is placed in a sample block, the cut
  // offset within that block.
  LONG GetMarker() const { return m_marker; }
  void SetMarker(LONG marker) { m_marker = marker; }
  DWORD GetKind() const { return m_kind; }
  LONG GetValue() const { return m_value; }
  // The buffer sink (the interface the sink identifier answered), or null.
  IUnknown* GetSink() const { return m_sink; }

 private:
  DWORD m_id;
  QWORD m_position;
  LONG m_marker;
  DWORD m_kind;
  LONG m_value;
  IUnknown* m_sink = nullptr;
};

class CQueueItem {
 public:
  static constexpr uint32_t kNodesPerBlock = 10;

  // Empty event list; the buffer sink of `object` when one is given.
  CQueueItem(DWORD id, IUnknown* object);
  // Releases the sink and deletes every event.
  virtual ~CQueueItem();
  CQueueItem(const CQueueItem&) = delete;
  CQueueItem& operator=(const CQueueItem&) = delete;

  // The item takes the event (null is ignored, 0) and lists it as the newest.
  // When it cannot be listed the event is deleted and 0 returned, so an
  // event is never left without an owner.
  BOOL AddEvent(CBufEvent* event);
  // The oldest event, taken off (the caller's now); null when there is none.
  // When the list becomes empty its node blocks are freed.
  CBufEvent* RemoveEvent();
  // Puts an event back as the oldest (one that is not due yet). Ownership as
  // for AddEvent.
  BOOL ReturnEvent(CBufEvent* event);
  // Moves every event, oldest first, behind the events of `target`. The
  // events that `target` cannot list are deleted; 0 then.
  BOOL MoveEventsTo(CQueueItem& target);
  // Deletes every event, then frees the node blocks.
  void DeleteEvents();

  int32_t GetEventCount() const { return m_events.GetCount(); }
  // The oldest event without taking it off, or null.
  CBufEvent* PeekEvent() const;
  int32_t GetEventBlockCount() const { return m_events.BlockCount(); }

  DWORD GetId() const { return m_id; }
  IUnknown* GetSink() const { return m_sink; }

 private:
  DWORD m_id;
  NodeList m_events;
  IUnknown* m_sink = nullptr;
};

class CTextItem : public CQueueItem {
 public:
  // End states.
  static constexpr int32_t kFeeding = 0;
  static constexpr int32_t kEndRefused = 1;  // the end code was sent but refused
  static constexpr int32_t kFinished = 2;
  // TextData flag bit 0: the text may hold control tags.
  static constexpr DWORD kTagged = 0x1;

  // A copy of the text (null counts as ""), read position 0, end state 0,
  // flags 0 (the caller sets them).
  CTextItem(DWORD id, IUnknown* object, const char* text);
  ~CTextItem() override = default;

  // 1 and the position stored when it is not beyond the text length, else 0.
  BOOL SetPosition(int32_t position);
  int32_t GetPosition() const { return m_position; }

  const CRefString& GetText() const { return m_text; }
  int32_t GetLength() const { return m_text.Length(); }
  int32_t GetEndState() const { return m_endState; }
  void SetEndState(int32_t state) { m_endState = state; }
  DWORD GetFlags() const { return m_flags; }
  void SetFlags(DWORD flags) { m_flags = flags; }

 private:
  CRefString m_text;
  int32_t m_position = 0;
  int32_t m_endState = kFeeding;
  DWORD m_flags = 0;
};

class CSampleItem : public CQueueItem {
 public:
  // The base item, then Assign(source, sampleSize, count).
  CSampleItem(DWORD id, IUnknown* object, const void* source, DWORD sampleSize, DWORD count);
  ~CSampleItem() override;

  // Frees any buffer. With a size or count of 0 the item stays without a
  // buffer and 1 is returned. Else a zero-filled buffer of sampleSize * count
  // bytes; 0 when that is more than 32 bits can count or cannot be allocated
  // (the item is then without a buffer). The count of valid samples and the
  // request are 0.
  BOOL Allocate(DWORD sampleSize, DWORD count);
  // Allocate; 0 when that fails. The whole buffer is copied from a source
  // that is given; the count of valid samples becomes `count` (0 without a
  // buffer).
  BOOL Assign(const void* source, DWORD sampleSize, DWORD count);
  // Samples the buffer holds; 0 without a buffer.
  DWORD Capacity() const;
  // 0 without a buffer or when n exceeds the capacity; else the count of
  // valid samples becomes n.
  BOOL SetCount(DWORD n);
  // 0 when n exceeds the capacity; else the request (the samples the next
  // synthesis call may produce) becomes n.
  BOOL SetRequest(DWORD n);
  // Frees the buffer; byte size, sample size, count and request become 0.
  void Free();

  BYTE* GetBuffer() const { return m_buffer; }
  int16_t* GetSamples() const { return reinterpret_cast<int16_t*>(m_buffer); }
  DWORD GetByteSize() const { return m_byteSize; }
  DWORD GetSampleSize() const { return m_sampleSize; }
  DWORD GetCount() const { return m_count; }
  DWORD GetRequest() const { return m_request; }

 private:
  BYTE* m_buffer = nullptr;
  DWORD m_byteSize = 0;
  DWORD m_sampleSize = 0;
  DWORD m_count = 0;
  DWORD m_request = 0;
};

class CStateItem : public CQueueItem {
 public:
  // The base item, then Capture(context).
  CStateItem(DWORD id, IUnknown* object, tts_context* context);
  ~CStateItem() override;  // ReleaseSnapshot

  // Frees any snapshot held; then, with a context, takes the context's
  // pending utterance into a new snapshot: 0 when none results, else its size
  // is kept and 1 returned. Without a context: no snapshot, 1.
  BOOL Capture(tts_context* context);
  // Frees the snapshot; size 0.
  void ReleaseSnapshot();

  opb_batch* GetSnapshot() const { return m_snapshot; }
  int32_t GetSize() const { return m_size; }

 private:
  opb_batch* m_snapshot = nullptr;
  int32_t m_size = 0;
};
