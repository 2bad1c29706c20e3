#include "locks.h"

CHandleObject::~CHandleObject() {
  delete m_handle;
  m_handle = nullptr;
}

BOOL CHandleObject::Lock(DWORD timeout) {
  if (!m_handle) return FALSE;
  return SyncWaitSucceeded(m_handle->Wait(timeout)) ? TRUE : FALSE;
}

BOOL CHandleObject::Unlock(LONG, LONG*) { return TRUE; }

CMutexObject::CMutexObject(BOOL initiallyOwned, const char* name, SECURITY_ATTRIBUTES*) {
  if (name) return;
  auto* mutex = new SyncMutex(initiallyOwned != FALSE);
  if (!mutex->Valid()) {
    delete mutex;
    return;
  }
  m_handle = mutex;
}

BOOL CMutexObject::Unlock() {
  if (!m_handle) return FALSE;
  return static_cast<SyncMutex*>(m_handle)->Unlock() ? TRUE : FALSE;
}

CEventObject::CEventObject(BOOL initiallySignalled, BOOL manualReset, const char* name, SECURITY_ATTRIBUTES*) {
  if (name) return;
  m_handle = new SyncEvent(manualReset != FALSE, initiallySignalled != FALSE);
}

BOOL CCritSecObject::Lock(DWORD) {
  m_section.Enter();
  return TRUE;
}

BOOL CCritSecObject::Unlock() {
  m_section.Leave();
  return TRUE;
}

CScopedLock::CScopedLock(CHandleObject* object, BOOL lockNow)
    : m_object(object), m_handle(object ? object->GetHandle() : nullptr), m_held(FALSE) {
  if (lockNow) Lock(INFINITE);
}

BOOL CScopedLock::Lock(DWORD timeout) {
  if (m_held) return TRUE;  // a guard holds its object at most once
  m_held = m_object ? m_object->Lock(timeout) : FALSE;
  return m_held;
}

BOOL CScopedLock::Unlock() {
  if (!m_held) return FALSE;
  m_object->Unlock();
  m_held = FALSE;
  return TRUE;
}
