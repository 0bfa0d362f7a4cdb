/*
 * Checks a guest tree keyed by 32-bit words: ordered insertion, red-black balance, lookup,
 * destruction, failed allocations and checked iterators. TreeShapes repeats one long test for
 * several value sizes and uses a std::set filled with the same keys as its model. TreeTest keeps
 * to a four-byte value and covers the failure paths. A tree has to be constructed before keys go
 * in, and it is walked, searched and destroyed with the shape it was built with.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "xrt/guestlib/containers/tree.h"
#include "xrt/guestlib/tests/containers/container_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace xrt::containers {
namespace {

using Node = gp<TreeNode>;

// node_size is the expected total, written out by hand so that the shape's own arithmetic has
// something to be compared with. The cases add the value size to 20: 20 + 0, 20 + 4 and 20 + 20.
struct ShapeCase {
  std::string name;
  TreeShape shape;
  uint32_t node_size;
};

class TreeShapes : public ContainerTest, public ::testing::WithParamInterface<ShapeCase> {
 protected:
  const TreeShape& shape() { return GetParam().shape; }
  // 0 is red and 1 is black, as BlackHeight reads it.
  uint8_t Colour(Node n) { return Peek<uint8_t>(n.address() + shape().colour_offset()); }
  bool IsNil(Node n) { return Peek<uint8_t>(n.address() + shape().end_marker_offset()) != 0; }

  // The black height of a subtree, checking the red-black rules on the way.
  int BlackHeight(Node n) {
    // The nil node counts as one black level, so a lone black root has height 1 + 1 = 2, while a
    // red node adds nothing to the height of its children.
    if (IsNil(n)) return 1;
    const Node left(n->left), right(n->right);
    if (Colour(n) == 0) {
      EXPECT_EQ(Colour(left), 1) << "a red node's children are black";
      EXPECT_EQ(Colour(right), 1) << "a red node's children are black";
    }
    // The back link is compared only for real children; a nil child's parent is not part of the
    // rule checked here.
    if (!IsNil(left)) {
      EXPECT_EQ(Node(left->parent), n);
    }
    if (!IsNil(right)) {
      EXPECT_EQ(Node(right->parent), n);
    }
    const int height = BlackHeight(left);
    // A mismatch is reported with its key and the recursion goes on with the left height, so one
    // run can show several broken subtrees.
    EXPECT_EQ(height, BlackHeight(right)) << "at key " << n->key.get();
    return height + (Colour(n) == 1 ? 1 : 0);
  }

  std::vector<uint32_t> Walk(gp<GuestTree> tree) {
    std::vector<uint32_t> keys;
    const Node head(tree->head);
    for (Node n = FirstInTree(tree); n != head; n = NextInTree(n, shape())) keys.push_back(n->key);
    return keys;
  }
};

TEST_P(TreeShapes, InsertedKeysWalkInOrderAndKeepTheTreeBalanced) {
  EXPECT_EQ(shape().node_size(), GetParam().node_size);
  const gp<GuestTree> tree(Alloc(sizeof(GuestTree)));
  kit::GuestContext c = Guest();
  ConstructTree(c, LibraryHeap(), tree, shape());
  EXPECT_EQ(Peek<uint32_t>(tree->proxy), tree.address());
  EXPECT_TRUE(Walk(tree).empty());

  // The fixed seed gives the same key sequence in every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::set<uint32_t> inserted;
  std::vector<uint32_t> nodes;
  for (int i = 0; i < 300; ++i) {
    // Every third key gets the top bit. Such keys are negative as signed words and would walk
    // first if the tree compared them signed; the set expects them last.
    const uint32_t key = random() % 500 + (i % 3 == 0 ? 0x80000000u : 0);
    const Node node = InsertIntoTree(c, LibraryHeap(), tree, shape(), key);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->key.get(), key);
    // The set decides whether the key is new. Only then is the node recorded and its value
    // written, for example 3 ^ 0xFFFF = 0xFFFC for key 3, so a repeated insert must leave the
    // first value in place.
    if (inserted.insert(key).second) {
      nodes.push_back(node.address());
      if (shape().value_size) *ValueOf<be<uint32_t>>(node) = key ^ 0xFFFF;
    }
  }
  EXPECT_EQ(tree->count.get(), inserted.size());
  EXPECT_EQ(Walk(tree), std::vector<uint32_t>(inserted.begin(), inserted.end())) << "unsigned order, no repeats";
  const Node head(tree->head);
  // The head's left link leads to the lowest key, its right link to the highest and its parent
  // link to the root. An insert at either end has to update them.
  EXPECT_EQ(Node(head->left)->key.get(), *inserted.begin());
  EXPECT_EQ(Node(head->right)->key.get(), *inserted.rbegin());
  EXPECT_EQ(Colour(Node(head->parent)), 1) << "the root is black";
  BlackHeight(Node(head->parent));

  // The first two keys are held. The others cannot have been drawn, since the draws lie in 0 to
  // 499 or in 0x80000000 to 0x800001F3.
  for (uint32_t key : {*inserted.begin(), *inserted.rbegin(), 600u, 0x7FFFFFFFu}) {
    const Node found = FindInTree(tree, shape(), key);
    EXPECT_EQ(bool(found), inserted.count(key) == 1) << key;
    if (found && shape().value_size) {
      EXPECT_EQ(ValueOf<be<uint32_t>>(found)->get(), key ^ 0xFFFF);
    }
  }

  // Read before the tree is destroyed, so that the block can still be named when its release is
  // checked.
  const uint32_t proxy = tree->proxy;
  DestroyTree(c, LibraryHeap(), tree, shape());
  for (uint32_t node : nodes) EXPECT_FALSE(IsLive(node));
  EXPECT_FALSE(IsLive(head.address()));
  EXPECT_FALSE(IsLive(proxy));
}

INSTANTIATE_TEST_SUITE_P(Cases, TreeShapes,
                         ::testing::Values(ShapeCase{"SetOfWords", TreeShape{0}, 20},
                                           ShapeCase{"MapOfWords", TreeShape{4}, 24},
                                           ShapeCase{"MapOfGlyphs", TreeShape{20}, 40}),
                         [](const auto& info) { return info.param.name; });

class TreeTest : public ContainerTest {
 protected:
  static constexpr TreeShape kShape{4};

  gp<GuestTree> NewTree(std::initializer_list<uint32_t> keys) {
    const gp<GuestTree> tree(Alloc(sizeof(GuestTree)));
    kit::GuestContext c = Guest();
    ConstructTree(c, LibraryHeap(), tree, kShape);
    for (uint32_t key : keys) InsertIntoTree(c, LibraryHeap(), tree, kShape, key);
    return tree;
  }
};

TEST_F(TreeTest, ANodeThatFindsNoRoomIsNotInserted) {
  const gp<GuestTree> tree = NewTree({5, 1});
  kit::GuestContext c = Guest();
  {
    testkit::FailingAllocator fail(1);
    EXPECT_FALSE(InsertIntoTree(c, LibraryHeap(), tree, kShape, 3));
    EXPECT_TRUE(InsertIntoTree(c, LibraryHeap(), tree, kShape, 5)) << "a key it holds needs no room";
  }
  // Neither insert may add a node: 3 found no room and 5 was there already, so the two keys of
  // NewTree remain.
  EXPECT_EQ(tree->count.get(), 2u);
  EXPECT_FALSE(FindInTree(tree, kShape, 3));

  // A tree whose head found no room: lookups miss, inserts do nothing.
  const gp<GuestTree> headless(Alloc(sizeof(GuestTree)));
  {
    // The first allocation of the construction succeeds and the second, for the head, is refused.
    // DestroyTree at the end must accept a tree in this state.
    testkit::FailingAllocator fail(2);
    ConstructTree(c, LibraryHeap(), headless, kShape);
  }
  EXPECT_FALSE(InsertIntoTree(c, LibraryHeap(), headless, kShape, 1));
  EXPECT_FALSE(FindInTree(headless, kShape, 1));
  EXPECT_FALSE(FirstInTree(headless));
  DestroyTree(c, LibraryHeap(), headless, kShape);
}

TEST_F(TreeTest, CheckedIteratorsWalkToTheEndAndTrapPastIt) {
  const gp<GuestTree> tree = NewTree({30, 10, 20});
  const gp<GuestTree> other = NewTree({10});
  const gp<GuestIterator> it(Alloc(sizeof(GuestIterator)));
  kit::GuestContext c = Guest();
  TreeBegin(kit::Hidden<GuestIterator>{it}, tree);
  std::vector<uint32_t> keys;
  while (it->position.get() != tree->head.get()) {
    keys.push_back(gp<TreeNode>(it->position)->key);
    AdvanceInTree(c, tree, kShape, it);
  }
  EXPECT_EQ(keys, (std::vector<uint32_t>{10, 20, 30}));
  EXPECT_EQ(IteratorTraps(), 0u);

  // The loop left the iterator on the head, so this step has nowhere to go. It counts one trap and
  // must leave both position and owner as they were.
  AdvanceInTree(c, tree, kShape, it);
  EXPECT_EQ(IteratorTraps(), 1u) << "stepping past the end";
  EXPECT_EQ(it->position.get(), tree->head.get());
  EXPECT_EQ(it->owner.get(), tree.address());

  // The iterator now belongs to `other` while the call names `tree`. Its position is a valid
  // element, so the wrong owner alone has to cause the trap.
  TreeBegin(kit::Hidden<GuestIterator>{it}, other);
  const uint32_t at = it->position;
  AdvanceInTree(c, tree, kShape, it);
  EXPECT_EQ(IteratorTraps(), 2u) << "an iterator of another tree";
  EXPECT_EQ(it->position.get(), at);
}

}  // namespace
}  // namespace xrt::containers
