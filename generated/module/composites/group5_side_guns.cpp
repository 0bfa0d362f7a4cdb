// The group-5 composite enemy's side-gun sub-tasks as the common build
// carries them: the tracked side-sweep (one gun a volley, its angle swept
// across a tracked aim) and the mirrored twin-gun pairs (a crossing pair
// swung across each burst's aim and two scissor pairs opening out from a
// slowly turning base angle). Their bullets come from the pool directly,
// held back by the no-fire word alone.
#include "generated/module/composites/group5_side_guns.h"

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/enemies/three_block_core.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace group5_side_guns {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

// The guns stand 48 pixels to either side of the centre and 16 above it
// (the second scissor pair's 36 to either side and 16 below).
constexpr int32_t kGunSide = 0x300000, kGunRise = 0x100000;
constexpr int32_t kLowGunSide = 0x240000, kLowGunDrop = 0x100000;
// The scissor pairs aim from 16 pixels below the centre.
constexpr int32_t kScissorAimDrop = 0x100000;

// The words the tracked sweep and its fan sibling share.
struct TrackedWords {
  SubTaskSchedule schedule;  // +0..+20: wait, its reload, burst countdown, its reload, bursts left, per volley
  uint8_t unused_24[4];
  be<int32_t> bursts_fired;   // +28: counted, never read
  be<int32_t> volley_aim[2];  // +32, +36: the tracked angle at the first burst, never read
  be<int32_t> left_sweep;     // +40
  be<int32_t> right_sweep;    // +44
  be<int32_t> tracked;        // +48: follows the aim by at most 2 a frame
  be<int32_t> unread_52;      // +52
  be<int32_t> gun_counter;    // +56: even the right gun, odd the left
  be<int32_t> sweep_offset;   // +60
  be<int32_t> volleys_left;   // +64
  be<int32_t> parameter_1;    // +68: never read
};
XRT_CHECK_OFFSET(TrackedWords, bursts_fired, 28);
XRT_CHECK_OFFSET(TrackedWords, left_sweep, 40);
XRT_CHECK_OFFSET(TrackedWords, tracked, 48);
XRT_CHECK_OFFSET(TrackedWords, gun_counter, 56);
XRT_CHECK_OFFSET(TrackedWords, parameter_1, 68);
XRT_CHECK_SIZE(TrackedWords, 72);

struct TrackedSweepBlock {
  TrackedWords words;
  uint8_t unused_72[20];
  be<int32_t> kind;        // +92
  be<int32_t> speed;       // +96: +12 a volley
  be<int32_t> speed_copy;  // +100: never read
  uint8_t unused_104[8];
};
XRT_CHECK_OFFSET(TrackedSweepBlock, kind, 92);
XRT_CHECK_OFFSET(TrackedSweepBlock, speed_copy, 100);
XRT_CHECK_SIZE(TrackedSweepBlock, 112);

// The fan sibling's block: its fan word, kind and speeds one word further on.
struct TrackedFanBlock {
  TrackedWords words;
  be<int32_t> fan_word;  // +72
  uint8_t unused_76[20];
  be<int32_t> kind;        // +96
  be<int32_t> speed;       // +100
  be<int32_t> speed_copy;  // +104
  uint8_t unused_108[8];
};
XRT_CHECK_OFFSET(TrackedFanBlock, fan_word, 72);
XRT_CHECK_OFFSET(TrackedFanBlock, kind, 96);
XRT_CHECK_OFFSET(TrackedFanBlock, speed_copy, 104);
XRT_CHECK_SIZE(TrackedFanBlock, 116);

constexpr int32_t kSweepStep = 12;

// The words both tracked starters write alike.
void FillTracked(GuestContext& c, TrackedWords& b, gp<be<int32_t>> params) {
  FillSubTaskCounters(b.schedule, 0, 1, 12);
  b.unread_52 = 0;
  b.gun_counter = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 1u));
  b.tracked = 256;
  b.sweep_offset = 16;
  b.volleys_left = params[0].get();
  b.parameter_1 = params[1].get();
}

uint32_t TrackedSideSweepStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 uint32_t parameters) {
  const gp<be<int32_t>> params(parameters);
  return StartSubTask<TrackedSweepBlock>(c, owner, manager, handle, sym::TrackedSideSweepWorker,
                                         [&](gp<TrackedSweepBlock> bp) {
                                           TrackedSweepBlock& b = *bp;
                                           b.kind = 20;
                                           b.speed = -36;
                                           b.speed_copy = -36;
                                           FillTracked(c, b.words, params);
                                         });
}

