/*
 * Keeps glyphs in a red-black tree ordered by unsigned key. One head node stands in for missing
 * children and for the root's parent; its own links lead to the root, the smallest and the largest
 * node. Construction must come first, since lookup and insertion start from the head. Inserting
 * doesn't look for an equal key, so a caller that wants unique keys searches first. Nodes stay
 * until the whole cache is destroyed.
 */
#include "generated/default/text/glyph_cache.h"

#include "generated/default/crt_calls.h"

namespace orvane::main_image {
namespace {

constexpr uint8_t kRed = 0;
constexpr uint8_t kBlack = 1;

using Node = gp<GlyphNode>;

Node Left(Node n) { return Node(n->left); }
Node Right(Node n) { return Node(n->right); }
Node Parent(Node n) { return Node(n->parent); }
bool IsNil(Node n) { return n->nil != 0; }

// Lifts the right child above `where` and keeps the key order: with 10 on top, 20 to its right and
// 15 under 20, the result is 20 on top, 10 to its left and 15 to the right of 10.
void RotateLeft(Node head, Node where) {
  const Node pivot = Right(where);
  where->right = pivot->left.get();
  // The head must be skipped: its parent link is the root, and writing it here would lose the
  // tree.
  if (!IsNil(Left(pivot))) Left(pivot)->parent = where.address();
  pivot->parent = where->parent.get();
  if (where == Parent(head)) {
    head->parent = pivot.address();
  } else if (where == Left(Parent(where))) {
    Parent(where)->left = pivot.address();
  } else {
    Parent(where)->right = pivot.address();
  }
  pivot->left = where.address();
  where->parent = pivot.address();
}

// The mirror of RotateLeft: the left child moves up.
void RotateRight(Node head, Node where) {
  const Node pivot = Left(where);
  where->left = pivot->right.get();
  if (!IsNil(Right(pivot))) Right(pivot)->parent = where.address();
  pivot->parent = where->parent.get();
  if (where == Parent(head)) {
    head->parent = pivot.address();
  } else if (where == Right(Parent(where))) {
    Parent(where)->right = pivot.address();
  } else {
    Parent(where)->left = pivot.address();
  }
  pivot->right = where.address();
  where->parent = pivot.address();
}

// Recursion covers right subtrees and the loop walks left; the left link is read before its node
// is freed.
void EraseSubtree(GuestContext& c, Node node) {
  while (!IsNil(node)) {
    EraseSubtree(c, Right(node));
    const Node left = Left(node);
    GuestDelete(c, node.address());
    node = left;
  }
}

}  // namespace

void ConstructGlyphCache(GuestContext& c, gp<GlyphCache> cache) {
  const gp<be<uint32_t>> proxy = GuestNew<be<uint32_t>>(c, 4);
  if (proxy) *proxy = cache.address();
  cache->proxy = proxy.address();
  const Node head = GuestNew<GlyphNode>(c, sizeof(GlyphNode));
  // Without a head the cache stays unusable: lookups miss and nothing is
  // inserted.
  if (head) {
    // An empty tree's head points to itself, so a walk from the root meets nil at once.
    head->left = head.address();
    head->parent = head.address();
    head->right = head.address();
    head->colour = kBlack;
    head->nil = 1;
  }
  cache->head = head;
  cache->count = 0;
}

void DestroyGlyphCache(GuestContext& c, gp<GlyphCache> cache) {
  if (const Node head = cache->head; head) {
    // On an empty tree the root is the nil head, and nothing is erased.
    EraseSubtree(c, Parent(head));
    GuestDelete(c, head.address());
  }
  cache->head = Node();
  cache->count = 0;
  GuestDelete(c, cache->proxy);
}

gp<GlyphNode> FindGlyph(gp<GlyphCache> cache, uint32_t key) {
  const Node head = cache->head;
  if (!head) return Node();
  // Lower bound by unsigned comparison.
  Node bound = head;
  for (Node n = Parent(head); !IsNil(n);) {
    if (n->key.get() < key) {
      n = Right(n);
    } else {
      bound = n;
      n = Left(n);
    }
  }
  // The head has no key, so it is ruled out first. Among 10, 20 and 30, a search for 25 stops at
  // 30, and 25 < 30 means a miss.
  if (bound == head || key < bound->key.get()) return Node();
  return bound;
}

void InsertGlyph(GuestContext& c, gp<GlyphCache> cache, uint32_t key, const GlyphInfo& value) {
  const Node head = cache->head;
  if (!head) return;
  const Node node = GuestNew<GlyphNode>(c, sizeof(GlyphNode));
  // A glyph that finds no room is looked up again the next time.
  if (!node) return;
  node->left = head.address();
  node->right = head.address();
  node->key = key;
  node->value = value;
  node->colour = kRed;
  node->nil = 0;

  Node parent = head;
  bool to_left = true;
  for (Node n = Parent(head); !IsNil(n);) {
    parent = n;
    // An equal key goes to the right.
    to_left = key < n->key.get();
    n = to_left ? Left(n) : Right(n);
  }
  node->parent = parent.address();
  // The first node is root, smallest and largest at once.
  if (parent == head) {
    head->parent = node.address();
    head->left = node.address();
    head->right = node.address();
  } else if (to_left) {
    parent->left = node.address();
    if (parent == Left(head)) head->left = node.address();
  } else {
    parent->right = node.address();
    if (parent == Right(head)) head->right = node.address();
  }
  cache->count = cache->count + 1;

  Node n = node;
  // The head is black, so the climb ends at the root at the latest.
  while (Parent(n)->colour == kRed) {
    const Node p = Parent(n);
    const Node g = Parent(p);
    if (p == Left(g)) {
      const Node uncle = Right(g);
      // With a red uncle, recolouring is enough here, but the grandparent is now red and may clash
      // further up.
      if (uncle->colour == kRed) {
        p->colour = kBlack;
        uncle->colour = kBlack;
        g->colour = kRed;
        n = g;
        continue;
      }
      if (n == Right(p)) {
        n = p;
        RotateLeft(head, n);
      }
      Parent(n)->colour = kBlack;
      Parent(Parent(n))->colour = kRed;
      RotateRight(head, Parent(Parent(n)));
    } else {
      const Node uncle = Left(g);
      if (uncle->colour == kRed) {
        p->colour = kBlack;
        uncle->colour = kBlack;
        g->colour = kRed;
        n = g;
        continue;
      }
      // An inner child is first turned outward. Inserting 10, 30, 20 turns 30 right, then 10 left,
      // leaving 20 on top.
      if (n == Left(p)) {
        n = p;
        RotateRight(head, n);
      }
      Parent(n)->colour = kBlack;
      Parent(Parent(n))->colour = kRed;
      RotateLeft(head, Parent(Parent(n)));
    }
  }
  // Recolouring may have left the root red.
  Parent(head)->colour = kBlack;
}

}  // namespace orvane::main_image
