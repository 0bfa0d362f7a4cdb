/*
 * Builds and edits circular doubly linked lists in guest memory. A head node without a value
 * closes the ring, so an empty list is a head linked to itself. Blocks come from the heap passed
 * in, and one list must use the same heap throughout.
 */
#include "xrt/guestlib/containers/list.h"

namespace xrt::containers {

void ConstructList(GuestContext& c, const Heap& heap, gp<GuestList> list, uint32_t value_size) {
  const gp<be<uint32_t>> proxy(heap.allocate(c, sizeof(uint32_t)));
  if (proxy) *proxy = list.address();
  list->proxy = proxy.address();
  const gp<ListNode> head(heap.allocate(c, sizeof(ListNode) + value_size));
  if (head) {
    head->next = head.address();
    head->previous = head.address();
  }
  // Stays 0 if the allocation failed, which ClearList checks for.
  list->head = head.address();
  list->count = 0;
}

void ClearList(GuestContext& c, const Heap& heap, gp<GuestList> list) {
  const gp<ListNode> head(list->head);
  if (!head) return;
  for (gp<ListNode> node(head->next); node != head;) {
    // Read before the release, because the node's memory is gone afterwards.
    const gp<ListNode> next(node->next);
    heap.release(c, node.address());
    node = next;
  }
  head->next = head.address();
  head->previous = head.address();
  list->count = 0;
}

void DestroyList(GuestContext& c, const Heap& heap, gp<GuestList> list) {
  ClearList(c, heap, list);
  heap.release(c, list->head);
  list->head = 0;
  heap.release(c, list->proxy);
  list->proxy = 0;
}

// The links are not set here; LinkAtBack fills them in.
gp<ListNode> NewListNode(GuestContext& c, const Heap& heap, uint32_t value_size) {
  return gp<ListNode>(heap.allocate(c, sizeof(ListNode) + value_size));
}

void LinkAtBack(gp<GuestList> list, gp<ListNode> node) {
  const gp<ListNode> head(list->head);
  const gp<ListNode> last(head->previous);
  node->next = head.address();
  node->previous = last.address();
  last->next = node.address();
  head->previous = node.address();
  list->count = list->count + 1;
}

// The list must not be empty: head->next would then be the head itself, and the head would be
// released.
void EraseFront(GuestContext& c, const Heap& heap, gp<GuestList> list) {
  const gp<ListNode> head(list->head);
  const gp<ListNode> first(head->next);
  const gp<ListNode> second(first->next);
  head->next = second.address();
  second->previous = head.address();
  list->count = list->count - 1;
  heap.release(c, first.address());
}

}  // namespace xrt::containers
