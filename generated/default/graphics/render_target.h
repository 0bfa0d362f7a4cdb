#pragma once
// Off-screen pictures: a render target draws its child task into a 640 x 512
// texture of its own through a 640 x 480 view during the update pass; a
// target view, a layer, shows that texture in pieces during the draw pass.

#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/draw_context.h"
#include "generated/default/graphics/guest_vector.h"

namespace orvane::main_image {

// The draw context's view state, kept while a render target draws.
struct SavedView {
  Rect view;
  Rect working_view;
  uint8_t view_flag;
  uint8_t pad33[3];
  be<float> target_width;
  be<float> target_height;
};
XRT_CHECK_OFFSET(SavedView, view_flag, 32);
XRT_CHECK_OFFSET(SavedView, target_width, 36);
XRT_CHECK_SIZE(SavedView, 44);

struct RenderTarget {
  Task task;
  be_gp<Task> child;  // owned
  be<int32_t> view_width;
  be<int32_t> view_height;
  be<int32_t> texture_width;
  be<int32_t> texture_height;
  be<uint32_t> pixel_buffer_size;
  be<uint32_t> pixel_buffer;
  SavedView saved;
  be<uint32_t> byte_block;
  be_gp<TextureRecord> texture;
};
XRT_CHECK_OFFSET(RenderTarget, child, 16);
XRT_CHECK_OFFSET(RenderTarget, texture_width, 28);
XRT_CHECK_OFFSET(RenderTarget, pixel_buffer_size, 36);
XRT_CHECK_OFFSET(RenderTarget, pixel_buffer, 40);
XRT_CHECK_OFFSET(RenderTarget, saved, 44);
XRT_CHECK_OFFSET(RenderTarget, byte_block, 88);
XRT_CHECK_OFFSET(RenderTarget, texture, 92);
XRT_CHECK_SIZE(RenderTarget, 96);

// Fractions of the render target's view (source) and of the layer's
// on-screen rectangle (destination).
struct TargetPiece {
  Rect source;
  Rect destination;
};
XRT_CHECK_SIZE(TargetPiece, 32);

struct TargetView {
  Layer layer;
  be_gp<RenderTarget> target;  // not owned
  Vec2 position;
  be<float> value;
  GuestVector pieces;  // TargetPiece records
  be<uint32_t> colour;  // 0xAARRGGBB; the offset variant has no such word
};
XRT_CHECK_OFFSET(TargetView, target, 80);
XRT_CHECK_OFFSET(TargetView, position, 84);
XRT_CHECK_OFFSET(TargetView, value, 92);
XRT_CHECK_OFFSET(TargetView, pieces, 96);
XRT_CHECK_OFFSET(TargetView, colour, 120);
XRT_CHECK_SIZE(TargetView, 124);

// Virtual slots of the view layers.
inline constexpr uint32_t kViewSlotPosition = 7;
inline constexpr uint32_t kViewSlotRect = 8;

gp<RenderTarget> RenderTargetConstructor(GuestContext& c, gp<RenderTarget> rt, gp<Task> child);

}  // namespace orvane::main_image
