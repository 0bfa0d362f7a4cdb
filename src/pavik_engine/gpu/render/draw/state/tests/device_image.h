#pragma once
// A captured device image (12,888 bytes of big-endian words) that tests fill
// word by word.

#include <cstdint>
#include <cstring>
#include <vector>

namespace pavik::gpu::testing_support {

class DeviceImage {
 public:
  DeviceImage() : bytes_(12888, 0) {}
  void SetWord(uint32_t offset, uint32_t value) {
    const uint32_t big = (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
    std::memcpy(bytes_.data() + offset, &big, 4);
  }
  void SetFloat(uint32_t offset, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    SetWord(offset, bits);
  }
  const uint8_t* data() const { return bytes_.data(); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace pavik::gpu::testing_support
