// The satellites' frames and bursts. Each frame a satellite first looks at
// its parent, the phase unit: once the parent reached the phase that ends
// it (phase 3 for A, phase 1 for the others) it bursts into one fragment
// that credits the kill as the phase change did, and goes. Otherwise it
// moves, may leave the screen, fires, animates and fades in.
#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/ambrel_satellites.h"
#include "generated/module/enemies/phase_unit.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace ambrel_satellites_motion {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kFullAlpha = 127;
constexpr int32_t kFrames = 36;
constexpr int32_t kShotReload = 16;
constexpr int32_t kOrbitX = 0x780000, kOrbitY = 0xA00000;
constexpr uint32_t kVanishEffect = 125;

// Which phase of the parent ends the satellite.
enum class EndingPhase : uint32_t { kFirst = 0, kThird = 2 };

CreationWords& Block(const GuestContext& c) { return Creation(c); }

uint32_t Random(GuestContext& c, uint32_t n) { return c.Call<uint32_t>(sym::RandomInt, n); }

// The parent's record of the phase that ends the satellite, or none while
// the parent is not the live phase unit the satellite was spawned with (a
// parent that has gone ends nothing: its work area may be another's now).
gp<PhaseUnitRequest> EndingRecord(gp<uint8_t> work_words, EndingPhase phase) {
  const uint32_t parent_work = gp<be<uint32_t>>(work_words.address())->get();
  const gp<ObjectRecord> parent(gp<be<uint32_t>>(work_words.address() + 4)->get());
  if (!parent || parent_work == 0 || parent->active.get() == 0 || parent->work_address.get() != parent_work) {
    return gp<PhaseUnitRequest>(0u);
  }
  return gp<PhaseUnitRequest>(parent_work + static_cast<uint32_t>(offsetof(PhaseUnitWork, requests)) +
                              static_cast<uint32_t>(phase) * sizeof(PhaseUnitRequest));
}
bool PhaseReached(gp<uint8_t> work_words, EndingPhase phase) {
  const gp<PhaseUnitRequest> r = EndingRecord(work_words, phase);
  return r && r->kind.get() != 0;
}

// A's drawing-list entry goes off; without an entry there is nothing to
// switch off.
void SwitchOffEntry(const SatelliteWork& w) {
  const gp<HitEntry> entry(w.entry.get());
  if (entry) entry->enabled = 0;
}

void StraightMove(const GuestContext& c, be<int32_t>& x, be<int32_t>& y, int32_t heading, int32_t speed) {
  const uint32_t h = static_cast<uint32_t>(heading) & kAngleMask;
  x = AddWrap(x.get(), MulWrap(speed, Sine(c, h)));
  y = AddWrap(y.get(), MulWrap(speed, Sine(c, h + 128)));
}

// Whether the satellite is on screen, by its layer's scroll offset.
bool OnScreen(const GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y) {
  const int32_t layer = object->scroll_layer.get() - 1 < 0 ? 0 : object->scroll_layer.get() - 1;
  const int32_t sx =
      AddWrap(AddWrap(x, GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(layer)).get()), 0x100000);
  const int32_t sy = AddWrap(y, 0x100000);
  return sy > 0 && SubWrap(sy, 0x200000) < 0x1400000 && sx > static_cast<int32_t>(0xFFD80000u) &&
         SubWrap(sx, 0x200000) < 0x1180000;
}

// On screen it is marked as seen; once seen, leaving the screen removes
// it (true then).
bool LeftScreen(const GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y, be<int32_t>& visible) {
  if (OnScreen(c, object, x, y)) {
    visible = 1;
    return false;
  }
  return visible.get() != 0;
}

void Animate(be<int32_t>& timer, be<int32_t>& frame) {
  timer = timer.get() - 1;
  if (timer.get() >= 0) return;
  timer = 2;
  frame = frame.get() + 1 == kFrames ? 0 : frame.get() + 1;
}

void FadeIn(be<int32_t>& delay, be<int32_t>& alpha) {
  if (alpha.get() >= kFullAlpha) return;
  delay = delay.get() - 1;
  if (delay.get() >= 0) return;
  delay = 0;
  alpha = alpha.get() + 3 > kFullAlpha ? kFullAlpha : alpha.get() + 3;
}

