#pragma once
// The engine's random generator: the standard 32-bit Mersenne Twister, one
// state word regenerated per draw.

#include "generated/default/image.h"
#include "xrt/kit/layout.h"

namespace orvane::main_image {

inline constexpr uint32_t kTwisterWords = 624;

struct MersenneTwister {
  be_gp<be<uint32_t>> state;  // kTwisterWords words; 0 when it could not be allocated
  be<uint16_t> index;         // the word the next draw regenerates and returns
  uint8_t pad[2];
};
XRT_CHECK_OFFSET(MersenneTwister, index, 4);
XRT_CHECK_SIZE(MersenneTwister, 8);

}  // namespace orvane::main_image
