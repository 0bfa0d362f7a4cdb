#pragma once
// The draw context: the engine singleton through which every drawing
// routine reaches the graphics hardware. It owns the graphics device and the
// draw target and keeps the view, working view and clip rectangles.

#include "generated/default/engine/system_object.h"
#include "generated/default/graphics/draw_target.h"
#include "generated/default/graphics/graphics_device.h"

namespace orvane::main_image {

struct Rect {
  be<float> left;
  be<float> top;
  be<float> right;
  be<float> bottom;
};
XRT_CHECK_SIZE(Rect, 16);

struct DrawContext {
  SystemObject base_b;
  SystemObject base_c;
  uint8_t pad24[20];
  uint8_t flag44;
  uint8_t pad45[3];
  GuestVector transforms;  // 48-byte matrices
  be<uint32_t> view_mode;
  Rect view;
  Rect working_view;
  uint8_t pad108[16];
  uint8_t view_flag;
  uint8_t pad125[3];
  be<float> target_width;
  be<float> target_height;
  Rect clip;
  be_gp<GraphicsDevice> graphics_device;
  be_gp<DrawTarget> draw_target;
};
XRT_CHECK_OFFSET(DrawContext, base_c, 12);
XRT_CHECK_OFFSET(DrawContext, flag44, 44);
XRT_CHECK_OFFSET(DrawContext, transforms, 48);
XRT_CHECK_OFFSET(DrawContext, view_mode, 72);
XRT_CHECK_OFFSET(DrawContext, view, 76);
XRT_CHECK_OFFSET(DrawContext, working_view, 92);
XRT_CHECK_OFFSET(DrawContext, view_flag, 124);
XRT_CHECK_OFFSET(DrawContext, target_width, 128);
XRT_CHECK_OFFSET(DrawContext, clip, 136);
XRT_CHECK_OFFSET(DrawContext, graphics_device, 152);
XRT_CHECK_OFFSET(DrawContext, draw_target, 156);
XRT_CHECK_SIZE(DrawContext, 160);

inline constexpr uint32_t kTransformSize = 48;

// The drawing layer's one draw context. Nearly every device call reads it,
// so the read stands in line.
inline gp<DrawContext> TheDrawContext(GuestContext& c) {
  return c.Data<be_gp<DrawContext>>(sym::DrawContextPointer)->get();
}

void CreateDrawContext(GuestContext& c, uint32_t mode);
gp<DrawContext> DrawContextConstructor(GuestContext& c, gp<DrawContext> dc, uint32_t mode);
void InitView(GuestContext& c, gp<DrawContext> dc, uint32_t mode);
// Removes the top of the transform stack unless the stack is empty.
void PopTransform(GuestContext& c);

}  // namespace orvane::main_image
