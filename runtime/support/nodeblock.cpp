#include "nodeblock.h"

#include <cstdlib>

CNodeBlock* CNodeBlock::Append(CNodeBlock** head, uint32_t count, uint32_t size) {
  uint64_t bytes = static_cast<uint64_t>(count) * size;
  // Sizes are 32-bit quantities in the engine; a block past that is a bad request.
  if (bytes > INT32_MAX) return nullptr;
  auto* block = static_cast<CNodeBlock*>(std::malloc(kDataOffset + static_cast<size_t>(bytes)));
  if (!block) return nullptr;
  block->next = *head;
  *head = block;
  return block;
}

void CNodeBlock::FreeChain(CNodeBlock* first) {
  while (first) {
    CNodeBlock* next = first->next;
    std::free(first);
    first = next;
  }
}
