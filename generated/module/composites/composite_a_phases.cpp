// Composite enemy A, phases 1 to 3. Phase 1 brings the body in on library
// B's approach and runs the opening sub-tasks; phases 2 and 3 each break the
// previous form up, fire three timed bursts with their sub-tasks, send the
// body to a new resting point and hand over to a follow-up task.
//
// The third character's phase unit runs these phases as its sequences: in
// its mode 2 each starts the unit's own task where the others start their
// follow-up (phase 1 the crossing cycle, phases 2 and 3 the volley phase);
// in its other modes they start nothing there.
#include <optional>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/composite_a.h"
#include "generated/module/enemies/phase_unit.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

constexpr int32_t kCompositeALaterLevel = 96;
constexpr int32_t kCompositeAHandOverLevel = 128;
constexpr int32_t kCompositeABreakPriority = 6;
constexpr int32_t kCompositeAApproachX = 0x780000;
constexpr uint32_t kCompositeAStartUpValue = 140;

// The stage's view of how far the fight has come, in the game block and
// the flow's status bytes.
void SetCompositeAStageAdvance(const CompositeAPhase& phase, uint8_t value) {
  phase.c.Data<FlowStatusBlock>(sym::FlowStatusBlock)->bytes[2] = value;
}
void SetCompositeACompanionPhase(const CompositeAPhase& phase, uint32_t value) {
  GameBlock(phase.work->game_block.get())->segment_word_104 = value;
}

// The task a phase starts as its follow-up (none: the phase starts no task
// there): in the other libraries phase 1's hold task, phase 2's cycle and
// phase 3's move cue.
using FollowUp = std::optional<CodeSymbol> (*)(const CompositeAPhase& phase);
std::optional<CodeSymbol> HoldTaskFollowUp(const CompositeAPhase&) { return sym::CompositeAHoldTask; }
std::optional<CodeSymbol> CycleFollowUp(const CompositeAPhase&) { return sym::CycleAPhase1Init; }
std::optional<CodeSymbol> MoveCueFollowUp(const CompositeAPhase&) { return sym::MoveCueInit; }
// The phase unit's mode word, taken from the player block at its set-up.
// The third character's unit starts its own task at a hand-over only while
// the word is 2, and in its other modes no task there. One reading of the
// unit's sequences has them start the common build's follow-ups in those
// modes (where phase 1's, the four-phase cycle, is one these libraries
// don't have: its starter's place is the crossing cycle's); the
// descriptions of the crossing cycle and of the volley sequence, which
// specify these starts, start them only when the word is 2, and those
// hold.
constexpr int32_t kPhaseUnitOwnTasksMode = 2;
bool PhaseUnitRunsOwnTasks(const CompositeAPhase& phase) {
  return PhaseUnitOf(phase.owner)->mode.get() == kPhaseUnitOwnTasksMode;
}
std::optional<CodeSymbol> CrossingCycleInModeTwo(const CompositeAPhase& phase) {
  if (!PhaseUnitRunsOwnTasks(phase)) return std::nullopt;
  return sym::AmbrelStartCrossingCycle;
}
std::optional<CodeSymbol> VolleyPhaseInModeTwo(const CompositeAPhase& phase) {
  if (!PhaseUnitRunsOwnTasks(phase)) return std::nullopt;
  return sym::AmbrelStartVolleyPhase;
}
void StartFollowUp(const CompositeAPhase& phase, uint32_t manager, FollowUp follow_up) {
  if (const std::optional<CodeSymbol> task = follow_up(phase)) {
    phase.c.Call(sym::StartTask5, manager, phase.c.Address(*task), 0u);
  }
}

// Lowers a countdown and tells whether it reached 0 or below.
bool CompositeACountedDown(be<int32_t>& countdown) {
  countdown = SubWrap(countdown.get(), 1);
  return countdown.get() <= 0;
}

uint32_t StartCompositeAPhase1(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle, TaskPool::k5);
  return StartWorker<CompositeAOpeningBlock>(run, sym::CompositeAPhase1, [](gp<CompositeAOpeningBlock> b) {
    b->phase.state = 0;
    b->countdown = 0;
    b->sub_task = 0;
  });
}

