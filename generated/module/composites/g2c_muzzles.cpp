// G2C's mirrored muzzles: two muzzles either side of a point 88 pixels above
// the attack origin fire mirror images of each other and leave marks in the
// work area's effect list beside their shots. The mirror pair volley fires
// one series of bullet pairs, each volley a little faster, and ends; the
// twin turret fans fire two three-bullet groups every third frame around a
// slowly turning aim, spread wide at first and closing in, wobbling on a
// sine wave that quickens once they have closed, until they are asked to
// stop.
//
// Neither starter has a word of its own for the marks' last argument (block
// +0): both start it at 0, so the marks are of kind 0 and the mirror pair
// keeps its swing.
#include <algorithm>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/common_attack_tasks.h"
#include "generated/module/composites/g2c_sub_tasks.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g2c_muzzles {

constexpr int32_t kMuzzleOut = 0x300000;  // 48 pixels either side
constexpr int32_t kMuzzleUp = 0x580000;   // 88 pixels up
constexpr int32_t kMuzzleKind = 27;
constexpr int32_t kNoMarkKind = 0;
constexpr int32_t kStraightDown = 256;

struct MuzzlePoint {
  int32_t x, y;
};
// The first muzzle lies on the direction's side, the second opposite it.
struct MuzzlePair {
  MuzzlePoint first, second;
};
MuzzlePair MuzzlesOf(gp<G2CWorkArea> area, int32_t d) {
  const int32_t x = area->attack_origin()[0], out = MulWrap(d, kMuzzleOut);
  const int32_t y = SubWrap(area->attack_origin()[1].get(), kMuzzleUp);
  return {{AddWrap(x, out), y}, {SubWrap(x, out), y}};
}

int32_t DirectionOf(gp<be<int32_t>> p) { return p[1].get() != 0 ? 1 : -1; }

void MarkEffect(GuestContext& c, gp<ObjectRecord> owner, const MuzzlePoint& at, int32_t heading, int32_t speed,
                int32_t kind) {
  c.Call(sym::AddWorkAreaEffect, owner.address(), at.x, at.y, static_cast<uint32_t>(heading),
         static_cast<uint32_t>(speed), static_cast<uint32_t>(kind));
}

// ---- the mirror pair volley ----------------------------------------------------------

// The marks go with every fourth volley; with a mark word of 20 the other
// volleys open the pair by one step each.
constexpr int32_t kMarkEvery = 4;
constexpr int32_t kTurningMarkKind = 20;

uint32_t G2CMirrorPairVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>> p) {
  return StartQuietSubTask<G2CMirrorPairVolleyBlock>(
      c, owner, manager, handle, sym::G2CMirrorPairVolley, [&](G2CMirrorPairVolleyBlock& b) {
        b.mark_kind = kNoMarkKind;
        StartG2CSchedule(b.counters, {.wait = 0, .pause = 24, .step_countdown = 0, .step_interval = 4, .steps = 16});
        b.unused_28[0] = 2;
        b.unused_28[1] = 3;
        b.swing = 0;
        b.kind = kMuzzleKind;
        b.speed = -8;
        b.speed_add = 0;
        b.ways = p[0].get();
        b.spacing = 36;
        b.direction = DirectionOf(p);
        b.unused_64 = 0;
      });
}

// The common build's pair (the unit's twin column) takes its bullets from
// the pool itself, both gated by one read of the no-fire word; the marks go
// out whatever it holds.
template <bool Common>
uint32_t MirrorPairVolley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CMirrorPairVolleyBlock>(run, [&](gp<G2CMirrorPairVolleyBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    if (SubTaskWaits(n, [&] { ArmG2CSeries(n); })) return 1;
    if (!SubTaskStepDue(n, n.step_interval)) return 1;

    const int32_t d = b->direction;
    const bool marks = (SubWrap(n.steps.get(), n.steps_left.get()) & (kMarkEvery - 1)) == 0;
    const MuzzlePair muzzles = MuzzlesOf(G2CWorkAreaOf(owner.address()), d);
    // The two headings mirror each other about straight down.
    const bool held = Common && PoolNoFire(c);
    const auto fire = [&](const MuzzlePoint& at, int32_t heading) {
      const int32_t speed = AddWrap(b->speed.get(), b->speed_add.get());
      if constexpr (Common) {
        if (!held) InlinePoolShot(c, owner.address(), {b->kind & 0xFF, at.x, at.y, speed, heading}, b->ways, b->spacing);
      } else {
        FireSubTaskFan(c, owner, {b->kind, at.x, at.y, speed, heading, b->ways, b->spacing, 0});
      }
      if (marks) MarkEffect(c, owner, at, heading, b->speed, b->mark_kind);
    };
    fire(muzzles.first, G2CHeading(SubWrap(-kStraightDown, MulWrap(d, b->swing.get()))));
    fire(muzzles.second, G2CHeading(MulWrap(d, b->swing.get())) ^ kStraightDown);

    b->speed_add = AddWrap(b->speed_add.get(), 1);
    if (b->mark_kind.get() == kTurningMarkKind && !marks) b->swing = SubWrap(b->swing.get(), 1);
    if (!CountStep(n)) run.End();
    return 1;
  });
}

// ---- the twin turret fans ------------------------------------------------------------

constexpr int32_t kFirstSpread = 88;
constexpr int32_t kFirstWobbleStep = 4, kWobbleStepRise = 2, kFastestWobbleStep = 16;
constexpr int32_t kWobbleAmplitude = 22;
constexpr int32_t kFullTurn = 512;
constexpr uint32_t kAimTurn = 1;
// While the byte is clear every heading leans this much outward.
constexpr int32_t kThinLean = 15;
// The three bullets of a group, against the group's centre, for the first
// group; the second mirrors them.
constexpr int32_t kGroupTurns[3] = {0, 64, 128};

