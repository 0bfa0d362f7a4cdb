// The seven-part-slot unit's muzzle salvos (sprays, volleys and the debris
// of each volley) and its curve move.
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/tasks/part_slot_tasks.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// Fires muzzle salvos for a unit and steers it along a curve. A starter fills a PartSlotTaskBlock,
// and its worker steps through states: PartSlotShotDue paces the shots, Spray or Volley fires,
// then PhaseOver counts the shot and NextSalvoPhase sets up a following row. The phase also picks
// the spray table row or the muzzle, so it must be read before PhaseOver moves it on.
// SpraySalvoWorker ends by starting the volley chain, while the curve move has a block of its own.
constexpr uint32_t kDebrisRows = 5;
constexpr int32_t kDebrisLevel = 112;
constexpr uint32_t kVolleyKind = 11;
constexpr uint32_t kVolleyValue = 4;
constexpr int32_t kVolleyLevel = 80;
constexpr int32_t kSprayLevel = 112;
constexpr int32_t kShotDelay = 2;
constexpr int32_t kShotSpeed = 72;
constexpr uint32_t kLastMuzzle = 20;

// The salvo states.
enum : int32_t { kSalvoStart = 0, kSalvoSprays = 1, kSalvoFirstRow = 10, kSalvoSecondRow = 20 };

// Reads point[0] and point[1] as x and y. The Creation words are shared by the spawn calls: number
// is written once, but position and kind are set again before each spawn, so a spawn added here
// must set them too.
void DebrisBurst(GuestContext& c, gp<be<int32_t>> point, int32_t heading, int32_t depth, uint32_t link) {
  CreationWords& spawn = Creation(c);
  spawn.number = static_cast<uint32_t>(depth);
  const gp<DebrisEntry> rows = c.Data<DebrisEntry>(sym::DebrisTable);
  for (uint32_t i = 0; i < kDebrisRows; ++i) {
    const DebrisEntry& e = rows[i];
    const int32_t x = AddWrap(point[0], e.offset_x.get());
    const int32_t y = AddWrap(point[1], e.offset_y.get());
    spawn.x = x;
    spawn.y = y;
    spawn.kind = e.kind;
    const gp<DelayedEffectRecord> piece(c.Call<uint32_t>(sym::SpawnDelayedEffect, e.kind.get(), depth));
    // Drawn even when no piece was spawned, so the number of draws per row does not hang on the
    // spawn.
    const int32_t r = static_cast<int32_t>(RandomInt(c, 16));
    // Rows fan out by 8 per direction step: heading 100, direction 2 and a draw of 5 give 100 + 8
    // * 3 + 5 = 129. A direction of -1 adds nothing.
    const int32_t h = AddWrap(AddWrap(heading, MulWrap(8, AddWrap(e.direction, 1))), r);
    if (piece) {
      const int32_t speed = MulWrap(e.speed, 4);
      piece->speed1 = speed;
      piece->angle1 = static_cast<uint32_t>(h);
      SetDelayedEffectVelocity(c, piece->vx1, piece->vy1, speed, static_cast<uint32_t>(h));
      piece->anchor = static_cast<int32_t>(link);
      piece->alpha = kDebrisLevel;
      piece->start_delay = e.look.get();
    }
    for (int32_t k = 0; k < e.particle_count.get(); ++k) {
      spawn.x = x;
      spawn.y = y;
      spawn.kind = e.particle_kind;
      c.Call<uint32_t>(sym::SpawnPooledEffect, e.particle_kind.get(), depth);
    }
  }
}

void DebrisBurstEntry(GuestContext& c, uint32_t point, int32_t heading, int32_t depth, uint32_t link) {
  DebrisBurst(c, gp<be<int32_t>>(point), heading, depth, link);
}

int32_t DoubledShotSpeed(GuestContext& c) { return MulWrap(static_cast<int32_t>(RandomInt(c, 16)) + kShotSpeed, 2); }

