#pragma once
// Making, emptying and destroying layouts and named items, and the saved
// part states that a layout owns until a new block takes them over.

#include "generated/default/layouts/definition_library.h"

namespace orvane::main_image {

// layout_construction.cpp
gp<AnimatedLayout> ConstructLayout(GuestContext& c, gp<AnimatedLayout> layout, uint32_t owner, gp<GuestString> path);

// layout_destruction.cpp
void ReleaseLayoutParts(GuestContext& c, gp<AnimatedLayout> layout);
void DestroyLayout(GuestContext& c, gp<AnimatedLayout> layout);

// saved_states.cpp
void ClearSavedPartStates(GuestContext& c, gp<AnimatedLayout> layout);
void ReleaseSavedPartState(GuestContext& c, gp<SavedPartState> entry);

}  // namespace orvane::main_image
