#pragma once
// The guest library's list: a pointer to a 4-byte proxy that points back at
// the list, the head node and the element count. Nodes hold the next and
// previous links and then the value; the head node's links point at itself
// while the list is empty.

#include <cstdint>

#include "xrt/guestlib/containers/heap.h"
#include "xrt/kit/be.h"
#include "xrt/kit/guest_ptr.h"
#include "xrt/kit/layout.h"

namespace xrt::containers {

using kit::be;
using kit::gp;

struct ListNode {
  be<uint32_t> next;
  be<uint32_t> previous;
  // the value follows
};
XRT_CHECK_SIZE(ListNode, 8);

struct GuestList {
  be<uint32_t> proxy;
  be<uint32_t> head;
  be<uint32_t> count;
};
XRT_CHECK_SIZE(GuestList, 12);

// Empty, with a new proxy and a head node for values of `value_size` bytes;
// either is 0 when it could not be allocated, and a list without a head
// holds nothing.
void ConstructList(GuestContext& c, const Heap& heap, gp<GuestList> list, uint32_t value_size);
// Frees every element's node; the list is empty again.
void ClearList(GuestContext& c, const Heap& heap, gp<GuestList> list);
// Clears the list and frees its head node and proxy.
void DestroyList(GuestContext& c, const Heap& heap, gp<GuestList> list);

// A node for a value of `value_size` bytes (zeroed, at +8), not yet in any
// list; 0 when there is no room.
gp<ListNode> NewListNode(GuestContext& c, const Heap& heap, uint32_t value_size);
// Links a node made by NewListNode at the back of the list.
void LinkAtBack(gp<GuestList> list, gp<ListNode> node);
// The value of the first element; the list must not be empty.
inline uint32_t FrontValue(gp<GuestList> list) { return gp<ListNode>(list->head)->next + sizeof(ListNode); }
// Unlinks and frees the first element; the list must not be empty.
void EraseFront(GuestContext& c, const Heap& heap, gp<GuestList> list);

}  // namespace xrt::containers
