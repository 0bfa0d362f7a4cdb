/*
 * Builds the one draw context and answers the game's questions about its objects and rectangles.
 * CreateDrawContext allocates it, and the constructor fills the view from the video configuration,
 * makes the graphics device and then the draw target. That order matters, because the draw target
 * looks the device up through the global context word. The routines after that read or write the
 * same context through this word and, HasDrawTarget and PopTransform's empty-stack test aside,
 * expect it to be complete.
 */
#include "generated/default/graphics/draw_context.h"

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/video_setup.h"
#include <bit>

#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// A rectangle passed by value: two 8-byte registers of two floats each,
// the first float in the high half.
Rect RectFromHalves(uint64_t first, uint64_t second) {
  // The bits are reinterpreted, not converted: 0x3F80000000000000 gives 1.0 from the high half and
  // 0.0 from the low half.
  const auto high = [](uint64_t v) { return std::bit_cast<float>(static_cast<uint32_t>(v >> 32)); };
  const auto low = [](uint64_t v) { return std::bit_cast<float>(static_cast<uint32_t>(v)); };
  Rect r;
  r.left = high(first);
  r.top = low(first);
  r.right = high(second);
  r.bottom = low(second);
  return r;
}

}  // namespace

void CreateDrawContext(GuestContext& c, uint32_t mode) {
  // With a context already in place the call does nothing, and its mode is ignored.
  if (TheDrawContext(c)) return;
  gp<DrawContext> dc = GuestNew<DrawContext>(c, sizeof(DrawContext));
  // The constructor has stored the global word by the time it returns, so the store below matters
  // when the allocation failed: the word is then null, and a later call tries again.
  if (dc) dc = DrawContextConstructor(c, dc, mode);
  *c.Data<be_gp<DrawContext>>(sym::DrawContextPointer) = dc;
}

gp<DrawContext> DrawContextConstructor(GuestContext& c, gp<DrawContext> dc, uint32_t mode) {
  ConstructSystemObject(c, dc.at<SystemObject>(offsetof(DrawContext, base_b)), SystemKind::kB, 1);
  ConstructSystemObject(c, dc.at<SystemObject>(offsetof(DrawContext, base_c)), SystemKind::kC, 1);
  // Written after both bases are constructed, so the context's own tables are the ones that stay.
  dc->base_b.vtable = c.Address(sym::DrawContext_vtableB);
  dc->base_c.vtable = c.Address(sym::DrawContext_vtableC);
  ConstructVector(c, dc.at<GuestVector>(offsetof(DrawContext, transforms)));
  dc->flag44 = 1;
  InitView(c, dc, mode);
  dc->view_flag = 0;

  const gp<VideoConfig> config = GetVideoConfig(c);
  dc->target_width = static_cast<float>(config->back_buffer_width.get());
  dc->target_height = static_cast<float>(config->back_buffer_height.get());
  dc->graphics_device = gp<GraphicsDevice>();
  // The context becomes visible before its draw target exists; until then this null makes
  // HasDrawTarget answer 0.
  dc->draw_target = gp<DrawTarget>();

  const uint32_t word = GetStatisticsRecord(c)->drawing_word;
  // Reads width and height as one big-endian word with the width in the high half: 1280 x 720
  // becomes 0x00000500000002D0.
  const uint64_t size = *config.at<be<uint64_t>>(offsetof(VideoConfig, back_buffer_width));
  const uint8_t option = config->large_texture;
  gp<GraphicsDevice> gd = GuestNew<GraphicsDevice>(c, sizeof(GraphicsDevice));
  // A failed allocation leaves gd null, and construction goes on; AttachDrawTarget tests for that.
  if (gd) gd = GraphicsDeviceConstructor(c, gd, word, size, option);
  dc->graphics_device = gd;

  // The draw target finds the graphics device through the global word.
  *c.Data<be_gp<DrawContext>>(sym::DrawContextPointer) = dc;
  gp<DrawTarget> dt = GuestNew<DrawTarget>(c, sizeof(DrawTarget));
  if (dt) dt = DrawTargetConstructor(c, dt, word, size, option);
  dc->draw_target = dt;
  return dc;
}

void InitView(GuestContext& c, gp<DrawContext> dc, uint32_t mode) {
  dc->view_mode = mode;
  const gp<VideoConfig> config = GetVideoConfig(c);
  const float w = static_cast<float>(config->back_buffer_width.get());
  const float h = static_cast<float>(config->back_buffer_height.get());
  const float a = ImageFloat(c, sym::ViewConstantA);
  const float b = ImageFloat(c, sym::OneHalf);
  // The mode changes the left and right fractions only; top and bottom use a and b in every mode.
  // With b at 0.5, mode 0 on a 1280 x 720 back buffer gives right 640 and bottom 360.
  const float left = mode == 0 ? a : ImageFloat(c, sym::ViewConstantC);
  const float right = mode == 0 ? b : ImageFloat(c, sym::ViewConstantD);
  dc->view.left = Single(w * left);
  dc->view.top = Single(h * a);
  dc->view.right = Single(w * right);
  dc->view.bottom = Single(h * b);
  dc->working_view = dc->view;
}

