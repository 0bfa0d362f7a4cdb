// The second group of attack sub-tasks: signals, rings, fans and listed
// objects, all fired from just above the body's anchor. Their starters
// leave the owner's target player alone. Three of them (the pulse signal and
// the two rings) never end by themselves: their owner stops them by marking
// their task record. The pulse signal and the double fan raise eight flag
// words in the owner's work area for the frames their steps fall on.
#include <algorithm>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/composites/unit1b_workers.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace sub_tasks_b {

// The words every block of the group starts with.
struct StepTaskHead {
  be<int32_t> wait;            // +0
  be<int32_t> pause;           // +4: the wait of the next round
  be<int32_t> step_countdown;  // +8
  be<int32_t> step_interval;   // +12
  be<int32_t> steps_left;      // +16: 0 while waiting
  be<int32_t> steps;           // +20: the steps of a round
  be<int32_t> kind;            // +24
  be<int32_t> speed;           // +28
  be<int32_t> start_speed;     // +32
  be<int32_t> angle;           // +36
};
XRT_CHECK_SIZE(StepTaskHead, 40);

struct PulseSignalBlock {
  StepTaskHead head;
  uint8_t unused_40[4];
  be<int32_t> pulse;       // +44: +2 a step
  be<int32_t> phase;       // +48: starts at random, +phase_step a step
  be<int32_t> phase_step;  // +52
  be<int32_t> size;        // +56: +16 a step
};
XRT_CHECK_OFFSET(PulseSignalBlock, pulse, 44);
XRT_CHECK_SIZE(PulseSignalBlock, 60);

struct SwayFanBlock {
  StepTaskHead head;
  uint8_t unused_40[4];
  be<int32_t> second_kind;   // +44
  be<int32_t> second_speed;  // +48
  be<int32_t> step_counter;  // +52
  uint8_t unused_56[4];
  be<int32_t> sway_delay;      // +60: frames before the sway starts
  be<int32_t> sway_phase;      // +64
  be<int32_t> sway_step;       // +68
  be<int32_t> sway_countdown;  // +72
  be<int32_t> sway_reload;     // +76
  be<int32_t> drawn_sign;      // +80: drawn, never read
};
XRT_CHECK_OFFSET(SwayFanBlock, second_kind, 44);
XRT_CHECK_OFFSET(SwayFanBlock, sway_delay, 60);
XRT_CHECK_SIZE(SwayFanBlock, 84);

struct DoubleFanBlock {
  StepTaskHead head;
  uint8_t unused_40[4];
  be<int32_t> second_kind;   // +44
  be<int32_t> second_speed;  // +48
  be<int32_t> step_counter;  // +52
};
XRT_CHECK_OFFSET(DoubleFanBlock, second_kind, 44);
XRT_CHECK_SIZE(DoubleFanBlock, 56);

struct SweepShotBlock {
  StepTaskHead head;
  be<int32_t> reach;  // +40: the template's word +48
  be<int32_t> sweep;  // +44: 20 or -20 a step
};
XRT_CHECK_SIZE(SweepShotBlock, 48);

struct WavingRingBlock {
  StepTaskHead head;
  be<int32_t> base;            // +40
  be<int32_t> wave_stuck;      // +44: 1 once the wave speed reached its bound
  be<int32_t> wave_delay;      // +48
  be<int32_t> wave_phase;      // +52
  be<int32_t> wave_speed;      // +56
  be<int32_t> wave_countdown;  // +60
  be<int32_t> wave_reload;     // +64
  be<int32_t> wave_direction;  // +68: +1 or -1
  // A second set of wave words that the worker doesn't use.
  be<int32_t> unused_wave[6];  // +72
};
XRT_CHECK_OFFSET(WavingRingBlock, wave_direction, 68);
XRT_CHECK_SIZE(WavingRingBlock, 96);

struct ListedSpawnBlock {
  StepTaskHead head;  // +28 the spawn block's word +16, reloaded from +32 every round
  uint8_t unused_40[4];
  be<int32_t> done;  // +44: cleared as the task ends
  uint8_t unused_48[4];
  be<int32_t> drawn;  // +52: drawn, never read
  be<int32_t> one;    // +56
  be<int32_t> size;   // +60
};
XRT_CHECK_OFFSET(ListedSpawnBlock, done, 44);
XRT_CHECK_SIZE(ListedSpawnBlock, 64);

