#pragma once
// Making, emptying and destroying layouts and named items, and the saved
// part states that a layout owns until a new block takes them over.

#include "generated/default/layouts/definition_library.h"

namespace orvane::main_image {

// layout_construction.cpp
gp<AnimatedLayout> ConstructLayout(GuestContext& c, gp<AnimatedLayout> layout, uint32_t owner, gp<GuestString> path);

// part_reading.cpp
void ReadLayoutPart(GuestContext& c, gp<AnimatedLayout> layout, gp<LayoutPart> part, ByValue<PackedNode> source);

// layout_destruction.cpp
// Frees what a part owns by its kind: its payload, nested layout or emitter
// children, and its key data.
void ReleasePartData(GuestContext& c, gp<LayoutPart> part);
void ReleaseLayoutParts(GuestContext& c, gp<AnimatedLayout> layout);
void DestroyLayout(GuestContext& c, gp<AnimatedLayout> layout);

// layout_accessors.cpp: the kinds whose state the saved part states keep.
uint32_t IsSavedPartKind(GuestContext& c, gp<LayoutPart> part);

// saved_states.cpp
void SavePartStates(GuestContext& c, gp<AnimatedLayout> layout);
void RestorePartStates(GuestContext& c, gp<AnimatedLayout> layout);
void ClearSavedPartStates(GuestContext& c, gp<AnimatedLayout> layout);
void ReleaseSavedPartState(GuestContext& c, gp<SavedPartState> entry);

}  // namespace orvane::main_image
