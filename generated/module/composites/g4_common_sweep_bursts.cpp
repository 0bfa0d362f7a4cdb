// The group-4 composite enemy's sweep-and-burst attacks A2, B2 and C2 as the
// common build carries them. Two guns run at once: a burst gun below the
// body fires short bursts, the first shot aimed, the others turning away
// from it, the sense reversed every burst; a sweep gun fires fans that
// walk across the target, reversing after every fan, in waves that change
// the fan. When the sweep gun's waves are spent it falls silent and the
// task ends with the next burst.
#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g4_common_attacks.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g4_common_sweep_bursts {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The sweep gun's words, laid out alike in both attacks.
struct SweepGun {
  be<int32_t> countdown;  // +0
  be<int32_t> period;     // +4: the reload after a shot
  be<int32_t> fan_pause;  // +8: the reload after a fan
  uint8_t unused_12[4];
  be<int32_t> shots_left;      // +16
  be<int32_t> fan_size;        // +20: the reload of +16
  be<int32_t> fans_left;       // +24
  be<int32_t> fans_per_wave;   // +28
  be<int32_t> waves_left;      // +32: below 0 the gun is silent
  be<int32_t> fan_angle;       // +36: A2 the fan's start, C2 its aim
  be<int32_t> kind;            // +40
  be<int32_t> parameter;       // +44
  be<int32_t> next_parameter;  // +48
  be<int32_t> word_18;         // +52
  be<int32_t> word_20;         // +56
  be<int32_t> step;            // +60: its sign is the sense the fan walks
};
XRT_CHECK_OFFSET(SweepGun, shots_left, 16);
XRT_CHECK_OFFSET(SweepGun, waves_left, 32);
XRT_CHECK_OFFSET(SweepGun, step, 60);
XRT_CHECK_SIZE(SweepGun, 64);

struct SweepBurstBlockA {
  SweepGun sweep;
  uint8_t fans_done;  // +64
  uint8_t unused_65[3];
  be<int32_t> burst_countdown;  // +68
  uint8_t unused_72[4];
  be<int32_t> burst_shots;                   // +76: 11 down to 0
  be<int32_t> burst_angle;                   // +80
  be<int32_t> burst_step;                    // +84
  be<int32_t> burst_word_18, burst_word_20;  // +88, +92
};
XRT_CHECK_OFFSET(SweepBurstBlockA, fans_done, 64);
XRT_CHECK_OFFSET(SweepBurstBlockA, burst_countdown, 68);
XRT_CHECK_OFFSET(SweepBurstBlockA, burst_shots, 76);
XRT_CHECK_OFFSET(SweepBurstBlockA, burst_word_20, 92);
XRT_CHECK_SIZE(SweepBurstBlockA, 96);

struct SweepBurstBlockC {
  SweepGun sweep;
  be<int32_t> step_growth;  // +64: added to the step after a wave
  uint8_t fans_done;        // +68
  uint8_t unused_69[3];
  be<int32_t> burst_countdown;  // +72
  uint8_t unused_76[4];
  be<int32_t> burst_shots;  // +80: 3 down to 0
  be<int32_t> burst_angle;  // +84
  be<int32_t> burst_step;   // +88
};
XRT_CHECK_OFFSET(SweepBurstBlockC, step_growth, 64);
XRT_CHECK_OFFSET(SweepBurstBlockC, fans_done, 68);
XRT_CHECK_OFFSET(SweepBurstBlockC, burst_countdown, 72);
XRT_CHECK_OFFSET(SweepBurstBlockC, burst_step, 88);
XRT_CHECK_SIZE(SweepBurstBlockC, 92);

// The burst gun hangs 24 pixels below its base point.
constexpr int32_t kBurstDrop = 0x180000;
constexpr int32_t kBurstKindA = 15, kBurstKindC = 58;

// A burst shot's extra word: the bullet keeps to its owner's layer.
void MarkBurstBullet(uint32_t request) {
  if (request != 0) gp<BulletRequest>(request)->layer_offset = 1;
}

