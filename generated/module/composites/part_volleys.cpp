// The part volleys: one part of a composite enemy takes up a new spot
// beside the body again and again and fires three volleys from it (centre,
// left, right) while it turns toward the target player. Three pairs share
// the cycle and differ in their shots and in what changes from volley to
// volley and cycle to cycle. The common build's libraries run pair C's
// worker with their own shots: the unit's alternation flag picks the fan,
// the bullets are taken from the pool unless fire is held, and the
// alternate fan slows by 2 a volley. Their pair B (the roaming part's
// barrage) takes its bullets from the pool too, with the values the base
// worker takes while the player-state byte is set, and brings its bullets'
// word down to 24 at the end of each cycle.
#include <algorithm>
#include <cstddef>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"

#include "generated/module/composites/composite_part_entry.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace part_volleys {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct VolleyBlock {
  be<int32_t> part;                          // +0
  be<int32_t> delay;                         // +4: before the move order
  be<int32_t> state;                         // +8
  be<int32_t> offset_x, offset_y;            // +12, +16: of the spot from the body point
  be<int32_t> jitter_x, jitter_y;            // +20, +24
  be<int32_t> volley_countdown;              // +28
  be<int32_t> volley_interval;               // +32
  be<int32_t> shot_countdown, shot_interval;  // +36, +40
  be<int32_t> shots_left;                    // +44: 0 between volleys
  be<int32_t> shots;                         // +48: of a volley
  uint8_t unused_52[8];
  be<int32_t> volleys_left;  // +60: 3 centre, 2 left, 1 right
  uint8_t unused_64[12];
  be<int32_t> kind;  // +76
  be<int32_t> term;  // +80: the bullets' word +12 before the shot's own change
  uint8_t unused_84[12];
  be<int32_t> spread;      // +96: the alternate shots' word +18, less its base
  be<int32_t> correction;  // +100: taken off the alternate shots' word +12
};
XRT_CHECK_OFFSET(VolleyBlock, volley_countdown, 28);
XRT_CHECK_OFFSET(VolleyBlock, shots, 48);
XRT_CHECK_OFFSET(VolleyBlock, volleys_left, 60);
XRT_CHECK_OFFSET(VolleyBlock, kind, 76);
XRT_CHECK_OFFSET(VolleyBlock, spread, 96);
XRT_CHECK_SIZE(VolleyBlock, 104);

enum VolleyState : int32_t { kPosition = 0, kTravel = 1, kFire = 2 };

constexpr int32_t kVolleyKind = 52;
constexpr int32_t kSpotStep = 0x80000;  // 8.0
constexpr int32_t kMuzzle = 512;
constexpr int32_t kMuzzleDrop = 0x80000;  // 8.0
constexpr int32_t kArrived = 4;
constexpr uint32_t kTurn = 2;

enum class Member { kA, kB, kC, kCommonB, kCommonC, kVostikGunnerB };

// The roaming gunner frames of the common build: pair C's worker, and in
// the fourth character's libraries also the worker its own barrage starter
// switches to, the same frame with narrower fans.
bool CommonGunner(Member m) { return m == Member::kCommonC || m == Member::kVostikGunnerB; }

// That second gunner's shapes: three ways 32 apart, one bullet a line, with
// the flag clear; the way base and three more, 8 apart, with it set.
constexpr RoamingGunnerShapes kVostikGunnerBShapes = {3, 32, 1, 0, 3, 8};

// One shot: its muzzle point and heading.
struct VolleyShot {
  PartPoint at;
  int32_t direction;
};

