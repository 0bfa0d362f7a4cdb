// The stage cycles of the composite unit: the burst stage opens every cycle,
// then cycles C and B fly their waypoints and attack from above the centre,
// and cycle A crosses from side to side before its waypoints. Every stage
// is a starter and a worker on the unit's 5-record pool; the members of a
// stage share one body, driven by the member's row of its table.
#include <cstddef>
#include <initializer_list>
#include <type_traits>

#include "generated/module/math/random_angles.h"
#include "generated/module/tasks/attack_programs.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace stage_cycles {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// Coordinates are fixed point with 16 fraction bits: 0x780000 holds 0x78 = 120 above the fraction.
// The value is a target of moves and, in the side-switch stage, also the border between the left
// and the right half.
constexpr int32_t kMiddleX = 0x780000;  // 120.0, the middle of the field across

// ---- one run of a stage ---------------------------------------------------------

// A stage's run, on the programs' shared rules.
struct StageRun : AttackProgramRun {
  using AttackProgramRun::AttackProgramRun;

  void Move(uint32_t speed, int32_t x, int32_t y) const { RequestUnitMove(speed, x, y); }
  // Starts the orders one by one in the sequence of the list, so reordering a list changes the
  // order in which they start.
  void Orders(std::initializer_list<CodeSymbol> part_orders) const {
    for (CodeSymbol order : part_orders) StartPartOrder(order);
  }
};

// Every stage's starter and worker: the programs' starter and worker shapes
// over the stage's block.
template <typename Block, typename Fill>
uint32_t StartStage(const StageRun& r, CodeSymbol worker, Fill&& fill) {
  // The fill gets the block by reference, so its assignments land in the memory that the worker
  // works on. Through the captured run it can also request moves and start part orders, which
  // several starters do.
  return StartProgramStep<Block>(r, worker, [&](gp<Block> block) { fill(*block); });
}
template <typename Block, typename Step>
uint32_t RunStage(const StageRun& r, Step&& step) {
  // The step, too, works on the block itself. The run object and all locals are rebuilt on each
  // call, so whatever a stage has to remember between two calls must be a field of its block.
  return RunProgramStep<Block>(r, [&](gp<Block> block) { step(*block); });
}

// A signed word of a parameter block.
uint32_t Signed(int32_t word) { return static_cast<uint32_t>(word); }

// One step of the module's generator, drawn inline: bit 16 of the new seed.
int32_t RandomBit(const GuestContext& c) { return static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) & 1); }

// ---- the waypoint stage ---------------------------------------------------------

struct WaypointStageBlock {
  be<int32_t> state;  // +0
  // Counts from 0 up to the member's number of steps. It reaches that number on the call that also
  // leaves the fly and arrive states, so it is not used as a table index then.
  be<int32_t> step;   // +4: the current waypoint
  uint8_t unused_8[4];
  // Goes up by one with each finished waypoint and is masked to its lowest bit when used, so it
  // needs no reset at 2.
  be<int32_t> side;   // +12: its lowest bit orders the two sides of a pair
  be<int32_t> speed;  // +16: of the waypoint moves
  be<int32_t> timer;  // +20
  // +24: the first pair task of each step, +36: the second; with four
  // steps the rows run into each other and into the count word (+48).
  be<uint32_t> pair_slots[7];
  be<uint32_t> opening;  // +52
};
// The checks pin the fields to fixed offsets. A new field has to take the place of unused bytes;
// inserting one anywhere else shifts the fields behind it and fails the build.
XRT_CHECK_OFFSET(WaypointStageBlock, side, 12);
XRT_CHECK_OFFSET(WaypointStageBlock, timer, 20);
XRT_CHECK_OFFSET(WaypointStageBlock, pair_slots, 24);
XRT_CHECK_OFFSET(WaypointStageBlock, opening, 52);
XRT_CHECK_SIZE(WaypointStageBlock, 56);

// A slot number is the distance from +24 in words: (36 - 24) / 4 = 3 and (48 - 24) / 4 = 6.
constexpr uint32_t kWaypointFirstPair = 0;   // slot of +24
constexpr uint32_t kWaypointSecondPair = 3;  // slot of +36
constexpr uint32_t kWaypointCount = 6;       // slot of +48, the pair tasks' count

// States 0 and 10 alternate once per waypoint. State 20 lasts a single call, and state 30 waits
// until the stage hands over.
enum WaypointState : int32_t { kWaypointFly = 0, kWaypointArrive = 10, kWaypointReturn = 20, kWaypointHold = 30 };

// What differs between the three cycles. The rows are passed as template arguments by reference,
// which works because they are constants with static storage; each row thus yields its own starter
// and worker.
struct WaypointMember {
  CodeSymbol worker;
  int32_t speed;
  int32_t steps;
  DataSymbol waypoints;  // x, y per step
  CodeSymbol opening, pair, next;
};
// With three steps the second handles go to slots 3 to 5, so this member's count word keeps its
// value for the whole run.
constexpr WaypointMember kWaypointA = {
    sym::WaypointStageA,  6, 3, sym::StageWaypointsA, sym::StartWaypointOpeningTaskA, sym::StartWaypointPairTaskA,
    sym::StartBurstStageA};
constexpr WaypointMember kWaypointB = {
    sym::WaypointStageB,   5, 4, sym::StageWaypointsB, sym::StartWaypointOpeningTaskB, sym::StartWaypointPairTaskB,
    sym::StartCenterStageB};
constexpr WaypointMember kWaypointC = {
    sym::WaypointStageC,   5, 4, sym::StageWaypointsC, sym::StartWaypointOpeningTaskC, sym::StartWaypointPairTaskC,
    sym::StartCenterStageC};

