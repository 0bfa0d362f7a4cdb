// A layout's world values for the frame: the root moved by the layout's
// velocity, every part's keys interpolated, then each part in pre-order
// combined with its base state, placed by its parent and given the parent's
// values its flags ask for, and its matrix built; then the clip rectangles,
// shapes, nested layouts and emitters follow.

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/curves.h"
#include "generated/default/layouts/layout_geometry.h"
#include "generated/default/layouts/layout_keys.h"
#include "generated/default/layouts/parameter_blocks.h"
#include "xrt/base/logging.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// The parent a part hangs from: pass-through parts hand their children on to
// their own parent. 0 when an index is out of the part vector.
gp<LayoutPart> PlacingParent(GuestContext& c, gp<AnimatedLayout> layout, gp<LayoutPart> part) {
  gp<LayoutPart> parent = CheckedPart(c, layout, uint32_t(part->parent.get()));
  while (parent && (parent->flags & kPassThrough)) parent = CheckedPart(c, layout, uint32_t(parent->parent.get()));
  return parent;
}

uint32_t ScaledAlpha(uint32_t a, uint32_t b) { return (a * b) / 255; }

// A part whose current key is skipped shows its parent's state, switched off.
void ShowParent(gp<LayoutPart> part, gp<LayoutPart> parent) {
  part->evaluated = parent->evaluated;
  part->evaluated.enabled = 0;
  part->evaluated.visible = part->base.visible && parent->evaluated.visible ? 1 : 0;
  for (uint32_t k = 0; k < 4; ++k) part->matrix[k] = parent->matrix[k].get();
}

// The evaluated values are relative to the base state; the position comes
// back as the local one.
Position3 CombineWithBase(gp<LayoutPart> part, gp<LayoutPart> parent) {
  PartState& e = part->evaluated;
  const PartState& b = part->base;
  e.enabled = e.enabled && b.enabled ? 1 : 0;
  e.visible = b.visible && parent->evaluated.visible ? 1 : 0;
  e.flip_x = uint8_t(b.flip_x ^ e.flip_x);
  e.flip_y = uint8_t(b.flip_y ^ e.flip_y);
  e.angle = b.angle + e.angle;
  e.scale_x = b.scale_x * e.scale_x;
  e.scale_y = b.scale_y * e.scale_y;
  e.shear_x = b.shear_x + e.shear_x;
  e.shear_y = b.shear_y + e.shear_y;
  e.alpha = ScaledAlpha(e.alpha, b.alpha);
  Position3 local;
  local.x = b.x + e.x;
  local.y = b.y + e.y;
  local.z = b.z + e.z;
  return local;
}

// The local position through the parent's matrix, in the parent's plane,
// from the parent's world position.
void PlaceByParent(gp<LayoutPart> part, gp<LayoutPart> parent, const Position3& local) {
  const float x = local.x, y = local.y, z = local.z;
  const float p0 = parent->matrix[0], p1 = parent->matrix[1], p2 = parent->matrix[2], p3 = parent->matrix[3];
  float px, py, pz;
  if (parent->plane == 0) {
    px = FusedMulAdd(x, p0, p1 * y);
    py = FusedMulAdd(x, p2, p3 * y);
    pz = z;
  } else {
    px = FusedMulAdd(x, p0, p1 * z);
    pz = FusedMulAdd(z, p3, p2 * x);
    py = y;
  }
  PartState& e = part->evaluated;
  e.x = parent->evaluated.x + px;
  e.y = parent->evaluated.y + py;
  e.z = parent->evaluated.z + pz;
}

// The part's own matrix premultiplied by its parent's.
void PremultiplyByParent(gp<LayoutPart> part, gp<LayoutPart> parent) {
  const float p0 = parent->matrix[0], p1 = parent->matrix[1], p2 = parent->matrix[2], p3 = parent->matrix[3];
  const float c0 = part->matrix[0], c1 = part->matrix[1], c2 = part->matrix[2], c3 = part->matrix[3];
  part->matrix[0] = FusedMulAdd(c0, p0, c2 * p1);
  part->matrix[1] = FusedMulAdd(c1, p0, c3 * p1);
  part->matrix[2] = FusedMulAdd(p2, c0, p3 * c2);
  part->matrix[3] = FusedMulAdd(p2, c1, p3 * c3);
}

