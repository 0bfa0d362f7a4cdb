#pragma once
// A layout's keys: the key slots of its parts filled from their key lists.

#include "generated/default/layouts/layout_records.h"
#include "xrt/kit/args.h"

namespace orvane::main_image {

// part_keys.cpp
void ReadPartKey(GuestContext& c, gp<LayoutPart> part, gp<PartKey> key, ByValue<PackedNode> list, uint32_t index);

// key_tracks.cpp
void QueueLayoutEvent(GuestContext& c, gp<AnimatedLayout> layout, uint32_t first, uint32_t second);
void KeyBecameCurrent(GuestContext& c, gp<AnimatedLayout> layout, gp<LayoutPart> part, gp<PartKey> key);
void StepKeysForward(GuestContext& c, gp<AnimatedLayout> layout);
void StepKeysBackward(GuestContext& c, gp<AnimatedLayout> layout);
void SeekKeys(GuestContext& c, gp<AnimatedLayout> layout);

// time_advance.cpp
void RunPhaseRoutines(GuestContext& c, gp<AnimatedLayout> layout, float step);

// image_binding.cpp
void RefreshImageBinding(GuestContext& c, gp<AnimatedLayout> layout, gp<ImageBinding> binding, gp<PartKey> key);

}  // namespace orvane::main_image