constexpr int32_t kWaypointOpeningDelay = 16;
constexpr int32_t kWaypointPairCount = 4;
constexpr uint32_t kWaypointReturnSpeed = 4;
constexpr int32_t kWaypointReturnY = 0x1040000;  // 260.0
constexpr int32_t kWaypointHoldTime = 64;

// Fills the block for one member. The speed is copied from the row into the block, and the moves
// later read it from there.
template <const WaypointMember& M>
uint32_t StartWaypointStage(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const StageRun r(c, owner, manager, handle);
  return StartStage<WaypointStageBlock>(r, M.worker, [&](WaypointStageBlock& b) {
    b.state = kWaypointFly;
    b.step = 0;
    b.side = 0;
    b.speed = M.speed;
    b.timer = kWaypointOpeningDelay;
    // Cleared because WaypointFly asks about this handle before the first pair has been started.
    b.pair_slots[kWaypointFirstPair] = 0;
    // The count lives in the block and is handed to the pair tasks as their second parameter.
    b.pair_slots[kWaypointCount] = kWaypointPairCount;
    // The stage begins where the previous one left the unit: no move.
    r.Orders({sym::StartPartOrderB, sym::StartPartOrderP, sym::StartPartOrderO});
  });
}

// State 0: first the opening delay, then, with the unit at rest, the move to the current waypoint
// and, if the gate is open, a pair of tasks.
template <const WaypointMember& M>
void WaypointFly(const StageRun& r, WaypointStageBlock& b) {
  // The opening task starts on the call on which the delay runs out,
  // whether or not the unit holds.
  if (b.timer.get() != 0) {
    // A delay of 16 takes 16 calls: the 16th brings it to 0 and starts the opening task. Since
    // that call returns as well, the first waypoint move comes on the 17th call at the earliest.
    b.timer = SubWrap(b.timer.get(), 1);
    if (b.timer.get() == 0) b.opening = r.StartSubTask(M.opening);
    return;
  }
  if (!r.UnitHasArrived()) return;
  // The step never passes the table: the stage leaves state 0 for good
  // once it has flown its last waypoint.
  const int32_t step = b.step.get();
  if (step < 0 || step >= M.steps) return;
  // The table holds two words per waypoint, so step 2 reads words 4 and 5 as its x and y.
  const uint32_t entry = static_cast<uint32_t>(step) * 2;
  r.Move(static_cast<uint32_t>(b.speed.get()), static_cast<int32_t>(Word(r.c(), M.waypoints, entry).get()),
         static_cast<int32_t>(Word(r.c(), M.waypoints, entry + 1).get()));
  // Only step 0's first pair task gates the pairs.
  if (!r.SubTaskRuns(b.pair_slots[kWaypointFirstPair].get())) {
    // The two tasks of a pair get opposite sides, and the sides swap from step to step: side 0
    // gives 0 and 1, side 1 gives 1 and 0.
    const int32_t side = b.side.get();
    const uint32_t s = static_cast<uint32_t>(step);
    // The slot follows the step: step 1 stores its handles in slots 1 and 4. In a fourth step this
    // first handle goes to slot 3, where step 0 stored its second one.
    b.pair_slots[kWaypointFirstPair + s] =
        r.StartSubTask(M.pair, {Signed(side & 1), b.pair_slots[kWaypointCount].get()});
    // In the last of four steps this handle lands on the count word, after
    // both tasks have been given the count.
    b.pair_slots[kWaypointSecondPair + s] =
        r.StartSubTask(M.pair, {Signed(SubWrap(side, 1) & 1), b.pair_slots[kWaypointCount].get()});
  }
  // Reached whether or not a pair was started; a closed gate skips the tasks but not the waypoint.
  b.state = kWaypointArrive;
}

template <const WaypointMember& M>
uint32_t WaypointStage(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const StageRun r(c, owner, manager, handle);
  return RunStage<WaypointStageBlock>(r, [&](WaypointStageBlock& b) -> uint32_t {
    switch (b.state.get()) {
      case kWaypointFly:
        WaypointFly<M>(r, b);
        break;
      case kWaypointArrive:
        if (!r.UnitHasArrived()) break;
        // Set first and replaced below when the waypoints are used up. With three steps the step
        // becomes 3 on the third arrival, 3 >= 3 holds, and the stage goes on to its return
        // instead of a fourth flight.
        b.state = kWaypointFly;
        b.side = AddWrap(b.side.get(), 1);
        b.step = AddWrap(b.step.get(), 1);
        if (b.step.get() >= M.steps) b.state = kWaypointReturn;
        break;
      case kWaypointReturn:
        r.Move(kWaypointReturnSpeed, kMiddleX, kWaypointReturnY);
        r.SignalSubTask(b.pair_slots[kWaypointFirstPair].get());
        // Slot 3 holds step 0's second handle or, if a four-step member started a pair in its last
        // step, the first handle of that step.
        r.SignalSubTask(b.pair_slots[kWaypointSecondPair].get());
        r.SignalSubTask(b.opening.get());
        // The field that held the opening delay is reused for the hold. It is free by now, as
        // WaypointFly flies no waypoint before the delay has reached 0.
        b.timer = kWaypointHoldTime;
        b.state = kWaypointHold;
        r.Orders({sym::StartPartOrderN, sym::StartPartOrderM});
        break;
      case kWaypointHold:
        // Arrival is tested before the timer, so the 64 count from when the unit is at (120.0,
        // 260.0), not from when it sets off.
        if (!r.UnitHasArrived()) break;
        if (TickDown(b.timer)) break;
        return r.HandOverStage(M.next);
      default:
        break;
    }
    return 1;
  });
}

// ---- the centre stage -----------------------------------------------------------

struct CenterStageBlock {
  be<int32_t> state;  // +0
  uint8_t unused_4[16];
  // Serves twice in a run: first as the delay after arrival, then as the member's hold after the
  // main task.
  be<int32_t> timer;  // +20
  uint8_t unused_24[32];
  be<uint32_t> main_task;  // +56
};
XRT_CHECK_OFFSET(CenterStageBlock, timer, 20);
XRT_CHECK_OFFSET(CenterStageBlock, main_task, 56);
XRT_CHECK_SIZE(CenterStageBlock, 60);