// A bullet of the satellite, with word +16 of the request set when asked.
void Fire(GuestContext& c, gp<ObjectRecord> object, const PoolShot& shot, bool layer_word) {
  if (PoolNoFire(c)) return;
  TakeOwnedPoolShot(c, object.address(), shot, [layer_word](gp<BulletRequest> r) {
    if (layer_word) r->layer_offset = 2;
  });
}

// ---- bursts ------------------------------------------------------------------

// The fragment's motion along `angle` (its heading keeps the unmasked one).
void LaunchFragment(const GuestContext& c, gp<uint8_t> f, int32_t angle, int32_t speed) {
  const uint32_t a = static_cast<uint32_t>(angle) & kAngleMask;
  *gp<be<int32_t>>(f.address() + 108) = angle;
  *gp<be<int32_t>>(f.address() + 104) = speed;
  *gp<be<int32_t>>(f.address() + 40) = MulWrap(Sine(c, a + 128), speed);
  *gp<be<int32_t>>(f.address() + 36) = MulWrap(Sine(c, a), speed);
  *gp<be<int32_t>>(f.address() + 100) = 2;
  *gp<be<int32_t>>(f.address() + 140) = 128;
}

gp<uint8_t> TakeFragment(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y) {
  const int32_t priority = object->draw_order_overrides[0].get() >= 0
                               ? AddWrap(object->draw_order_overrides[0].get(), object->draw_order_offsets[0].get())
                               : AddWrap(object->draw_order.get(), object->draw_order_offset.get());
  CreationWords& block = Block(c);
  block.x = x;
  block.y = y;
  block.kind = 1;
  block.number = static_cast<uint32_t>(priority);
  return gp<uint8_t>(c.Call<uint32_t>(sym::AllocEffectRecord, 1u, priority));
}

// The kill goes to whoever caused the parent's phase; a phase change with
// no attacker's word leaves the vanish effect where the satellite was. A
// fragment that could not be taken has no record to credit.
void CreditKill(GuestContext& c, gp<ObjectRecord> object, gp<uint8_t> f, gp<PhaseUnitRequest> r, int32_t x, int32_t y) {
  if (!r || r->kind.get() != 1) return;
  if (f) {
    LinkKill(c, f.address(), object->class_word.get(), r->source_word.get(),
                     r->source.get(), r->word_12.get(), r->word_16.get());
  }
  if (r->source_word.get() != 0) return;
  CreationWords& block = Block(c);
  block.x = x;
  block.y = y;
  block.kind = 0;
  block.number = kVanishEffect;
  c.Call(sym::SpawnEffect, 0u, kVanishEffect, 0u);
}

void BurstSatelliteA(GuestContext& c, gp<SatelliteWork> work) {
  SatelliteWork& w = *work;
  const gp<ObjectRecord> object(w.object.get());
  const gp<uint8_t> f = TakeFragment(c, object, w.x, w.y);
  if (f) LaunchFragment(c, f, w.heading, 32);
  CreditKill(c, object, f, EndingRecord(gp<uint8_t>(work.address()), EndingPhase::kThird), w.x, w.y);
}

// B, C and D: a fragment with a random spread, the two draws made whether
// or not a fragment was taken.
void BurstSpread(GuestContext& c, gp<uint8_t> work, gp<ObjectRecord> object, int32_t x, int32_t y, int32_t heading,
                 int32_t base_speed) {
  const gp<uint8_t> f = TakeFragment(c, object, x, y);
  const int32_t q = static_cast<int32_t>(Random(c, 4));
  const int32_t n = static_cast<int32_t>(Random(c, 16));
  if (f) LaunchFragment(c, f, AddWrap(heading, 3 * (n - 8)), AddWrap(3 * q, base_speed));
  CreditKill(c, object, f, EndingRecord(work, EndingPhase::kFirst), x, y);
}

void BurstSatelliteB(GuestContext& c, gp<SatelliteWork> work) {
  const SatelliteWork& w = *work;
  BurstSpread(c, gp<uint8_t>(work.address()), gp<ObjectRecord>(w.object.get()), w.x, w.y, w.heading, 32);
}

