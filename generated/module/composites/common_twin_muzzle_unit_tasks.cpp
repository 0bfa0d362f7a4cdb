// The common build's attack tasks of the twin-muzzle composite enemy of
// unit group 3. The spinning fans: once armed, every few frames a fan of
// bullets from a muzzle either side of the enemy, its centre swinging with
// a sine whose phase runs faster and faster; the wide and the narrow task
// differ in their bullets and in how far the sine swings the fan. The
// aimed bursts: a burst of pairs from the two muzzles locked on the first
// pair's aim, and bursts from one muzzle above the enemy that follow the
// target a few units a shot and grow longer, faster and denser. The base
// build fires fewer, slower and lighter shots while the player-state byte
// is clear and drops shots low on the screen; these never look.
#include <cstdint>
#include <span>

#include "generated/module/composites/common_attack_tasks.h"

namespace orvane::module {
namespace {
namespace common_twin_muzzle_unit_tasks {

struct SpinFanBlock {
  // The arming wait, as a burst wait whose burst never ends: the task is
  // armed once the "volleys left" word holds the armed value.
  be<int32_t> wait, pause;
  be<int32_t> volley_countdown, volley_reload;
  be<int32_t> volleys_left;  // 0 until armed; only tested for 0
  be<int32_t> burst_length;  // the armed value
  be<int32_t> unused_24, unused_28;
  be<int32_t> spin;       // an angle, never reduced
  be<int32_t> spin_rate;  // added to the spin at every volley
  be<int32_t> rate_countdown, rate_reload;
  be<int32_t> second_countdown, second_reload;
  be<uint32_t> kind;
  be<int32_t> second_counter;
  uint8_t unused_64[16];
};
XRT_CHECK_OFFSET(SpinFanBlock, spin, 32);
XRT_CHECK_OFFSET(SpinFanBlock, kind, 56);
XRT_CHECK_SIZE(SpinFanBlock, 80);

// The enemy's position in its work area.
struct TwinMuzzleOwnerWork {
  be<int32_t> unused_0;
  be<int32_t> x, y;
};
XRT_CHECK_OFFSET(TwinMuzzleOwnerWork, x, 4);

// A bullet of a muzzle's fan: its direction before the swing, and the
// countdown reload of its template's speed step.
struct FanBullet {
  int32_t direction;
  int32_t step_reload;
};
struct FanTable {
  std::span<const FanBullet> left, right;
};

constexpr FanBullet kWideLeft[] = {{248, 3}, {224, 4}, {200, 3}, {176, 2}, {152, 3}, {128, 4}, {104, 3}, {80, 2},
                                   {272, 2}, {296, 3}, {320, 4}, {344, 3}, {368, 2}, {392, 3}, {416, 4}};
constexpr FanBullet kWideRight[] = {{264, 2}, {240, 4}, {216, 3}, {192, 2}, {168, 3}, {144, 4}, {120, 3}, {96, 2},
                                    {288, 3}, {312, 2}, {336, 3}, {360, 4}, {384, 3}, {408, 2}, {432, 3}};
constexpr FanBullet kNarrowLeft[] = {{248, 2}, {176, 3}, {128, 2}, {320, 3}, {368, 2}};
constexpr FanBullet kNarrowRight[] = {{264, 2}, {192, 3}, {144, 2}, {336, 3}, {384, 2}};
// The fourth character's narrow fan, 40 units apart.
constexpr FanBullet kSpacedLeft[] = {{240, 3}, {200, 4}, {160, 3}, {280, 2}, {320, 3}};
constexpr FanBullet kSpacedRight[] = {{272, 2}, {232, 4}, {192, 2}, {312, 3}, {352, 2}};

// The swing is the sine times 64 over 2^16 (wide) or 2^22 (narrow).
constexpr int kWideSwingShift = 16, kNarrowSwingShift = 22;
constexpr int32_t kMuzzleSide = 0x440000, kMuzzleRise = 0x180000;
constexpr int32_t kBaseSpeed = 16;

// A countdown that reloads once it falls below 1, stepping `counter`.
void StepBelowOne(be<int32_t>& countdown, const be<int32_t>& reload, be<int32_t>& counter) {
  countdown = SubWrap(countdown.get(), 1);
  if (countdown.get() >= 1) return;
  counter = AddWrap(counter.get(), 1);
  countdown = reload.get();
}

void FireFan(GuestContext& c, gp<ObjectRecord> owner, uint32_t kind, int32_t x, int32_t y, int32_t speed,
             std::span<const FanBullet> fan, int32_t swing, int32_t side) {
  for (const FanBullet& b : fan) {
    xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
    const gp<BulletTemplate> t = OwnerTemplate(frame, owner.address());
    t->timed_motion = 1;
    t->speed_step = 1;
    t->step_counter = 0;
    t->step_reload = b.step_reload;
    t->speed_limit = -1;
    PlainPoolShot(c, {static_cast<int32_t>(kind), x, y, speed, AddWrap(b.direction, MulWrap(side, swing))}, t);
  }
}

uint32_t SpinFanFrame(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                      const FanTable& table, int swing_shift) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunCommonWorker<SpinFanBlock>(run, [&](gp<SpinFanBlock> b) -> uint32_t {
    StepBelowOne(b->rate_countdown, b->rate_reload, b->spin_rate);
    StepBelowOne(b->second_countdown, b->second_reload, b->second_counter);
    if (BurstWaits(*b, [] {})) return 1;
    if (!CommonCountDown(b->volley_countdown)) return 1;
    b->volley_countdown = b->volley_reload.get();

    b->spin = AddWrap(b->spin.get(), b->spin_rate.get());
    const int32_t s = Sine(c, static_cast<uint32_t>(b->spin.get()));
    const int32_t swing = static_cast<int32_t>(static_cast<uint32_t>(s) << 6) >> swing_shift;
    const TwinMuzzleOwnerWork& w = *gp<TwinMuzzleOwnerWork>(owner->work_address.get());
    const int32_t y = SubWrap(w.y.get(), kMuzzleRise);
    const int32_t speed = SubWrap(kBaseSpeed, static_cast<int32_t>(Word(c, sym::BulletSpeedBonus).get()));
    // The no-fire word is read once for the whole volley.
    if (!PoolNoFire(c)) {
      const uint32_t kind = b->kind.get() & 0xFF;
      FireFan(c, owner, kind, SubWrap(w.x.get(), kMuzzleSide), y, speed, table.left, swing, 1);
      FireFan(c, owner, kind, AddWrap(w.x.get(), kMuzzleSide), y, speed, table.right, swing, -1);
    }
    if (SubTaskStopRequested(run)) run.End();
    return 1;
  });
}

// ---- the aimed bursts -------------------------------------------------------------------

struct TwinAimedBurstBlock {
  be<int32_t> wait, pause;
  be<int32_t> shot_countdown, shot_reload;
  be<int32_t> volleys_left;  // pairs left; 0 until armed
  be<int32_t> burst_length;
  be<int32_t> unused_24, unused_28;
  be<uint32_t> locked[2];  // the left and the right muzzle's direction
  be<uint32_t> kind;
  be<int32_t> speed;
  uint8_t unused_48[16];
};
XRT_CHECK_OFFSET(TwinAimedBurstBlock, locked, 32);
XRT_CHECK_OFFSET(TwinAimedBurstBlock, speed, 44);
XRT_CHECK_SIZE(TwinAimedBurstBlock, 64);

struct SweepingBurstBlock {
  be<int32_t> wait, pause;
  be<int32_t> shot_countdown, shot_reload;
  be<int32_t> volleys_left;  // shots left in the burst; 0 while pausing
  be<int32_t> burst_length;  // one more after each burst
  be<int32_t> bursts_left;
  be<int32_t> unused_28;
  be<uint32_t> direction;  // kept to 16 bits
  be<uint32_t> kind;
  be<int32_t> first_speed;  // 3 faster after each burst
  be<int32_t> second_speed;
  uint8_t unused_48[8];
  be<int32_t> mode;  // 0, 2 or 4
  be<int32_t> shots_fired;
};
XRT_CHECK_OFFSET(SweepingBurstBlock, direction, 32);
XRT_CHECK_OFFSET(SweepingBurstBlock, mode, 56);
XRT_CHECK_SIZE(SweepingBurstBlock, 64);

constexpr int32_t kSweepMuzzleRise = 0x400000;
constexpr uint32_t kSweepTurnStep = 4;
constexpr int32_t kSweepSpeedStep = 3;
// Fewer than this many bursts left: the next burst's mode is 2 higher.
constexpr int32_t kDenserBelow = 3;

}  // namespace common_twin_muzzle_unit_tasks
}  // namespace

