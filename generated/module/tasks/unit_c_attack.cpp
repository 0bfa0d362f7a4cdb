// Unit C's attack cycle: the unit drifts between random points while a fixed
// sequence of attack tasks runs; then eighteen satellites ride the unit's two
// pattern curves while curve attacks fire, are released one by one toward
// the player, and the cycle starts again. All four routines run in the
// unit's 5-record pool; the unit's moves run in its task manager's
// stand-alone record.
#include <algorithm>
#include <cstdint>

#include "generated/module/enemies/unit_c.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/stage/phase_cycles.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// Two tasks take turns, each in the same way: a starter takes a task block, fills it, sends the
// unit home and switches to a routine that runs every frame, and that routine's last state starts
// the other task's starter before ending its own task. The attack cycle keeps separate states for
// moves and attacks, which meet only where an attack step asks for wide moves. The wave updates
// the curve angles, places the slots on the curves and then advances its state. Handles kept in
// the blocks let later states wait for or signal the tasks that earlier ones started.
constexpr int32_t kCycleMoveParam = 4;
constexpr uint32_t kCycleHomeMode = 4, kCycleNarrowMode = 2, kCycleWideMode = 5;
// Positions are 16.16 fixed point: 0x780000 is 120, 0xF00000 is 240 and 0x10E0000 is 270, so the
// two home points differ by 30 in y.
constexpr int32_t kCycleHomeX = 0x780000, kCycleHomeY = 0xF00000, kWaveHomeY = 0x10E0000;
constexpr uint32_t kSatelliteKind = 212;
constexpr uint32_t kSatelliteWord6 = 6;
constexpr uint32_t kCurveFacing = 256;
constexpr int32_t kBurstIntervalStep = 16, kBurstIntervalFloor = 48;
constexpr uint32_t kSatellitesPerCurve = 9;
constexpr uint32_t kCurveStep = 16;

// ---- the attack cycle ------------------------------------------------------

struct AttackCycleBlock {
  // CycleMoves steps this by itself; CycleAttacks writes it only to ask for wide moves.
  be<int32_t> move_state;  // 0 to 3
  be<int32_t> move_delay;
  be<int32_t> attack_step;  // 0 to 7
  be<int32_t> attack_timer;
  uint8_t unused_16[4];
  be<int32_t> unused_20, unused_24, unused_28, unused_32;
  // Kept from step 0 to step 7, because the shots may run on through the steps between.
  be<uint32_t> point_shot_task;
  be<uint32_t> task_f, task_e, task_d;  // 0: none
};
XRT_CHECK_OFFSET(AttackCycleBlock, point_shot_task, 36);
XRT_CHECK_SIZE(AttackCycleBlock, 52);

enum CycleMove : int32_t { kNarrowMove = 0, kNarrowMoving = 1, kWideMove = 2, kWideMoving = 3 };

// A task started with a parameter area whose first words are given and
// whose others are 0; its handle (0 when the pool is full).
uint32_t StartCycleTask(const TaskRun& run, CodeSymbol starter, CodeSymbol routine,
                        std::initializer_list<uint32_t> words = {}) {
  // The parameter area lies on the guest stack because the starter takes it by guest pointer. A
  // caller may give at most kTaskParameterSize / 4 words, the size of the area.
  GuestContext& c = run.c();
  StackFrame frame(c.ctx, c.base, kTaskParameterSize);
  const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(kTaskParameterSize / 4);
  uint32_t i = 0;
  for (uint32_t word : words) block[i++] = word;
  return c.Call<uint32_t>(starter, run.manager(), c.Address(routine), block);
}

// Replaces whatever move the unit makes with one to (x, y).
void MoveUnitC(const TaskRun& run, uint32_t mode, int32_t x, int32_t y) {
  // The move goes into the manager's main record and not into a pool, so MoveDone needs no handle
  // and can watch that one record.
  StartCycleTask(run, sym::InitMainTaskRecord, sym::MoveToPointStart,
                 {mode, static_cast<uint32_t>(x), static_cast<uint32_t>(y)});
}

bool MoveDone(const TaskRun& run) {
  // A move counts as over once the main record's routine is MoveRestRoutine.
  return gp<TaskManager>(run.manager())->main.routine.get() == run.c().Address(sym::MoveRestRoutine);
}

