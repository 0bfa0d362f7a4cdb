#pragma once
// The words of the captured device image (the first 12,888 bytes of the
// guest device record, big-endian) that the draw state reads, and the
// readers that turn them into host order.

#include <cstdint>
#include <cstring>

namespace pavik::gpu::device_words {

inline constexpr uint32_t kFetchConstants = 1152;     // 32 x 6 words
inline constexpr uint32_t kColorMask = 10460;         // four bits per target
inline constexpr uint32_t kBlendRed = 10464;          // red, green, blue, alpha floats
inline constexpr uint32_t kViewportScaleX = 10504;    // x scale, x offset, y scale, y offset, z scale, z offset
inline constexpr uint32_t kModeControl = 10568;       // bit 16: window offset enabled
inline constexpr uint32_t kViewportControl = 10572;   // bits 0-5: scale and offset enables
inline constexpr uint32_t kWindowOffset = 10432;      // x bits 0-14, y bits 16-30, signed
inline constexpr uint32_t kWindowScissorTL = 10436;   // x bits 0-14, y bits 16-30
inline constexpr uint32_t kWindowScissorBR = 10440;
inline constexpr uint32_t kVertexControl = 10688;     // bit 0: pixel centre
inline constexpr uint32_t kRenderTargets = 12616;     // four surface addresses
inline constexpr uint32_t kDepthSurface = 12632;
inline constexpr uint32_t kTextures = 12720;          // 26 texture object addresses
inline constexpr uint32_t kTilePredication = 12884;   // 0: every tile

inline uint32_t Word(const uint8_t* image, uint32_t offset) {
  uint32_t value;
  std::memcpy(&value, image + offset, 4);
  return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

inline float Float(const uint8_t* image, uint32_t offset) {
  const uint32_t bits = Word(image, offset);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

}  // namespace pavik::gpu::device_words