// A spray of two debris objects from muzzle `m` along heading h: the first
// always aimed at the unit's hitter, the second where `aim_second` says.
void Spray(GuestContext& c, gp<ObjectRecord> owner, const MuzzleRecord& m, const DebrisEntry& e, int32_t h,
           int32_t depth, bool aim_second) {
  const gp<PartSlotUnitWork> w = PartSlotUnitOf(owner);
  const int32_t d = AddWrap(depth, 1);
  const gp<DebrisRecord> first = SpawnDebrisAt<DebrisRecord>(c, e.kind, d, m.x, m.y);
  c.Call<uint32_t>(sym::SetVelocityFromAngle, first, DoubledShotSpeed(c), h);
  AimPartSlotDebris(c, owner, first, BodyLink(w));
  const gp<DebrisRecord> second = SpawnDebrisAt<DebrisRecord>(c, e.kind, d, m.x, m.y);
  if (second) {
    second->look = kShotDelay;
    second->value = e.value.get() & 0xFFFF;
  }
  // Speed and heading are drawn in separate statements because C++ leaves the evaluation order of
  // arguments open, and inside one call the two draws could swap. The minus 16 lets the heading
  // fall to either side of h.
  const int32_t speed = DoubledShotSpeed(c);
  const int32_t heading = AddWrap(h, static_cast<int32_t>(RandomInt(c, 32)) - 16);
  c.Call<uint32_t>(sym::SetVelocityFromAngle, second, speed, heading);
  if (second) second->alpha = kSprayLevel;
  if (aim_second) AimPartSlotDebris(c, owner, second, BodyLink(w));
  ThrowTurnedParticles(c, m.x, m.y, d, h);
}

// A volley from muzzle `index`: its debris burst, one shot and the
// particles.
void Volley(GuestContext& c, gp<ObjectRecord> owner, uint32_t index, gp<PartSlotTaskBlock> b) {
  const gp<PartSlotUnitWork> w = PartSlotUnitOf(owner);
  MuzzleRecord& m = w->muzzles[index];
  const int32_t x = m.x, y = m.y, a = m.angle;
  m.fired = 1;
  // Passes the address of the muzzle record itself, so the record must open with x and then y, as
  // DebrisBurst reads them.
  DebrisBurst(c, gp<be<int32_t>>(w.address() + offsetof(PartSlotUnitWork, muzzles) + sizeof(MuzzleRecord) * index), a,
              b->depth, b->copy);
  const int32_t d = AddWrap(b->depth, 1);
  const gp<DebrisRecord> shot = SpawnDebrisAt<DebrisRecord>(c, kVolleyKind, d, x, y);
  if (shot) {
    shot->value = kVolleyValue;
    shot->look = kShotDelay;
  }
  const int32_t speed = DoubledShotSpeed(c);
  const int32_t heading = AddWrap(a, static_cast<int32_t>(RandomInt(c, 32)) - 16);
  c.Call<uint32_t>(sym::SetVelocityFromAngle, shot, speed, heading);
  if (shot) shot->alpha = kVolleyLevel;
  AimPartSlotDebris(c, owner, shot, BodyLink(w));
  ThrowTurnedParticles(c, x, y, d, a);
}

const DebrisEntry& SprayEntry(const GuestContext& c, int32_t k) { return c.Data<DebrisEntry>(sym::SprayTable)[k]; }

// Ends a phase of `shots` shots: true when the phase is over.
bool PhaseOver(gp<PartSlotTaskBlock> b, int32_t shots) {
  // For a row of three shots, phase goes to 1 and 2 with false returned; at 3 it drops back to 0,
  // so the next row starts from its first muzzle.
  b->phase = AddWrap(b->phase, 1);
  if (b->phase.get() < shots) return false;
  b->phase = 0;
  return true;
}

// Moves a salvo on to a row of volleys `period` + 1 frames apart, the first
// on the next frame.
void NextSalvoPhase(gp<PartSlotTaskBlock> b, int32_t state, int32_t period) {
  b->countdown = 0;
  b->period = period;
  b->state = state;
}

// One volley of a row, with one of the two volley sounds.
void RowVolley(GuestContext& c, gp<ObjectRecord> owner, gp<PartSlotTaskBlock> b, uint32_t first_muzzle) {
  if (RandomInt(c, 1) == 0) {
    PushPartSlotSound(c, 91, 60, 33);
  } else {
    PushPartSlotSound(c, 93, 40, 32);
  }
  // Muzzles count downwards: from 19 with phases 0 to 6 come muzzles 19 to 13, and from 12 with
  // phases 0 to 7 come 12 to 5.
  Volley(c, owner, first_muzzle - static_cast<uint32_t>(b->phase.get()), b);
}

// Indexed by SalvoStarter's kChain, so the order must match the starter registrations at the end.
constexpr CodeSymbol kSalvoWorkers[] = {sym::MuzzleSalvoWorker, sym::SpraySalvoWorker, sym::MuzzleVolleyWorker};