// One frame of attack A2's burst gun; false when the task has ended.
bool BurstGunA(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, const Type1a10Point& base,
               SweepBurstBlockA& b) {
  if (!CountDown(b.burst_countdown)) return true;
  b.burst_countdown = 4;
  const int32_t x = base.x.get(), y = AddWrap(base.y.get(), kBurstDrop);
  const int32_t left = b.burst_shots.get();
  if (left == 11) {
    b.burst_angle = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
  } else if (!Build().g4_sweep_a_fixed_burst) {
    // The burst swings out by the step for five shots, then back.
    b.burst_angle =
        left < 7 ? SubWrap(b.burst_angle.get(), b.burst_step.get()) : AddWrap(b.burst_angle.get(), b.burst_step.get());
  }
  const int32_t word_18 = b.burst_word_18.get(), word_20 = b.burst_word_20.get();
  MarkBurstBullet(G4PoolShot(c, owner, {kBurstKindA, x, y, MulWrap(SubWrap(-8, left), 2), b.burst_angle.get()},
                             CarryWords(word_18, word_20)));
  b.burst_shots = SubWrap(left, 1);
  if (b.burst_shots.get() >= 0) return true;
  b.burst_word_18 = std::min(AddWrap(word_18, 1), 21);
  b.burst_word_20 = std::max(SubWrap(word_20, 1), 8);
  if (b.sweep.waves_left.get() < 0) {
    run.End();
    return false;
  }
  b.burst_shots = 11;
  b.burst_countdown = 48;
  b.burst_step = SubWrap(0, b.burst_step.get());
  return true;
}

// The sweep gun's shot, shared by both attacks: `angle` is the shot's
// direction, `parameter` its bullet parameter. True at the end of a fan.
bool SweepShot(GuestContext& c, gp<ObjectRecord> owner, const Type1a10Point& gun, SweepGun& s, int32_t angle,
               int32_t parameter) {
  G4PoolShot(c, owner, {s.kind.get() & 0xFF, gun.x.get(), gun.y.get(), parameter, angle},
             CarryWords(s.word_18.get(), s.word_20.get()));
  s.shots_left = SubWrap(s.shots_left.get(), 1);
  return s.shots_left.get() < 0;
}

// One frame of attack A2's sweep gun: fans centred on the aim taken at
// their first shot; each wave lengthens the fans (to 30 shots at most) and
// shortens the pauses.
void SweepGunA(GuestContext& c, gp<ObjectRecord> owner, const Type1a10Point& gun, SweepBurstBlockA& b) {
  SweepGun& s = b.sweep;
  if (s.waves_left.get() < 0 || !CountDown(s.countdown)) return;
  s.countdown = s.period.get();
  if (s.shots_left.get() == s.fan_size.get()) {
    const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, gun.x, gun.y));
    s.fan_angle = SubWrap(aim, MulWrap(s.step.get(), s.shots_left.get()) / 2);
  }
  const int32_t angle = AddWrap(s.fan_angle.get(), MulWrap(s.shots_left.get(), s.step.get()));
  if (!SweepShot(c, owner, gun, s, angle, s.parameter.get())) return;
  ToggleTargetPlayer(owner);
  s.shots_left = s.fan_size.get();
  s.countdown = s.fan_pause.get();
  b.fans_done = static_cast<uint8_t>(b.fans_done + 1);
  s.fans_left = SubWrap(s.fans_left.get(), 1);
  s.parameter = s.next_parameter.get();
  s.step = SubWrap(0, s.step.get());
  if (s.fans_left.get() >= 0) return;
  s.fan_size = std::min(AddWrap(s.fan_size.get(), 5), 29);
  s.waves_left = SubWrap(s.waves_left.get(), 1);
  s.countdown = 16;
  s.fan_pause = SubWrap(s.fan_pause.get(), 1);
  s.word_18 = std::min(AddWrap(s.word_18.get(), 1), 19);
  s.shots_left = s.fan_size.get();
  s.fans_left = s.fans_per_wave.get();
  s.word_20 = std::max(SubWrap(s.word_20.get(), 2), 4);
}