// Stage C's block: one word more, its side task.
struct CenterStageSideBlock {
  // Must stay the first member: the shared words then have the same offsets in both block types,
  // and the side task follows them at +60.
  CenterStageBlock stage;
  be<uint32_t> side_task;  // +60
};
XRT_CHECK_OFFSET(CenterStageSideBlock, side_task, 60);
XRT_CHECK_SIZE(CenterStageSideBlock, 64);

// The two overloads let one starter and one worker body serve both block types: the shared words
// are reached through StageOf, the side task through the full block.
CenterStageBlock& StageOf(CenterStageBlock& b) { return b; }
CenterStageBlock& StageOf(CenterStageSideBlock& b) { return b.stage; }

enum CenterState : int32_t { kCenterApproach = 0, kCenterAttack = 10 };

// The rows for cycles B and C. They differ in their hold and symbols; whether a side task runs
// depends on the block type, not on the row.
struct CenterMember {
  CodeSymbol worker;
  int32_t hold;
  CodeSymbol main_task;
  CodeSymbol next;
};
constexpr CenterMember kCenterB = {sym::CenterStageB, 256, sym::StartCenterMainTaskB, sym::StartBurstStageB};
constexpr CenterMember kCenterC = {sym::CenterStageC, 320, sym::StartCenterMainTaskC, sym::StartBurstStageC};

constexpr int32_t kCenterDelay = 16;
constexpr uint32_t kCenterSpeed = 1;
constexpr int32_t kCenterY = 0xC80000;  // 200.0

// Stage C (the side block) also runs a side task, killed at the end.
template <typename Block>
constexpr bool kHasSideTask = std::is_same_v<Block, CenterStageSideBlock>;

template <typename Block, const CenterMember& M>
uint32_t StartCenterStage(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const StageRun r(c, owner, manager, handle);
  return StartStage<Block>(r, M.worker, [&](Block& block) {
    CenterStageBlock& b = StageOf(block);
    b.state = kCenterApproach;
    b.timer = kCenterDelay;
    // The move is requested once, here; the worker only waits for its arrival.
    r.Move(kCenterSpeed, kMiddleX, kCenterY);
  });
}

template <typename Block, const CenterMember& M>
uint32_t CenterStage(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const StageRun r(c, owner, manager, handle);
  return RunStage<Block>(r, [&](Block& block) -> uint32_t {
    CenterStageBlock& b = StageOf(block);
    switch (b.state.get()) {
      case kCenterApproach:
        // The delay of 16 counts only while the unit has arrived, so a longer approach postpones
        // the attack by just as much.
        if (!r.UnitHasArrived()) break;
        if (TickDown(b.timer)) break;
        r.Orders({sym::StartPartOrderL, sym::StartPartOrderK});
        // Loaded now but left alone until the main task ends, because the attack state checks the
        // task before it touches the timer.
        b.timer = M.hold;
        b.main_task = r.StartSubTask(M.main_task);
        if constexpr (kHasSideTask<Block>) block.side_task = r.StartSubTask(sym::StartCenterSideTaskC);
        b.state = kCenterAttack;
        break;
      case kCenterAttack:
        // The hold counts only once the main task has ended.
        if (r.SubTaskRuns(b.main_task.get())) break;
        if (TickDown(b.timer)) break;
        // Ends the side task before the run is handed over; its handle is kept only in this block.
        if constexpr (kHasSideTask<Block>) r.KillSubTask(block.side_task.get());
        r.Orders({sym::StartPartOrderJ, sym::StartPartOrderI});
        return r.HandOverStage(M.next);
      default:
        break;
    }
    return 1;
  });
}

// ---- the burst stage ------------------------------------------------------------

// The words every burst stage's series shares.
struct BurstSeries {
  be<int32_t> state;  // +0
  // Waits in state 0, where it starts at 0, and is then loaded anew for each later state.
  be<int32_t> timer;  // +4
  uint8_t unused_8[4];
  be<int32_t> series_countdown, series_reload;  // +12, +16
  be<int32_t> period, period_reload;            // +20, +24
  // bursts_left is 0 before the series opens and again after its last burst; the state tells the
  // two cases apart.
  be<int32_t> bursts_left, bursts_per_series;   // +28, +32
};
XRT_CHECK_OFFSET(BurstSeries, series_countdown, 12);
XRT_CHECK_OFFSET(BurstSeries, bursts_per_series, 32);
XRT_CHECK_SIZE(BurstSeries, 36);

// Each block keeps the parameters of the next task in its words. The worker passes them on first
// and changes them afterwards, so a starter's values are what the first task gets.
struct BurstStageCBlock {
  BurstSeries series;
  uint8_t unused_36[8];
  be<int32_t> word0;        // +44
  be<int32_t> side;         // +48
  be<int32_t> word3;        // +52: +4 a burst, at most 30
  be<int32_t> word2;        // +56: +4 a burst, at most 8
  be<int32_t> word4;        // +60: +1 a burst
  be<uint32_t> last_burst;  // +64
  uint8_t unused_68[20];
  be<int32_t> volleys_left;                  // +88
  be<int32_t> volley_period, volley_reload;  // +92, +96: the reload shrinks by 2 a volley
  be<int32_t> volley_word1;                  // +100: +4 a volley
  be<int32_t> volley_word4;                  // +104: +6 a volley
  be<int32_t> volley_side;                   // +108
  be<int32_t> volley_word3;                  // +112: -16 a volley
  be<uint32_t> last_volley;                  // +116
};
XRT_CHECK_OFFSET(BurstStageCBlock, word0, 44);
XRT_CHECK_OFFSET(BurstStageCBlock, last_burst, 64);
XRT_CHECK_OFFSET(BurstStageCBlock, volleys_left, 88);
XRT_CHECK_OFFSET(BurstStageCBlock, last_volley, 116);
XRT_CHECK_SIZE(BurstStageCBlock, 120);

