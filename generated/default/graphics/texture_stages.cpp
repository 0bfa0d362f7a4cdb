/*
 * Fills and releases texture stage records and sets the device's viewport and scissor to a given
 * size. InitTextureStageRecord makes the texture and marks the record as its owner;
 * ReleaseTextureStageRecord reads that mark to decide whether to give the texture back. The glow
 * functions run these two over both record sets, level by level, so creation and release have to
 * cover the same kGlowLevels. The viewport and scissor functions build their argument in a stack
 * frame and hand its guest address to the library.
 */
#include "generated/default/graphics/texture_stages.h"

#include <cmath>

#include "generated/default/graphics/device_record.h"
#include "generated/default/graphics/image_constants.h"
#include "xrt/kit/graphics_records.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// A render target the effects resolve into: tiled 2:10:10:10, alpha read
// as one.
constexpr uint32_t kDepth = 1;
constexpr uint32_t kLevels = 1;
constexpr uint32_t kUsageRenderTarget = 1;
constexpr uint32_t kRenderTextureFormat = 0x282801B6;
constexpr uint32_t kPool = 0;
constexpr uint32_t kResourceTexture = 3;

// What a fresh record binds with: clamped, point-sampled mip levels,
// linear filters, level 0 only.
constexpr uint32_t kCreatorFlags = 5;
constexpr uint32_t kWord20 = 24;
constexpr uint32_t kAddressSelector = 2;
constexpr uint32_t kMipFilterSelector = 3;
constexpr uint32_t kFilterSelector = 1;
constexpr uint32_t kMaxAnisotropy = 1;

// Six 4-byte fields in the order D3DDevice_SetViewport reads them through the guest pointer, so
// neither order nor size may change.
struct Viewport {
  be<uint32_t> x;
  be<uint32_t> y;
  be<uint32_t> width;
  be<uint32_t> height;
  be<float> min_z;
  be<float> max_z;
};
XRT_CHECK_SIZE(Viewport, 24);

void ReleaseHeldResource(GuestContext& c, uint32_t object) { ReleaseHeldWord(c, *gp<be<uint32_t>>(object + 8)); }

// Rounds in the current rounding mode through a saturating conversion to
// a 64-bit integer.
float RoundToWhole(GuestContext&, double x) {
  // With the default mode, ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The trip
  // through an integer also drops the sign of a zero, so -0.25 gives plain 0. The last step rounds
  // to single precision, which can move whole numbers above 2^24.
  return Single(static_cast<double>(TruncateSaturate64(std::nearbyint(x))));
}

// The shift keeps the sign: 0xFFFE0003 gives -2 and 0x00051234 gives 5.
int32_t HighHalfSigned(GuestContext&, int32_t v) { return v >> 16; }

void StoreFloatAt8(GuestContext&, uint32_t object, double x) { *gp<be<float>>(object + 8) = Single(x); }
void StoreFloatAt0(GuestContext&, uint32_t object, double x) { *gp<be<float>>(object) = Single(x); }

}  // namespace

// The index is not checked; callers keep it below kGlowLevels.
gp<TextureStageRecord> GlowRecordA(GuestContext& c, uint32_t i) {
  return c.Data<TextureStageRecord>(sym::GlowRecordsA) + static_cast<int32_t>(i);
}
gp<TextureStageRecord> GlowRecordB(GuestContext& c, uint32_t i) {
  return c.Data<TextureStageRecord>(sym::GlowRecordsB) + static_cast<int32_t>(i);
}

void InitTextureStageRecord(GuestContext& c, gp<TextureStageRecord> record, uint32_t width, uint32_t height) {
  // The old texture word is overwritten without a release, so a record that still owns a texture
  // must go through ReleaseTextureStageRecord first.
  record->texture = c.Call<uint32_t>(sym::D3DDevice_CreateTexture, width, height, kDepth, kLevels,
                                     kUsageRenderTarget, kRenderTextureFormat, kPool, kResourceTexture);
  // 5 includes bit 0, kOwnsTexture, and is stored whether or not the creation gave a texture.
  // word12 is the one field not written here.
  record->flags = kCreatorFlags;
  record->width = width;
  record->height = height;
  record->word16 = 0;
  record->word20 = kWord20;
  record->address_u = kAddressSelector;
  record->address_v = kAddressSelector;
  record->mip_filter = kMipFilterSelector;
  record->mag_filter = kFilterSelector;
  record->min_filter = kFilterSelector;
  // Level 0 is the only level the texture has, as kLevels is 1.
  record->max_mip_level = 0;
  record->lod_bias = ImageFloat(c, sym::ZeroFloat);
  record->max_anisotropy = kMaxAnisotropy;
}

