// CNodeBlock: a chain of storage blocks from which lists, queues and maps
// carve their equal-sized nodes. A block begins with the link to the next
// block of its chain; its elements follow on an 8-byte boundary. The newest
// block is at the head. Owners keep their own free lists; blocks are freed
// only all at once.
#pragma once

#include <cstddef>
#include <cstdint>

struct CNodeBlock {
  CNodeBlock* next;

  // Allocates a block with room for count * size bytes of elements, links it
  // in front of the chain at *head and stores it as the new head. Null (and
  // the chain unchanged) when count * size exceeds 2^31 - 1 bytes or storage
  // runs out.
  static CNodeBlock* Append(CNodeBlock** head, uint32_t count, uint32_t size);

  // Frees `first` and every block after it. The owner then sets its head to null.
  static void FreeChain(CNodeBlock* first);

  // The first element of the block.
  void* Data() { return reinterpret_cast<unsigned char*>(this) + kDataOffset; }

  // Pushes the block's `count` nodes onto a free list linked through their
  // `next` fields, last to first, so that the block's first node is taken
  // first.
  template <class Node>
  void PushNodes(uint32_t count, Node*& free) {
    Node* nodes = static_cast<Node*>(Data());
    for (uint32_t i = count; i-- > 0;) {
      nodes[i].next = free;
      free = &nodes[i];
    }
  }

  static constexpr size_t kDataOffset = (sizeof(CNodeBlock*) + 7) & ~size_t{7};
};
