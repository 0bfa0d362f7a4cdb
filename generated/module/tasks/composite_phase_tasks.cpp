// The battle phases of a large composite: the burst deployment (sixteen
// frames of bursts from four emitters, then the limbs spread out and the hit
// groups open), the part launch (two parts leave after 30 and 42 frames
// while eight step counters cycle and the composite drifts, then the
// follow-up tasks start), the part control starters, the colour effect and
// the part pulse.
#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tasks/large_composite.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module::composite_phases {
namespace {

// Moves a large composite through its phases with tasks that share the owner's LargeComposite work
// area. A starter fills a task block and the work-area words its phase relies on, then switches to
// a worker. The worker does one frame's share per run, returning 1 to stay alive and ending
// through run.End(). The launch raises hand_off on ramps 0 and 1, and the part control starters it
// queues lower it again as they take over the parts. Countdowns are decremented first and fall due
// below 0, so a value of n waits n + 1 runs.
constexpr int32_t kOne = 0x10000;

// Starts the listed object `kind` at (x, y) with a spawn parameter block
// that `fill` writes (the rest stays 0).
template <typename Fill>
uint32_t StartObject(GuestContext& c, uint32_t kind, int32_t x, int32_t y, Fill&& fill) {
  // The block is filled before the call, and the routine receives only its address. An entry that
  // `fill` leaves out therefore reaches the new object as 0.
  return WithParameterBlock(c, kSpawnParameterBytes, fill,
                            [&](gp<be<int32_t>> p) { return c.Call<uint32_t>(sym::StartListedObject, kind, x, y, p); });
}

uint32_t StartTask(GuestContext& c, uint32_t manager, CodeSymbol routine) {
  return c.Call<uint32_t>(sym::StartTask20, manager, c.Address(routine), 0u);
}

// ---- [burst deployment] -----------------------------------------------------

struct BurstDeployMemory {
  be<int32_t> state;
  be<int32_t> word_4;
  be<int32_t> word_8;
  // Not set by the starter: the burst state never reads it, and the last burst frame loads it
  // before the opening state counts it down.
  be<int32_t> timer;
  // Counts finished burst frames from 0 to 16. It also scales one spawn parameter, so it must
  // start at 0.
  be<int32_t> burst_frames;
};
XRT_CHECK_SIZE(BurstDeployMemory, 20);

// The states run strictly in this order. With the constants below they take 16, 61 and 51 runs, so
// the task ends on its 128th run.
enum BurstDeployState : int32_t { kBursting = 0, kOpening = 1, kDeployed = 2 };

constexpr uint32_t kBurstKind = 179;
constexpr int32_t kBurstFrames = 16;
constexpr int32_t kOpeningFrames = 60;
constexpr int32_t kDeployedFrames = 50;
constexpr uint32_t kOpenedBoxes[] = {3, 4};
constexpr int32_t kWingX = 99 * kOne, kWingY = -28 * kOne;
constexpr int32_t kLimbSpread = 91 * kOne, kLimbRise = 28 * kOne;
constexpr int32_t kLeftLimbWord = 48, kRightLimbWord = 464;
// The ramp records that the deployment sets turning: (record, angle).
constexpr struct {
  uint32_t record;
  // The two angles mirror each other, 64 to either side of 256.
  int32_t angle;
} kDeployRamps[] = {{6, 320}, {7, 192}};

uint32_t BurstDeployStart(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return StartWorker<BurstDeployMemory>(TaskRun(c, owner.address(), manager, handle), sym::BurstDeployTask,
                                        [&](gp<BurstDeployMemory> m) {
                                          m->state = kBursting;
                                          m->word_8 = 2;
                                          m->word_4 = 2;
                                          m->burst_frames = 0;
                                          const LargeComposite work = LargeComposite::Of(owner);
                                          // The deployment words are cleared before the first
                                          // burst, so nothing reads as deployed until Deploy sets
                                          // the flag.
                                          work.deploy_word() = 0;
                                          work.deployed() = 0;
                                          work.formation_word() = 1;
                                        });
}

// One object of kind 179 from each emitter, its heading and speed drawn.
void EmitBursts(GuestContext& c, const LargeComposite& work, gp<BurstDeployMemory> m) {
  // Each emitter takes four draws from the shared random seed, in a fixed order: heading, speed,
  // x, y. Adding, dropping or reordering a draw changes every later random result.
  for (uint32_t i = 0; i < LargeComposite::kEmitters; ++i) {
    const int32_t a = static_cast<int32_t>(Word(c, sym::BurstAngleTable, i).get());
    uint32_t u[4];
    for (uint32_t& draw : u) draw = AdvanceRandomSeed(c) >> 16;
    const CompositeEmitter& e = *work.emitter(i);
    // The remainder 0 to 8 becomes a whole-unit offset of -4 to 4 in x. In y it becomes -52 to
    // -44, so the object starts above the emitter.
    const int32_t x = AddWrap(e.x, MulWrap(static_cast<int32_t>(u[2] % 9) - 4, kOne));
    const int32_t y = AddWrap(e.y, MulWrap(static_cast<int32_t>(u[3] % 9) - 52, kOne));
    StartObject(c, kBurstKind, x, y, [&](gp<be<int32_t>> p) {
      // Grows with both the frame and the emitter index: emitter 0 always passes 0, while emitter
      // 3 passes 0, 3, 6 and so on up to 45 on the last frame.
      p[3] = MulWrap(m->burst_frames, static_cast<int32_t>(i));
      // The sign comes from the table angle before the random spread is added, so a heading near
      // 256 keeps its emitter's sign.
      p[4] = (a & kAngleMask) <= 256 ? 1 : -1;
      p[5] = 1;
      // Spreads the heading by -8 to 8 around the table angle. A draw of 20 gives 20 % 17 - 8 =
      // -5, so a table angle of 300 becomes 295.
      p[6] = AddWrap(a, static_cast<int32_t>(u[0] % 17) - 8);
      p[7] = 48 + static_cast<int32_t>(u[1] % 5);
    });
  }
  // Counted after the spawns, so the objects see frames 0 to 15 and the 16th run is the one that
  // leaves this state.
  m->burst_frames = AddWrap(m->burst_frames, 1);
  if (m->burst_frames.get() == kBurstFrames) {
    m->timer = kOpeningFrames;
    m->state = kOpening;
  }
}

// The hit groups open and the limbs spread out, left and right in turn.
void Deploy(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, const LargeComposite& work) {
  // Only boxes 3 and 4 of group 0 are switched on here. A box that the lookup doesn't find is
  // skipped and the rest of the deployment still goes ahead.
  const gp<HitEntry> group(work.hit_group(0));
  for (uint32_t box : kOpenedBoxes) {
    if (const gp<HitShape> shape = FindCell(group, box)) shape->enabled = 1;
  }
  StartTask(c, manager, sym::StartEffectFadeA);
  c.Call<uint32_t>(sym::UnitAccessorC, owner, 1u);

  // The four words are x and y pairs: the left wing at (-99, -28), then the right wing at (99,
  // -28).
  work.wing_offset(0) = -kWingX;
  work.wing_offset(1) = kWingY;
  work.wing_offset(2) = kWingX;
  work.wing_offset(3) = kWingY;
  for (const auto& r : kDeployRamps) {
    const gp<LevelRampRecord> ramp = work.ramp(r.record);
    ramp->angle = r.angle;
    ramp->state = 2;
    // The hold lasts until the deployed state runs out, where the worker clears it on the same two
    // records. Both places walk kDeployRamps, so a record added there is also released.
    ramp->held = 1;
  }
  work.deployed() = 1;

  for (uint32_t k = 0; k < LargeComposite::kLimbs; ++k) {
    // Even limbs go left and odd limbs right. Their positions are absolute, taken from where the
    // composite stands in this run; nothing here moves them along afterwards.
    const bool left = k % 2 == 0;
    const gp<LimbRecord> limb = work.limb(k);
    limb->x = left ? SubWrap(work.x(), kLimbSpread) : AddWrap(work.x(), kLimbSpread);
    limb->y = SubWrap(work.y(), kLimbRise);
    limb->word_32 = left ? kLeftLimbWord : kRightLimbWord;
  }
}

// Runs one state per call and changes state only after that state's work is done, so Deploy
// happens exactly once, on run 77. An unknown state keeps the task alive without doing anything.
uint32_t BurstDeployTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<BurstDeployMemory>(run, [&](gp<BurstDeployMemory> m) -> uint32_t {
    const LargeComposite work = LargeComposite::Of(owner);
    switch (m->state.get()) {
      case kBursting:
        EmitBursts(c, work, m);
        return 1;
      case kOpening:
        m->timer = SubWrap(m->timer, 1);
        if (m->timer.get() < 0) {
          Deploy(c, owner, manager, work);
          m->timer = kDeployedFrames;
          m->state = kDeployed;
        }
        return 1;
      case kDeployed:
        m->timer = SubWrap(m->timer, 1);
        if (m->timer.get() >= 0) return 1;
        // The ramps are released and the deployed flag dropped before the level ramp starts. That
        // task goes on the manager held in the work area, while Deploy's fade goes on the manager
        // passed to this task.
        for (const auto& r : kDeployRamps) work.ramp(r.record)->held = 0;
        work.deployed() = 0;
        StartTask(c, work.task_manager(), sym::StartLevelRamp01);
        return run.End();
      default:
        return 1;
    }
  });
}

