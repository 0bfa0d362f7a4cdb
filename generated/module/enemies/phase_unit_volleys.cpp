// The phase unit's volley sequence: a controller on the 5-record pool that
// moves the unit to its firing point, starts a ring burst and then the ring
// volley, and the ring volley itself on the 30-record pool: every burst ring
// fires toward a point that circles the unit, a hold while a player is busy
// (or fire is held) throws rings of listed objects instead.
#include <cstddef>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/phase_unit.h"
#include "generated/module/enemies/phase_unit_volley_steps.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace phase_unit_volleys {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The controller's block.
struct VolleyPhaseBlock {
  be<int32_t> state;  // 0, 10, 20, 30, 40
  be<int32_t> countdown;
  be<int32_t> side;    // 16 or -16 (not read)
  be<uint32_t> volley_task;  // handle of the ring volley (not read)
};
XRT_CHECK_SIZE(VolleyPhaseBlock, 16);

// The ring volley's block.
struct RingVolleyBlock {
  be<int32_t> countdown;  // to the next volley
  be<int32_t> word_4;
  be<int32_t> reload;
  be<int32_t> word_12;
  be<int32_t> left;       // volleys left in the burst; it ends below 0
  be<int32_t> per_burst;
  be<int32_t> word_24;    // 4, not read
  be<int32_t> word_28, word_32;
  be<int32_t> aimed_speed, aimed_reload;
  be<int32_t> outward_speed, outward_reload;
  be<int32_t> slanted_speed, slanted_reload;
  be<int32_t> sign;        // +1 or -1: the emission point's turn
  be<int32_t> aimed_only;  // ring positions still firing only the aimed bullet
  be<uint32_t> emission;   // direction of the emission point around the unit
  be<int32_t> held;
  be<int32_t> hold_countdown;
  be<int32_t> armed;       // 1 after the first volley
  be<int32_t> table_index;  // 0 to 3
  be<int32_t> word_88;     // 16, not read
  be<int32_t> word_92;     // a drawn bit, not read
};
XRT_CHECK_OFFSET(RingVolleyBlock, left, 16);
XRT_CHECK_OFFSET(RingVolleyBlock, aimed_speed, 36);
XRT_CHECK_OFFSET(RingVolleyBlock, sign, 60);
XRT_CHECK_OFFSET(RingVolleyBlock, emission, 68);
XRT_CHECK_OFFSET(RingVolleyBlock, armed, 80);
XRT_CHECK_SIZE(RingVolleyBlock, 96);

constexpr uint32_t kSoundChannel = 6, kSound = 250, kSoundVolume = 125, kSoundPriority = 254;
constexpr int32_t kFiringX = 0x780000, kFiringY = 0xA80000;  // (120.0, 168.0)
constexpr int32_t kFirstWait = 64, kBurstWait = 128, kVolleyWait = 64, kIdleWait = 32;
constexpr int32_t kVolleyPeriod = 8;
constexpr int32_t kBurstVolleys = 400;
constexpr int32_t kAimedOnlyPositions = 10;
constexpr int32_t kEmissionRadius = 3584;
constexpr uint32_t kHoldRingKind = 253;
constexpr int32_t kHoldRingObjects = 16;
constexpr int32_t kHoldRingPeriod = 12;
constexpr int32_t kCutVolleys = 10;

void PushVolleySound(GuestContext& c) {
  c.Call(sym::PushSoundCommand, kSoundChannel, kSound, kSoundVolume, kSoundPriority);
}

uint32_t AmbrelStartVolleyPhase(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k5);
  return StartWorker<VolleyPhaseBlock>(run, sym::AmbrelVolleyPhase, [&](gp<VolleyPhaseBlock> a) {
    a->state = 0;
    a->countdown = 0;
    a->side = (VolleyDraw(c, 1) == 1) ? -16 : 16;
  });
}

// Counts the controller's countdown; true once it is no longer above 0.
bool CountedDown(VolleyPhaseBlock& a) {
  a.countdown = SubWrap(a.countdown.get(), 1);
  return a.countdown.get() <= 0;
}

