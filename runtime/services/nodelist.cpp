/*
 * Works a doubly linked list whose nodes are recycled instead of being freed one by one. Both
 * pushes draw a node through TakeNode, which carves a new block when the free list runs dry; the
 * pops and Remove hand nodes back through Unlink. Head, tail and count change together, so both
 * ends are null exactly when the list is empty. There is no locking here, so callers that share a
 * list must serialise their calls.
 */
#include "nodelist.h"

NodeList::Node* NodeList::TakeNode() {
  if (!m_free) {
    CNodeBlock* block = CNodeBlock::Append(&m_blocks, m_nodesPerBlock, sizeof(Node));
    if (!block) return nullptr;
    block->PushNodes(m_nodesPerBlock, m_free);
  }
  Node* node = m_free;
  // The free list is chained through next, so the link must be read before the node is cleared.
  m_free = node->next;
  *node = Node{nullptr, nullptr, nullptr};
  return node;
}

BOOL NodeList::PushNewest(void* data) {
  Node* node = TakeNode();
  if (!node) return FALSE;
  node->data = data;
  node->next = m_head;
  if (m_head)
    m_head->prev = node;
  else
    m_tail = node;
  m_head = node;
  ++m_count;
  return TRUE;
}

BOOL NodeList::PushOldest(void* data) {
  Node* node = TakeNode();
  if (!node) return FALSE;
  node->data = data;
  node->prev = m_tail;
  if (m_tail)
    m_tail->next = node;
  else
    m_head = node;
  m_tail = node;
  ++m_count;
  return TRUE;
}

void NodeList::Unlink(Node* node) {
  if (node->prev)
    node->prev->next = node->next;
  else
    m_head = node->next;
  if (node->next)
    node->next->prev = node->prev;
  else
    m_tail = node->prev;
  node->prev = nullptr;
  node->data = nullptr;
  node->next = m_free;
  m_free = node;
  --m_count;
}

void* NodeList::PopOldest() {
  if (!m_tail) return nullptr;
  // Read first, because Unlink clears the node's data.
  void* data = m_tail->data;
  Unlink(m_tail);
  return data;
}

void* NodeList::PopNewest() {
  if (!m_head) return nullptr;
  void* data = m_head->data;
  Unlink(m_head);
  return data;
}

BOOL NodeList::Remove(const void* data) {
  for (Node* node = m_tail; node; node = node->prev) {
    if (node->data != data) continue;
    // Unlink nulls node->prev, so the walk cannot go on from this node and ends here.
    Unlink(node);
    return TRUE;
  }
  return FALSE;
}

int32_t NodeList::BlockCount() const {
  int32_t n = 0;
  for (CNodeBlock* b = m_blocks; b; b = b->next) ++n;
  return n;
}

void NodeList::FreeBlocks() {
  m_head = m_tail = nullptr;
  m_count = 0;
  m_free = nullptr;
  CNodeBlock::FreeChain(m_blocks);
  m_blocks = nullptr;
}
