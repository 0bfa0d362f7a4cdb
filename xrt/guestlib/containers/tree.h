#pragma once
// The guest library's ordered tree behind its set and map of 32-bit keys: a
// red-black tree whose head node is also the nil leaf of every node. The
// tree object is 32 bytes: a pointer to its 4-byte proxy, then the head node
// at +24 (its left link the first node, its parent the root, its right link
// the last node) and the element count at +28. A node holds the left, parent
// and right links and the key, then the value, a colour byte and an end
// marker byte set only in the head. Keys compare unsigned.

#include <cstdint>

#include "xrt/guestlib/containers/checked_iterator.h"
#include "xrt/guestlib/containers/heap.h"
#include "xrt/kit/be.h"
#include "xrt/kit/guest_ptr.h"
#include "xrt/kit/layout.h"

namespace xrt::containers {

using kit::be;
using kit::gp;

struct TreeNode {
  be<uint32_t> left;
  be<uint32_t> parent;
  be<uint32_t> right;
  be<uint32_t> key;
  // the value, the colour byte and the end marker follow
};
XRT_CHECK_SIZE(TreeNode, 16);

struct GuestTree {
  be<uint32_t> proxy;
  uint8_t unused[20];
  be<uint32_t> head;
  be<uint32_t> count;
};
XRT_CHECK_OFFSET(GuestTree, head, 24);
XRT_CHECK_OFFSET(GuestTree, count, 28);
XRT_CHECK_SIZE(GuestTree, 32);

// What a tree's nodes hold after the key: a set's nothing, a map's value.
struct TreeShape {
  uint32_t value_size;

  constexpr uint32_t colour_offset() const { return sizeof(TreeNode) + value_size; }
  constexpr uint32_t end_marker_offset() const { return colour_offset() + 1; }
  constexpr uint32_t node_size() const { return (end_marker_offset() + 1 + 3) & ~3u; }
};

template <typename T>
gp<T> ValueOf(gp<TreeNode> node) {
  return node.at<T>(sizeof(TreeNode));
}

// Empty, with a new proxy and head node. Without a head (no room) the tree
// stays unusable: lookups miss and nothing is inserted.
void ConstructTree(GuestContext& c, const Heap& heap, gp<GuestTree> tree, const TreeShape& shape);
// Frees every node, the head and the proxy.
void DestroyTree(GuestContext& c, const Heap& heap, gp<GuestTree> tree, const TreeShape& shape);

// The node of `key`, or 0.
gp<TreeNode> FindInTree(gp<GuestTree> tree, const TreeShape& shape, uint32_t key);
// The node of `key`, inserted with a zeroed value when the tree has none;
// 0 when there is no room for it.
gp<TreeNode> InsertIntoTree(GuestContext& c, const Heap& heap, gp<GuestTree> tree, const TreeShape& shape,
                            uint32_t key);

// Links a new node (a node_size() block with its key and value in place) in
// red below `parent` (the head for the first node), on its left or right,
// and restores the balance: the step every insertion ends with, whatever
// orders its keys.
void LinkIntoTree(gp<GuestTree> tree, const TreeShape& shape, gp<TreeNode> node, gp<TreeNode> parent, bool to_left);

// Walking in key order: the first node, and the node after another; both
// give the head (the end) when there is none, and a tree without a head
// gives 0 as its first node and its end.
gp<TreeNode> FirstInTree(gp<GuestTree> tree);
gp<TreeNode> NextInTree(gp<TreeNode> node, const TreeShape& shape);
// The same as checked iterators: begin, and a step that traps and leaves the
// iterator as it is when it belongs to another tree or stands at the end.
void TreeBegin(kit::Hidden<GuestIterator> result, gp<GuestTree> tree);
void AdvanceInTree(GuestContext& c, gp<GuestTree> tree, const TreeShape& shape, gp<GuestIterator> iterator);

}  // namespace xrt::containers
