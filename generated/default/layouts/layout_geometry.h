#pragma once
// A layout's per-frame geometry: the parts' evaluated states from their
// keys, their matrices, clip rectangles and shapes.

#include "generated/default/layouts/layout_records.h"
#include "xrt/kit/args.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {

// A part's key slots: the current one (its index is 0 or 1) and the other,
// which holds the next key.
inline gp<PartKey> KeySlot(gp<LayoutPart> part, uint32_t slot) {
  return part.at<PartKey>(int32_t(offsetof(LayoutPart, key_slots) + (slot & 1) * sizeof(PartKey)));
}
inline gp<PartKey> CurrentKey(gp<LayoutPart> part) { return KeySlot(part, part->current_key); }
inline gp<PartKey> OtherKey(gp<LayoutPart> part) { return KeySlot(part, 1 - (part->current_key & 1)); }

// The C runtime's atan2 (in double), rounded to single.
inline float Atan2(GuestContext& c, float y, float x) {
  return Single(c.Call<double>(sym::atan2, static_cast<double>(y), static_cast<double>(x)));
}

// key_interpolation.cpp
void InterpolatePartKeys(GuestContext& c, gp<AnimatedLayout> layout);

// part_matrix.cpp
void BuildPartMatrix(GuestContext& c, gp<LayoutPart> part);

// clip_rects.cpp
void IntersectRects(GuestContext& c, gp<ClipRect> out, gp<ClipRect> a, ByValue<ClipRect> b);
void UpdateClipRects(GuestContext& c, gp<AnimatedLayout> layout);

// part_shapes.cpp
void UpdatePartShapes(GuestContext& c, gp<AnimatedLayout> layout);

// Layouts held by parts (nested layouts and emitter children, and theirs)
// are evaluated no deeper than this below the layout a frame starts at: a
// definition whose layouts hold themselves would otherwise nest one level
// more every frame until the stack runs out.
inline constexpr uint32_t kMaxHeldLayoutDepth = 32;

// frame_geometry.cpp
void ComputeFrameGeometry(GuestContext& c, gp<AnimatedLayout> layout);
// The same for a layout held `depth` levels below the one the frame started
// at.
void ComputeHeldGeometry(GuestContext& c, gp<AnimatedLayout> layout, uint32_t depth);
// Whether the layouts held by a layout at `depth` lie past the limit (which
// is logged).
bool HeldTooDeep(uint32_t depth);
// A held layout's frame: advanced by its holder's step, evaluated, and its
// events passed up to the holder.
void EvaluateHeldLayout(GuestContext& c, gp<AnimatedLayout> holder, gp<AnimatedLayout> held, uint32_t depth);

// nested_layouts.cpp
void EvaluateNestedLayoutParts(GuestContext& c, gp<AnimatedLayout> layout);
void EvaluateNestedLayouts(GuestContext& c, gp<AnimatedLayout> layout, uint32_t depth);

// emitters.cpp
void EvaluateEmitterParts(GuestContext& c, gp<AnimatedLayout> layout);
void EvaluateEmitters(GuestContext& c, gp<AnimatedLayout> layout, uint32_t depth);

}  // namespace orvane::main_image
