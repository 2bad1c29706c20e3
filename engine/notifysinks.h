// The engine's two carriers of notifications back to the client:
//
// CNotifySinkTable  up to four ITTSNotifySinkW/A sinks registered through
//                   ITTSCentral::Register (attribute changes, audio start and
//                   stop), and the flag that turns the broadcasts off.
// CBufSinkHolder    the ITTSBufNotifySink a client hands with one TextData
//                   call (text started and done, bookmarks, word positions),
//                   shared by reference between the call, the driver's text
//                   item and every event made for that text.
//
// Broadcasts call a snapshot of the sinks, each held by a reference, and
// hold the owning engine meanwhile, so a sink may unregister itself (or
// another) or release the engine inside a notification. After the last
// call a broadcast touches nothing of the table.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/wintypes.h"
#include "coresinks.h"
#include "speech/speechapi.h"

class CAudioDev;

class CNotifySinkTable final : public ICoreSinkTable {
 public:
  static constexpr int32_t kEntries = 4;

  CNotifySinkTable() = default;
  ~CNotifySinkTable();  // releases every sink still registered
  CNotifySinkTable(const CNotifySinkTable&) = delete;
  CNotifySinkTable& operator=(const CNotifySinkTable&) = delete;

  // The object held (AddRef/Release) around every broadcast; null: none.
  void SetOwner(IUnknown* owner) { m_owner = owner; }

  // E_INVALIDARG for a null sink or key, E_NOINTERFACE for an identifier
  // other than IID_ITTSNotifySinkW/A, E_OUTOFMEMORY when all four are used.
  HRESULT Register(void* sink, REFIID iid, DWORD* key);
  // TTSERR_INVALIDKEY for a key no entry holds (0 included).
  HRESULT UnRegister(DWORD key);

  void AttribChanged(DWORD code);
  void AudioStart(QWORD position) override;
  void AudioStop(QWORD position) override;

  bool Enabled() const { return m_enabled != 0; }
  void SetEnabled(bool on) { m_enabled = on ? 1 : 0; }
  int32_t Count() const;

 private:
  struct Entry {
    DWORD key = 0;
    IID iid{};
    IUnknown* sink = nullptr;
  };
  enum class Kind { Attrib, Start, Stop };
  void Broadcast(Kind kind, QWORD value);

  Entry m_entries[kEntries];
  int32_t m_enabled = 1;
  IUnknown* m_owner = nullptr;
};

class CBufSinkHolder final : public ICoreBufSink {
 public:
  // With a count of 0: the caller takes the first reference.
  CBufSinkHolder() = default;
  CBufSinkHolder(const CBufSinkHolder&) = delete;
  CBufSinkHolder& operator=(const CBufSinkHolder&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // Clears any held sink; a null sink is S_OK with nothing held; an
  // identifier other than IID_ITTSBufNotifySink is E_NOINTERFACE.
  HRESULT Register(void* sink, REFIID iid);
  void Clear();
  bool Registered() const { return m_registered != 0; }
  // The output that holds TextDataDone back until the text has played
  // (null: it is delivered when the driver reports it).
  void SetDeferrer(CAudioDev* output) { m_deferrer = output; }
  // The client's TextDataDone, now.
  void DeliverTextDone(QWORD position, DWORD flags);

  int32_t OnTextDataStarted(QWORD position) override;
  int32_t OnTextDataDone(QWORD position, DWORD flags) override;
  int32_t OnBookMark(QWORD position, DWORD mark) override;
  int32_t OnWordPosition(QWORD position, DWORD offset) override;

 private:
  ~CBufSinkHolder();
  // The sink with a reference taken for one call, or null.
  ITTSBufNotifySink* Take();

  std::atomic<ULONG> m_refs{0};  // events may be freed on another thread
  int32_t m_registered = 0;
  IID m_iid{};
  ITTSBufNotifySink* m_sink = nullptr;
  CAudioDev* m_deferrer = nullptr;
};
