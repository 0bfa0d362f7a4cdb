#pragma once
// One pixel in 16.16, for the fixtures of the drawing tests.

#include <cstdint>

namespace orvane::module {

inline constexpr int32_t kPixel = 0x10000;

}  // namespace orvane::module
