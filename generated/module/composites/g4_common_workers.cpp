// Five attack workers of the group-4 composite enemy as the common build
// carries them: the main gun's aimed burst, the spinning stream with the
// muzzle row's aimed pairs, the turning stream with the muzzle row's
// spray, the aimed ramp and the swinging stream below the body. Each
// waits out its delay, then fires a burst of shot steps; all but the
// swinging stream kill their task after their last shot and return 0 on
// that frame.
#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g4_common_attacks.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g4_common_workers {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct GunBurstBlock {
  SubTaskSchedule schedule;
  uint8_t starter_24[52];
  be<int32_t> speed, speed_reload;  // +76, +80
  uint8_t unused_84[8];
};
XRT_CHECK_OFFSET(GunBurstBlock, speed, 76);
XRT_CHECK_SIZE(GunBurstBlock, 92);

struct SpinStreamBlock {
  SubTaskSchedule schedule;
  be<int32_t> slot;     // +24
  be<int32_t> word_28;  // not read
  be<int32_t> sign;     // +32
  be<int32_t> pairs;    // +36: pairs fired in the burst
  uint8_t unused_40[8];
  be<int32_t> slot_word;  // +48: the first muzzle's word +8
  be<int32_t> starter_52;
  be<int32_t> stream_countdown, stream_interval;  // +56, +60
  be<int32_t> stream_angle, stream_step;          // +64, +68
  uint8_t unused_72[32];
  be<int32_t> pair_kind;                // +104
  be<int32_t> pair_speed, pair_reload;  // +108, +112
  uint8_t unused_116[4];
  be<int32_t> stream_speed;  // +120
  uint8_t unused_124[4];
};
XRT_CHECK_OFFSET(SpinStreamBlock, slot, 24);
XRT_CHECK_OFFSET(SpinStreamBlock, slot_word, 48);
XRT_CHECK_OFFSET(SpinStreamBlock, stream_countdown, 56);
XRT_CHECK_OFFSET(SpinStreamBlock, pair_kind, 104);
XRT_CHECK_OFFSET(SpinStreamBlock, stream_speed, 120);
XRT_CHECK_SIZE(SpinStreamBlock, 128);

struct TurningStreamBlock {
  SubTaskSchedule schedule;                       // +16: the spray shots left
  be<int32_t> slot;                               // +24
  be<int32_t> stream_countdown, stream_interval;  // +28, +32
  be<int32_t> stream_angle, stream_set;           // +36, +40
  be<int32_t> stream_speed, stream_kind;          // +44, +48
  be<uint32_t> wobble;                            // +52
  be<int32_t> field_counter;                      // +56
  uint8_t unused_60[12];
  be<int32_t> starter_72;
  be<int32_t> cycles_left;  // +76
  uint8_t unused_80[32];
  be<int32_t> spray_kind;                 // +112
  be<int32_t> spray_speed, spray_reload;  // +116, +120
  be<int32_t> parity;                     // +124: odd cycles walk back
  be<int32_t> starter_128;
  uint8_t unused_132[12];
  be<int32_t> cycle_word;  // +144: cleared at each cycle's start
};
XRT_CHECK_OFFSET(TurningStreamBlock, stream_countdown, 28);
XRT_CHECK_OFFSET(TurningStreamBlock, field_counter, 56);
XRT_CHECK_OFFSET(TurningStreamBlock, cycles_left, 76);
XRT_CHECK_OFFSET(TurningStreamBlock, spray_kind, 112);
XRT_CHECK_OFFSET(TurningStreamBlock, parity, 124);
XRT_CHECK_OFFSET(TurningStreamBlock, cycle_word, 144);
XRT_CHECK_SIZE(TurningStreamBlock, 148);

struct AimedRampBlock {
  SubTaskSchedule schedule;
  uint8_t unused_24[4];
  be<int32_t> kind, speed;  // +28, +32
  be<int32_t> starter_36;
  be<int32_t> next_aim;  // +40: the last aim plus the step
  be<int32_t> step;      // +44
  be<int32_t> ramp;      // +48
  be<int32_t> sign;      // +52
};
XRT_CHECK_OFFSET(AimedRampBlock, kind, 28);
XRT_CHECK_OFFSET(AimedRampBlock, sign, 52);
XRT_CHECK_SIZE(AimedRampBlock, 56);

