#include "shader_recompiler/tools/container_scan.h"

namespace deridivevov {
namespace {

uint32_t LoadBigEndian(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
         uint32_t{bytes[3]};
}

constexpr size_t kScanTail = 37;

}  // namespace

std::vector<ContainerLocation> FindContainers(std::span<const uint8_t> bytes) {
  std::vector<ContainerLocation> found;
  const size_t size = bytes.size();
  if (size < kScanTail) return found;
  for (size_t i = 0; i < size - kScanTail;) {
    const uint8_t* at = bytes.data() + i;
    // The two sizes add up in 32 bits, wrapping. A sum of 0 would never move
    // the scan on, so such a header is passed over like any other offset.
    const uint32_t data_size = LoadBigEndian(at + 4) + LoadBigEndian(at + 8);
    if ((LoadBigEndian(at) & 0xFFFFFF00u) == 0x102A1100u && data_size != 0 &&
        data_size <= size - i && LoadBigEndian(at + 28) == 0 && LoadBigEndian(at + 32) == 0) {
      found.push_back({i, static_cast<size_t>(data_size)});
      i += static_cast<size_t>(data_size);
    } else {
      i += 4;
    }
  }
  return found;
}

}  // namespace deridivevov
