/*
 * Tests the guest list through its members and through the host helpers, reading the raw records
 * in guest memory. A list is 12 bytes: a proxy at +0, a head node at +4 and a count at +8. Nodes
 * form a ring through the head, with the next link at +0, the previous one at +4 and the value at
 * +8, so an empty list is a head linked to itself. The constructor has to run first, since it
 * allocates the proxy and head that later steps follow.
 */
#include <gtest/gtest.h>

#include <vector>

#include "xrt/guestlib/containers/list.h"
#include "xrt/guestlib/tests/containers/container_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace xrt::containers {
namespace {

class ListTest : public ContainerTest {
 protected:
  // Links a new 16-byte node holding `value` in front of the head.
  uint32_t Append(uint32_t list, uint64_t value) {
    const uint32_t head = Peek<uint32_t>(list + 4);
    // In an empty list the last node is the head itself, so the two link writes below set both of
    // its links to the new node.
    const uint32_t last = Peek<uint32_t>(head + 4);
    const uint32_t node = HeapBlock(16);
    Poke<uint32_t>(node, head);
    Poke<uint32_t>(node + 4, last);
    Poke<uint64_t>(node + 8, value);
    Poke<uint32_t>(last, node);
    Poke<uint32_t>(head + 4, node);
    Poke<uint32_t>(list + 8, Peek<uint32_t>(list + 8) + 1);
    return node;
  }
};

TEST_F(ListTest, ClearFreesEveryNodeAndTheDestructorTheHeadAndProxy) {
  const uint32_t list = Alloc(12);
  EXPECT_EQ(Member("List8::List8", {list}), list);
  const uint32_t proxy = Peek<uint32_t>(list);
  const uint32_t head = Peek<uint32_t>(list + 4);
  EXPECT_EQ(Peek<uint32_t>(proxy), list);
  EXPECT_EQ(Peek<uint32_t>(head), head);
  EXPECT_EQ(Peek<uint32_t>(head + 4), head);
  EXPECT_EQ(Peek<uint32_t>(list + 8), 0u);

  const std::vector<uint32_t> nodes = {Append(list, 1), Append(list, 2), Append(list, 3)};
  Member("std::list::clear", {list});
  for (uint32_t node : nodes) EXPECT_FALSE(IsLive(node));
  EXPECT_EQ(Peek<uint32_t>(head), head);
  EXPECT_EQ(Peek<uint32_t>(head + 4), head);
  EXPECT_EQ(Peek<uint32_t>(list + 8), 0u);
  EXPECT_TRUE(IsLive(head));

  const uint32_t node = Append(list, 4);
  Member("List8::~List8", {list});
  EXPECT_FALSE(IsLive(node));
  EXPECT_FALSE(IsLive(head));
  EXPECT_FALSE(IsLive(proxy));
}

TEST_F(ListTest, AListWithoutAHeadHoldsNothingToFree) {
  const uint32_t list = Alloc(12);
  {
    // The second allocation fails, which leaves the head word 0; clear and the destructor then
    // have to cope without a ring to walk.
    testkit::FailingAllocator fail(2);
    Member("List8::List8", {list});
  }
  EXPECT_EQ(Peek<uint32_t>(list + 4), 0u);
  Member("std::list::clear", {list});
  Member("List8::~List8", {list});
  EXPECT_EQ(Peek<uint32_t>(list + 8), 0u);
}

TEST_F(ListTest, NodesLinkAtTheBackAndLeaveFromTheFront) {
  const uint32_t list = Alloc(12);
  Member("List8::List8", {list});
  kit::GuestContext c = Guest();
  std::vector<uint32_t> nodes;
  for (uint32_t value : {7u, 8u, 9u}) {
    const gp<ListNode> node = NewListNode(c, LibraryHeap(), 4);
    ASSERT_TRUE(node);
    EXPECT_EQ(Peek<uint32_t>(node.address() + 8), 0u) << "the value starts zeroed";
    Poke<uint32_t>(node.address() + 8, value);
    LinkAtBack(gp<GuestList>(list), node);
    nodes.push_back(node.address());
  }
  EXPECT_EQ(Peek<uint32_t>(list + 8), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    // FrontValue gives the value's guest address, not the value; with 7, 8 and 9 linked at the
    // back, round i finds 7 + i and leaves 2 - i nodes.
    EXPECT_EQ(Peek<uint32_t>(FrontValue(gp<GuestList>(list))), 7u + i);
    EraseFront(c, LibraryHeap(), gp<GuestList>(list));
    EXPECT_FALSE(IsLive(nodes[i]));
    EXPECT_EQ(Peek<uint32_t>(list + 8), 2u - i);
  }
  const uint32_t head = Peek<uint32_t>(list + 4);
  EXPECT_EQ(Peek<uint32_t>(head), head);
  EXPECT_EQ(Peek<uint32_t>(head + 4), head);
  Member("List8::~List8", {list});
}

}  // namespace
}  // namespace xrt::containers
