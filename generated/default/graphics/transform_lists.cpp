/*
 * Draws two kinds of display lists, each setting a transform before its children are drawn. A
 * transform list pushes a copy of its parent's matrix, multiplies its own into it, uploads the
 * result, draws the children under its clip and then pops and uploads the parent's matrix again. A
 * camera list instead overwrites the top matrix with a look-at. Both rely on the transform stack
 * already holding a matrix, which BeginFrame puts there.
 */
#include "generated/default/graphics/transform_lists.h"

#include "generated/default/graphics/image_constants.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// The pivot, offset and scale setters take their pair as one 8-byte value.
void SetPivot(GuestContext&, gp<TransformList> node, ByValue<Vec2> value) { node->pivot = value.value; }
void SetOffset(GuestContext&, gp<TransformList> node, ByValue<Vec2> value) { node->offset = value.value; }
void SetScale(GuestContext&, gp<TransformList> node, ByValue<Vec2> value) { node->scale = value.value; }

void TranslateXY(GuestContext& c, gp<Matrix3x4> m, float dx, float dy) {
  c.Call(sym::MatrixTranslateXY, m, m, dx, dy);
}

// The rotation argument is scratch space and is overwritten on each call; m is both an input and
// the result.
void RotateZ(GuestContext& c, gp<Matrix3x4> m, gp<Matrix3x4> rotation, float angle) {
  c.Call(sym::MatrixRotationZ, rotation, angle);
  c.Call(sym::MatrixMultiply, rotation, m, m);
}

// Scale, move the pivot to the origin, rotate by the node's angle and the
// global angle, move the pivot back, shift by the negated offset.
void BuildNodeTransform(GuestContext& c, gp<TransformList> node, gp<Matrix3x4> s, gp<Matrix3x4> rotation) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float g = ImageFloat(c, sym::DrawingScale);
  const float sx = node->scale.x;
  const float sy = node->scale.y;
  // The off-diagonal cells of the first two rows are products with zero, so a negative scale
  // leaves negative zeros there. The loop also covers the diagonal, which is why the real factors
  // are stored after it.
  const float scaled_zero = g * zero;
  for (uint32_t k = 0; k < 4; ++k) {
    s->m[0][k] = sx * scaled_zero;
    s->m[1][k] = sy * scaled_zero;
    s->m[2][k] = zero;
  }
  s->m[0][0] = sx * g;
  s->m[1][1] = sy * g;
  s->m[2][2] = ImageFloat(c, sym::OneFloat);

  // The pivot is multiplied by the drawing scale but not by the node's own scale, so scaling works
  // about the origin and just the rotation about the pivot. With drawing scale 2, node scale 1,
  // pivot x 10, offset x 4 and half a turn in total, x = 5 becomes 10, then -10, 10, 20 + 10 - 20
  // = 10 after the pivot moves back, and 2 after the offset.
  const float px = node->pivot.x.get() * g;
  const float py = node->pivot.y.get() * g;
  TranslateXY(c, s, -px, -py);
  RotateZ(c, s, rotation, node->angle);
  // Both turns are about the same axis and pivot, so the angles add up: 0.5 and 0.25 turn by 0.75
  // radians.
  RotateZ(c, s, rotation, ImageFloat(c, sym::RotationAngle));
  TranslateXY(c, s, px, py);
  TranslateXY(c, s, -(node->offset.x.get() * g), -(node->offset.y.get() * g));
}

