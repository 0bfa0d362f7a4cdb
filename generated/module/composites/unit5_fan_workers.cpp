// The group-5 boss's fan sub-tasks as the common build has them: the
// cycling fan (a repeating cycle of a six-way, a faster five-way and a
// growing fan from a muzzle above the centre), the sweeping fan bursts
// (two-fan bursts whose base angle sweeps to and fro), the side stream fan
// (seven-bullet streams from alternating muzzles with a growing aimed fan
// every second volley) and the quickening fan. Their shots
// are queued from the pool directly, held only by the no-fire word; the
// player-state byte is never read.

#include "generated/module/composites/unit5_fan_workers.h"

#include <algorithm>
#include <cstdint>

#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/boss_patterns.h"
#include "generated/module/composites/sub_task_model.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace unit5_fan_workers {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

constexpr int32_t kUnit = 0x10000;

// ---- the cycling fan ----------------------------------------------------------

struct CyclingFanBlock {
  be<int32_t> unset_0;
  be<int32_t> wait;          // +4
  be<int32_t> pause;         // +8: the wait's reload
  be<int32_t> fan_countdown; // +12
  be<int32_t> fan_interval;  // +16: 2 less a fan, not below 10
  be<int32_t> fans_left;     // +20: 0 while waiting
  be<int32_t> fans;          // +24: of the burst
  be<int32_t> unread_28;
  be<int32_t> unread_32;
  be<int32_t> wait_aim;      // +36: taken as the wait ends, not read
  be<int32_t> kind;          // +40
  be<int32_t> speed;         // +44
  be<int32_t> fan_counter;   // +48: +2 a fan, not read
  be<int32_t> third_ways;    // +52: one more each cycle, at most 5
  be<int32_t> third_spacing; // +56
  uint8_t unset_60[12];
  be<int32_t> wait_aim_copy; // +72
  be<int32_t> cycle;         // +76: 0, 1, 2
  be<int32_t> unread_80[3];
};
XRT_CHECK_OFFSET(CyclingFanBlock, fans_left, 20);
XRT_CHECK_OFFSET(CyclingFanBlock, kind, 40);
XRT_CHECK_OFFSET(CyclingFanBlock, third_spacing, 56);
XRT_CHECK_OFFSET(CyclingFanBlock, cycle, 76);
XRT_CHECK_SIZE(CyclingFanBlock, 92);

constexpr int32_t kCyclingMuzzleUp = 68 * kUnit;
constexpr int32_t kShortestFanInterval = 10;
constexpr int32_t kMostThirdWays = 5;
constexpr int32_t kCyclePause = 8;

// The cycle's three fans: speed added to the base, ways and spacing (the
// third takes the block's words).
struct CycleFan {
  int32_t speed_add, ways, spacing;
};
CycleFan FanOfCycle(const CyclingFanBlock& b) {
  switch (b.cycle.get()) {
    case 0: return {4, 6, 12};
    case 1: return {16, 5, 12};
    default: return {0, b.third_ways.get(), b.third_spacing.get()};
  }
}

// ---- the sweeping fan bursts --------------------------------------------------

struct SweepingFanBurstBlock {
  SubTaskSchedule schedule;     // wait, pause, shot countdown, interval, shots left, shots
  be<int32_t> unset_24;
  be<int32_t> base_angle;       // +28: the first shot's aim, turned by the sweep step each burst
  be<int32_t> offset;           // +32: the angle step per shot, 0 after a burst
  be<int32_t> unset_36;
  be<int32_t> bursts_left;      // +40: of the sweep
  be<int32_t> bursts;           // +44: per sweep
  be<int32_t> ways;             // +48
  be<int32_t> spacing;          // +52: one less a shot, never reset
  be<int32_t> aimed;            // +56: 0 until the first shot has aimed
  be<int32_t> unset_60;
  be<int32_t> random_bit;       // +64: not read
  be<int32_t> sweep_step;       // +68: its sign chosen at the first shot, flipped each sweep
  be<int32_t> angle_step;       // +72
  be<int32_t> sweeps_left;      // +76: after the current one
  uint8_t unset_80[12];
  be<int32_t> kind;             // +92
  be<int32_t> speed;            // +96
  be<int32_t> unread_100;
  uint8_t unset_104[8];
};
XRT_CHECK_OFFSET(SweepingFanBurstBlock, base_angle, 28);
XRT_CHECK_OFFSET(SweepingFanBurstBlock, bursts_left, 40);
XRT_CHECK_OFFSET(SweepingFanBurstBlock, aimed, 56);
XRT_CHECK_OFFSET(SweepingFanBurstBlock, sweeps_left, 76);
XRT_CHECK_OFFSET(SweepingFanBurstBlock, kind, 92);
XRT_CHECK_SIZE(SweepingFanBurstBlock, 112);