struct ListedRingBlock {
  StepTaskHead head;
  be<int32_t> ring_speed;  // +40: 32, 24, then 16
};
XRT_CHECK_SIZE(ListedRingBlock, 44);

// The block of the cross fan, whose start values come from whatever
// installs it.
using CrossFanBlock = StepTaskHead;

// ---- the steps they share --------------------------------------------------------

constexpr int32_t kShotRise = 0x100000;  // the shots leave 16 units above the anchor
constexpr uint32_t kFlagWords = 8;

struct ShotPoint {
  int32_t x, y;
};
ShotPoint ShotPointOf(gp<ObjectRecord> owner) {
  const gp<SubTaskArea> area = SubTaskAreaOf(owner);
  return {area->anchor_x, SubWrap(area->anchor_y.get(), kShotRise)};
}

void SetFlags(be<int32_t> (&flags)[kFlagWords], int32_t value) {
  for (be<int32_t>& flag : flags) flag = value;
}

// The start values all the group's starters write.
void FillHead(StepTaskHead& h, int32_t pause, int32_t interval, int32_t steps, int32_t kind, int32_t speed,
              int32_t start_speed) {
  FillSubTaskCounters(h, pause, interval, steps);
  h.kind = kind;
  h.speed = speed;
  h.start_speed = start_speed;
}

// The wait between rounds; true while waiting.
bool RoundWaits(StepTaskHead& h) {
  return ScheduleWaits(h, [] {});
}

// One step of the round done; after the round's last the task ends.
uint32_t EndStep(const TaskRun& run, StepTaskHead& h) {
  h.steps_left = h.steps_left.get() - 1;
  return h.steps_left.get() > 0 ? 1 : run.End();
}

int32_t RandomTo(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

// +1, or -1 when a draw of 0..1 gives 1.
int32_t RandomSign(const GuestContext& c) { return SubTaskRandomBit(c) == 1 ? -1 : 1; }

// The turned angle as the rings keep it, in 16 bits.
int32_t TurnToward(GuestContext& c, uint32_t aim, int32_t current, uint32_t step) {
  return TurnSubTaskAngle(c, aim, current, step) & 0xFFFF;
}

// Starts a listed object of `type` at `at` with the spawn words +12 (the
// owner) and those from +16 on.
void StartListed(GuestContext& c, gp<ObjectRecord> owner, uint32_t type, ShotPoint at,
                 std::initializer_list<int32_t> words) {
  WithParameterBlock(
      c, kSpawnParameterBytes,
      [&](gp<be<int32_t>> spawn) {
        spawn[3] = static_cast<int32_t>(owner.address());
        uint32_t w = 4;
        for (int32_t word : words) spawn[w++] = word;
      },
      [&](gp<be<int32_t>> spawn) {
        return c.Call<uint32_t>(sym::StartListedObject, type, at.x, at.y, spawn.address());
      });
}

// ---- pulse signal ----------------------------------------------------------------

uint32_t StartPulseSignalTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>>) {
  return StartQuietSubTask<PulseSignalBlock>(c, owner, manager, handle, sym::RunPulseSignalTask,
                                             [&](PulseSignalBlock& b) {
                                               FillHead(b.head, 128, 3, 4, 37, -32, -32);
                                               b.pulse = 0;
                                               b.phase = RandomTo(c, 7);
                                               b.phase_step = 1;
                                               b.size = 48;
                                             });
}

// Never counts its steps down: once its round has begun it steps every
// fourth frame until it is stopped.
uint32_t RunPulseSignalTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<PulseSignalBlock>(run, [&](gp<PulseSignalBlock> b) -> uint32_t {
    be<int32_t>(&flags)[kFlagWords] = SubTaskAreaOf(owner)->signal_flags;
    SetFlags(flags, 0);
    if (SubTaskStopRequested(run)) return run.End();
    if (RoundWaits(b->head)) return 1;
    if (!SubTaskStepDue(b->head, b->head.step_interval)) return 1;
    SetFlags(flags, 1);
    b->pulse = AddWrap(b->pulse.get(), 2);
    b->size = AddWrap(b->size.get(), 16);
    b->phase = AddWrap(b->phase.get(), b->phase_step.get());
    return 1;
  });
}

// ---- sway fan --------------------------------------------------------------------