template <FollowUp kFollowUp>
uint32_t CompositeAPhase1(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const CompositeAPhase phase(c, owner, manager, handle);
  return RunWorker<CompositeAOpeningBlock>(phase.run, [&](gp<CompositeAOpeningBlock> block) -> uint32_t {
    CompositeAOpeningBlock& b = *block;
    switch (b.phase.state.get()) {
      case 0:
        b.countdown = SubWrap(b.countdown.get(), 1);
        if (b.countdown.get() >= 0) break;
        Word(c, sym::EnemyDefeatWord) = 1;
        c.Call(sym::CreateBodyAndEffectTasks, manager, phase.work.address());
        b.sub_task = phase.StartSubTask(manager, sym::CompositeAOpeningSubTask);
        phase.body->speed = 4;
        phase.body->heading = 0;
        phase.StartApproach({4, kCompositeAApproachX, 0xF00000}, true);
        HoldEndFlag(c) = 1;
        c.Call(sym::CreateCompanionObjects, owner);
        b.countdown = 0;
        b.phase.state = 1;
        break;
      case 1:
        if (phase.SubTaskRunning(b.sub_task.get())) break;
        b.sub_task = phase.StartSubTask(manager, sym::CompositeAGuardSubTask);
        phase.SetPartEnabled(kBodyPart, 1);
        phase.SetPartEnabled(kShieldPart, 0);
        b.countdown = 0;
        b.phase.state = 10;
        break;
      case 10:
        // Waits until the approach has ended in its resting motion.
        if (phase.manager()->main.routine.get() != c.Address(sym::MotionWanderNearB)) break;
        b.countdown = SubWrap(b.countdown.get(), 1);
        if (b.countdown.get() >= 0) break;
        SetCompositeACompanionPhase(phase, 2);
        Word(c, sym::EnemyDefeatWord) = 2;
        SetCompositeAStageAdvance(phase, 2);
        b.countdown = 0;
        b.phase.state = 20;
        break;
      case 20:
        StartFollowUp(phase, manager, kFollowUp);
        return phase.run.End();
      default:
        break;
    }
    return 1;
  });
}

// What sets phases 2 and 3 apart.
struct CompositeABreakStyle {
  uint32_t link;
  LinkedDebrisBurst opening_burst;
  int32_t opening_priority[3];
  int32_t push_speed;
  int32_t countdown_base[3];
  CompositeAPhase::Approach approach;
  // The timed bursts: burst, x offsets from the second point, priorities,
  // sub-tasks (none for phase 2's side bursts).
  LinkedDebrisBurst timed_burst;
  int32_t timed_offset[3];
  int32_t timed_priority[3];
  CodeSymbol timed_task[3];
  bool timed_tasks;    // every timed burst starts a sub-task, not the first only
  uint32_t task_word;  // first word of the sub-tasks' parameters
};

const CompositeABreakStyle kCompositeASecondPhase{
    0,
    SpawnLinkedDebrisBurst,
    {3, 2, 2},
    48,
    {4, 7, 10},
    {4, kCompositeAApproachX, 0xC80000},
    SpawnLinkedDebrisBurstB,
    {0, -0x200000, 0x200000},
    {1, 1, 1},
    {sym::CompositeAVolleySubTaskA, sym::CompositeAVolleySubTaskA, sym::CompositeAVolleySubTaskA},
    false,
    0,
};
const CompositeABreakStyle kCompositeAThirdPhase{
    1,
    SpawnLinkedDebrisBurstB,
    {1, 0, 0},
    64,
    {4, 10, 16},
    {2, kCompositeAApproachX, 0xDC0000},
    SpawnLinkedDebrisBurst,
    {-0x300000, 0x300000, 0},
    {2, 2, 1},
    {sym::CompositeAVolleySubTaskC, sym::CompositeAVolleySubTaskB, sym::CompositeAVolleySubTaskA},
    true,
    1,
};

struct CompositeABreakPhase : CompositeAPhase {
  const CompositeABreakStyle& style;
  FollowUp follow_up;
  gp<CompositeABreakBlock> block;
  int32_t x0, y0, p;

  CompositeABreakPhase(GuestContext& context, uint32_t owner_address, uint32_t manager_address, uint32_t handle,
                       const CompositeABreakStyle& s, FollowUp f, gp<CompositeABreakBlock> b)
      : CompositeAPhase(context, owner_address, manager_address, handle), style(s), follow_up(f), block(b) {
    x0 = body->x.get();
    y0 = body->y.get();
    p = Priority(kCompositeABreakPriority);
  }
  bool Third() const { return &style == &kCompositeAThirdPhase; }