// One frame of attack C2's burst gun: four shots 4 frames apart, the pause
// 17 frames; false when the task has ended.
bool BurstGunC(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, const Type1a10Point& base,
               SweepBurstBlockC& b) {
  if (!CountDown(b.burst_countdown)) return true;
  b.burst_countdown = 3;
  const int32_t x = base.x.get(), y = AddWrap(base.y.get(), kBurstDrop);
  const int32_t left = b.burst_shots.get();
  b.burst_angle =
      left == 3 ? static_cast<int32_t>(SubTaskAim(c, owner, x, y)) : AddWrap(b.burst_angle.get(), b.burst_step.get());
  MarkBurstBullet(G4PoolShot(c, owner, {kBurstKindC, x, y, SubWrap(-23, MulWrap(3, left)), b.burst_angle.get()}));
  b.burst_shots = SubWrap(left, 1);
  if (b.burst_shots.get() >= 0) return true;
  if (b.sweep.waves_left.get() < 0) {
    run.End();
    return false;
  }
  b.burst_shots = 3;
  b.burst_step = SubWrap(0, b.burst_step.get());
  b.burst_countdown = 16;
  return true;
}

// One frame of attack C2's sweep gun: each fan ends on the aim taken at its
// first shot; each wave adds a shot (9 at most) and widens the step.
void SweepGunC(GuestContext& c, gp<ObjectRecord> owner, const Type1a10Point& gun, SweepBurstBlockC& b) {
  SweepGun& s = b.sweep;
  if (s.waves_left.get() < 0 || !CountDown(s.countdown)) return;
  s.countdown = s.period.get();
  if (s.shots_left.get() == s.fan_size.get()) {
    s.fan_angle = static_cast<int32_t>(SubTaskAim(c, owner, gun.x, gun.y));
  }
  const int32_t angle = AddWrap(s.fan_angle.get(), MulWrap(s.step.get(), s.shots_left.get()));
  if (!SweepShot(c, owner, gun, s, angle, SubWrap(s.parameter.get(), 16))) return;
  ToggleTargetPlayer(owner);
  s.shots_left = s.fan_size.get();
  s.countdown = s.fan_pause.get();
  s.next_parameter = AddWrap(s.next_parameter.get(), 1);
  s.parameter = s.next_parameter.get();
  s.step = SubWrap(0, s.step.get());
  b.step_growth = SubWrap(0, b.step_growth.get());
  b.fans_done = static_cast<uint8_t>(b.fans_done + 1);
  s.fans_left = SubWrap(s.fans_left.get(), 1);
  if (s.fans_left.get() >= 0) return;
  s.fan_size = std::min(AddWrap(s.fan_size.get(), 1), 8);
  s.waves_left = SubWrap(s.waves_left.get(), 1);
  s.step = AddWrap(s.step.get(), b.step_growth.get());
  b.step_growth = b.step_growth.get() > 0 ? 2 : -2;
  s.countdown = 16;
  s.word_18 = std::min(AddWrap(s.word_18.get(), 1), 6);
  s.shots_left = s.fan_size.get();
  s.fans_left = s.fans_per_wave.get();
  s.word_20 = SubWrap(s.word_20.get(), 2);
}

// Attack B2's block is laid out as C2's: the spray gun's countdown (+72),
// volleys left (+80, 5 down to 0), direction (+84) and turn (+88).
using SweepBurstBlockB = SweepBurstBlockC;
constexpr int32_t kBurstKindB = 34;
constexpr int32_t kBurstVolleysB = 5;

