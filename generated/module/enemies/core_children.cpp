/*
 * Builds the fragments thrown by the cores' small children, tests whether a child is still on
 * screen, and turns a core's link slot into a break-up. A child reads its slot through
 * CoreLinkSignal and passes the returned record to BreakUpOnCoreSignal. Spawn positions travel
 * through the shared creation words, so these are filled before each spawn call.
 */
#include "generated/module/enemies/core_children.h"

#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/drifters.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tasks/sub_task_records.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kFragmentKind = 0;
constexpr uint32_t kFragmentLook = 2;
constexpr int32_t kFragmentAlpha = 80;
constexpr uint32_t kMarkEffectKind = 0;
constexpr uint32_t kMarkEffectLayer = 140;

}  // namespace

gp<DelayedEffectRecord> ThrowFragment(GuestContext& c, int32_t x, int32_t y, uint32_t kind, uint32_t layer) {
  Creation(c).x = x;
  Creation(c).y = y;
  const gp<DelayedEffectRecord> fragment(c.Call<uint32_t>(sym::SpawnPoolObject, kind, layer));
  if (fragment) fragment->flags = kFragmentLook;
  return fragment;
}

void SetFragmentFlight(const GuestContext& c, gp<DelayedEffectRecord> fragment, int32_t speed, uint32_t direction) {
  if (!fragment) return;
  fragment->speed1 = speed;
  fragment->angle1 = direction;
  // Angles have 512 units to a turn, so adding 128 turns the sine into a cosine: direction 0 moves
  // purely along y, direction 128 purely along x.
  fragment->vy1 = MulWrap(speed, Sine(c, (direction & kAngleMask) + 128));
  fragment->vx1 = MulWrap(speed, Sine(c, direction));
}

bool InsideChildScreenBox(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y, int32_t margin) {
  const int32_t h = AddWrap(x, GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(LayerIndex(object))).get());
  // Only the first bound follows `margin`; the vertical limits stay at -40 and 280 units.
  return InsideDriftArea(h, y, {margin, -40 * kUnit, 280 * kUnit});
}

ParentLinkRecord CoreLinkSignal(uint32_t parent_work, uint32_t parent_record, uint32_t slot) {
  const uint32_t live = LiveParentWork(parent_record, parent_work);
  if (live == 0) {
    // The link words stay zero; BreakUpOnCoreSignal returns on this kind before reading them.
    ParentLinkRecord gone{};
    gone.enabled = kPlainBreakUp;
    return gone;
  }
  return gp<PartCoreWork>(live)->link_slots[slot];
}

void BreakUpOnCoreSignal(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y, uint32_t layer, int32_t speed,
                         uint32_t direction, const ParentLinkRecord& signal) {
  CreationWords& at = Creation(c);
  at.x = x;
  at.y = y;
  at.kind = kFragmentKind;
  at.number = layer;
  // The draw is made but not used: it keeps the seed's sequence.
  AdvanceRandomSeed(c);

  const gp<DelayedEffectRecord> fragment(c.Call<uint32_t>(sym::SpawnPoolObject, kFragmentKind, layer));
  if (fragment) fragment->flags = kFragmentLook;
  // The halving drops the fraction toward zero, so speeds 5 and -5 give 2 and -2.
  c.Call(sym::SetVelocityFromAngle, fragment, speed / 2, direction);
  if (fragment) fragment->alpha = kFragmentAlpha;

  if (signal.enabled.get() != kLinkedBreakUp) return;
  LinkKill(c, fragment, object->class_word.get(), signal.link_value.get(), signal.link_a.get(),
         signal.link_b.get(), signal.link_c.get());
  if (signal.link_value.get() != 0) return;
  // The shared words last described the fragment, so they are filled again for the effect.
  at.x = x;
  at.y = y;
  at.number = kMarkEffectLayer;
  at.kind = kMarkEffectKind;
  c.Call(sym::SpawnEffect, kMarkEffectKind, kMarkEffectLayer, 0u);
}

}  // namespace orvane::module
