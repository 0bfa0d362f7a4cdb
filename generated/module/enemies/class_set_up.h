#pragma once
// What the inits of the object classes around the sprite assemblies share.

#include <cstdint>

#include "generated/module/objects/object_table.h"

namespace orvane::module {

// The object's work area of `size` bytes, zeroed and tagged with its init;
// 0 when the heap has no room. The init then gives up its set-up and stays
// in the update slot, to try again with the next frame step.
uint32_t TakeClassWork(GuestContext& c, gp<ObjectRecord> object, uint32_t size, CodeSymbol init);
// The same with a tag word of the class's own.
uint32_t TakeClassWork(GuestContext& c, gp<ObjectRecord> object, uint32_t size, uint32_t tag);

// The same for the classes that give up at once: without room in the heap
// the object is enlisted for removal before anything is written, and the
// result is 0.
uint32_t TakeWorkOrLeave(GuestContext& c, gp<ObjectRecord> object, uint32_t size, CodeSymbol init);
uint32_t TakeWorkOrLeave(GuestContext& c, gp<ObjectRecord> object, uint32_t size, uint32_t tag);

// The class's routines in the object's update, draw and release slots, the
// last step of an init.
void SetClassRoutines(const GuestContext& c, gp<ObjectRecord> object, CodeSymbol update,
                      CodeSymbol draw, CodeSymbol release);

}  // namespace orvane::module
