// StringMap: hash map from text to text with 17 buckets and nodes carved from
// node blocks of 10. Keys are compared exactly (byte by byte, case-sensitive);
// a key is in at most one node.
//
// Iteration visits buckets in ascending index and, within a bucket, runs from
// the chain's head, so the newest key of a bucket comes first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "nodeblock.h"
#include "refstring.h"

class StringMap {
 public:
  struct Node {
    Node* next;       // next node in the same bucket
    uint32_t bucket;  // HashText(key) % bucket count
    CRefString key;
    CRefString value;
  };

  static constexpr uint32_t kBucketCount = 17;
  static constexpr uint32_t kNodesPerBlock = 10;

  StringMap() = default;
  ~StringMap() { RemoveAll(); }
  StringMap(const StringMap&) = delete;
  StringMap& operator=(const StringMap&) = delete;

  // The node of `key`, or null.
  Node* Lookup(const char* key) const;
  // Replaces the value of an existing key, or adds a new entry. Throws
  // std::bad_alloc, with the map unchanged, when storage runs out.
  void Insert(const CRefString& key, const CRefString& value);
  // Removes one key; its node goes back to the free list. FALSE when absent.
  BOOL Remove(const char* key);
  // Empties the map and frees every node block and the bucket array.
  void RemoveAll();

  // Iteration: First() then Next() until null.
  Node* First() const;
  Node* Next(const Node* node) const;

  int32_t Count() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }
  // The number of node blocks allocated so far.
  int32_t BlockCount() const;

 private:
  static uint32_t BucketOf(const char* key) { return HashText(key) % kBucketCount; }
  Node* Find(const char* key, size_t length) const;
  Node* FirstFrom(uint32_t bucket) const;
  Node* TakeFreeNode();

  Node** m_buckets = nullptr;
  uint32_t m_bucketCount = kBucketCount;
  int32_t m_count = 0;
  Node* m_free = nullptr;
  CNodeBlock* m_blocks = nullptr;
  uint32_t m_nodesPerBlock = kNodesPerBlock;
};
