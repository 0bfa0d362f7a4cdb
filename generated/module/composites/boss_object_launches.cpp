// The boss's object-launching patterns: a fan of missiles with an aimed
// bullet at every second launch, a companion object launched once, objects
// launched from the boss's own position at shrinking intervals, and wobbling
// streams of objects and bullets from the centre muzzle. Each ends by itself
// after its launches.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/group56_common_fans.h"
#include "generated/module/composites/boss_patterns.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace boss_object_launches {

constexpr int32_t kStraightUp = 256;
constexpr int32_t kCentreUp = 0x480000;      // 72.0: the wobbling streams' muzzle
constexpr int32_t kMissileUp = 0x2C0000;     // 44.0: the missiles' launch height
constexpr int32_t kMissileShotUp = 0x440000; // 68.0: the missile fan's aimed bullet
constexpr int32_t kInnerLane = 0x140000;     // 20.0 out, for the odd lanes
constexpr int32_t kOuterLane = 0x240000;     // 36.0 out, for the even lanes
constexpr int32_t kLowHalf = 0xF00000;       // 240.0: a target this low turns the missiles sideways
constexpr int32_t kSlowerWhileClear = 10;

constexpr uint32_t kMissileType = 194, kWobbleType = 195, kRepeatedType = 198, kCompanionType = 199;

// ---- the records ------------------------------------------------------------------

struct MissileFanRecord {
  BossPatternHead head;      // +0: the lane word; the frame counts launches
  be<int32_t> word_28;       // 4, not read
  be<int32_t> word_32;       // 3, not read
  be<int32_t> direction;     // +36: of the launches
  be<int32_t> kind;          // +40: of the aimed bullets
  be<int32_t> term;          // +44: 4 more a bullet, up to 24
  be<int32_t> launch_term;   // +48
  be<int32_t> word_52;       // 1, not read
  be<int32_t> word_56;       // 16, not read
  be<int32_t> side;          // +60: +1 or -1
  be<int32_t> word_64;       // 80, not read
};
XRT_CHECK_OFFSET(MissileFanRecord, direction, 36);
XRT_CHECK_OFFSET(MissileFanRecord, side, 60);
XRT_CHECK_SIZE(MissileFanRecord, 68);

struct CompanionLaunchRecord {
  BossPatternHead head;
  be<int32_t> word_28;  // 1, not read
  be<int32_t> word_32;  // 256, not read
  be<int32_t> unset_36[2];
  be<int32_t> word_44;  // cleared as the task ends
  be<int32_t> unset_48[2];
  be<int32_t> word_56;  // 0, not read
};
XRT_CHECK_OFFSET(CompanionLaunchRecord, word_44, 44);
XRT_CHECK_SIZE(CompanionLaunchRecord, 60);

// The repeated launches count with a layout of their own; the second
// pattern's record ends before +52.
struct RepeatedLaunchRecordB {
  be<int32_t> word_0;         // the first pattern's parameter word, not read
  be<int32_t> word_4;         // 0, not read
  be<int32_t> unset_8;
  be<int32_t> delay;          // +12: before the launches start again
  be<int32_t> delay_reload;   // +16
  be<int32_t> countdown;      // +20: to the next launch
  be<int32_t> interval;       // +24: its reload, shrinking launch by launch
  be<int32_t> launches_left;  // +28
  be<int32_t> launches;       // +32: the reload of +28
  be<int32_t> word_36;        // not read
  be<int32_t> word_40;        // not read
  be<int32_t> side_b;         // +44: the second pattern's side counter
  be<int32_t> side;           // +48: the first pattern's side counter
};
XRT_CHECK_OFFSET(RepeatedLaunchRecordB, delay, 12);
XRT_CHECK_OFFSET(RepeatedLaunchRecordB, launches_left, 28);
XRT_CHECK_OFFSET(RepeatedLaunchRecordB, side, 48);
XRT_CHECK_SIZE(RepeatedLaunchRecordB, 52);

struct RepeatedLaunchRecord {
  RepeatedLaunchRecordB launch;
  be<int32_t> word_52;  // 0, not read
};
XRT_CHECK_SIZE(RepeatedLaunchRecord, 56);