void FireVolleyShot(GuestContext& c, gp<ObjectRecord> owner, Member member, const VolleyBlock& b,
                    const VolleyShot& s) {
  const uint32_t o = owner.address();
  const bool alternate = CompositePartAreaOf(owner)->alternate.get() != 0;
  switch (member) {
    case Member::kC:
      if (PlayerStateSet(c)) {
        c.Call(sym::FireEnemyBulletVariant6, o, b.kind.get(), s.at.x, s.at.y, SubWrap(b.term.get(), 4), s.direction,
               17, 14, 2, 6, 0);
      } else {
        c.Call(sym::FireEnemyBullet, o, b.kind.get(), s.at.x, s.at.y, SubWrap(b.term.get(), 4), s.direction, 7, 48,
               0);
      }
      return;
    case Member::kA:
      if (alternate) {
        c.Call(sym::FireEnemyBullet, o, b.kind.get(), s.at.x, s.at.y,
               SubWrap(SubWrap(b.term.get(), b.correction.get()), 10), s.direction, AddWrap(b.spread.get(), 3), 8, 0);
      } else {
        c.Call(sym::FireEnemyBullet, o, b.kind.get(), s.at.x, s.at.y, SubWrap(b.term.get(), 4), s.direction, 3, 40,
               0);
      }
      return;
    case Member::kCommonC:
    case Member::kVostikGunnerB: {
      // The no-fire word holds the shot back; the volley still counts.
      if (PoolNoFire(c)) return;
      const RoamingGunnerShapes& shape =
          member == Member::kVostikGunnerB ? kVostikGunnerBShapes : Build().roaming_gunner_shapes;
      if (!alternate) {
        TakeOwnedPoolShot(c, o, {b.kind.get(), s.at.x, s.at.y, SubWrap(b.term.get(), 4), s.direction},
                          [&](gp<BulletRequest> r) {
                            r->state = 2;
                            r->fan_count = static_cast<uint16_t>(shape.clear_ways);
                            r->fan_spacing = static_cast<uint16_t>(shape.clear_spacing);
                            r->speed_steps = static_cast<uint16_t>(shape.clear_per_line);
                            r->speed_increment = shape.clear_speed_step;
                          });
      } else {
        const int32_t speed = SubWrap(SubWrap(b.term.get(), b.correction.get()), 10);
        TakeOwnedPoolShot(c, o, {b.kind.get(), s.at.x, s.at.y, speed, s.direction},
                          CarryWords(AddWrap(b.spread.get(), shape.set_extra_ways), shape.set_spacing));
      }
      return;
    }
    case Member::kCommonB:
      // The no-fire word holds the shot back; the volley still counts.
      if (PoolNoFire(c)) return;
      if (!alternate) {
        TakeOwnedPoolShot(c, o, {b.kind.get(), s.at.x, s.at.y, AddWrap(b.term.get(), 4), s.direction});
      } else {
        const int32_t speed = SubWrap(SubWrap(b.term.get(), b.correction.get()), 8);
        TakeOwnedPoolShot(c, o, {b.kind.get(), s.at.x, s.at.y, speed, s.direction},
                          CarryWords(AddWrap(b.spread.get(), 1), 28));
      }
      return;
    case Member::kB:
      if (alternate) {
        c.Call(sym::FireEnemyBullet, o, b.kind.get(), s.at.x, s.at.y,
               SubWrap(SubWrap(b.term.get(), b.correction.get()), 8), s.direction, AddWrap(b.spread.get(), 1),
               PartTaskPlayerStateSet(c) ? 28 : 56, 0);
      } else {
        c.Call(sym::FireEnemyBulletChecked, o, b.kind.get(), s.at.x, s.at.y, AddWrap(b.term.get(), 4), s.direction,
               0);
      }
      return;
  }
}