uint32_t StartSwayFanTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          gp<be<int32_t>> p) {
  return StartQuietSubTask<SwayFanBlock>(c, owner, manager, handle, sym::RunSwayFanTask, [&](SwayFanBlock& b) {
    FillHead(b.head, 64, 8, 128, 37, -32, -32);
    b.head.angle = p[0].get() != 0 ? 192 : 320;
    b.second_kind = 45;
    b.second_speed = -40;
    b.step_counter = 0;
    b.sway_delay = 0;
    b.sway_phase = 0;
    b.sway_step = 1;
    b.sway_countdown = 1;
    b.sway_reload = 1;
    b.drawn_sign = RandomSign(c);
  });
}

uint32_t RunSwayFanTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SwayFanBlock>(run, [&](gp<SwayFanBlock> b) -> uint32_t {
    if (b->sway_delay.get() != 0) {
      b->sway_delay = std::max(SubWrap(b->sway_delay.get(), 1), 0);
    } else if (CountDown(b->sway_countdown)) {
      b->sway_countdown = b->sway_reload.get();
      b->sway_phase = AddWrap(b->sway_phase.get(), b->sway_step.get());
    }
    const int32_t offset = MulWrap(Sine(c, static_cast<uint32_t>(b->sway_phase.get())), 16) >> 11;

    StepTaskHead& h = b->head;
    if (RoundWaits(h)) return 1;
    if (!SubTaskStepDue(h, h.step_interval)) return 1;
    const ShotPoint at = ShotPointOf(owner);
    const int32_t a = h.angle;
    const bool even = (b->step_counter.get() & 1) == 0;
    const bool players = PlayerStateSet(c);
    // With the byte clear the fans are thinned to one step in five frames.
    if (players || Word(c, sym::StageFrameCounter).get() % 5 == 0) {
      if (even) FireSubTaskFan(c, owner, {h.kind, at.x, at.y, h.speed, a, players ? 22 : 11, players ? 8 : 16, 0});
      FireSubTaskFan(c, owner, {b->second_kind, at.x, at.y, b->second_speed, a, players ? 21 : 10, 8, 1});
    }
    if (!even) {
      const int32_t turns = players ? 5 : 3;
      for (int32_t i = 0; i < turns; ++i) {
        const int32_t angle = AddWrap(a, 128 + i * (players ? 64 : 128));
        c.Call(sym::FireEnemyBulletVariant6, owner.address(), 27u, at.x, at.y, static_cast<uint32_t>(h.speed.get()),
               static_cast<uint32_t>(angle), 5u, 7u, players ? 6u : 2u, players ? 2u : 1u, 2u);
      }
      h.angle = AddWrap(h.angle.get(), offset);
    }
    b->step_counter = AddWrap(b->step_counter.get(), 1);
    return EndStep(run, h);
  });
}

// ---- double fan ------------------------------------------------------------------

uint32_t StartDoubleFanTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>>) {
  return StartQuietSubTask<DoubleFanBlock>(c, owner, manager, handle, sym::RunDoubleFanTask, [&](DoubleFanBlock& b) {
    FillHead(b.head, 0, 16, 2, 19, -40, -40);
    b.second_kind = 19;
    b.second_speed = -28;
    b.step_counter = 0;
  });
}

// A wide fan, then a narrow one along the first step's aim.
uint32_t RunDoubleFanTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<DoubleFanBlock>(run, [&](gp<DoubleFanBlock> b) -> uint32_t {
    be<int32_t>(&flags)[kFlagWords] = SubTaskAreaOf(owner)->fan_flags;
    SetFlags(flags, 0);
    StepTaskHead& h = b->head;
    if (RoundWaits(h)) return 1;
    if (!SubTaskStepDue(h, h.step_interval)) return 1;
    const ShotPoint at = ShotPointOf(owner);
    const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, at.x, at.y));
    if (h.steps_left.get() == h.steps.get()) {
      h.angle = aim;
      SetFlags(flags, 1);
    }
    const bool players = PlayerStateSet(c);
    if (b->step_counter.get() == 0) {
      FireSubTaskFan(c, owner, {h.kind, at.x, at.y, h.speed, h.angle, players ? 26 : 8, players ? 8 : 32, 0});
    } else if (b->step_counter.get() == 1) {
      FireSubTaskFan(c, owner,
                     {b->second_kind, at.x, at.y, b->second_speed, h.angle, players ? 11 : 3, players ? 4 : 16, 0});
    }
    b->step_counter = AddWrap(b->step_counter.get(), 1);
    return EndStep(run, h);
  });
}