int32_t AimOfMuzzles(GuestContext& c, gp<ObjectRecord> owner, gp<G2CWorkArea> area) {
  return static_cast<int32_t>(
      SubTaskAim(c, owner, area->attack_origin()[0], SubWrap(area->attack_origin()[1].get(), kMuzzleUp)));
}

// Every library stores the same words; the common build runs its own
// swinging fan worker at the twin turret fans' symbol.
uint32_t G2CTwinTurretFansStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>> p) {
  return StartQuietSubTask<G2CTwinTurretFansBlock>(
      c, owner, manager, handle, sym::G2CTwinTurretFans, [&](G2CTwinTurretFansBlock& b) {
        b.mark_kind = kNoMarkKind;
        StartG2CSchedule(b.counters, {.wait = 0, .pause = 24, .step_countdown = 0, .step_interval = 2, .steps = 16});
        b.unused_28[0] = 2;
        b.unused_28[1] = 3;
        b.kind = kMuzzleKind;
        b.speed = 0;
        b.kept_52 = p[0].get();
        b.unused_56 = 36;
        b.unused_64 = 0;
        b.direction = DirectionOf(p);
        b.spread = kFirstSpread;
        b.heading = AimOfMuzzles(c, owner, G2CWorkAreaOf(owner.address()));
        b.speed_add = 0;
        b.wobble_phase = 0;
        b.wobble_step = kFirstWobbleStep;
        b.wobble_amplitude = kWobbleAmplitude;
      });
}

// Every frame: the wobble's phase moves on (and, once the groups have
// closed, quickens after each full turn) and the spread closes by 1. The
// wobble of this frame.
int32_t StepWobble(GuestContext& c, G2CTwinTurretFansBlock& b) {
  const int32_t phase = AddWrap(b.wobble_phase.get(), b.wobble_step.get());
  b.wobble_phase = phase;
  const int32_t wobble = MulWrap(b.wobble_amplitude.get(), Sine(c, static_cast<uint32_t>(phase))) >> 13;
  if (phase >= kFullTurn) {
    b.wobble_phase = phase - kFullTurn;
    if (b.spread.get() == 0)
      b.wobble_step = std::min(AddWrap(b.wobble_step.get(), kWobbleStepRise), kFastestWobbleStep);
  }
  if (b.spread.get() != 0) b.spread = std::max(SubWrap(b.spread.get(), 1), 0);
  return wobble;
}

uint32_t G2CTwinTurretFans(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CTwinTurretFansBlock>(run, [&](gp<G2CTwinTurretFansBlock> b) -> uint32_t {
    const int32_t s = StepWobble(c, *b);
    G2CSchedule& n = b->counters;
    // Once armed the series never runs out: a volley every third frame.
    if (SubTaskWaits(n, [&] { ArmG2CSeries(n); })) return 1;
    if (!SubTaskStepDue(n, n.step_interval)) return 1;

    const gp<G2CWorkArea> area = G2CWorkAreaOf(owner.address());
    const int32_t h = TurnSubTaskAngle(c, static_cast<uint32_t>(AimOfMuzzles(c, owner, area)), b->heading, kAimTurn);
    b->heading = h & 0xFFFF;

    const int32_t e = PlayerStateSet(c) ? 0 : kThinLean;
    const int32_t v = AddWrap(b->speed.get(), b->speed_add.get());
    const MuzzlePair muzzles = MuzzlesOf(area, b->direction);
    // The first group leans with the wobble, the second against it; the
    // middle bullet of each the other way.
    const auto group = [&](const MuzzlePoint& at, int32_t centre, int32_t side) {
      for (int32_t k = 0; k < 3; ++k) {
        const int32_t wobble = k == 1 ? -s : s;
        const int32_t heading = AddWrap(centre, MulWrap(side, AddWrap(AddWrap(wobble, kGroupTurns[k]), e)));
        c.Call(sym::FireEnemyBulletChecked, owner.address(), static_cast<uint32_t>(b->kind.get()), at.x, at.y,
               static_cast<uint32_t>(v), static_cast<uint32_t>(heading), 0u);
      }
      MarkEffect(c, owner, at, centre, b->speed, b->mark_kind);
    };
    group(muzzles.first, AddWrap(h, b->spread.get()), 1);
    group(muzzles.second, SubWrap(h, b->spread.get()), -1);

    if (c.Call<uint32_t>(sym::GetTaskWord30, manager, handle) != 0) return run.End();
    return 1;
  });
}

}  // namespace g2c_muzzles
}  // namespace

XRT_GUEST_ROUTINE(sym::G2CMirrorPairVolleyStarter, g2c_muzzles::G2CMirrorPairVolleyStarter);
ORVANE_ROUTINE_VERSIONS(sym::G2CMirrorPairVolley, &BuildDescriptor::unit_2b_arm_columns,
                        &g2c_muzzles::MirrorPairVolley<false>, &g2c_muzzles::MirrorPairVolley<true>);
XRT_GUEST_ROUTINE(sym::G2CTwinTurretFansStarter, g2c_muzzles::G2CTwinTurretFansStarter);
ORVANE_ROUTINE_VERSIONS(sym::G2CTwinTurretFans, &BuildDescriptor::common_attack_tasks,
                        &g2c_muzzles::G2CTwinTurretFans, &RotatingFanTask);

}  // namespace orvane::module
