// The emitter's sweeping volley and homing burst. The sweep swings a stream
// back and forth across its aim, turning the owner's turret with it and
// firing fans at its second and third ends; the homing burst fires fans
// that turn toward the target by a little each shot and grow from burst to
// burst. Both fire from the emitter point of the owner's work area.
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/common_attack_tasks.h"
#include "generated/module/composites/mounted_attacks.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/effects/burst_records.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace sweep_volleys {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

constexpr int32_t kMuzzleRise = 0x80000;  // the shots leave 8.0 above the emitter

struct EmitterSweepBlock {
  be<int32_t> unused_0;
  be<int32_t> unused_4;
  be<int32_t> shot_countdown;  // +8
  be<int32_t> shot_interval;   // +12
  be<int32_t> sweep;           // +16: added to the base direction
  be<int32_t> sweep_step;      // +20: +5 or -5 a frame
  be<int32_t> base_direction;  // +24
  be<int32_t> rest;            // +28: frames of rest between cycles
  be<int32_t> ends_left;       // +32: sweep ends left in the cycle
  be<int32_t> ends_per_cycle;  // +36
  be<int32_t> end_index;       // +40: counts the sweep ends, never reset
  be<int32_t> cycles_left;     // +44
  be<int32_t> unused_48;
  be<int32_t> third_count;  // +52: the third sweep's stream shots' count word
  uint8_t unused_56[8];
  be<int32_t> unused_64;
  be<int32_t> stream_term;  // +68
  be<int32_t> unused_72;
  uint8_t unused_76[8];
};
XRT_CHECK_OFFSET(EmitterSweepBlock, shot_countdown, 8);
XRT_CHECK_OFFSET(EmitterSweepBlock, rest, 28);
XRT_CHECK_OFFSET(EmitterSweepBlock, cycles_left, 44);
XRT_CHECK_OFFSET(EmitterSweepBlock, third_count, 52);
XRT_CHECK_OFFSET(EmitterSweepBlock, stream_term, 68);
XRT_CHECK_SIZE(EmitterSweepBlock, 84);

struct HomingBurstBlock {
  be<int32_t> pause_countdown;  // +0: between bursts
  be<int32_t> pause;            // +4
  be<int32_t> shot_countdown;   // +8
  be<int32_t> shot_interval;    // +12
  be<int32_t> shots_left;       // +16: 0 between bursts
  be<int32_t> shots;            // +20
  be<int32_t> direction;        // +24: turns toward the target shot by shot
  be<int32_t> fan_count;        // +28: one more after each burst
  be<int32_t> unused_32;
  be<int32_t> bursts_left;  // +36
  be<int32_t> kind;         // +40
  be<int32_t> term;         // +44: rises shot by shot
  be<int32_t> burst_term;   // +48: where the next burst's term starts
};
XRT_CHECK_OFFSET(HomingBurstBlock, direction, 24);
XRT_CHECK_OFFSET(HomingBurstBlock, bursts_left, 36);
XRT_CHECK_OFFSET(HomingBurstBlock, burst_term, 48);
XRT_CHECK_SIZE(HomingBurstBlock, 52);

constexpr int32_t kSweepVolleyStep = 5;
constexpr int32_t kSweepReach = 96;
constexpr int32_t kTurretLow = 192, kTurretHigh = 320;
constexpr int32_t kCycleRest = 64;
constexpr uint32_t kStreamKind = 26, kVolleyKind = 52;
constexpr uint32_t kHomingTurn = 2;

// The fan at a sweep end: term, count and spread, by the end's side, the
// end's index (1 or 2) and the player-state byte.
struct Volley {
  int32_t term, count, spread;
};
constexpr Volley kVolleys[2][2][2] = {
    // negative end: index 1, index 2; each byte clear, byte set
    {{{-16, 3, 54}, {4, 5, 24}}, {{-16, 5, 50}, {4, 7, 20}}},
    // positive end
    {{{-30, 3, 44}, {-10, 5, 24}}, {{-30, 5, 40}, {-10, 7, 20}}},
};

uint32_t Aim(GuestContext& c, gp<ObjectRecord> owner, int32_t x, int32_t y) { return SubTaskAim(c, owner, x, y); }