bool Runs30(const TaskRun& run, uint32_t task) {
  return run.c().Call<uint32_t>(sym::HasRunningTask30, run.manager(), task) != 0;
}

void Signal30(const TaskRun& run, uint32_t task) { run.c().Call<uint32_t>(sym::MarkTask30, run.manager(), task); }

int32_t CycleRandom(const TaskRun& run, uint32_t n) {
  return static_cast<int32_t>(run.c().Call<uint32_t>(sym::RandomInt, n));
}

// A count of 8-pixel steps as a 16.16 position.
int32_t Steps8(int32_t steps) { return static_cast<int32_t>(static_cast<uint32_t>(steps) << 19); }

void HeadHome(const TaskRun& run, int32_t y) {
  G2AWorkArea& w = *G2AWorkAreaOf(run.owner());
  // Both move words are set before the move is started, so they are in place when it first runs.
  w.move_param = kCycleMoveParam;
  w.move_heading = 0;
  MoveUnitC(run, kCycleHomeMode, kCycleHomeX, y);
}

// Fills the block and hands the task to the sequencer, which gets the same block back through
// Resume. Without task memory the task ends before the unit is sent home.
uint32_t AttackCycleStarter(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle, TaskPool::k5);
  const gp<AttackCycleBlock> b = run.Take<AttackCycleBlock>();
  if (!b) return run.End();
  b->move_state = kNarrowMove;
  // A narrow move does not ask MoveDone before it starts, so these 192 frames are what gives the
  // move home time to finish before it is replaced.
  b->move_delay = 192;
  b->attack_step = 0;
  b->attack_timer = 64;
  b->unused_20 = 5;
  b->unused_24 = 5;
  b->unused_28 = 8;
  b->unused_32 = 8;
  b->task_f = 0;
  b->task_e = 0;
  b->task_d = 0;
  HeadHome(run, kCycleHomeY);
  run.SwitchTo(sym::AttackCycleSequencer);
  return 1;
}

// Narrow moves about the home point until the sequence asks for wide ones;
// a narrow move starts at once, the others once the last move has ended.
void CycleMoves(const TaskRun& run, AttackCycleBlock& b) {
  switch (b.move_state.get()) {
    case kNarrowMove: {
      // Nothing reloads this delay after the starter. Once it has run out, coming back to this
      // state starts the next move without a further wait.
      if (CountingDown(b.move_delay)) break;
      const int32_t rx = CycleRandom(run, 10), ry = CycleRandom(run, 8);
      // The division drops the fraction toward 0: rx = 0 gives -2 and so 13 steps or 104 pixels,
      // rx = 9 gives 17 steps or 136 pixels, and 4, 5 and 6 all give the home column at 15 steps.
      MoveUnitC(run, kCycleNarrowMode, Steps8((rx - 5) / 2 + 15), Steps8((ry - 4) / 2 + 30));
      b.move_state = kNarrowMoving;
      break;
    }
    case kNarrowMoving:
      if (MoveDone(run)) b.move_state = kNarrowMove;
      break;
    case kWideMove: {
      // The request for wide moves can come while a narrow move is still under way, so this waits
      // for its end instead of cutting it short.
      if (!MoveDone(run)) break;
      const int32_t rx = CycleRandom(run, 16), ry = CycleRandom(run, 10);
      // Draws of 0 and 0 give the point (56, 200) in pixels, draws of 15 and 9 give (176, 272).
      MoveUnitC(run, kCycleWideMode, Steps8(rx + 7), Steps8(ry + 25));
      b.move_state = kWideMoving;
      break;
    }
    case kWideMoving:
      if (MoveDone(run)) b.move_state = kWideMove;
      break;
    default:
      break;
  }
}

