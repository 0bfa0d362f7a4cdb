// The draw layers: the render target holds one layer at a time, and the
// others wait in slot textures. Switching layers saves the picture of the
// layer being left into its slots and copies the saved picture of the layer
// being entered back onto the target.

#include <algorithm>
#include <array>

#include "generated/module/render/module_render.h"
#include "generated/module/render/slot_textures.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// The first slot of each layer. Layer 0 is 640 pixels wide and takes this
// slot and the next; the others take one 512-pixel column.
constexpr std::array<uint32_t, 7> LayerSlotCodes = {0, 29, 30, 31, 61, 62, 63};
constexpr uint32_t kLayerClass = 2;
constexpr int32_t kColumnWidth = 512;
constexpr int32_t kPictureWidth = 640;
constexpr int32_t kPictureHeight = 512;
constexpr uint32_t kPlainCopyBlend = 0x00010001;

uint32_t ColumnCount(uint32_t layer) { return layer == 0 ? 2 : 1; }

// The resolve of a column into a slot texture names the slot format.
struct ResolveParameters {
  be<uint32_t> format;
  be<uint32_t> zero;
};
XRT_CHECK_SIZE(ResolveParameters, 8);

void SaveLayer(GuestContext& c, uint32_t layer) {
  StackFrame frame(c.ctx, c.base, sizeof(GuestRect) + sizeof(ResolveParameters));
  const gp<GuestRect> column = frame.Alloc<GuestRect>();
  const gp<ResolveParameters> parameters = frame.Alloc<ResolveParameters>();
  parameters->format = kSlotTextureFormat;
  for (uint32_t j = 0; j < ColumnCount(layer); ++j) {
    const uint32_t slot = LayerSlotCodes[layer] + j;
    // A column whose texture cannot be made is not saved.
    if (!EnsureSlotTexture(c, slot, kLayerClass)) continue;
    const int32_t left = kColumnWidth * static_cast<int32_t>(j);
    column->left = std::min(left, kPictureWidth);
    column->top = 0;
    column->right = std::min(left + kColumnWidth, kPictureWidth);
    column->bottom = kPictureHeight;
    ResolveInto(c, column, SlotEntry(c, slot).texture, parameters.address());
  }
}

void RestoreLayer(GuestContext& c, uint32_t layer) {
  const uint32_t device = ModuleDevice(c);
  StackFrame frame(c.ctx, c.base, kQuadVertices * sizeof(QuadVertex));
  const gp<QuadVertex> quad = frame.Alloc<QuadVertex>(kQuadVertices);
  const float shift = PoolFloat(c, sym::LayerQuadShift);
  const float w = PoolFloat(c, sym::QuadW);
  for (uint32_t j = 0; j < ColumnCount(layer); ++j) {
    // A slot without texture leaves the target as it shows there.
    const uint32_t texture = SlotEntry(c, LayerSlotCodes[layer] + j).texture;
    if (!texture) continue;
    c.Call(sym::D3DDevice_SetTexture, device, kSampler0, texture, kSampler0Mask);
    const float left = static_cast<float>(kColumnWidth * static_cast<int32_t>(j));
    FillQuad(c, quad, Single(double{left} - shift), PoolFloat(c, sym::LayerQuadTop),
             Single(double{left} + kColumnWidth - shift), PoolFloat(c, sym::LayerQuadBottom), w, w);
    DrawQuad(c, quad);
  }
}

}  // namespace

void SwitchDrawLayer(GuestContext& c, uint32_t layer) {
  const uint32_t old = Word(c, sym::CurrentDrawLayer);
  if (layer == old) return;
  FlushRectBatch(c);
  ResetBatchState(c);
  SaveLayer(c, old);
  Word(c, sym::CurrentDrawLayer) = layer;

  const uint32_t device = ModuleDevice(c);
  c.Call(sym::D3DDevice_SetRenderState_AlphaTestEnable, device, 0u);
  c.Call(sym::D3DDevice_SetPixelShader, device, Word(c, sym::CopyPixelShader).get());
  c.Call(sym::D3DDevice_SetVertexShader, device, Word(c, sym::CopyVertexShader).get());
  c.Call(sym::D3DDevice_SetVertexDeclaration, device, 0u);
  // Stays until the next sprite's batch state sets its own blending.
  c.Call(sym::D3DDevice_SetBlendControl, device, kRenderTarget0, kPlainCopyBlend);
  RestoreLayer(c, layer);

  // Only the base layer tests alpha.
  c.Call(sym::D3DDevice_SetRenderState_AlphaTestEnable, device, layer == 0 ? 1u : 0u);
  c.Call(sym::D3DDevice_SetVertexShader, device, Word(c, sym::SpriteVertexShader).get());
  c.Call(sym::D3DDevice_SetPixelShader, device, Word(c, sym::SpritePixelShader).get());
}

XRT_GUEST_ROUTINE(sym::SwitchDrawLayer, SwitchDrawLayer);

}  // namespace orvane::module