// ---- [part launch] ----------------------------------------------------------

struct PartLaunchMemory {
  uint8_t unused_0[4];
  be<int32_t> drift_countdown;
  be<int32_t> drift_reload;
  // One countdown per step counter, seeded at random so that the counters start at different
  // times.
  be<int32_t> step_countdown[LargeComposite::kStepCounters];
  // Stays at -1 once its part has left, which is what stops a second launch.
  be<int32_t> launch_countdown[2];  // part 0, part 1
};
XRT_CHECK_OFFSET(PartLaunchMemory, step_countdown, 12);
XRT_CHECK_OFFSET(PartLaunchMemory, launch_countdown, 44);
XRT_CHECK_SIZE(PartLaunchMemory, 52);

// A reload of 2 means a step every third run. The 32 drift steps therefore end the phase on run 96
// and add 8 to the x drift and -48 to the y drift in all.
constexpr int32_t kDriftReload = 2;
constexpr int32_t kStepReload = 2;
constexpr int32_t kDriftX = 16384;   // 0.25 a step
constexpr int32_t kDriftY = -98304;  // -1.5 a step
constexpr int32_t kDriftSteps = 31;  // the phase ends after the 32nd step
// The comparison is strictly greater, so state 1 comes with the 11th step, which also puts the
// level back to 0.
constexpr int32_t kFlagRaisingSteps = 10;
// Once in state 1 the level runs from 0 to 24 and then wraps, a cycle of 25 steps or 75 runs.
constexpr int32_t kStepCycle = 24;