struct BurstStageBBlock {
  BurstSeries series;
  uint8_t unused_36[8];
  be<int32_t> word0;          // +44
  be<int32_t> side;           // +48
  be<int32_t> word3;          // +52
  be<int32_t> word2;          // +56
  be<uint32_t> last_burst;    // +60
  // Stored in a different order than they are passed: the call takes elements 1, 2, 3 and then 0.
  be<int32_t> long_words[4];  // +64: the long task's words 3, 0, 1 and 2
  be<uint32_t> long_task;     // +80
  be<int32_t> finale_word;    // +84
  be<uint32_t> finale_task;   // +88
};
XRT_CHECK_OFFSET(BurstStageBBlock, last_burst, 60);
XRT_CHECK_OFFSET(BurstStageBBlock, long_words, 64);
XRT_CHECK_OFFSET(BurstStageBBlock, finale_task, 88);
XRT_CHECK_SIZE(BurstStageBBlock, 92);

struct BurstStageABlock {
  BurstSeries series;
  uint8_t unused_36[4];
  // A latch: state 20 is entered on many calls, but its part orders may start on only one of them.
  be<int32_t> orders_started;  // +40
  uint8_t unused_44[4];
  be<int32_t> word0;          // +48
  be<int32_t> side;           // +52
  be<int32_t> word3;          // +56: +1 a burst, at most 8
  be<int32_t> word2;          // +60
  be<int32_t> word5;          // +64: +4 a burst
  be<uint32_t> last_burst;    // +68
  be<int32_t> long_words[4];  // +72: the long task's words 3, 0, 1 and 2
  be<uint32_t> long_task;     // +88
  be<int32_t> finale_word;    // +92
  be<uint32_t> finale_task;   // +96
};
XRT_CHECK_OFFSET(BurstStageABlock, orders_started, 40);
XRT_CHECK_OFFSET(BurstStageABlock, last_burst, 68);
XRT_CHECK_OFFSET(BurstStageABlock, long_task, 88);
XRT_CHECK_OFFSET(BurstStageABlock, finale_task, 96);
XRT_CHECK_SIZE(BurstStageABlock, 100);

// Stages C and B pass through all five states; stage A hands over from state 30 and does not use
// 40.
enum BurstState : int32_t {
  kBurstSeries = 0,
  kBurstAfter = 10,
  kBurstLater = 20,
  kBurstEnding = 30,
  kBurstLast = 40,
};

constexpr int32_t kSeriesDelay = 32;
constexpr int32_t kBurstsPerSeries = 4;
constexpr uint32_t kBurstMoveSpeed = 5;
constexpr int32_t kBurstY = 0x10E0000;  // 270.0
constexpr int32_t kBurstMoveMode = 8;

// The value grown by `step` unless that passes `most`, which it is then.
int32_t GrowCapped(int32_t value, int32_t step, int32_t most) {
  const int32_t grown = AddWrap(value, step);
  return grown > most ? most : grown;
}
int32_t Negated(int32_t value) { return SubWrap(0, value); }

// Every burst stage's starter after its own words: the unit's move mode
// and heading, and the move to (120.0, 270.0).
void StartBurstMove(const StageRun& r) {
  const gp<G2AWorkArea> work = r.Work();
  // Mode and heading are written before the move is requested, so that they are in place when the
  // request is made.
  work->move_param = kBurstMoveMode;
  work->move_heading = 0;
  r.Move(kBurstMoveSpeed, kMiddleX, kBurstY);
}

// Resets the shared words; the starters add their own words around it. Only the reload value
// differs between the stages: 16 for C, 32 for B and 96 for A.
void StartSeries(BurstSeries& s, int32_t reload) {
  s.state = kBurstSeries;
  s.timer = 0;
  s.series_countdown = kSeriesDelay;
  s.series_reload = reload;
  s.period = 0;
  s.period_reload = 0;
  s.bursts_left = 0;
  s.bursts_per_series = kBurstsPerSeries;
}

// State 0 of every burst stage: once the unit holds and the series has
// counted down, one burst (`fire`) each time the previous burst task has
// ended and the period fires; after the last, state 10 with `after` frames.
template <typename Fire>
void RunSeries(const StageRun& r, BurstSeries& s, be<uint32_t>& last_burst, int32_t after, Fire&& fire) {
  // Tested first, so none of the countdowns below advance while the unit is still moving.
  if (!r.UnitHasArrived()) return;
  if (TickDown(s.timer)) return;
  if (s.bursts_left.get() == 0) {
    // This call only opens the series by loading 4 bursts; the first burst can start on the next
    // call at the earliest.
    if (TickPeriod(s.series_countdown, s.series_reload.get())) s.bursts_left = s.bursts_per_series;
    return;
  }
  // Bursts do not overlap: the period is not even counted while the previous task runs.
  if (r.SubTaskRuns(last_burst.get())) return;
  if (!TickPeriod(s.period, s.period_reload.get())) return;
  last_burst = fire();
  s.bursts_left = SubWrap(s.bursts_left.get(), 1);
  // Counts 4, 3, 2, 1, 0. The state has to change on this very call, because a count of 0 in state
  // 0 would be taken for a series yet to open. The last burst's task has only just started here,
  // and the next state does not wait for it.
  if (s.bursts_left.get() == 0) {
    s.state = kBurstAfter;
    s.timer = after;
  }
}

