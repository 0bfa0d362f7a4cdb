// Nested-layout parts: each shows a whole layout of its own. The part's keys
// choose the nested layout's block and where in its time it starts; every
// frame the part's evaluated state becomes the base state of the nested
// root, turned by one of the orientation modes, and the nested layout is
// advanced and evaluated like a top-level one, its events passed up.

#include <optional>

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/curves.h"
#include "generated/default/layouts/layout_geometry.h"
#include "generated/default/layouts/layout_keys.h"
#include "generated/default/layouts/layout_lifetime.h"
#include "generated/default/layouts/parameter_blocks.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// How a nested root is turned (NestedKeyParams::orientation).
enum Orientation : int32_t {
  kKeepOwnAngle = 0,
  kFollowPartAngle = 1,
  kFaceMotion = 2,
  kFacePath = 3,
  kFacePart = 4,
};

struct NestedPart {
  gp<AnimatedLayout> outer;
  gp<LayoutPart> part;
  gp<AnimatedLayout> nested;
  gp<PartKey> current;
  gp<PartKey> other;
};

// Progress from the current key towards the other at the outer key time.
float KeyProgress(const NestedPart& n) {
  return (n.outer->key_time - n.current->time) / (n.other->time - n.current->time);
}

// The direction along the part's position animation at the current progress,
// from two points a small step apart; 0 when the part does not move between
// its keys, nothing for a plane without one.
std::optional<float> PathDirection(GuestContext& c, const NestedPart& n, bool* no_plane) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float one = ImageFloat(c, sym::OneFloat);
  float u = KeyProgress(n);
  float u2 = u + ImageFloat(c, sym::TangentStep);
  if (!(u2 < one)) {
    u2 = one;
    u = ImageFloat(c, sym::TangentLast);
  }
  // Two positions, each at an 8-byte boundary.
  StackFrame frame(c.ctx, c.base, 2 * 16);
  const gp<Position3> p1 = frame.Alloc<Position3>();
  const gp<Position3> p2 = frame.Alloc<Position3>();
  for (const gp<Position3>& p : {p1, p2}) {
    p->x = zero;
    p->y = zero;
    p->z = zero;
  }
  const gp<Position3> from = FieldOf<Position3>(n.current, offsetof(PartKey, position));
  const gp<Position3> to = FieldOf<Position3>(n.other, offsetof(PartKey, position));
  const int32_t plane = int32_t(n.part->plane.get());
  for (const auto& [point, progress] : {std::pair{p1, u}, std::pair{p2, u2}}) {
    TweenPosition(c, point, plane, from, to, 0, ByValue<PackedNode>{n.current->path},
                  ByValue<PackedNode>{n.current->position_curve}, progress);
  }
  if (plane == 0) return Atan2(c, p2->y - p1->y, p2->x - p1->x);
  if (plane == 1) return Atan2(c, p2->z - p1->z, p2->x - p1->x);
  *no_plane = true;
  return std::nullopt;
}

// The angle the part gives the nested root, if any.
std::optional<float> NestedOrientation(GuestContext& c, const NestedPart& n) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const gp<NestedKeyParams> x(n.current->extension);
  const gp<NestedKeyParams> y(n.other->extension);
  const int32_t mode = x->orientation;
  if (mode == kKeepOwnAngle) return std::nullopt;

  float offset = x->angle_offset;
  if (x->offset_blend && n.current->tween && !n.other->off && y->orientation != kKeepOwnAngle) {
    offset = TweenAngle(c, n.part.address(), x->angle_offset, y->angle_offset,
                        FieldOf<PackedNode>(n.current, offsetof(PartKey, angle_curve)), KeyProgress(n));
  }

  const PartState& a = n.part->evaluated;
  const uint32_t plane = n.part->plane;
  bool no_plane = false;
  std::optional<float> beta;
  switch (mode) {
    case kFollowPartAngle:
      return a.angle + offset;
    case kFaceMotion:
      if (!n.nested->first_pass) {
        const auto& d = n.part->displacement;
        if (plane == 0) {
          beta = Atan2(c, d[1], d[0]);
        } else if (plane == 1) {
          beta = Atan2(c, d[2], d[0]);
        } else {
          no_plane = true;
        }
        break;
      }
      // On the nested layout's first pass the part has not moved yet: it
      // faces along its path instead.
      [[fallthrough]];
    case kFacePath:
      if (!n.current->tween || n.other->off) return std::nullopt;
      beta = PathDirection(c, n, &no_plane);
      break;
    case kFacePart: {
      const gp<LayoutPart> target(FindPartByName(c, n.outer, x->target_part));
      if (!target) return std::nullopt;
      const PartState& t = target->evaluated;
      if (plane == 0) {
        beta = Atan2(c, t.y - a.y, t.x - a.x);
      } else if (plane == 1) {
        beta = Atan2(c, t.z - a.z, t.x - a.x);
      } else {
        no_plane = true;
      }
      break;
    }
    default:
      return std::nullopt;
  }
  if (no_plane) return zero;
  return WrapToTurn(c, FusedMulAdd(*beta, ImageFloat(c, sym::RadiansToAngle), offset));
}

