#pragma once
// What the inits of the object classes around the sprite assemblies share.

#include <cstdint>

#include "generated/module/objects/object_table.h"

namespace orvane::module {

// The object's work area of `size` bytes, zeroed and tagged with its init;
// 0 when the heap has no room. The init then gives up its set-up and stays
// in the update slot, to try again with the next frame step.
uint32_t TakeClassWork(GuestContext& c, gp<ObjectRecord> object, uint32_t size, CodeSymbol init);

}  // namespace orvane::module
