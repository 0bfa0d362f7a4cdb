#pragma once
// The screen-effect task: the layer that presents the stage picture through
// the chain of screen effects, with the full-screen quad the chain draws.

#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/guest_vector.h"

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

}  // namespace orvane::main_image