namespace {

void CreateDrawContextDefault(GuestContext& c) {
  CreateDrawContext(c, c.Data<be<uint32_t>>(sym::ViewModeWord)->get());
}

uint32_t GetViewModeWord(GuestContext& c) { return c.Data<be<uint32_t>>(sym::ViewModeWord)->get(); }

// Tests the context before its member, so it can be asked before CreateDrawContext has run.
uint32_t HasDrawTarget(GuestContext& c) {
  const gp<DrawContext> dc = TheDrawContext(c);
  return dc && dc->draw_target.get() ? 1 : 0;
}

// Returns a guest address, which is 0 if the object could not be allocated; the context itself
// must exist.
uint32_t GetDrawTarget(GuestContext& c) { return TheDrawContext(c)->draw_target.get().address(); }
uint32_t GetGraphicsDevice(GuestContext& c) { return TheDrawContext(c)->graphics_device.get().address(); }

void GetViewRect(GuestContext& c, gp<Rect> out) { *out = TheDrawContext(c)->view; }
void GetWorkingViewRect(GuestContext& c, gp<Rect> out) { *out = TheDrawContext(c)->working_view; }
void GetClipRect(GuestContext& c, gp<Rect> out) { *out = TheDrawContext(c)->clip; }

void CopyRectValue(GuestContext&, gp<Rect> out, uint64_t first, uint64_t second) {
  *out = RectFromHalves(first, second);
}

// With the corner at the origin, the size doubles as the right and bottom edges: 640 by 480 gives
// 0, 0, 640, 480.
void SetClipRectSize(GuestContext& c, float w, float h) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  Rect& clip = TheDrawContext(c)->clip;
  clip.left = zero;
  clip.top = zero;
  clip.right = w;
  clip.bottom = h;
}

void SetClipRect(GuestContext& c, uint64_t first, uint64_t second) {
  TheDrawContext(c)->clip = RectFromHalves(first, second);
}

// Works on the context passed in, not on the global one, and drops whatever changes the working
// view has taken since InitView.
void ResetWorkingViewRect(GuestContext&, gp<DrawContext> dc) { dc->working_view = dc->view; }

}  // namespace

void PopTransform(GuestContext& c) {
  GuestVector& stack = TheDrawContext(c)->transforms;
  // The byte distance divided by 48 is the number of matrices: 96 bytes are two, and an empty
  // stack gives 0. Popping only moves the end back, so the matrix's bytes stay in the storage.
  const int32_t count = static_cast<int32_t>(stack.last.get() - stack.first.get()) / int32_t{kTransformSize};
  if (count != 0) stack.last = stack.last.get() - kTransformSize;
}

// The functions in the unnamed namespaces have internal linkage, so these registrations are the
// way other code gets to them.
XRT_GUEST_ROUTINE(sym::CreateDrawContext, CreateDrawContext);
XRT_GUEST_ROUTINE(sym::CreateDrawContextDefault, CreateDrawContextDefault);
XRT_GUEST_ROUTINE(sym::DrawContext_DrawContext, DrawContextConstructor);
XRT_GUEST_ROUTINE(sym::DrawContext_InitView, InitView);
XRT_GUEST_ROUTINE(sym::GetViewModeWord, GetViewModeWord);
XRT_GUEST_ROUTINE(sym::HasDrawTarget, HasDrawTarget);
XRT_GUEST_ROUTINE(sym::GetDrawTarget, GetDrawTarget);
XRT_GUEST_ROUTINE(sym::GetGraphicsDevice, GetGraphicsDevice);
XRT_GUEST_ROUTINE(sym::GetViewRect, GetViewRect);
XRT_GUEST_ROUTINE(sym::GetWorkingViewRect, GetWorkingViewRect);
XRT_GUEST_ROUTINE(sym::GetClipRect, GetClipRect);
XRT_GUEST_ROUTINE(sym::CopyRectValue, CopyRectValue);
XRT_GUEST_ROUTINE(sym::SetClipRectSize, SetClipRectSize);
XRT_GUEST_ROUTINE(sym::SetClipRect, SetClipRect);
XRT_GUEST_ROUTINE(sym::ResetWorkingViewRect, ResetWorkingViewRect);
XRT_GUEST_ROUTINE(sym::PopTransform, PopTransform);

}  // namespace orvane::main_image