// Each step waits out the shared timer, starts its tasks and loads the timer for the step after
// it, so a value set in one step is the wait of the next. Where a step also waits for a task, that
// test stands first and keeps the timer still until the task has ended.
void CycleAttacks(const TaskRun& run, AttackCycleBlock& b) {
  be<int32_t>& timer = b.attack_timer;
  switch (b.attack_step.get()) {
    case 0:
      if (CountingDown(timer)) break;
      b.point_shot_task = StartCycleTask(run, sym::StartTask30, sym::PointShotStarter);
      timer = 64;
      b.attack_step = 1;
      break;
    case 1:
      if (CountingDown(timer)) break;
      StartCycleTask(run, sym::StartTask20, sym::PartStepStarterE4);
      StartCycleTask(run, sym::StartTask20, sym::PartStepStarterE5);
      timer = 48;
      b.attack_step = 2;
      break;
    case 2:
      if (CountingDown(timer)) {
        // The count reaches 0 one frame before task F starts. CycleMoves has already run in this
        // frame, so it sees the new state on the next one, the same frame in which F starts.
        if (timer.get() == 0) b.move_state = kWideMove;
        break;
      }
      b.task_f = StartCycleTask(run, sym::StartTask30, sym::AttackTaskStarterF);
      timer = 64;
      b.attack_step = 3;
      break;
    case 3:
      if (Runs30(run, b.task_f) || CountingDown(timer)) break;
      timer = 48;
      b.attack_step = 4;
      // Task D is left to run beside steps 5 and 6; it is signalled only after task E has ended.
      b.task_d = StartCycleTask(run, sym::StartTask30, sym::AttackTaskStarterD);
      break;
    case 4:
      if (CountingDown(timer)) break;
      StartCycleTask(run, sym::StartTask20, sym::PartStepStarterB0);
      timer = 48;
      b.attack_step = 5;
      break;
    case 5:
      if (CountingDown(timer)) break;
      timer = 64;
      b.attack_step = 6;
      b.task_e = StartCycleTask(run, sym::StartTask30, sym::AttackTaskStarterE);
      break;
    case 6:
      if (Runs30(run, b.task_e)) break;
      // A non-zero task_d also means that the two signals are still to be sent. Clearing it keeps
      // them from being repeated on each frame of the wait below.
      if (b.task_d.get() != 0) {
        Signal30(run, b.task_d);
        Signal30(run, b.point_shot_task);
        b.task_d = 0;
      }
      if (CountingDown(timer)) break;
      StartCycleTask(run, sym::StartTask20, sym::PartStepStarterA0);
      StartCycleTask(run, sym::StartTask20, sym::PartStepStarterD4);
      StartCycleTask(run, sym::StartTask20, sym::PartStepStarterD5);
      timer = 32;
      b.attack_step = 7;
      break;
    case 7:
      // The point shots were signalled in step 6; the 32 frames begin only when they have ended,
      // so the wave does not start on top of them.
      if (Runs30(run, b.point_shot_task) || CountingDown(timer)) break;
      // The wave is started before this task ends, so for a moment the pool has to hold both.
      StartCycleTask(run, sym::StartTask5, sym::SatelliteWaveStarter);
      run.End();
      break;
    default:
      break;
  }
}

uint32_t AttackCycleSequencer(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle, TaskPool::k5);
  const gp<AttackCycleBlock> b = run.Resume<AttackCycleBlock>();
  if (!b) return run.End();
  CycleMoves(run, *b);
  CycleAttacks(run, *b);
  return 1;
}

// ---- the satellite wave ----------------------------------------------------

struct SatelliteWaveBlock {
  be<int32_t> wave_state;  // 0, 10, 20, 30, 40
  be<int32_t> wave_timer;
  be<uint32_t> volley_task;
  be<int32_t> volley_countdown, volley_interval;
  uint8_t unused_20[8];
  be<int32_t> unused_28, unused_32;
  // A wave fires volleys_per_group volleys for each of its groups; the starter's values make that
  // 3 volleys in 1 group.
  be<int32_t> volleys_left, volleys_per_group;
  be<uint32_t> group_count;  // its low bit picks the side of a volley's first task
  be<int32_t> groups_left;
  uint8_t unused_52[4];
  be<int32_t> unused_56;
  be<int32_t> burst_countdown, burst_interval;
  // The releasing and returning states both check this handle and hold while the sweep still runs.
  be<uint32_t> sweep_task;
  be<uint32_t> orbit_phase;
  be<int32_t> unused_76;
  be<int32_t> spawns_left, spawn_countdown, spawn_interval;
  be<uint32_t> spawn_serial;
  be<uint32_t> orbit_flag;  // non-zero while the satellites orbit
};
XRT_CHECK_OFFSET(SatelliteWaveBlock, volleys_left, 36);
XRT_CHECK_OFFSET(SatelliteWaveBlock, burst_countdown, 60);
XRT_CHECK_OFFSET(SatelliteWaveBlock, spawns_left, 80);
XRT_CHECK_SIZE(SatelliteWaveBlock, 100);