// ---- sweep shot ------------------------------------------------------------------

// The parameter words: the side the sweep moves toward, and the template's
// reach.
enum SweepWord : uint32_t { kSweepSideWord, kSweepReachWord };

uint32_t StartSweepShotTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>> p) {
  return StartQuietSubTask<SweepShotBlock>(c, owner, manager, handle, sym::RunSweepShotTask, [&](SweepShotBlock& b) {
    FillHead(b.head, 8, 10, 16, 71, -16, -16);
    b.head.angle = 256;
    b.reach = p[kSweepReachWord].get();
    b.sweep = p[kSweepSideWord].get() != 0 ? -20 : 20;
  });
}

// One template bullet a step on a sweeping angle, each with a small fan;
// the sweep starts eight steps to the side it moves away from.
uint32_t RunSweepShotTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SweepShotBlock>(run, [&](gp<SweepShotBlock> b) -> uint32_t {
    StepTaskHead& h = b->head;
    if (RoundWaits(h)) return 1;
    const bool players = PlayerStateSet(c);
    const int32_t interval = h.step_interval;
    if (!SubTaskStepDue(h, players ? interval : AddWrap(interval, 15))) return 1;
    const ShotPoint at = ShotPointOf(owner);
    const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, at.x, at.y));
    if (h.steps_left.get() == h.steps.get()) h.angle = SubWrap(aim, MulWrap(8, b->sweep.get()));
    const int32_t angle = h.angle;
    WithParameterBlock(
        c, sizeof(BulletTemplate),
        [&](gp<be<int32_t>> t) {
          t[2] = b->sweep.get() / 20;
          t[3] = aim;
          t[12] = players ? b->reach.get() : b->reach.get() / 3;
        },
        [&](gp<be<int32_t>> t) {
          return c.Call<uint32_t>(sym::FireEnemyBulletBasic, owner.address(), static_cast<uint32_t>(h.kind.get()), at.x,
                                  at.y, static_cast<uint32_t>(h.speed.get()), static_cast<uint32_t>(angle),
                                  t.address());
        });
    h.angle = AddWrap(angle, b->sweep.get());
    FireSubTaskFan(c, owner, {18, at.x, at.y, SubWrap(h.speed.get(), 24), angle, players ? 4 : 2, 8, 0xFFFF});
    return EndStep(run, h);
  });
}

// ---- turning ring and waving ring ------------------------------------------------

uint32_t StartTurningRingTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>>) {
  return StartQuietSubTask<StepTaskHead>(c, owner, manager, handle, sym::RunTurningRingTask, [&](StepTaskHead& h) {
    FillHead(h, 8, 16, 32, 17, -40, -40);
    h.angle = 256;
  });
}

// A whole ring a step, its angle turned toward the aim by 4 units a step.
uint32_t RunTurningRingTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>>) {
  constexpr int32_t kRingAngleBias = 0x0C46A6A4;  // the bullet keeps the low 16 bits
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<StepTaskHead>(run, [&](gp<StepTaskHead> h) -> uint32_t {
    if (SubTaskStopRequested(run)) return run.End();
    if (RoundWaits(*h)) return 1;
    if (!SubTaskStepDue(*h, h->step_interval)) return 1;
    const ShotPoint at = ShotPointOf(owner);
    h->angle = TurnToward(c, SubTaskAim(c, owner, at.x, at.y), h->angle, 4);
    const bool players = PlayerStateSet(c);
    FireSubTaskFan(c, owner,
                   {h->kind, at.x, at.y, h->speed, AddWrap(h->angle.get(), kRingAngleBias), players ? 64 : 16,
                    players ? 8 : 32, 0});
    return 1;
  });
}

uint32_t StartWavingRingTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>>) {
  return StartQuietSubTask<WavingRingBlock>(c, owner, manager, handle, sym::RunWavingRingTask, [&](WavingRingBlock& b) {
    FillHead(b.head, 8, 2, 32, 33, -12, -12);
    b.head.angle = 256;
    b.base = 0;
    b.wave_stuck = 0;
    b.wave_delay = 64;
    b.wave_phase = 0;
    b.wave_speed = 0;
    b.wave_countdown = 32;
    b.wave_reload = 32;
    b.wave_direction = RandomSign(c);
    b.unused_wave[0] = 72;
    b.unused_wave[1] = 0;
    b.unused_wave[2] = 0;
    b.unused_wave[3] = 32;
    b.unused_wave[4] = 32;
    b.unused_wave[5] = b.wave_direction.get();
  });
}

