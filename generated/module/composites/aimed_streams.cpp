// The aimed streams: waves of 19 steps walking down the body's trail, one
// segment per step. Each step fires a 9-way fan at the target player from
// its segment and, by the steps still left, chains a burst (scissor bursts
// for A, fan bursts for B), aims without firing, or fires the late fans.
//
// The common build's version never reads the player-state byte and takes
// the set byte's values; its starters also set +92 to 0, the first step of a
// wave is the one whose steps left match the block's wave steps (+20, which
// no starter sets: it holds what the task memory held, so the sweep snaps to
// the aim only on a step whose count happens to match and otherwise turns on
// from its start value), and its shots other than A's stream fans come
// straight from the pool.
#include <cstdint>

#include "generated/module/composites/sub_task_model.h"
#include "generated/module/objects/enemy_shots.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace aimed_streams {

constexpr int32_t kFirstWait = 64;
constexpr int32_t kWavePause = 16;
constexpr int32_t kStepInterval = 16;
constexpr int32_t kWaveSteps = 19;
constexpr int32_t kFirstSweep = 256;
constexpr int32_t kStreamKind = 33;
constexpr int32_t kStreamSpeed = -8;
constexpr int32_t kBurstTurnAtWaveStart = -9;
constexpr int32_t kSweepTurn = 4;
constexpr int32_t kStreamWays = 9, kStreamSpacing = 18;
// The bands of a wave by the steps left: bursts from 9 on, 5 to 8 the
// middle band, 4 and less the late fans.
constexpr int32_t kBurstBand = 9, kMiddleBand = 5;
constexpr int32_t kLateSpeedGrowth = 8;
constexpr int32_t kLateKind = 19;

// What the two variants set apart.
struct StreamVariant {
  int32_t slow_interval;  // added to the step interval while the byte is clear
  int32_t slow_speed;     // taken off the stream's speed while the byte is clear
  int32_t extra;          // the stream fan's extra word
  int32_t late_speed;     // the late fans' first speed
};
constexpr StreamVariant kVariantA = {25, 15, 1, -20};
constexpr StreamVariant kVariantB = {10, 10, 0, -12};

// A fan without an extra word: through the firing services, or in the
// common version straight from the pool.
void FireStreamFan(GuestContext& c, gp<ObjectRecord> owner, const SubTaskFan& fan) {
  if (!CommonTrailShotTasks()) {
    FireSubTaskFan(c, owner, fan);
    return;
  }
  FireShotWithoutPlayerState(c, owner, {fan.kind, fan.x, fan.y, fan.speed, fan.angle, true, fan.ways, fan.spacing, 0});
}

// The block's start values the two variants share.
void FillStream(AimedStreamWords& s, int32_t waves, const StreamVariant& v) {
  SubTaskCounters& n = s.counters;
  n.wait = kFirstWait;
  n.pause = kWavePause;
  n.step_countdown = 0;
  n.step_interval = kStepInterval;
  n.steps_left = 0;
  n.segment_step = 0;
  s.sweep = kFirstSweep;
  s.waves_left = waves;
  s.kind = kStreamKind;
  s.speed = kStreamSpeed;
  s.wave_speed = kStreamSpeed;
  s.late_speed = v.late_speed;
  if (CommonTrailShotTasks()) s.word_92 = 0;
}

// A step that is due: where it fires from and the aim from there.
struct StreamStep {
  bool due;
  int32_t k, x, y;
  bool players;
};

// One frame up to the stream fan: the wait, a wave's start, the step
// countdown, then the sweep and the stream fan itself. Not due while
// waiting or between steps (the worker then returns 1).
template <typename WaveStart>
StreamStep StreamFrame(GuestContext& c, gp<ObjectRecord> owner, AimedStreamWords& s, const StreamVariant& v,
                       WaveStart&& wave_start) {
  SubTaskCounters& n = s.counters;
  const bool common = CommonTrailShotTasks();
  const bool waiting = SubTaskWaits(n, [&] {
    n.wait = n.pause.get();
    n.steps_left = kWaveSteps;
    wave_start();
    s.speed = s.wave_speed.get();
    n.segment_step = 0;
  });
  if (waiting) return {};
  const bool players = common || PlayerStateSet(c);
  const int32_t interval = n.step_interval;
  if (!SubTaskStepDue(n, players ? interval : AddWrap(interval, v.slow_interval))) return {};

  const int32_t k = n.segment_step;
  const TrailSegment& segment = StepSegment(owner, k);
  const int32_t x = segment.x, y = segment.y;
  const uint32_t aim = SubTaskAim(c, owner, x, y);
  // The first step of a wave sets the sweep on the aim; it then follows the
  // aim by a few units a step. The fan itself always points at the aim.
  const int32_t first = common ? n.steps.get() : kWaveSteps;
  if (n.steps_left.get() == first) s.sweep = static_cast<int32_t>(aim);
  s.sweep = static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, aim, s.sweep.get(), kSweepTurn));
  const int32_t speed = players ? s.speed.get() : SubWrap(s.speed.get(), v.slow_speed);
  // B's stream fan carries no extra word: the common version takes it from
  // the pool itself.
  const SubTaskFan fan = {s.kind, x, y, speed, static_cast<int32_t>(aim), kStreamWays, kStreamSpacing, v.extra};
  if (v.extra == 0) {
    FireStreamFan(c, owner, fan);
  } else {
    FireSubTaskFan(c, owner, fan);
  }
  return {true, k, x, y, players};
}

