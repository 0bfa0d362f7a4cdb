#pragma once
// A layout's per-frame geometry: the parts' evaluated states from their
// keys, their matrices, clip rectangles and shapes.

#include "generated/default/layouts/layout_records.h"
#include "xrt/kit/args.h"

namespace orvane::main_image {

// A part's key slots: the current one (its index is 0 or 1) and the other,
// which holds the next key.
inline gp<PartKey> KeySlot(gp<LayoutPart> part, uint32_t slot) {
  return part.at<PartKey>(int32_t(offsetof(LayoutPart, key_slots) + (slot & 1) * sizeof(PartKey)));
}
inline gp<PartKey> CurrentKey(gp<LayoutPart> part) { return KeySlot(part, part->current_key); }
inline gp<PartKey> OtherKey(gp<LayoutPart> part) { return KeySlot(part, 1 - (part->current_key & 1)); }

// key_interpolation.cpp
void InterpolatePartKeys(GuestContext& c, gp<AnimatedLayout> layout);

// part_matrix.cpp
void BuildPartMatrix(GuestContext& c, gp<LayoutPart> part);

// clip_rects.cpp
void IntersectRects(GuestContext& c, gp<ClipRect> out, gp<ClipRect> a, ByValue<ClipRect> b);
void UpdateClipRects(GuestContext& c, gp<AnimatedLayout> layout);

// part_shapes.cpp
void UpdatePartShapes(GuestContext& c, gp<AnimatedLayout> layout);

}  // namespace orvane::main_image
