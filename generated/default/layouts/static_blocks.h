#pragma once
// Static blocks: what a layout shows and how long it plays, and the time it
// is put at.

#include "generated/default/layouts/layout_records.h"

namespace orvane::main_image {

// A block applied with this flag keeps the layout's time; its key tracks are
// sought again on the next step instead.
inline constexpr uint32_t kKeepBlockTime = 0x02;

// static_blocks.cpp
void ApplyStaticBlock(GuestContext& c, gp<AnimatedLayout> layout, ByValue<PackedNode> block, uint32_t flags);
void BuildLayoutParts(GuestContext& c, gp<AnimatedLayout> layout);
void ReadPartTree(GuestContext& c, gp<AnimatedLayout> layout, uint32_t parent, ByValue<PackedNode> list);

// layout_time.cpp
void SetLayoutTime(GuestContext& c, gp<AnimatedLayout> layout, float t);

}  // namespace orvane::main_image