// A timer state's wait: while the timer runs, `at` sees its value before
// the frame's count-down; true once it has run out.
template <typename At>
bool TimerOut(be<int32_t>& timer, At&& at) {
  // The call that brings the timer to 0 still returns false, and the next one returns true. The
  // observer therefore sees the starting value but never 0, and a test such as `t == 48` picks out
  // one moment of the wait.
  if (timer.get() == 0) return true;
  at(timer.get());
  TickDown(timer);
  return false;
}
bool TimerOut(be<int32_t>& timer) {
  return TimerOut(timer, [](int32_t) {});
}

uint32_t StartBurstStageC(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const StageRun r(c, owner, manager, handle);
  return StartStage<BurstStageCBlock>(r, sym::BurstStageC, [&](BurstStageCBlock& b) {
    // Named locals fix the order of the two draws: the burst side takes the first bit and the
    // volley side the second. Swapping them would change which side gets which value from the same
    // seed.
    const int32_t side = RandomBit(r.c());
    const int32_t volley_side = RandomBit(r.c());
    StartSeries(b.series, 16);
    b.word0 = 1;
    b.side = side;
    b.word3 = 9;
    b.word2 = 7;
    b.word4 = 1;
    // RunSeries reads this handle before it has started a burst, so it must not hold leftover
    // bytes.
    b.last_burst = 0;
    b.volleys_left = 5;
    b.volley_period = 0;
    b.volley_reload = 32;
    b.volley_word1 = 2;
    b.volley_word4 = 24;
    b.volley_side = volley_side;
    b.volley_word3 = 16;
    StartBurstMove(r);
  });
}

// After the series come five volleys at shrinking distances, then two waits, then the waypoint
// stage.
uint32_t BurstStageC(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const StageRun r(c, owner, manager, handle);
  return RunStage<BurstStageCBlock>(r, [&](BurstStageCBlock& b) -> uint32_t {
    BurstSeries& s = b.series;
    switch (s.state.get()) {
      case kBurstSeries:
        RunSeries(r, s, b.last_burst, 192, [&] {
          // Over the four bursts word2 goes 7, 8, 8, 8, word3 goes 9, 13, 17, 21 and word4 goes 1,
          // 2, 3, 4, while the side flips each time.
          const uint32_t task = r.StartSubTask(sym::StartBurstTaskC,
                                               {Signed(b.word0.get()), Signed(b.side.get() & 1), Signed(b.word2.get()),
                                                Signed(b.word3.get()), Signed(b.word4.get())});
          b.side = AddWrap(b.side.get(), 1);
          b.word4 = AddWrap(b.word4.get(), 1);
          b.word2 = GrowCapped(b.word2.get(), 4, 8);
          b.word3 = GrowCapped(b.word3.get(), 4, 30);
          return task;
        });
        break;
      case kBurstAfter:
        if (!TimerOut(s.timer, [&](int32_t t) {
              if (t == 48) r.StartPartOrder(sym::StartPartOrderB);
            }))
          break;
        s.state = kBurstLater;
        s.timer = 80;
        break;
      case kBurstLater:
        // Once this timer is at 0 it stays there, so TimerOut is true on each later call of the
        // state and the volley countdown below runs.
        if (!TimerOut(s.timer, [&](int32_t t) {
              if (t == 32) r.Orders({sym::StartPartOrderD, sym::StartPartOrderC});
            }))
          break;
        // Fires when the count drops below 0: the starting 0 becomes -1, so the first volley
        // starts at once. Loaded with 32, the second follows on the 33rd call after it.
        b.volley_period = SubWrap(b.volley_period.get(), 1);
        if (b.volley_period.get() >= 0) break;
        b.volley_period = b.volley_reload;
        // Reduced only after the old value was loaded. The gaps between the five volleys come from
        // 32, 30, 28 and 26.
        b.volley_reload = SubWrap(b.volley_reload.get(), 2);
        b.last_volley = r.StartSubTask(sym::StartBurstVolleyTaskC,
                                       {1u, Signed(b.volley_word1.get()), Signed(b.volley_side.get() & 1),
                                        Signed(b.volley_word3.get()), Signed(b.volley_word4.get())});
        // The five volleys get word4 = 24, 30, 36, 42, 48, word3 = 16, 0, -16, -32, -48 and word1
        // = 2, 6, 10, 14, 18.
        b.volley_word4 = AddWrap(b.volley_word4.get(), 6);
        b.volley_word3 = SubWrap(b.volley_word3.get(), 16);
        b.volley_word1 = AddWrap(b.volley_word1.get(), 4);
        b.volley_side = AddWrap(b.volley_side.get(), 1);
        b.volleys_left = SubWrap(b.volleys_left.get(), 1);
        if (b.volleys_left.get() == 0) {
          s.timer = 48;
          s.state = kBurstEnding;
        }
        break;
      case kBurstEnding:
        // The last volley's task has to end before the 48 start to count.
        if (r.SubTaskRuns(b.last_volley.get())) break;
        if (!TimerOut(s.timer)) break;
        s.state = kBurstLast;
        s.timer = 160;
        break;
      case kBurstLast:
        if (!TimerOut(s.timer)) break;
        return r.HandOverStage(sym::StartWaypointStageC);
      default:
        break;
    }
    return 1;
  });
}

uint32_t StartBurstStageB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const StageRun r(c, owner, manager, handle);
  return StartStage<BurstStageBBlock>(r, sym::BurstStageB, [&](BurstStageBBlock& b) {
    const int32_t side = RandomBit(r.c());
    StartSeries(b.series, 32);
    b.word0 = 1;
    b.side = side;
    b.word3 = 6;
    b.word2 = 3;
    b.last_burst = 0;
    b.long_words[0] = 1;
    b.long_words[1] = 4;
    b.long_words[2] = 7;
    b.long_words[3] = 24;
    // State 10 asks about this handle before it starts the long task. The finale handle needs no
    // such start value, as state 20 stores it before state 30 reads it.
    b.long_task = 0;
    b.finale_word = 5;
    StartBurstMove(r);
  });
}