// Worker B closes each volley with one shot out to the side from its last
// muzzle point, when the nearer player is low enough on the screen (the
// common build's worker tests the first word the query gives, and takes
// the shot from the pool with the set byte's words).
void ClosingShot(GuestContext& c, gp<ObjectRecord> owner, Member member, const VolleyBlock& b,
                 const VolleyShot& last) {
  constexpr int32_t kLowestTargetY = 0x980000;  // 152.0
  const bool common = member == Member::kCommonB;
  xrt::kit::StackFrame frame(c.ctx, c.base, 8);
  const gp<be<int32_t>> target = frame.Alloc<be<int32_t>>(2);
  const uint32_t body = owner->work_address.get() + offsetof(CompositePartArea, body_x);
  const uint32_t found = c.Call<uint32_t>(sym::GetNearestPlayerPosition, owner.address(), body, target.address(),
                                          target.address() + 4);
  if (found == 0 || target[common ? 0 : 1].get() < kLowestTargetY) return;
  const int32_t side = b.part.get() == 0 ? 120 : 344;
  const int32_t direction = AddWrap(static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 48u)), side);
  if (common) {
    if (PoolNoFire(c)) return;
    TakeOwnedPoolShot(c, owner.address(), {b.kind.get(), last.at.x, last.at.y, AddWrap(b.term.get(), 40), direction},
                      CarryWords(13, 8));
    return;
  }
  const bool set = PartTaskPlayerStateSet(c);
  c.Call(sym::FireEnemyBullet, owner.address(), b.kind.get(), last.at.x, last.at.y,
         AddWrap(b.term.get(), set ? 40 : 8), direction, set ? 13 : 6, set ? 8 : 16, 0);
}

uint32_t VolleyFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, VolleyBlock& b, Member member) {
  // The common build's gunner keeps to the parts the work area holds: a
  // part number from the task's parameters beyond them leaves the frame
  // idle.
  const uint32_t part = static_cast<uint32_t>(b.part.get());
  if (CommonGunner(member) && part >= CompositePartArea::kParts) return 1;
  const gp<CompositePartArea> area = CompositePartAreaOf(owner);
  CompositePartEntry& p = *CompositePartOf(owner, b.part.get());

  // The part turns toward the target player: C in every frame, A and B only
  // while no volley is under way.
  if (member == Member::kC || CommonGunner(member) || b.shots_left.get() == 0) {
    const uint32_t aim = SubTaskAim(c, owner, p.x.get(), p.y.get());
    p.direction = static_cast<uint32_t>(TurnSubTaskAngle(c, aim, static_cast<int32_t>(p.direction.get()), kTurn));
    p.steered = 1;
  }

  switch (b.state.get()) {
    case kPosition: {
      if (CountingDown(b.delay)) return 1;
      const int32_t jx = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 8u));
      b.jitter_x = MulWrap(SubWrap(jx, 4), kSpotStep);
      const int32_t jy = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 6u));
      b.jitter_y = MulWrap(SubWrap(jy, 3), kSpotStep);
      // The move order goes to the part record's own words (+44 speed, +48
      // mode 0, +52/+56 target, +64 pacing), which for part 0 are work
      // +144 to +164; the part's mover reads them there for every part.
      p.target_x = AddWrap(AddWrap(area->body_x.get(), b.offset_x.get()), b.jitter_x.get());
      p.target_y = AddWrap(AddWrap(area->body_y.get(), b.offset_y.get()), b.jitter_y.get());
      p.move_speed = 16;
      p.move_pacing = 4;
      p.mode = 0;
      b.state = kTravel;
      return 1;
    }
    case kTravel:
      if (p.mode.get() == kArrived) {
        b.state = kFire;
        b.delay = 0;
        b.volleys_left = 3;
      }
      return 1;
    case kFire:
      break;
    default:
      return 1;
  }

  if (b.shots_left.get() == 0) {
    if (CountDown(b.volley_countdown)) {
      b.volley_countdown = b.volley_interval.get();
      b.shots_left = b.shots.get();
    }
    return 1;
  }
  if (!CountDown(b.shot_countdown)) return 1;
  b.shot_countdown = b.shot_interval.get();

  const int32_t a = static_cast<int32_t>(p.direction.get());
  int32_t offset = a, direction = a;
  if (b.volleys_left.get() == 2) {
    offset = SubWrap(a, 64);
    direction = SubWrap(a, 12);
  } else if (b.volleys_left.get() == 1) {
    offset = AddWrap(a, 64);
    direction = AddWrap(a, 12);
  }
  const VolleyShot shot{PartMuzzle(c, p.x.get(), p.y.get(), static_cast<uint32_t>(offset), kMuzzle, kMuzzleDrop),
                        direction};
  FireVolleyShot(c, owner, member, b, shot);

  b.shots_left = SubWrap(b.shots_left.get(), 1);
  if (b.shots_left.get() > 0) return 1;
  b.shots_left = 0;
  // The alternate fans slow by 2 a volley; the base library's pair C, which
  // has no alternate fan, leaves the word as it is.
  if (member == Member::kA || CommonGunner(member)) b.correction = AddWrap(b.correction.get(), 2);
  const bool barrage = member == Member::kB || member == Member::kCommonB;
  if (barrage) ClosingShot(c, owner, member, b, shot);
  b.volleys_left = SubWrap(b.volleys_left.get(), 1);
  if (b.volleys_left.get() > 0) return 1;

  // The cycle is over: the part is let go, and the next frame orders the
  // next move unless the owner has asked the task to stop.
  b.state = kPosition;
  p.steered = 0;
  if (barrage) {
    constexpr int32_t kMostShots = 8, kCommonTermCap = 24;
    if (member == Member::kCommonB) b.term = std::min(b.term.get(), kCommonTermCap);
    b.volley_countdown = 12;
    if (area->alternate.get() == 0) {
      if (b.shots.get() < kMostShots) b.shots = AddWrap(b.shots.get(), 1);
    } else {
      b.spread = AddWrap(b.spread.get(), 1);
    }
  }
  if (SubTaskStopRequested(run)) return run.End();
  return 1;
}

