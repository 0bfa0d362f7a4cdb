#pragma once
// The key the pipeline cache target reads with and its seeds are written
// with, so that seeds reach the data.

#include <cstdint>

namespace orvane::fuzz {
inline constexpr uint64_t kPipelineCacheKey = 0x0123456789ABCDEFull;
}  // namespace orvane::fuzz
