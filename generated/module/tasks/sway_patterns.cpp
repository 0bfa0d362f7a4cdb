// The three-block core's sway patterns. Each is a chain of four 5-pool
// routines: the root turns into a cycle loop, which starts a set-up as a
// second task once per cycle; the set-up turns into the worker, which
// swings the core from one side of the centre line to the other, starts a
// pair of side-fire tasks, fires bursts and (patterns 1 and 2) ends its
// sequence with a launch task. The loop waits while the worker runs with
// its signal word up, then counts the cycle and starts the next one in the
// other direction.
//
// A routine that finds the task memory full writes nothing and ends its
// task; a worker is only installed with its block.
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/enemies/three_block_core.h"
#include "generated/module/tasks/phase_task.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace sway_patterns {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The core hovers with this routine in its main task once a move is over.
constexpr CodeSymbol kHovering = sym::MainTaskWanderBodyB;
constexpr CodeSymbol kMover = sym::StartMainTaskMoveToBodyB;

constexpr int32_t kCentreX = 0x00780000;  // 120.0
constexpr int32_t kCentre = 120;
constexpr int32_t kSwayY = 0x01100000;  // 272.0

struct LoopBlock {
  be<int32_t> state;  // kLoopOpening, kLoopStarting or kLoopWaiting
  be<int32_t> counter;
  be<uint32_t> worker_task;
  be<int32_t> direction;  // of the next cycle: +1 or -1
};
XRT_CHECK_OFFSET(LoopBlock, worker_task, 8);
XRT_CHECK_SIZE(LoopBlock, 16);

enum LoopState : int32_t { kLoopOpening = 0, kLoopStarting = 10, kLoopWaiting = 90 };

struct WorkerBlock {
  be<int32_t> state;  // kOpening, kBursts, kLaunch or kDone
  be<int32_t> counter;
  uint8_t unused_8[16];
  be<uint32_t> side_fire_task;  // the second one
  be<uint32_t> awaited_task;    // the last burst, then the launch
  be<uint32_t> word_32, word_36;
  be<int32_t> direction;        // of the next swing
  be<uint32_t> swing_disabled;  // the swing runs only while it is 0
  be<int32_t> swing_countdown;
  be<int32_t> burst_count;  // handed to the next burst
  be<int32_t> bursts_left;
  be<int32_t> burst_gap;
  be<int32_t> burst_gap_reload;
};
XRT_CHECK_OFFSET(WorkerBlock, side_fire_task, 24);
XRT_CHECK_OFFSET(WorkerBlock, direction, 40);
XRT_CHECK_OFFSET(WorkerBlock, swing_countdown, 48);
XRT_CHECK_OFFSET(WorkerBlock, burst_gap_reload, 64);
XRT_CHECK_SIZE(WorkerBlock, 68);

enum WorkerState : int32_t { kOpening = 0, kBursts = 5, kLaunch = 6, kDone = 1000 };

// How a pattern's bursts go on after each burst.
enum class BurstRun : uint8_t {
  kGrowing,    // pattern 0: count + 2, at most 16, bursts for good
  kThenLaunch, // pattern 1: count 5, then the launch
  kByPlayer,   // pattern 2: count 5, or 3 while the player-state byte is clear; then the launch
};

struct Variant {
  CodeSymbol loop, setup, worker;
  CodeSymbol side_fire, burst, launch;
  int32_t gap_reload;
  BurstRun run;
};

// Pattern 0 never launches: its launch entry is never started.
const Variant kVariant0{sym::PatternSwayLoop0,         sym::PatternSwaySetup0,      sym::PatternSwayWorker0,
                        sym::G2CArcSideVolleyStarter, sym::G2CEndlessSweepStarter, sym::G2CEndlessSweepStarter,
                        32,                           BurstRun::kGrowing};
const Variant kVariant1{sym::PatternSwayLoop1,     sym::PatternSwaySetup1,    sym::PatternSwayWorker1,
                        sym::G2CArcVolleyStarter, sym::G2CAimedSweepStarter, sym::G2CFanSpawnStarter,
                        64,                       BurstRun::kThenLaunch};
const Variant kVariant2{sym::PatternSwayLoop2,      sym::PatternSwaySetup2,          sym::PatternSwayWorker2,
                        sym::G2CArcStreamStarter,  sym::G2CNarrowingPairsStarter,   sym::G2CTripleFanSpawnStarter,
                        64,                        BurstRun::kByPlayer};

uint32_t AsWord(int32_t value) { return static_cast<uint32_t>(value); }

gp<G2CWorkArea> Work(const PhaseTask& t) { return t.OwnerWork<G2CWorkArea>(); }

// How far from the centre each swing goes, in whole units.
int32_t SwingStep(const Variant& v) {
  return v.run == BurstRun::kByPlayer ? Build().sway_pattern_near_step : 20;
}