// What every starter writes the same way.
void FillVolley(GuestContext& c, VolleyBlock& b, uint32_t parameters) {
  constexpr int32_t kRightSide = 0x460000, kLeftSide = -0x460000;  // 70.0
  constexpr int32_t kAbove = -0x640000;                           // 100.0
  b.part = PartTaskWord(parameters, 0);
  b.delay = PartTaskDraw(c, 64);
  b.state = kPosition;
  b.offset_x = b.part.get() == 1 ? kRightSide : kLeftSide;
  b.offset_y = kAbove;
  b.volley_countdown = PartTaskDraw(c, 16);
  b.shots_left = 0;
  b.volleys_left = 3;
  b.kind = kVolleyKind;
}

}  // namespace part_volleys
}  // namespace

using namespace part_volleys;

uint32_t PartVolleyStarterC(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t parameters) {
  // The common build's libraries take the set byte's values, and their
  // worker's alternate fan also reads the speed loss +100, which their
  // starter sets to 0, and the way base +96, which the game's starter leaves
  // as the task memory held it: a count of ways from whatever an earlier task
  // wrote there. No start value is given for it; it starts from 0 here.
  const bool common = Build().group6_sub_tasks != Group6SubTaskVersion::kBase;
  return StartPartTask<VolleyBlock>(c, object, manager, handle, sym::PartVolleyWorkerC, false, [&](VolleyBlock& b) {
    const bool set = common || PlayerStateSet(c);
    FillVolley(c, b, parameters);
    b.volley_interval = set ? 4 : 8;
    b.shot_countdown = 2;
    b.shot_interval = 2;
    b.shots = 3;
    b.term = set ? 4 : -18;
    if (common) {
      b.spread = 0;
      b.correction = 0;
    }
  });
}
uint32_t PartVolleyWorkerC(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPartTask<VolleyBlock>(c, object, manager, handle,
                                  [](GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, VolleyBlock& b) {
                                    return VolleyFrame(c, owner, run, b, Member::kC);
                                  });
}

