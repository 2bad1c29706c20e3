/*
 * Implements the hash map with chained buckets and a free list that recycles entries between
 * blocks. Add draws from the free list, Take returns entries to it, and Clear drops all storage
 * once the count reaches zero.
 */
#include "indexmap.h"

#include <new>

#include "items.h"

CIndexMap::~CIndexMap() { RemoveAll(); }

CBufEvent* CIndexMap::Find(DWORD id) const {
  if (!m_buckets) return nullptr;
  for (Entry* e = m_buckets[BucketOf(id)]; e; e = e->next)
    if (e->key == id) return e->value;
  return nullptr;
}

CIndexMap::Entry* CIndexMap::NewEntry() {
  if (!m_free) {
    auto* block = new (std::nothrow) Block;
    if (!block) return nullptr;
    block->next = m_blocks;
    m_blocks = block;
    // Each entry is pushed on the front, so the last of the block is handed out first.
    for (Entry& e : block->entries) {
      e.next = m_free;
      m_free = &e;
    }
  }
  Entry* e = m_free;
  m_free = e->next;
  e->next = nullptr;
  e->bucket = 0;
  e->key = 0;
  e->value = nullptr;
  ++m_count;
  return e;
}

bool CIndexMap::Add(DWORD id, CBufEvent* event) {
  if (!m_buckets) {
    m_buckets = new (std::nothrow) Entry*[kBuckets]();
    if (!m_buckets) return false;
  }
  Entry* e = NewEntry();
  if (!e) {
    // Drops a bucket array allocated just above, keeping the rule that an empty map has none.
    if (m_count == 0) Clear();
    return false;
  }
  // For example, ids 16 to 31 fall in bucket 1, and id 272 gives 17 % 17, bucket 0. Duplicates are
  // not checked; the newest is found first.
  e->bucket = BucketOf(id);
  e->key = id;
  e->value = event;
  e->next = m_buckets[e->bucket];
  m_buckets[e->bucket] = e;
  return true;
}

bool CIndexMap::Remove(DWORD id) {
  if (!m_buckets) return false;
  CBufEvent* event = Take(id);
  if (!event) return false;
  delete event;
  return true;
}

CBufEvent* CIndexMap::Take(DWORD id) {
  if (!m_buckets) return nullptr;
  Entry** link = &m_buckets[BucketOf(id)];
  while (*link && (*link)->key != id) link = &(*link)->next;
  Entry* e = *link;
  if (!e) return nullptr;
  *link = e->next;
  CBufEvent* event = e->value;
  e->value = nullptr;
  e->next = m_free;
  m_free = e;
  --m_count;
  // May free the block that holds e, so the event pointer was copied out beforehand.
  if (m_count == 0) Clear();
  return event;
}

void CIndexMap::RemoveAll() {
  if (m_buckets) {
    for (uint32_t b = 0; b < kBuckets; ++b) {
      for (Entry* e = m_buckets[b]; e; e = e->next) {
        delete e->value;
        e->value = nullptr;
      }
    }
  }
  Clear();
}

// Frees storage only; events still in entries are not deleted here, so RemoveAll deletes them
// first.
void CIndexMap::Clear() {
  delete[] m_buckets;
  m_buckets = nullptr;
  while (m_blocks) {
    Block* next = m_blocks->next;
    delete m_blocks;
    m_blocks = next;
  }
  m_free = nullptr;
  m_count = 0;
}
