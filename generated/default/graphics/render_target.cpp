/*
 * Draws a child task into a texture of its own as part of a task's update. An update takes four
 * steps in a fixed order: keep the shared draw context's view and push the transform, install a
 * centred view, update and draw the child, then put the view back and pop. The plain and profiled
 * kinds share these steps except the drawing one, and their destructors differ only in the vtable
 * they set. The constructor makes the texture and buffers that the destructor later releases
 * together with the child.
 */
#include "generated/default/graphics/render_target.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/graphics/frame_profiler.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/transform_stack.h"
#include "generated/default/graphics/video_setup.h"

namespace orvane::main_image {
namespace {

constexpr int32_t kViewWidth = 640;
constexpr int32_t kViewHeight = 480;
constexpr int32_t kTextureWidth = 640;
constexpr int32_t kTextureHeight = 512;
constexpr uint32_t kPixelBufferSize = 0x12CA00;
constexpr uint8_t kFormatX8R8G8B8 = 0;
constexpr uint8_t kWithSurface = 1;
constexpr uint32_t kMarkBeforeDraw = 0xFF00FF00;
constexpr uint32_t kMarkAfterDraw = 0xFFFF00FF;

// Keeps the view state and duplicates the current transform.
void SaveViewAndPush(GuestContext& c, gp<RenderTarget> rt) {
  // This push is matched by the pop in RestoreViewAndPop. Each render target has room for one
  // saved view, so a second save before the restore would overwrite the first and lose the outer
  // view.
  PushTransform(c);
  const gp<DrawContext> dc = TheDrawContext(c);
  SavedView& saved = rt->saved;
  saved.view = dc->view;
  saved.working_view = dc->working_view;
  saved.view_flag = dc->view_flag;
  saved.target_width = dc->target_width.get();
  saved.target_height = dc->target_height.get();
}

void SetTargetView(GuestContext& c, gp<RenderTarget> rt) {
  const gp<DrawContext> dc = TheDrawContext(c);
  const int32_t w = rt->view_width;
  const int32_t h = rt->view_height;
  // Integer halving comes before the conversion, so an odd size drops its half: 641 gives 320, not
  // 320.5. With 640 x 480 both view rectangles run from -320 to 320 and from -240 to 240, with the
  // origin in the middle.
  const float hw = static_cast<float>(w / 2);
  const float hh = static_cast<float>(h / 2);
  for (Rect* r : {&dc->view, &dc->working_view}) {
    r->left = -hw;
    r->top = -hh;
    r->right = hw;
    r->bottom = hh;
  }
  dc->view_flag = 0;
  dc->target_width = static_cast<float>(w);
  dc->target_height = static_cast<float>(h);
  const float zero = ImageFloat(c, sym::ZeroFloat);
  dc->clip.left = zero;
  dc->clip.top = zero;
  dc->clip.right = static_cast<float>(w);
  dc->clip.bottom = static_cast<float>(h);
}

// The clip rectangle becomes the whole restored target, not the one in force
// before the render.
void RestoreViewAndPop(GuestContext& c, gp<RenderTarget> rt) {
  const gp<DrawContext> dc = TheDrawContext(c);
  const SavedView& saved = rt->saved;
  dc->view = saved.view;
  dc->working_view = saved.working_view;
  dc->view_flag = saved.view_flag;
  dc->target_width = saved.target_width.get();
  dc->target_height = saved.target_height.get();
  const float zero = ImageFloat(c, sym::ZeroFloat);
  dc->clip.left = zero;
  dc->clip.top = zero;
  // SaveViewAndPush keeps no clip rectangle, so it is rebuilt from the saved size: 1280 x 720
  // gives 0, 0 to 1280, 720.
  dc->clip.right = saved.target_width.get();
  dc->clip.bottom = saved.target_height.get();
  PopTransform(c);
}

// A suspended child is drawn without being updated; a finished one is
// neither drawn nor removed here. Returns the child to draw, or 0.
gp<Task> UpdateChild(GuestContext& c, gp<RenderTarget> rt) {
  const gp<Task> child = rt->child;
  // A render target made without a child has nothing to render.
  if (!child) return child;
  if (child->state.get() == kTaskRunning) c.CallVirtual(child, kTaskSlotUpdate);
  // The state is read again because the update may have just finished the child; such a child is
  // not drawn in this pass.
  return child->state.get() == kTaskFinished ? gp<Task>() : child;
}

void DrawChildToTexture(GuestContext& c, gp<RenderTarget> rt, gp<Task> child, uint32_t clear) {
  DrawTaskToTexture(c, TheDrawContext(c)->draw_target, child, rt->texture, clear);
}

void RenderChild(GuestContext& c, gp<RenderTarget> rt) {
  if (const gp<Task> child = UpdateChild(c, rt)) DrawChildToTexture(c, rt, child, 0);
}

void MarkProfiler(GuestContext& c, uint32_t label) {
  const gp<FrameProfiler> profiler(GetStatisticsRecord(c)->profiler);
  // A mark needs both a nonzero video setup pointer and a profiler; if one is missing, drawing
  // goes on unmarked.
  if (c.Data<be<uint32_t>>(sym::VideoSetupPointer)->get() && profiler) MarkFrame(c, profiler, label);
}

// Clears the texture before the child draws, between two profiler marks.
void RenderChildProfiled(GuestContext& c, gp<RenderTarget> rt) {
  const gp<Task> child = UpdateChild(c, rt);
  // Leaving before the first mark keeps the marks in pairs. The caller still restores the view.
  if (!child) return;
  MarkProfiler(c, kMarkBeforeDraw);
  DrawChildToTexture(c, rt, child, 1);
  MarkProfiler(c, kMarkAfterDraw);
}

// The save has to come before SetTargetView, which overwrites the same fields. The restore runs
// even when RenderChild draws nothing, so each push still gets its pop.
void UpdateRenderTarget(GuestContext& c, gp<RenderTarget> rt) {
  SaveViewAndPush(c, rt);
  SetTargetView(c, rt);
  RenderChild(c, rt);
  RestoreViewAndPop(c, rt);
}

void UpdateProfiledRenderTarget(GuestContext& c, gp<RenderTarget> rt) {
  SaveViewAndPush(c, rt);
  SetTargetView(c, rt);
  RenderChildProfiled(c, rt);
  RestoreViewAndPop(c, rt);
}

// The texture is released only while the draw context and its draw target
// still exist; the child ends with the render target.
template <DataSymbol kVtable>
void DestroyRenderTarget(GuestContext& c, gp<RenderTarget> rt) {
  // Setting the vtable first makes virtual calls during the teardown resolve to this kind.
  rt->task.vtable = c.Address(kVtable);
  const gp<DrawContext> dc = TheDrawContext(c);
  if (dc && dc->draw_target.get()) {
    DestroyTexture(c, dc->draw_target, rt->texture);
  }
  GuestDelete(c, rt->byte_block);
  GuestDeleteArray(c, rt->pixel_buffer);
  if (rt->child.get()) DeleteTask(c, rt->child);
  rt->task.vtable = c.Address(sym::Task_vtable);
}

}  // namespace

gp<RenderTarget> RenderTargetConstructor(GuestContext& c, gp<RenderTarget> rt, gp<Task> child) {
  // The render target takes over the child, which may be null: UpdateChild then has nothing to
  // draw and the destructor skips the delete.
  rt->child = child;
  rt->view_width = kViewWidth;
  rt->view_height = kViewHeight;
  rt->texture_width = kTextureWidth;
  rt->texture_height = kTextureHeight;
  rt->pixel_buffer_size = kPixelBufferSize;
  rt->task.state = kTaskRunning;
  rt->task.hidden = 0;
  rt->task.vtable = c.Address(sym::RenderTarget_vtable);

  const uint32_t pixels = GuestNewArray(c, kPixelBufferSize).address();
  rt->pixel_buffer = pixels;
  // A buffer that could not be allocated is left 0 and not cleared.
  if (pixels) c.Call(sym::memset, pixels, uint32_t{0}, kPixelBufferSize);

  // Width goes into the high word and height into the low one: 640 and 512 give
  // 0x0000028000000200. The casts to uint32_t stop a negative height from spreading its sign bits
  // into the width.
  const uint64_t size = uint64_t{static_cast<uint32_t>(rt->texture_width.get())} << 32 |
                        static_cast<uint32_t>(rt->texture_height.get());
  rt->texture = CreateSurfaceObject(c, TheDrawContext(c)->draw_target, size, kFormatX8R8G8B8, kWithSurface);

  const gp<uint8_t> block = GuestNew<uint8_t>(c, 1);
  if (block) *block = 0;
  rt->byte_block = block.address();
  return rt;
}

XRT_GUEST_ROUTINE(sym::RenderTarget_RenderTarget, RenderTargetConstructor);
XRT_GUEST_ROUTINE(sym::RenderTarget_Destructor, DestroyRenderTarget<sym::RenderTarget_vtable>);
XRT_GUEST_ROUTINE(sym::RenderTarget_DeletingDestructor, DeleteWithBody<DestroyRenderTarget<sym::RenderTarget_vtable>>);
XRT_GUEST_ROUTINE(sym::ProfiledRenderTarget_Destructor, DestroyRenderTarget<sym::ProfiledRenderTarget_vtable>);
XRT_GUEST_ROUTINE(sym::ProfiledRenderTarget_DeletingDestructor,
                  DeleteWithBody<DestroyRenderTarget<sym::ProfiledRenderTarget_vtable>>);
XRT_GUEST_ROUTINE(sym::RenderTarget_Update, UpdateRenderTarget);
XRT_GUEST_ROUTINE(sym::ProfiledRenderTarget_Update, UpdateProfiledRenderTarget);
// The save, set and restore bodies serve both kinds; only the RenderChild entries differ. The two
// update routines call these functions directly, not through the registered symbols.
XRT_GUEST_ROUTINE(sym::SaveViewAndPush, SaveViewAndPush);
XRT_GUEST_ROUTINE(sym::ProfiledRenderTarget_SaveViewAndPush, SaveViewAndPush);
XRT_GUEST_ROUTINE(sym::SetTargetView, SetTargetView);
XRT_GUEST_ROUTINE(sym::ProfiledRenderTarget_SetTargetView, SetTargetView);
XRT_GUEST_ROUTINE(sym::RenderTarget_RenderChild, RenderChild);
XRT_GUEST_ROUTINE(sym::ProfiledRenderTarget_RenderChild, RenderChildProfiled);
XRT_GUEST_ROUTINE(sym::RestoreViewAndPop, RestoreViewAndPop);
XRT_GUEST_ROUTINE(sym::ProfiledRenderTarget_RestoreViewAndPop, RestoreViewAndPop);

}  // namespace orvane::main_image
