#pragma once
// The composite enemies' attack sub-tasks: short-lived task pairs on the
// 30-record pool of the owner's task manager. A starter takes and fills the
// task's block, flips the owner's target player (the first group's do) and
// switches to its worker; the worker counts frames, fires from the points of
// the owner's work area and ends its task after its last step.
//
// Every pair counts with the same two countdowns: a wait (+0) before each
// wave and a step countdown (+8) between steps, each lowered once a frame
// and due when it goes below 0. While no steps are left in the wave (+16 is
// 0) the worker is waiting.
//
// This header holds the blocks of the pairs and the steps they share.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "generated/module/effects/burst_records.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"

namespace orvane::module {

// ---- the body's trail ---------------------------------------------------------

inline constexpr uint32_t kSubTaskTrailSegments = 21;

// One point of the trail that the body's layout leaves in the work area.
struct TrailSegment {
  be<int32_t> x, y;       // 16.16
  be<int32_t> direction;  // 0..511
  uint8_t layout_owned_12[8];
};
XRT_CHECK_SIZE(TrailSegment, 20);

// The words of the owner's work area that the sub-tasks read: the head's
// anchor and the trail behind it.
struct SubTaskArea {
  uint8_t layout_owned_0[8];
  be<int32_t> anchor_x, anchor_y;
  uint8_t layout_owned_16[1804];
  be<int32_t> signal_flags[8];  // 1 on the pulse signal's step frames
  be<int32_t> fan_flags[8];     // 1 on the double fan's first-step frame
  uint8_t layout_owned_1884[7744];
  TrailSegment trail[kSubTaskTrailSegments];
};
XRT_CHECK_OFFSET(SubTaskArea, anchor_x, 8);
XRT_CHECK_OFFSET(SubTaskArea, signal_flags, 1820);
XRT_CHECK_OFFSET(SubTaskArea, fan_flags, 1852);
XRT_CHECK_OFFSET(SubTaskArea, trail, 9628);

inline gp<SubTaskArea> SubTaskAreaOf(gp<ObjectRecord> owner) { return gp<SubTaskArea>(owner->work_address); }

// ---- the blocks ---------------------------------------------------------------

// The schedule alone, for the pairs whose block goes on with words of its
// own from +24.
struct SubTaskSchedule {
  be<int32_t> wait;            // +0
  be<int32_t> pause;           // +4: the wait of the next wave
  be<int32_t> step_countdown;  // +8
  be<int32_t> step_interval;   // +12
  be<int32_t> steps_left;      // +16: 0 while waiting
  be<int32_t> steps;           // +20: the steps of a wave
};
XRT_CHECK_SIZE(SubTaskSchedule, 24);

// The countdowns and the wave words every pair keeps at the head of its
// block.
struct SubTaskCounters {
  be<int32_t> wait;            // +0
  be<int32_t> pause;           // +4: the wait of the next wave, where the pair has one
  be<int32_t> step_countdown;  // +8
  be<int32_t> step_interval;   // +12
  be<int32_t> steps_left;      // +16: 0 while waiting
  be<int32_t> steps;           // +20: the steps of a wave, where the pair has them
  be<int32_t> segment_step;    // +24: k, the step fires from trail segment k + 1
};
XRT_CHECK_SIZE(SubTaskCounters, 28);

// The aimed streams' words up to +96; the two variants differ after them.
struct AimedStreamWords {
  SubTaskCounters counters;
  uint8_t unused_28[12];
  be<int32_t> sweep;       // +40
  be<int32_t> waves_left;  // +44
  uint8_t unused_48[32];
  be<int32_t> kind;        // +80
  be<int32_t> speed;       // +84
  be<int32_t> wave_speed;  // +88
  be<int32_t> word_92;     // 0 from the common build's starters, never read
  be<int32_t> late_speed;  // +96: grows across the waves
};
XRT_CHECK_OFFSET(AimedStreamWords, sweep, 40);
XRT_CHECK_OFFSET(AimedStreamWords, kind, 80);
XRT_CHECK_OFFSET(AimedStreamWords, late_speed, 96);

struct AimedStreamBlockA {
  AimedStreamWords stream;
  be<int32_t> layers;       // +100: of the last band's fans
  be<int32_t> burst_speed;  // +104: the words the scissor bursts get
  be<int32_t> burst_turn;   // +108
  be<int32_t> burst_count;  // +112
  be<int32_t> burst_arm;    // +116: +1 per burst, so the arms alternate
  be<int32_t> wave_word;    // +120: cleared as a wave starts (common version), never read
};
XRT_CHECK_OFFSET(AimedStreamBlockA, burst_arm, 116);
XRT_CHECK_OFFSET(AimedStreamBlockA, wave_word, 120);
XRT_CHECK_SIZE(AimedStreamBlockA, 124);

struct AimedStreamBlockB {
  AimedStreamWords stream;
  be<int32_t> bursts;       // +100: the fan bursts started so far, all waves
  be<int32_t> burst_turn;   // +104
  be<int32_t> burst_count;  // +108
  be<int32_t> wave_word;    // +112: cleared as a wave starts (common version), never read
};
XRT_CHECK_OFFSET(AimedStreamBlockB, burst_count, 108);
XRT_CHECK_OFFSET(AimedStreamBlockB, wave_word, 112);
XRT_CHECK_SIZE(AimedStreamBlockB, 116);

struct ScissorBurstBlock {
  SubTaskCounters counters;
  be<int32_t> arm_a;  // +28
  be<int32_t> arm_b;  // +32
  uint8_t unused_36[4];
  be<int32_t> arm_bit;  // +40: 0 fires along arm A, 1 along arm B
  uint8_t unused_44[4];
  be<int32_t> arm_step;  // +48
  uint8_t unused_52[24];
  be<int32_t> kind;         // +76
  be<int32_t> speed;        // +80: +1 per step
  be<int32_t> start_speed;  // +84
  uint8_t unused_88[4];
};
XRT_CHECK_OFFSET(ScissorBurstBlock, arm_step, 48);
XRT_CHECK_OFFSET(ScissorBurstBlock, kind, 76);
XRT_CHECK_SIZE(ScissorBurstBlock, 92);

struct FanBurstBlock {
  SubTaskCounters counters;
  be<int32_t> angle;  // +28
  uint8_t unused_32[8];
  be<int32_t> angle_step;  // +40
  uint8_t unused_44[24];
  be<int32_t> kind;         // +68
  be<int32_t> speed;        // +72
  be<int32_t> start_speed;  // +76
  uint8_t unused_80[4];
};
XRT_CHECK_OFFSET(FanBurstBlock, angle_step, 40);
XRT_CHECK_OFFSET(FanBurstBlock, kind, 68);
XRT_CHECK_SIZE(FanBurstBlock, 84);

struct RingBurstBlock {
  SubTaskCounters counters;
  be<int32_t> unread_28;     // +28: -1 from the common starters, never read
  be<int32_t> sign;          // +32: +1 or -1, flipped every step
  be<int32_t> step_counter;  // +36
  uint8_t unused_40[8];
  be<int32_t> ring_angle;  // +48
  be<int32_t> parameter;   // +52: the common starters' parameter word 0, never read
  uint8_t unused_56[32];
  be<int32_t> kind;         // +88
  be<int32_t> speed;        // +92: +1 per step
  be<int32_t> start_speed;  // +96
  uint8_t unused_100[8];
};
XRT_CHECK_OFFSET(RingBurstBlock, sign, 32);
XRT_CHECK_OFFSET(RingBurstBlock, unread_28, 28);
XRT_CHECK_OFFSET(RingBurstBlock, ring_angle, 48);
XRT_CHECK_OFFSET(RingBurstBlock, parameter, 52);
XRT_CHECK_OFFSET(RingBurstBlock, kind, 88);
XRT_CHECK_SIZE(RingBurstBlock, 108);

struct ListedVolleyBlock {
  SubTaskCounters counters;
  uint8_t unused_28[4];
  be<int32_t> step_counter;  // +32
  be<int32_t> launch;        // +36: the direction handed to the listed object
  be<int32_t> waves_left;    // +40
  uint8_t unused_44[32];
  be<int32_t> fan_speed;        // +76
  be<int32_t> fan_start_speed;  // +80
  uint8_t unused_84[8];
};
XRT_CHECK_OFFSET(ListedVolleyBlock, launch, 36);
XRT_CHECK_OFFSET(ListedVolleyBlock, fan_speed, 76);
XRT_CHECK_SIZE(ListedVolleyBlock, 92);

// ---- the steps the pairs share --------------------------------------------------

// One run of a sub-task: the owner, its manager and the task's handle on
// the 30-record pool.
inline TaskRun SubTaskRun(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return TaskRun(c, owner.address(), manager, handle, TaskPool::k30);
}

// The game block's player-state byte (the byte that also lets enemy
// bullets fire at any height): while it is clear, most patterns are
// thinned out.
inline bool PlayerStateSet(const GuestContext& c) { return GameBlock::Current(c)->fire_anywhere != 0; }

// The firing family's height rule, for the bullets a sub-task takes from
// the pool itself: while the player-state byte is clear (`players` false)
// no bullet starts above y 160.0.
inline bool FiresAtHeight(bool players, int32_t y) {
  constexpr int32_t kLowestFiringY = 0xA00000;
  return players || y >= kLowestFiringY;
}

// The player-state byte as the step workers read it that take the set
// byte's values in every library but the base one, whatever the byte holds.
inline bool StepPlayerStateSet(const GuestContext& c) {
  return Build().step_workers_ignore_mode_byte || PlayerStateSet(c);
}

// Flips the owner's target player: 0 to 1, 1 to 0.
inline void ToggleTargetPlayer(gp<ObjectRecord> owner) {
  owner->preferred_player = (owner->preferred_player.get() - 1) & 1;
}

// The starter of a pair: takes the block, lets `fill` write it, flips the
// owner's target player and switches to `worker`. Without a block the task
// ends and the owner is left as it was.
template <typename Block, typename Fill>
uint32_t StartSubTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, CodeSymbol worker,
                      Fill&& fill) {
  return StartWorker<Block>(SubTaskRun(c, owner, manager, handle), worker, [&](gp<Block> block) {
    fill(block);
    ToggleTargetPlayer(owner);
  });
}