struct WobbleStreamRecord {
  BossPatternHead head;
  be<int32_t> word_28;       // 0, not read
  be<int32_t> volleys_left;  // +32
  be<int32_t> word_36;       // the volleys, not read
  be<int32_t> word_40;       // 256, not read
  be<int32_t> kind;          // +44
  be<int32_t> term;          // +48: faster each volley
  be<int32_t> word_52;       // 0, not read
  be<int32_t> spacing;       // +56: the bullets' first word, one more each volley (at most 4)
  be<int32_t> sign;          // +60: a random sign, not read
  be<int32_t> phase;         // +64: of the wobble, 4 on a frame
};
XRT_CHECK_OFFSET(WobbleStreamRecord, volleys_left, 32);
XRT_CHECK_OFFSET(WobbleStreamRecord, phase, 64);
XRT_CHECK_SIZE(WobbleStreamRecord, 68);

// Starts a listed object of `type` at (x, y) with a 44-byte block whose
// words `fill` writes (the others 0).
template <typename Fill>
void LaunchListedObject(GuestContext& c, uint32_t type, int32_t x, int32_t y, Fill&& fill) {
  WithParameterBlock(c, kSpawnParameterBytes, fill, [&](gp<be<int32_t>> block) {
    return c.Call<uint32_t>(sym::StartListedObject, type, x, y, block.address());
  });
}

// ---- the missile fan --------------------------------------------------------------

constexpr int32_t kMissileTermStep = 4, kFastestMissileTerm = 24;

uint32_t MissileFanLaunchStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> p) {
  return StartBossPattern<MissileFanRecord>(
      c, owner, manager, handle, sym::MissileFanLaunchWorker, [&](MissileFanRecord& r) {
        const bool set = BossPlayersSet(c);
        r.head.word_0 = p[2].get();
        StartBossFrame(r.head.frame, {.delay = 0, .pause = set ? 12 : 36, .countdown = set ? 4 : 12,
                                      .period = set ? 2 : 6, .shots = set ? p[0].get() : p[0].get() / 3});
        r.word_28 = 4;
        r.word_32 = 3;
        r.kind = 19;
        r.term = -4;
        r.launch_term = 0;
        r.word_52 = 1;
        r.word_56 = 16;
        r.word_64 = 80;
        const int32_t t = BossSideOf(p[1]);
        r.side = t;
        // Up and out to the side (176 or 336); toward the far side (128 or
        // 384) when the target is in the lower half of the field.
        r.direction = SubWrap(-256, MulWrap(80, t)) & 0x1F0;
        xrt::kit::StackFrame frame(c.ctx, c.base, 8);
        const gp<be<int32_t>> point = frame.Alloc<be<int32_t>>(2);
        if (c.Call<uint32_t>(sym::GetTargetPlayerPosition, owner.address(), point.address(),
                             point.address() + 4) != 0 &&
            point[1].get() >= kLowHalf) {
          r.direction = ((-2 - t) & 3) * 128;
        }
      });
}

uint32_t MissileFanLaunchWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>>) {
  return RunBossPattern<MissileFanRecord>(c, owner, manager, handle,
                                          [&](const TaskRun& run, MissileFanRecord& r) -> uint32_t {
    G2CSchedule& f = r.head.frame;
    const BossFrameStep step = BossCountdownFrame(f, f.step_interval, [&] {
      const G2COrigin a = BossReferencePoint(owner);
      const int32_t t = r.side;
      const int32_t out = (r.head.word_0.get() & 1) != 0 ? kInnerLane : kOuterLane;
      const int32_t spread = MulWrap(3, SubWrap(static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u)), 8));
      LaunchListedObject(c, kMissileType, AddWrap(a.x, MulWrap(out, t)), SubWrap(a.y, kMissileUp),
                         [&](gp<be<int32_t>> b) {
                           b[3] = r.head.word_0.get();
                           b[4] = AddWrap(r.direction.get(), spread);
                           b[5] = SubWrap(AddWrap(r.launch_term.get(), static_cast<int32_t>(
                                                                          Word(c, sym::EmitterShotSpeed).get())),
                                          4);
                           b[6] = static_cast<int32_t>(owner.address());
                         });
      // An aimed bullet goes with every second launch, each faster.
      if ((f.steps_left.get() & 1) == 0) {
        const int32_t y = SubWrap(a.y, kMissileShotUp);
        const int32_t d = BossAim(c, owner, a.x, y);
        FireBossBulletChecked(c, owner, r.kind, a.x, y, BossPlayersSet(c) ? r.term.get() : SubWrap(r.term.get(), 15),
                              d, -1);
        r.term = std::min(AddWrap(r.term.get(), kMissileTermStep), kFastestMissileTerm);
      }
    });
    if (step == BossFrameStep::kVolleyOver) {
      f.steps_left = 0;
      run.End();
    }
    return 1;
  });
}

