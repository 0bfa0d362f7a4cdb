#pragma once
// The third character's versions of two setters that the stage data reaches
// by address. Its last course setter gives both copies of the mode word in
// its mode block the value, where the others' give the demo variant 1 for
// course 2 (attract_flow.cpp); its reset of the first layer's position
// takes the row it starts at, where the others' take the fixed start
// (segment_setters.cpp).

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

void AmbrelSetModeCopies(GuestContext& c, uint32_t value);
void AmbrelResetStageWords(GuestContext& c, uint32_t value);

}  // namespace orvane::module