struct SwingStreamBlock {
  SubTaskSchedule schedule;
  be<int32_t> kind, speed;  // +24, +28
  be<int32_t> starter_32;
  be<int32_t> angle;  // +36
  be<int32_t> swing;  // +40
};
XRT_CHECK_OFFSET(SwingStreamBlock, kind, 24);
XRT_CHECK_OFFSET(SwingStreamBlock, swing, 40);
XRT_CHECK_SIZE(SwingStreamBlock, 44);

constexpr int32_t kMainGunKind = 19;
constexpr int32_t kSprayOddKind = 53;
constexpr int32_t kSprayShots = 19;
constexpr int32_t kStreamTargetX = 0x8C0000;  // the stream turns toward (140, 0)
constexpr int32_t kBelowBody = 0x100000;      // the ramp and swing fire 16 pixels above the body's point
constexpr int32_t kLongestSwing = 32;

// The gun point and the muzzle row the body's layout leaves in the work
// area: the trail's first segment, and muzzle k at segment k + 1.
const TrailSegment& Gun(gp<ObjectRecord> owner) { return SubTaskAreaOf(owner)->trail[0]; }
const TrailSegment& Muzzle(gp<ObjectRecord> owner, int32_t k) { return StepSegment(owner, k); }

// A point on the circle of 128 sine units round the gun.
void AroundGun(const GuestContext& c, const TrailSegment& gun, uint32_t angle, int32_t& x, int32_t& y) {
  x = AddWrap(gun.x.get(), MulWrap(Sine(c, angle), 128));
  y = AddWrap(gun.y.get(), MulWrap(Sine(c, angle + 128), 128));
}

// The delay and the burst: `start` when a burst begins, `shot` for each
// shot step; `shot` returns false once the task has been killed.
template <typename Block, typename Start, typename Shot>
uint32_t Schedule(Block& b, Start&& start, Shot&& shot) {
  SubTaskSchedule& s = b.schedule;
  if (s.steps_left.get() == 0) {
    if (CountDown(s.wait)) {
      s.wait = s.pause.get();
      start();
    }
    return 1;
  }
  if (!CountDown(s.step_countdown)) return 1;
  s.step_countdown = s.step_interval.get();
  return shot() ? 1 : 0;
}

// One shot step's end: a shot fewer; the last one kills the task.
bool CountShot(const TaskRun& run, SubTaskSchedule& s) {
  s.steps_left = SubWrap(s.steps_left.get(), 1);
  if (s.steps_left.get() != 0) return true;
  run.End();
  return false;
}

// A worker frame on its block; without it the task ends.
template <typename Block, typename Step>
uint32_t RunG4Worker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, Step&& step) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const gp<Block> block = run.Resume<Block>();
  if (!block) return run.End();
  return step(owner, run, *block);
}

uint32_t GunBurstFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, GunBurstBlock& b) {
  return Schedule(
      b,
      [&] {
        b.schedule.steps_left = b.schedule.steps.get();
        b.speed = b.speed_reload.get();
      },
      [&] {
        const TrailSegment& gun = Gun(owner);
        SubTaskAim(c, owner, gun.x, gun.y);  // taken, and the gun's own angle flown
        G4PoolShot(c, owner, {kMainGunKind, gun.x.get(), gun.y.get(), b.speed.get(), gun.direction.get()},
                   CarryWords(7, 24));
        return CountShot(run, b.schedule);
      });
}

