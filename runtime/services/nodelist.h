// NodeList: the doubly linked list behind the engine's first-in first-out
// lists (work items, events, tag parameters). Each node carries one pointer of
// data. Nodes are carved from CNodeBlock blocks of a fixed number of nodes and
// kept on a free list; a removed node goes back onto the free list, and the
// blocks are freed only all at once (FreeBlocks).
//
// New entries go in at the head (the newest end) and come out at the tail (the
// oldest end). Two further operations serve the owners that need them: putting
// an entry back as the oldest (an event that is not yet due) and taking out
// one given entry wherever it stands (a work item that is withdrawn).
//
// The list owns nodes, never the data they point at.
#pragma once

#include <cstdint>

#include "base/wintypes.h"
#include "nodeblock.h"

class NodeList {
 public:
  struct Node {
    Node* next;  // towards the tail (older)
    Node* prev;  // towards the head (newer)
    void* data;
  };

  explicit NodeList(uint32_t nodesPerBlock = 10) : m_nodesPerBlock(nodesPerBlock ? nodesPerBlock : 1) {}
  ~NodeList() { FreeBlocks(); }
  NodeList(const NodeList&) = delete;
  NodeList& operator=(const NodeList&) = delete;

  // The data becomes the newest entry. FALSE (nothing changed) when no node
  // block can be allocated.
  BOOL PushNewest(void* data);
  // The data becomes the oldest entry, ahead of everything listed. FALSE
  // (nothing changed) when no node block can be allocated.
  BOOL PushOldest(void* data);
  // Takes the oldest entry off and returns its data; null when empty.
  void* PopOldest();
  // Takes the newest entry off and returns its data; null when empty.
  void* PopNewest();
  // Takes off the oldest entry whose data is `data`; FALSE when none is.
  BOOL Remove(const void* data);

  // Walking from the oldest entry to the newest: Oldest(), then Newer(node).
  Node* Oldest() const { return m_tail; }
  Node* Newest() const { return m_head; }
  static Node* Newer(const Node* node) { return node ? node->prev : nullptr; }
  static Node* Older(const Node* node) { return node ? node->next : nullptr; }

  int32_t GetCount() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }
  // Node blocks allocated since the last FreeBlocks.
  int32_t BlockCount() const;

  // Empties the list (head, tail, count and free list) and frees every node
  // block. The data the nodes pointed at is not touched.
  void FreeBlocks();

 private:
  Node* TakeNode();
  void Unlink(Node* node);

  Node* m_head = nullptr;  // newest
  Node* m_tail = nullptr;  // oldest
  int32_t m_count = 0;
  Node* m_free = nullptr;
  CNodeBlock* m_blocks = nullptr;
  uint32_t m_nodesPerBlock;
};
