#include "stringmap.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

bool SameKey(const CRefString& key, const char* text, size_t length) {
  return static_cast<size_t>(key.Length()) == length && std::memcmp(key.Text(), text, length) == 0;
}

// Nothing has changed when storage runs out: the caller may catch this.
[[noreturn]] void MapOutOfStorage() { throw std::bad_alloc(); }

}  // namespace

StringMap::Node* StringMap::Lookup(const char* key) const { return key ? Find(key, std::strlen(key)) : nullptr; }

StringMap::Node* StringMap::Find(const char* key, size_t length) const {
  if (!m_buckets) return nullptr;
  for (Node* node = m_buckets[BucketOf(key)]; node; node = node->next)
    if (SameKey(node->key, key, length)) return node;
  return nullptr;
}

void StringMap::Insert(const CRefString& key, const CRefString& value) {
  if (Node* found = Find(key.Text(), static_cast<size_t>(key.Length()))) {
    found->value = value;
    return;
  }
  if (!m_buckets) {
    m_buckets = static_cast<Node**>(std::calloc(m_bucketCount, sizeof(Node*)));
    if (!m_buckets) MapOutOfStorage();
  }
  Node* node = TakeFreeNode();
  ++m_count;
  uint32_t bucket = BucketOf(key.Text());
  node->bucket = bucket;
  new (&node->key) CRefString(key);
  node->next = m_buckets[bucket];
  m_buckets[bucket] = node;
  new (&node->value) CRefString(value);
}

StringMap::Node* StringMap::TakeFreeNode() {
  if (!m_free) {
    CNodeBlock* block = CNodeBlock::Append(&m_blocks, m_nodesPerBlock, sizeof(Node));
    if (!block) MapOutOfStorage();
    block->PushNodes(m_nodesPerBlock, m_free);
  }
  Node* node = m_free;
  m_free = node->next;
  return node;
}

BOOL StringMap::Remove(const char* key) {
  if (!m_buckets || !key) return FALSE;
  size_t length = std::strlen(key);
  for (Node** link = &m_buckets[BucketOf(key)]; *link; link = &(*link)->next) {
    Node* node = *link;
    if (!SameKey(node->key, key, length)) continue;
    *link = node->next;
    node->key.~CRefString();
    node->value.~CRefString();
    node->next = m_free;
    m_free = node;
    --m_count;
    return TRUE;
  }
  return FALSE;
}

void StringMap::RemoveAll() {
  if (m_buckets) {
    for (uint32_t b = 0; b < m_bucketCount; ++b) {
      for (Node* node = m_buckets[b]; node; node = node->next) {
        node->key.~CRefString();
        node->value.~CRefString();
      }
    }
    std::free(m_buckets);
    m_buckets = nullptr;
  }
  m_count = 0;
  m_free = nullptr;
  CNodeBlock::FreeChain(m_blocks);
  m_blocks = nullptr;
}

StringMap::Node* StringMap::FirstFrom(uint32_t bucket) const {
  if (!m_buckets) return nullptr;
  for (; bucket < m_bucketCount; ++bucket)
    if (m_buckets[bucket]) return m_buckets[bucket];
  return nullptr;
}

StringMap::Node* StringMap::First() const { return FirstFrom(0); }

StringMap::Node* StringMap::Next(const Node* node) const {
  if (!node) return nullptr;
  return node->next ? node->next : FirstFrom(node->bucket + 1);
}

int32_t StringMap::BlockCount() const {
  int32_t n = 0;
  for (CNodeBlock* b = m_blocks; b; b = b->next) ++n;
  return n;
}