// The stage overlaps its tasks: the finale starts while the long task may still run, and the long
// task is killed only after the finale and a further wait.
uint32_t BurstStageB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const StageRun r(c, owner, manager, handle);
  return RunStage<BurstStageBBlock>(r, [&](BurstStageBBlock& b) -> uint32_t {
    BurstSeries& s = b.series;
    switch (s.state.get()) {
      case kBurstSeries:
        // word2 goes 3, 7, 8, 8 and word3 goes 6, 10, 14, 18 over the four bursts; the fifth
        // parameter is always 0.
        RunSeries(r, s, b.last_burst, 160, [&] {
          const uint32_t task = r.StartSubTask(
              sym::StartBurstTaskB,
              {Signed(b.word0.get()), Signed(b.side.get() & 1), Signed(b.word2.get()), Signed(b.word3.get()), 0u});
          b.side = AddWrap(b.side.get(), 1);
          b.word2 = GrowCapped(b.word2.get(), 4, 8);
          b.word3 = GrowCapped(b.word3.get(), 4, 30);
          return task;
        });
        break;
      case kBurstAfter:
        if (r.SubTaskRuns(b.long_task.get())) break;
        if (!TimerOut(s.timer, [&](int32_t t) {
              if (t == 48) r.StartPartOrder(sym::StartPartOrderB);
            }))
          break;
        b.long_task =
            r.StartSubTask(sym::StartBurstLongTaskB, {Signed(b.long_words[1].get()), Signed(b.long_words[2].get()),
                                                      Signed(b.long_words[3].get()), Signed(b.long_words[0].get())});
        b.long_words[3] = Negated(b.long_words[3].get());
        b.long_words[1] = GrowCapped(b.long_words[1].get(), 3, 8);
        s.state = kBurstLater;
        s.timer = 80;
        break;
      case kBurstLater:
        // The same wait as TimerOut, written out: the finale starts on the call that finds 0, and
        // the two orders start when the timer stands at 32.
        if (s.timer.get() == 0) {
          b.finale_task = r.StartSubTask(sym::StartBurstFinaleTaskB, {Signed(b.finale_word.get())});
          s.timer = 48;
          s.state = kBurstEnding;
          break;
        }
        if (s.timer.get() == 32) r.Orders({sym::StartPartOrderD, sym::StartPartOrderC});
        TickDown(s.timer);
        break;
      case kBurstEnding:
        if (r.SubTaskRuns(b.finale_task.get())) break;
        if (!TimerOut(s.timer)) break;
        // The long task is not waited for in any state after its start, so it is ended here at the
        // latest.
        r.KillSubTask(b.long_task.get());
        s.state = kBurstLast;
        s.timer = 96;
        break;
      case kBurstLast:
        if (!TimerOut(s.timer)) break;
        return r.HandOverStage(sym::StartWaypointStageB);
      default:
        break;
    }
    return 1;
  });
}

uint32_t StartBurstStageA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const StageRun r(c, owner, manager, handle);
  return StartStage<BurstStageABlock>(r, sym::BurstStageA, [&](BurstStageABlock& b) {
    const int32_t side = RandomBit(r.c());
    StartSeries(b.series, 96);
    b.orders_started = 0;
    b.word0 = 1;
    b.side = side;
    b.word3 = 4;
    b.word2 = 2;
    b.word5 = 0;
    b.last_burst = 0;
    b.long_words[0] = 1;
    b.long_words[1] = 3;
    b.long_words[2] = 5;
    b.long_words[3] = 24;
    b.long_task = 0;
    b.finale_word = 5;
    StartBurstMove(r);
  });
}

// Unlike stage B, this one lets the long task end by itself before the orders and the finale.
uint32_t BurstStageA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const StageRun r(c, owner, manager, handle);
  return RunStage<BurstStageABlock>(r, [&](BurstStageABlock& b) -> uint32_t {
    BurstSeries& s = b.series;
    switch (s.state.get()) {
      case kBurstSeries:
        // word3 goes 4, 5, 6, 7 and word5 goes 0, 4, 8, 12 over the four bursts; word2 stays at 2.
        RunSeries(r, s, b.last_burst, 48, [&] {
          const uint32_t task = r.StartSubTask(sym::StartBurstTaskA,
                                               {Signed(b.word0.get()), Signed(b.side.get() & 1), Signed(b.word2.get()),
                                                Signed(b.word3.get()), 0u, Signed(b.word5.get())});
          b.word5 = AddWrap(b.word5.get(), 4);
          b.side = AddWrap(b.side.get(), 1);
          b.word3 = GrowCapped(b.word3.get(), 1, 8);
          return task;
        });
        break;
      case kBurstAfter:
        if (r.SubTaskRuns(b.long_task.get())) break;
        if (!TimerOut(s.timer, [&](int32_t t) {
              if (t == 16) r.StartPartOrder(sym::StartPartOrderB);
            }))
          break;
        b.long_task =
            r.StartSubTask(sym::StartBurstLongTaskA, {Signed(b.long_words[1].get()), Signed(b.long_words[2].get()),
                                                      Signed(b.long_words[3].get()), Signed(b.long_words[0].get())});
        b.long_words[3] = Negated(b.long_words[3].get());
        s.timer = 32;
        s.state = kBurstLater;
        break;
      case kBurstLater:
        // The 32 do not count while the long task runs, because this test leaves before the timer
        // is touched.
        if (r.SubTaskRuns(b.long_task.get())) break;
        if (b.orders_started.get() == 0) {
          // Set together with the orders; without it they would start again on each call of the
          // wait below.
          b.orders_started = 1;
          r.Orders({sym::StartPartOrderA, sym::StartPartOrderD, sym::StartPartOrderC});
        }
        if (!TimerOut(s.timer)) break;
        // The last burst's task was started when the series ended and has not been waited for
        // since, so it may still be running when the finale is due.
        r.KillSubTask(b.last_burst.get());
        b.finale_task = r.StartSubTask(sym::StartBurstFinaleTaskA, {Signed(b.finale_word.get())});
        s.timer = 48;
        s.state = kBurstEnding;
        break;
      case kBurstEnding:
        if (r.SubTaskRuns(b.finale_task.get())) break;
        if (!TimerOut(s.timer)) break;
        return r.HandOverStage(sym::StartSideSwitchStageA);
      default:
        break;
    }
    return 1;
  });
}

