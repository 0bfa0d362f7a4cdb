#pragma once
// What the module's render pass shares between its set-up, its frame
// drawing and its draw layers: the device word, the module image's float
// constants, the textured quad that copies a picture onto the render target,
// and the resolve of the render target into a texture.

#include <cstdint>

#include "generated/module/module_image.h"
#include "xrt/kit/graphics_records.h"

namespace orvane::module {

inline constexpr uint32_t kSampler0 = 0;
// The fetch-constant mask of sampler 0 for texture binding.
inline constexpr uint32_t kSampler0Mask = 0x80000000;
inline constexpr uint32_t kRenderTarget0 = 0;
inline constexpr uint32_t kTriangleStrip = 6;

// The guest Direct3D device every render call goes to.
inline uint32_t ModuleDevice(const GuestContext& c) { return Word(c, sym::ModuleDeviceWord); }

// A float constant of the module image.
inline float PoolFloat(const GuestContext& c, DataSymbol constant) {
  return c.Data<be<float>>(constant)->get();
}

// A vertex of the copy quads: position, a packed colour and a texture
// coordinate (the copy vertex declaration).
struct QuadVertex {
  be<float> x;
  be<float> y;
  be<float> z;
  be<float> w;
  be<uint32_t> colour;
  be<float> u;
  be<float> v;
};
XRT_CHECK_OFFSET(QuadVertex, colour, 16);
XRT_CHECK_SIZE(QuadVertex, 28);

inline constexpr uint32_t kQuadVertices = 4;
inline constexpr uint32_t kQuadColour = 0xFF808080;

// A quad of corners (left, top), (right, top), (left, bottom), (right,
// bottom) in triangle-strip order, at depth Z with fourth coordinate W,
// mapping the texture from (Z, Z) to (farU, farV).
inline void FillQuad(const GuestContext& c, gp<QuadVertex> quad, float left, float top, float right,
                     float bottom, float far_u, float far_v) {
  const float z = PoolFloat(c, sym::QuadDepth);
  const float w = PoolFloat(c, sym::QuadW);
  for (uint32_t i = 0; i < kQuadVertices; ++i) {
    QuadVertex& vertex = quad[i];
    const bool right_side = (i & 1) != 0;
    const bool bottom_side = (i & 2) != 0;
    vertex.x = right_side ? right : left;
    vertex.y = bottom_side ? bottom : top;
    vertex.z = z;
    vertex.w = w;
    vertex.colour = kQuadColour;
    vertex.u = right_side ? far_u : z;
    vertex.v = bottom_side ? far_v : z;
  }
}

// Draws a filled quad with the bound texture and shaders.
inline void DrawQuad(GuestContext& c, gp<QuadVertex> quad) {
  c.Call(sym::D3DDevice_DrawVerticesUP, ModuleDevice(c), kTriangleStrip, kQuadVertices, quad,
         static_cast<uint32_t>(sizeof(QuadVertex)));
}

// Copies `source` of the render target (0 = all of it) into level 0 of
// `texture`, with no destination point and no clear; the depth argument is
// the image's constant W.
inline void ResolveInto(GuestContext& c, gp<GuestRect> source, uint32_t texture,
                        uint32_t parameters = 0) {
  constexpr uint32_t kFlags = 0, kNoPoint = 0, kLevel = 0, kSlice = 0, kNoClearColour = 0,
                     kStencil = 0;
  c.Call(sym::D3DDevice_Resolve, ModuleDevice(c), kFlags, source, texture, kNoPoint, kLevel, kSlice,
         kNoClearColour, PoolFloat(c, sym::QuadW), kStencil, parameters);
}

// The render pass's routines (render_setup.cpp, frame_drawing.cpp,
// batch_state.cpp, draw_layers.cpp, tile_layers.cpp).
void SetUpModuleRender(GuestContext& c);
void ShutdownModuleRender(GuestContext& c);
void RenderModuleFrame(GuestContext& c);
void FlushRectBatch(GuestContext& c);
void SetSpriteBatchState(GuestContext& c, uint32_t slot, uint32_t state, uint32_t colour);
void ResetBatchState(GuestContext& c);
void SwitchDrawLayer(GuestContext& c, uint32_t layer);
void ReleaseTileLayers(GuestContext& c);

}  // namespace orvane::module