uint32_t TrackedSideFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               uint32_t parameters) {
  const gp<be<int32_t>> params(parameters);
  return StartSubTask<TrackedFanBlock>(c, owner, manager, handle, sym::TrackedSideFanWorker,
                                       [&](gp<TrackedFanBlock> bp) {
                                         TrackedFanBlock& b = *bp;
                                         b.kind = 20;
                                         b.speed = -7;
                                         b.speed_copy = -7;
                                         FillTracked(c, b.words, params);
                                         b.fan_word = 1;
                                       });
}

uint32_t TrackedSideSweepWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<TrackedSweepBlock>(run, [&](gp<TrackedSweepBlock> bp) -> uint32_t {
    TrackedWords& b = bp->words;
    SubTaskSchedule& s = b.schedule;
    const gp<G2CWorkArea> area = G2CWorkAreaOf(owner.address());
    const int32_t x = area->x.get(), y = area->y.get();
    const int32_t gun_y = SubWrap(y, kGunRise);
    // The tracked angle follows the target every frame, waiting or not.
    const uint32_t aim = SubTaskAim(c, owner, x, gun_y);
    b.tracked = static_cast<int32_t>(TurnAngle(aim, static_cast<uint32_t>(b.tracked.get()), 2));

    if (s.steps_left.get() == 0) {
      if (!CountDown(s.wait)) return 1;
      // Each volley's wait is 2 frames shorter than the last, down to none.
      const int32_t w = s.pause.get();
      const int32_t next = SubWrap(w, 2);
      s.pause = next <= 0 ? 0 : next;
      s.wait = w;
      s.steps_left = s.steps.get();
      b.bursts_fired = 0;
      return 1;
    }
    if (!SubTaskStepDue(s, s.step_interval.get())) return 1;
    if (s.steps_left.get() == s.steps.get()) {
      const int32_t t = b.tracked.get();
      b.volley_aim[0] = t;
      b.volley_aim[1] = t;
      b.left_sweep = t;
      b.right_sweep = t;
    }
    const bool right = (b.gun_counter.get() & 1) == 0;
    const int32_t gun_x = right ? AddWrap(x, kGunSide) : SubWrap(x, kGunSide);
    const int32_t angle =
        right ? AddWrap(b.right_sweep.get(), b.sweep_offset.get()) : SubWrap(b.left_sweep.get(), b.sweep_offset.get());
    if (!PoolNoFire(c))
      TakeOwnedPoolShot(c, owner.address(), PoolShot{bp->kind.get(), gun_x, gun_y, bp->speed.get(), angle});
    b.right_sweep = SubWrap(b.right_sweep.get(), kSweepStep);
    b.left_sweep = AddWrap(b.left_sweep.get(), kSweepStep);
    b.bursts_fired = AddWrap(b.bursts_fired.get(), 1);
    if (CountStep(s)) return 1;
    // The next volley comes from the other gun, wider and faster.
    bp->speed = AddWrap(bp->speed.get(), 12);
    b.gun_counter = AddWrap(b.gun_counter.get(), 1);
    b.sweep_offset = AddWrap(b.sweep_offset.get(), 24);
    b.volleys_left = SubWrap(b.volleys_left.get(), 1);
    if (b.volleys_left.get() <= 0) return run.End();
    return 1;
  });
}

// ---- the mirrored pairs -------------------------------------------------------

struct CrossPairBlock {
  SubTaskSchedule schedule;  // +0..+20
  be<int32_t> swing;         // +24: 0 at each volley, +22 a burst
  be<int32_t> volleys_left;  // +28
  be<int32_t> unread_32;     // +32
  be<int32_t> unread_36;     // +36
  uint8_t unused_40[8];
  be<int32_t> kind;         // +48
  be<int32_t> speed;        // +52
  be<int32_t> start_speed;  // +56
};
XRT_CHECK_OFFSET(CrossPairBlock, swing, 24);
XRT_CHECK_OFFSET(CrossPairBlock, volleys_left, 28);
XRT_CHECK_OFFSET(CrossPairBlock, kind, 48);
XRT_CHECK_OFFSET(CrossPairBlock, start_speed, 56);
XRT_CHECK_SIZE(CrossPairBlock, 60);

