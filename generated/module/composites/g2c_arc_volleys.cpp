// G2C's arc volleys: three bullets laid on an arc beside the attack origin,
// as if thrown by a swinging arm. Within a series the arc opens and closes
// once and its headings swing across and back; each series is the mirror of
// the one before. The plain volley fires every bullet of every volley; the
// side volley fires every fourth volley only, the middle bullet and the one
// of its side. Neither ends by itself: the family that starts them ends
// them. This file also holds the arc's points and its series step, which
// the arc stream shares.
// The common build's side volley (the unit's arm swing) never reads the
// player-state byte and takes its bullets from the pool itself, the no-fire
// word read once a volley.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/common_attack_tasks.h"
#include "generated/module/composites/g2c_sub_tasks.h"
#include "generated/module/enemies/body_layout.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// ---- the arc ----------------------------------------------------------------------

G2CArc G2CArcVolleyPoints(gp<G2CWorkArea> area, int32_t d, int32_t w) {
  constexpr int32_t kBehind = 256;         // half a turn, from which the swing turns the base heading
  constexpr int32_t kWidestSwing = 63;     // a larger swing draws the widest arc
  constexpr int32_t kPivotOut = 0x480000;  // 72 pixels out to the side
  constexpr int32_t kPivotUp = 0x100000;   // 16 pixels up
  constexpr int32_t kOuterTurn = 40;       // the outer muzzles' headings either side of the base
  constexpr int32_t kSwingWordBase = 16;   // the published swing: 16 to 31

  const int32_t b = G2CHeading(SubWrap(-kBehind, MulWrap(d, w)));
  // |w|, at most the widest swing.
  const int32_t a = w < -kWidestSwing || w > kWidestSwing ? kWidestSwing : w < 0 ? -w : w;
  // Both directions publish the swing in the same word.
  area->stream_swing() = a / 4 + kSwingWordBase;

  const int32_t px = AddWrap(area->attack_origin()[0].get(), MulWrap(d, kPivotOut));
  const int32_t py = SubWrap(area->attack_origin()[1].get(), kPivotUp);
  const int32_t turn = MulWrap(kOuterTurn, d);
  G2CArc arc{};
  arc.muzzles[0] = {AddWrap(px, MulWrap(d, FromPixels(38 * a / 63 - 26))), AddWrap(py, FromPixels(1)),
                    G2CHeading(AddWrap(b, turn))};
  arc.muzzles[1] = {AddWrap(px, MulWrap(d, FromPixels(36 * a / 63))), AddWrap(py, FromPixels(3 * a / 63)), b};
  arc.muzzles[2] = {AddWrap(px, MulWrap(d, FromPixels(29 * a / 63 + 24))), AddWrap(py, FromPixels(20 * a / 63 + 4)),
                    G2CHeading(SubWrap(b, turn))};
  return arc;
}

void StepG2CArcSeries(G2CSchedule& n, G2CArcWords& a, be<int32_t>& direction, int32_t step, int32_t start,
                      int32_t most) {
  const bool second_half = n.steps_left.get() <= n.steps.get() / 2;
  a.swing = second_half ? AddWrap(a.swing.get(), step) : SubWrap(a.swing.get(), step);
  if (CountStep(n)) return;

  n.steps_left = 0;
  a.quarters = 0;
  direction = SubWrap(0, direction.get());
  n.steps = std::min(AddWrap(n.steps.get(), a.growth.get()), most);
  a.swing = start;
}

// ---- the volleys ------------------------------------------------------------------

namespace {
namespace g2c_arc_volleys {

constexpr int32_t kArcKind = 18;
constexpr int32_t kStartSwing = 64;
constexpr int32_t kSwingStep = 4;
constexpr int32_t kUncapped = std::numeric_limits<int32_t>::max();
// The plain volley's interval grows this much while the byte is clear, the
// side volley's this much.
constexpr int32_t kThinIntervalPlain = 20, kThinIntervalSide = 10;
// The side volley's slower bullets while the byte is clear. The base
// volley's own steps take 15 from the speed then, besides halving the fan
// and doubling its spacing; the common build's list of how the base version
// differs from its own names the halved fan, the doubled spacing and the
// longer reload but not the slower speed. The base version's own steps are
// the account of this routine, so the slowdown stays.
constexpr int32_t kThinSlowdown = 15;
// The side volley fires on every fourth volley of a series.
constexpr int32_t kSideEvery = 4;

int32_t DirectionOf(gp<be<int32_t>> p) { return p[1].get() != 0 ? 1 : -1; }

void FireArcBullet(GuestContext& c, gp<ObjectRecord> owner, const G2CArcMuzzle& m, int32_t kind, int32_t speed,
                   int32_t ways, int32_t spacing) {
  FireSubTaskFan(c, owner, {kind, m.x, m.y, speed, m.heading, ways, spacing, 0});
}

// Every library stores the same words; the common build runs its own
// sweeping volley worker at the arc volley's symbol.
uint32_t G2CArcVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> p) {
  return StartQuietSubTask<G2CArcVolleyBlock>(c, owner, manager, handle, sym::G2CArcVolley, [&](G2CArcVolleyBlock& b) {
    b.kept_0 = p[0].get();
    StartG2CSchedule(b.counters, {.wait = 0, .pause = 0, .step_countdown = 4, .step_interval = 14, .steps = 32});
    StartG2CArc(b.arc, {.growth = 0, .swing = kStartSwing, .kind = kArcKind, .speed = -24});
    b.ways = 3;
    b.spacing = 32;
    b.direction = DirectionOf(p);
  });
}

uint32_t G2CArcVolley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CArcVolleyBlock>(run, [&](gp<G2CArcVolleyBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    if (SubTaskWaits(n, [&] { ArmG2CSeries(n); })) return 1;
    const bool players = PlayerStateSet(c);
    const int32_t interval = n.step_interval;
    if (!SubTaskStepDue(n, players ? interval : AddWrap(interval, kThinIntervalPlain))) return 1;

    const G2CArc arc = G2CArcVolleyPoints(G2CWorkAreaOf(owner.address()), b->direction, b->arc.swing);
    // Once a volley has gone while the byte was clear its fans stay single
    // bullets for the rest of the task.
    if (!players) b->ways = 0;
    const int32_t speed = G2CArcSpeed(b->arc);
    for (const G2CArcMuzzle& m : arc.muzzles) FireArcBullet(c, owner, m, b->arc.kind, speed, b->ways, b->spacing);

    StepG2CArcSeries(n, b->arc, b->direction, kSwingStep, kStartSwing, kUncapped);
    return 1;
  });
}

