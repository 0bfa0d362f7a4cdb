/*
 * Answers the game's questions about a texture level by reading the texture object and writing a
 * record of words into guest memory. Each texture hook checks the record's address first, then has
 * LevelRefusal check the object and level, and writes only after every check has passed. The sizes
 * come from PlaceTextureLevel, always for face 0. A failed check ends in Refuse, which logs the
 * reason and leaves the record as it was.
 */
#include "src/pavik_engine/gpu/d3d/hooks/resource/texture_descriptions.h"

#include "src/pavik_engine/gpu/d3d/hooks/hook_arguments.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_creation.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/resource_locks.h"
#include "src/pavik_engine/gpu/d3d/hooks/resource/texture_layout_queries.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/surfaces/texture_layout.h"

namespace pavik::gpu {

namespace {

constexpr uint32_t kTextureType = 3;
constexpr uint32_t kLevelDescriptionBytes = 32;
constexpr uint32_t kSurfaceType = 4;

// Why level `level` of `texture` can't be described, or null.
const char* LevelRefusal(uint32_t texture, uint32_t level) {
  // Must come first, because the checks after it read words of the object.
  if (!InGuestSpace(texture, kTextureObjectSize)) return "no texture object";
  if ((ReadGuestWord(texture) & 0xF) != kTextureType) return "not a texture";
  // The field holds the last level's number: 3 there admits levels 0 to 3.
  if (level > ((ReadGuestWord(texture + 44) >> 6) & 0xF)) return "no such level";
  return nullptr;
}

// Turns the dimension field back into the creator's resource type. Dimension 1 needs a second
// look, as bit 10 of the word at +32 separates arrays (19) from plain textures (3).
uint32_t ResourceTypeOf(uint32_t texture) {
  switch ((ReadGuestWord(texture + 48) >> 9) & 3) {
    case 0:
      return 20;
    case 2:
      return 17;
    case 3:
      return 18;
    default:
      return (ReadGuestWord(texture + 32) >> 10) & 1 ? 19 : 3;
  }
}

void Refuse(const char* routine, uint32_t texture, uint32_t level, uint32_t record, const char* why) {
  PAVIK_LOG_WARN("D3D: {} of texture {:#010x} level {} into {:#010x} refused: {}", routine, texture, level, record,
                 why);
}

void WriteWords(uint32_t record, const uint32_t* words, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) WriteGuestWord(record + 4 * i, words[i]);
}

}  // namespace

// Fills the description from the level's placement. The placement counts texel rows and bytes, so
// block sizes are divided out here: a row pitch of 128 bytes at 4 bits per texel with 4 x 4 blocks
// is 128 * 8 / 4 / 4 = 64 blocks of 8 bytes, and the reported pitch is 128 * 4 = 512, which is 64
// * 8 again.
const char* DescribeTexture(uint32_t texture, uint32_t level, TextureDescription& d) {
  if (const char* why = LevelRefusal(texture, level)) return why;
  const uint32_t format = ReadGuestWord(texture + 32) & 0x3F;
  const uint32_t bpp = FormatBitsPerTexel(format);
  // Protects the division by bpp below. The size is also 0 for every format while the guest's
  // format table is not known.
  if (bpp == 0) return "a format without a size";
  const BlockSize block = GetGuestFormatBlockSize(format);
  const LevelPlacement p = PlaceTextureLevel(texture, 0, level);
  d.resource_type = ResourceTypeOf(texture);
  d.width = p.width;
  d.height = p.height;
  d.depth = p.depth;
  d.format = RebuildFormatWord(texture + 28);
  d.row_pitch = p.row_pitch * block.height;
  d.slice_pitch = p.slice_pitch;
  d.bits_per_texel = bpp;
  d.width_in_blocks = p.row_pitch * 8 / bpp / block.width;
  // Rows are texel rows padded for the layout, so this can be more than the level's visible height
  // needs.
  d.height_in_blocks = p.rows / block.height;
  d.depth_in_blocks = p.slices;
  d.bytes_per_block = bpp * block.width * block.height / 8;
  // The exponent adjust is a signed six-bit field.
  d.exponent_bias = static_cast<int32_t>(((ReadGuestWord(texture + 40) >> 13) & 0x3F) << 26) >> 26;
  d.flags = 0;
  d.multisample = 0;
  return nullptr;
}

void XGGetTextureDesc_hook(PPCContext& ctx, uint8_t*) {
  const uint32_t texture = Arg(ctx.r3);
  const uint32_t level = Arg(ctx.r4);
  const uint32_t record = Arg(ctx.r5);
  if (!InGuestSpace(record, kTextureDescriptionBytes)) {
    return Refuse("XGGetTextureDesc", texture, level, record, "no description record");
  }
  TextureDescription d;
  // The description is built in a local, so a refusal midway leaves nothing half written in guest
  // memory.
  if (const char* why = DescribeTexture(texture, level, d)) {
    return Refuse("XGGetTextureDesc", texture, level, record, why);
  }
  // The order is the guest's record layout and must stay as it is, one word for each field.
  const uint32_t words[kTextureDescriptionBytes / 4] = {d.resource_type,
                                                        d.width,
                                                        d.height,
                                                        d.depth,
                                                        d.format,
                                                        d.row_pitch,
                                                        d.slice_pitch,
                                                        d.bits_per_texel,
                                                        d.width_in_blocks,
                                                        d.height_in_blocks,
                                                        d.depth_in_blocks,
                                                        d.bytes_per_block,
                                                        static_cast<uint32_t>(d.exponent_bias),
                                                        d.flags,
                                                        d.multisample};
  WriteWords(record, words, kTextureDescriptionBytes / 4);
}

void D3DTexture_GetLevelDesc_hook(PPCContext& ctx, uint8_t*) {
  const uint32_t texture = Arg(ctx.r3);
  const uint32_t level = Arg(ctx.r4);
  const uint32_t record = Arg(ctx.r5);
  if (!InGuestSpace(record, kLevelDescriptionBytes)) {
    return Refuse("D3DTexture_GetLevelDesc", texture, level, record, "no description record");
  }
  // A format without a size is not refused here, unlike in the tiling description, since nothing
  // is divided by it.
  if (const char* why = LevelRefusal(texture, level)) {
    return Refuse("D3DTexture_GetLevelDesc", texture, level, record, why);
  }
  const LevelPlacement p = PlaceTextureLevel(texture, 0, level);
  // Same layout as the surface description: format, type, four zeros, width and height.
  const uint32_t words[kLevelDescriptionBytes / 4] = {
      RebuildFormatWord(texture + 28), kSurfaceType, 0, 0, 0, 0, p.width, p.height};
  WriteWords(record, words, kLevelDescriptionBytes / 4);
}

// The type in the object's low four bits decides, because the two callers use r4 differently: as a
// level for a texture, as the record for a surface. The registers are passed on untouched, so the
// chosen hook reads them its own way.
void D3DSurfaceOrLevel_GetDesc_hook(PPCContext& ctx, uint8_t* base) {
  const uint32_t object = Arg(ctx.r3);
  if (InGuestSpace(object, kTextureObjectSize) && (ReadGuestWord(object) & 0xF) == kTextureType) {
    D3DTexture_GetLevelDesc_hook(ctx, base);
  } else {
    D3DSurface_GetDesc_hook(ctx, base);
  }
}

}  // namespace pavik::gpu
