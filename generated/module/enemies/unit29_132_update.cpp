// The two-bar attacker's update: its death sequence by state, then on every
// frame the hit tint, the grace period, the movement with its layer, the
// part records and their history, the playfield test that removes it once
// it has left with no child alive, its three animation timers and the trail
// of its last 144 positions.
#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/unit29_132_death.h"
#include "generated/module/enemies/unit29_132_work.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace unit29_132_update {

constexpr uint32_t kHitMask = 0xC3F;
constexpr uint32_t kNeutralTint = 0x00808080, kHitTint = 0x00C0C000, kLowTint = 0x00FF1010;
constexpr uint32_t kBlinkFrames = 0xE;  // the low blink shows while these frame bits are clear
constexpr int32_t kPhaseStep = 8;

// How far each part's offsets swing with its phase: the x swing (in
// quarters of a tenth, negative to the left) and the y swing, each times
// the sine or cosine of the phase.
struct PartSwing {
  int32_t x_quarters, y;
};
constexpr PartSwing kPartSwings[Unit29_132Work::kParts] = {{0, 44},   {0, 48},  {0, 44},  {0, 44},
                                                           {-40, 40}, {40, 40}, {36, 36}, {-36, 36}};

// The playfield: the position (its x with the layer's offset) is outside
// once the body, 48 pixels up and down and 80 to the sides, clears it.
constexpr int32_t kHalfHeight = 0x300000, kHalfWidth = 0x500000;
constexpr int32_t kFieldBottom = 0x1400000, kFieldLeft = -0x280000, kFieldRight = 0x1180000;

gp<Unit29_132Work> WorkOf(gp<ObjectRecord> object) { return gp<Unit29_132Work>(object->work_address); }

bool ChildrenGone(const Unit29_132Work& w) {
  for (const be<uint32_t>& alive : w.child_alive) {
    if (alive.get() != 0) return false;
  }
  return true;
}

// The init leaves the entry 0 when the collision list is full; then there
// is none to switch off.
void SwitchOffEntry(uint32_t entry) {
  if (entry != 0) gp<HitEntry>(entry)->enabled = 0;
}

void Tint(const GuestContext& c, Unit29_132Work& w) {
  const uint32_t hits = TakeHitContactFlags(gp<HitEntry>(w.hit_entry));
  w.tint = kNeutralTint;
  if ((hits & kHitMask) != 0) {
    w.hit_flash_count = AddWrap(w.hit_flash_count, 1);
    if (w.hit_flash_count.get() & 1) w.tint = kHitTint;
  } else if (w.hit_points.get() < w.bar_full.get() / 4 &&
             (Word(c, sym::StageFrameCounter).get() & kBlinkFrames) == 0) {
    w.tint = kLowTint;
  }
  if (w.grace_timer.get() != 0) {
    w.grace_timer = SubWrap(w.grace_timer, 1);
    if (w.grace_timer.get() != 0) w.tint = kNeutralTint;
  }
}

void Move(const GuestContext& c, Unit29_132Work& w) {
  const uint32_t a = w.move_angle.get() & kAngleMask;
  w.pos_x = AddWrap(w.pos_x, MulWrap(Sine(c, a), w.move_speed));
  w.pos_y = AddWrap(w.pos_y, MulWrap(Sine(c, a + 128), w.move_speed));
  if (!ModulePaused(c)) {
    w.pos_x = AddWrap(w.pos_x, static_cast<int32_t>(Word(c, sym::LayerStepCopy, static_cast<uint32_t>(w.layer.get()))));
  }
}

uint32_t SnapshotAddress(gp<Unit29_132Work> work, uint32_t part, uint32_t snapshot) {
  return work.address() + static_cast<uint32_t>(offsetof(Unit29_132Work, parts) + sizeof(Unit29_132Part) * part +
                                                sizeof(Unit29_132Part::Snapshot) * snapshot);
}