// ---- the side-switch stage ------------------------------------------------------

struct SideSwitchStageBlock {
  // Kept apart from the state, because the crossings go on independently of the pairs and pauses.
  be<int32_t> movement;  // +0: 0 ready for the next crossing, 1 under way
  be<int32_t> state;     // +4
  uint8_t unused_8[16];
  be<int32_t> timer;  // +24
  uint8_t unused_28[28];
  be<int32_t> shot_countdown;            // +56
  be<int32_t> shot_interval;             // +60: -2 a shot, at least 32
  // Switched on with the first pair and off after the last; turning it off stops new shots but not
  // one already running.
  be<int32_t> shot_on;                   // +64: the repeating shot runs while non-zero
  be<int32_t> shot_word0;                // +68
  be<int32_t> shot_word1;                // +72: +1 a shot
  be<int32_t> pair_word;                 // +76: +1 a pair
  be<int32_t> pairs_left;                // +80
  be<uint32_t> first_pair, second_pair;  // +84, +88
  be<uint32_t> last_shot;                // +92
};
XRT_CHECK_OFFSET(SideSwitchStageBlock, timer, 24);
XRT_CHECK_OFFSET(SideSwitchStageBlock, shot_countdown, 56);
XRT_CHECK_OFFSET(SideSwitchStageBlock, first_pair, 84);
XRT_CHECK_SIZE(SideSwitchStageBlock, 96);

enum SideSwitchState : int32_t { kSwitchWait = 0, kSwitchPair = 10, kSwitchStop = 20, kSwitchLast = 30 };

constexpr uint32_t kSwitchSpeed = 2;
constexpr int32_t kSwitchStartY = 0xFA0000;  // 250.0
constexpr int32_t kSwitchGrid = 0x80000;     // 8.0
constexpr int32_t kSwitchLeftX = 0x580000;   // 88.0, less up to 6 steps
constexpr int32_t kSwitchRightStep = 19;     // 152.0 = 19 steps, plus up to 6
constexpr int32_t kSwitchTopY = 0xDA0000;    // 218.0, plus up to 8 steps
constexpr int32_t kSwitchPause = 80;
constexpr int32_t kSwitchShortestInterval = 32;

// The unit goes to the middle first; the crossings begin once it has arrived there.
uint32_t StartSideSwitchStageA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const StageRun r(c, owner, manager, handle);
  return StartStage<SideSwitchStageBlock>(r, sym::SideSwitchStageA, [&](SideSwitchStageBlock& b) {
    b.movement = 0;
    b.state = kSwitchWait;
    b.timer = 32;
    b.shot_countdown = 32;
    b.shot_interval = 48;
    b.shot_on = 0;
    b.shot_word0 = 3;
    b.shot_word1 = 2;
    b.pair_word = 2;
    b.pairs_left = 3;
    b.last_shot = 0;
    r.Move(kSwitchSpeed, kMiddleX, kSwitchStartY);
  });
}

// The crossing: from the right half (120.0 and more) to 40.0 .. 88.0, from
// the left half to 152.0 .. 200.0, and to a y of 218.0 .. 282.0.
void SideSwitchMove(const StageRun& r, SideSwitchStageBlock& b) {
  if (!r.UnitHasArrived()) return;
  // Arrival is handled on two calls: the first clears the flag, and the next that finds the unit
  // at rest chooses a new target.
  if (b.movement.get() != 0) {
    b.movement = 0;
    return;
  }
  // Drawn before the side is known, so a crossing from the right draws three numbers and one from
  // the left two. Moving this line would change how the draws are shared out.
  const int32_t a = r.Random(6);
  int32_t x;
  // An x of exactly 120.0 counts as the right half, so a crossing that starts from there goes
  // left.
  if (r.Work()->origin_x.get() >= kMiddleX) {
    x = SubWrap(kSwitchLeftX, MulWrap(r.Random(6), kSwitchGrid));
  } else {
    // A draw of 0 gives 19 * 8.0 = 152.0 and a draw of 6 gives 25 * 8.0 = 200.0.
    x = MulWrap(AddWrap(a, kSwitchRightStep), kSwitchGrid);
  }
  const int32_t y = AddWrap(MulWrap(r.Random(8), kSwitchGrid), kSwitchTopY);
  r.Move(kSwitchSpeed, x, y);
  b.movement = 1;
}

void SideSwitchShot(const StageRun& r, SideSwitchStageBlock& b) {
  // The countdown stands still while the shots are off or the last one runs, so the interval is
  // measured from the end of a shot.
  if (b.shot_on.get() == 0 || r.SubTaskRuns(b.last_shot.get())) return;
  b.shot_countdown = SubWrap(b.shot_countdown.get(), 1);
  if (b.shot_countdown.get() >= 0) return;
  const int32_t interval = b.shot_interval.get();
  const int32_t shorter = SubWrap(interval, 2);
  b.shot_interval = shorter <= kSwitchShortestInterval ? kSwitchShortestInterval : shorter;
  // Takes the interval from before the shortening: after the first shot 48 is loaded and 46 stored
  // for the next. The loads go 48, 46 and so on down to 32, where they stay.
  b.shot_countdown = interval;
  b.last_shot = r.StartSubTask(sym::StartSideSwitchShotTask, {Signed(b.shot_word0.get()), Signed(b.shot_word1.get())});
  b.shot_word1 = AddWrap(b.shot_word1.get(), 1);
}

