// The ring bursts and the listed-object volleys. A ring burst waits, then
// walks one volley down the body's trail: each step a full ring turned at
// random and side rings, aimed at the target player (A) or along the
// direction segment 1 had as the volley began (B). A listed volley fires
// waves of two steps at the trail's head end, each wave ending in one listed
// object; variant B also fires fans.
//
// The common build's ring bursts never read the player-state byte and take
// the set byte's values; their side shots and fans come straight from the
// pool, the wait is reloaded as the volley begins, and A's sign flips after
// every step as B's does. Its starters fill more words of the block, and
// its starter A always gives the byte-set interval and steps. The common
// build's listed volley A fires one pool bullet at every step of a slow
// wave.
#include <algorithm>
#include <cstdint>

#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/objects/enemy_shots.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace ring_bursts {

constexpr int32_t kRingWait = 64;
constexpr int32_t kRingFirstAngle = 256;
constexpr int32_t kRandomRingKind = 46;
constexpr int32_t kSideRingKind = 33;
constexpr int32_t kSideRingOffset = 0x100000;  // 16 units either side of the segment

// Steps and their interval of ring burst A, chosen by the player-state byte
// as the burst starts.
constexpr int32_t kRingStepsA = 10, kRingStepsAThin = 6;
constexpr int32_t kRingIntervalA = 14, kRingIntervalAThin = 42;
constexpr int32_t kRingStepsB = 10, kRingIntervalB = 14;
constexpr int32_t kRingSlowIntervalB = 10;

// The start values the two ring bursts share; the random bit picks the
// side the second and third rings of B turn to first.
void FillRingBurst(const GuestContext& c, RingBurstBlock& b, int32_t interval, int32_t steps, int32_t start_speed) {
  SubTaskCounters& n = b.counters;
  n.wait = kRingWait;
  n.step_countdown = 0;
  n.step_interval = interval;
  n.steps_left = 0;
  n.steps = steps;
  b.sign = SubTaskRandomBit(c) == 1 ? -1 : 1;
  b.ring_angle = kRingFirstAngle;
  b.kind = kRandomRingKind;
  b.start_speed = start_speed;
}

// The words the common build's two starters write beyond the shared ones:
// the wait its worker reloads as the volley begins, the segment, a word
// -1, the parameter word 0 and the speed. Neither worker reads the last
// three.
void FillCommonRingBurst(RingBurstBlock& b, gp<be<int32_t>> parameters) {
  b.counters.pause = kRingWait;
  b.counters.segment_step = 0;
  b.unread_28 = -1;
  b.parameter = parameters[0].get();
  b.speed = b.start_speed.get();
}

void BeginVolley(RingBurstBlock& b) {
  SubTaskCounters& n = b.counters;
  if (CommonTrailShotTasks()) n.wait = n.pause.get();
  n.segment_step = 0;
  b.step_counter = 0;
  n.steps_left = n.steps.get();
  b.speed = b.start_speed.get();
}

// The random ring: a whole turn at random, shaken by up to 4 units either
// way (-4 to 515, which the bullets wrap). Its speed grows by 1 a step.
void FireRandomRing(GuestContext& c, gp<ObjectRecord> owner, RingBurstBlock& b, int32_t x, int32_t y,
                    int32_t slow_speed, int32_t ways, int32_t spacing) {
  const int32_t turn = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 511u));
  const int32_t shake = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 8u));
  FireSubTaskFan(c, owner, {b.kind, x, y, SubWrap(b.speed.get(), slow_speed), turn + shake - 4, ways, spacing, -1});
  b.speed = AddWrap(b.speed.get(), 1);
}

// The end of a step: one segment on; after the volley's last step the task
// ends.
uint32_t EndRingStep(const TaskRun& run, RingBurstBlock& b) {
  NextSegment(b.counters);
  return CountStep(b.counters) ? 1 : run.End();
}

