/*
 * Keeps red-black trees in guest memory, linked by guest addresses. The head node closes the
 * structure: its parent link is the root, its left and right links are the first and last nodes,
 * and a missing child is a link to it. Insertion finds a place by key, LinkIntoTree hangs the node
 * there and updates the head, and Rebalance restores the colours. LinkIntoTree compares no keys,
 * so a tree with another kind of key can use it after its own search.
 */
#include "xrt/guestlib/containers/tree.h"

namespace xrt::containers {
namespace {

constexpr uint8_t kRed = 0;
constexpr uint8_t kBlack = 1;

using Node = gp<TreeNode>;

// The nodes of one tree, with the offsets of their colour and end marker.
struct Nodes {
  // A reference, so the shape has to outlive this object.
  const TreeShape& shape;

  static Node Left(Node n) { return Node(n->left); }
  static Node Right(Node n) { return Node(n->right); }
  static Node Parent(Node n) { return Node(n->parent); }
  bool IsNil(Node n) const { return *n.at<uint8_t>(static_cast<int32_t>(shape.end_marker_offset())) != 0; }
  uint8_t& Colour(Node n) const { return *n.at<uint8_t>(static_cast<int32_t>(shape.colour_offset())); }

  Node Leftmost(Node n) const {
    while (!IsNil(Left(n))) n = Left(n);
    return n;
  }

  // A node's link on one side: right or left.
  static be<uint32_t>& Link(Node n, bool right) { return right ? n->right : n->left; }

  // Lifts `where`'s child on one side into its place: a left rotation lifts
  // the right child, a right rotation the left one.
  void Rotate(Node head, Node where, bool lift_right) const {
    const Node pivot(Link(where, lift_right));
    const Node inner(Link(pivot, !lift_right));
    // The pivot's inner subtree orders between `where` and the pivot, so it can change parents
    // without disturbing the order. The head's first and last links stay right for the same
    // reason.
    Link(where, lift_right) = inner.address();
    // An empty inner subtree is the head itself, whose parent link is the root and must not be
    // overwritten here.
    if (!IsNil(inner)) inner->parent = where.address();
    pivot->parent = where->parent.get();
    if (where == Parent(head)) {
      head->parent = pivot.address();
    } else if (where == Left(Parent(where))) {
      Parent(where)->left = pivot.address();
    } else {
      Parent(where)->right = pivot.address();
    }
    Link(pivot, !lift_right) = where.address();
    where->parent = pivot.address();
  }

  // Recurses to the right and loops to the left. Only the node blocks are released; what a key or
  // value refers to is not looked at.
  void EraseSubtree(GuestContext& c, const Heap& heap, Node node) const {
    while (!IsNil(node)) {
      EraseSubtree(c, heap, Right(node));
      // Read while the node is still allocated.
      const Node left = Left(node);
      heap.release(c, node.address());
      node = left;
    }
  }