// Rings every third frame on an angle that follows the aim by 1 unit a step
// and waves about it; the wave quickens by one every 33 frames up to 4.
uint32_t RunWavingRingTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<WavingRingBlock>(run, [&](gp<WavingRingBlock> b) -> uint32_t {
    if (b->wave_delay.get() != 0) {
      b->wave_delay = std::max(SubWrap(b->wave_delay.get(), 1), 0);
    } else {
      b->wave_phase = AddWrap(b->wave_phase.get(), b->wave_speed.get());
      if (CountDown(b->wave_countdown)) {
        b->wave_countdown = b->wave_reload.get();
        b->wave_speed = AddWrap(b->wave_speed.get(), b->wave_direction.get());
        const bool falling = b->wave_direction.get() < 0;
        if (falling && b->wave_speed.get() <= -4) {
          b->wave_speed = -4;
          b->wave_stuck = 1;
        } else if (!falling && b->wave_speed.get() > 3) {
          b->wave_speed = 4;
          b->wave_stuck = 1;
        }
      }
    }
    const int32_t offset = MulWrap(Sine(c, static_cast<uint32_t>(b->wave_phase.get())), 16) >> 13;
    const int32_t base = AddWrap(b->base.get(), offset);

    StepTaskHead& h = b->head;
    if (SubTaskStopRequested(run)) return run.End();
    if (RoundWaits(h)) return 1;
    if (!SubTaskStepDue(h, h.step_interval)) return 1;
    const ShotPoint at = ShotPointOf(owner);
    h.angle = TurnToward(c, SubTaskAim(c, owner, at.x, at.y), h.angle, 1);
    const bool players = PlayerStateSet(c);
    FireSubTaskFan(c, owner,
                   {h.kind, at.x, at.y, h.speed, AddWrap(base, h.angle.get()), players ? 16 : 8, players ? 32 : 64, 0});
    return 1;
  });
}

// ---- listed objects --------------------------------------------------------------

constexpr uint32_t kListedSpawnType = 247, kListedRingType = 245;

uint32_t StartListedSpawnTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> p) {
  return StartQuietSubTask<ListedSpawnBlock>(c, owner, manager, handle, sym::RunListedSpawnTask,
                                             [&](ListedSpawnBlock& b) {
                                               FillHead(b.head, 64, 2, 1, 72, 44, 44);
                                               b.head.angle = p[0].get();
                                               b.done = 0;
                                               b.drawn = RandomTo(c, 7);
                                               b.one = 1;
                                               b.size = 48;
                                             });
}

uint32_t RunListedSpawnTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<ListedSpawnBlock>(run, [&](gp<ListedSpawnBlock> b) -> uint32_t {
    StepTaskHead& h = b->head;
    if (ScheduleWaits(h, [&] { h.speed = h.start_speed.get(); })) return 1;
    const int32_t interval = h.step_interval;
    if (!SubTaskStepDue(h, PlayerStateSet(c) ? interval : AddWrap(interval, 15))) return 1;
    StartListed(c, owner, kListedSpawnType, ShotPointOf(owner), {h.speed, h.angle});
    h.steps_left = h.steps_left.get() - 1;
    if (h.steps_left.get() > 0) return 1;
    b->done = 0;
    return run.End();
  });
}

// The parameter word: the rounds.
uint32_t StartListedRingTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> p) {
  return StartQuietSubTask<ListedRingBlock>(c, owner, manager, handle, sym::RunListedRingTask, [&](ListedRingBlock& b) {
    FillHead(b.head, 8, 64, p[0].get(), 17, 32, 32);
    b.head.angle = 256;
    b.ring_speed = 32;
  });
}

// A ring of eight listed objects a step, each step's slower than the last
// down to 16.
uint32_t RunListedRingTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>>) {
  constexpr int32_t kSlowest = 16;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<ListedRingBlock>(run, [&](gp<ListedRingBlock> b) -> uint32_t {
    StepTaskHead& h = b->head;
    if (RoundWaits(h)) return 1;
    if (!SubTaskStepDue(h, h.step_interval)) return 1;
    const ShotPoint at = ShotPointOf(owner);
    const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, at.x, at.y));
    const int32_t v = b->ring_speed;
    const int32_t slower = SubWrap(v, 8);
    b->ring_speed = slower < kSlowest + 1 ? kSlowest : slower;
    for (int32_t i = 0; i < 8; ++i) {
      StartListed(c, owner, kListedRingType, at, {h.speed, AddWrap(aim, 32 + 64 * i), v});
    }
    return EndStep(run, h);
  });
}

