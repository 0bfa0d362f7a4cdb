#pragma once
// Two lists of the display tree whose Draw wraps their children in a
// transform: a camera over the origin, and a node with scale, rotation about
// a pivot, offset and an optional clip rectangle.

#include "generated/default/graphics/transform_stack.h"

namespace orvane::main_image {

struct TransformList {
  TaskList list;
  Vec2 pivot;
  Vec2 offset;
  Vec2 scale;
  be<float> angle;  // radians
  // In force only while right >= left and bottom >= top.
  Rect clip;
};
XRT_CHECK_OFFSET(TransformList, pivot, 28);
XRT_CHECK_OFFSET(TransformList, offset, 36);
XRT_CHECK_OFFSET(TransformList, scale, 44);
XRT_CHECK_OFFSET(TransformList, angle, 52);
XRT_CHECK_OFFSET(TransformList, clip, 56);
XRT_CHECK_SIZE(TransformList, 72);

void CameraListConstructor(GuestContext& c, gp<TaskList> list);
void TransformListConstructor(GuestContext& c, gp<TransformList> node);
void DrawCameraList(GuestContext& c, gp<TaskList> list, uint32_t argument);
void DrawTransformList(GuestContext& c, gp<TransformList> node, uint32_t argument);

}  // namespace orvane::main_image