// A part's launch: where it starts, its angle, its control starter and the
// x offset of the point it flies to.
constexpr struct {
  // The row index is the part number, so part 1 leaves first, on run 31, and part 0 follows on run
  // 43. Both must stay below the 96 runs of the drift, because the task ends with it.
  int32_t countdown;
  int32_t angle;
  CodeSymbol control;
  int32_t target_dx;
} kLaunches[] = {
    {42, 320, sym::PartControlStart0, -60 * kOne},
    {30, 192, sym::PartControlStart1, 60 * kOne},
};
constexpr int32_t kLaunchRise = 32 * kOne;
constexpr int32_t kLaunchTargetY = 122 * kOne;
constexpr int32_t kLaunchMotion = 4;
// The follow-up tasks, in the order they start.
constexpr CodeSymbol kSweepStarters[] = {sym::StartSweepOffsetD, sym::StartSweepOffsetC, sym::StartSweepOffsetB,
                                         sym::StartSweepOffsetA};

// Prepares the composite as well as the block: phase and launch flag go up, and the step counters
// and drift count return to 0 so that the worker's thresholds count from the start of this phase.
uint32_t PartLaunchStart(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return StartWorker<PartLaunchMemory>(TaskRun(c, owner.address(), manager, handle), sym::PartLaunchTask,
                                       [&](gp<PartLaunchMemory> m) {
                                         m->drift_reload = kDriftReload;
                                         m->drift_countdown = kDriftReload;
                                         const LargeComposite work = LargeComposite::Of(owner);
                                         work.phase() = 1;
                                         work.launch_flag() = 1;
                                         c.Call<uint32_t>(sym::SetupCoreHitBoxes, owner, m);
                                         for (uint32_t k = 0; k < LargeComposite::kStepCounters; ++k) {
                                           work.step_counter(k)->level = 0;
                                           work.step_counter(k)->state = 0;
                                         }
                                         work.drift_steps() = 0;
                                         for (be<int32_t>& countdown : m->step_countdown) {
                                           // Gives 10, 13, 16, 19, 22 or 25. These differ by
                                           // multiples of the three-run step, so the counters that
                                           // have started all step in the same runs, though their
                                           // levels differ.
                                           countdown = 10 + 3 * static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % 6);
                                         }
                                         for (uint32_t p = 0; p < 2; ++p) {
                                           m->launch_countdown[p] = kLaunches[p].countdown;
                                           // Marks the ramp as waiting for its part's hand-over.
                                           // PartControlStart clears it when the launched part
                                           // gets its new task.
                                           work.ramp(p)->hand_off = 1;
                                         }
                                       });
}