constexpr int32_t kSweepShotDown = 16 * kUnit;

// ---- the side stream fan ------------------------------------------------------

struct SideStreamFanBlock {
  SubTaskSchedule schedule;   // +16 is set once from +20 and then only tells it isn't waiting
  uint8_t unset_24[8];
  be<int32_t> unread_32;
  be<int32_t> volleys;        // +36: even volleys stream from the left, odd ones from the right with a fan
  be<int32_t> stream_offset;  // +40: 4 less after each fan, not below 0
  be<int32_t> aim;            // +44: of the current volley
  be<int32_t> unset_48;
  be<int32_t> fan_ways;       // +52: 2 more after each fan
  be<int32_t> stream_kind;    // +56
  be<int32_t> fan_speed;      // +60: the fan flies at this - 8; 5 more after each fan
  be<int32_t> stream_speed;   // +64: the stream flies at this - 16; the fan speed's reload
};
XRT_CHECK_OFFSET(SideStreamFanBlock, volleys, 36);
XRT_CHECK_OFFSET(SideStreamFanBlock, fan_ways, 52);
XRT_CHECK_OFFSET(SideStreamFanBlock, stream_speed, 64);
XRT_CHECK_SIZE(SideStreamFanBlock, 68);

constexpr int32_t kSideMuzzleOut = 20 * kUnit, kSideMuzzleUp = 74 * kUnit;
constexpr int32_t kSideFanUp = 40 * kUnit;
constexpr int32_t kStreamBullets = 7, kStreamStep = 8;
constexpr int32_t kSideFanKind = 19, kSideFanSpacing = 16;

// The common build's side volleys: the set byte's start values, and the
// parameter word picks two words the worker never reads.
void FillSideStreamFan(GuestContext& c, SideStreamFanBlock& b, int32_t side_word) {
  FillSubTaskCounters(b.schedule, 128, 14, 1);
  b.unread_32 = side_word == 0 ? -13 : 13;
  b.volleys = static_cast<int32_t>(SubTaskRandomBit(c));
  b.stream_offset = 12;
  b.aim = side_word == 0 ? 288 : 224;
  b.fan_ways = 3;
  b.stream_kind = 46;
  b.fan_speed = 0;
  b.stream_speed = 0;
}

// ---- the quickening fan ------------------------------------------------------

struct QuickeningFanBlock {
  SubTaskSchedule schedule;  // wait, its reload (2 less each reload, not below 8), shot countdown, ...
  be<int32_t> parameter;     // +24: not read
  be<int32_t> unset_28;
  be<int32_t> bursts;        // +32: +1 a burst
  be<int32_t> aim;           // +36: taken as each wait ends
  be<int32_t> unread_40;     // +40: 32 at each wave
  uint8_t unset_44[16];
  be<int32_t> ways_parity;   // +60: the fan has this + 11 ways
  uint8_t unset_64[8];
  be<int32_t> kind;          // +72
  be<int32_t> speed;         // +76
  be<int32_t> unread_80;
  uint8_t unset_84[8];
};
XRT_CHECK_OFFSET(QuickeningFanBlock, aim, 36);
XRT_CHECK_OFFSET(QuickeningFanBlock, ways_parity, 60);
XRT_CHECK_OFFSET(QuickeningFanBlock, kind, 72);
XRT_CHECK_SIZE(QuickeningFanBlock, 92);

constexpr int32_t kQuickeningWays = 11, kQuickeningSpacing = 16;
constexpr int32_t kShortestQuickeningPause = 8;
constexpr int32_t kQuickeningWaveWord = 32;

}  // namespace unit5_fan_workers
}  // namespace

