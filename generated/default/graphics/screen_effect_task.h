#pragma once
// The screen-effect task: the layer that presents the stage picture through
// the chain of screen effects, with the full-screen quad the chain draws.

#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/guest_vector.h"
#include "generated/default/graphics/render_target.h"

namespace orvane::main_image {

struct ScreenEffectTask {
  Layer layer;  // width and height of the source image
  be<uint32_t> source_image;
  be<float> values[3];
  GuestVector views;  // 32-byte view entries
};
XRT_CHECK_OFFSET(ScreenEffectTask, source_image, 80);
XRT_CHECK_OFFSET(ScreenEffectTask, values, 84);
XRT_CHECK_OFFSET(ScreenEffectTask, views, 96);
XRT_CHECK_SIZE(ScreenEffectTask, 120);

// A vertex of the screen quad: position and texture coordinates.
struct QuadVertex {
  be<float> x;
  be<float> y;
  be<float> u;
  be<float> v;
};
XRT_CHECK_SIZE(QuadVertex, 16);

// Top-left, top-right, bottom-left, bottom-right.
struct ScreenQuad {
  QuadVertex vertex[4];
};
XRT_CHECK_SIZE(ScreenQuad, 64);

void ScreenEffectTaskDestructor(GuestContext& c, gp<ScreenEffectTask> task);

// A view entry: the target rectangle and the texture rectangle, each x0, y0,
// x1, y1.
struct EffectView {
  be<float> target[4];
  be<float> texture[4];
};
XRT_CHECK_SIZE(EffectView, 32);

inline constexpr uint32_t kEffectLayerSize = 7216;

gp<ScreenEffectTask> ScreenEffectTaskConstructor(GuestContext& c, gp<ScreenEffectTask> task,
                                                 gp<RenderTarget> source, uint32_t half_size);
void DrawScreenEffectTask(GuestContext& c, gp<ScreenEffectTask> task);
// The main image's 2-D drawing states, as a screen's own drawing expects
// them after the drawing layer has drawn.
void RestoreSpriteDrawStates(GuestContext& c);

}  // namespace orvane::main_image