using namespace common_twin_muzzle_unit_tasks;

uint32_t SpinFanTaskWide(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                         gp<be<int32_t>>) {
  return SpinFanFrame(c, owner, manager, handle, {kWideLeft, kWideRight}, kWideSwingShift);
}

uint32_t SpinFanTaskNarrow(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>>) {
  const FanTable table = CommonAttackWords().spaced_narrow_spin_fan ? FanTable{kSpacedLeft, kSpacedRight}
                                                                    : FanTable{kNarrowLeft, kNarrowRight};
  return SpinFanFrame(c, owner, manager, handle, table, kNarrowSwingShift);
}

uint32_t TwinAimedBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunCommonWorker<TwinAimedBurstBlock>(run, [&](gp<TwinAimedBurstBlock> b) -> uint32_t {
    if (BurstWaits(*b, [] {})) return 1;
    if (!CommonCountDown(b->shot_countdown)) return 1;
    b->shot_countdown = b->shot_reload.get();
    const TwinMuzzleOwnerWork& w = *gp<TwinMuzzleOwnerWork>(owner->work_address.get());
    const int32_t y = SubWrap(w.y.get(), kMuzzleRise);
    const int32_t muzzles[2] = {SubWrap(w.x.get(), kMuzzleSide), AddWrap(w.x.get(), kMuzzleSide)};
    const CommonAttackTaskWords& words = CommonAttackWords();
    // Both muzzles aim at every pair, so the owner's target stays fresh, but
    // only the first pair's aim is kept for the burst.
    for (int m = 0; m < 2; ++m) {
      const uint32_t d = SubTaskAim(c, owner, muzzles[m], y);
      if (b->volleys_left.get() == b->burst_length.get()) b->locked[m] = d;
      CarriedPoolShot(c, owner, !PoolNoFire(c),
                      {static_cast<int32_t>(b->kind.get()), muzzles[m], y, b->speed.get(),
                       static_cast<int32_t>(b->locked[m].get())},
                      words.twin_aimed_word_18, words.twin_aimed_word_20);
    }
    if (LastVolleyFired(b->volleys_left)) run.End();
    return 1;
  });
}

