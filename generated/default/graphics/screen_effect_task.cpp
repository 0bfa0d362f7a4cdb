// The screen-effect task and its draw dispatcher. The task is made with the
// module loader and owns the effect layer; its draw binds the stage's
// picture to stage 0 and runs the drawing kinds over one full-screen quad,
// in their fixed order, then leaves the device as the 2-D drawing expects.

#include "generated/default/graphics/screen_effect_task.h"

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/device_helpers.h"
#include "generated/default/graphics/device_states.h"
#include "generated/default/graphics/draw_context.h"
#include "generated/default/graphics/effect_layer.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/screen_effect_kinds.h"

namespace orvane::main_image {
namespace {

// The constructor ties the task to its source picture and puts the effect layer's address in a
// global; the draw reaches the layer through that global, not through the task. Each draw updates
// the layer, binds the picture, runs the kinds and restores the sprite states, and the order
// matters because the steps share the device's state. Within the chain the kinds also share one
// quad, the effect settings and the saved render target, so what one kind changes the next ones
// see.
constexpr uint32_t kAlphaGreater = 4;
constexpr uint32_t kBlendSourceAlphaFactor = 6;
constexpr uint32_t kBlendInverseSourceAlphaFactor = 7;

// Target and texture rectangles both run from 0, 0 to 1, 1, so this single view maps the whole
// texture onto the whole target.
void AppendWholeView(GuestContext& c, gp<ScreenEffectTask> task) {
  EffectView view;
  const float whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (uint32_t k = 0; k < 4; ++k) {
    view.target[k] = whole[k];
    view.texture[k] = whole[k];
  }
  // The fields already hold their values in guest byte order, so the raw bytes go into the guest
  // vector without conversion.
  uint8_t bytes[sizeof(EffectView)];
  std::memcpy(bytes, &view, sizeof(bytes));
  AppendElement(c, kImageHeap, task.at<GuestVector>(offsetof(ScreenEffectTask, views)), bytes);
}

// The stage's picture on stage 0, through the 2-D drawing's record of what
// stage 0 holds.
void BindPicture(GuestContext& c, gp<ScreenEffectTask> task) {
  // The source image is dereferenced without a test, so the task needs a render target; only that
  // target's texture may be missing.
  const gp<DrawTarget> drawing = TheDrawContext(c)->draw_target.get();
  const gp<TextureRecord> picture = gp<RenderTarget>(task->source_image.get())->texture.get();
  if (picture) {
    if (drawing->bound_texture.get() == picture->texture.get()) return;
    drawing->bound_texture = picture->texture.get();
    c.Call(sym::D3DDevice_SetTexture, DrawingDevice(c), kSampler0, picture->texture.get(), kSampler0Pending);
    return;
  }
  // With no picture, a texture left from earlier drawing is taken off the stage; if the record
  // already says empty, no device call is made.
  if (!drawing->bound_texture.get()) return;
  drawing->bound_texture = 0;
  c.Call(sym::D3DDevice_SetTexture, DrawingDevice(c), kSampler0, uint32_t{0}, kSampler0Pending);
}

// The dispatcher's quad: the whole screen, the picture's texture height V.
void BuildScreenQuad(GuestContext& c, gp<ScreenQuad> quad) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float one = ImageFloat(c, sym::OneFloat);
  const float w = ImageFloat(c, sym::ScreenQuadWidth);
  const float h = ImageFloat(c, sym::ScreenQuadHeight);
  // The bottom edge's V has a constant of its own, while U runs up to one: the part of the
  // texture's height that is shown can differ from the whole.
  const float v = ImageFloat(c, sym::ScreenQuadTextureHeight);
  SetQuadVertex(quad->vertex[0], zero, zero, zero, zero);
  SetQuadVertex(quad->vertex[1], w, zero, one, zero);
  SetQuadVertex(quad->vertex[2], zero, h, zero, v);
  SetQuadVertex(quad->vertex[3], w, h, one, v);
}

}  // namespace

// Needed after the kinds because they bind their own shaders and blending, which later sprite
// drawing would otherwise inherit.
void RestoreSpriteDrawStates(GuestContext& c) {
  const gp<GraphicsDevice> graphics = TheDrawContext(c)->graphics_device.get();
  c.Call(sym::D3DDevice_SetVertexDeclaration, DrawingDevice(c), uint32_t{0});
  c.Call(sym::D3DDevice_SetVertexShader, DrawingDevice(c), graphics->vertex_shader[1].get());
  c.Call(sym::D3DDevice_SetPixelShader, DrawingDevice(c), graphics->pixel_shader[0].get());
  c.Call(sym::D3DDevice_SetRenderState_ZEnable, DrawingDevice(c), uint32_t{0});
  c.Call(sym::D3DDevice_SetRenderState_AlphaRef, DrawingDevice(c), uint32_t{0});
  c.Call(sym::D3DDevice_SetRenderState_AlphaTestEnable, DrawingDevice(c), uint32_t{1});
  // With the reference at 0, a pixel of alpha 0 is dropped and one of alpha 1 out of 255 still
  // passes.
  c.Call(sym::D3DDevice_SetRenderState_AlphaFunc, DrawingDevice(c), kAlphaGreater);
  c.Call(sym::D3DDevice_SetRenderState_SrcBlend, DrawingDevice(c), kBlendSourceAlphaFactor);
  // Ordinary transparency: a source alpha of 0.25 gives a quarter of the source plus three
  // quarters of the destination.
  c.Call(sym::D3DDevice_SetRenderState_DestBlend, DrawingDevice(c), kBlendInverseSourceAlphaFactor);
  c.Call(sym::D3DDevice_SetRenderState_AlphaBlendEnable, DrawingDevice(c), uint32_t{1});
  c.Call(sym::DrawTarget_SetDrawStates, TheDrawContext(c)->draw_target.get());
}

