// The placement operations every drawable node shares: built only from its
// position and size slots, so they serve each class of the family whatever
// it stores.

#include "generated/default/widgets/layer_slots.h"

namespace orvane::main_image {
namespace {

// A node is created hidden.
void NodeConstructor(GuestContext& c, gp<TaskGroup> node) {
  ConstructTaskGroup(c, node);
  node->task.vtable = c.Address(sym::Node_vtable);
  node->task.hidden = 1;
}

float GetNodeWidth(GuestContext& c, gp<TaskGroup> node) { return SizeOf(c, node).x; }

float GetNodeHeight(GuestContext& c, gp<TaskGroup> node) { return SizeOf(c, node).y; }

// The position first, then the size.
void GetNodeRect(GuestContext& c, Hidden<Rect> result, gp<TaskGroup> node) {
  const Vec2 p = QuerySlot<Vec2>(c, node, kLayerSlotPosition);
  const Vec2 s = SizeOf(c, node);
  result.destination->left = p.x.get();
  result.destination->top = p.y.get();
  result.destination->right = p.x.get() + s.x.get();
  result.destination->bottom = p.y.get() + s.y.get();
}

// A corner b left of or above a gives a negative size, stored as it is.
void SetNodeRect(GuestContext& c, gp<TaskGroup> node, ByValue<Vec2> a, ByValue<Vec2> b) {
  SetPositionOf(c, node, a.value.x, a.value.y);
  const Vec2 size = MakeVec2(b.value.x.get() - a.value.x.get(), b.value.y.get() - a.value.y.get());
  c.CallVirtual(node, kLayerSlotSetSize, ByValue<Vec2>{size});
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Node_Node, NodeConstructor);
XRT_GUEST_ROUTINE(sym::Node_GetWidth, GetNodeWidth);
XRT_GUEST_ROUTINE(sym::Node_GetHeight, GetNodeHeight);
XRT_GUEST_ROUTINE(sym::Node_GetRect, GetNodeRect);
XRT_GUEST_ROUTINE(sym::Node_SetRect, SetNodeRect);

}  // namespace orvane::main_image