enum WaveState : int32_t {
  kWaveSpawning = 0,
  kWaveFiring = 10,
  kWaveClosing = 20,
  kWaveReleasing = 30,
  kWaveReturning = 40
};

// Sets both curve angles to the facing value, fills the block and resets the slots before the
// worker can spawn anything. The worker places the slots ahead of its state step, so a slot has
// its curve point before its satellite is created.
uint32_t SatelliteWaveStarter(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle, TaskPool::k5);
  // The handles, the group count and the orbit phase keep what the task
  // memory held.
  const gp<SatelliteWaveBlock> b = run.Take<SatelliteWaveBlock>();
  if (!b) return run.End();
  G2AWorkArea& w = *G2AWorkAreaOf(run.owner());
  w.Tail().arm_angle = kCurveFacing;
  w.Tail().swing_angle = kCurveFacing;
  b->wave_state = kWaveSpawning;
  b->wave_timer = 1;
  b->volley_countdown = 64;
  b->volley_interval = 128;
  b->unused_28 = 0;
  b->unused_32 = 0;
  b->volleys_left = 3;
  b->volleys_per_group = 3;
  b->groups_left = 1;
  b->unused_56 = 0;
  b->burst_countdown = 128;
  b->burst_interval = 96;
  b->unused_76 = 0;
  b->spawns_left = static_cast<int32_t>(G2AWorkArea::kSatellites);
  b->spawn_countdown = 0;
  b->spawn_interval = 2;
  b->spawn_serial = 0;
  b->orbit_flag = 1;
  HeadHome(run, kWaveHomeY);
  for (SatelliteSlot& slot : w.satellite_slots) {
    slot.released = 0;
    // Draws of 0 to 15 give even delays from 8 to 38 frames. Slots that draw the same delay are
    // released on the same frame.
    slot.release_delay = CycleRandom(run, 16) * 2 + 8;
  }
  run.SwitchTo(sym::SatelliteWaveWorker);
  return 1;
}

uint32_t AimFromOrigin(const TaskRun& run, const G2AWorkArea& w) {
  return run.c().Call<uint32_t>(sym::AimAtPlayer, run.owner(), w.origin_x.get(), w.origin_y.get());
}

// Curve 0 bends toward the player a unit every fourth frame; the curve scale
// swings between 192 and 320.
void OrbitStep(const TaskRun& run, SatelliteWaveBlock& b, G2AWorkArea& w) {
  GuestContext& c = run.c();
  const uint32_t aim = AimFromOrigin(run, w);
  // The angle is kept to 16 bits and not to one turn, which is why TowardFacing masks it before
  // comparing.
  if ((Word(c, sym::StageFrameCounter).get() & 3) == 0) {
    w.Tail().arm_angle = c.Call<uint32_t>(sym::TurnAngleToward, aim, w.Tail().arm_angle.get(), 1u) & 0xFFFF;
  }
  // A sine value of 4096 adds 16 * 4096 >> 10 = 64 to 256, which gives the upper end of 320. At
  // 512 units a turn, steps of 2 make one full swing last 256 frames.
  b.orbit_phase = b.orbit_phase.get() + 2;
  w.Tail().swing_angle =
      static_cast<uint32_t>(static_cast<int32_t>(kCurveFacing) + (MulWrap(16, Sine(c, b.orbit_phase.get())) >> 10));
}