uint32_t StartRingBurstTaskA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> parameters) {
  return StartSubTask<RingBurstBlock>(c, owner, manager, handle, sym::RunRingBurstTaskA, [&](gp<RingBurstBlock> b) {
    if (CommonTrailShotTasks()) {
      FillRingBurst(c, *b, kRingIntervalA, kRingStepsA, -20);
      FillCommonRingBurst(*b, parameters);
      return;
    }
    const bool players = PlayerStateSet(c);
    FillRingBurst(c, *b, players ? kRingIntervalA : kRingIntervalAThin, players ? kRingStepsA : kRingStepsAThin, -20);
  });
}

uint32_t RunRingBurstTaskA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<RingBurstBlock>(run, [&](gp<RingBurstBlock> b) -> uint32_t {
    SubTaskCounters& n = b->counters;
    if (SubTaskWaits(n, [&] { BeginVolley(*b); })) return 1;
    if (!SubTaskStepDue(n, n.step_interval)) return 1;

    // The byte is read afresh at every step; the interval and the steps
    // stay as the starter chose them.
    const bool common = CommonTrailShotTasks();
    const bool players = common || PlayerStateSet(c);
    const TrailSegment& segment = StepSegment(owner, n.segment_step);
    const int32_t x = segment.x, y = segment.y;
    FireRandomRing(c, owner, *b, x, y, players ? 0 : 15, players ? 64 : 32, players ? 8 : 16);
    for (const int32_t side : {kSideRingOffset, -kSideRingOffset}) {
      const int32_t sx = AddWrap(x, side);
      const uint32_t aim = SubTaskAim(c, owner, sx, y);
      if (common) {
        FireShotWithoutPlayerState(c, owner,
                                   {Build().trail_side_shot_kind, sx, y, -12, static_cast<int32_t>(aim), true, 64, 8, 0});
        continue;
      }
      FireSubTaskFan(c, owner,
                     {kSideRingKind, sx, y, players ? -12 : -22, static_cast<int32_t>(aim), players ? 64 : 21,
                      players ? 8 : 24, 0});
    }
    // The common version flips the sign after every step, as B does.
    if (common) b->sign = SubWrap(0, b->sign.get());
    return EndRingStep(run, *b);
  });
}

// The common build's starter B fills the same further words as its
// starter A: its worker, too, reloads the wait from +4.
uint32_t StartRingBurstTaskB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> parameters) {
  return StartSubTask<RingBurstBlock>(c, owner, manager, handle, sym::RunRingBurstTaskB, [&](gp<RingBurstBlock> b) {
    FillRingBurst(c, *b, kRingIntervalB, kRingStepsB, -16);
    if (CommonTrailShotTasks()) FillCommonRingBurst(*b, parameters);
  });
}

uint32_t RunRingBurstTaskB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<RingBurstBlock>(run, [&](gp<RingBurstBlock> b) -> uint32_t {
    SubTaskCounters& n = b->counters;
    if (SubTaskWaits(n, [&] { BeginVolley(*b); })) return 1;
    const bool common = CommonTrailShotTasks();
    const bool players = common || PlayerStateSet(c);
    const int32_t interval = n.step_interval;
    if (!SubTaskStepDue(n, players ? interval : AddWrap(interval, kRingSlowIntervalB))) return 1;

    const TrailSegment& segment = StepSegment(owner, n.segment_step);
    const int32_t x = segment.x, y = segment.y;
    FireRandomRing(c, owner, *b, x, y, players ? 0 : 10, 32, 16);
    // Only refreshes the owner's target.
    SubTaskAim(c, owner, x, y);
    // The whole volley keeps the direction its first segment had.
    if (n.steps_left.get() == n.steps.get()) b->ring_angle = segment.direction.get();

    // The second and third rings turn away from the first by a growing
    // angle (2, 3, 4, ... units, once and twice), to the other side every
    // step.
    const int32_t angle = b->ring_angle;
    const int32_t turn = MulWrap(b->sign.get(), AddWrap(b->step_counter.get(), 2));
    if (common) {
      // The common version's three rings come from the pool itself, with
      // the words the other way round: 16 and 32.
      const int32_t rings[3][2] = {{-20, angle}, {-18, SubWrap(angle, turn)}, {-16, SubWrap(angle, MulWrap(2, turn))}};
      for (const auto& r : rings) {
        FireShotWithoutPlayerState(c, owner, {kSideRingKind, x, y, r[0], r[1], true, 16, 32, 0});
      }
    } else {
      FireSubTaskFan(c, owner, {kSideRingKind, x, y, -20, angle, 32, 16, 0});
    }
    if (!common && players) {
      FireSubTaskFan(c, owner, {kSideRingKind, x, y, -18, SubWrap(angle, turn), 32, 16, 0});
      FireSubTaskFan(c, owner, {kSideRingKind, x, y, -16, SubWrap(angle, MulWrap(2, turn)), 32, 16, 0});
    }

    b->step_counter = AddWrap(b->step_counter.get(), 1);
    b->sign = SubWrap(0, b->sign.get());
    return EndRingStep(run, *b);
  });
}

