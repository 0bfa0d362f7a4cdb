#pragma once
// Resource groups: a task group that loads a queue of items from the game's
// data, item by item, in a worker task of its first list. Derived classes
// read, decompress and judge completion; the group hands each item's data to
// the word the item names, as a byte buffer or as a packed-tree reader.

#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/guest_vector.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

struct ResourceGroup {
  TaskGroup group;
  be<uint32_t> state_routine;  // guest code address; takes the group
  GuestVector queue;           // ResourceItem pointers, taken from the front
  uint8_t reserved;
  uint8_t finished;
  uint8_t cancelled;
  uint8_t pad103;
  be<uint32_t> worker_param;  // copied into each worker task
  be<uint32_t> done_flag;     // outside byte set to 1 on completion, or 0
  uint8_t byte112;
  uint8_t persistent;  // 0: refill, start one worker, wait for completion
  uint8_t pad114[2];
  be<uint32_t> word116;
  be<uint32_t> source;  // owned queue source, or 0
};
XRT_CHECK_OFFSET(ResourceGroup, state_routine, 72);
XRT_CHECK_OFFSET(ResourceGroup, queue, 76);
XRT_CHECK_OFFSET(ResourceGroup, reserved, 100);
XRT_CHECK_OFFSET(ResourceGroup, cancelled, 102);
XRT_CHECK_OFFSET(ResourceGroup, worker_param, 104);
XRT_CHECK_OFFSET(ResourceGroup, done_flag, 108);
XRT_CHECK_OFFSET(ResourceGroup, persistent, 113);
XRT_CHECK_OFFSET(ResourceGroup, word116, 116);
XRT_CHECK_OFFSET(ResourceGroup, source, 120);
XRT_CHECK_SIZE(ResourceGroup, 124);

// What an item's data becomes.
inline constexpr uint32_t kItemRawBuffer = 0;
inline constexpr uint32_t kItemPackedTree = 1;

// Status words the loader writes.
inline constexpr uint32_t kItemLoaded = 1;
inline constexpr uint32_t kItemFailed = 2;

struct ResourceItem {
  be<uint32_t> word0;
  GuestString path;
  be<uint32_t> data_out;  // receives the buffer or the reader
  be<uint32_t> size_out;  // receives a raw buffer's size, or 0
  be<uint32_t> status;    // receives kItemLoaded or kItemFailed, or 0
  uint8_t compressed;
  uint8_t pad45[3];
  be<uint32_t> kind;
};
XRT_CHECK_OFFSET(ResourceItem, path, 4);
XRT_CHECK_OFFSET(ResourceItem, data_out, 32);
XRT_CHECK_OFFSET(ResourceItem, status, 40);
XRT_CHECK_OFFSET(ResourceItem, compressed, 44);
XRT_CHECK_OFFSET(ResourceItem, kind, 48);
XRT_CHECK_SIZE(ResourceItem, 52);

// Virtual slots of a resource group past the task group's.
inline constexpr uint32_t kResourceGroupSlotIsComplete = 5;
inline constexpr uint32_t kResourceGroupSlotFillQueue = 6;
inline constexpr uint32_t kResourceGroupSlotBeginRead = 7;
inline constexpr uint32_t kResourceGroupSlotEndRead = 8;
inline constexpr uint32_t kResourceGroupSlotDecompress = 9;

// Virtual slots of a queue source.
inline constexpr uint32_t kQueueSourceSlotFill = 1;

void ResourceGroupConstructor(GuestContext& c, gp<ResourceGroup> group);
void ResourceGroupDestructor(GuestContext& c, gp<ResourceGroup> group);

}  // namespace orvane::main_image
