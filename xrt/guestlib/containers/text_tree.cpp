/*
 * Searches and fills trees whose keys are strings. CompareText sets the one order that the lower
 * bound, the search and the insertion share, while linking and balancing are left to LinkIntoTree.
 * The head's parent link is the root, and its end marker stops a descent.
 */
#include "xrt/guestlib/containers/text_tree.h"

#include <algorithm>
#include <cstring>

#include "xrt/guestlib/containers/string.h"

namespace xrt::containers {
namespace {

using Node = gp<TreeNode>;

gp<GuestString> KeyOf(Node node) { return node.at<GuestString>(offsetof(TreeNode, key)); }

bool IsNil(Node node, const TreeShape& shape) {
  return *node.at<uint8_t>(static_cast<int32_t>(shape.end_marker_offset())) != 0;
}

int32_t CompareKey(Node node, uint32_t text, uint32_t length) {
  const gp<GuestString> key = KeyOf(node);
  return CompareText(TextOf(key), key->size, text, length);
}

}  // namespace

int32_t CompareText(uint32_t a, uint32_t a_length, uint32_t b, uint32_t b_length) {
  const uint32_t common = std::min(a_length, b_length);
  if (common > 0) {
    if (const int order = std::memcmp(kit::HostOf(a), kit::HostOf(b), common); order != 0) return order < 0 ? -1 : 1;
  }
  return a_length < b_length ? -1 : a_length > b_length ? 1 : 0;
}

gp<TreeNode> TextLowerBound(gp<GuestTree> tree, const TreeShape& shape, uint32_t text, uint32_t length) {
  const Node head(tree->head);
  if (!head) return Node();
  Node bound = head;
  for (Node n(head->parent); !IsNil(n, shape);) {
    if (CompareKey(n, text, length) < 0) {
      n = Node(n->right);
    } else {
      // A node at or after the text is a candidate, and a smaller one can only be to its left.
      // With "c" above "a" and "e", a search for "b" notes "c", tries "a" and ends with "c".
      bound = n;
      n = Node(n->left);
    }
  }
  return bound;
}

gp<TreeNode> FindText(gp<GuestTree> tree, const TreeShape& shape, uint32_t text, uint32_t length) {
  const Node bound = TextLowerBound(tree, shape, text, length);
  // The bound never orders before the text, so only a key after it has to be ruled out.
  if (!bound || bound == Node(tree->head) || CompareKey(bound, text, length) > 0) return Node();
  return bound;
}

gp<TreeNode> InsertText(GuestContext& c, const Heap& heap, gp<GuestTree> tree, const TreeShape& shape,
                        uint32_t text, uint32_t length) {
  if (const Node found = FindText(tree, shape, text, length)) return found;
  const Node head(tree->head);
  if (!head) return Node();
  const Node node(heap.allocate(c, shape.node_size()));
  if (!node) return Node();
  const gp<GuestString> key = KeyOf(node);
  MakeEmpty(key);
  members::AssignChars(c, key, text, length);
  // A failed assignment leaves the size 0 that MakeEmpty set. It can fail only for more than 15
  // characters, and the key then owns no heap text, so releasing the node is enough.
  if (key->size != length) {
    heap.release(c, node.address());
    return Node();
  }

  Node parent = head;
  bool to_left = true;
  for (Node n(head->parent); !IsNil(n, shape);) {
    parent = n;
    to_left = CompareKey(n, text, length) > 0;
    n = to_left ? Node(n->left) : Node(n->right);
  }
  LinkIntoTree(tree, shape, node, parent, to_left);
  return node;
}

}  // namespace xrt::containers
