#pragma once
// The graphics library's device record as the drawing layer writes it where
// the library's own setters are in line: the shader constants, the texture
// fetch constants and the 64-bit masks of what changed since the last draw.
// Also the device every drawing call goes to.

#include "generated/default/graphics/draw_context.h"

namespace orvane::main_image {

struct ShaderConstant {
  be<float> v[4];
};
XRT_CHECK_SIZE(ShaderConstant, 16);

// A sampler's fetch constant: word 0 holds the address modes, word 3 the
// filters.
struct FetchConstant {
  be<uint32_t> words[6];
};
XRT_CHECK_SIZE(FetchConstant, 24);

inline constexpr uint32_t kFetchConstants = 32;
inline constexpr uint32_t kShaderConstants = 256;

struct DeviceRecord {
  // Bit 63 - n: constant registers 4n to 4n + 3.
  be<uint64_t> vertex_constants_pending;
  be<uint64_t> pixel_constants_pending;
  uint8_t pad16[8];
  // Bit 31 - s: the fetch constant of sampler s.
  be<uint64_t> fetch_pending;
  uint8_t pad32[1120];
  FetchConstant fetch[kFetchConstants];
  ShaderConstant vertex_constants[kShaderConstants];
  ShaderConstant pixel_constants[kShaderConstants];
};
XRT_CHECK_OFFSET(DeviceRecord, pixel_constants_pending, 8);
XRT_CHECK_OFFSET(DeviceRecord, fetch_pending, 24);
XRT_CHECK_OFFSET(DeviceRecord, fetch, 1152);
XRT_CHECK_OFFSET(DeviceRecord, vertex_constants, 1920);
XRT_CHECK_OFFSET(DeviceRecord, pixel_constants, 6016);
XRT_CHECK_SIZE(DeviceRecord, 10112);

// The pending bit of a constant register's group of four.
inline constexpr uint64_t ConstantGroupPending(uint32_t reg) { return uint64_t{1} << (63 - reg / 4); }
// The pending bit of a sampler's fetch constant.
inline constexpr uint64_t FetchPending(uint32_t sampler) { return uint64_t{0x80000000} >> sampler; }

// The graphics library's device of the draw context's video object, read
// afresh before every call, as the drawing code does.
inline gp<DeviceRecord> DrawingDevice(GuestContext& c) {
  return gp<DeviceRecord>(TheDrawContext(c)->graphics_device->device.get());
}

// Releases a resource the word holds, if any, and clears the word.
inline void ReleaseHeldWord(GuestContext& c, be<uint32_t>& word) {
  if (!word.get()) return;
  c.Call(sym::D3DResource_Release, word.get());
  word = 0;
}

}  // namespace orvane::main_image