uint32_t PartVolleyStarterA(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t parameters) {
  // Zeroed: in the alternate shot set the worker reads the word +18 base,
  // which this starter doesn't set.
  return StartPartTask<VolleyBlock>(c, object, manager, handle, sym::PartVolleyWorkerA, true, [&](VolleyBlock& b) {
    FillVolley(c, b, parameters);
    b.volley_interval = 4;
    b.shot_countdown = 2;
    b.shot_interval = 2;
    b.shots = 3;
    b.term = -2;
    b.correction = 0;
  });
}
uint32_t PartVolleyWorkerA(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPartTask<VolleyBlock>(c, object, manager, handle,
                                  [](GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, VolleyBlock& b) {
                                    return VolleyFrame(c, owner, run, b, Member::kA);
                                  });
}

uint32_t PartVolleyStarterB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t parameters) {
  return StartPartTask<VolleyBlock>(c, object, manager, handle, sym::PartVolleyWorkerB, false, [&](VolleyBlock& b) {
    const bool set = PartTaskPlayerStateSet(c);
    const bool alternate = CompositePartAreaOf(gp<ObjectRecord>(object))->alternate.get() != 0;
    FillVolley(c, b, parameters);
    b.volley_interval = alternate ? (set ? 14 : 56) : (set ? 4 : 16);
    b.shot_countdown = set ? 3 : 15;
    b.shot_interval = set ? 3 : 15;
    b.shots = alternate ? 1 : (set ? 3 : 2);
    // The fourth character's barrage starts its bullets' word at 2.
    b.term = Build().group6_sub_tasks == Group6SubTaskVersion::kVostik ? 2 : 0;
    if (alternate) b.spread = 2;
    b.correction = 0;
  });
}
uint32_t PartVolleyWorkerB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPartTask<VolleyBlock>(c, object, manager, handle,
                                  [](GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, VolleyBlock& b) {
                                    return VolleyFrame(c, owner, run, b, Member::kB);
                                  });
}

XRT_GUEST_ROUTINE(sym::PartVolleyStarterC, PartVolleyStarterC);
uint32_t CommonPartVolleyWorkerC(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPartTask<VolleyBlock>(c, object, manager, handle,
                                  [](GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, VolleyBlock& b) {
                                    return VolleyFrame(c, owner, run, b, Member::kCommonC);
                                  });
}

ORVANE_ROUTINE_VERSIONS(sym::PartVolleyWorkerC, &BuildDescriptor::group6_sub_tasks, &PartVolleyWorkerC,
                        &CommonPartVolleyWorkerC, &CommonPartVolleyWorkerC);
XRT_GUEST_ROUTINE(sym::PartVolleyStarterA, PartVolleyStarterA);
XRT_GUEST_ROUTINE(sym::PartVolleyWorkerA, PartVolleyWorkerA);
ORVANE_ROUTINE_VERSIONS(sym::PartVolleyStarterB, &BuildDescriptor::group6_sub_tasks, &PartVolleyStarterB,
                        &PartVolleyStarterB, &PartVolleyStarterB);
uint32_t CommonPartVolleyWorkerB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPartTask<VolleyBlock>(c, object, manager, handle,
                                  [](GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, VolleyBlock& b) {
                                    return VolleyFrame(c, owner, run, b, Member::kCommonB);
                                  });
}
// The fourth character's barrage starter switches to a roaming gunner of
// its own.
uint32_t VostikPartVolleyWorkerB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunPartTask<VolleyBlock>(c, object, manager, handle,
                                  [](GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, VolleyBlock& b) {
                                    return VolleyFrame(c, owner, run, b, Member::kVostikGunnerB);
                                  });
}
ORVANE_ROUTINE_VERSIONS(sym::PartVolleyWorkerB, &BuildDescriptor::group6_sub_tasks, &PartVolleyWorkerB,
                        &CommonPartVolleyWorkerB, &VostikPartVolleyWorkerB);

}  // namespace orvane::module