// ---- cross fan -------------------------------------------------------------------

// Four 31-way fans a quarter turn apart, aimed.
uint32_t RunCrossFanTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<CrossFanBlock>(run, [&](gp<CrossFanBlock> h) -> uint32_t {
    if (RoundWaits(*h)) return 1;
    if (!SubTaskStepDue(*h, h->step_interval)) return 1;
    const ShotPoint at = ShotPointOf(owner);
    const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, at.x, at.y));
    for (int32_t quarter = 0; quarter < 4; ++quarter) {
      FireSubTaskFan(c, owner, {h->kind, at.x, at.y, h->speed, AddWrap(aim, 128 * quarter), 31, 4, 0});
    }
    return EndStep(run, *h);
  });
}

}  // namespace sub_tasks_b
}  // namespace

// Composite unit 1B runs its common-build workers in the libraries that
// carry them, at the symbols of the base workers they replace; the third
// character's libraries, which have no unit 1B, register none of the six.
XRT_GUEST_ROUTINE(sym::StartPulseSignalTask, sub_tasks_b::StartPulseSignalTask);
XRT_GUEST_ROUTINE(sym::RunPulseSignalTask, sub_tasks_b::RunPulseSignalTask);
XRT_GUEST_ROUTINE(sym::StartSwayFanTask, sub_tasks_b::StartSwayFanTask);
ORVANE_ROUTINE_VERSIONS(sym::RunSwayFanTask, &BuildDescriptor::unit1b_tasks, &sub_tasks_b::RunSwayFanTask,
                        &CompositeUnit1BSweepFanTask, kNotBuilt);
XRT_GUEST_ROUTINE(sym::StartDoubleFanTask, sub_tasks_b::StartDoubleFanTask);
ORVANE_ROUTINE_VERSIONS(sym::RunDoubleFanTask, &BuildDescriptor::unit1b_tasks, &sub_tasks_b::RunDoubleFanTask,
                        &CompositeUnit1BAimedPairTask, kNotBuilt);
XRT_GUEST_ROUTINE(sym::StartSweepShotTask, sub_tasks_b::StartSweepShotTask);
ORVANE_ROUTINE_VERSIONS(sym::RunSweepShotTask, &BuildDescriptor::unit1b_tasks, &sub_tasks_b::RunSweepShotTask,
                        &CompositeUnit1BRotatingPairTask, kNotBuilt);
XRT_GUEST_ROUTINE(sym::StartTurningRingTask, sub_tasks_b::StartTurningRingTask);
ORVANE_ROUTINE_VERSIONS(sym::RunTurningRingTask, &BuildDescriptor::unit1b_tasks, &sub_tasks_b::RunTurningRingTask,
                        &CompositeUnit1BTrackingShotTask, kNotBuilt);
XRT_GUEST_ROUTINE(sym::StartWavingRingTask, sub_tasks_b::StartWavingRingTask);
XRT_GUEST_ROUTINE(sym::RunWavingRingTask, sub_tasks_b::RunWavingRingTask);
XRT_GUEST_ROUTINE(sym::StartListedSpawnTask, sub_tasks_b::StartListedSpawnTask);
ORVANE_ROUTINE_VERSIONS(sym::RunListedSpawnTask, &BuildDescriptor::unit1b_tasks, &sub_tasks_b::RunListedSpawnTask,
                        &CompositeUnit1BDropObjectTask, kNotBuilt);
XRT_GUEST_ROUTINE(sym::StartListedRingTask, sub_tasks_b::StartListedRingTask);
XRT_GUEST_ROUTINE(sym::RunListedRingTask, sub_tasks_b::RunListedRingTask);
ORVANE_ROUTINE_VERSIONS(sym::RunCrossFanTask, &BuildDescriptor::unit1b_tasks, &sub_tasks_b::RunCrossFanTask,
                        &CompositeUnit1BCrossShotTask, kNotBuilt);

}  // namespace orvane::module