void SweepEndVolley(GuestContext& c, gp<ObjectRecord> owner, const EmitterSweepBlock& b, bool positive, int32_t x,
                    int32_t y, uint32_t aim) {
  const int32_t index = b.end_index.get();
  if (index != 1 && index != 2) return;
  const Volley& v = kVolleys[positive ? 1 : 0][index - 1][PlayerStateSet(c) ? 1 : 0];
  c.Call(sym::FireEnemyBullet, owner.address(), kVolleyKind, x, SubWrap(y, kMuzzleRise), v.term, aim, v.count, v.spread,
         1u);
}

uint32_t SweepVolleyFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, EmitterSweepBlock& b) {
  const gp<MountedAttackArea> w = MountedAreaOf(owner);
  const int32_t x = w->emitter_x.get(), y = w->emitter_y.get();
  if (b.rest.get() != 0) {
    const int32_t left = SubWrap(b.rest.get(), 1);
    b.rest = left < 1 ? 0 : left;
    return 1;
  }
  if (CountDown(b.shot_countdown)) {
    b.shot_countdown = b.shot_interval.get();
    const int32_t direction = AddWrap(b.base_direction.get(), b.sweep.get());
    if (b.end_index.get() != 2) {
      const int32_t term = PlayerStateSet(c) ? b.stream_term.get() : SubWrap(b.stream_term.get(), 20);
      c.Call(sym::FireEnemyBulletChecked, owner.address(), kStreamKind, x, SubWrap(y, kMuzzleRise), term, direction,
             0u);
    } else {
      c.Call(sym::FireEnemyBulletVariant5, owner.address(), kStreamKind, x, SubWrap(y, kMuzzleRise),
             b.stream_term.get(), direction, b.third_count.get(), 4u, 0u);
    }
  }
  b.sweep = AddWrap(b.sweep.get(), b.sweep_step.get());
  // The turret follows the sweep but stays on the lower part of the circle.
  int32_t turret = AddWrap(b.sweep.get(), b.base_direction.get()) & 511;
  if (turret <= kTurretLow) turret = kTurretLow;
  if (turret >= kTurretHigh) turret = kTurretHigh;
  const gp<MountedAttackArea> o = MountedAreaOf(gp<ObjectRecord>(w->turret_object.get()));
  o->turret_mode = 3;
  o->turret_direction = turret;

  const int32_t sweep = b.sweep.get();
  if (sweep >= kSweepReach) {
    b.sweep_step = SubWrap(0, b.sweep_step.get());
    b.base_direction = static_cast<int32_t>(Aim(c, owner, x, y));
    SweepEndVolley(c, owner, b, true, x, y, Aim(c, owner, x, SubWrap(y, kMuzzleRise)));
  } else if (sweep <= -kSweepReach) {
    SweepEndVolley(c, owner, b, false, x, y, Aim(c, owner, x, SubWrap(y, kMuzzleRise)));
    b.sweep_step = SubWrap(0, b.sweep_step.get());
    b.base_direction = static_cast<int32_t>(Aim(c, owner, x, y));
  } else {
    return 1;
  }
  b.rest = 0;
  b.end_index = AddWrap(b.end_index.get(), 1);
  b.ends_left = SubWrap(b.ends_left.get(), 1);
  if (b.ends_left.get() > 0) return 1;
  // The cycle is over: rest, then sweep once more per cycle than before.
  b.rest = kCycleRest;
  b.ends_per_cycle = AddWrap(b.ends_per_cycle.get(), 1);
  b.ends_left = b.ends_per_cycle.get();
  b.cycles_left = SubWrap(b.cycles_left.get(), 1);
  if (b.cycles_left.get() > 0) return 1;
  return run.End();
}

