#pragma once
// Descriptions of a texture's levels as the graphics library gives them: the
// level description (format and size) and the tiling description (sizes in
// blocks, pitches, bytes per block), both read from the texture object's
// fetch constant through the same level placement the locks use, so that a
// copy laid out by a description lands where a lock of the level points.

#include <cstdint>

#include "xrt/guest/ppc_context.h"

namespace pavik::gpu {

// The tiling description, fifteen words.
struct TextureDescription {
  uint32_t resource_type = 0;                 // 3, 17 (volume), 18 (cube), 19 (array), 20 (1D), as at creation
  uint32_t width = 0, height = 0, depth = 0;  // the level's texels
  uint32_t format = 0;                        // the whole format word
  uint32_t row_pitch = 0;                     // bytes from one row of blocks to the next, as a lock gives it
  uint32_t slice_pitch = 0;                   // bytes from one slice to the next
  uint32_t bits_per_texel = 0;
  uint32_t width_in_blocks = 0;   // the level's laid-out row (its pitch)
  uint32_t height_in_blocks = 0;  // the level's laid-out rows
  uint32_t depth_in_blocks = 0;   // the level's laid-out slices
  uint32_t bytes_per_block = 0;   // 0 for blocks smaller than a byte
  int32_t exponent_bias = 0;
  uint32_t flags = 0;        // none are kept
  uint32_t multisample = 0;  // textures have none
};
inline constexpr uint32_t kTextureDescriptionBytes = 60;

// Describes level `level` of the texture object at `texture`. Gives null, or
// why nothing is described: an object that is not a texture or lies past
// the guest space, no level `level`, a format without a size.
const char* DescribeTexture(uint32_t texture, uint32_t level, TextureDescription& description);

// r3 texture, r4 level, r5 the 60-byte description. What can't be described
// is refused with a warning and nothing is written.
void XGGetTextureDesc_hook(PPCContext& ctx, uint8_t* base);
// r3 texture, r4 level, r5 the level description (format, type 4, zeros,
// width at +24, height at +28). Refused like the tiling description.
void D3DTexture_GetLevelDesc_hook(PPCContext& ctx, uint8_t* base);
// The description slot that serves both kinds of caller: a texture object
// (r3 texture, r4 level, r5 record) is described as its level, anything else
// as a surface (r3 surface, r4 record).
void D3DSurfaceOrLevel_GetDesc_hook(PPCContext& ctx, uint8_t* base);

}  // namespace pavik::gpu