// Both tasks of a pair get the same pair word.
void SideSwitchPair(const StageRun& r, SideSwitchStageBlock& b) {
  const uint32_t word = static_cast<uint32_t>(b.pair_word.get());
  b.first_pair = r.StartSubTask(sym::StartSideSwitchPairTaskA, {word});
  b.second_pair = r.StartSubTask(sym::StartSideSwitchPairTaskB, {word});
}

uint32_t SideSwitchStageA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const StageRun r(c, owner, manager, handle);
  return RunStage<SideSwitchStageBlock>(r, [&](SideSwitchStageBlock& b) -> uint32_t {
    // Movement and shots run on each call, whatever the state, and before it is looked at. A shot
    // switched on below thus starts counting on the next call, and the unit keeps crossing until
    // the stage hands over.
    SideSwitchMove(r, b);
    SideSwitchShot(r, b);
    switch (b.state.get()) {
      case kSwitchWait:
        // Acts on the call on which the pause runs out.
        TickDown(b.timer);
        if (b.timer.get() != 0) break;
        b.shot_on = 1;
        // Leaves no pause of its own for state 10, which then depends on the pair's second task.
        b.timer = 0;
        SideSwitchPair(r, b);
        b.state = kSwitchPair;
        // The three pairs get the words 2, 3 and 4.
        b.pair_word = AddWrap(b.pair_word.get(), 1);
        break;
      case kSwitchPair:
        // Only the second task of the pair is waited for.
        if (r.SubTaskRuns(b.second_pair.get())) break;
        if (TickDown(b.timer)) break;
        b.state = kSwitchWait;
        b.timer = kSwitchPause;
        b.pairs_left = SubWrap(b.pairs_left.get(), 1);
        // After the third pair the wait state set above is replaced. The shots are switched off
        // before the running one is signalled, so no new one follows it.
        if (b.pairs_left.get() == 0) {
          b.shot_on = 0;
          if (r.SubTaskRuns(b.last_shot.get())) r.SignalSubTask(b.last_shot.get());
          b.state = kSwitchStop;
        }
        break;
      case kSwitchStop:
        // Waits until the signalled shot has really ended; only then do the last 80 start to
        // count.
        if (r.SubTaskRuns(b.second_pair.get()) || r.SubTaskRuns(b.last_shot.get())) break;
        b.timer = kSwitchPause;
        b.state = kSwitchLast;
        r.StartPartOrder(sym::StartPartOrderA);
        break;
      case kSwitchLast:
        TickDown(b.timer);
        if (b.timer.get() != 0) break;
        return r.HandOverStage(sym::StartWaypointStageA);
      default:
        break;
    }
    return 1;
  });
}

}  // namespace stage_cycles
}  // namespace

// The stages name each other by symbol, and these bindings close the cycles: burst, waypoints and
// centre for B and C; burst, side switch and waypoints for A. A stage's starter and worker must be
// bound to the same member row, since both work on one block.
XRT_GUEST_ROUTINE(sym::StartWaypointStageA, stage_cycles::StartWaypointStage<stage_cycles::kWaypointA>);
XRT_GUEST_ROUTINE(sym::StartWaypointStageB, stage_cycles::StartWaypointStage<stage_cycles::kWaypointB>);
XRT_GUEST_ROUTINE(sym::StartWaypointStageC, stage_cycles::StartWaypointStage<stage_cycles::kWaypointC>);
XRT_GUEST_ROUTINE(sym::WaypointStageA, stage_cycles::WaypointStage<stage_cycles::kWaypointA>);
XRT_GUEST_ROUTINE(sym::WaypointStageB, stage_cycles::WaypointStage<stage_cycles::kWaypointB>);
XRT_GUEST_ROUTINE(sym::WaypointStageC, stage_cycles::WaypointStage<stage_cycles::kWaypointC>);
// The extra parentheses keep the comma between the two template arguments from splitting the
// macro's argument. Starter and worker must also name the same block type, or the worker would
// expect a block of another size.
XRT_GUEST_ROUTINE(sym::StartCenterStageB,
                  (stage_cycles::StartCenterStage<stage_cycles::CenterStageBlock, stage_cycles::kCenterB>));
XRT_GUEST_ROUTINE(sym::StartCenterStageC,
                  (stage_cycles::StartCenterStage<stage_cycles::CenterStageSideBlock, stage_cycles::kCenterC>));
XRT_GUEST_ROUTINE(sym::CenterStageB,
                  (stage_cycles::CenterStage<stage_cycles::CenterStageBlock, stage_cycles::kCenterB>));
XRT_GUEST_ROUTINE(sym::CenterStageC,
                  (stage_cycles::CenterStage<stage_cycles::CenterStageSideBlock, stage_cycles::kCenterC>));
XRT_GUEST_ROUTINE(sym::StartBurstStageA, stage_cycles::StartBurstStageA);
XRT_GUEST_ROUTINE(sym::StartBurstStageB, stage_cycles::StartBurstStageB);
XRT_GUEST_ROUTINE(sym::StartBurstStageC, stage_cycles::StartBurstStageC);
XRT_GUEST_ROUTINE(sym::BurstStageA, stage_cycles::BurstStageA);
XRT_GUEST_ROUTINE(sym::BurstStageB, stage_cycles::BurstStageB);
XRT_GUEST_ROUTINE(sym::BurstStageC, stage_cycles::BurstStageC);
XRT_GUEST_ROUTINE(sym::StartSideSwitchStageA, stage_cycles::StartSideSwitchStageA);
XRT_GUEST_ROUTINE(sym::SideSwitchStageA, stage_cycles::SideSwitchStageA);

}  // namespace orvane::module