// ---- listed volleys -------------------------------------------------------------

constexpr int32_t kVolleyPause = 32, kVolleyFastPause = 8;
constexpr int32_t kVolleyPauseShrink = 4;
constexpr int32_t kVolleyInterval = 12, kVolleySlowInterval = 10;
constexpr int32_t kVolleySteps = 2;
constexpr int32_t kVolleyFanSpeed = -8;
constexpr int32_t kVolleyFirstLaunch = 256;
constexpr int32_t kVolleyAimRise = 0x400000;  // the aim is taken 64 units above the head
constexpr uint32_t kListedType = 153;
constexpr int32_t kVolleyFanKind = 19;

// The parameter words: the waves, and the fast flag (short pauses, a
// farther launch, and no fans from B).
enum VolleyWord : uint32_t { kWavesWord, kFastWord };

// The listed object's spawn block words.
struct VolleySpawnBlock {
  uint8_t unset_0[12];
  be<uint32_t> owner;
  be<int32_t> reach;   // 48, 64 with the fast flag; B: 24 while the byte is clear
  be<int32_t> launch;  // the wave's launch direction
  be<int32_t> one;
  uint8_t unset_28[16];
};
XRT_CHECK_OFFSET(VolleySpawnBlock, owner, 12);
XRT_CHECK_SIZE(VolleySpawnBlock, kSpawnParameterBytes);

uint32_t StartListedVolley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>> p, CodeSymbol worker) {
  return StartSubTask<ListedVolleyBlock>(c, owner, manager, handle, worker, [&](gp<ListedVolleyBlock> b) {
    SubTaskCounters& n = b->counters;
    n.wait = 0;
    n.pause = p[kFastWord].get() != 0 ? kVolleyFastPause : kVolleyPause;
    n.step_countdown = 0;
    n.step_interval = kVolleyInterval;
    n.steps_left = 0;
    n.steps = kVolleySteps;
    // The heap doesn't clear the block: unset, the counter would leave which
    // of B's fans has 8 ways to what the block held before.
    b->step_counter = 0;
    b->launch = kVolleyFirstLaunch;
    b->waves_left = p[kWavesWord].get();
    b->fan_start_speed = kVolleyFanSpeed;
  });
}

uint32_t StartListedVolleyTaskA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>> p) {
  return StartListedVolley(c, owner, manager, handle, p, sym::RunListedVolleyTaskA);
}
uint32_t StartListedVolleyTaskB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>> p) {
  return StartListedVolley(c, owner, manager, handle, p, sym::RunListedVolleyTaskB);
}