// Places the part 32 above the composite and aims it 60 to the left or right. The target height is
// absolute: with the composite at x 160, part 0 heads for (100, 122) and part 1 for (220, 122),
// whatever the composite's y.
void LaunchPart(GuestContext& c, const LargeComposite& work, uint32_t p) {
  const int32_t x = work.x(), y = work.y();
  const gp<CompositePart> part = work.part(p);
  part->x = x;
  part->y = SubWrap(y, kLaunchRise);
  part->turn_angle = kLaunches[p].angle;
  StartTask(c, work.task_manager(), kLaunches[p].control);
  part->target_x = AddWrap(x, kLaunches[p].target_dx);
  part->target_y = kLaunchTargetY;
  part->motion_mode = kLaunchMotion;
  part->motion_step = kLaunchMotion;
  part->motion_state = 0;
}

uint32_t PartLaunchTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<PartLaunchMemory>(run, [&](gp<PartLaunchMemory> m) -> uint32_t {
    const LargeComposite work = LargeComposite::Of(owner);
    for (uint32_t p = 0; p < 2; ++p) {
      // Tests the value from before the decrement: the run that finds 0 launches the part and
      // stores -1, and later runs skip it.
      const int32_t left = m->launch_countdown[p];
      if (left < 0) continue;
      m->launch_countdown[p] = left - 1;
      if (left == 0) LaunchPart(c, work, p);
    }

    for (uint32_t k = 0; k < LargeComposite::kStepCounters; ++k) {
      m->step_countdown[k] = SubWrap(m->step_countdown[k], 1);
      if (m->step_countdown[k].get() >= 0) continue;
      m->step_countdown[k] = kStepReload;
      LevelRampRecord& s = *work.step_counter(k);
      s.level = AddWrap(s.level, 1);
      // A counter that enters state 1 here has its level zeroed at once, so the wrap test below
      // can't fire in the same run.
      if (s.state.get() == 0 && s.level.get() > kFlagRaisingSteps) {
        s.state = 1;
        s.level = 0;
      }
      if (s.state.get() == 1 && s.level.get() > kStepCycle) s.level = 0;
    }

    m->drift_countdown = SubWrap(m->drift_countdown, 1);
    // Everything below runs only on a drift step; the launches and step counters above advance on
    // every run regardless.
    if (m->drift_countdown.get() >= 0) return 1;
    m->drift_countdown = m->drift_reload.get();
    work.drift_x() = AddWrap(work.drift_x(), kDriftX);
    work.drift_y() = AddWrap(work.drift_y(), kDriftY);
    work.drift_steps() = AddWrap(work.drift_steps(), 1);
    if (work.drift_steps().get() <= kDriftSteps) return 1;

    // The drift count is cleared for the next use and the phase word moves on before the follow-up
    // tasks are started. The sweeps go on the work area's manager, the fade on this task's own.
    work.drift_steps() = 0;
    work.phase() = 2;
    work.launch_word() = 0;
    StartTask(c, manager, sym::StartEffectFadeA);
    for (CodeSymbol starter : kSweepStarters) StartTask(c, work.task_manager(), starter);
    c.Call<uint32_t>(sym::UnitAccessorC, owner, 1u);
    return run.End();
  });
}

// ---- [part control] ---------------------------------------------------------