void BurstSatelliteCd(GuestContext& c, gp<SatelliteCdWork> work) {
  const SatelliteCdWork& w = *work;
  BurstSpread(c, gp<uint8_t>(work.address()), gp<ObjectRecord>(w.object.get()), w.x, w.y, w.heading, w.speed.get() / 2);
}

// ---- frames ------------------------------------------------------------------

void UpdateSatelliteA(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SatelliteWork> work(object->work_address.get());
  SatelliteWork& w = *work;
  if (PhaseReached(gp<uint8_t>(work.address()), EndingPhase::kThird)) {
    BurstSatelliteA(c, work);
    SwitchOffEntry(w);
    c.Call(sym::EnlistObject, object.address());
    return;
  }
  StraightMove(c, w.x, w.y, w.heading, w.speed);
  const int32_t subtype = w.subtype;
  if (subtype == 0 || subtype == 2) w.heading = AddWrap(w.heading.get(), w.turn_rate.get()) & kAngleMask;
  if (LeftScreen(c, object, w.x, w.y, w.visible)) {
    SwitchOffEntry(w);
    c.Call(sym::EnlistObject, object.address());
    return;
  }
  w.speed = AddWrap(w.speed.get(), 2);
  w.shot_timer = w.shot_timer.get() - 1;
  if (w.shot_timer.get() < 0) {
    w.shot_timer = kShotReload;
    const int32_t heading = w.heading;
    CreationWords& block = Block(c);
    block.x = w.x.get();
    block.y = w.y.get();
    block.value = static_cast<uint32_t>(heading);
    block.kind = 15;
    block.number = 131;
    const uint32_t spark = c.Call<uint32_t>(sym::AllocEffectEntry64, 15u, 131u, heading, 0u);
    int32_t r = static_cast<int32_t>(Random(c, 32));
    c.Call(sym::SetShotVelocity, spark, 16u, AddWrap(AddWrap(heading, r), 240));
    block.x = w.x.get();
    block.y = w.y.get();
    block.kind = 14;
    block.number = 132;
    const uint32_t extra = Random(c, 15);
    block.extra = extra;
    const uint32_t trail = c.Call<uint32_t>(sym::AllocEffectListEntry, 14u, 132u, extra);
    r = static_cast<int32_t>(Random(c, 32));
    c.Call(sym::SetVelocityFromAngleB, trail, 16u, AddWrap(AddWrap(heading, r), 240));
  }
  Animate(w.frame_timer, w.frame);
  FadeIn(w.fade_delay, w.alpha);
}

void UpdateSatelliteB(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SatelliteWork> work(object->work_address.get());
  SatelliteWork& w = *work;
  if (PhaseReached(gp<uint8_t>(work.address()), EndingPhase::kFirst)) {
    BurstSatelliteB(c, work);
    c.Call(sym::EnlistObject, object.address());
    return;
  }
  const uint32_t h = static_cast<uint32_t>(w.heading.get()) & kAngleMask;
  w.x = AddWrap(kOrbitX, MulWrap(w.speed.get(), Sine(c, h)));
  w.y = AddWrap(kOrbitY, MulWrap(w.speed.get(), Sine(c, h + 128)));
  const int32_t subtype = w.subtype;
  const int32_t turn = w.turn_rate;
  if (subtype == 2 || (subtype == 0 && (Word(c, sym::StageFrameCounter).get() & 1) == 0)) {
    w.heading = AddWrap(w.heading.get(), turn) & kAngleMask;
  }
  const int32_t heading = w.heading;
  if (subtype == 2 && Word(c, sym::BarrageTimerB).get() == 0) {
    w.shot_angle = (turn < 0 ? SubWrap(heading, 160) : AddWrap(heading, 160)) & kAngleMask;
    Fire(c, object, {35, w.x, w.y, -44, w.shot_angle}, false);
  } else if (subtype == 0 && Word(c, sym::BarrageTimerA).get() == 0) {
    w.shot_angle = (turn > 0 ? AddWrap(heading, 192) : SubWrap(heading, 192)) & kAngleMask;
    Fire(c, object, {45, w.x, w.y, -47, w.shot_angle}, false);
  }
  Animate(w.frame_timer, w.frame);
  if (Word(c, sym::VolleyFlagWord).get() != 0) {
    FadeIn(w.fade_delay, w.alpha);
    return;
  }
  w.alpha = SubWrap(w.alpha.get(), 2);
  if (w.alpha.get() <= 0) c.Call(sym::EnlistObject, object.address());
}

