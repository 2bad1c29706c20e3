// CIndexMap: the audio output's map from a bookmark id it posted to the
// destination to the event that waits for it. A hash of 17 buckets over
// entries taken from blocks of 10; the bucket of an id is (id >> 4) % 17.
// The bucket array exists only while the map holds an entry; when the last
// entry goes, the array and every entry block are freed. The map owns its
// events (deleted on removal and with the map).
#pragma once

#include <cstdint>

#include "base/wintypes.h"

class CBufEvent;

class CIndexMap {
 public:
  static constexpr uint32_t kBuckets = 17;
  static constexpr uint32_t kEntriesPerBlock = 10;

  CIndexMap() = default;
  ~CIndexMap();  // deletes every event
  CIndexMap(const CIndexMap&) = delete;
  CIndexMap& operator=(const CIndexMap&) = delete;

  static uint32_t BucketOf(DWORD id) { return (id >> 4) % kBuckets; }

  bool Contains(DWORD id) const { return Find(id) != nullptr; }
  CBufEvent* Find(DWORD id) const;
  // Adds an entry at the head of the id's bucket; false when memory fails
  // (the event stays the caller's).
  bool Add(DWORD id, CBufEvent* event);
  // Unlinks the id's entry and hands its event to the caller; null when
  // there is none.
  CBufEvent* Take(DWORD id);
  // Deletes the id's event and entry; false when there is none.
  bool Remove(DWORD id);
  // Deletes every event and frees everything.
  void RemoveAll();

  uint32_t Count() const { return m_count; }
  bool HasBuckets() const { return m_buckets != nullptr; }

 private:
  struct Entry {
    Entry* next;
    uint32_t bucket;
    DWORD key;
    CBufEvent* value;
  };
  struct Block {
    Block* next;
    Entry entries[kEntriesPerBlock];
  };
  Entry* NewEntry();
  void Clear();

  Entry** m_buckets = nullptr;
  uint32_t m_count = 0;
  Entry* m_free = nullptr;
  Block* m_blocks = nullptr;
};
