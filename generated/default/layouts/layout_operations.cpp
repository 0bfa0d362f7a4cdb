// A layout's time and angle, its group path, the events it passes up, its
// parts by name, and the random values the definitions ask for.

#include <cmath>
#include <vector>

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/parameter_blocks.h"
#include "generated/default/layouts/tree_reads.h"
#include "generated/default/math/random_generator.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// One whole-turn step of the wrap; where the turn is too small a step for
// the value to change, the C runtime's remainder brings it within a turn.
float StepTurn(GuestContext& c, float a, float stepped, float turn) {
  if (stepped != a) return stepped;
  return Single(c.Call<double>(sym::fmod, static_cast<double>(a), static_cast<double>(turn)));
}

}  // namespace

float WrapToTurn(GuestContext& c, float a) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float turn = ImageFloat(c, sym::FullTurn);
  // An angle that is no number has no sector: it counts as the start.
  if (!std::isfinite(a)) return zero;
  while (a < zero) a = StepTurn(c, a, a + turn, turn);
  while (!(turn > a)) a = StepTurn(c, a, a - turn, turn);
  return a;
}

void SetLayoutTime(GuestContext& c, gp<AnimatedLayout> layout, float t) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  // A NaN starts at the beginning too.
  layout->time = t > zero ? t : zero;
  const float end = float(layout->end_frame.get());
  layout->key_time = end > layout->time.get() ? layout->time.get() : end;
  layout->time_set = 1;
  layout->seek_request = 1;
}

void SetLayoutAngle(GuestContext& c, gp<AnimatedLayout> layout, float a) {
  layout->angle = WrapToTurn(c, a);
  if (layout->angle_block_read) UpdateAngleBlock(c, layout, kKeepBlockTime);
}

// A layout that chooses its block by angle turns its own angle; any other
// turns its root part.
void TurnLayout(GuestContext& c, gp<AnimatedLayout> layout, float a) {
  if (layout->angle_block_read) {
    SetLayoutAngle(c, layout, a);
    return;
  }
  if (const gp<LayoutPart> root = CheckedPart(c, layout, 0)) root->base.angle = a;
}

void SetGroupPath(GuestContext& c, gp<AnimatedLayout> layout, gp<GuestString> path) {
  const gp<GuestString> current = FieldOf<GuestString>(layout, offsetof(AnimatedLayout, group_path));
  if (c.Call<int32_t>(sym::std_string_compare, current, current->size.get(), TextOf(path), path->size.get()) != 0) {
    AssignString(c, current, path);
    layout->block_applied = 0;
  }
  ReleaseString(c, path);
}

void AppendQueuedEvents(GuestContext& c, gp<AnimatedLayout> parent, gp<AnimatedLayout> child) {
  const gp<GuestVector> from = FieldOf<GuestVector>(child, offsetof(AnimatedLayout, events));
  const gp<GuestVector> to = FieldOf<GuestVector>(parent, offsetof(AnimatedLayout, events));
  if (!CheckVectorRange(c, from) || !CheckVectorRange(c, to)) return;
  // Copied out first: the child may be the parent, whose storage the
  // appending moves.
  const uint32_t count = VectorCount(from, sizeof(LayoutEvent));
  std::vector<LayoutEvent> events(gp<LayoutEvent>(from->first).get(), gp<LayoutEvent>(from->first).get() + count);
  for (const LayoutEvent& event : events) {
    if (!xrt::containers::AppendElement(c, kImageHeap, to,
                                        std::span(reinterpret_cast<const uint8_t*>(&event), sizeof(event)))) {
      return;
    }
  }
}

uint32_t FindPartByName(GuestContext& c, gp<AnimatedLayout> layout, uint32_t name) {
  const gp<PackedNode> names = FieldOf<PackedNode>(layout, offsetof(AnimatedLayout, part_names));
  if (NodeKind(c, names) == 0) return 0;
  StackFrame frame(c.ctx, c.base, sizeof(PackedNode));
  const gp<PackedNode> found = frame.Alloc<PackedNode>();
  if (!c.Call<uint8_t>(sym::PackedTree_Find, names, name, found)) return 0;
  // The table counts from the first part after the root.
  const uint32_t index = c.Call<uint32_t>(sym::PackedTree_GetInt, found) + 1;
  return CheckedPart(c, layout, index).address();
}

float RandomInRange(GuestContext& c, float lo, float hi) {
  if (lo == hi) return lo;
  const uint32_t generator = c.Call<uint32_t>(sym::GetRandomGenerator);
  // Without a generator (no room for it) there is nothing to draw from.
  if (!generator) return lo;
  const float r = c.Call<float>(sym::MersenneTwister_NextFloat, generator);
  return FusedMulAdd(r, hi - lo, lo);
}

XRT_GUEST_ROUTINE(sym::SetLayoutTime, SetLayoutTime);
XRT_GUEST_ROUTINE(sym::SetLayoutAngle, SetLayoutAngle);
XRT_GUEST_ROUTINE(sym::AnimatedLayout_TurnLayout, TurnLayout);
XRT_GUEST_ROUTINE(sym::SetGroupPath, SetGroupPath);
XRT_GUEST_ROUTINE(sym::AppendQueuedEvents, AppendQueuedEvents);
XRT_GUEST_ROUTINE(sym::FindPartByName, FindPartByName);
XRT_GUEST_ROUTINE(sym::RandomInRange, RandomInRange);

}  // namespace orvane::main_image