// The slots that still follow their curves take the curve points for
// t = 0, 16, ... 128: slots 0 to 8 on curve 0, 9 to 17 on curve 1.
void HoldSatellites(const TaskRun& run, gp<G2AWorkArea> work) {
  for (uint32_t k = 0; k < G2AWorkArea::kSatellites; ++k) {
    SatelliteSlot& slot = work->satellite_slots[k];
    // A released slot is left alone, so its position is no longer pulled back to the curve.
    if (slot.released.get() != 0) continue;
    const uint32_t at =
        work.address() + static_cast<uint32_t>(offsetof(G2AWorkArea, satellite_slots) + k * sizeof(SatelliteSlot));
    const int32_t curve = k < kSatellitesPerCurve ? 0 : 1;
    // Slot 10, for example, lies on curve 1 with t = 16 * (10 % 9) = 16.
    UnitPatternStep(run.c(), curve, kCurveStep * (k % kSatellitesPerCurve),
                    gp<be<int32_t>>(at + offsetof(SatelliteSlot, x)), gp<be<int32_t>>(at + offsetof(SatelliteSlot, y)),
                    work);
  }
}

// Every burst interval a curve burst; the interval shrinks by 16 to 48.
void BurstStep(const TaskRun& run, SatelliteWaveBlock& b) {
  // The burst comes when the count passes below 0, so a count of n lasts n + 1 calls. From the
  // starter's 128 and 96 the first burst comes on call 129, and the interval is shortened before
  // it is loaded: the next counts are 80, 64, 48 and then 48 each time.
  b.burst_countdown = b.burst_countdown.get() - 1;
  if (b.burst_countdown.get() >= 0) return;
  b.burst_interval = std::max(b.burst_interval.get() - kBurstIntervalStep, kBurstIntervalFloor);
  b.burst_countdown = b.burst_interval.get();
  StartCycleTask(run, sym::StartTask30, sym::CurveTaskStarterC);
}

// The satellites start at the unit's origin with serials from 0 to 17. The counters move on
// whatever StartListedObject returns, so the spawning state ends after a fixed number of tries.
void SpawnSatellite(const TaskRun& run, SatelliteWaveBlock& b, const G2AWorkArea& w) {
  GuestContext& c = run.c();
  StackFrame frame(c.ctx, c.base, sizeof(ObjectRecord::parameters));
  const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(sizeof(ObjectRecord::parameters) / 4);
  block[3] = run.owner();
  block[4] = b.spawn_serial.get();
  block[6] = kSatelliteWord6;
  c.Call<uint32_t>(sym::StartListedObject, kSatelliteKind, w.origin_x.get(), w.origin_y.get(), block);
  b.spawn_serial = b.spawn_serial.get() + 1;
  b.spawns_left = b.spawns_left.get() - 1;
}

// A volley: two curve tasks, the first on the side of the group count's low
// bit, the second on the other.
void FireVolley(const TaskRun& run, SatelliteWaveBlock& b) {
  // A group count of 4 gives side 0 and then 1, a count of 5 gives 1 and then 0. The count changes
  // only after a full group, so the volleys of one group share their order. The side goes into the
  // top byte of the first word, and volley_task is left with the second task's handle.
  const uint32_t groups = b.group_count.get();
  for (uint32_t side : {groups & 1, (groups - 1) & 1}) {
    b.volley_task = StartCycleTask(run, sym::StartTask30, sym::CurveTaskStarterB, {side << 24, 0, 1, 0});
  }
}

// True when every slot has been released.
bool ReleaseSatellites(const TaskRun& run, G2AWorkArea& w) {
  bool held = false;
  for (SatelliteSlot& slot : w.satellite_slots) {
    // A delay of 0 means the slot has already been released, so each slot is aimed once, with the
    // angle from the unit's origin on the frame of its release.
    if (slot.release_delay.get() != 0) {
      const int32_t delay = SubWrap(slot.release_delay, 1);
      slot.release_delay = delay;
      if (delay <= 0) {
        slot.release_angle = AimFromOrigin(run, w);
        slot.release_delay = 0;
        slot.released = 1;
      }
    }
    if (slot.released.get() == 0) held = true;
  }
  return !held;
}

// Moves an angle one unit toward 256 without wrapping: 10 becomes 11, 300 becomes 299. At 512
// units a turn the longest way is 256 steps, from 0, which fits into the 320 frames of the
// returning state.
uint32_t TowardFacing(uint32_t v) {
  v &= kAngleMask;
  return v < kCurveFacing ? v + 1 : v > kCurveFacing ? v - 1 : v;
}

