// The composite unit 3A's aimed stream workers as the common build carries
// them: after a pause the unit fires a burst of shots, one every few frames,
// each along an aim that turns a little toward its target player. The
// common build always fires the full pattern and makes its bullets as
// two-parameter bullets itself, held back by the no-fire word alone. They
// run at the ring workers of families 3B5 and 3B6 (`attack3b56_rings.cpp`),
// which every library's ring starters install.
//
// Every worker of the unit counts with the same block: a pause countdown
// (+4) and its reload (+8), a shot countdown (+12) and its reload (+16), the
// shots left in the burst (+20, 0 while pausing) and the shots of a burst
// (+24). While the burst runs the kept aim (+32) turns at most 4 units a
// shot toward the player; the shot count (+44) picks the side or the kind.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/composites/unit3a_workers.h"
#include "generated/module/enemies/two_block_core.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace unit3a_streams {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

struct StreamBlock {
  be<int32_t> unused_0;
  be<int32_t> pause, pause_reload;  // +4, +8
  be<int32_t> shot, shot_reload;    // +12, +16
  be<int32_t> shots_left;           // +20
  be<int32_t> shots_per_burst;      // +24
  be<int32_t> starter_28;           // +28, the starter's, never read here
  be<int32_t> aim;                  // +32
  be<int32_t> unused_36;
  be<int32_t> speed;       // +40
  be<int32_t> shot_count;  // +44
};
XRT_CHECK_OFFSET(StreamBlock, pause, 4);
XRT_CHECK_OFFSET(StreamBlock, shots_left, 20);
XRT_CHECK_OFFSET(StreamBlock, aim, 32);
XRT_CHECK_OFFSET(StreamBlock, speed, 40);
XRT_CHECK_OFFSET(StreamBlock, shot_count, 44);
XRT_CHECK_SIZE(StreamBlock, 48);

// The unit shoots from half a block below its position.
constexpr int32_t kMuzzleDrop = 0x80000;
// The twin stream's guns, a block either side.
constexpr int32_t kTwinGunSide = 0x100000;
// The most the kept aim turns in one shot.
constexpr uint32_t kAimTurn = 4;
constexpr int32_t kLeadKind = 42, kTrailKind = 59;
constexpr int32_t kTrailSpeedUp = 6;

// A shot of one worker: the gun point (the unit's x, the muzzle's y), the
// block's speed, the turned aim and the shot count before this shot.
using Pattern = void (*)(GuestContext& c, gp<ObjectRecord> owner, int32_t x, int32_t y, int32_t speed, int32_t aim,
                         int32_t n);

// Two bullets from the gun on the shot's side: the right one on even
// shots, the left one on odd.
void TwinShot(GuestContext& c, gp<ObjectRecord> owner, int32_t x, int32_t y, int32_t speed, int32_t aim, int32_t n) {
  if (PoolNoFire(c)) return;
  const int32_t gun_x = AddWrap(x, n % 2 == 0 ? kTwinGunSide : -kTwinGunSide);
  Unit3ABullet(c, owner.address(), kLeadKind, gun_x, y, speed, aim, 16, 32);
  Unit3ABullet(c, owner.address(), kTrailKind, gun_x, y, AddWrap(speed, kTrailSpeedUp), AddWrap(aim, 16), 16, 32);
}

// The lead kind on odd shots, the faster trailing kind a little off the
// aim on even ones, through the firing service.
void AlternatingShot(GuestContext& c, gp<ObjectRecord> owner, int32_t x, int32_t y, int32_t speed, int32_t aim,
                     int32_t n) {
  const bool lead = n % 2 != 0;
  c.Call(sym::FireEnemyBullet, owner.address(), static_cast<uint32_t>(lead ? kLeadKind : kTrailKind), x, y,
         static_cast<uint32_t>(lead ? speed : AddWrap(speed, kTrailSpeedUp)),
         static_cast<uint32_t>(lead ? aim : AddWrap(aim, 4)), 64u, 8u, 4u);
}

// The same alternation, further off the aim, made here.
void AlternatingShotB(GuestContext& c, gp<ObjectRecord> owner, int32_t x, int32_t y, int32_t speed, int32_t aim,
                      int32_t n) {
  if (PoolNoFire(c)) return;
  if (n % 2 != 0) {
    Unit3ABullet(c, owner.address(), kLeadKind, x, y, speed, aim, 32, 16);
  } else {
    Unit3ABullet(c, owner.address(), kTrailKind, x, y, AddWrap(speed, kTrailSpeedUp), AddWrap(aim, 8), 32, 16);
  }
}

// One frame of a stream worker. It always returns 1, also on the frame it
// ends its task after the last shot.
uint32_t StreamFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, Pattern pattern) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<StreamBlock>(run, [&](gp<StreamBlock> bp) -> uint32_t {
    StreamBlock& b = *bp;
    const gp<TwinBlockCoreWork> area(owner->work_address);
    const int32_t x = area->x.get();
    const int32_t y = AddWrap(area->y.get(), kMuzzleDrop);
    if (b.shots_left.get() == 0) {
      b.pause = SubWrap(b.pause.get(), 1);
      if (b.pause.get() < 0) {
        b.pause = b.pause_reload.get();
        b.shots_left = b.shots_per_burst.get();
        b.aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
      }
      return 1;
    }
    b.shot = SubWrap(b.shot.get(), 1);
    if (b.shot.get() >= 0) return 1;
    b.shot = b.shot_reload.get();
    const uint32_t target = SubTaskAim(c, owner, x, y);
    const int32_t aim = TurnSubTaskAngle(c, target, b.aim.get(), kAimTurn);
    b.aim = aim;
    pattern(c, owner, x, y, b.speed.get(), aim, b.shot_count.get());
    b.shot_count = AddWrap(b.shot_count.get(), 1);
    b.shots_left = SubWrap(b.shots_left.get(), 1);
    if (b.shots_left.get() <= 0) {
      b.shots_left = 0;
      run.End();
    }
    return 1;
  });
}

}  // namespace unit3a_streams
}  // namespace

uint32_t CompositeUnit3ATwinStreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                         uint32_t) {
  using namespace unit3a_streams;
  return StreamFrame(c, owner, manager, handle, &TwinShot);
}
uint32_t CompositeUnit3AAlternatingStreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                                uint32_t handle, uint32_t) {
  using namespace unit3a_streams;
  return StreamFrame(c, owner, manager, handle, &AlternatingShot);
}
uint32_t CompositeUnit3AAlternatingStreamWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager,
                                                 uint32_t handle, uint32_t) {
  using namespace unit3a_streams;
  return StreamFrame(c, owner, manager, handle, &AlternatingShotB);
}

}  // namespace orvane::module
