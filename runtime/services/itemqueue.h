// CItemQueue: the mutex-guarded first-in first-out queue in which the core
// driver keeps its text items and its utterances. The client's thread fills
// the text queue (TextData) while the audio output's timer or notifications
// empty it, so every operation but IsBusy holds the queue's mutex for its
// duration.
//
// The queue owns the items in it; an item taken out belongs to the caller.
#pragma once

#include <cstdint>

#include "base/wintypes.h"
#include "items.h"
#include "locks.h"
#include "nodelist.h"

class CItemQueue {
 public:
  explicit CItemQueue(uint32_t nodesPerBlock = 10);
  // Clear.
  ~CItemQueue();
  CItemQueue(const CItemQueue&) = delete;
  CItemQueue& operator=(const CItemQueue&) = delete;

  // The item becomes the newest; 1. A null item, or one that cannot be
  // listed (no node block), gives 0 and stays the caller's.
  BOOL Put(CQueueItem* item);
  CItemQueue& operator<<(CQueueItem* item) {
    Put(item);
    return *this;
  }
  // The oldest item, taken out (the caller's now); null when the queue is
  // empty. When the queue becomes empty its node blocks are freed.
  CQueueItem* Get();
  CItemQueue& operator>>(CQueueItem*& item) {
    item = Get();
    return *this;
  }
  // Takes one given item out of the queue wherever it stands (a text item
  // withdrawn after it was put); 1 when it was there, the caller's again.
  BOOL Withdraw(const CQueueItem* item);

  int32_t GetCount();
  // 1 when another thread holds the queue's mutex at this instant, else 0
  // (the owner itself may take the mutex again, so it never sees 1).
  BOOL IsBusy();
  // Deletes every item, newest first, and frees the node blocks.
  void Clear();

  // The queue's mutex, for a caller that needs several operations as one.
  CHandleObject& GetLock() { return m_lock; }

 private:
  NodeList m_items;
  CMutexObject m_lock;
};