// The nested layout's time at a key change: the key's frame offset plus the
// time since the key. An outer layout that plays backwards wraps it into the
// nested loop; a loop that starts at or past its end, a time that is no
// number and one too large for a loop to move are left as they are.
float NestedStartTime(GuestContext& c, const NestedPart& n) {
  const gp<NestedKeyParams> x(n.current->extension);
  float t = float(uint32_t(x->frame_offset.get())) + (n.outer->time - n.current->time);
  const gp<AnimatedLayout> nested = n.nested;
  const float end = float(nested->end_frame.get());
  const float start = float(nested->loop_start.get());
  const bool loops = nested->loop_start >= 0 && nested->loop_start < nested->end_frame;
  if (n.outer->dt < ImageFloat(c, sym::ZeroFloat) && loops && t == t) {
    while (!(t < end)) {
      const float wrapped = (t - end) + start;
      if (wrapped == t) break;
      t = wrapped;
    }
  }
  return t;
}

// A key that is off, or names no group, switches the nested layout off: its
// parts go and it forgets its blocks, so that the next key reads its block
// again.
void SwitchOff(GuestContext& c, gp<AnimatedLayout> nested) {
  nested->block_applied = 0;
  ReleaseLayoutParts(c, nested);
  for (size_t offset : {offsetof(AnimatedLayout, block_name), offsetof(AnimatedLayout, shown_block_name)}) {
    const gp<GuestString> name = FieldOf<GuestString>(nested, offset);
    AssignChars(c, name, TextOf(name), 0);
  }
}

void ReadKeyBlock(GuestContext& c, const NestedPart& n) {
  const gp<NestedKeyParams> x(n.current->extension);
  n.nested->remembered_tree = n.outer->remembered_tree;
  StackFrame frame(c.ctx, c.base, sizeof(GuestString));
  const gp<GuestString> path = frame.Alloc<GuestString>();
  MakeEmpty(path);
  AssignText(c, path, n.current->first_name);
  SetGroupPath(c, n.nested, path);
  ReadParameterBlock(c, n.nested, n.current->second_name, x->block_flags);
  if (n.nested->seek_request) SetLayoutTime(c, n.nested, NestedStartTime(c, n));
}

// The part's evaluated state as the nested root's base state. Each field
// looks the root up again: turning an angle-block layout may read a new
// block and rebuild its parts.
void HandOverState(GuestContext& c, const NestedPart& n, std::optional<float> angle) {
  const gp<AnimatedLayout> nested = n.nested;
  const PartState& a = n.part->evaluated;
  const auto root = [&](auto write) {
    if (const gp<LayoutPart> part = CheckedPart(c, nested, 0)) write(part->base);
  };
  root([&](PartState& b) { b.x = a.x.get(); });
  root([&](PartState& b) { b.y = a.y.get(); });
  root([&](PartState& b) { b.z = a.z.get(); });
  root([&](PartState& b) { b.flip_x = a.flip_x; });
  root([&](PartState& b) { b.flip_y = a.flip_y; });
  root([&](PartState& b) { b.scale_x = a.scale_x.get(); });
  root([&](PartState& b) { b.scale_y = a.scale_y.get(); });
  if (angle) {
    if (nested->angle_block_read) {
      SetLayoutAngle(c, nested, *angle);
    } else {
      root([&](PartState& b) { b.angle = *angle; });
    }
  }
  root([&](PartState& b) { b.shear_x = a.shear_x.get(); });
  root([&](PartState& b) { b.shear_y = a.shear_y.get(); });
  root([&](PartState& b) { b.alpha = a.alpha.get(); });
  root([&](PartState& b) { b.visible = a.enabled && a.visible ? 1 : 0; });
  if (const gp<LayoutPart> part = CheckedPart(c, nested, 0)) part->clip = n.part->clip.get();
}

}  // namespace

void EvaluateNestedLayouts(GuestContext& c, gp<AnimatedLayout> layout, uint32_t depth) {
  const gp<GuestVector> indices = FieldOf<GuestVector>(layout, offsetof(AnimatedLayout, nested_parts));
  for (uint32_t i = 0; i < VectorCount(indices, 4); ++i) {
    const gp<LayoutPart> part = IndexedPart(c, layout, indices, i);
    if (!part) continue;
    // Saving the part states for a block that was then not found leaves the
    // cell empty: there is nothing to show.
    const gp<AnimatedLayout> nested(*gp<be<uint32_t>>(part->payload));
    if (!nested) continue;
    const NestedPart n{layout, part, nested, CurrentKey(part), OtherKey(part)};

    // A part whose track has too few keys to be read keeps an empty key,
    // without a group path: that shows nothing either.
    const uint32_t path = n.current->first_name;
    if (n.current->off || path == 0 || *gp<uint8_t>(path) == 0) {
      SwitchOff(c, nested);
      continue;
    }
    if (HeldTooDeep(depth)) continue;
    if (part->key_changed) ReadKeyBlock(c, n);
    HandOverState(c, n, NestedOrientation(c, n));
    EvaluateHeldLayout(c, layout, nested, depth);
  }
}

void EvaluateNestedLayoutParts(GuestContext& c, gp<AnimatedLayout> layout) { EvaluateNestedLayouts(c, layout, 0); }

XRT_GUEST_ROUTINE(sym::EvaluateNestedLayoutParts, EvaluateNestedLayoutParts);

}  // namespace orvane::main_image