// Every part's history moves back one frame, then its phase and offsets
// move on.
void MoveParts(GuestContext& c, gp<Unit29_132Work> work) {
  for (uint32_t k = 0; k < Unit29_132Work::kParts; ++k) {
    for (uint32_t s = Unit29_132Part::kSnapshots - 1; s > 0; --s) {
      c.Call(sym::memcpy, SnapshotAddress(work, k, s), SnapshotAddress(work, k, s - 1),
             static_cast<uint32_t>(sizeof(Unit29_132Part::Snapshot)));
    }
  }
  Unit29_132Work& w = *work;
  for (uint32_t k = 0; k < Unit29_132Work::kParts; ++k) {
    Unit29_132Part::Snapshot& now = w.parts[k].snapshots[0];
    const uint32_t phase = (static_cast<uint32_t>(now.phase.get()) + kPhaseStep) & kAngleMask;
    now.phase = static_cast<int32_t>(phase);
    const int32_t s = Sine(c, phase), cosine = Sine(c, phase + 128);
    const PartSwing& swing = kPartSwings[k];
    if (swing.x_quarters != 0) {
      now.offset_x_tenths = AddWrap(now.offset_x_tenths, MulWrap(swing.x_quarters, s) >> 2);
    }
    now.offset_y_tenths = AddWrap(now.offset_y_tenths, MulWrap(swing.y, cosine));
  }
}

bool Outside(const GuestContext& c, gp<ObjectRecord> object, const Unit29_132Work& w) {
  const int32_t x = AddWrap(w.pos_x, GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(LayerIndex(object))));
  const int32_t y = w.pos_y;
  return AddWrap(y, kHalfHeight) <= 0 || SubWrap(y, kHalfHeight) >= kFieldBottom ||
         AddWrap(x, kHalfWidth) <= kFieldLeft || SubWrap(x, kHalfWidth) >= kFieldRight;
}

// One step of a frame timer: true when it ran out (and was reloaded).
bool Expired(be<int32_t>& timer, const be<int32_t>& period) {
  timer = SubWrap(timer, 1);
  if (timer.get() >= 0) return false;
  timer = period.get();
  return true;
}
void Advance(be<int32_t>& frame, int32_t frames) {
  frame = AddWrap(frame, 1);
  if (frame.get() == frames) frame = 0;
}

void Animate(Unit29_132Work& w) {
  if (Expired(w.anim_timer_a, w.anim_period_a)) Advance(w.anim_frame_a, 14);
  if (Expired(w.anim_timer_b, w.anim_period_b)) w.anim_count_b = AddWrap(w.anim_count_b, 1);
  if (Expired(w.anim_timer_c, w.anim_period_c)) {
    Advance(w.anim_frame_c, 8);
    Advance(w.anim_frame_d, 8);
  }
}

void Trail(const GuestContext& c, Unit29_132Work& w) {
  const int32_t drift =
      ModulePaused(c) ? 0 : GameBlock::Current(c).layer_step(static_cast<uint32_t>(w.layer.get())).get();
  for (uint32_t i = Unit29_132Work::kTrailLength - 1; i > 0; --i) {
    w.trail[i][0] = AddWrap(w.trail[i - 1][0], drift);
    w.trail[i][1] = w.trail[i - 1][1].get();
  }
  w.trail[0][0] = w.pos_x.get();
  w.trail[0][1] = w.pos_y.get();
}

void Unit29_132Update(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29_132Work> work = WorkOf(object);
  Unit29_132Work& w = *work;
  if (w.remove_when_clear.get() != 0 && ChildrenGone(w)) {
    SwitchOffEntry(w.hit_entry);
    c.Call(sym::EnlistObject, w.owner.get());
    return;
  }
  switch (w.death_state.get()) {
    case Unit29_132Work::kDeathStart:
      unit29_132_death::Start(c, w);
      unit29_132_death::StepDying(c, object, w);
      break;
    case Unit29_132Work::kDying:
      unit29_132_death::StepDying(c, object, w);
      break;
    case Unit29_132Work::kFinalBurst:
      unit29_132_death::FinalBurst(c, object, w);
      break;
    default:
      break;
  }

  Tint(c, w);
  Move(c, w);
  MoveParts(c, work);
  if (!Outside(c, object, w)) {
    w.attack_enabled = 1;
  } else if (w.attack_enabled.get() != 0 && ChildrenGone(w)) {
    SwitchOffEntry(w.hit_entry);
    EnlistObject(c, gp<ObjectRecord>(w.owner));
    return;
  }
  Animate(w);
  Trail(c, w);
}

}  // namespace unit29_132_update
}  // namespace

XRT_GUEST_ROUTINE(sym::Unit29_132_Update, unit29_132_update::Unit29_132Update);

}  // namespace orvane::module
