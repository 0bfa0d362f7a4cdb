#pragma once
// The drawing kinds of the screen-effect chain and what they share: the
// full-screen quad that the dispatcher builds and the kinds rewrite in place
// (later kinds of one dispatch see what earlier ones left in it), the
// presentation transform that places the picture and the delayed-frame
// windows, and the device-record edits the guest library makes inline.

#include "generated/default/graphics/device_helpers.h"
#include "generated/default/graphics/device_record.h"
#include "generated/default/graphics/effect_layer.h"
#include "generated/default/graphics/screen_effect_task.h"
#include "generated/default/graphics/transform_stack.h"

namespace orvane::main_image {

inline void SetQuadVertex(QuadVertex& vertex, float x, float y, float u, float v) {
  vertex.x = x;
  vertex.y = y;
  vertex.u = u;
  vertex.v = v;
}


// Blend-control words of render target 0.
inline constexpr uint32_t kBlendSourceAlpha = 0x07060706;
// The primitive-kind index whose primitive takes the first three vertices.
inline constexpr uint32_t kKindRectangle = 6;
// The primitive type of a three-vertex screen rectangle.
inline constexpr uint32_t kPrimitiveRectangleList = 8;
// Sampler 0's fetch-constant fields as the guest library's inline setters
// write them.
inline constexpr uint32_t kAddressWrap = 0;
inline constexpr uint32_t kAddressClampToEdge = 1;
inline constexpr uint32_t kAddressClamp = 2;
inline constexpr uint32_t kMipFilterLinear = 1;
inline constexpr uint32_t kMipBaseLevelOnly = 2;
inline constexpr uint32_t kFilterPoint = 0;

void SetBlendControl(GuestContext& c, uint32_t word);
// The vertex and pixel shader of one slot of the drawing layer's tables.
void BindShaderSlot(GuestContext& c, uint32_t slot);
// Magnification, then minification filter of sampler 0.
void SetSampler0Filters(GuestContext& c, uint32_t filter);
// Address U and V, and the mip filter, of sampler 0: each field written into
// the fetch constant with the sampler's dirty bit.
void SetSampler0Address(GuestContext& c, uint32_t address);
void SetSampler0MipFilter(GuestContext& c, uint32_t mip);
// Four floats into pixel-shader constant `reg` through SetPixelConstant.
void SetPixelConstantValues(GuestContext& c, uint32_t reg, float x, float y, float z, float w);
// Four floats straight into vertex-shader constant `reg` of the device
// record, with the dirty bit of its group of four.
void WriteVertexConstant(GuestContext& c, uint32_t reg, float x, float y, float z, float w);
// Resolves render target 0 into a texture: no rectangles, level 0, nothing
// cleared.
void ResolveToTexture(GuestContext& c, uint32_t texture);
// count x stride bytes of `vertices` into the device's inline draw space.
void DrawInlineVertices(GuestContext& c, uint32_t type, uint32_t count, uint32_t stride, uint32_t vertices);
// Draws a screen quad with the layer's primitive kind: three vertices for
// kind 6, four otherwise.
void DrawQuadOfKind(GuestContext& c, gp<EffectLayer> layer, gp<ScreenQuad> quad);
// The stride of the x, y, u, v vertex format.
uint32_t PositionPairStride(GuestContext& c);

// The orthographic projection of a w x h area into vertex constants 10 to
// 13.
void UploadProjection(GuestContext& c, float width, float height);
// The presentation transform: `model` holds the model template with its
// pivot already taken off; it is turned by the angle, moved to the screen
// size times the half factor plus the offset, projected onto the w x h
// screen and uploaded as vertex constants 10 to 13.
void LoadModelTemplate(GuestContext& c, gp<Matrix44> model);
void UploadPresentationTransform(GuestContext& c, gp<Matrix44> model, float width, float height, float offset_x,
                                 float offset_y, float angle);

// Snaps a texture coordinate to one when it lies above zero, else zero.
float SnapToUnit(GuestContext& c, float t);

// The drawing kinds, in the dispatcher's order.
void CaptureFrameHistory(GuestContext& c, gp<EffectLayer> layer, gp<ScreenQuad> quad);
void DrawGlowBlurChain(GuestContext& c, gp<EffectLayer> layer);
void DrawSceneToScreen(GuestContext& c, gp<EffectLayer> layer, gp<ScreenQuad> quad);
void DrawGlowComposite(GuestContext& c, gp<EffectLayer> layer, gp<ScreenQuad> quad);
void DrawPatternOverlay(GuestContext& c, gp<EffectLayer> layer, gp<ScreenQuad> quad);
void DrawBorderFrame(GuestContext& c, gp<EffectLayer> layer, gp<ScreenQuad> quad);
void DrawDelayedFrameWindows(GuestContext& c, gp<EffectLayer> layer);

void DrawScreenEffects(GuestContext& c);

}  // namespace orvane::main_image