// One frame of attack B2's spray gun: six shots 4 frames apart, the first
// aimed, each 1 faster than the next; false when the task has ended.
bool BurstGunB(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, const Type1a10Point& base,
               SweepBurstBlockB& b) {
  if (!CountDown(b.burst_countdown)) return true;
  b.burst_countdown = 3;
  const int32_t x = base.x.get(), y = AddWrap(base.y.get(), kBurstDrop);
  const int32_t left = b.burst_shots.get();
  b.burst_angle = left == kBurstVolleysB ? static_cast<int32_t>(SubTaskAim(c, owner, x, y))
                                         : AddWrap(b.burst_angle.get(), b.burst_step.get());
  MarkBurstBullet(G4PoolShot(c, owner, {kBurstKindB, x, y, SubWrap(-16, left), b.burst_angle.get()},
                             CarryWords(9, 16)));
  b.burst_shots = SubWrap(left, 1);
  if (b.burst_shots.get() >= 0) return true;
  if (b.sweep.waves_left.get() < 0) {
    run.End();
    return false;
  }
  b.burst_shots = kBurstVolleysB;
  b.burst_countdown = 48;
  b.burst_step = SubWrap(0, b.burst_step.get());
  return true;
}

// One frame of attack B2's sweep gun: fans centred on the aim taken at
// their first shot, walking the other way each fan; each wave adds two
// shots (ten at most), tightens the pauses and raises the shots' words.
void SweepGunB(GuestContext& c, gp<ObjectRecord> owner, const Type1a10Point& gun, SweepBurstBlockB& b) {
  SweepGun& s = b.sweep;
  if (s.waves_left.get() < 0 || !CountDown(s.countdown)) return;
  s.countdown = s.period.get();
  if (s.shots_left.get() == s.fan_size.get()) {
    const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, gun.x, gun.y));
    s.fan_angle = SubWrap(aim, MulWrap(s.fan_size.get(), s.step.get()) / 2);
  }
  const int32_t angle = AddWrap(s.fan_angle.get(), MulWrap(s.shots_left.get(), s.step.get()));
  if (!SweepShot(c, owner, gun, s, angle, s.parameter.get())) return;
  ToggleTargetPlayer(owner);
  s.shots_left = s.fan_size.get();
  s.countdown = s.fan_pause.get();
  s.next_parameter = AddWrap(s.next_parameter.get(), 1);
  s.parameter = s.next_parameter.get();
  b.fans_done = static_cast<uint8_t>(b.fans_done + 1);
  s.step = SubWrap(0, s.step.get());
  b.step_growth = SubWrap(0, b.step_growth.get());
  s.fans_left = SubWrap(s.fans_left.get(), 1);
  if (s.fans_left.get() >= 0) return;
  s.fan_size = std::min(AddWrap(s.fan_size.get(), 2), 9);
  s.shots_left = s.fan_size.get();
  s.waves_left = SubWrap(s.waves_left.get(), 1);
  s.step = AddWrap(s.step.get(), b.step_growth.get());
  s.countdown = 16;
  s.fan_pause = SubWrap(s.fan_pause.get(), 1);
  s.fans_left = s.fans_per_wave.get();
  s.word_18 = std::min(AddWrap(s.word_18.get(), 4), 19);
  s.word_20 = std::max(SubWrap(s.word_20.get(), 2), 5);
}

// A worker frame: the burst gun, then, unless the task ended, the sweep
// gun. Without its block the worker does nothing and goes on.
template <typename Block, typename Burst, typename Sweep>
uint32_t RunSweepBurst(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, Burst&& burst,
                       Sweep&& sweep) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const gp<Block> block = run.Resume<Block>();
  if (!block) return run.End();
  const Type1a11Anchors& guns = Type1a10WorkOf(owner)->Tail().anchors;
  if (burst(c, owner, run, guns.part6, *block)) sweep(c, owner, guns.part5_tip, *block);
  return 1;
}

}  // namespace g4_common_sweep_bursts
}  // namespace

uint32_t CommonSweepBurstAttackA(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  using namespace g4_common_sweep_bursts;
  return RunSweepBurst<SweepBurstBlockA>(c, object, manager, handle, BurstGunA, SweepGunA);
}

uint32_t CommonSweepBurstAttackB(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  using namespace g4_common_sweep_bursts;
  return RunSweepBurst<SweepBurstBlockB>(c, object, manager, handle, BurstGunB, SweepGunB);
}

uint32_t CommonSweepBurstAttackC(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  using namespace g4_common_sweep_bursts;
  return RunSweepBurst<SweepBurstBlockC>(c, object, manager, handle, BurstGunC, SweepGunC);
}

}  // namespace orvane::module
