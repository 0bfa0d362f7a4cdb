#pragma once
// The current transform: the top of the draw context's stack of 3 x 4
// matrices, uploaded to the vertex shaders as a 4 x 4 matrix whenever it
// changes.

#include "generated/default/graphics/draw_context.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/math/matrix.h"

namespace orvane::main_image {

XRT_CHECK_SIZE(Matrix3x4, kTransformSize);

// A 4 x 4 matrix in the row-vector form the vertex shaders' constants are
// built from: element (r, c) at 4r + c, v' = v * M.
struct Matrix44 {
  be<float> m[16];
};
XRT_CHECK_SIZE(Matrix44, 64);

// The top of the stack; an empty stack trips the guest library's iterator
// check and gives 0.
gp<Matrix3x4> TopTransform(GuestContext& c);

void GetCurrentTransform(GuestContext& c, gp<Matrix3x4> destination);
void PushTransform(GuestContext& c);
void SetTransform(GuestContext& c, gp<DrawContext> dc, gp<Matrix3x4> source);
void ApplyTransform(GuestContext& c, gp<Matrix3x4> m);
void SetCameraLookAt(GuestContext& c, ByValue<Vec2> centre);
void BeginFrame(GuestContext& c, gp<DrawContext> dc);

void SetTransformConstants(GuestContext& c, gp<DrawTarget> dt, ByValue<Matrix44> view);

}  // namespace orvane::main_image