void InheritValues(gp<LayoutPart> part, gp<LayoutPart> parent) {
  const uint32_t flags = part->flags;
  PartState& e = part->evaluated;
  const PartState& p = parent->evaluated;
  if (flags & kInheritAlpha) e.alpha = ScaledAlpha(e.alpha, p.alpha);
  if (flags & kInheritFlipX) e.flip_x = uint8_t(e.flip_x ^ p.flip_x);
  if (flags & kInheritFlipY) e.flip_y = uint8_t(e.flip_y ^ p.flip_y);
  if (flags & kInheritAngle) e.angle = e.angle + p.angle;
  if (flags & kInheritScaleX) e.scale_x = e.scale_x * p.scale_x;
  if (flags & kInheritScaleY) e.scale_y = e.scale_y * p.scale_y;
  if (flags & kInheritShearX) e.shear_x = e.shear_x + p.shear_x;
  if (flags & kInheritShearY) e.shear_y = e.shear_y + p.shear_y;
}

void MoveRoot(GuestContext& c, gp<AnimatedLayout> layout) {
  if (const gp<LayoutPart> root = CheckedPart(c, layout, 0)) {
    PartState& b = root->base;
    b.x = FusedMulAdd(layout->velocity[0], layout->dt, b.x);
    b.y = FusedMulAdd(layout->velocity[1], layout->dt, b.y);
    b.z = FusedMulAdd(layout->velocity[2], layout->dt, b.z);
  }
  // Retention ONE keeps the velocity exactly; every other factor, even one
  // that comes out as one, goes through pow.
  const float retention = layout->retention;
  if (retention == ImageFloat(c, sym::OneFloat)) return;
  const float exponent = ImageFloat(c, sym::RetentionScale) * layout->dt;
  const float s = Single(c.Call<double>(sym::pow, static_cast<double>(retention), static_cast<double>(exponent)));
  for (auto& v : layout->velocity) v = v * s;
}

}  // namespace

void ComputeHeldGeometry(GuestContext& c, gp<AnimatedLayout> layout, uint32_t depth) {
  MoveRoot(c, layout);

  // Where every part was: the displacement is measured from it.
  for (uint32_t i = 0; i < PartCount(layout); ++i) {
    const gp<LayoutPart> part = CheckedPart(c, layout, i);
    part->displacement[0] = part->evaluated.x.get();
    part->displacement[1] = part->evaluated.y.get();
    part->displacement[2] = part->evaluated.z.get();
  }

  InterpolatePartKeys(c, layout);
  if (const gp<LayoutPart> root = CheckedPart(c, layout, 0)) BuildPartMatrix(c, root);

  for (uint32_t i = 1; i < PartCount(layout); ++i) {
    const gp<LayoutPart> part = CheckedPart(c, layout, i);
    const gp<LayoutPart> parent = PlacingParent(c, layout, part);
    if (!parent) continue;
    if (CurrentKey(part)->off) {
      ShowParent(part, parent);
      continue;
    }

    PlaceByParent(part, parent, CombineWithBase(part, parent));
    PartState& e = part->evaluated;
    // After a time jump (and on the first frame) nothing has moved.
    if (layout->time_set) {
      for (auto& d : part->displacement) d = 0.0f;
    } else {
      part->displacement[0] = e.x - part->displacement[0];
      part->displacement[1] = e.y - part->displacement[1];
      part->displacement[2] = e.z - part->displacement[2];
    }

    const bool inherits_all = (part->flags & kInheritAll) == kInheritAll;
    if (inherits_all) {
      BuildPartMatrix(c, part);
      PremultiplyByParent(part, parent);
    }
    InheritValues(part, parent);
    if (!inherits_all) BuildPartMatrix(c, part);
  }

  UpdateClipRects(c, layout);
  UpdatePartShapes(c, layout);
  EvaluateNestedLayouts(c, layout, depth);
  EvaluateEmitters(c, layout, depth);
  layout->time_set = 0;
  layout->first_pass = 0;
}

void ComputeFrameGeometry(GuestContext& c, gp<AnimatedLayout> layout) { ComputeHeldGeometry(c, layout, 0); }

bool HeldTooDeep(uint32_t depth) {
  if (depth + 1 < kMaxHeldLayoutDepth) return false;
  XRT_LOG_WARN(GameLog(), "Layouts held deeper than {} levels; the deeper ones are not evaluated",
               kMaxHeldLayoutDepth);
  return true;
}

void EvaluateHeldLayout(GuestContext& c, gp<AnimatedLayout> holder, gp<AnimatedLayout> held, uint32_t depth) {
  RunPhaseRoutines(c, held, holder->dt);
  ComputeHeldGeometry(c, held, depth + 1);
  AppendQueuedEvents(c, holder, held);
  // Passed up, the events are the holder's to deliver: kept here as well
  // they would be delivered again every frame, and the queue would grow
  // without end.
  held->events.last = held->events.first.get();
}

XRT_GUEST_ROUTINE(sym::ComputeFrameGeometry, ComputeFrameGeometry);

}  // namespace orvane::main_image