uint32_t G2CArcSideVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> p) {
  return StartQuietSubTask<G2CArcSideVolleyBlock>(
      c, owner, manager, handle, sym::G2CArcSideVolley, [&](G2CArcSideVolleyBlock& b) {
        StartG2CSchedule(b.counters, {.wait = 0, .pause = 0, .step_countdown = 4, .step_interval = 4, .steps = 32});
        StartG2CArc(b.arc, {.growth = 0, .swing = kStartSwing, .kind = kArcKind, .speed = 0});
        b.ways = 2;
        b.spacing = 20;
        b.unused_60[0] = 4;
        b.unused_60[1] = 20;
        b.unused_60[2] = -2;
        b.side = p[1].get();
        b.direction = DirectionOf(p);
      });
}

// The side volley's interval: longer while the byte is clear, unless the
// attack mode asks for the quicker pace of mode 1 or 2.
// The common build never reads the byte, and its first character's library
// keeps the attack mode one word later.
template <bool Common>
int32_t SideVolleyInterval(GuestContext& c, gp<G2CWorkArea> area, int32_t interval) {
  const bool late = Common && Build().unit_2b_late_tempo_word;
  // There the word shares its place with the first stage-end word.
  const uint32_t mode = late ? static_cast<uint32_t>(area->stage_end[0].get()) : area->attack_mode.get();
  switch (mode) {
    case 1:
      return interval / 2;
    case 2:
      return interval / 4;
    default:
      return Common || PlayerStateSet(c) ? interval : AddWrap(interval, kThinIntervalSide);
  }
}

template <bool Common>
uint32_t ArcSideVolley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CArcSideVolleyBlock>(run, [&](gp<G2CArcSideVolleyBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    if (SubTaskWaits(n, [&] { ArmG2CSeries(n); })) return 1;
    const gp<G2CWorkArea> area = G2CWorkAreaOf(owner.address());
    if (!SubTaskStepDue(n, SideVolleyInterval<Common>(c, area, n.step_interval))) return 1;

    // The arc swings, and publishes its swing, at every volley.
    const int32_t fired = SubWrap(n.steps.get(), n.steps_left.get());
    const G2CArc arc = G2CArcVolleyPoints(area, b->direction, b->arc.swing);
    if constexpr (Common) {
      if ((fired & (kSideEvery - 1)) == 0 && !PoolNoFire(c)) {
        const int32_t speed = G2CArcSpeed(b->arc);
        const auto fire = [&](const G2CArcMuzzle& m) {
          InlinePoolShot(c, owner.address(), {b->arc.kind & 0xFF, m.x, m.y, speed, m.heading}, b->ways, b->spacing);
        };
        const bool third = b->side.get() != 0;
        if (!third) fire(arc.muzzles[0]);
        fire(arc.muzzles[1]);
        if (third) fire(arc.muzzles[2]);
      }
    } else if ((fired & (kSideEvery - 1)) == 0) {
      const bool players = PlayerStateSet(c);
      const int32_t speed = G2CArcSpeed(b->arc);
      const int32_t kind = b->arc.kind, ways = b->ways, spacing = b->spacing;
      const auto fire = [&](const G2CArcMuzzle& m) {
        if (players) {
          FireArcBullet(c, owner, m, kind, speed, ways, spacing);
        } else {
          FireArcBullet(c, owner, m, kind, SubWrap(speed, kThinSlowdown), ways / 2, MulWrap(2, spacing));
        }
      };
      const bool third = b->side.get() != 0;
      if (!third) fire(arc.muzzles[0]);
      fire(arc.muzzles[1]);
      if (third) fire(arc.muzzles[2]);
    }

    StepG2CArcSeries(n, b->arc, b->direction, kSwingStep, kStartSwing, kUncapped);
    return 1;
  });
}

}  // namespace g2c_arc_volleys
}  // namespace

XRT_GUEST_ROUTINE(sym::G2CArcVolleyStarter, g2c_arc_volleys::G2CArcVolleyStarter);
ORVANE_ROUTINE_VERSIONS(sym::G2CArcVolley, &BuildDescriptor::common_attack_tasks,
                        &g2c_arc_volleys::G2CArcVolley, &SweepVolleyTaskA);
XRT_GUEST_ROUTINE(sym::G2CArcSideVolleyStarter, g2c_arc_volleys::G2CArcSideVolleyStarter);
ORVANE_ROUTINE_VERSIONS(sym::G2CArcSideVolley, &BuildDescriptor::unit_2b_arm_columns,
                        &g2c_arc_volleys::ArcSideVolley<false>, &g2c_arc_volleys::ArcSideVolley<true>);

}  // namespace orvane::module