uint32_t CyclingFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          gp<be<int32_t>>) {
  using namespace unit5_fan_workers;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<CyclingFanBlock>(run, [&](gp<CyclingFanBlock> block) -> uint32_t {
    CyclingFanBlock& b = *block;
    if (b.fans_left.get() == 0) {
      if (!CountDown(b.wait)) return 1;
      b.wait = b.pause.get();
      b.fans_left = b.fans.get();
      const G2COrigin centre = BossReferencePoint(owner);
      const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, centre.x, SubWrap(centre.y, kCyclingMuzzleUp)));
      b.wait_aim = aim;
      b.wait_aim_copy = aim;
      return 1;
    }
    if (!CountDown(b.fan_countdown)) return 1;
    const int32_t interval = b.fan_interval.get();
    b.fan_countdown = interval;
    b.fan_interval = SubWrap(interval, 2) <= kShortestFanInterval ? kShortestFanInterval : SubWrap(interval, 2);

    const G2COrigin centre = BossReferencePoint(owner);
    const int32_t mx = centre.x, my = SubWrap(centre.y, kCyclingMuzzleUp);
    const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, mx, my));
    const CycleFan fan = FanOfCycle(b);
    InlinePoolShot(c, owner.address(), {b.kind.get(), mx, my, AddWrap(b.speed.get(), fan.speed_add), aim}, fan.ways,
                   fan.spacing);

    b.cycle = (b.cycle.get() + 1) % 3;
    if (b.cycle.get() == 0) {
      b.third_ways = AddWrap(b.third_ways.get(), 1) < kMostThirdWays ? AddWrap(b.third_ways.get(), 1) : kMostThirdWays;
      b.fan_countdown = AddWrap(b.fan_countdown.get(), kCyclePause);
    }
    b.fans_left = SubWrap(b.fans_left.get(), 1);
    b.fan_counter = AddWrap(b.fan_counter.get(), 2);
    if (b.fans_left.get() <= 0) run.End();
    return 1;
  });
}

// Two-fan bursts from just below the enemy, their base angle swept to and
// fro from the aim of the task's first shot; the task ends after its last
// sweep. The starter is the common sub-task starter B.
uint32_t SweepingFanBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>>) {
  using namespace unit5_fan_workers;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SweepingFanBurstBlock>(run, [&](gp<SweepingFanBurstBlock> block) -> uint32_t {
    SweepingFanBurstBlock& b = *block;
    if (ScheduleWaits(b.schedule, [] {})) return 1;
    if (!SubTaskStepDue(b.schedule, b.schedule.step_interval.get())) return 1;

    const G2COrigin at = BossLaunchPoint(owner);
    const int32_t sx = at.x, sy = AddWrap(at.y, kSweepShotDown);
    if (b.aimed.get() == 0) {
      b.aimed = 1;
      const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, sx, sy));
      b.base_angle = aim;
      // The sweep turns toward the half of the circle the aim points into.
      const bool lower = (aim & 511) < 256;
      const int32_t step = b.sweep_step.get();
      if ((lower && step < 0) || (!lower && step >= 0)) b.sweep_step = SubWrap(0, step);
    }
    InlinePoolShot(c, owner.address(),
                   {b.kind.get(), sx, sy, b.speed.get(), AddWrap(b.base_angle.get(), b.offset.get())}, b.ways.get(),
                   b.spacing.get());

    b.spacing = SubWrap(b.spacing.get(), 1);
    b.offset = AddWrap(b.offset.get(), b.angle_step.get());
    if (CountStep(b.schedule)) return 1;

    b.offset = 0;
    b.base_angle = AddWrap(b.base_angle.get(), b.sweep_step.get());
    b.bursts_left = SubWrap(b.bursts_left.get(), 1);
    if (b.bursts_left.get() > 0) return 1;

    b.sweep_step = SubWrap(0, b.sweep_step.get());
    b.bursts_left = b.bursts.get();
    b.sweeps_left = SubWrap(b.sweeps_left.get(), 1);
    if (b.sweeps_left.get() >= 0) return 1;
    return run.End();
  });
}

uint32_t SideStreamFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> params) {
  using namespace unit5_fan_workers;
  return StartSubTask<SideStreamFanBlock>(c, owner, manager, handle, sym::SideStreamFanWorker,
                                          [&](gp<SideStreamFanBlock> block) {
                                            FillSideStreamFan(c, *block, params[0].get());
                                          });
}