// One frame of a listed volley; B's fans and its spawn distance apart.
template <bool kVariantB>
uint32_t RunListedVolley(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                         gp<be<int32_t>> p) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<ListedVolleyBlock>(run, [&](gp<ListedVolleyBlock> b) -> uint32_t {
    SubTaskCounters& n = b->counters;
    // Each wave's pause is 4 frames shorter than the last, down to 8.
    const bool waiting = SubTaskWaits(n, [&] {
      n.wait = n.pause.get();
      n.pause = std::max(SubWrap(n.pause.get(), kVolleyPauseShrink), kVolleyFastPause);
      n.steps_left = n.steps.get();
      b->fan_speed = b->fan_start_speed.get();
    });
    if (waiting) return 1;
    const bool players = PlayerStateSet(c);
    const int32_t interval = n.step_interval;
    if (!SubTaskStepDue(n, kVariantB && !players ? AddWrap(interval, kVolleySlowInterval) : interval)) return 1;

    const gp<SubTaskArea> area = SubTaskAreaOf(owner);
    // Only refreshes the owner's target.
    SubTaskAim(c, owner, area->anchor_x, SubWrap(area->anchor_y.get(), kVolleyAimRise));
    const TrailSegment& head = area->trail[0];
    if (n.steps_left.get() == n.steps.get()) b->launch = head.direction.get();
    const bool fast = p[kFastWord].get() != 0;
    // The common build's A charges each step with a bullet from the pool
    // along the wave's direction, unless the wave is a fast one.
    const bool common_a = !kVariantB && Build().group_1_side_streams == CommonOwnRoutineVersion::kCommon;
    if (common_a && !fast && !PoolNoFire(c)) {
      const int32_t parameter = (b->step_counter.get() & 1) != 0 ? 7 : 8;
      TakeOwnedPoolShot(c, owner.address(), {kVolleyFanKind, head.x, head.y, b->fan_speed, b->launch},
                        CarryWords(parameter, 24));
    }
    if (kVariantB && !fast) {
      // The way count alternates, so the 7-way fans fall between the 8-way
      // fans' directions.
      const int32_t ways = (b->step_counter.get() & 1) == 0 ? 8 : 7;
      FireSubTaskFan(c, owner, {kVolleyFanKind, head.x, head.y, b->fan_speed, b->launch, ways, players ? 24 : 34, 0});
    }
    b->step_counter = AddWrap(b->step_counter.get(), 1);
    if (CountStep(n)) return 1;

    const int32_t reach = fast ? 64 : kVariantB && !players ? 24 : 48;
    WithParameterBlock(
        c, kSpawnParameterBytes,
        [&](gp<be<int32_t>> words) {
          const gp<VolleySpawnBlock> spawn(words.address());
          spawn->owner = owner.address();
          spawn->reach = reach;
          spawn->launch = b->launch.get();
          spawn->one = 1;
        },
        [&](gp<be<int32_t>> words) {
          return c.Call<uint32_t>(sym::StartListedObject, kListedType, head.x.get(), head.y.get(), words.address());
        });
    b->waves_left = b->waves_left.get() - 1;
    if (b->waves_left.get() > 0) return 1;
    run.End();
    return common_a ? 1 : 0;
  });
}

}  // namespace ring_bursts
}  // namespace

XRT_GUEST_ROUTINE(sym::StartRingBurstTaskA, ring_bursts::StartRingBurstTaskA);
XRT_GUEST_ROUTINE(sym::RunRingBurstTaskA, ring_bursts::RunRingBurstTaskA);
XRT_GUEST_ROUTINE(sym::StartRingBurstTaskB, ring_bursts::StartRingBurstTaskB);
XRT_GUEST_ROUTINE(sym::RunRingBurstTaskB, ring_bursts::RunRingBurstTaskB);
XRT_GUEST_ROUTINE(sym::StartListedVolleyTaskA, ring_bursts::StartListedVolleyTaskA);
XRT_GUEST_ROUTINE(sym::RunListedVolleyTaskA, ring_bursts::RunListedVolley<false>);
XRT_GUEST_ROUTINE(sym::StartListedVolleyTaskB, ring_bursts::StartListedVolleyTaskB);
XRT_GUEST_ROUTINE(sym::RunListedVolleyTaskB, ring_bursts::RunListedVolley<true>);

}  // namespace orvane::module