struct ScissorPairBlock {
  SubTaskSchedule schedule;  // +0..+20
  be<int32_t> volleys_left;  // +24
  be<int32_t> volleys;       // +28: equal to +24 until the first volley ends
  be<int32_t> unread_32;     // +32
  be<int32_t> unread_36;     // +36
  be<int32_t> base_angle;    // +40
  be<int32_t> spread;        // +44: 0 at each volley, +16 a burst
  uint8_t unused_48[4];
  be<int32_t> unread_52;  // +52
  uint8_t unused_56[4];
  be<int32_t> unread_60;  // +60
  uint8_t unused_64[4];
  be<int32_t> unread_68;    // +68
  be<int32_t> kind;         // +72
  be<int32_t> speed;        // +76
  be<int32_t> start_speed;  // +80
};
XRT_CHECK_OFFSET(ScissorPairBlock, volleys_left, 24);
XRT_CHECK_OFFSET(ScissorPairBlock, base_angle, 40);
XRT_CHECK_OFFSET(ScissorPairBlock, unread_52, 52);
XRT_CHECK_OFFSET(ScissorPairBlock, unread_68, 68);
XRT_CHECK_OFFSET(ScissorPairBlock, kind, 72);
XRT_CHECK_OFFSET(ScissorPairBlock, start_speed, 80);
XRT_CHECK_SIZE(ScissorPairBlock, 84);

// One bullet from each gun, the left one first; the no-fire word is read
// once for the pair.
void FirePair(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, int32_t speed, int32_t left_x, int32_t right_x,
              int32_t gun_y, int32_t left_angle, int32_t right_angle) {
  if (PoolNoFire(c)) return;
  TakeOwnedPoolShot(c, owner.address(), PoolShot{kind, left_x, gun_y, speed, left_angle});
  TakeOwnedPoolShot(c, owner.address(), PoolShot{kind, right_x, gun_y, speed, right_angle});
}

uint32_t CrossPairStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartSubTask<CrossPairBlock>(c, owner, manager, handle, sym::CrossPairWorker, [](gp<CrossPairBlock> bp) {
    CrossPairBlock& b = *bp;
    FillSubTaskCounters(b.schedule, 16, 4, 7);
    b.volleys_left = 3;
    b.unread_32 = 0;
    b.unread_36 = 4;
    b.kind = 19;
    b.speed = -8;
    b.start_speed = -8;
  });
}

uint32_t CrossPairWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<CrossPairBlock>(run, [&](gp<CrossPairBlock> bp) -> uint32_t {
    CrossPairBlock& b = *bp;
    SubTaskSchedule& s = b.schedule;
    if (ScheduleWaits(s, [&] {
          b.swing = 0;
          b.speed = b.start_speed.get();
        })) {
      return 1;
    }
    // The burst countdown runs on from the last volley: a later volley's
    // first burst comes a full interval after its start.
    if (!SubTaskStepDue(s, s.step_interval.get())) return 1;
    const gp<G2CWorkArea> area = G2CWorkAreaOf(owner.address());
    const int32_t x = area->x.get(), y = area->y.get();
    const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
    const int32_t swing = b.swing.get();
    FirePair(c, owner, b.kind.get(), b.speed.get(), SubWrap(x, kGunSide), AddWrap(x, kGunSide), SubWrap(y, kGunRise),
             AddWrap(SubWrap(aim, swing), 96), SubWrap(AddWrap(aim, swing), 96));
    b.swing = AddWrap(swing, 22);
    if (CountStep(s)) return 1;
    b.volleys_left = SubWrap(b.volleys_left.get(), 1);
    if (b.volleys_left.get() <= 0) return run.End();
    return 1;
  });
}

// The scissor starters' words: the first wait, the bullet and its speed.
struct ScissorStart {
  int32_t first_wait, kind, speed;
};

void FillScissor(ScissorPairBlock& b, gp<be<int32_t>> params, const ScissorStart& start) {
  FillSubTaskCounters(b.schedule, 16, 1, 6);
  b.schedule.wait = start.first_wait;
  b.volleys_left = params[0].get();
  b.volleys = params[0].get();
  b.base_angle = params[2].get();
  b.spread = 0;
  b.unread_32 = 0;
  b.unread_36 = 4;
  b.unread_52 = 0;
  b.unread_60 = 5;
  b.unread_68 = 4;
  b.kind = start.kind;
  b.start_speed = start.speed;
}

}  // namespace group5_side_guns
}  // namespace