// The end of a step: one segment on, one step less; after the last step of
// the last wave the task ends.
uint32_t EndStreamStep(const TaskRun& run, AimedStreamWords& s) {
  NextSegment(s.counters);
  if (CountStep(s.counters)) return 1;
  s.waves_left = s.waves_left.get() - 1;
  if (s.waves_left.get() > 0) return 1;
  return run.End();
}

uint32_t StartAimedStreamTaskA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>> parameters) {
  return StartSubTask<AimedStreamBlockA>(c, owner, manager, handle, sym::RunAimedStreamTaskA,
                                         [&](gp<AimedStreamBlockA> b) {
                                           FillStream(b->stream, parameters[0], kVariantA);
                                           b->layers = 2;
                                           b->burst_speed = 0;
                                           b->burst_arm = static_cast<int32_t>(SubTaskRandomBit(c));
                                         });
}

uint32_t RunAimedStreamTaskA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<AimedStreamBlockA>(run, [&](gp<AimedStreamBlockA> b) -> uint32_t {
    AimedStreamWords& s = b->stream;
    const StreamStep step = StreamFrame(c, owner, s, kVariantA, [&] {
      b->burst_turn = kBurstTurnAtWaveStart;
      b->burst_count = 0;
      if (CommonTrailShotTasks()) b->wave_word = 0;
    });
    if (!step.due) return 1;

    const int32_t left = s.counters.steps_left;
    if (left >= kBurstBand) {
      // No burst on a wave's first step.
      if (left != kWaveSteps) {
        StartChainedSubTask(c, manager, sym::StartScissorBurstTask,
                            {step.k, b->burst_speed, b->burst_turn / 2, s.sweep, b->burst_count / 2, b->burst_arm & 1});
        b->burst_arm = AddWrap(b->burst_arm.get(), 1);
      }
    } else if (left >= kMiddleBand) {
      SubTaskAim(c, owner, step.x, step.y);
      s.late_speed = AddWrap(s.late_speed.get(), kLateSpeedGrowth);
    } else {
      const uint32_t aim = SubTaskAim(c, owner, step.x, step.y);
      if (CommonTrailShotTasks()) {
        // The layered fan from the pool itself; its layer count grows even
        // when the no-fire word held the fan back.
        TurretWaveShot fan = {kLateKind, step.x, step.y, AddWrap(s.late_speed.get(), 2), static_cast<int32_t>(aim),
                              true, 19 + (step.k & 1), 8, 0};
        fan.third_pair = true;
        fan.word_26 = b->layers.get();
        fan.word_28 = 4;
        FireShotWithoutPlayerState(c, owner, fan);
      } else {
        c.Call(sym::FireEnemyBulletVariant6, owner.address(), static_cast<uint32_t>(kLateKind), step.x, step.y,
               static_cast<uint32_t>(AddWrap(s.late_speed.get(), 2)), aim, static_cast<uint32_t>(19 + (step.k & 1)),
               8u, static_cast<uint32_t>(b->layers.get()), 4u, 0u);
      }
      if (step.players) b->layers = AddWrap(b->layers.get(), 1);
    }
    return EndStreamStep(run, s);
  });
}

uint32_t StartAimedStreamTaskB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>> parameters) {
  return StartSubTask<AimedStreamBlockB>(c, owner, manager, handle, sym::RunAimedStreamTaskB,
                                         [&](gp<AimedStreamBlockB> b) {
                                           FillStream(b->stream, parameters[0], kVariantB);
                                           b->bursts = 0;
                                         });
}

uint32_t RunAimedStreamTaskB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<AimedStreamBlockB>(run, [&](gp<AimedStreamBlockB> b) -> uint32_t {
    AimedStreamWords& s = b->stream;
    const StreamStep step = StreamFrame(c, owner, s, kVariantB, [&] {
      b->burst_turn = kBurstTurnAtWaveStart;
      b->burst_count = 0;
      if (CommonTrailShotTasks()) b->wave_word = 0;
    });
    if (!step.due) return 1;

    const int32_t left = s.counters.steps_left;
    if (left >= kBurstBand) {
      StartChainedSubTask(c, manager, sym::StartFanBurstTask,
                          {step.k, b->bursts, b->burst_turn / 3, s.sweep, b->burst_count / 2});
      b->bursts = AddWrap(b->bursts.get(), 1);
      b->burst_turn = AddWrap(b->burst_turn.get(), 2);
    } else if (left >= kMiddleBand) {
      const uint32_t aim = SubTaskAim(c, owner, step.x, step.y);
      FireStreamFan(c, owner, {18, step.x, step.y, s.late_speed, static_cast<int32_t>(aim), 6, 4, 0});
      s.late_speed = AddWrap(s.late_speed.get(), kLateSpeedGrowth);
    } else {
      const uint32_t aim = SubTaskAim(c, owner, step.x, step.y);
      FireStreamFan(c, owner,
                    {kLateKind, step.x, step.y, AddWrap(s.late_speed.get(), 2), static_cast<int32_t>(aim),
                     11 + (step.k & 1), 12, 0});
    }
    return EndStreamStep(run, s);
  });
}

}  // namespace aimed_streams
}  // namespace

XRT_GUEST_ROUTINE(sym::StartAimedStreamTaskA, aimed_streams::StartAimedStreamTaskA);
XRT_GUEST_ROUTINE(sym::RunAimedStreamTaskA, aimed_streams::RunAimedStreamTaskA);
XRT_GUEST_ROUTINE(sym::StartAimedStreamTaskB, aimed_streams::StartAimedStreamTaskB);
XRT_GUEST_ROUTINE(sym::RunAimedStreamTaskB, aimed_streams::RunAimedStreamTaskB);

}  // namespace orvane::module