// The caller provides the task's memory and a source that is not null. The same task is returned
// even when the effect layer could not be allocated.
gp<ScreenEffectTask> ScreenEffectTaskConstructor(GuestContext& c, gp<ScreenEffectTask> task,
                                                 gp<RenderTarget> source, uint32_t half_size) {
  ConstructTaskGroup(c, task.at<TaskGroup>());
  task->layer.group.task.hidden = 1;
  // Width and height are copied once, so a later change of the source's size is not followed. The
  // source itself is kept only by address and must outlive its use by the draw.
  task->layer.width = static_cast<float>(source->view_width.get());
  task->layer.height = static_cast<float>(source->view_height.get());
  task->source_image = source.address();
  for (be<float>& value : task->values) value = ImageFloat(c, sym::ZeroFloat);
  // Set after the base construction, so that the task ends up with its own vtable whatever the
  // base has written there.
  task->layer.group.task.vtable = c.Address(sym::ScreenEffectTask_vtable);

  // The vector must be constructed before the first view is appended to it.
  ConstructVector(c, task.at<GuestVector>(offsetof(ScreenEffectTask, views)));
  AppendWholeView(c, task);

  // A failed allocation leaves a null layer, and its address 0 is still stored, which is what the
  // draw tests for.
  const gp<EffectLayer> layer = GuestNew<EffectLayer>(c, kEffectLayerSize);
  if (layer) EffectLayerConstructor(c, layer, half_size);
  *c.Data<be<uint32_t>>(sym::EffectLayerPtr) = layer.address();
  return task;
}

// Expects an existing effect layer; the task's draw checks this before it calls.
void DrawScreenEffects(GuestContext& c) {
  const gp<EffectLayer> layer = TheEffectLayer(c);
  c.Call(sym::D3DDevice_SetRenderState_ZEnable, DrawingDevice(c), uint32_t{0});
  c.Call(sym::D3DDevice_SetRenderState_StencilEnable, DrawingDevice(c), uint32_t{0});
  c.Call(sym::D3DDevice_SetRenderState_AlphaTestEnable, DrawingDevice(c), uint32_t{1});
  c.Call(sym::D3DDevice_SetVertexDeclaration, DrawingDevice(c), uint32_t{0});
  // Getting the render target adds a reference to the surface, which the release at the end
  // balances. It is taken before the kinds run because the glow chain sets render targets of its
  // own.
  const gp<be<uint32_t>> saved = c.Data<be<uint32_t>>(sym::SavedRenderTarget);
  *saved = c.Call<uint32_t>(sym::D3DDevice_GetRenderTarget, DrawingDevice(c), uint32_t{0});

  StackFrame frame(c.ctx, c.base, sizeof(ScreenQuad));
  // Changes to the quad last: the glow composite snaps its texture coordinates in place, so the
  // pattern overlay and the border frame after it receive the snapped ones.
  const gp<ScreenQuad> quad = frame.Alloc<ScreenQuad>();
  BuildScreenQuad(c, quad);

  // Each switch is read when its kind comes: the kinds before may change
  // the settings.
  if (TheScreenEffectSettings(c)->flag_b.get()) CaptureFrameHistory(c, layer, quad);
  // Called without a switch here because the glow tests its own conditions. It follows the
  // capture, whose frame it reduces, and precedes the presentation, onto which the composite then
  // adds the levels.
  DrawGlowBlurChain(c, layer);
  DrawSceneToScreen(c, layer, quad);
  DrawGlowComposite(c, layer, quad);
  DrawPatternOverlay(c, layer, quad);
  if (TheScreenEffectSettings(c)->run_counter.get()) DrawBorderFrame(c, layer, quad);
  DrawDelayedFrameWindows(c, layer);

  ResetBlendAndTint(c);
  SetSampler0Address(c, kAddressClampToEdge);
  SetSampler0MipFilter(c, kMipFilterLinear);
  SetSampler0Filters(c, kFilterLinear);
  // The glow composite clears its other stages but leaves its first level on stage 0, so this
  // stage is emptied here.
  c.Call(sym::D3DDevice_SetTexture, DrawingDevice(c), kSampler0, uint32_t{0}, kSampler0Pending);
  // Clearing the global after the release keeps a stale address from being used or released a
  // second time.
  if (const uint32_t target = saved->get()) {
    c.Call(sym::D3DResource_Release, target);
    *saved = 0;
  }
}

void DrawScreenEffectTask(GuestContext& c, gp<ScreenEffectTask> task) {
  // Without its layer (its allocation failed) the task draws nothing: every
  // kind works on the layer.
  if (!TheEffectLayer(c)) return;
  // Comes first so that the kinds draw with the values eased for this frame.
  UpdateEffectLayer(c);
  BindPicture(c, task);
  DrawScreenEffects(c);
  RestoreSpriteDrawStates(c);
}

XRT_GUEST_ROUTINE(sym::ScreenEffectTask_ScreenEffectTask, ScreenEffectTaskConstructor);
XRT_GUEST_ROUTINE(sym::ScreenEffectTask_Draw, DrawScreenEffectTask);
XRT_GUEST_ROUTINE(sym::DrawScreenEffects, DrawScreenEffects);

}  // namespace orvane::main_image
