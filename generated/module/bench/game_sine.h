#pragma once
// The sine table the object-code benchmarks give both sides: 512 steps a
// turn, 4096 for 1, truncated as the game's own table holds it.

#include <cmath>
#include <cstdint>
#include <numbers>

#include "generated/module/module_image.h"

namespace orvane::module::bench {

inline int32_t GameSineValue(uint32_t a) {
  return static_cast<int32_t>(std::trunc(4096 * std::sin(2 * std::numbers::pi * (a & 511) / 512)));
}

// The image's sine table filled with those values.
inline void FillGameSineTable(const GuestContext& c) {
  for (uint32_t a = 0; a < 512; ++a) Word(c, sym::SineTable512, a) = static_cast<uint32_t>(GameSineValue(a));
}

}  // namespace orvane::module::bench