// The count of the bursts after the first, and of pattern 2's first one.
int32_t NextBurstCount(const PhaseTask& t, const Variant& v) {
  if (v.run == BurstRun::kByPlayer && !StepPlayerStateSet(t.c)) return 3;
  return 5;
}

// Lowers a counter and tells whether it has run out (0 or below).
bool LowerAndTest(be<int32_t>& counter) {
  counter = SubWrap(counter.get(), 1);
  return counter.get() <= 0;
}

int32_t RandomSwingCountdown(const PhaseTask& t) {
  return 64 + static_cast<int32_t>(t.c.Call<uint32_t>(sym::RandomInt, 64u));
}

// -- Root and loop -------------------------------------------------------------------

uint32_t Root(const PhaseTask& t, const Variant& v) {
  const gp<LoopBlock> m = t.TakeMemory<LoopBlock>();
  if (!m) return t.EndWithoutMemory();
  m->state = kLoopOpening;
  m->counter = 0;
  const gp<G2CWorkArea> w = Work(t);
  m->direction = w->x.get() < kCentreX ? 1 : -1;
  w->sway_cycles = 0;
  t.SwitchTo(v.loop);
  return 1;
}

uint32_t Loop(const PhaseTask& t, const Variant& v) {
  const gp<LoopBlock> m = t.Memory5<LoopBlock>();
  if (!m) return t.EndWithoutMemory();
  switch (m->state.get()) {
    case kLoopOpening:
      if (!LowerAndTest(m->counter)) break;
      m->state = kLoopStarting;
      m->counter = 0;
      break;
    case kLoopStarting: {
      if (!LowerAndTest(m->counter)) break;
      const int32_t direction = m->direction.get();
      m->direction = SubWrap(0, direction);
      m->worker_task = t.StartWithWords(sym::StartTask5, v.setup, {AsWord(direction)});
      t.c.Call<uint32_t>(sym::MarkTask5, t.manager, m->worker_task.get());
      m->state = kLoopWaiting;
      m->counter = 0;
      break;
    }
    case kLoopWaiting:
      // While the worker runs with its signal word up.
      if (t.c.Call<uint32_t>(sym::GetTaskWord5, t.manager, m->worker_task.get()) != 0) break;
      if (!LowerAndTest(m->counter)) break;
      Work(t)->sway_cycles = AddWrap(Work(t)->sway_cycles.get(), 1);
      m->state = kLoopStarting;
      m->counter = 0;
      break;
    default:
      break;
  }
  return 1;
}

// -- Set-up and worker ------------------------------------------------------------------

uint32_t Setup(const PhaseTask& t, const Variant& v, gp<be<int32_t>> parameters) {
  const gp<WorkerBlock> m = t.TakeMemory<WorkerBlock>();
  if (!m) return t.EndWithoutMemory();
  m->state = kOpening;
  m->counter = 64;
  m->direction = parameters[0];
  m->swing_disabled = 0;
  m->burst_gap = 0;
  m->burst_gap_reload = v.gap_reload;
  m->burst_count = 5;
  m->bursts_left = 1;
  m->swing_countdown = RandomSwingCountdown(t);
  if (v.run == BurstRun::kByPlayer) m->burst_count = NextBurstCount(t, v);
  t.SwitchTo(v.worker);
  return 1;
}

// While the core hovers, the countdown runs; when it is out the core is
// sent to the other side of the centre line.
void Swing(const PhaseTask& t, const gp<WorkerBlock>& m, const Variant& v) {
  if (m->swing_disabled.get() != 0 || !t.MoverIdle(kHovering)) return;
  if (m->swing_countdown.get() != 0) {
    const int32_t left = SubWrap(m->swing_countdown.get(), 1);
    m->swing_countdown = left <= 0 ? 0 : left;
    return;
  }
  const int32_t d = m->direction.get();
  const int32_t x = MulWrap(SubWrap(kCentre, MulWrap(SwingStep(v), d)), 65536);
  Work(t)->word_16 = 12;
  t.MoveOwner(kMover, 1, x, kSwayY);
  m->direction = SubWrap(0, d);
  m->swing_countdown = RandomSwingCountdown(t);
}

void FireBurst(const PhaseTask& t, const gp<WorkerBlock>& m, const Variant& v) {
  m->burst_gap = m->burst_gap_reload;
  m->awaited_task = t.StartWithWords(sym::StartTask30, v.burst, {20, 0, AsWord(m->burst_count)});
  if (v.run == BurstRun::kGrowing) {
    const int32_t next = AddWrap(m->burst_count.get(), 2);
    m->burst_count = next >= 16 ? 16 : next;
    return;
  }
  m->bursts_left = SubWrap(m->bursts_left.get(), 1);
  m->burst_count = NextBurstCount(t, v);
  if (m->bursts_left.get() <= 0) {
    Work(t)->attack_mode = 1;
    m->state = kLaunch;
    m->counter = 16;
  }
}

