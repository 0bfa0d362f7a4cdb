/*
 * Hands out runs of adjacent blocks, first fit, from a map holding one byte per block, non-zero
 * for taken. The run is recorded only in a descriptor inside the object's own record, and freeing
 * reads it back from there, so an object can hold one run at a time and must free it before asking
 * again.
 */
#include "generated/module/objects/work_block_heap.h"

#include <algorithm>
#include <cstring>

namespace orvane::module {
namespace {

uint8_t* BlockMap(const GuestContext& c) { return HostOf(c.Address(sym::WorkBlockMap)); }

uint32_t AllocWorkBlocksUntagged(GuestContext& c, uint32_t object, uint32_t size) {
  return AllocWorkBlocks(c, object, size, kUntaggedWorkBlocks);
}

uint32_t GetWorkArea(GuestContext&, uint32_t object) { return WorkBlocksOf(object)->address; }

uint32_t IsWorkSizeZero(GuestContext&, uint32_t object) {
  return WorkBlocksOf(object)->size.get() == 0 ? 1 : 0;
}

}  // namespace

uint32_t AllocWorkBlocks(GuestContext& c, uint32_t object, uint32_t size, uint32_t tag) {
  // Every size takes one block more than its whole blocks: 64 bytes take two.
  const uint32_t needed = (size >> 6) + 1;
  const uint8_t* map = BlockMap(c);
  uint32_t start = 0;
  uint32_t run = 0;
  // A taken block restarts the run just after it. With blocks 0, 1 and 4 taken, 100 bytes need two
  // blocks: start moves to 2 and the loop stops once block 3 completes the run.
  for (uint32_t block = 0; block < kWorkBlockCount && run < needed; ++block) {
    if (map[block]) {
      start = block + 1;
      run = 0;
    } else {
      ++run;
    }
  }
  // Failure comes before any write, so the map and the descriptor stay as they were.
  if (run < needed) return 0;
  WorkBlockDescriptor& descriptor = *WorkBlocksOf(object);
  descriptor.first = start;
  descriptor.count = needed;
  descriptor.size = size;
  descriptor.tag = tag;
  descriptor.address = c.Address(sym::WorkBlockHeap) + kWorkBlockSize * start;
  std::memset(BlockMap(c) + start, 1, needed);
  return 1;
}

void FreeWorkBlocks(GuestContext& c, uint32_t object) {
  WorkBlockDescriptor& descriptor = *WorkBlocksOf(object);
  const uint32_t count = descriptor.count;
  if (count == 0) return;
  // A descriptor overwritten by its object's own code never frees beyond
  // the map.
  const uint32_t first = descriptor.first;
  if (first < kWorkBlockCount) {
    // With first 1490 and count 20, only the last 10 map bytes are cleared.
    std::memset(BlockMap(c) + first, 0, std::min(count, kWorkBlockCount - first));
  }
  // A zero count makes a second free do nothing. The size stays, so IsWorkSizeZero still answers
  // for the run given back.
  descriptor.count = 0;
}

XRT_GUEST_ROUTINE(sym::AllocWorkBlocks, AllocWorkBlocks);
XRT_GUEST_ROUTINE(sym::AllocWorkBlocksUntagged, AllocWorkBlocksUntagged);
XRT_GUEST_ROUTINE(sym::GetWorkArea, GetWorkArea);
XRT_GUEST_ROUTINE(sym::IsWorkSizeZero, IsWorkSizeZero);

}  // namespace orvane::module