// ---- the companion ------------------------------------------------------------------

uint32_t CompanionObjectLaunchStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                      gp<be<int32_t>>) {
  return StartBossPattern<CompanionLaunchRecord>(
      c, owner, manager, handle, sym::CompanionObjectLaunchWorker, [&](CompanionLaunchRecord& r) {
        StartBossFrame(r.head.frame, {.delay = 0, .pause = 16, .countdown = 0, .period = 4, .shots = 1});
        r.word_28 = 1;
        r.word_32 = kStraightUp;
        r.word_44 = 0;
        r.word_56 = 0;
      });
}

uint32_t CompanionObjectLaunchWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                     gp<be<int32_t>>) {
  return RunBossPattern<CompanionLaunchRecord>(c, owner, manager, handle,
                                               [&](const TaskRun& run, CompanionLaunchRecord& r) -> uint32_t {
    G2CSchedule& f = r.head.frame;
    const BossFrameStep step = BossCountdownFrame(f, f.step_interval, [&] {
      LaunchListedObject(c, kCompanionType, 0, 0,
                         [&](gp<be<int32_t>> b) { b[3] = static_cast<int32_t>(owner.address()); });
    });
    if (step == BossFrameStep::kCounted) return 1;
    // The companion goes once; a record with more launches than one still
    // ends after its first.
    f.steps_left = 0;
    r.word_44 = 0;
    run.End();
    return 1;
  });
}

// ---- the repeated launches ------------------------------------------------------------

struct RepeatedRule {
  int32_t clear_addition;  // frames added to the interval while the byte is clear
  int32_t shrink, shortest;
};

uint32_t RepeatedObjectLaunchStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                     gp<be<int32_t>> p) {
  return StartBossPattern<RepeatedLaunchRecord>(
      c, owner, manager, handle, sym::RepeatedObjectLaunchWorker, [&](RepeatedLaunchRecord& record) {
        RepeatedLaunchRecordB& r = record.launch;
        r.word_0 = p[0].get();
        r.word_4 = 0;
        r.delay = 16;
        r.delay_reload = 12;
        r.countdown = 4;
        r.interval = 96;
        r.launches_left = 8;
        r.launches = 64;
        r.word_36 = 1;
        r.word_40 = kStraightUp;
        r.side_b = 0;
        r.side = BossSideOf(p[1]);
        record.word_52 = 0;
      });
}

uint32_t RepeatedObjectLaunchStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                      gp<be<int32_t>>) {
  return StartBossPattern<RepeatedLaunchRecordB>(
      c, owner, manager, handle, sym::RepeatedObjectLaunchWorkerB, [&](RepeatedLaunchRecordB& r) {
        const bool set = BossPlayersSet(c);
        r.word_4 = 0;
        r.delay = 0;
        r.delay_reload = set ? 12 : 24;
        r.countdown = set ? 4 : 8;
        r.interval = set ? 80 : 160;
        r.launches_left = 8;
        r.launches = 64;
        r.word_36 = kStraightUp;
        r.word_40 = 0;
        // The worker counts its sides from here; the game's starter leaves
        // the word as the task memory held it.
        r.side_b = 0;
        r.side = 0;
      });
}

// One frame of the repeated launches; `side` is the pattern's side counter.
uint32_t RepeatedLaunchFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, RepeatedLaunchRecordB& r,
                             be<int32_t>& side, const RepeatedRule& rule) {
  if (r.launches_left.get() == 0) {
    if (CountDown(r.delay)) {
      r.delay = r.delay_reload.get();
      r.launches_left = r.launches.get();
    }
    return 1;
  }
  if (!CountDown(r.countdown)) return 1;
  r.countdown = BossPlayersSet(c) ? r.interval.get() : AddWrap(r.interval.get(), rule.clear_addition);
  r.interval = std::max(SubWrap(r.interval.get(), rule.shrink), rule.shortest);
  const G2COrigin at = BossLaunchPoint(owner);
  LaunchListedObject(c, kRepeatedType, at.x, at.y, [&](gp<be<int32_t>> b) {
    b[3] = static_cast<int32_t>(owner.address());
    b[4] = side.get() & 1;
  });
  side = AddWrap(side.get(), 1);
  r.launches_left = SubWrap(r.launches_left.get(), 1);
  if (r.launches_left.get() < 1) run.End();
  return 1;
}

uint32_t RepeatedObjectLaunchWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>>) {
  return RunBossPattern<RepeatedLaunchRecord>(c, owner, manager, handle,
                                              [&](const TaskRun& run, RepeatedLaunchRecord& r) -> uint32_t {
    return RepeatedLaunchFrame(c, owner, run, r.launch, r.launch.side, {.clear_addition = 15, .shrink = 8, .shortest = 32});
  });
}

uint32_t RepeatedObjectLaunchWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                     gp<be<int32_t>>) {
  return RunBossPattern<RepeatedLaunchRecordB>(c, owner, manager, handle,
                                               [&](const TaskRun& run, RepeatedLaunchRecordB& r) -> uint32_t {
    return RepeatedLaunchFrame(c, owner, run, r, r.side_b, {.clear_addition = 0, .shrink = 12, .shortest = 24});
  });
}

// ---- the wobbling streams -------------------------------------------------------------

constexpr int32_t kWobbleStep = 4;
constexpr int32_t kMostShots = 30;

void FillWobbleStream(GuestContext& c, WobbleStreamRecord& r, int32_t p0, int32_t period, int32_t shots, int32_t term,
                      int32_t spacing) {
  StartBossFrame(r.head.frame, {.delay = 0, .pause = 64, .countdown = 0, .period = period, .shots = shots});
  r.word_28 = 0;
  r.volleys_left = p0;
  r.word_36 = p0;
  r.word_40 = kStraightUp;
  r.kind = 19;
  r.term = term;
  r.word_52 = 0;
  r.spacing = spacing;
  r.sign = BossRandomSign(c);
  // The game's starter leaves the phase as the task memory held it; the
  // wobble starts from 0 here.
  r.phase = 0;
}

uint32_t WobbleStreamLaunchStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>> p) {
  return StartBossPattern<WobbleStreamRecord>(
      c, owner, manager, handle, sym::WobbleStreamLaunchWorker,
      [&](WobbleStreamRecord& r) { FillWobbleStream(c, r, p[0], 8, 10, -8, 2); });
}

uint32_t WobbleStreamLaunchStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>> p) {
  return StartBossPattern<WobbleStreamRecord>(
      c, owner, manager, handle, sym::WobbleStreamLaunchWorkerB, [&](WobbleStreamRecord& r) {
        const bool set = BossPlayersSet(c);
        FillWobbleStream(c, r, p[0], set ? 8 : 16, set ? 10 : 5, 0, 1);
      });
}

// The wobble of this frame: the phase moves on by 4 and the heading swings
// about straight up, once every 128 frames.
int32_t StepWobble(GuestContext& c, WobbleStreamRecord& r) {
  r.phase = AddWrap(r.phase.get(), kWobbleStep);
  return AddWrap(kStraightUp, MulWrap(15, Sine(c, static_cast<uint32_t>(r.phase.get()))) >> 10);
}

// An object and a bullet from the centre muzzle, the object aimed at the
// player give or take 16 units.
template <typename Fire>
void LaunchWobbleShot(GuestContext& c, gp<ObjectRecord> owner, const G2COrigin& m, int32_t d, int32_t wobble,
                      Fire&& fire) {
  LaunchListedObject(c, kWobbleType, m.x, m.y, [&](gp<be<int32_t>> b) {
    b[3] = 0;
    const int32_t turn = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u));
    b[4] = SubWrap(AddWrap(d, MulWrap(2, turn)), 16);
    b[5] = AddWrap(48, static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 24u)));
    b[6] = wobble;
    b[7] = static_cast<int32_t>(owner.address());
  });
  fire();
}

// The end of a volley: the next one has twice the shots (at most 30).
bool WobbleVolleyOver(WobbleStreamRecord& r) {
  r.head.frame.steps_left = 0;
  r.head.frame.steps = std::min(MulWrap(2, r.head.frame.steps.get()), kMostShots);
  r.volleys_left = SubWrap(r.volleys_left.get(), 1);
  return r.volleys_left.get() < 1;
}