// The composite enemy's trail shot tasks as the common build has them: the
// set byte's values whatever the byte holds, the byte never read.
inline bool CommonTrailShotTasks() { return Build().trail_shot_tasks == TrailShotTaskVersion::kCommon; }

// The same for the pairs whose starters leave the owner alone; `fill` gets
// the block itself.
template <typename Block, typename Fill>
uint32_t StartQuietSubTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           CodeSymbol worker, Fill&& fill) {
  return StartWorker<Block>(SubTaskRun(c, owner, manager, handle), worker, [&](gp<Block> block) { fill(*block); });
}

// A starter's block as a row of words at the attack's offsets: what each
// word means is the worker's business, and the words a starter doesn't
// write keep what the task memory held.
template <uint32_t Bytes>
struct StarterWords {
  be<int32_t> words[Bytes / 4];
  void Set(uint32_t offset, int32_t value) { words[offset / 4] = value; }
  // Writes `values` to the words from +offset on, one after another.
  void SetRun(uint32_t offset, std::initializer_list<int32_t> values) {
    for (int32_t v : values) {
      Set(offset, v);
      offset += 4;
    }
  }
};

// StartSubTask on a row of `Bytes` bytes of words; `fill` gets the row itself.
template <uint32_t Bytes, typename Fill>
uint32_t StartFlippingSubTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              CodeSymbol worker, Fill&& fill) {
  return StartSubTask<StarterWords<Bytes>>(c, owner, manager, handle, worker,
                                           [&](gp<StarterWords<Bytes>> b) { fill(*b); });
}

