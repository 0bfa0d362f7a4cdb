// The module's picture of a frame: last frame's picture copied back onto
// the render target, the draw list's sprites drawn over it in batches of
// rectangles that share a texture, blending and colour, and the result
// resolved into the texture that the main image shows.

#include <algorithm>
#include <cstring>

#include "generated/module/entry/module_interface.h"
#include "generated/module/render/draw_list.h"
#include "generated/module/render/module_render.h"
#include "generated/module/render/slot_textures.h"

namespace orvane::module {
namespace {

constexpr uint32_t kRenderPhase = 5;
constexpr uint32_t kRectList = 8;
constexpr uint32_t kBatchCapacity = 2048;
constexpr uint32_t kRecordWords = sizeof(DrawRecord) / 4;
constexpr uint32_t kDrawListCapacity = kDrawListBytes / sizeof(DrawRecord);
// Ordinary positions carry a 32-pixel origin.
constexpr int32_t kPositionOrigin = 32;
constexpr int32_t kFrameWidth = 640;
constexpr int32_t kFrameHeight = 480;
constexpr uint32_t kVerticalFlip = 1u << 26;
constexpr uint32_t kHorizontalFlip = 1u << 27;
constexpr uint32_t kStateWordMask = 0x03FFFFFF;

struct RectVertex {
  be<int32_t> x;
  be<int32_t> y;
  be<int32_t> u;
  be<int32_t> v;