uint32_t SpinStreamFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, SpinStreamBlock& b) {
  if (CountDown(b.stream_countdown)) {
    b.stream_countdown = b.stream_interval.get();
    int32_t x = 0, y = 0;
    AroundGun(c, Gun(owner), static_cast<uint32_t>(b.stream_angle.get()), x, y);
    G4PoolShot(c, owner, {kMainGunKind, x, y, b.stream_speed.get(), b.stream_angle.get()}, CarryWords(3, 170));
    b.stream_angle = AddWrap(b.stream_angle.get(), b.stream_step.get());
  }
  return Schedule(
      b,
      [&] {
        b.slot = 0;
        b.pairs = 0;
        b.schedule.steps_left = b.schedule.steps.get();
        b.pair_speed = b.pair_reload.get();
      },
      [&] {
        const TrailSegment& p = Muzzle(owner, b.slot.get());
        const uint32_t aim = SubTaskAim(c, owner, p.x, p.y);
        const int32_t kind = b.pair_kind.get(), speed = b.pair_speed.get();
        c.Call(sym::FireEnemyBullet, owner.address(), kind, p.x.get(), p.y.get(), speed, aim, 1, 4, 0xFFFF);
        c.Call(sym::FireEnemyBulletAlt, owner.address(), kind, p.x.get(), p.y.get(), SubWrap(speed, 4), aim, 2, 32, 2,
               96, 0xFFFF);
        b.pair_speed = AddWrap(speed, 4);
        SubTaskAim(c, owner, p.x, p.y);
        const bool first = b.schedule.steps_left.get() == b.schedule.steps.get();
        if (first) b.slot_word = p.direction.get();
        b.sign = SubWrap(0, b.sign.get());
        b.pairs = AddWrap(b.pairs.get(), 1);
        b.slot = AddWrap(b.slot.get(), 1);
        if (first) {
          // The stream turns the other way, slower and a little later.
          b.stream_step = SubWrap(0, b.stream_step.get());
          b.stream_speed = AddWrap(b.stream_speed.get(), 8);
          b.stream_countdown = AddWrap(b.stream_countdown.get(), 8);
        }
        return CountShot(run, b.schedule);
      });
}

int32_t WalkStep(const TurningStreamBlock& b) { return b.parity.get() % 2 == 0 ? 1 : -1; }

uint32_t TurningStreamFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, TurningStreamBlock& b) {
  b.wobble = b.wobble.get() + 4;
  if (CountDown(b.stream_countdown)) {
    b.stream_countdown = b.stream_interval.get();
    const TrailSegment& gun = Gun(owner);
    int32_t x = 0, y = 0;
    AroundGun(c, gun, static_cast<uint32_t>(gun.direction.get()) & kAngleMask, x, y);
    const uint32_t target = c.Call<uint32_t>(sym::AngleBetweenPoints, kStreamTargetX, 0, x, y) & 0xFFFF;
    if (b.stream_set.get() == 0) {
      b.stream_angle = static_cast<int32_t>(target);
      b.stream_set = 1;
    }
    b.stream_angle =
        AddWrap(TurnSubTaskAngle(c, target, b.stream_angle.get(), 2), MulWrap(Sine(c, b.wobble.get()), 16) >> 14);
    G4PoolShot(c, owner, {b.stream_kind.get(), x, y, b.stream_speed.get(), b.stream_angle.get()},
               CarryWords(4, AddWrap(b.field_counter.get(), 64) & 0xFFFF));
    b.field_counter = std::max(SubWrap(b.field_counter.get(), 1), 0);
  }
  return Schedule(
      b,
      [&] {
        b.schedule.steps_left = kSprayShots;
        b.slot = 0;
        b.cycle_word = 0;
        b.spray_speed = b.spray_reload.get();
      },
      [&] {
        const int32_t k = b.slot.get();
        const TrailSegment& p = Muzzle(owner, k);
        const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, p.x, p.y));
        const int32_t s =
            AddWrap(static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u)), SubWrap(b.spray_speed.get(), 8));
        if (k % 2 != 0) {
          const int32_t r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u));
          G4PoolShot(c, owner, {kSprayOddKind, p.x.get(), p.y.get(), SubWrap(s, 8), SubWrap(AddWrap(aim, r), 8)});
        }
        G4PoolShot(c, owner, {b.spray_kind.get(), p.x.get(), p.y.get(), s, aim});
        b.slot = AddWrap(k, WalkStep(b));
        b.schedule.steps_left = SubWrap(b.schedule.steps_left.get(), 1);
        if (b.schedule.steps_left.get() != 0) return true;
        // The spray is done: the next walks back from its last muzzle.
        b.parity = AddWrap(b.parity.get(), 1);
        b.schedule.steps_left = kSprayShots;
        b.slot = AddWrap(b.slot.get(), WalkStep(b));
        b.cycles_left = SubWrap(b.cycles_left.get(), 1);
        if (b.cycles_left.get() > 0) return true;
        run.End();
        return false;
      });
}