// `current` turned toward `aim` by at most `step` angle units.
int32_t TurnSubTaskAngle(GuestContext& c, uint32_t aim, int32_t current, uint32_t step);

// The counters as a starter leaves them: no wait or step pending and no
// steps left, with the wait, the step interval and the steps of a wave.
template <typename Counters>
void FillSubTaskCounters(Counters& b, int32_t pause, int32_t interval, int32_t steps) {
  b.wait = 0;
  b.pause = pause;
  b.step_countdown = 0;
  b.step_interval = interval;
  b.steps_left = 0;
  b.steps = steps;
}

// The worker's wait: while no steps are left, lowers the wait countdown
// and, when it runs out, lets `begin` start the steps; true while waiting
// (the frame is then spent).
template <typename Counters, typename Begin>
bool SubTaskWaits(Counters& b, Begin&& begin) {
  if (b.steps_left.get() != 0) return false;
  if (CountDown(b.wait)) begin();
  return true;
}

// The wait of a schedule whose waves all have `steps` steps after a wait of
// `pause`: when it runs out, both are reloaded and `begin` starts the wave.
template <typename Counters, typename Begin>
bool ScheduleWaits(Counters& b, Begin&& begin) {
  return SubTaskWaits(b, [&] {
    b.wait = b.pause.get();
    b.steps_left = b.steps.get();
    begin();
  });
}

