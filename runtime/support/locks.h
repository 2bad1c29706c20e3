// The engine's lock objects with a common lock/unlock interface, and a scope
// guard. CMutexObject is used for every lock held across calls, CEventObject
// for the work queue's "holds items" event, CCritSecObject for one critical
// section of the module's shared objects.
#pragma once

#include "base/wintypes.h"
#include "sync/sync.h"

struct SECURITY_ATTRIBUTES;

// The base: one waitable object of the system (null when there is none).
class CHandleObject {
 public:
  CHandleObject() = default;
  virtual ~CHandleObject();
  CHandleObject(const CHandleObject&) = delete;
  CHandleObject& operator=(const CHandleObject&) = delete;

  // Waits at most `timeout` milliseconds (INFINITE: without limit). TRUE when
  // the object was signalled, or was a mutex abandoned by a thread that ended
  // while owning it (the caller then owns it); FALSE when the time passes, the
  // wait fails or there is no object.
  virtual BOOL Lock(DWORD timeout = INFINITE);
  // The counting form: no effect in every class; TRUE.
  virtual BOOL Unlock(LONG count, LONG* previous);
  virtual BOOL Unlock() = 0;

  SyncWaitable* GetHandle() const { return m_handle; }

 protected:
  SyncWaitable* m_handle = nullptr;
};

class CMutexObject : public CHandleObject {
 public:
  // Engine mutexes are unnamed: a name (which this system cannot share
  // between processes) leaves the object without a mutex, so every lock fails.
  explicit CMutexObject(BOOL initiallyOwned = FALSE, const char* name = nullptr,
                        SECURITY_ATTRIBUTES* security = nullptr);
  // Releases one level of the caller's ownership; FALSE when the caller does
  // not own the mutex.
  BOOL Unlock() override;
  using CHandleObject::Unlock;
};

class CEventObject : public CHandleObject {
 public:
  explicit CEventObject(BOOL initiallySignalled = FALSE, BOOL manualReset = FALSE, const char* name = nullptr,
                        SECURITY_ATTRIBUTES* security = nullptr);
  // No effect; FALSE. The owner sets and resets the event through GetEvent().
  BOOL Unlock() override { return FALSE; }
  using CHandleObject::Unlock;
  SyncEvent* GetEvent() const { return static_cast<SyncEvent*>(m_handle); }
};

class CCritSecObject : public CHandleObject {
 public:
  CCritSecObject() = default;
  // Enters the critical section, ignoring the time-out; TRUE.
  BOOL Lock(DWORD timeout = INFINITE) override;
  BOOL Unlock() override;
  using CHandleObject::Unlock;

 private:
  SyncCriticalSection m_section;
};

// Holds a lock object for a scope; releases only a lock that is still held.
class CScopedLock {
 public:
  explicit CScopedLock(CHandleObject* object, BOOL lockNow = FALSE);
  ~CScopedLock() { Unlock(); }
  CScopedLock(const CScopedLock&) = delete;
  CScopedLock& operator=(const CScopedLock&) = delete;

  // The held flag becomes the object's Lock result, which is returned. A
  // guard that already holds its object keeps it and returns TRUE.
  BOOL Lock(DWORD timeout = INFINITE);
  // When held, unlocks the object and clears the flag; returns whether it was held.
  BOOL Unlock();
  BOOL IsHeld() const { return m_held; }

 private:
  CHandleObject* m_object;
  SyncWaitable* m_handle;  // the object's handle at construction, kept only
  BOOL m_held;
};
