#pragma once
// The fourth character's request routine of the type 1a-3 unit: it clears the
// unit's first mark table and posts the phase's request, and runs in those
// libraries at the unit's phase-end report (type_1a3_phases.cpp).

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

void ClearMarksPostRequestA(GuestContext& c, uint32_t object, uint32_t holder);

}  // namespace orvane::module
