#pragma once
// Render-texture records: a texture the screen effects render into and
// sample from, with its size and the sampler settings to bind it with. Also
// the three levels of glow records, the viewport and scissor sized to a
// width and height, and small routines reached through function pointers.

#include "generated/default/graphics/drawing_resources.h"

namespace orvane::main_image {

struct TextureStageRecord {
  be<uint32_t> flags;  // kOwnsTexture: the record releases its texture
  be<uint32_t> width;
  be<uint32_t> height;
  be<uint32_t> word12;
  be<uint32_t> word16;
  be<uint32_t> word20;
  // Selectors into the address-mode and filter tables.
  be<uint32_t> address_u;
  be<uint32_t> address_v;
  be<uint32_t> mip_filter;
  be<uint32_t> mag_filter;
  be<uint32_t> min_filter;
  be<uint32_t> max_mip_level;
  be<float> lod_bias;
  be<uint32_t> max_anisotropy;
  be<uint32_t> texture;
};
XRT_CHECK_OFFSET(TextureStageRecord, word12, 12);
XRT_CHECK_OFFSET(TextureStageRecord, address_u, 24);
XRT_CHECK_OFFSET(TextureStageRecord, min_filter, 40);
XRT_CHECK_OFFSET(TextureStageRecord, lod_bias, 48);
XRT_CHECK_OFFSET(TextureStageRecord, texture, 56);
XRT_CHECK_SIZE(TextureStageRecord, 60);

inline constexpr uint32_t kOwnsTexture = 1;

void InitTextureStageRecord(GuestContext& c, gp<TextureStageRecord> record, uint32_t width, uint32_t height);
void CreateGlowRecords(GuestContext& c);
void ReleaseGlowRecords(GuestContext& c);
void ReleaseTextureStageRecord(GuestContext& c, gp<TextureStageRecord> record);
void SetViewportSize(GuestContext& c, uint32_t width, uint32_t height);
void SetScissorSize(GuestContext& c, uint32_t width, uint32_t height);

// Glow record i of the first or the second set.
gp<TextureStageRecord> GlowRecordA(GuestContext& c, uint32_t i);
gp<TextureStageRecord> GlowRecordB(GuestContext& c, uint32_t i);

}  // namespace orvane::main_image
