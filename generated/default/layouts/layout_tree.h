#pragma once
// A layout and the layouts its parts hold, and the lookups of parts over
// that tree.

#include "generated/default/layouts/layout_records.h"

namespace orvane::main_image {

// layout_tree.cpp
void CollectSubLayouts(GuestContext& c, gp<AnimatedLayout> layout, gp<GuestVector> list);
void AppendLayoutTree(GuestContext& c, gp<AnimatedLayout> layout, gp<GuestVector> list);
void FlattenLayoutTree(GuestContext& c, gp<AnimatedLayout> layout);
gp<LayoutPart> PartAt(GuestContext& c, gp<AnimatedLayout> layout, uint32_t i);
// The number of parts PartAt's index runs over: the layout's own, then
// those of every layout it holds.
uint32_t TreePartCount(GuestContext& c, gp<AnimatedLayout> layout);
uint32_t FindPartIndex(GuestContext& c, gp<AnimatedLayout> layout, uint32_t name, gp<be<uint32_t>> out);
void SetTintTree(GuestContext& c, gp<AnimatedLayout> layout, uint32_t colour);
void SetDrawWordsTree(GuestContext& c, gp<AnimatedLayout> layout, uint32_t first, uint32_t second);

}  // namespace orvane::main_image