uint32_t VolleyPhaseStep(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, VolleyPhaseBlock& a) {
  PhaseUnitWork& w = *PhaseUnitOf(object);
  switch (a.state.get()) {
    case 0:
      if (!CountedDown(a)) return 1;
      MoveUnitToPoint(c, manager, w, 2, 256, kFiringX, kFiringY);
      a.state = 10;
      a.countdown = kFirstWait;
      return 1;
    case 10:
      if (!CountedDown(a)) return 1;
      StartUnitAttackCode(c, w, VolleyRandom(c, 1) == 0 ? sym::StartPhaseUnitBurstTaskA : sym::StartPhaseUnitBurstTaskB);
      a.state = 20;
      a.countdown = kBurstWait;
      return 1;
    case 20:
      if (!CountedDown(a)) return 1;
      a.state = 30;
      a.countdown = kVolleyWait;
      return 1;
    case 30:
      if (!CountedDown(a)) return 1;
      a.volley_task = StartUnitTask30(c, manager, sym::AmbrelStartRingVolley);
      PushVolleySound(c);
      a.state = 40;
      a.countdown = kIdleWait;
      return 1;
    default:
      return 1;  // idles until the unit's tasks are stopped
  }
}

uint32_t AmbrelVolleyPhase(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k5);
  return RunWorker<VolleyPhaseBlock>(run, [&](gp<VolleyPhaseBlock> a) { return VolleyPhaseStep(c, object, manager, *a); });
}

uint32_t AmbrelStartRingVolley(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k30);
  const gp<RingVolleyBlock> block = run.Take<RingVolleyBlock>();
  if (!block) return run.End();
  RingVolleyBlock& v = *block;
  PhaseUnitWork& w = *PhaseUnitOf(object);
  v.countdown = 64;
  v.reload = kVolleyPeriod;
  v.left = kBurstVolleys;
  v.per_burst = kBurstVolleys;
  v.word_24 = 4;
  v.aimed_speed = -45;
  v.aimed_reload = -45;
  v.outward_speed = -33;
  v.outward_reload = -33;
  v.slanted_speed = -46;
  v.slanted_reload = -46;
  v.sign = VolleyDraw(c, 1) == 1 ? -1 : 1;
  v.table_index = VolleyDraw(c, 3);
  v.word_92 = VolleyDraw(c, 1);
  PostUnitBurstRequest(w, 16 * v.sign.get(), 1);
  v.held = 0;
  v.hold_countdown = 0;
  v.armed = 0;
  v.aimed_only = kAimedOnlyPositions;
  v.word_88 = 16;
  Word(c, sym::VolleyFlagWord) = 1;
  return run.SwitchTo(sym::AmbrelRingVolley);
}

// A player busy with its own event, or fire held.
bool VolleyHeld(GuestContext& c, const PhaseUnitWork& w) {
  const GameBlock block(w.player_block.get());
  return block.player(0)->end_signal.get() != 0 || block.player(1)->end_signal.get() != 0 || PoolNoFire(c);
}

void SpawnHoldRing(GuestContext& c, gp<ObjectRecord> object, const PhaseUnitWork& w, RingVolleyBlock& v) {
  const int32_t a0 = VolleyRandom(c, 127);
  const int32_t s = VolleyRandom(c, 1) == 0 ? 1 : -1;
  for (int32_t k = 0; k < kHoldRingObjects; ++k) {
    const int32_t word = VolleyTableWord(c, sym::RingVolleyListedWords, v.table_index.get(), 4);
    SpawnUnitListedObject(c, object.address(), kHoldRingKind, w.x.get(), w.y.get(),
                          {a0 + 32 * k, 0, word, s, -5 * s, 2 * k, 0});
    v.table_index = (v.table_index.get() + 1) & 3;
  }
}

void HoldReaction(GuestContext& c, gp<ObjectRecord> object, PhaseUnitWork& w, RingVolleyBlock& v) {
  const bool held = VolleyHeld(c, w);
  if (v.held.get() == 0) {
    if (!held || v.armed.get() == 0) return;
    v.held = 1;
    PushVolleySound(c);
    v.sign = -v.sign.get();
    PostUnitBurstRequest(w, 128 * v.sign.get(), 8);
    ToggleTargetPlayer(object);
    return;
  }
  if (held) {
    v.hold_countdown = SubWrap(v.hold_countdown.get(), 1);
    if (v.hold_countdown.get() < 0) {
      v.hold_countdown = kHoldRingPeriod;
      SpawnHoldRing(c, object, w, v);
    }
    return;
  }
  v.held = 0;
  v.hold_countdown = 0;
  v.sign = -v.sign.get();
  PostUnitBurstRequest(w, 16 * v.sign.get(), 2);
  ToggleTargetPlayer(object);
  if (v.left.get() > kCutVolleys) v.left = VolleyRandom(c, 10) + kCutVolleys;
}

// A bullet of the volley from a ring position; its template names the unit.
gp<BulletRequest> RingShot(GuestContext& c, gp<BulletTemplate> t, int32_t kind, int32_t x, int32_t y, int32_t speed,
                           int32_t direction) {
  return AttachedPoolShot(c, {kind, x, y, speed, direction}, t);
}

