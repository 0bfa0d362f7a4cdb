#pragma once
// The guest library's set and map of strings: ordered trees (tree.h) whose
// key is the 28-byte string at +12 of each node, in the library's string
// order (the bytes compared as unsigned, a prefix before the longer string).

#include <cstdint>

#include "xrt/guestlib/containers/tree.h"

namespace xrt::containers {

// Below, equal to or above 0 as text a orders before, with or after text b.
int32_t CompareText(uint32_t a, uint32_t a_length, uint32_t b, uint32_t b_length);

// The first node whose key does not order before the text (the head when
// there is none); 0 for a tree without a head.
gp<TreeNode> TextLowerBound(gp<GuestTree> tree, const TreeShape& shape, uint32_t text, uint32_t length);
// The node whose key is the text, or 0.
gp<TreeNode> FindText(gp<GuestTree> tree, const TreeShape& shape, uint32_t text, uint32_t length);
// The node of the text, inserted behind its equals' place with a copy of the
// text as its key and a zeroed value when the tree has none; 0 when there is
// no room for the node (or its key's text, when the node is given back).
gp<TreeNode> InsertText(GuestContext& c, const Heap& heap, gp<GuestTree> tree, const TreeShape& shape,
                        uint32_t text, uint32_t length);

}  // namespace xrt::containers
