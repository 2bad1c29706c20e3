/*
 * Keeps items in a linked list behind one mutex: Put adds at the newest end, Get takes from the
 * oldest, and whatever is still listed at destruction is deleted.
 */
#include "itemqueue.h"

// The mutex is created owned and released once the queue is built, so no
// other thread can use a half-made queue.
CItemQueue::CItemQueue(uint32_t nodesPerBlock) : m_items(nodesPerBlock), m_lock(TRUE, nullptr, nullptr) {
  m_lock.Unlock();
}

CItemQueue::~CItemQueue() { Clear(); }

BOOL CItemQueue::Put(CQueueItem* item) {
  if (!item) return FALSE;
  CScopedLock lock(&m_lock, TRUE);
  return m_items.PushNewest(item);
}

CQueueItem* CItemQueue::Get() {
  CScopedLock lock(&m_lock, TRUE);
  auto* item = static_cast<CQueueItem*>(m_items.PopOldest());
  if (m_items.IsEmpty()) m_items.FreeBlocks();
  return item;
}

BOOL CItemQueue::Withdraw(const CQueueItem* item) {
  if (!item) return FALSE;
  CScopedLock lock(&m_lock, TRUE);
  BOOL found = m_items.Remove(item);
  if (m_items.IsEmpty()) m_items.FreeBlocks();
  return found;
}

int32_t CItemQueue::GetCount() {
  CScopedLock lock(&m_lock, TRUE);
  return m_items.GetCount();
}

BOOL CItemQueue::IsBusy() {
  // The zero wait makes this a probe: a free mutex is taken and given straight back, so the answer
  // may be out of date on return.
  if (!m_lock.Lock(0)) return TRUE;
  m_lock.Unlock();
  return FALSE;
}

void CItemQueue::Clear() {
  // The mutex stays held while the item destructors run, so they must not wait for a thread that
  // needs this queue.
  CScopedLock lock(&m_lock, TRUE);
  while (auto* item = static_cast<CQueueItem*>(m_items.PopNewest())) delete item;
  m_items.FreeBlocks();
}
