// The composite unit 3A's sweeping fans as the common build carries them:
// one burst of plain bullets from a muzzle beside the unit, each shot
// turned a fixed step further from the aim taken at the first, the first
// fan closing with one aimed two-parameter bullet along that first aim.
// They are that build's side sweeps of families 3B5, 3B6 and 3B7 and run
// at those families' sweep workers, which the sweep starters install.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/composites/unit3a_workers.h"
#include "generated/module/enemies/two_block_core.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace unit3a_sweeps {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct SweepBlock {
  be<int32_t> pause, pause_reload;  // +0, +4
  be<int32_t> shot, shot_reload;    // +8, +12
  be<int32_t> shots_left;           // +16
  be<int32_t> shots_per_burst;      // +20
  uint8_t starter_24[8];
  be<int32_t> aim;  // +32
  be<int32_t> starter_36;
  be<int32_t> kind;         // +40
  be<int32_t> speed;        // +44
  be<int32_t> sweep_start;  // +48, in angle units
  be<int32_t> sweep_sign;   // +52
  be<int32_t> muzzle_side;  // +56, x offset
  uint8_t starter_60[24];
};
XRT_CHECK_OFFSET(SweepBlock, aim, 32);
XRT_CHECK_OFFSET(SweepBlock, kind, 40);
XRT_CHECK_OFFSET(SweepBlock, muzzle_side, 56);
XRT_CHECK_SIZE(SweepBlock, 84);

// The muzzle is 36 pixels below the unit; each shot turns 12 units further.
constexpr int32_t kMuzzleDrop = 0x240000;
constexpr int32_t kSweepStep = 12;
constexpr int32_t kClosingKind = 46, kClosingSpeed = -32;

// One plain bullet: the mode and parameters the pool gives, the extra word 1.
void FanBullet(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, int32_t x, int32_t y, int32_t speed,
               int32_t angle) {
  const gp<BulletRequest> request(c.Call<uint32_t>(
      sym::AllocBullet, static_cast<uint32_t>(kind) & 0xFF, x, y,
      static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(speed))), static_cast<uint32_t>(angle) & 0xFFFF));
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> shot = frame.Alloc<BulletTemplate>();
  shot->owner = owner.address();
  c.Call(sym::CopyBulletTemplate, request.address(), shot.address());
  if (request) request->layer_offset = 1;
}

// One frame of a sweep; `closing` fires the closing bullet after the last
// fan shot. Returns 0 on the frame the task ends.
uint32_t SweepFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, bool closing) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SweepBlock>(run, [&](gp<SweepBlock> bp) -> uint32_t {
    SweepBlock& b = *bp;
    if (b.shots_left.get() == 0) {
      b.pause = SubWrap(b.pause.get(), 1);
      if (b.pause.get() < 0) {
        b.pause = b.pause_reload.get();
        b.shots_left = b.shots_per_burst.get();
      }
      return 1;
    }
    b.shot = SubWrap(b.shot.get(), 1);
    if (b.shot.get() >= 0) return 1;
    b.shot = b.shot_reload.get();
    const gp<TwinBlockCoreWork> area(owner->work_address);
    const int32_t x = area->x.get(), y = area->y.get();
    if (b.shots_per_burst.get() == b.shots_left.get()) b.aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
    const int32_t n = SubWrap(b.shots_per_burst.get(), b.shots_left.get());
    const int32_t turn = MulWrap(b.sweep_sign.get(), AddWrap(b.sweep_start.get(), MulWrap(kSweepStep, n)));
    const int32_t angle = SubWrap(b.aim.get(), turn);
    const int32_t mx = AddWrap(x, b.muzzle_side.get()), my = AddWrap(y, kMuzzleDrop);
    if (!PoolNoFire(c)) FanBullet(c, owner, b.kind.get(), mx, my, b.speed.get(), angle);
    b.shots_left = SubWrap(b.shots_left.get(), 1);
    if (b.shots_left.get() > 0) return 1;
    if (closing) {
      c.Call(sym::FireEnemyBullet, owner.address(), static_cast<uint32_t>(kClosingKind), mx, my,
             static_cast<uint32_t>(kClosingSpeed), static_cast<uint32_t>(b.aim.get()), 32u, 16u, 0xFFFFu);
    } else {
      b.shots_left = 0;
    }
    return run.End();
  });
}

}  // namespace unit3a_sweeps
}  // namespace

