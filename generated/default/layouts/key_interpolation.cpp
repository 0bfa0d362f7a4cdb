// The parts' evaluated states from their two keys at the layout's key time:
// held at the current key, or blended towards the other one with each
// property's own curve. Values of parts other than the root are relative to
// their base state; the root takes its base state as it is.

#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/curves.h"
#include "generated/default/layouts/layout_geometry.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// Leaves visible alone: CombineWithBase later derives it from the base state and the parent. The
// position written here is still relative to the base, and becomes a world position only in
// PlaceByParent.
void HoldKey(gp<LayoutPart> part, gp<PartKey> key) {
  PartState& e = part->evaluated;
  e.enabled = 1;
  e.flip_x = key->flip_x;
  e.flip_y = key->flip_y;
  e.angle = key->angle.get();
  e.scale_x = key->scale_x.get();
  e.scale_y = key->scale_y.get();
  e.shear_x = key->shear_x.get();
  e.shear_y = key->shear_y.get();
  e.x = key->position[0].get();
  e.y = key->position[1].get();
  e.z = key->position[2].get();
  for (uint32_t k = 0; k < 4; ++k) part->colours[k] = key->colours[k].get();
  e.alpha = key->alpha.get();
  if (part->kind == kEmitterPart) gp<EmitterState>(part->payload)->key = *gp<EmitterKeyParams>(key->extension);
}

// The flips are the current key's; everything else is tweened with the
// current key's curves.
void BlendKeys(GuestContext& c, gp<AnimatedLayout> layout, gp<LayoutPart> part, gp<PartKey> from, gp<PartKey> to) {
  // The fraction of the way between the two keys: key time 15 between keys at 10 and 20 gives 0.5.
  // It is not clamped here, and stepping stops at the last key pair, so a key time past the last
  // key gives more than 1.
  const float u = (layout->key_time - from->time) / (to->time - from->time);
  const uint32_t self = part.address();
  PartState& e = part->evaluated;
  e.enabled = 1;
  e.flip_x = from->flip_x;
  e.flip_y = from->flip_y;

  const gp<PackedNode> scale_curve = FieldOf<PackedNode>(from, offsetof(PartKey, scale_curve));
  const gp<PackedNode> shear_curve = FieldOf<PackedNode>(from, offsetof(PartKey, shear_curve));
  e.angle = TweenAngle(c, self, from->angle, to->angle, FieldOf<PackedNode>(from, offsetof(PartKey, angle_curve)), u);
  e.scale_x = TweenFloat(c, self, from->scale_x, to->scale_x, scale_curve, u);
  e.scale_y = TweenFloat(c, self, from->scale_y, to->scale_y, scale_curve, u);
  e.shear_x = TweenFloat(c, self, from->shear_x, to->shear_x, shear_curve, u);
  e.shear_y = TweenFloat(c, self, from->shear_y, to->shear_y, shear_curve, u);
  // The evaluated x, y and z are written through a single Position3, so they must stay adjacent
  // and in its layout.
  TweenPosition(c, FieldOf<Position3>(part, offsetof(LayoutPart, evaluated) + offsetof(PartState, x)), part->plane,
                FieldOf<Position3>(from, offsetof(PartKey, position)), FieldOf<Position3>(to, offsetof(PartKey, position)),
                0, ByValue<PackedNode>{from->path}, ByValue<PackedNode>{from->position_curve}, u);

  StackFrame frame(c.ctx, c.base, sizeof(PackedNode));
  const gp<PackedNode> none = frame.Alloc<PackedNode>();
  const float alpha = TweenFloat(c, self, static_cast<float>(from->alpha.get()), static_cast<float>(to->alpha.get()),
                                 none, u);
  // Rounded before the conversion, which alone would drop the fraction and turn 127.6 into 127.
  e.alpha = static_cast<uint32_t>(TruncateSaturate64(RoundToInteger(c, alpha)));

  const gp<PackedNode> colour_curve = FieldOf<PackedNode>(from, offsetof(PartKey, colour_curve));
  for (uint32_t k = 0; k < 4; ++k) part->colours[k] = TweenColor(c, from->colours[k], to->colours[k], 0, colour_curve, u);

  // The emitter's values blend linearly.
  if (part->kind == kEmitterPart) {
    const float one = ImageFloat(c, sym::OneFloat);
    const gp<EmitterKeyParams> a(from->extension);
    const gp<EmitterKeyParams> b(to->extension);
    const gp<EmitterState> emitter(part->payload);
    for (uint32_t m = 0; m < 5; ++m) {
      const float x = a->values[m], y = b->values[m];
      // Equal values are taken as they are, since the weighted sum could differ from them by a
      // rounding error. Otherwise 2 and 6 at u = 0.25 give 0.75 * 2 + 0.25 * 6 = 3.
      emitter->key.values[m] = x == y ? x : FusedMulAdd(one - u, x, u * y);
    }
  }
}

}  // namespace

// Overwrites last frame's world positions, so ComputeHeldGeometry copies them into the
// displacements first.
void InterpolatePartKeys(GuestContext& c, gp<AnimatedLayout> layout) {
  for (uint32_t i = 0; i < PartCount(layout); ++i) {
    const gp<LayoutPart> part = CheckedPart(c, layout, i);
    if (i == 0) {
      // The root is complete after this copy: the loop that combines parts with their base starts
      // at part 1.
      part->evaluated = part->base;
      continue;
    }
    const gp<PartKey> current = CurrentKey(part);
    const gp<PartKey> other = OtherKey(part);
    // The evaluated state stays stale here until ShowParent replaces it with the parent's; colours
    // and emitter values keep what they last had.
    if (current->off) continue;
    // A skipped other key is no target to blend towards, so the current key is held until the next
    // one is reached.
    if (current->tween && !other->off) {
      BlendKeys(c, layout, part, current, other);
    } else {
      HoldKey(part, current);
    }
  }
}

XRT_GUEST_ROUTINE(sym::InterpolatePartKeys, InterpolatePartKeys);

}  // namespace orvane::main_image