// True when the owner has asked the task to stop (its record's stop word).
bool SubTaskStopRequested(const TaskRun& run);

// The worker's step counting: lowers the step countdown and, when it runs
// out, reloads it with `interval`; false while the step isn't due.
template <typename Counters>
bool SubTaskStepDue(Counters& b, int32_t interval) {
  if (!CountDown(b.step_countdown)) return false;
  b.step_countdown = interval;
  return true;
}

// One step done; true while steps are left in the wave.
template <typename Counters>
bool CountStep(Counters& b) {
  b.steps_left = b.steps_left.get() - 1;
  return b.steps_left.get() > 0;
}

// The streams and rings walk down the trail: their next step fires one
// segment further on.
inline void NextSegment(SubTaskCounters& b) { b.segment_step = AddWrap(b.segment_step.get(), 1); }

// The trail segment that step k fires from. A burst's k comes from its
// parameter block, so the segment is found as the game finds it, by its
// offset in the work area.
inline TrailSegment& StepSegment(gp<ObjectRecord> owner, int32_t k) {
  const uint32_t segment = static_cast<uint32_t>(k) + 1;
  return *gp<TrailSegment>(owner->work_address + offsetof(SubTaskArea, trail) + sizeof(TrailSegment) * segment);
}

// The heading from (x, y) toward the owner's target player (256 with no
// player in play).
uint32_t SubTaskAim(GuestContext& c, gp<ObjectRecord> owner, int32_t x, int32_t y);

// A fan of `ways` bullets `spacing` angle units apart, centred on `angle`.
struct SubTaskFan {
  int32_t kind;
  int32_t x, y;
  int32_t speed;
  int32_t angle;
  int32_t ways, spacing;
  int32_t extra;
};
void FireSubTaskFan(GuestContext& c, gp<ObjectRecord> owner, const SubTaskFan& fan);

// Starts another sub-task on the owner's 30-record pool with the words of
// an 80-byte parameter block (the others 0); its handle, 0 when the pool is
// full.
uint32_t StartChainedSubTask(GuestContext& c, uint32_t manager, CodeSymbol starter,
                             std::initializer_list<int32_t> words);

// One random bit, drawn the way a draw of 0..1 draws it.
uint32_t SubTaskRandomBit(const GuestContext& c);

}  // namespace orvane::module