// Leaves phase, countdown and period to the worker's start state. The depth and copy are taken
// once, so a whole salvo keeps the values from its start.
template <uint32_t kChain>
uint32_t SalvoStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return StartWorker<PartSlotTaskBlock>(TaskRun(c, owner.address(), manager, handle), kSalvoWorkers[kChain],
                                        [&](gp<PartSlotTaskBlock> b) {
                                          b->state = 0;
                                          b->depth = PartSlotTaskDepth(owner);
                                          b->copy = PartSlotUnitOf(owner)->burst_copy.get();
                                          PushPartSlotSound(c, 94, 60, 33);
                                        });
}

// Ten sprays from muzzle 20, then volleys from 19 down to 13, then from 12 down to 5, with shots
// 5, 6 and 9 frames apart.
uint32_t MuzzleSalvoWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<PartSlotTaskBlock>(run, [&](gp<PartSlotTaskBlock> b) -> uint32_t {
    const gp<PartSlotUnitWork> w = PartSlotUnitOf(owner);
    switch (b->state.get()) {
      case kSalvoStart:
        w->muzzles[kLastMuzzle].fired = 1;
        b->phase = 0;
        NextSalvoPhase(b, kSalvoSprays, 4);
        // Falls through so that the shot test already runs on the set-up frame; a return here
        // would delay the salvo by a frame.
        [[fallthrough]];
      case kSalvoSprays: {
        if (!PartSlotShotDue(b)) return 1;
        const MuzzleRecord& m = w->muzzles[kLastMuzzle];
        const int32_t h = AddWrap(m.angle, static_cast<int32_t>(RandomInt(c, 32)) - 16);
        Spray(c, owner, m, SprayEntry(c, b->phase), h, b->depth, false);
        if (PhaseOver(b, 10)) NextSalvoPhase(b, kSalvoFirstRow, 5);
        return 1;
      }
      case kSalvoFirstRow:
        if (!PartSlotShotDue(b)) return 1;
        RowVolley(c, owner, b, 19);
        if (PhaseOver(b, 7)) NextSalvoPhase(b, kSalvoSecondRow, 8);
        return 1;
      case kSalvoSecondRow:
        if (!PartSlotShotDue(b)) return 1;
        RowVolley(c, owner, b, 12);
        return PhaseOver(b, 8) ? run.End() : 1;
      default:
        return 1;
    }
  });
}

uint32_t SpraySalvoWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<PartSlotTaskBlock>(run, [&](gp<PartSlotTaskBlock> b) -> uint32_t {
    const gp<PartSlotUnitWork> w = PartSlotUnitOf(owner);
    if (b->state.get() == kSalvoStart) {
      w->muzzles[0].fired = 1;
      b->phase = 0;
      NextSalvoPhase(b, kSalvoSprays, 2);
    } else if (b->state.get() != kSalvoSprays) {
      return 1;
    }
    if (!PartSlotShotDue(b)) return 1;
    // Unlike MuzzleSalvoWorker, this ignores the muzzle's angle: 240 plus a draw of 16 gives 256,
    // half a turn.
    const int32_t h = static_cast<int32_t>(RandomInt(c, 32)) + 240;
    Spray(c, owner, w->muzzles[0], SprayEntry(c, b->phase), h, b->depth, true);
    if (!PhaseOver(b, 10)) return 1;
    // The volleys run as a new task in the same manager; its starter plays the opening sound again
    // and takes depth and copy anew.
    c.Call<uint32_t>(sym::StartTask20, manager, c.Address(sym::MuzzleVolleyStarter), 0u);
    return run.End();
  });
}

// Uses kSalvoSprays merely as its running state: what it fires are three volleys, from muzzles 3,
// 2 and 1.
uint32_t MuzzleVolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<PartSlotTaskBlock>(run, [&](gp<PartSlotTaskBlock> b) -> uint32_t {
    if (b->state.get() == kSalvoStart) {
      b->phase = 0;
      NextSalvoPhase(b, kSalvoSprays, 5);
    } else if (b->state.get() != kSalvoSprays) {
      return 1;
    }
    if (!PartSlotShotDue(b)) return 1;
    Volley(c, owner, 3 - static_cast<uint32_t>(b->phase.get()), b);
    return PhaseOver(b, 3) ? run.End() : 1;
  });
}

// ---- the curve move --------------------------------------------------------