  void Set(int32_t at_x, int32_t at_y, int32_t at_u, int32_t at_v) {
    x = at_x;
    y = at_y;
    u = at_u;
    v = at_v;
  }
};
XRT_CHECK_SIZE(RectVertex, 16);

// A sprite: three corners of a rectangle of the rectangle-list primitive
// (the fourth is implied).
struct BatchRect {
  RectVertex corner[3];
};
XRT_CHECK_SIZE(BatchRect, 48);

static_assert(kBatchCapacity * sizeof(BatchRect) == 98'304);

}  // namespace

void FlushRectBatch(GuestContext& c) {
  be<uint32_t>& count = Word(c, sym::RectBatchCount);
  const uint32_t rects = count;
  if (!rects) return;
  const uint32_t device = ModuleDevice(c);
  const uint32_t bytes = rects * static_cast<uint32_t>(sizeof(BatchRect));
  const uint32_t space = c.Call<uint32_t>(sym::D3DDevice_BeginVertices, device, kRectList, 3 * rects,
                                          static_cast<uint32_t>(sizeof(RectVertex)));
  // A batch the device has no room for is dropped rather than written to
  // address 0.
  if (space) {
    std::memcpy(HostOf(space), HostOf(c.Address(sym::RectBatch)), bytes);
    c.Call(sym::D3DDevice_EndVertices, device);
  }
  count = 0;
}

namespace {

bool SameBatchState(const GuestContext& c, uint32_t slot, uint32_t state, uint32_t colour) {
  return slot == Word(c, sym::CachedSlotKey) && colour == Word(c, sym::CachedColourWord) &&
         state == Word(c, sym::CachedStateWord);
}

void BatchDrawRecord(GuestContext& c, uint32_t header, uint32_t texture, uint32_t position,
                     uint32_t size, uint32_t colour) {
  const uint32_t u = texture >> 16;
  const uint32_t v = texture & 0xFFFF;
  const uint32_t slot = ((v >> 8) & 15) * 32 + ((u >> 8) & 31);
  const int32_t tex_u = static_cast<int32_t>(u & 255);
  const int32_t tex_v = static_cast<int32_t>(v & 255);
  const uint32_t layer = LayerOfPosition(position);
  int32_t x, y;
  if (layer) {
    x = static_cast<int32_t>((position >> 16) & 0xFF);
    y = static_cast<int32_t>(position & 0xFF);
  } else {
    x = static_cast<int16_t>(position >> 16) - kPositionOrigin;
    y = static_cast<int16_t>(position & 0xFFFF) - kPositionOrigin;
  }
  const int32_t width = static_cast<int32_t>(size >> 16) + 1;
  const int32_t height = static_cast<int32_t>(size & 0xFFFF) + 1;
  const uint32_t state = header & kStateWordMask;

  SwitchDrawLayer(c, layer);
  be<uint32_t>& count = Word(c, sym::RectBatchCount);
  if (SameBatchState(c, slot, state, colour)) {
    if (count >= kBatchCapacity) FlushRectBatch(c);
  } else {
    FlushRectBatch(c);
    SetSpriteBatchState(c, slot, state, colour);
  }

  // The texture corners as the flips place them.
  const bool horizontal = (header & kHorizontalFlip) != 0;
  const bool vertical = (header & kVerticalFlip) != 0;
  const int32_t near_u = horizontal ? tex_u + width : tex_u;
  const int32_t far_u = horizontal ? tex_u : tex_u + width;
  const int32_t near_v = vertical ? tex_v + height : tex_v;
  const int32_t far_v = vertical ? tex_v : tex_v + height;
  BatchRect& rect = c.Data<BatchRect>(sym::RectBatch)[count];
  rect.corner[0].Set(x, y, near_u, near_v);
  rect.corner[1].Set(x + width, y, far_u, near_v);
  rect.corner[2].Set(x, y + height, near_u, far_v);
  count = count + 1;
}

// Last frame's picture (or the black of the set-up) back onto the target.
void CopyBackground(GuestContext& c) {
  const uint32_t device = ModuleDevice(c);
  StackFrame frame(c.ctx, c.base, kQuadVertices * sizeof(QuadVertex));
  const gp<QuadVertex> quad = frame.Alloc<QuadVertex>(kQuadVertices);
  const float edge = PoolFloat(c, sym::QuadLeftTop);
  FillQuad(c, quad, edge, edge, PoolFloat(c, sym::QuadRight), PoolFloat(c, sym::QuadBottom),
           PoolFloat(c, sym::QuadW), PoolFloat(c, sym::QuadFarV));
  c.Call(sym::D3DDevice_SetRenderState_AlphaTestEnable, device, 0u);
  c.Call(sym::D3DDevice_SetRenderState_AlphaBlendEnable, device, 0u);
  c.Call(sym::D3DDevice_SetPixelShader, device, Word(c, sym::CopyPixelShaderAlias).get());
  c.Call(sym::D3DDevice_SetTexture, device, kSampler0, Word(c, sym::ModuleTargetTexture).get(),
         kSampler0Mask);
  DrawQuad(c, quad);
}

// The draw list's records, under the render lock that its builder takes.
void DrawSprites(GuestContext& c) {
  const uint32_t device = ModuleDevice(c);
  RenderLockScope lock(c);
  c.Call(sym::D3DDevice_SetVertexShader, device, Word(c, sym::SpriteVertexShader).get());
  c.Call(sym::D3DDevice_SetPixelShader, device, Word(c, sym::SpritePixelShader).get());
  c.Call(sym::D3DDevice_SetVertexDeclaration, device, 0u);
  ResetBatchState(c);
  // A length that is not a whole number of records still draws its last,
  // partial record; a length past the list's storage stops at its end.
  const uint32_t length = Word(c, sym::DrawListLength);
  const uint32_t whole = length / kRecordWords + (length % kRecordWords != 0 ? 1 : 0);
  const uint32_t records = std::min(whole, kDrawListCapacity);
  const gp<DrawRecord> list = c.Data<DrawRecord>(sym::DrawList);
  for (uint32_t i = 0; i < records; ++i) {
    const DrawRecord record = list[i];
    BatchDrawRecord(c, record.header.get(), record.texture.get(), record.position.get(),
           record.size.get(), record.colour.get());
  }
  FlushRectBatch(c);
}

}  // namespace

void RenderModuleFrame(GuestContext& c) {
  StampFrameTick(c, kRenderPhase);
  const uint32_t device = ModuleDevice(c);
  if (!device || !Word(c, sym::ModuleTargetTexture)) return;
  UploadSlotTextures(c);

  c.Call(sym::D3DDevice_SetVertexShader, device, Word(c, sym::CopyVertexShader).get());
  // Positions are screen coordinates.
  c.Call(sym::D3DDevice_SetRenderState_ViewportEnable, device, 0u);
  c.Call(sym::D3DDevice_SetVertexDeclaration, device, 0u);
  Word(c, sym::CurrentDrawLayer) = 0;
  c.Call(sym::D3DDevice_SetRenderTarget, device, kRenderTarget0, Word(c, sym::ModuleTargetSurface).get());
  constexpr uint32_t kPointFilter = 0;
  c.Call(sym::ResetSampler0MipFilter, device);
  c.Call(sym::D3DDevice_SetSamplerState_MinFilter, device, kSampler0, kPointFilter);
  c.Call(sym::D3DDevice_SetSamplerState_MagFilter, device, kSampler0, kPointFilter);

  CopyBackground(c);
  c.Call(sym::D3DDevice_SetRenderState_AlphaTestEnable, device, 1u);
  c.Call(sym::D3DDevice_SetRenderState_AlphaBlendEnable, device, 1u);
  DrawSprites(c);

  StackFrame frame(c.ctx, c.base, sizeof(GuestRect));
  const gp<GuestRect> picture = frame.Alloc<GuestRect>();
  picture->right = kFrameWidth;
  picture->bottom = kFrameHeight;
  ResolveInto(c, picture, Word(c, sym::ModuleTargetTexture));
}

XRT_GUEST_ROUTINE(sym::FlushRectBatch, FlushRectBatch);
XRT_GUEST_ROUTINE(sym::BatchDrawRecord, BatchDrawRecord);
XRT_GUEST_ROUTINE(sym::RenderModuleFrame, RenderModuleFrame);

}  // namespace orvane::module