// The point 16 pixels above the body's own point.
void AboveBody(gp<ObjectRecord> owner, int32_t& x, int32_t& y) {
  const gp<SubTaskArea> area = SubTaskAreaOf(owner);
  x = area->anchor_x.get();
  y = SubWrap(area->anchor_y.get(), kBelowBody);
}

uint32_t AimedRampFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, AimedRampBlock& b) {
  return Schedule(
      b, [&] { b.schedule.steps_left = b.schedule.steps.get(); },
      [&] {
        int32_t x = 0, y = 0;
        AboveBody(owner, x, y);
        const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
        b.next_aim = aim;
        // The firing routine fills the template it is handed (the owner and a
        // zero at +6): the step hands it a zeroed block on its own frame.
        xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
        const gp<BulletTemplate> t = OwnerTemplate(frame, owner.address());
        c.Call(sym::FireEnemyBulletKind2, owner.address(), b.kind.get(), x, y, b.speed.get(), aim, b.ramp.get(), 32,
               t.address());
        b.next_aim = AddWrap(aim, MulWrap(b.step.get(), b.sign.get()));
        b.ramp = AddWrap(b.ramp.get(), 1);
        return CountShot(run, b.schedule);
      });
}

uint32_t SwingStreamFrame(GuestContext& c, gp<ObjectRecord> owner, SwingStreamBlock& b) {
  return Schedule(
      b, [&] { b.schedule.steps_left = b.schedule.steps.get(); },
      [&] {
        int32_t x = 0, y = 0;
        AboveBody(owner, x, y);
        const uint32_t aim = SubTaskAim(c, owner, x, y);
        SubTaskSchedule& s = b.schedule;
        if (s.steps_left.get() == s.steps.get()) b.angle = static_cast<int32_t>(aim);
        b.angle = TurnSubTaskAngle(c, aim, b.angle.get(), 1);
        G4PoolShot(c, owner, {b.kind.get(), x, y, b.speed.get(), b.angle.get()}, CarryWords(16, 32));
        b.angle = AddWrap(b.angle.get(), b.swing.get());
        s.steps_left = SubWrap(s.steps_left.get(), 1);
        if (s.steps_left.get() == 0) {
          // The next burst swings the other way, four shots longer.
          b.swing = SubWrap(0, b.swing.get());
          s.steps = std::min(AddWrap(s.steps.get(), 4), kLongestSwing);
        }
        return true;
      });
}

}  // namespace g4_common_workers
}  // namespace

uint32_t CommonGunBurstAttack(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  using namespace g4_common_workers;
  return RunG4Worker<GunBurstBlock>(
      c, object, manager, handle,
      [&](gp<ObjectRecord> o, const TaskRun& r, GunBurstBlock& b) { return GunBurstFrame(c, o, r, b); });
}

uint32_t CommonSpinStreamPairAttack(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  using namespace g4_common_workers;
  return RunG4Worker<SpinStreamBlock>(
      c, object, manager, handle,
      [&](gp<ObjectRecord> o, const TaskRun& r, SpinStreamBlock& b) { return SpinStreamFrame(c, o, r, b); });
}

uint32_t CommonTurningStreamAttack(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  using namespace g4_common_workers;
  return RunG4Worker<TurningStreamBlock>(
      c, object, manager, handle,
      [&](gp<ObjectRecord> o, const TaskRun& r, TurningStreamBlock& b) { return TurningStreamFrame(c, o, r, b); });
}

uint32_t CommonAimedRampAttack(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  using namespace g4_common_workers;
  return RunG4Worker<AimedRampBlock>(
      c, object, manager, handle,
      [&](gp<ObjectRecord> o, const TaskRun& r, AimedRampBlock& b) { return AimedRampFrame(c, o, r, b); });
}

uint32_t CommonSwingStreamAttack(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  using namespace g4_common_workers;
  return RunG4Worker<SwingStreamBlock>(
      c, object, manager, handle,
      [&](gp<ObjectRecord> o, const TaskRun&, SwingStreamBlock& b) { return SwingStreamFrame(c, o, b); });
}

}  // namespace orvane::module