struct CurveMoveBlock {
  // Must be 0, with the points filled in, before the first run; the worker sets up t and advance
  // itself.
  be<int32_t> state;
  be<int32_t> points[8];  // P0 to P3 as (x, y), whole pixels
  uint8_t unused_36[4];
  be<int32_t> t;         // 0 to 128
  be<uint32_t> advance;  // the unit reached the last curve point
};
XRT_CHECK_OFFSET(CurveMoveBlock, t, 40);
XRT_CHECK_SIZE(CurveMoveBlock, 48);

constexpr int32_t kCurveEnd = 128;
constexpr uint32_t kCurveBias = 128;     // keeps the x sum positive for the unsigned shift
constexpr int32_t kCurveNear = 0x80000;  // 8 pixels

// The unit chases a point on a cubic Bezier curve that waits for it: after the first step, t grows
// by curve_step just on runs that follow one where the unit came within 8 pixels. A curve_step of
// 0 would leave t at 0 and the task running forever.
uint32_t CurveMoveWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<CurveMoveBlock>(run, [&](gp<CurveMoveBlock> b) -> uint32_t {
    const gp<PartSlotUnitWork> w = PartSlotUnitOf(owner);
    if (b->state.get() == 0) {
      b->t = 0;
      // Lets t take its first step at once, so the first point aimed at lies at curve_step, not at
      // P0.
      b->advance = 1;
      b->state = 1;
    } else if (b->state.get() != 1) {
      return 1;
    }
    if (b->advance.get() != 0) {
      const int32_t t = AddWrap(b->t, w->curve_step);
      // With t at 120 and a step of 10, 130 is cut to 128; past 128 the unsigned s below would
      // wrap.
      b->t = t > kCurveEnd - 1 ? kCurveEnd : t;
    }
    b->advance = 0;

    const uint32_t t = static_cast<uint32_t>(b->t.get());
    const uint32_t s = static_cast<uint32_t>(kCurveEnd) - t;
    // Cubic Bernstein weights that add up to 128 cubed, or 2^21: at t = 64 they are 262144,
    // 786432, 786432 and 262144. Whole pixels times 2^21, shifted right by 5, come out as 16.16
    // fixed point.
    const uint32_t weights[4] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
    uint32_t sx = 0, sy = 0;
    for (uint32_t i = 0; i < 4; ++i) {
      sx += (static_cast<uint32_t>(b->points[2 * i].get()) + kCurveBias) * weights[i];
      sy += static_cast<uint32_t>(b->points[2 * i + 1].get()) * weights[i];
    }
    // With all four points at x = -20 the sum is 108 * 2^21; the shift gives 108.0, and taking off
    // 128.0 gives -20.0. No bias is added to y, so its points must not be negative.
    const int32_t x = static_cast<int32_t>((sx >> 5) - (kCurveBias << 16));
    const int32_t y = static_cast<int32_t>(sy >> 5);

    const uint32_t h = AngleStep(c, x, y, w->x, w->y) & kAngleMask;
    w->x = AddWrap(w->x, MulWrap(w->move_speed, Sine(c, h)));
    w->y = AddWrap(w->y, MulWrap(w->move_speed, Sine(c, h + 128)));
    if (EstimatedDistance(x, y, w->x, w->y) <= kCurveNear) b->advance = 1;
    // The end does not wait for arrival: the run that brings t to 128 makes one last move, aimed
    // at P3, and stops.
    if (b->t.get() > kCurveEnd - 1) return run.End();
    return 1;
  });
}

}  // namespace

XRT_GUEST_ROUTINE(sym::MuzzleSalvoStarter, SalvoStarter<0>);
XRT_GUEST_ROUTINE(sym::SpraySalvoStarter, SalvoStarter<1>);
XRT_GUEST_ROUTINE(sym::MuzzleVolleyStarter, SalvoStarter<2>);
XRT_GUEST_ROUTINE(sym::MuzzleSalvoWorker, MuzzleSalvoWorker);
XRT_GUEST_ROUTINE(sym::SpraySalvoWorker, SpraySalvoWorker);
XRT_GUEST_ROUTINE(sym::MuzzleVolleyWorker, MuzzleVolleyWorker);
XRT_GUEST_ROUTINE(sym::DebrisBurst, DebrisBurstEntry);
XRT_GUEST_ROUTINE(sym::CurveMoveWorker, CurveMoveWorker);

}  // namespace orvane::module
