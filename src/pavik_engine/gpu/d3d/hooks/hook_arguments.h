#pragma once
// A hook's 32-bit argument: the low word of the general register that
// carries it.

#include <cstdint>

namespace pavik::gpu {

inline uint32_t Arg(uint64_t reg) { return static_cast<uint32_t>(reg); }

}  // namespace pavik::gpu
