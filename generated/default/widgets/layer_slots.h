#pragma once
// The positioning interface of the drawable layer classes, after the four
// task slots: set position, position, set size, size, rectangle, set a
// float, read a float. Results travel through a hidden result pointer.

#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/draw_context.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {

inline constexpr uint32_t kLayerSlotSetPosition = 4;
inline constexpr uint32_t kLayerSlotPosition = 5;
inline constexpr uint32_t kLayerSlotSetSize = 6;
inline constexpr uint32_t kLayerSlotSize = 7;
inline constexpr uint32_t kLayerSlotRect = 8;
inline constexpr uint32_t kLayerSlotSetValue = 9;
inline constexpr uint32_t kLayerSlotValue = 10;

inline Vec2 MakeVec2(float x, float y) {
  Vec2 v;
  v.x = x;
  v.y = y;
  return v;
}

// Calls a slot that returns a record through a hidden result pointer, into
// a block of the caller's own frame: a caller that asks for many records
// opens one frame for all of them. The block is cleared before each call,
// as a fresh frame's is.
template <typename R, typename T>
R QuerySlot(GuestContext& c, gp<T> object, uint32_t slot, gp<R> result) {
  *result = R{};
  c.CallVirtual(Hidden<R>{result}, object, slot);
  return *result;
}

// The same into a frame of its own.
template <typename R, typename T>
R QuerySlot(GuestContext& c, gp<T> object, uint32_t slot) {
  StackFrame frame(c.ctx, c.base, sizeof(R));
  return QuerySlot(c, object, slot, frame.Alloc<R>());
}

template <typename T>
Vec2 SizeOf(GuestContext& c, gp<T> layer) {
  return QuerySlot<Vec2>(c, layer, kLayerSlotSize);
}

template <typename T>
void SetPositionOf(GuestContext& c, gp<T> layer, float x, float y) {
  c.CallVirtual(layer, kLayerSlotSetPosition, ByValue<Vec2>{MakeVec2(x, y)});
}

}  // namespace orvane::main_image