void FireVolley(GuestContext& c, gp<ObjectRecord> object, PhaseUnitWork& w, RingVolleyBlock& v) {
  v.countdown = v.reload.get();
  const int32_t x = w.x.get(), y = SubWrap(w.y.get(), kVolleyMuzzleRise);
  // The first volley of a burst sets the emission point opposite the aim;
  // every volley refreshes the unit's target.
  const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, w.object.get(), x, y);
  if (v.left.get() == v.per_burst.get()) {
    v.emission = (aim - 256) & kAngleMask;
    if (v.armed.get() == 0) {
      w.phase_changed = 0;
      v.armed = 1;
    }
  }
  const uint32_t d = v.emission.get() & kAngleMask;
  const int32_t ex = AddWrap(w.x.get(), MulWrap(Sine(c, d), kEmissionRadius));
  const int32_t ey = AddWrap(w.y.get(), MulWrap(Sine(c, d + 128), kEmissionRadius));

  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = OwnerTemplate(frame, object.address());
  // Every ring record fires from where it stands, in use or not.
  for (const PhaseUnitRing& ring : w.rings) {
    const int32_t rx = ring.x.get(), ry = ring.y.get();
    const int32_t d1 = static_cast<int32_t>(c.Call<uint32_t>(sym::DirectionToward, ex, ey, rx, ry));
    if (!PoolNoFire(c)) RingShot(c, t, (v.left.get() & 1) != 0 ? 45 : 20, rx, ry, v.aimed_speed.get(), d1);
    if (v.aimed_only.get() != 0) {
      v.aimed_only = SubWrap(v.aimed_only.get(), 1);
      continue;
    }
    const int32_t d2 = static_cast<int32_t>(c.Call<uint32_t>(sym::DirectionToward, w.x.get(), w.y.get(), rx, ry));
    if (PoolNoFire(c)) continue;
    const gp<BulletRequest> outward = RingShot(c, t, 18, rx, ry, v.outward_speed.get(), AddWrap(d2, 256));
    if (outward) outward->layer_offset = 1;
    const gp<BulletRequest> slanted =
        RingShot(c, t, 17, rx, ry, v.slanted_speed.get(), SubWrap(d2, MulWrap(192, v.sign.get())));
    if (slanted) slanted->layer_offset = 2;
  }
  v.left = SubWrap(v.left.get(), 1);
  v.emission = v.emission.get() + static_cast<uint32_t>(8 * v.sign.get());
  if (v.left.get() >= 0) return;

  // The burst is over: a pause, the speeds reloaded, the turn reversed.
  v.countdown = 64;
  v.aimed_speed = v.aimed_reload.get();
  v.outward_speed = v.outward_reload.get();
  v.slanted_speed = v.slanted_reload.get();
  v.sign = -v.sign.get();
  v.left = v.per_burst.get();
  PostUnitBurstRequest(w, 16 * v.sign.get(), 1);
  ToggleTargetPlayer(object);
}

uint32_t RingVolleyStep(GuestContext& c, gp<ObjectRecord> object, RingVolleyBlock& v) {
  PhaseUnitWork& w = *PhaseUnitOf(object);
  HoldReaction(c, object, w, v);
  if (v.countdown.get() != 0) {
    v.countdown = SubWrap(v.countdown.get(), 1);
    if (v.left.get() == v.per_burst.get() && v.countdown.get() == 8) {
      StartUnitAttackCode(c, w, VolleyRandom(c, 1) == 0 ? sym::StartAttackCode5 : sym::StartAttackCode4);
    }
    return 1;
  }
  FireVolley(c, object, w, v);
  return 1;
}

uint32_t AmbrelRingVolley(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object.address(), manager, handle, TaskPool::k30);
  return RunWorker<RingVolleyBlock>(run, [&](gp<RingVolleyBlock> v) { return RingVolleyStep(c, object, *v); });
}

}  // namespace phase_unit_volleys
}  // namespace

#define PHASE_UNIT_VOLLEY(name) \
  ORVANE_ROUTINE_VERSIONS(sym::name, &BuildDescriptor::phase_unit_routines, kNotBuilt, &phase_unit_volleys::name)

PHASE_UNIT_VOLLEY(AmbrelStartVolleyPhase);
PHASE_UNIT_VOLLEY(AmbrelVolleyPhase);
PHASE_UNIT_VOLLEY(AmbrelStartRingVolley);
PHASE_UNIT_VOLLEY(AmbrelRingVolley);

#undef PHASE_UNIT_VOLLEY

}  // namespace orvane::module