uint32_t ScissorPairStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            uint32_t parameters) {
  using namespace group5_side_guns;
  return StartSubTask<ScissorPairBlock>(c, owner, manager, handle, sym::ScissorPairWorker,
                                        [&](gp<ScissorPairBlock> bp) {
                                          FillScissor(*bp, gp<be<int32_t>>(parameters), {0, 26, -44});
                                        });
}

namespace {
namespace group5_side_guns {

// A scissor pair's guns: `side` to either side of the centre, `rise` above
// it (negative: below).
uint32_t ScissorFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, int32_t side,
                      int32_t rise) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<ScissorPairBlock>(run, [&](gp<ScissorPairBlock> bp) -> uint32_t {
    ScissorPairBlock& b = *bp;
    SubTaskSchedule& s = b.schedule;
    const gp<G2CWorkArea> area = G2CWorkAreaOf(owner.address());
    if (ScheduleWaits(s, [&] {
          s.step_countdown = 0;
          const uint32_t aim = SubTaskAim(c, owner, area->x.get(), AddWrap(area->y.get(), kScissorAimDrop));
          // The base angle starts on the aim and then turns toward it by at
          // most 4 a volley.
          if (b.volleys_left.get() == b.volleys.get()) {
            b.base_angle = static_cast<int32_t>(aim);
          } else {
            b.base_angle = TurnSubTaskAngle(c, aim, b.base_angle.get(), 4);
          }
          b.speed = b.start_speed.get();
        })) {
      return 1;
    }
    if (!SubTaskStepDue(s, s.step_interval.get())) return 1;
    const int32_t x = area->x.get(), gun_y = SubWrap(area->y.get(), rise);
    const int32_t base = b.base_angle.get(), spread = b.spread.get();
    FirePair(c, owner, b.kind.get(), b.speed.get(), SubWrap(x, side), AddWrap(x, side), gun_y,
             SubWrap(AddWrap(base, spread), 16), AddWrap(SubWrap(base, spread), 16));
    b.spread = AddWrap(spread, 16);
    if (CountStep(s)) return 1;
    b.spread = 0;
    b.volleys_left = SubWrap(b.volleys_left.get(), 1);
    if (b.volleys_left.get() <= 0) return run.End();
    return 1;
  });
}

}  // namespace group5_side_guns
}  // namespace

uint32_t ScissorPairWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return group5_side_guns::ScissorFrame(c, owner, manager, handle, group5_side_guns::kGunSide,
                                        group5_side_guns::kGunRise);
}

// The second scissor pair, 36 to either side and 16 below the centre.
uint32_t ScissorPairStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             uint32_t parameters) {
  using namespace group5_side_guns;
  return StartSubTask<ScissorPairBlock>(c, owner, manager, handle, sym::ScissorPairWorkerB,
                                        [&](gp<ScissorPairBlock> bp) {
                                          FillScissor(*bp, gp<be<int32_t>>(parameters), {8, 59, -32});
                                        });
}

uint32_t ScissorPairWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return group5_side_guns::ScissorFrame(c, owner, manager, handle, group5_side_guns::kLowGunSide,
                                        -group5_side_guns::kLowGunDrop);
}

// Only the common-build libraries carry these; the base library's own
// versions are not built.
ORVANE_ROUTINE_VERSIONS(sym::TrackedSideSweepStarter, &BuildDescriptor::group5_side_tasks, kNotBuilt,
                        &group5_side_guns::TrackedSideSweepStarter);
ORVANE_ROUTINE_VERSIONS(sym::TrackedSideFanStarter, &BuildDescriptor::group5_side_tasks, kNotBuilt,
                        &group5_side_guns::TrackedSideFanStarter);
ORVANE_ROUTINE_VERSIONS(sym::TrackedSideSweepWorker, &BuildDescriptor::group5_side_tasks, kNotBuilt,
                        &group5_side_guns::TrackedSideSweepWorker);
ORVANE_ROUTINE_VERSIONS(sym::CrossPairStarter, &BuildDescriptor::group5_side_tasks, kNotBuilt,
                        &group5_side_guns::CrossPairStarter);
ORVANE_ROUTINE_VERSIONS(sym::CrossPairWorker, &BuildDescriptor::group5_side_tasks, kNotBuilt,
                        &group5_side_guns::CrossPairWorker);

}  // namespace orvane::module
