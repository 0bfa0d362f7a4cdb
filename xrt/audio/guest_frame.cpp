/*
 * Turns a guest frame of big-endian channel blocks into the interleaved host floats that the
 * drivers take.
 */
#include "xrt/audio/guest_frame.h"

#include <cstring>

#include "xrt/guest/memory_access.h"

namespace xrt::audio {

std::array<float, kFrameValues> ReadGuestFrame(const uint8_t* guest) {
  std::array<float, kFrameValues> frame;
  for (uint32_t channel = 0; channel < kChannels; ++channel) {
    const uint8_t* samples = guest + channel * kFrameSamples * 4;
    for (uint32_t i = 0; i < kFrameSamples; ++i) {
      float value;
      std::memcpy(&value, samples + i * 4, 4);
      // Sample 17 of channel 3 moves from byte (3 * 256 + 17) * 4 = 3140 to element 17 * 6 + 3 =
      // 105.
      frame[i * kChannels + channel] = ByteSwap(value);
    }
  }
  return frame;
}

}  // namespace xrt::audio