uint32_t CompositeUnit3ASweepFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                       uint32_t) {
  using namespace unit3a_sweeps;
  return SweepFrame(c, owner, manager, handle, true);
}
uint32_t CompositeUnit3ASweepFanWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        uint32_t) {
  using namespace unit3a_sweeps;
  return SweepFrame(c, owner, manager, handle, false);
}

namespace {
namespace unit3a_sweeps {

// The third fan's own block: the same counters one word further on, a
// sweep step of its own and no closing bullet.
struct SweepCBlock {
  uint8_t starter_0[4];
  be<int32_t> pause, pause_reload;  // +4, +8
  be<int32_t> shot, shot_reload;    // +12, +16
  be<int32_t> shots_left;           // +20
  be<int32_t> shots_per_burst;      // +24
  uint8_t starter_28[8];
  be<int32_t> aim;  // +36
  be<int32_t> starter_40;
  be<int32_t> kind;         // +44
  be<int32_t> speed;        // +48
  be<int32_t> sweep_start;  // +52, in steps
  be<int32_t> sweep_step;   // +56, in angle units
  be<int32_t> muzzle_side;  // +60, x offset
  uint8_t starter_64[36];
};
XRT_CHECK_OFFSET(SweepCBlock, pause, 4);
XRT_CHECK_OFFSET(SweepCBlock, shots_per_burst, 24);
XRT_CHECK_OFFSET(SweepCBlock, aim, 36);
XRT_CHECK_OFFSET(SweepCBlock, kind, 44);
XRT_CHECK_OFFSET(SweepCBlock, muzzle_side, 60);
XRT_CHECK_SIZE(SweepCBlock, 100);

}  // namespace unit3a_sweeps
}  // namespace

// The third fan: starts `sweep_start` steps off the aim and turns
// `unit3a_sweep_c_turn` steps further each shot; it ends quietly after the
// last shot and keeps running its frame out.
uint32_t CompositeUnit3ASweepFanWorkerC(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        uint32_t) {
  using namespace unit3a_sweeps;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SweepCBlock>(run, [&](gp<SweepCBlock> bp) -> uint32_t {
    SweepCBlock& b = *bp;
    if (b.shots_left.get() == 0) {
      b.pause = SubWrap(b.pause.get(), 1);
      if (b.pause.get() < 0) {
        b.pause = b.pause_reload.get();
        b.shots_left = b.shots_per_burst.get();
      }
      return 1;
    }
    b.shot = SubWrap(b.shot.get(), 1);
    if (b.shot.get() >= 0) return 1;
    b.shot = b.shot_reload.get();
    const gp<TwinBlockCoreWork> area(owner->work_address);
    const int32_t x = area->x.get(), y = area->y.get();
    if (b.shots_per_burst.get() == b.shots_left.get()) b.aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
    const int32_t n = SubWrap(b.shots_per_burst.get(), b.shots_left.get());
    const int32_t step = b.sweep_step.get();
    const int32_t turn =
        AddWrap(MulWrap(MulWrap(Build().unit3a_sweep_c_turn, step), n), MulWrap(step, b.sweep_start.get()));
    const int32_t angle = SubWrap(b.aim.get(), turn);
    if (!PoolNoFire(c))
      FanBullet(c, owner, b.kind.get(), AddWrap(x, b.muzzle_side.get()), AddWrap(y, kMuzzleDrop), b.speed.get(), angle);
    b.shots_left = SubWrap(b.shots_left.get(), 1);
    if (b.shots_left.get() <= 0) {
      b.shots_left = 0;
      run.End();
    }
    return 1;
  });
}

}  // namespace orvane::module