  void Opening() const;
  void TimedBursts() const;
  // The hand-over's two waits; true once they are over.
  bool HandOverDue() const;
  uint32_t Run() const;
};

void CompositeABreakPhase::Opening() const {
  CompositeABreakBlock& b = *block;
  c.Call(sym::PushSoundCommandC, 5u, 95u, 50u, 35u);
  c.Call(sym::PushSoundCommand, 6u, 217u, 125u, 254u);
  const int32_t* q = style.opening_priority;
  Burst(style.opening_burst, style.link, sym::CompositeATimedBurstTable, 7, x0, y0, p + q[0]);
  Burst(style.opening_burst, style.link, sym::CompositeAShellTableA, 6, x0, y0, p + q[1]);
  Burst(style.opening_burst, style.link, sym::CompositeAShellTableB, 6, x0, y0, p + q[2]);
  body->push_speed = style.push_speed;
  // Phase 3 turns the body by 496..528, not reduced to one turn.
  body->push_heading =
      Third() ? static_cast<uint32_t>(Random(32) + 496) : static_cast<uint32_t>(Random(32) - 16) & kAngleMask;
  StartSubTask(run.manager(), sym::CompositeAShellSubTask);
  for (uint32_t k = 0; k < 3; ++k) b.countdowns[k] = Random(4) + style.countdown_base[k];
  if (Third()) {
    b.spare[0] = 0;
    b.spare[1] = 0;
    b.approach_restarted = 0;
  }
  b.phase.state = 1;
  const gp<PartLink> link = Link(style.link);
  if (link->enabled.get() == 1 && link->words[0].get() == 0) {
    CreationWords& spawn = Creation(c);
    spawn.x = x0;
    spawn.y = y0;
    spawn.kind = 0;
    spawn.number = kCompositeAStartUpValue;
    c.Call(sym::SpawnEffect, 0u, kCompositeAStartUpValue, 0u);
  }
}

void CompositeABreakPhase::TimedBursts() const {
  CompositeABreakBlock& b = *block;
  const int32_t qx = work->body_x.get(), qy = work->body_y.get();
  for (uint32_t k = 0; k < 3; ++k) {
    be<int32_t>& left = b.countdowns[k];
    if (left.get() <= 0) continue;
    left = left.get() - 1;
    if (left.get() != 0) continue;
    Burst(style.timed_burst, style.link, sym::CompositeATimedBurstTable, 7, AddWrap(qx, style.timed_offset[k]), qy,
          p + style.timed_priority[k]);
    if (k != 0 && !style.timed_tasks) continue;
    const uint32_t task_word = style.task_word;
    WithParameterBlock(
        c, kTaskParameterBytes, [&](gp<be<int32_t>> w) { w[0] = static_cast<int32_t>(task_word); },
        [&](gp<be<int32_t>> w) { return StartSubTask(work->task_manager.get(), style.timed_task[k], w.address()); });
  }
  int32_t sum = 0;
  for (const auto& left : b.countdowns) sum = AddWrap(sum, left.get());
  if (Third()) sum = AddWrap(sum, AddWrap(b.spare[0].get(), b.spare[1].get()));
  if (sum != 0) return;
  b.phase.state = 2;
  if (Third()) {
    b.countdowns[0] = 10;
    return;
  }
  body->speed = 4;
  body->heading = 0;
  StartApproach(style.approach, false);
  b.countdowns[0] = 60;
}

bool CompositeABreakPhase::HandOverDue() const {
  CompositeABreakBlock& b = *block;
  if (SubTaskRunning(b.awaited_task.get())) return false;
  b.countdowns[0] = SubWrap(b.countdowns[0].get(), 1);
  return b.countdowns[0].get() <= 0;
}