uint32_t WobbleStreamLaunchWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>>) {
  return RunBossPattern<WobbleStreamRecord>(c, owner, manager, handle,
                                            [&](const TaskRun& run, WobbleStreamRecord& r) -> uint32_t {
    const int32_t w = StepWobble(c, r);
    G2CSchedule& f = r.head.frame;
    const BossFrameStep step = BossCountdownFrame(f, f.step_interval, [&] {
      const G2COrigin a = BossReferencePoint(owner);
      const G2COrigin m{a.x, SubWrap(a.y, kCentreUp)};
      const int32_t d = BossAim(c, owner, m.x, m.y);
      if (BossPlayersSet(c) || BossThirdFrame(c)) {
        LaunchWobbleShot(c, owner, m, d, w, [&] {
          FireBossBulletVariant5(c, owner, r.kind, m.x, m.y, r.term, w, r.spacing, -4, 0);
        });
      }
    });
    if (step != BossFrameStep::kVolleyOver) return 1;
    // Each volley faster: shots closer together (down to every frame), a
    // faster term and a wider spacing.
    f.step_interval = std::max(SubWrap(f.step_interval.get(), 4), 0);
    r.term = AddWrap(r.term.get(), 16);
    r.spacing = std::min(AddWrap(r.spacing.get(), 1), 4);
    if (WobbleVolleyOver(r)) run.End();
    return 1;
  });
}

uint32_t WobbleStreamLaunchWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>>) {
  return RunBossPattern<WobbleStreamRecord>(c, owner, manager, handle,
                                            [&](const TaskRun& run, WobbleStreamRecord& r) -> uint32_t {
    const int32_t w = StepWobble(c, r);
    G2CSchedule& f = r.head.frame;
    const int32_t period =
        BossPlayersSet(c) ? f.step_interval.get() : AddWrap(f.step_interval.get(), kSlowerWhileClear);
    const BossFrameStep step = BossCountdownFrame(f, period, [&] {
      const G2COrigin a = BossReferencePoint(owner);
      const G2COrigin m{a.x, SubWrap(a.y, kCentreUp)};
      const int32_t d = BossAim(c, owner, m.x, m.y);
      LaunchWobbleShot(c, owner, m, d, w,
                       [&] { FireBossBulletChecked(c, owner, r.kind, m.x, m.y, r.term, w, 0); });
    });
    if (step != BossFrameStep::kVolleyOver) return 1;
    r.term = AddWrap(r.term.get(), 8);
    f.step_interval = std::max(SubWrap(f.step_interval.get(), 2), 4);
    if (WobbleVolleyOver(r)) run.End();
    return 1;
  });
}

}  // namespace boss_object_launches
}  // namespace

using namespace boss_object_launches;

XRT_GUEST_ROUTINE(sym::MissileFanLaunchStarter, MissileFanLaunchStarter);
XRT_GUEST_ROUTINE(sym::MissileFanLaunchWorker, MissileFanLaunchWorker);
XRT_GUEST_ROUTINE(sym::CompanionObjectLaunchStarter, CompanionObjectLaunchStarter);
XRT_GUEST_ROUTINE(sym::CompanionObjectLaunchWorker, CompanionObjectLaunchWorker);
XRT_GUEST_ROUTINE(sym::RepeatedObjectLaunchStarter, RepeatedObjectLaunchStarter);
XRT_GUEST_ROUTINE(sym::RepeatedObjectLaunchWorker, RepeatedObjectLaunchWorker);
XRT_GUEST_ROUTINE(sym::RepeatedObjectLaunchStarterB, RepeatedObjectLaunchStarterB);
XRT_GUEST_ROUTINE(sym::RepeatedObjectLaunchWorkerB, RepeatedObjectLaunchWorkerB);
ORVANE_ROUTINE_VERSIONS(sym::WobbleStreamLaunchStarter, &BuildDescriptor::group56_fan_forms,
                        &boss_object_launches::WobbleStreamLaunchStarter, &CommonSwingLineSpawnStarter,
                        &CommonSwingLineSpawnStarter);
ORVANE_ROUTINE_VERSIONS(sym::WobbleStreamLaunchWorker, &BuildDescriptor::group56_fan_forms,
                        &boss_object_launches::WobbleStreamLaunchWorker, &CommonSwingLineSpawnWorker,
                        &CommonSwingLineSpawnWorker);
ORVANE_ROUTINE_VERSIONS(sym::WobbleStreamLaunchStarterB, &BuildDescriptor::group56_fan_forms,
                        &boss_object_launches::WobbleStreamLaunchStarterB, &CommonSwingShotSpawnStarter,
                        &CommonSwingShotSpawnStarter);
ORVANE_ROUTINE_VERSIONS(sym::WobbleStreamLaunchWorkerB, &BuildDescriptor::group56_fan_forms,
                        &boss_object_launches::WobbleStreamLaunchWorkerB, &CommonSwingShotSpawnWorker,
                        &CommonSwingShotSpawnWorker);

}  // namespace orvane::module