// Takes part p over for the spark task, ending the task that controlled it.
template <uint32_t kPart>
uint32_t PartControlStart(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  // The part number is a template argument because StartTask passes no parameters to a starter;
  // each part thus needs a routine of its own.
  const TaskRun run(c, owner.address(), manager, handle);
  return StartWorker<PartSparkBlock>(run, sym::PartSparkTask, [&](gp<PartSparkBlock> m) {
    m->phase = 0;
    m->part = kPart;
    m->countdown = 1;
    m->reload = 2;
    const LargeComposite work = LargeComposite::Of(owner);
    const gp<CompositePart> part = work.part(kPart);
    // The old task has to be ended before its handle is overwritten, since this field is where the
    // handle is read from. Zero means that no task holds the part. Starting the control twice
    // simply replaces the first task.
    if (part->control_task.get() != 0) c.Call<uint32_t>(sym::KillTask20, manager, part->control_task.get());
    part->control_task = handle;
    work.ramp(kPart)->hand_off = 0;
  });
}

// ---- [colour effect and pulse] ----------------------------------------------

constexpr uint32_t kColourEffectPriority = 30;
constexpr int32_t kFullLevel = 255;
constexpr uint32_t kWhite = 0xFFFFFF;

uint32_t StartColourEffectA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  const LargeComposite work = LargeComposite::Of(owner);
  // Level and colour are set before the effect task is created, because that task is given their
  // addresses rather than their values.
  work.effect_level() = kFullLevel;
  work.effect_colour() = kWhite;
  Word(c, sym::PriorityEffectHandle) = WithParameterBlock(
      c, kTaskParameterBytes,
      [&](gp<be<int32_t>> p) {
        p[0] = static_cast<int32_t>(work.effect_colour_address());
        p[1] = static_cast<int32_t>(work.effect_level_address());
      },
      [&](gp<be<int32_t>> p) {
        // The handle is kept in a global word, replacing the one stored there before. This task
        // then carries on as the fade task instead of ending.
        return c.Call<uint32_t>(sym::CreatePriorityTask, manager, kColourEffectPriority,
                                c.Address(sym::ColourEffectTaskA), p);
      });
  return run.SwitchTo(sym::EffectFadeTaskA);
}

struct PartPulseMemory {
  be<int32_t> gate;  // the pulse runs only while it is 0
  be<uint32_t> part;
  be<int32_t> countdown;
  be<int32_t> reload;
};

constexpr int32_t kPulseSteps = 6;

// Advances one part's pulse from 1 to 5 and on the sixth step returns it to 0, clears its
// companion word and ends. A closed gate also freezes the countdown, so the wait resumes where it
// stopped. With a reload of 2, steps are three open runs apart.
uint32_t PartPulseTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<PartPulseMemory>(run, [&](gp<PartPulseMemory> m) -> uint32_t {
    if (m->gate.get() != 0) return 1;
    m->countdown = SubWrap(m->countdown, 1);
    if (m->countdown.get() >= 0) return 1;
    m->countdown = m->reload.get();
    const gp<CompositePart> part = LargeComposite::Of(owner).part(m->part);
    part->pulse = AddWrap(part->pulse, 1);
    if (part->pulse.get() != kPulseSteps) return 1;
    part->pulse = 0;
    part->pulse_word = 0;
    return run.End();
  });
}

}  // namespace

XRT_GUEST_ROUTINE(sym::BurstDeployStart, BurstDeployStart);
XRT_GUEST_ROUTINE(sym::BurstDeployTask, BurstDeployTask);
XRT_GUEST_ROUTINE(sym::PartLaunchStart, PartLaunchStart);
XRT_GUEST_ROUTINE(sym::PartLaunchTask, PartLaunchTask);
// kLaunches names these two symbols by part, so each must stay bound to the instantiation with the
// same number.
XRT_GUEST_ROUTINE(sym::PartControlStart0, PartControlStart<0>);
XRT_GUEST_ROUTINE(sym::PartControlStart1, PartControlStart<1>);
XRT_GUEST_ROUTINE(sym::StartColourEffectA, StartColourEffectA);
XRT_GUEST_ROUTINE(sym::PartPulseTask, PartPulseTask);

}  // namespace orvane::module::composite_phases