void DrawClipped(GuestContext& c, gp<TransformList> node, uint32_t argument) {
  const Rect& clip = node->clip;
  // A comparison with a NaN does not take the rectangle out of force.
  const bool in_force = !(clip.right.get() < clip.left.get()) && !(clip.bottom.get() < clip.top.get());
  if (!in_force) {
    DrawChildren(c, node.at<TaskList>(), argument);
    return;
  }
  Rect& current = TheDrawContext(c)->clip;
  StackFrame frame(c.ctx, c.base, sizeof(Rect));
  const gp<Rect> both = frame.Alloc<Rect>();
  c.Call(sym::IntersectRect, both, node.at<Rect>(offsetof(TransformList, clip)), ByValue<Rect>{current});
  // Written as a positive test, so a NaN edge counts as no overlap, while edges that just touch
  // count as one. Without overlap the children are drawn under the clip already in force.
  if (!(both->left.get() <= both->right.get() && both->top.get() <= both->bottom.get())) {
    DrawChildren(c, node.at<TaskList>(), argument);
    return;
  }
  // A copy, since current refers to the context's own rectangle, which the next line overwrites.
  // Lists nested below intersect with the narrowed clip and put it back in their turn.
  const Rect saved = current;
  current = *both;
  DrawChildren(c, node.at<TaskList>(), argument);
  TheDrawContext(c)->clip = saved;
}

}  // namespace

void CameraListConstructor(GuestContext& c, gp<TaskList> list) { ConstructList(c, list, sym::CameraList_vtable); }

void TransformListConstructor(GuestContext& c, gp<TransformList> node) {
  ConstructList(c, node.at<TaskList>(), sym::TransformList_vtable);
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float one = ImageFloat(c, sym::OneFloat);
  node->pivot.x = zero;
  node->pivot.y = zero;
  node->offset.x = zero;
  node->offset.y = zero;
  node->scale.x = one;
  node->scale.y = one;
  node->angle = zero;
  node->clip.left = one;
  node->clip.top = one;
  // The word is copied as it is.
  const be<float> far_edge = *c.Data<be<float>>(sym::CameraUpY);
  // Left and top are one, so a fresh node has no clip in force whenever this word is below one.
  node->clip.right = far_edge;
  node->clip.bottom = far_edge;
}

void DrawCameraList(GuestContext& c, gp<TaskList> list, uint32_t argument) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  ByValue<Vec2> origin;
  origin.value.x = zero;
  origin.value.y = zero;
  // There is no push here, so the camera's matrix stays on top after the children are drawn.
  SetCameraLookAt(c, origin);
  DrawChildren(c, list, argument);
}

void DrawTransformList(GuestContext& c, gp<TransformList> node, uint32_t argument) {
  PushTransform(c);
  StackFrame frame(c.ctx, c.base, 3 * sizeof(Matrix3x4));
  const gp<Matrix3x4> p = frame.Alloc<Matrix3x4>();
  const gp<Matrix3x4> s = frame.Alloc<Matrix3x4>();
  const gp<Matrix3x4> rotation = frame.Alloc<Matrix3x4>();
  GetCurrentTransform(c, p);
  BuildNodeTransform(c, node, s, rotation);
  // p holds the parent's matrix and receives the product. The node's matrix is the second operand,
  // so it acts on a point before the parent's does.
  c.Call(sym::MatrixMultiply, p, s, p);
  // The children start from the top of the stack, so the product has to be stored there as well as
  // uploaded.
  if (const gp<Matrix3x4> top = TopTransform(c)) *top = *p;
  ApplyTransform(c, p);

  DrawClipped(c, node, argument);

  // Back to the parent's transform.
  PopTransform(c);
  if (const gp<Matrix3x4> top = TopTransform(c)) {
    *p = *top;
    // Popping changes the stack alone; the shader constants would otherwise keep this node's
    // matrix for whatever is drawn next.
    ApplyTransform(c, p);
  }
}

XRT_GUEST_ROUTINE(sym::CameraList_CameraList, CameraListConstructor);
XRT_GUEST_ROUTINE(sym::TransformList_TransformList, TransformListConstructor);
XRT_GUEST_ROUTINE(sym::CameraList_Draw, DrawCameraList);
XRT_GUEST_ROUTINE(sym::TransformList_Draw, DrawTransformList);
XRT_GUEST_ROUTINE(sym::TransformList_SetPivot, SetPivot);
XRT_GUEST_ROUTINE(sym::TransformList_SetOffset, SetOffset);
XRT_GUEST_ROUTINE(sym::TransformList_SetScale, SetScale);

}  // namespace orvane::main_image