uint32_t SweepingBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunCommonWorker<SweepingBurstBlock>(run, [&](gp<SweepingBurstBlock> b) -> uint32_t {
    if (BurstWaits(*b, [&] { b->shots_fired = 0; })) return 1;
    if (!CommonCountDown(b->shot_countdown)) return 1;
    b->shot_countdown = b->shot_reload.get();
    const TwinMuzzleOwnerWork& w = *gp<TwinMuzzleOwnerWork>(owner->work_address.get());
    const int32_t x = w.x.get(), y = SubWrap(w.y.get(), kSweepMuzzleRise);
    // A burst starts at the fresh aim; later shots turn toward it a few
    // units at a time.
    const uint32_t aim = SubTaskAim(c, owner, x, y);
    if (b->volleys_left.get() == b->burst_length.get()) b->direction = aim;
    b->direction =
        static_cast<uint32_t>(TurnSubTaskAngle(c, aim, static_cast<int32_t>(b->direction.get()), kSweepTurnStep)) &
        0xFFFF;

    const int32_t mode = b->mode.get();
    const PoolShot first{static_cast<int32_t>(b->kind.get()), x, y, b->first_speed.get(),
                         static_cast<int32_t>(b->direction.get())};
    PoolShot second = first;
    second.speed = b->second_speed.get();
    // The no-fire word is read once for the shot's bullets.
    const bool fires = !PoolNoFire(c);
    if (mode == 0) {
      CarriedPoolShot(c, owner, fires, first, 9, 16);
    } else if (mode == 2) {
      CarriedPoolShot(c, owner, fires, first, 6, 28);
      CarriedPoolShot(c, owner, fires, second, AddWrap(mode, 9), 32);
    } else if (mode == 4) {
      CarriedPoolShot(c, owner, fires, first, 9, 18);
      CarriedPoolShot(c, owner, fires, second, AddWrap(mode / 2, 9), 32);
    }

    b->shots_fired = AddWrap(b->shots_fired.get(), 1);
    if (LastVolleyFired(b->volleys_left)) {
      b->burst_length = AddWrap(b->burst_length.get(), 1);
      b->first_speed = AddWrap(b->first_speed.get(), kSweepSpeedStep);
      b->bursts_left = SubWrap(b->bursts_left.get(), 1);
      if (b->bursts_left.get() < 1) run.End();
      if (b->bursts_left.get() < kDenserBelow) b->mode = AddWrap(mode, 2);
    }
    return 1;
  });
}


}  // namespace orvane::module