// C and D differ only in the timer words and bullet kinds they fire with.
struct CdShots {
  DataSymbol timer_moving, timer_still;  // mode not 0, mode 0
  int32_t kind_moving, kind_still;
  bool sweeps;  // mode 0 sweeps the shot angle by the crossfire words
};
constexpr int32_t kCdSpeedOffset = 44;

void UpdateSatelliteCd(GuestContext& c, gp<ObjectRecord> object, const CdShots& shots) {
  const gp<SatelliteCdWork> work(object->work_address.get());
  SatelliteCdWork& w = *work;
  if (PhaseReached(gp<uint8_t>(work.address()), EndingPhase::kFirst)) {
    BurstSatelliteCd(c, work);
    c.Call(sym::EnlistObject, object.address());
    return;
  }
  StraightMove(c, w.x, w.y, w.heading, w.speed);
  if (LeftScreen(c, object, w.x, w.y, w.visible)) {
    c.Call(sym::EnlistObject, object.address());
    return;
  }
  if (!PoolNoFire(c)) {
    const int32_t speed = SubWrap(w.speed_base.get(), kCdSpeedOffset);
    if (w.mode.get() != 0) {
      if (Word(c, shots.timer_moving).get() == 0) {
        Fire(c, object, {AddWrap(w.kind_base.get(), shots.kind_moving), w.x, w.y, speed, w.shot_angle}, false);
      }
    } else if (Word(c, shots.timer_still).get() == 0) {
      int32_t angle = w.shot_angle;
      if (shots.sweeps) {
        const int32_t sweep = static_cast<int32_t>(Word(c, sym::CrossfireSweepWord).get());
        angle = Word(c, sym::CrossfireFlagWord).get() != 0 ? AddWrap(angle, sweep) : SubWrap(angle, sweep);
      }
      Fire(c, object, {AddWrap(w.kind_base.get(), shots.kind_still), w.x, w.y, speed, angle}, true);
    }
  }
  Animate(w.frame_timer, w.frame);
  FadeIn(w.fade_delay, w.alpha);
}

constexpr CdShots kShotsC{sym::CrossfireTimerA, sym::CrossfireTimerB, 27, 33, true};
constexpr CdShots kShotsD{sym::ColumnTimerA, sym::ColumnTimerB, 17, 17, false};

void UpdateSatelliteC(GuestContext& c, gp<ObjectRecord> object) { UpdateSatelliteCd(c, object, kShotsC); }
void UpdateSatelliteD(GuestContext& c, gp<ObjectRecord> object) { UpdateSatelliteCd(c, object, kShotsD); }

}  // namespace ambrel_satellites_motion
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::UpdateSatelliteA, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &ambrel_satellites_motion::UpdateSatelliteA);
ORVANE_ROUTINE_VERSIONS(sym::UpdateSatelliteB, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &ambrel_satellites_motion::UpdateSatelliteB);
ORVANE_ROUTINE_VERSIONS(sym::UpdateSatelliteC, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &ambrel_satellites_motion::UpdateSatelliteC);
ORVANE_ROUTINE_VERSIONS(sym::UpdateSatelliteD, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &ambrel_satellites_motion::UpdateSatelliteD);
ORVANE_ROUTINE_VERSIONS(sym::BurstSatelliteA, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &ambrel_satellites_motion::BurstSatelliteA);
ORVANE_ROUTINE_VERSIONS(sym::BurstSatelliteB, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &ambrel_satellites_motion::BurstSatelliteB);
ORVANE_ROUTINE_VERSIONS(sym::BurstSatelliteC, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &ambrel_satellites_motion::BurstSatelliteCd);
ORVANE_ROUTINE_VERSIONS(sym::BurstSatelliteD, &BuildDescriptor::phase_unit_routines, kNotBuilt,
                        &ambrel_satellites_motion::BurstSatelliteCd);

}  // namespace orvane::module