  // The red-black balance after `node` was linked in red.
  void Rebalance(Node head, Node node) const {
    Node n = node;
    // The root's parent is the head, which is black, so the climb ends at the root at the latest.
    while (Colour(Parent(n)) == kRed) {
      const Node p = Parent(n);
      const Node g = Parent(p);
      const bool on_left = p == Left(g);
      const Node uncle = on_left ? Right(g) : Left(g);
      // A missing uncle is the head and so counts as black.
      if (Colour(uncle) == kRed) {
        // Moving the red up to the grandparent keeps the number of black nodes on each path; only
        // the grandparent and its own parent can still both be red, so the loop goes on from
        // there.
        Colour(p) = kBlack;
        Colour(uncle) = kBlack;
        Colour(g) = kRed;
        n = g;
        continue;
      }
      // The inner grandchild first turns outward.
      if (n == Node(Link(p, on_left))) {
        // The rotation puts the old parent below `n`, so starting from the parent leaves `n` as
        // the lower of the two red nodes again.
        n = p;
        Rotate(head, n, on_left);
      }
      Colour(Parent(n)) = kBlack;
      Colour(Parent(Parent(n))) = kRed;
      Rotate(head, Parent(Parent(n)), !on_left);
    }
    // The recolouring may have reached the root and made it red. Blackening it adds one black node
    // to every path alike.
    Colour(Parent(head)) = kBlack;
  }
};

}  // namespace

void ConstructTree(GuestContext& c, const Heap& heap, gp<GuestTree> tree, const TreeShape& shape) {
  const gp<be<uint32_t>> proxy(heap.allocate(c, sizeof(uint32_t)));
  if (proxy) *proxy = tree.address();
  tree->proxy = proxy.address();
  const Node head(heap.allocate(c, shape.node_size()));
  if (head) {
    const Nodes nodes{shape};
    // With the links on itself, the head is root, first and last node at once, so an empty tree
    // needs no special case in searches or iteration.
    head->left = head.address();
    head->parent = head.address();
    head->right = head.address();
    nodes.Colour(head) = kBlack;
    *head.at<uint8_t>(static_cast<int32_t>(shape.end_marker_offset())) = 1;
  }
  tree->head = head.address();
  tree->count = 0;
}

void DestroyTree(GuestContext& c, const Heap& heap, gp<GuestTree> tree, const TreeShape& shape) {
  if (const Node head(tree->head); head) {
    // In an empty tree the root is the head, whose end marker stops the erasure at once; the head
    // is therefore released separately.
    Nodes{shape}.EraseSubtree(c, heap, Nodes::Parent(head));
    heap.release(c, head.address());
  }
  tree->head = 0;
  tree->count = 0;
  heap.release(c, tree->proxy);
}

gp<TreeNode> FindInTree(gp<GuestTree> tree, const TreeShape& shape, uint32_t key) {
  const Node head(tree->head);
  if (!head) return Node();
  const Nodes nodes{shape};
  // The lower bound, then a test for equality.
  Node bound = head;
  for (Node n = Nodes::Parent(head); !nodes.IsNil(n);) {
    if (n->key.get() < key) {
      n = Nodes::Right(n);
    } else {
      // With keys 10, 20 and 30 and 20 at the root, a search for 25 goes right, notes 30 and
      // stops; 25 < 30 then shows that the key is absent.
      bound = n;
      n = Nodes::Left(n);
    }
  }
  if (bound == head || key < bound->key.get()) return Node();
  return bound;
}

gp<TreeNode> InsertIntoTree(GuestContext& c, const Heap& heap, gp<GuestTree> tree, const TreeShape& shape,
                            uint32_t key) {
  if (const Node found = FindInTree(tree, shape, key)) return found;
  const Node head(tree->head);
  if (!head) return Node();
  const Nodes nodes{shape};
  Node parent = head;
  bool to_left = true;
  for (Node n = Nodes::Parent(head); !nodes.IsNil(n);) {
    parent = n;
    to_left = key < n->key.get();
    n = to_left ? Nodes::Left(n) : Nodes::Right(n);
  }
  const Node node(heap.allocate(c, shape.node_size()));
  if (!node) return Node();
  node->key = key;
  LinkIntoTree(tree, shape, node, parent, to_left);
  return node;
}

void LinkIntoTree(gp<GuestTree> tree, const TreeShape& shape, gp<TreeNode> node, gp<TreeNode> parent, bool to_left) {
  const Node head(tree->head);
  const Nodes nodes{shape};
  node->left = head.address();
  node->right = head.address();
  nodes.Colour(node) = kRed;
  node->parent = parent.address();
  // The first node is root, first and last together, and `to_left` plays no part.
  if (parent == head) {
    head->parent = node.address();
    head->left = node.address();
    head->right = node.address();
  } else if (to_left) {
    parent->left = node.address();
    // A new first node can only be the left child of the old first one; the last node mirrors
    // this.
    if (parent == Nodes::Left(head)) head->left = node.address();
  } else {
    parent->right = node.address();
    if (parent == Nodes::Right(head)) head->right = node.address();
  }
  tree->count = tree->count + 1;
  nodes.Rebalance(head, node);
}

gp<TreeNode> FirstInTree(gp<GuestTree> tree) {
  const Node head(tree->head);
  return head ? Nodes::Left(head) : Node();
}

gp<TreeNode> NextInTree(gp<TreeNode> node, const TreeShape& shape) {
  const Nodes nodes{shape};
  // The successor is the leftmost node of the right subtree, or else the first ancestor reached
  // from its left side. From the last node the climb ends at the head, which is the end position.
  if (!nodes.IsNil(Nodes::Right(node))) return nodes.Leftmost(Nodes::Right(node));
  Node parent = Nodes::Parent(node);
  while (!nodes.IsNil(parent) && node == Nodes::Right(parent)) {
    node = parent;
    parent = Nodes::Parent(node);
  }
  return parent;
}

void TreeBegin(kit::Hidden<GuestIterator> result, gp<GuestTree> tree) {
  // For an empty tree the position is the head, the same as the end.
  result.destination->owner = tree.address();
  result.destination->position = FirstInTree(tree).address();
}

void AdvanceInTree(GuestContext& c, gp<GuestTree> tree, const TreeShape& shape, gp<GuestIterator> iterator) {
  const Node at(iterator->position);
  // An iterator of another tree or one already at the end traps and keeps its position.
  if (iterator->owner.get() != tree.address() || at.address() == tree->head.get()) {
    RaiseIteratorTrap(c);
    return;
  }
  iterator->position = NextInTree(at, shape).address();
}

}  // namespace xrt::containers