void WaveStep(const TaskRun& run, SatelliteWaveBlock& b, G2AWorkArea& w) {
  be<int32_t>& timer = b.wave_timer;
  switch (b.wave_state.get()) {
    case kWaveSpawning:
      // While the timer counts, the second test is not reached and the spawn countdown stands
      // still.
      if (CountingDown(timer) || !RunsOut(b.spawn_countdown, b.spawn_interval)) break;
      SpawnSatellite(run, b, w);
      if (b.spawns_left.get() <= 0) {
        b.wave_state = kWaveFiring;
        timer = 48;
        // Stays 0 through the firing and closing states and is set to 1 when the sweep is
        // signalled.
        w.Tail().walk_stop = 0;
      }
      break;
    case kWaveFiring:
      if (timer.get() != 0) {
        // The sweep starts on the frame the wait ends.
        timer = timer.get() - 1;
        if (timer.get() <= 0) {
          timer = 0;
          b.sweep_task = StartCycleTask(run, sym::StartTask30, sym::CurveTaskStarterA);
        }
        break;
      }
      // Bursts and volleys have countdowns of their own, and neither moves during the wait before
      // the sweep.
      BurstStep(run, b);
      if (!RunsOut(b.volley_countdown, b.volley_interval)) break;
      FireVolley(run, b);
      b.volleys_left = b.volleys_left.get() - 1;
      if (b.volleys_left.get() > 0) break;
      b.volleys_left = b.volleys_per_group.get();
      b.group_count = b.group_count.get() + 1;
      b.groups_left = b.groups_left.get() - 1;
      if (b.groups_left.get() <= 0) {
        b.wave_state = kWaveClosing;
        timer = 128;
      }
      break;
    case kWaveClosing:
      if (timer.get() == 0) break;
      // Bursts go on at their shortened interval for these 128 frames, but no more volleys are
      // fired.
      BurstStep(run, b);
      timer = timer.get() - 1;
      if (timer.get() > 0) break;
      Signal30(run, b.sweep_task);
      w.Tail().walk_stop = 1;
      b.wave_state = kWaveReleasing;
      timer = 16;
      break;
    case kWaveReleasing:
      // The 16 frames begin when the sweep has ended, and the slots' release delays do not count
      // until both waits are over.
      if (Runs30(run, b.sweep_task) || CountingDown(timer)) break;
      if (ReleaseSatellites(run, w)) {
        b.wave_state = kWaveReturning;
        timer = 320;
        // The curves keep moving until the last slot is free. From here the worker skips
        // OrbitStep, which would otherwise work against the next state as that brings both angles
        // back to 256.
        b.orbit_flag = 0;
      }
      break;
    case kWaveReturning:
      w.Tail().arm_angle = TowardFacing(w.Tail().arm_angle);
      w.Tail().swing_angle = TowardFacing(w.Tail().swing_angle.get());
      if (Runs30(run, b.sweep_task) || CountingDown(timer)) break;
      StartCycleTask(run, sym::StartTask5, sym::AttackCycleStarter);
      run.End();
      break;
    default:
      break;
  }
}

uint32_t SatelliteWaveWorker(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle, TaskPool::k5);
  const gp<SatelliteWaveBlock> b = run.Resume<SatelliteWaveBlock>();
  if (!b) return run.End();
  const gp<G2AWorkArea> work = G2AWorkAreaOf(run.owner());
  if (b->orbit_flag.get() != 0) OrbitStep(run, *b, *work);
  HoldSatellites(run, work);
  // Comes last, so a slot released in this frame already has its curve point for the frame.
  WaveStep(run, *b, *work);
  return 1;
}

}  // namespace

// The code above starts and switches to these routines by symbol, so each symbol has to be bound
// to its function here.
XRT_GUEST_ROUTINE(sym::AttackCycleStarter, AttackCycleStarter);
XRT_GUEST_ROUTINE(sym::AttackCycleSequencer, AttackCycleSequencer);
XRT_GUEST_ROUTINE(sym::SatelliteWaveStarter, SatelliteWaveStarter);
XRT_GUEST_ROUTINE(sym::SatelliteWaveWorker, SatelliteWaveWorker);

}  // namespace orvane::module
