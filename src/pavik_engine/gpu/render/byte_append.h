// Multi-byte values appended to a byte buffer in little-endian order, the
// order the renderer's files (the pipeline list, the SPIR-V package) are
// written in; xrt/base/byte_order.h reads them back.
#pragma once

#include <cstdint>
#include <vector>

namespace pavik::gpu {

inline void AppendLe32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void AppendLe64(std::vector<uint8_t>& out, uint64_t value) {
  AppendLe32(out, static_cast<uint32_t>(value));
  AppendLe32(out, static_cast<uint32_t>(value >> 32));
}

}  // namespace pavik::gpu
