// The list of the physical-memory blocks the module has allocated, so that
// they can all be released when it stops, and the forwarders to the system's
// physical allocator.

#include "generated/module/entry/module_interface.h"
#include "generated/module/system/system_library.h"

namespace orvane::module {
namespace {

// One tracked block. The node is a separate physical allocation of its own, so releasing an entry
// takes two frees.
struct PhysicalBlockNode {
  be<uint32_t> block;
  be<uint32_t> size;
  be<uint32_t> alignment;
  be_gp<PhysicalBlockNode> next;
};
XRT_CHECK_SIZE(PhysicalBlockNode, 16);

// `head` and `tail` are both null or both set, the tail's `next` is null, and `count` is the
// number of linked nodes.
struct PhysicalBlockList {
  be_gp<PhysicalBlockNode> head;
  be_gp<PhysicalBlockNode> tail;
  be<uint32_t> count;
  be<uint32_t> initialised;
};
XRT_CHECK_SIZE(PhysicalBlockList, 16);

constexpr uint32_t kNodeAlignment = 16;

PhysicalBlockList& List(const GuestContext& c) {
  PhysicalBlockList& list = *c.Data<PhysicalBlockList>(sym::PhysicalBlockList);
  // The list sets itself up on first use, which relies on this word being 0 until then. Every
  // routine that touches the list has to reach it through here.
  if (list.initialised.get() == 0) {
    list.head = gp<PhysicalBlockNode>();
    list.tail = gp<PhysicalBlockNode>();
    list.count = 0;
    list.initialised = 1;
  }
  return list;
}

}  // namespace

uint32_t PhysicalAllocAligned(GuestContext& c, uint32_t size, uint32_t alignment) {
  return c.Call<uint32_t>(sym::XPhysicalAlloc, size, kMaximumPhysicalAddress, alignment,
                          kPageReadWrite);
}

void PhysicalFree(GuestContext& c, uint32_t block) { c.Call(sym::XPhysicalFree, block); }

namespace {

void FreePhysicalBlockAt(GuestContext& c, gp<be<uint32_t>> word) {
  if (!word) return;
  // A word holding 0 is still passed on. Clearing the word afterwards keeps its owner from holding
  // the address of a released block.
  FreePhysicalBlock(c, *word);
  *word = 0;
}

}  // namespace

// Returns 0 if either allocation fails, with the list unchanged and nothing left allocated.
uint32_t AllocPhysicalBlock(GuestContext& c, uint32_t size, uint32_t alignment) {
  PhysicalBlockList& list = List(c);
  const uint32_t block = PhysicalAllocAligned(c, size, alignment);
  if (!block) return 0;
  const gp<PhysicalBlockNode> node(PhysicalAllocAligned(c, sizeof(PhysicalBlockNode), kNodeAlignment));
  if (!node) {
    // Without its node the block could never be released with the list.
    PhysicalFree(c, block);
    return 0;
  }
  // New nodes go at the end, so the list stays in allocation order. An empty list has no tail to
  // link from and takes the node as its head.
  if (list.tail.get()) {
    list.tail->next = node;
  } else {
    list.head = node;
  }
  node->block = block;
  node->size = size;
  node->alignment = alignment;
  node->next = gp<PhysicalBlockNode>();
  list.tail = node;
  list.count = list.count.get() + 1;
  return block;
}

// Finds the block by a walk from the head, so the cost grows with the number of blocks held.
void FreePhysicalBlock(GuestContext& c, uint32_t block) {
  PhysicalBlockList& list = List(c);
  gp<PhysicalBlockNode> previous;
  for (gp<PhysicalBlockNode> node = list.head; node; previous = node, node = node->next) {
    if (node->block.get() != block) continue;
    if (previous) {
      previous->next = node->next.get();
    } else {
      list.head = node->next.get();
    }
    // Freeing the last of A, B, C makes B the tail. Freeing the only node leaves `previous` null,
    // so head and tail both become null.
    if (list.tail.get() == node) list.tail = previous;
    PhysicalFree(c, node.address());
    list.count = list.count.get() - 1;
    // Leaving at once matters, because the loop's own step would read `next` from the node just
    // freed.
    break;
  }
  // Reached whether or not a node was found, so a block that was never listed is still handed to
  // the system.
  PhysicalFree(c, block);
}

void ReleasePhysicalBlockList(GuestContext& c) {
  PhysicalBlockList& list = List(c);
  for (gp<PhysicalBlockNode> node = list.head; node;) {
    // Taken before the frees, since the node's memory is gone after them.
    const gp<PhysicalBlockNode> next = node->next;
    PhysicalFree(c, node->block);
    PhysicalFree(c, node.address());
    node = next;
  }
  // The `initialised` word stays 1, and with the list empty again, later allocations can start a
  // new one.
  list.head = gp<PhysicalBlockNode>();
  list.tail = gp<PhysicalBlockNode>();
  list.count = 0;
}

XRT_GUEST_ROUTINE(sym::AllocPhysicalBlock, AllocPhysicalBlock);
XRT_GUEST_ROUTINE(sym::FreePhysicalBlock, FreePhysicalBlock);
XRT_GUEST_ROUTINE(sym::FreePhysicalBlockAt, FreePhysicalBlockAt);
XRT_GUEST_ROUTINE(sym::ReleasePhysicalBlockList, ReleasePhysicalBlockList);
XRT_GUEST_ROUTINE(sym::PhysicalAllocAligned, PhysicalAllocAligned);
XRT_GUEST_ROUTINE(sym::PhysicalFree, PhysicalFree);

}  // namespace orvane::module