void CreateGlowRecords(GuestContext& c) {
  for (uint32_t i = 0; i < kGlowLevels; ++i) {
    const uint32_t width = c.Data<be<uint32_t>>(sym::GlowLevelWidths)[i];
    const uint32_t height = c.Data<be<uint32_t>>(sym::GlowLevelHeights)[i];
    // Both sets get the same size at a level, each record with a texture of its own.
    InitTextureStageRecord(c, GlowRecordA(c, i), width, height);
    InitTextureStageRecord(c, GlowRecordB(c, i), width, height);
  }
}

// A record whose texture was not made still owns "it": the release then
// hands 0 to the library, which ignores it.
void ReleaseTextureStageRecord(GuestContext& c, gp<TextureStageRecord> record) {
  if (record->flags.get() & kOwnsTexture) {
    c.Call(sym::D3DResource_Release, record->texture.get());
    // Just the ownership bit goes, 5 becoming 4, so a second release skips the library call.
    record->flags = record->flags.get() & ~kOwnsTexture;
  }
  // Cleared for records that do not own their texture too; those merely forget it.
  record->texture = 0;
}

void ReleaseGlowRecords(GuestContext& c) {
  for (uint32_t i = 0; i < kGlowLevels; ++i) {
    ReleaseTextureStageRecord(c, GlowRecordA(c, i));
    ReleaseTextureStageRecord(c, GlowRecordB(c, i));
  }
}

void SetViewportSize(GuestContext& c, uint32_t width, uint32_t height) {
  StackFrame frame(c.ctx, c.base, sizeof(Viewport));
  const gp<Viewport> viewport = frame.Alloc<Viewport>();
  viewport->x = 0;
  viewport->y = 0;
  viewport->width = width;
  viewport->height = height;
  viewport->min_z = ImageFloat(c, sym::ZeroFloat);
  viewport->max_z = ImageFloat(c, sym::OneFloat);
  c.Call(sym::D3DDevice_SetViewport, DrawingDevice(c), viewport);
}

void SetScissorSize(GuestContext& c, uint32_t width, uint32_t height) {
  StackFrame frame(c.ctx, c.base, sizeof(GuestRect));
  const gp<GuestRect> rect = frame.Alloc<GuestRect>();
  // SetRect takes left, top, right and bottom. With the corner at 0, 0 the size doubles as the
  // right and bottom edges: 1280 by 720 gives the rectangle 0, 0, 1280, 720.
  c.Call(sym::SetRect, rect, int32_t{0}, int32_t{0}, width, height);
  c.Call(sym::D3DDevice_SetScissorRect, DrawingDevice(c), rect);
}

XRT_GUEST_ROUTINE(sym::InitTextureStageRecord, InitTextureStageRecord);
XRT_GUEST_ROUTINE(sym::CreateGlowRecords, CreateGlowRecords);
XRT_GUEST_ROUTINE(sym::ReleaseGlowRecords, ReleaseGlowRecords);
XRT_GUEST_ROUTINE(sym::ReleaseTextureStageRecord, ReleaseTextureStageRecord);
XRT_GUEST_ROUTINE(sym::SetViewportSize, SetViewportSize);
XRT_GUEST_ROUTINE(sym::SetScissorSize, SetScissorSize);
// The remaining routines sit in the unnamed namespace and have no direct caller here; these
// entries are their only use in the file.
XRT_GUEST_ROUTINE(sym::ReleaseHeldResource, ReleaseHeldResource);
XRT_GUEST_ROUTINE(sym::RoundToWhole, RoundToWhole);
XRT_GUEST_ROUTINE(sym::HighHalfSigned, HighHalfSigned);
XRT_GUEST_ROUTINE(sym::StoreFloatAt8, StoreFloatAt8);
XRT_GUEST_ROUTINE(sym::StoreFloatAt0, StoreFloatAt0);

}  // namespace orvane::main_image