uint32_t Worker(const PhaseTask& t, const Variant& v) {
  const gp<WorkerBlock> m = t.Memory5<WorkerBlock>();
  if (!m) return t.EndWithoutMemory();
  Swing(t, m, v);
  switch (m->state.get()) {
    case kOpening:
      if (!LowerAndTest(m->counter)) break;
      m->side_fire_task = 0;
      m->awaited_task = 0;
      m->word_32 = 0;
      m->word_36 = 0;
      // Both handles go to one word; only the second is kept.
      m->side_fire_task = t.StartWithWords(sym::StartTask30, v.side_fire, {10, 0});
      m->side_fire_task = t.StartWithWords(sym::StartTask30, v.side_fire, {10, 1});
      m->state = kBursts;
      m->counter = 64;
      break;
    case kBursts:
      if (t.Runs30(m->awaited_task)) break;
      if (!LowerAndTest(m->counter)) break;
      m->burst_gap = SubWrap(m->burst_gap.get(), 1);
      if (m->burst_gap.get() >= 0) break;
      FireBurst(t, m, v);
      break;
    case kLaunch:
      if (v.run == BurstRun::kGrowing || t.Runs30(m->awaited_task)) break;
      if (!LowerAndTest(m->counter)) break;
      m->awaited_task = t.StartWithWords(sym::StartTask30, v.launch, {});
      m->state = kDone;
      m->counter = 24;
      break;
    default:
      break;
  }
  return 1;
}

// -- The twelve routines --------------------------------------------------------------

template <uint32_t (*Body)(const PhaseTask&, const Variant&), const Variant& V>
uint32_t Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Body(PhaseTask{c, owner, manager, handle}, V);
}

template <const Variant& V>
uint32_t SetupTask(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle,
                   gp<be<int32_t>> parameters) {
  return Setup(PhaseTask{c, owner, manager, handle}, V, parameters);
}

uint32_t PatternSwayRoot0Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Task<Root, kVariant0>(c, owner, manager, handle);
}
uint32_t PatternSwayLoop0Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Task<Loop, kVariant0>(c, owner, manager, handle);
}
uint32_t PatternSwaySetup0Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle,
    gp<be<int32_t>> parameters) {
  return SetupTask<kVariant0>(c, owner, manager, handle, parameters);
}
uint32_t PatternSwayWorker0Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Task<Worker, kVariant0>(c, owner, manager, handle);
}
uint32_t PatternSwayRoot1Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Task<Root, kVariant1>(c, owner, manager, handle);
}
uint32_t PatternSwayLoop1Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Task<Loop, kVariant1>(c, owner, manager, handle);
}
uint32_t PatternSwaySetup1Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle,
    gp<be<int32_t>> parameters) {
  return SetupTask<kVariant1>(c, owner, manager, handle, parameters);
}
uint32_t PatternSwayWorker1Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Task<Worker, kVariant1>(c, owner, manager, handle);
}
uint32_t PatternSwayRoot2Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Task<Root, kVariant2>(c, owner, manager, handle);
}
uint32_t PatternSwayLoop2Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Task<Loop, kVariant2>(c, owner, manager, handle);
}
uint32_t PatternSwaySetup2Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle,
    gp<be<int32_t>> parameters) {
  return SetupTask<kVariant2>(c, owner, manager, handle, parameters);
}
uint32_t PatternSwayWorker2Task(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  return Task<Worker, kVariant2>(c, owner, manager, handle);
}

}  // namespace sway_patterns
}  // namespace

XRT_GUEST_ROUTINE(sym::PatternSwayRoot0, sway_patterns::PatternSwayRoot0Task);
XRT_GUEST_ROUTINE(sym::PatternSwayLoop0, sway_patterns::PatternSwayLoop0Task);
XRT_GUEST_ROUTINE(sym::PatternSwaySetup0, sway_patterns::PatternSwaySetup0Task);
XRT_GUEST_ROUTINE(sym::PatternSwayWorker0, sway_patterns::PatternSwayWorker0Task);
XRT_GUEST_ROUTINE(sym::PatternSwayRoot1, sway_patterns::PatternSwayRoot1Task);
XRT_GUEST_ROUTINE(sym::PatternSwayLoop1, sway_patterns::PatternSwayLoop1Task);
XRT_GUEST_ROUTINE(sym::PatternSwaySetup1, sway_patterns::PatternSwaySetup1Task);
XRT_GUEST_ROUTINE(sym::PatternSwayWorker1, sway_patterns::PatternSwayWorker1Task);
XRT_GUEST_ROUTINE(sym::PatternSwayRoot2, sway_patterns::PatternSwayRoot2Task);
XRT_GUEST_ROUTINE(sym::PatternSwayLoop2, sway_patterns::PatternSwayLoop2Task);
XRT_GUEST_ROUTINE(sym::PatternSwaySetup2, sway_patterns::PatternSwaySetup2Task);
XRT_GUEST_ROUTINE(sym::PatternSwayWorker2, sway_patterns::PatternSwayWorker2Task);

}  // namespace orvane::module
