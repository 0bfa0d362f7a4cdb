// The group-5 composite enemy's mirrored twin-gun pairs as the common build
// carries them: a crossing pair swung across each burst's aim and two
// scissor pairs opening out from a slowly turning base angle. Their bullets
// come from the pool directly, held back by the no-fire word alone.
#include "generated/module/composites/group5_side_guns.h"

#include <cstdint>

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

// ---- the mirrored pairs -------------------------------------------------------

struct CrossPairBlock {
  SubTaskSchedule schedule;  // +0..+20
  be<int32_t> swing;         // +24: 0 at each volley, +22 a burst
  be<int32_t> volleys_left;  // +28
  uint8_t unused_32[16];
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

// The crossing pair, swung across each burst's aim.
uint32_t CrossPairStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  using namespace group5_side_guns;
  return StartSubTask<CrossPairBlock>(c, owner, manager, handle, sym::CrossPairWorker, [](gp<CrossPairBlock> bp) {
    CrossPairBlock& b = *bp;
    FillSubTaskCounters(b.schedule, 16, 4, 7);
    b.volleys_left = 3;
    b.kind = 19;
    b.speed = -8;
    b.start_speed = -8;
  });
}

uint32_t CrossPairWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  using namespace group5_side_guns;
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
    const int32_t side = group5_side_guns::kGunSide, rise = group5_side_guns::kGunRise;
    FirePair(c, owner, b.kind.get(), b.speed.get(), SubWrap(x, side), AddWrap(x, side), SubWrap(y, rise),
             AddWrap(SubWrap(aim, swing), 96), SubWrap(AddWrap(aim, swing), 96));
    b.swing = AddWrap(swing, 22);
    if (CountStep(s)) return 1;
    b.volleys_left = SubWrap(b.volleys_left.get(), 1);
    if (b.volleys_left.get() <= 0) return run.End();
    return 1;
  });
}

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

}  // namespace orvane::module