// Seven-bullet streams from alternating muzzles, fanned out to the muzzle's
// side of the aim; every volley from the right adds an aimed fan that grows
// by two while the stream closes on the aim. It runs until it is asked to
// end, after a volley.
uint32_t SideStreamFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>>) {
  using namespace unit5_fan_workers;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SideStreamFanBlock>(run, [&](gp<SideStreamFanBlock> block) -> uint32_t {
    SideStreamFanBlock& b = *block;
    if (ScheduleWaits(b.schedule, [&] { b.fan_speed = b.stream_speed.get(); })) return 1;
    if (!SubTaskStepDue(b.schedule, b.schedule.step_interval.get())) return 1;

    const G2COrigin at = BossLaunchPoint(owner);
    const int32_t my = SubWrap(at.y, kSideMuzzleUp);
    const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, at.x, my));
    b.aim = aim;
    const bool right = (b.volleys.get() & 1) != 0;
    if (!PoolNoFire(c)) {
      const int32_t mx = right ? AddWrap(at.x, kSideMuzzleOut) : SubWrap(at.x, kSideMuzzleOut);
      for (int32_t k = 0; k < kStreamBullets; ++k) {
        // The stream fans out from the aim to the muzzle's own side.
        const int32_t out = AddWrap(b.stream_offset.get(), kStreamStep * k);
        const int32_t angle = right ? SubWrap(aim, out) : AddWrap(aim, out);
        TakeOwnedPoolShot(c, owner.address(),
                          {b.stream_kind.get(), mx, my, SubWrap(b.stream_speed.get(), 16), angle});
      }
    }
    const int32_t fy = SubWrap(at.y, kSideFanUp);
    const int32_t fan_aim = static_cast<int32_t>(SubTaskAim(c, owner, at.x, fy));
    if (right) {
      InlinePoolShot(c, owner.address(), {kSideFanKind, at.x, fy, SubWrap(b.fan_speed.get(), 8), fan_aim},
                     b.fan_ways.get(), kSideFanSpacing);
      b.fan_ways = AddWrap(b.fan_ways.get(), 2);
      b.fan_speed = AddWrap(b.fan_speed.get(), 5);
      const int32_t offset = SubWrap(b.stream_offset.get(), 4);
      b.stream_offset = offset <= 0 ? 0 : offset;
    }
    b.volleys = AddWrap(b.volleys.get(), 1);
    if (SubTaskStopRequested(run)) return run.End();
    return 1;
  });
}

uint32_t QuickeningFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> params) {
  using namespace unit5_fan_workers;
  return StartSubTask<QuickeningFanBlock>(
      c, owner, manager, handle, sym::QuickeningFanWorker, [&](gp<QuickeningFanBlock> block) {
        QuickeningFanBlock& b = *block;
        FillSubTaskCounters(b.schedule, 24, 0, 1);
        b.parameter = params[0].get();
        b.bursts = static_cast<int32_t>(SubTaskRandomBit(c));
        b.aim = 256;
        // The first fan has 11 ways, the next 12, and so on alternately.
        b.ways_parity = 0;
        b.kind = 25;
        b.speed = -16;
        b.unread_80 = -16;
      });
}

// Waves of one fan from the enemy's position, each wait 2 frames shorter
// than the last (never under 8) and aimed as it ends; the fans take 11 and
// 12 ways by turns. After a wave the task ends when asked to.
uint32_t QuickeningFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>>) {
  using namespace unit5_fan_workers;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<QuickeningFanBlock>(run, [&](gp<QuickeningFanBlock> block) -> uint32_t {
    QuickeningFanBlock& b = *block;
    const G2COrigin at = BossLaunchPoint(owner);
    if (ScheduleWaits(b.schedule, [&] {
          b.schedule.pause = std::max(SubWrap(b.schedule.pause.get(), 2), kShortestQuickeningPause);
          b.unread_40 = kQuickeningWaveWord;
          b.aim = static_cast<int32_t>(SubTaskAim(c, owner, at.x, at.y));
          b.bursts = AddWrap(b.bursts.get(), 1);
        })) {
      return 1;
    }
    if (!SubTaskStepDue(b.schedule, b.schedule.step_interval.get())) return 1;
    InlinePoolShot(c, owner.address(), {b.kind.get() & 255, at.x, at.y, b.speed.get(), b.aim.get()},
                   AddWrap(b.ways_parity.get(), kQuickeningWays), kQuickeningSpacing);
    b.schedule.steps_left = SubWrap(b.schedule.steps_left.get(), 1);
    if (b.schedule.steps_left.get() > 0) return 1;
    b.ways_parity = SubWrap(b.ways_parity.get(), 1) & 1;
    return SubTaskStopRequested(run) ? run.End() : 1;
  });
}

}  // namespace orvane::module