uint32_t HomingBurstFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, HomingBurstBlock& b) {
  const gp<MountedAttackArea> w = MountedAreaOf(owner);
  const int32_t x = w->emitter_x.get(), y = w->emitter_y.get();
  if (b.shots_left.get() == 0) {
    if (CountDown(b.pause_countdown)) {
      b.pause_countdown = b.pause.get();
      b.shots_left = b.shots.get();
      b.direction = static_cast<int32_t>(Aim(c, owner, x, y));
    }
    return 1;
  }
  if (!CountDown(b.shot_countdown)) return 1;
  b.shot_countdown = b.shot_interval.get();
  const uint32_t aim = Aim(c, owner, x, y);
  const int32_t d = TurnSubTaskAngle(c, aim, b.direction.get(), kHomingTurn);
  b.direction = d;
  const bool set = PlayerStateSet(c);
  c.Call(sym::FireEnemyBullet, owner.address(), b.kind.get(), x, SubWrap(y, kMuzzleRise),
         set ? b.term.get() : SubWrap(b.term.get(), 15), d, b.fan_count.get(), set ? 48u : 78u, 0u);
  b.term = AddWrap(b.term.get(), set ? 4 : 1);
  b.shots_left = SubWrap(b.shots_left.get(), 1);
  if (b.shots_left.get() > 0) return 1;
  // The burst is over: the next one's fans are wider and start faster.
  b.fan_count = AddWrap(b.fan_count.get(), 1);
  b.burst_term = AddWrap(b.burst_term.get(), 8);
  b.term = b.burst_term.get();
  b.bursts_left = SubWrap(b.bursts_left.get(), 1);
  if (b.bursts_left.get() < 1) return run.End();
  return 1;
}

}  // namespace sweep_volleys
}  // namespace

using namespace sweep_volleys;

uint32_t SweepVolleyStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t parameters) {
  const gp<ObjectRecord> owner(object);
  return StartSubTask<EmitterSweepBlock>(
      c, owner, manager, handle, sym::SweepVolleyWorker, [&](gp<EmitterSweepBlock> b) {
        const bool set = PlayerStateSet(c);
        const int32_t ends = StarterParameter(parameters, 0);
        b->unused_0 = 0;
        b->unused_4 = set ? 9 : 3;
        b->shot_countdown = 0;
        b->shot_interval = set ? 12 : 4;
        b->sweep = 0;
        b->sweep_step = SubTaskRandomBit(c) != 0 ? -kSweepVolleyStep : kSweepVolleyStep;
        b->rest = 0;
        b->ends_left = ends;
        b->ends_per_cycle = ends;
        b->end_index = 0;
        b->cycles_left = 1;
        b->unused_48 = StarterParameter(parameters, 1);
        b->third_count = 2;
        b->unused_64 = 64;
        b->stream_term = SubWrap(StarterParameter(parameters, 2), 18);
        b->unused_72 = -18;
        const gp<MountedAttackArea> w = MountedAreaOf(owner);
        b->base_direction = static_cast<int32_t>(SubTaskAim(c, owner, w->emitter_x.get(), w->emitter_y.get()));
      });
}
uint32_t SweepVolleyWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunMountedFrame<EmitterSweepBlock>(c, object, manager, handle, SweepVolleyFrame);
}

uint32_t HomingBurstStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t parameters) {
  return StartSubTask<HomingBurstBlock>(c, gp<ObjectRecord>(object), manager, handle, sym::HomingBurstWorker,
                                        [&](gp<HomingBurstBlock> b) {
                                          b->pause_countdown = 0;
                                          b->pause = 2;
                                          b->shot_countdown = 0;
                                          b->shot_interval = 3;
                                          b->shots_left = 0;
                                          b->shots = PlayerStateSet(c) ? 5 : 3;
                                          b->direction = 0;
                                          b->fan_count = StarterParameter(parameters, 1);
                                          b->unused_32 = 0;
                                          b->bursts_left = StarterParameter(parameters, 0);
                                          b->kind = 33;
                                          b->term = -12;
                                          b->burst_term = -12;
                                        });
}
uint32_t HomingBurstWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunMountedFrame<HomingBurstBlock>(c, object, manager, handle, HomingBurstFrame);
}

XRT_GUEST_ROUTINE(sym::SweepVolleyStarter, SweepVolleyStarter);
// The common build's libraries run the swing stream there, on the block of
// the same starter.
ORVANE_ROUTINE_VERSIONS(sym::SweepVolleyWorker, &BuildDescriptor::common_attack_tasks, &SweepVolleyWorker,
                        &SwingStreamShotTask);
XRT_GUEST_ROUTINE(sym::HomingBurstStarter, HomingBurstStarter);
XRT_GUEST_ROUTINE(sym::HomingBurstWorker, HomingBurstWorker);

}  // namespace orvane::module
