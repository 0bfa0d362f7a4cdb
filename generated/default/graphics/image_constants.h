#pragma once
// Float constants that the drawing code reads from the game image's data.

#include "generated/default/image.h"

namespace orvane::main_image {

inline float ImageFloat(GuestContext& c, DataSymbol symbol) { return c.Data<be<float>>(symbol)->get(); }

}  // namespace orvane::main_image
