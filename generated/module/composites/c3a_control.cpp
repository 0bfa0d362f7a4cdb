// Composite unit 3A's control tasks on the 5-record pool of its own task
// manager: the entry task (arrival, hold, arming, hand-over to the mode's
// follow-up), the watch that gives up the fight after its time, and the
// destruction task's starter.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "generated/module/composites/c3a.h"
#include "generated/module/enemies/two_block_core.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace c3a_control {

enum EntryState : int32_t { kSetUp = 0, kHold = 1, kArming = 10, kWaitingForPosition = 20 };

constexpr uint32_t kLayerPriority = 30;
constexpr int32_t kHoldFrames = 384;
constexpr int32_t kArmingFrames = 128;
// The unit hands over once it has come down this far.
constexpr int32_t kHandOverY = 280 * 0x10000;
// The level ramps: toward -8 every 32 frames on arrival, -9 every 2 frames
// when the unit gives up, 0 every frame when it is destroyed.
constexpr int32_t kArrivalLevel = -8, kArrivalPeriod = 32;
constexpr int32_t kRetreatLevel = -9, kRetreatPeriod = 2;
constexpr int32_t kDestroyedLevel = 0, kDestroyedPeriod = 1;
// The watch's time, and the words the unit gives up with.
constexpr int32_t kFightFrames = 1500;
constexpr int32_t kRetreatWord16 = 9;
constexpr uint32_t kSequenceModeEntry = 2;

// The follow-up task of each game mode; other modes start none.
constexpr CodeSymbol kFollowUps[] = {sym::FollowUpStartA, sym::FollowUpStartB, sym::FollowUpStartC};
constexpr CodeSymbol kRetreatTasks[] = {sym::RetreatTaskA, sym::RetreatTaskB, sym::RetreatTaskC, sym::RetreatTaskD};

uint32_t StartTask(GuestContext& c, CodeSymbol pool, uint32_t manager, CodeSymbol routine) {
  return c.Call<uint32_t>(pool, manager, c.Address(routine), 0u);
}

// Asks the level ramp for a target and period; it starts only for a new
// setting.
void RequestComposite3ALevel(GuestContext& c, uint32_t object, int32_t target, int32_t period) {
  c.Call(sym::LevelRampSet, object, target, period);
}

// Installs `routine` as the main record's routine unless the record was
// given it last.
void InstallComposite3AMain(GuestContext& c, uint32_t manager, CodeSymbol routine) {
  c.Call<uint32_t>(sym::EnsureMainTask, manager, c.Address(routine), 0u);
}

uint32_t Composite3AEntryStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle, TaskPool::k5);
  return StartWorker<Composite3ASequenceBlock>(run, sym::Composite3AEntrySequence, [](gp<Composite3ASequenceBlock> m) {
    m->state = kSetUp;
    m->countdown = 0;
  });
}

void Composite3AEntrySetUp(GuestContext& c, uint32_t object, uint32_t manager, Composite3ASequenceBlock& m) {
  const gp<TwinBlockCoreWork> work = TwinBlockCoreWorkOf(object);
  TwinBlockCoreWork& w = *work;
  // The layer task draws the first block in its colour.
  const uint32_t colour = work.address() + static_cast<uint32_t>(offsetof(TwinBlockCoreWork, blocks[0].colour));
  Word(c, sym::LayerHandleA) = WithParameterBlock(
      c, kTaskParameterBytes, [&](gp<be<int32_t>> block) { block[0] = static_cast<int32_t>(colour); },
      [&](gp<be<int32_t>> block) {
        Word(c, sym::SequenceModeWord) = kSequenceModeEntry;
        return c.Call<uint32_t>(sym::CreatePriorityTask, manager, kLayerPriority, c.Address(sym::LayerPriorityRoutine),
                                block);
      });
  c.Call(sym::SetOwnTaskStateF, w.task_manager.get(), 1u);
  m.attack_task = 0;
  InstallComposite3AMain(c, manager, sym::EntryMainRoutine);
  RequestComposite3ALevel(c, object, kArrivalLevel, kArrivalPeriod);
  m.countdown = kHoldFrames;
  m.state = kHold;
}

