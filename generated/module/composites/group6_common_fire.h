#pragma once
// The group-6 units' fire sub-tasks as the seven common-build libraries
// carry them: the shots they take from the bullet pool themselves, held
// back only by the no-fire word (which the caller reads once a volley).

#include <cstdint>

#include "generated/module/bullets/pool_shots.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// True in the two vostik libraries.
bool Group6VostikValues();

// One bullet with the owner's ordinary template (the copy does nothing
// without a request).
void Group6Shot(GuestContext& c, uint32_t owner, const PoolShot& shot);
// A fan of `count` bullets `spacing` apart centred on the shot's angle.
void Group6Fan(GuestContext& c, uint32_t owner, const PoolShot& shot, int32_t count, int32_t spacing);

}  // namespace orvane::module
