#pragma once
// The system library's rectangle setter.

#include <cstdint>

#include "xrt/kit/graphics_records.h"
#include "xrt/kit/guest_ptr.h"
#include "xrt/kit/routine.h"

namespace xrt::graphics {

using kit::gp;
using kit::GuestContext;
using kit::GuestRect;

// Stores the four edges into `rect` and returns 1; a null rect is left
// alone and gives 0.
uint32_t SetRect(GuestContext& c, gp<GuestRect> rect, int32_t left, int32_t top, int32_t right, int32_t bottom);

}  // namespace xrt::graphics