uint32_t Composite3AEntrySequence(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle, TaskPool::k5);
  return RunWorker<Composite3ASequenceBlock>(run, [&](gp<Composite3ASequenceBlock> block) -> uint32_t {
    Composite3ASequenceBlock& m = *block;
    switch (m.state.get()) {
      case kSetUp:
        m.countdown = SubWrap(m.countdown, 1);
        if (m.countdown >= 0) return 1;
        Composite3AEntrySetUp(c, object, manager, m);
        return 1;
      case kHold:
        if (m.countdown != 0) {
          const int32_t left = SubWrap(m.countdown, 1);
          m.countdown = left > 0 ? left : 0;
          return 1;
        }
        Word(c, sym::HoldEndFlag) = 1;
        m.countdown = kArmingFrames;
        m.state = kArming;
        return 1;
      case kArming:
        m.countdown = SubWrap(m.countdown, 1);
        if (m.countdown >= 0) return 1;
        m.attack_task = StartTask(c, sym::StartTask20, manager, sym::CarrierAttackStart);
        c.Call(sym::UnitAccessorB, object, 1u);
        m.countdown = 0;
        m.state = kWaitingForPosition;
        return 1;
      case kWaitingForPosition: {
        if (TwinBlockCoreWorkOf(object)->y < kHandOverY) return 1;
        // The mode is read only now, when the unit is in place.
        const uint32_t mode = TwinBlockCoreWorkOf(object)->mode;
        if (mode < std::size(kFollowUps)) StartTask(c, sym::StartTask5, manager, kFollowUps[mode]);
        return run.End();
      }
      default:
        return 1;
    }
  });
}

uint32_t Composite3ATimeoutStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return TaskRun(c, object, manager, handle, TaskPool::k5).SwitchTo(sym::Composite3ATimeoutWatch);
}

// Counts the fight's frames; at its end every task of the unit ends, this
// one among them, and the rest of this run starts the retreat.
uint32_t Composite3ATimeoutWatch(GuestContext& c, uint32_t object, uint32_t, uint32_t) {
  TwinBlockCoreWork& w = *TwinBlockCoreWorkOf(object);
  w.fight_frames = AddWrap(w.fight_frames, 1);
  if (w.fight_frames < kFightFrames) return 1;

  const uint32_t manager = w.task_manager;
  c.Call<uint32_t>(sym::KillAllTasks30, manager);
  c.Call<uint32_t>(sym::KillAllTasks5, manager);
  c.Call<uint32_t>(sym::KillAllTasks20, manager);
  for (CodeSymbol task : kRetreatTasks) StartTask(c, sym::StartTask20, manager, task);
  w.word_16 = kRetreatWord16;
  w.word_20 = 0;
  RequestComposite3ALevel(c, w.object, kRetreatLevel, kRetreatPeriod);
  w.request.kind = kPhaseTimedOut;
  w.hit_points_locked = 1;
  Word(c, sym::SequenceModeWord) = 0;
  Word(c, sym::SequenceEndFlag) = 1;
  c.Call(sym::UnitAccessorB, object, 0u);
  Word(c, sym::HoldEndFlag) = 0;
  return 0;
}

uint32_t Composite3ADestructionStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle, TaskPool::k5);
  const gp<Composite3ADestructionBlock> block = run.Take<Composite3ADestructionBlock>();
  if (!block) return run.End();
  block->state = 0;
  gp<ObjectRecord>(object)->script_running = 0;
  TwinBlockCoreWork& w = *TwinBlockCoreWorkOf(object);
  if (w.word_16 > 0) w.word_16 = 1;
  Word(c, sym::SequenceEndFlag) = 1;
  RequestComposite3ALevel(c, object, kDestroyedLevel, kDestroyedPeriod);
  Word(c, sym::HoldEndFlag) = 0;
  return run.SwitchTo(sym::Composite3ADestructionStep);
}

}  // namespace c3a_control
}  // namespace

XRT_GUEST_ROUTINE(sym::Composite3AEntryStarter, c3a_control::Composite3AEntryStarter);
XRT_GUEST_ROUTINE(sym::Composite3AEntrySequence, c3a_control::Composite3AEntrySequence);
XRT_GUEST_ROUTINE(sym::Composite3ATimeoutStarter, c3a_control::Composite3ATimeoutStarter);
XRT_GUEST_ROUTINE(sym::Composite3ATimeoutWatch, c3a_control::Composite3ATimeoutWatch);
XRT_GUEST_ROUTINE(sym::Composite3ADestructionStarter, c3a_control::Composite3ADestructionStarter);

}  // namespace orvane::module