uint32_t CompositeABreakPhase::Run() const {
  CompositeABreakBlock& b = *block;
  const int32_t state = b.phase.state.get();
  // Phase 3 sends the body on once its push has died away, once a phase.
  if (Third() && state >= 1 && state <= 3 && body->push_speed.get() == 0 && b.approach_restarted.get() == 0) {
    b.approach_restarted = 1;
    StartApproach(style.approach, false);
  }
  switch (state) {
    case 0:
      Opening();
      break;
    case 1:
      TimedBursts();
      break;
    case 2:
      if (!CompositeACountedDown(b.countdowns[0])) break;
      if (Third()) {
        b.countdowns[0] = 16;
        b.phase.state = 3;
        break;
      }
      b.awaited_task = 0;
      b.countdowns[0] = 0;
      b.phase.state = 3;
      break;
    case 3:
      if (Third()) {
        if (!CompositeACountedDown(b.countdowns[0])) break;
        b.awaited_task = 0;
        b.countdowns[0] = 0;
        b.phase.state = 4;
        break;
      }
      if (!HandOverDue()) break;
      StartFollowUp(*this, run.manager(), follow_up);
      work->no_damage = 0;
      work->phase_ended = 0;
      body->requested_level = kCompositeAHandOverLevel;
      StartSubTask(run.manager(), sym::StartFadeFromFull);
      SetPartEnabled(kBodyPart, 1);
      SetPartEnabled(kShieldPart, 0);
      // Unlike phase 1's, this hand-over frame still reports 1.
      run.End();
      return 1;
    case 4:
      if (!Third() || !HandOverDue()) break;
      StartFollowUp(*this, run.manager(), follow_up);
      work->no_damage = 0;
      work->phase_ended = 0;
      body->requested_level = kCompositeAHandOverLevel;
      run.End();
      return 1;
    default:
      break;
  }
  return 1;
}

uint32_t StartCompositeAPhase2(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const CompositeAPhase phase(c, owner, manager, handle);
  const gp<CompositeABreakBlock> block = phase.run.Take<CompositeABreakBlock>();
  if (!block) return phase.run.End();
  block->phase.state = 0;
  phase.body->level = kCompositeALaterLevel;
  phase.SetPartEnabled(kBodyPart, 0);
  phase.SetPartEnabled(kShieldPart, 0);
  return phase.run.SwitchTo(sym::CompositeAPhase2);
}

uint32_t StartCompositeAPhase3(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const CompositeAPhase phase(c, owner, manager, handle);
  const gp<CompositeABreakBlock> block = phase.run.Take<CompositeABreakBlock>();
  if (!block) return phase.run.End();
  block->phase.state = 0;
  block->awaited_task = 0;
  phase.body->level = kCompositeALaterLevel;
  SetCompositeACompanionPhase(phase, 3);
  SetCompositeAStageAdvance(phase, 3);
  phase.run.SwitchTo(sym::CompositeAPhase3);
  Word(c, sym::EnemyStartWordA) = 1;
  phase.SetPartEnabled(kBodyPart, 0);
  phase.SetPartEnabled(kShieldPart, 0);
  return 1;
}

template <const CompositeABreakStyle& kStyle, FollowUp kFollowUp>
uint32_t RunCompositeABreakPhase(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle, TaskPool::k5);
  return RunWorker<CompositeABreakBlock>(run, [&](gp<CompositeABreakBlock> block) {
    return CompositeABreakPhase(c, owner, manager, handle, kStyle, kFollowUp, block).Run();
  });
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Type1a3StartController, StartCompositeAPhase1);
ORVANE_ROUTINE_VERSIONS(sym::CompositeAPhase1, &BuildDescriptor::phase_unit_routines, &CompositeAPhase1<&HoldTaskFollowUp>,
                        &CompositeAPhase1<&CrossingCycleInModeTwo>);
XRT_GUEST_ROUTINE(sym::Type1a3AfterPhaseAController, StartCompositeAPhase2);
ORVANE_ROUTINE_VERSIONS(sym::CompositeAPhase2, &BuildDescriptor::phase_unit_routines,
                        &RunCompositeABreakPhase<kCompositeASecondPhase, &CycleFollowUp>,
                        &RunCompositeABreakPhase<kCompositeASecondPhase, &VolleyPhaseInModeTwo>);
XRT_GUEST_ROUTINE(sym::Type1a3AfterPhaseBController, StartCompositeAPhase3);
ORVANE_ROUTINE_VERSIONS(sym::CompositeAPhase3, &BuildDescriptor::phase_unit_routines,
                        &RunCompositeABreakPhase<kCompositeAThirdPhase, &MoveCueFollowUp>,
                        &RunCompositeABreakPhase<kCompositeAThirdPhase, &VolleyPhaseInModeTwo>);

}  // namespace orvane::module
