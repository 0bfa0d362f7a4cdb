#pragma once
// How the layouts read their definition trees: through the packed-tree
// reader's routines, with the node references that reach them in a guest
// frame.

#include "generated/default/data/packed_tree.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {

// 0 for an empty reference or a nil node, else the value's category.
inline uint32_t NodeKind(GuestContext& c, gp<PackedNode> ref) {
  return c.Call<uint32_t>(sym::PackedTree_GetType, ref);
}

// The child under a key of the image; a missing key ends the program.
inline void FindKeyOrAbort(GuestContext& c, gp<PackedNode> out, gp<PackedNode> table, DataSymbol key) {
  c.Call(sym::PackedTree_FindOrAbort, out, table, c.Address(key));
}

inline void ChildAt(GuestContext& c, gp<PackedNode> out, gp<PackedNode> container, uint32_t index) {
  c.Call(sym::PackedTree_GetChildAt, out, container, index);
}

// The element count of an array or table node (0 for a reference that
// names no node of its file).
inline uint32_t ElementCount(GuestContext& c, gp<PackedNode> container) {
  return c.Call<uint32_t>(sym::PackedTree_Count, container);
}

// Element i of an array of numbers, as a float, taken into `element`, a
// node reference of the caller's frame: a routine that reads many elements
// reads them all through one.
inline float ElementFloat(GuestContext& c, gp<PackedNode> element, gp<PackedNode> array, uint32_t index) {
  ChildAt(c, element, array, index);
  return c.Call<float>(sym::PackedTree_GetFloat, element);
}
inline float ElementFloat(GuestContext& c, gp<PackedNode> array, uint32_t index) {
  StackFrame frame(c.ctx, c.base, sizeof(PackedNode));
  return ElementFloat(c, frame.Alloc<PackedNode>(), array, index);
}

}  // namespace orvane::main_image
