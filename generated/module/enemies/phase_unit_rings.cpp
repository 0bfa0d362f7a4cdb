// The phase unit's burst rings, once a frame: a running ring steers for its
// slot on the turning circle around the burst centre and leaves a trail of
// fading items; an ending ring steers for its slot around the unit at three
// times the speed, sprays items and sparks and fades out.
#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/phase_unit.h"
#include "generated/module/enemies/phase_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace phase_unit_rings {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kTrailKind = 3;
constexpr int32_t kMaxTurnStep = 512;
constexpr int32_t kSparkKindA = 17, kSparkKindB = 14;
constexpr int32_t kSparkSpeed = 28;
constexpr int32_t kFadeStep = 4;
constexpr int32_t kEndingSpeedFactor = 3;

// The sprite step turns with the burst's direction.
int32_t NextSpriteStep(int32_t step, int32_t sign_word) {
  return (sign_word > 0 ? AddWrap(step, 1) : SubWrap(step, 1)) & 15;
}

void Grow(PhaseUnitRing& ring) {
  ring.growth_countdown = SubWrap(ring.growth_countdown.get(), 1);
  if (ring.growth_countdown.get() >= 0) return;
  ring.growth_countdown = ring.growth_reload.get();
  if (ring.turn_step.get() < kMaxTurnStep) ring.turn_step = AddWrap(ring.turn_step.get(), 1);
}

// The ring's slot on the circle of the burst radius around (cx, cy): ring 1
// at the burst angle, the others 32 steps apart to the side the turning
// target's sign gives.
void AimAtSlot(const GuestContext& c, const PhaseUnitWork& w, PhaseUnitRing& ring, int32_t cx, int32_t cy) {
  const int32_t n = ring.number;
  const int32_t spread = w.turn_target.get() > 0 ? SubWrap(512, MulWrap(512, n)) : SubWrap(MulWrap(512, n), 512);
  const uint32_t a = static_cast<uint32_t>(AddWrap(w.burst_angle.get(), spread / 16)) & kAngleMask;
  ring.target_x = AddWrap(cx, MulWrap(Sine(c, a), w.burst_radius.get()));
  ring.target_y = AddWrap(cy, MulWrap(Sine(c, a + 128), w.burst_radius.get()));
}

// Turns the ring toward its target by its turn step and moves it by the
// approach speed times `factor`.
void Approach(GuestContext& c, PhaseUnitRing& ring, int32_t factor) {
  int32_t speed = 0;
  uint32_t angle = 0;
  {
    xrt::kit::StackFrame frame(c.ctx, c.base, 8);
    const gp<be<int32_t>> out = frame.Alloc<be<int32_t>>(2);
    c.Call(sym::AimAndApproachSpeed, ring.target_x.get(), ring.target_y.get(), ring.x.get(), ring.y.get(),
           out.address(), out.address() + 4);
    speed = out[0].get();
    angle = static_cast<uint32_t>(out[1].get());
  }
  const uint32_t heading = c.Call<uint32_t>(sym::TurnAngleToward, angle, ring.heading.get(), ring.turn_step.get());
  ring.heading = static_cast<int32_t>(heading);
  const int32_t s = MulWrap(speed, factor);
  ring.speed = s;
  ring.x = AddWrap(ring.x.get(), MulWrap(Sine(c, heading), s));
  ring.y = AddWrap(ring.y.get(), MulWrap(Sine(c, heading + 128), s));
}

void Trail(GuestContext& c, gp<ObjectRecord> object, const PhaseUnitRing& ring) {
  SpawnPhaseUnitItem(c, object, kTrailKind, ring.x, ring.y, AddWrap(ring.priority.get(), 1), 0, 0, ring.sprite_step);
}

void StepRunning(GuestContext& c, gp<ObjectRecord> object, PhaseUnitWork& w, PhaseUnitRing& ring) {
  ring.trail_countdown = SubWrap(ring.trail_countdown.get(), 1);
  if (ring.trail_countdown.get() < 0) {
    ring.trail_countdown = ring.trail_reload.get();
    Trail(c, object, ring);
    ring.sprite_step = NextSpriteStep(ring.sprite_step, w.turn_target);
  }
  Grow(ring);
  AimAtSlot(c, w, ring, w.burst_x, w.burst_y);
  Approach(c, ring, 1);
}

void StepEnding(GuestContext& c, gp<ObjectRecord> object, PhaseUnitWork& w, PhaseUnitRing& ring) {
  if ((Word(c, sym::StageFrameCounter).get() & 3) == 0) {
    Trail(c, object, ring);
    const int32_t kind = c.Call<uint32_t>(sym::RandomInt, 1u) == 0 ? kSparkKindA : kSparkKindB;
    const int32_t layer = AddWrap(ring.priority.get(), 1);
    CreationWords& block = Creation(c);
    block.x = ring.x.get();
    block.y = ring.y.get();
    block.kind = static_cast<uint32_t>(kind);
    block.number = static_cast<uint32_t>(layer);
    block.extra = static_cast<uint32_t>(ring.sprite_step.get());
    const uint32_t spark = c.Call<uint32_t>(sym::AllocEffectListEntry, kind, layer, ring.sprite_step.get());
    const int32_t spread = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 95u));
    c.Call<uint32_t>(sym::SetVelocityFromAngleB, spark, kSparkSpeed,
                     AddWrap(SubWrap(ring.heading.get(), spread), 48));
  }
  ring.trail_countdown = SubWrap(ring.trail_countdown.get(), 1);
  if (ring.trail_countdown.get() < 0) {
    ring.trail_countdown = 0;
    ring.sprite_step = NextSpriteStep(ring.sprite_step, w.turn_step);
  }
  Grow(ring);
  AimAtSlot(c, w, ring, w.x, w.y);
  Approach(c, ring, kEndingSpeedFactor);
  ring.level = SubWrap(ring.level.get(), kFadeStep);
  if (ring.level.get() <= 0) {
    ring.level = 0;
    ring.number = 0;
  }
}

}  // namespace phase_unit_rings
}  // namespace

using namespace phase_unit_rings;

void StepBurstRings(GuestContext& c, gp<ObjectRecord> object) {
  PhaseUnitWork& w = *PhaseUnitOf(object);
  if (w.burst_flag.get() == 0) return;
  // A ring freed in this frame still counts: the flag falls a frame later.
  uint32_t count = 0;
  for (PhaseUnitRing& ring : w.rings) {
    if (ring.number.get() <= 0) continue;
    ++count;
    if (ring.state.get() != 0) continue;
    if (ring.ending.get() == 0) {
      StepRunning(c, object, w, ring);
    } else if (ring.ending.get() == 1) {
      StepEnding(c, object, w, ring);
    }
  }
  if (count == 0) w.burst_flag = 0;
}

ORVANE_ROUTINE_VERSIONS(sym::StepBurstRings, &BuildDescriptor::phase_unit_routines, kNotBuilt, &StepBurstRings);

}  // namespace orvane::module
