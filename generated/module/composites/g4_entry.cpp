// Composite enemy G4's entry and time-limit tasks, and the setter of its
// parts' unit word.
#include <iterator>

#include "generated/module/composites/g4.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g4_entry {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

// Word +8 of each part's sprite-list entry := value; a part whose entry the
// full sprite list refused has none.
void GetUnitWord(GuestContext&, gp<ObjectRecord> owner, uint32_t value) {
  for (const CompositeEnemyG4Part& part : CompositeEnemyG4Of(owner)->parts)
    if (part.sprite_entry.get() != 0) gp<be<uint32_t>>(part.sprite_entry.get())[2] = value;
}

// Lives in the task's own block and carries the entry from one run to the next. The starter fills
// state and countdown; word_8 is set when the opening state acts.
struct EntryBlock {
  be<int32_t> state;  // 0, 1, 10, 20
  be<int32_t> countdown;
  be<int32_t> word_8;
};
XRT_CHECK_SIZE(EntryBlock, 12);

// The states run in this order, one case per run, so a new state first acts on the following run.
enum State : int32_t { kOpen = 0, kArrive = 1, kSettle = 10, kHandOver = 20 };

constexpr uint32_t kDrawPriority = 30;
constexpr uint32_t kDrawListOffset = 14848;  // the drawing task's parts, from the work area
constexpr int32_t kEntrySpread = 16;
constexpr uint32_t kEntryHeading = 256;
constexpr int32_t kTimeLimitFrames = 1680;
constexpr int32_t kLinkTimedOut = 2;

// Decrements before testing, so a countdown of 0 is out at once and a countdown of 2 on the third
// call. The value is left at -1, which is why the callers store a new one.
bool CountedOut(be<int32_t>& countdown) {
  countdown = SubWrap(countdown.get(), 1);
  return countdown.get() < 0;
}

void Open(GuestContext& c, gp<TaskManager> manager, gp<CompositeEnemyG4WorkArea> work, EntryBlock& b) {
  // The starter leaves the countdown at 0, so the opening happens on the first run.
  if (!CountedOut(b.countdown)) return;
  CompositeEnemyG4Head& w = work->head();
  // Stays at 2 through the fight, until the defeat sequence or the time limit sets it back to 0.
  Word(c, sym::SpawnVetoWord) = 2;
  // The drawing task learns where its data is from the first word of the block, an address inside
  // the work area. The returned handle is kept in a global word so that the task can be found
  // later.
  Word(c, sym::Type1a1BaseTaskHandle) = WithParameterBlock(
      c, kTaskParameterBytes,
      [&](gp<be<int32_t>> block) { block[0] = static_cast<int32_t>(work.address() + kDrawListOffset); },
      [&](gp<be<int32_t>> block) {
        return c.Call<uint32_t>(sym::CreatePriorityTask, manager, kDrawPriority, c.Address(sym::DrawCompositeEnemyG4),
                                block);
      });
  c.Call(sym::SetOwnTaskStateA, w.manager.get(), 1u);
  b.word_8 = 0;
  c.Call(sym::PushSoundCommandC, 6u, 99u, 100u, 50u);
  // Spread and heading are set before the entrance move is started, so the move finds them in
  // place.
  w.spread = kEntrySpread;
  w.heading = kEntryHeading;
  RestartMotion(c, manager, sym::StartEntranceMoveG4, [](gp<be<int32_t>> block) {
    block[0] = 4;
    block[1] = 0x780000;   // 120.0
    block[2] = 0x17C0000;  // 380.0
  });
  b.countdown = 0;
  b.state = kArrive;
}

void Arrive(GuestContext& c, gp<TaskManager> manager, EntryBlock& b) {
  // Arrival is recognised by the manager's main routine: the entrance counts as over once the
  // holding layout has taken its place. Another routine there keeps this state waiting.
  if (manager->main.routine.get() != c.Address(sym::HoldLayoutG4)) return;
  // A countdown of 2 would take two runs to reach 0, and the change of layout would follow on the
  // third. The opening leaves 0, so there is no added delay.
  if (b.countdown.get() != 0) {
    b.countdown = SubWrap(b.countdown.get(), 1);
    if (b.countdown.get() <= 0) b.countdown = 0;
    return;
  }
  ReinstallLayout(c, manager, sym::StartAttackLayoutG4);
  // Raised only now that the entrance is over; both the defeat sequence and the time limit clear
  // it again.
  HoldEndFlag(c) = 1;
  b.countdown = 0;
  b.state = kSettle;
}

uint32_t HandOver(const TaskRun& run, gp<CompositeEnemyG4WorkArea> work) {
  static constexpr CodeSymbol kPlans[] = {sym::StartAttackPlanG4A, sym::StartAttackPlanG4B, sym::StartAttackPlanG4C};
  // The unsigned cast turns a negative mode into a large number, so the one comparison below
  // rejects both ends. Such a mode starts no plan, but the entry task still ends.
  const uint32_t mode = static_cast<uint32_t>(work->head().mode.get());
  if (mode < std::size(kPlans))
    run.c().Call<uint32_t>(sym::StartTask5, run.manager(), run.c().Address(kPlans[mode]), 0u);
  return run.End();
}

}  // namespace g4_entry
}  // namespace

uint32_t StartEntryG4(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  using namespace g4_entry;
  return StartWorker<EntryBlock>(TaskRun(c, object, manager, handle, TaskPool::k5), sym::EntryG4Worker,
                                 [](gp<EntryBlock> b) {
                                   b->state = kOpen;
                                   b->countdown = 0;
                                 });
}

uint32_t EntryG4Worker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  using namespace g4_entry;
  const TaskRun run(c, object, manager, handle, TaskPool::k5);
  const gp<CompositeEnemyG4WorkArea> work = CompositeEnemyG4Of(gp<ObjectRecord>(object));
  return RunWorker<EntryBlock>(run, [&](gp<EntryBlock> b) -> uint32_t {
    switch (b->state.get()) {
      case kOpen:
        Open(c, gp<TaskManager>(manager), work, *b);
        break;
      case kArrive:
        Arrive(c, gp<TaskManager>(manager), *b);
        break;
      case kSettle:
        // Entered with a countdown of 0, so it passes in one run: arrival on run n gives settling
        // on n + 1 and the hand-over on n + 2.
        if (CountedOut(b->countdown)) {
          b->countdown = 0;
          b->state = kHandOver;
        }
        break;
      case kHandOver:
        return HandOver(run, work);
      default:
        break;
    }
    return 1;
  });
}

// Needs no block of its own, since the frame count is kept in the work area.
uint32_t StartTimeLimitG4(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return TaskRun(c, object, manager, handle, TaskPool::k5).SwitchTo(sym::TimeLimitG4Worker);
}

uint32_t TimeLimitG4Worker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t) {
  using namespace g4_entry;
  const gp<CompositeEnemyG4WorkArea> work = CompositeEnemyG4Of(gp<ObjectRecord>(object));
  CompositeEnemyG4WorkArea& w = *work;
  w.frames = AddWrap(w.frames.get(), 1);
  // Testing for equality makes the timeout act on the run that reaches 1680 and not again on 1681
  // and later.
  if (w.frames.get() != kTimeLimitFrames) return 1;
  // The enemy's running tasks are cleared before the main task is replaced, so that attacks
  // already under way do not carry on into the escape.
  c.Call(sym::KillAllTasks30, manager);
  c.Call(sym::KillAllTasks5, manager);
  c.Call(sym::KillAllTasks20, manager);
  WithParameterBlock(
      c, kTaskParameterBytes, [](gp<be<int32_t>>) {},
      [&](gp<be<int32_t>> block) {
        return c.Call<uint32_t>(sym::InitMainTaskRecord, manager, c.Address(sym::StartEscapeG4), block);
      });
  // Records the outcome for code that looks at the work area or the link, then undoes what the
  // entry set up: the veto word goes back to 0 and, below, the hold flag too.
  w.timed_out = 1;
  w.link.kind = kLinkTimedOut;
  Word(c, sym::SpawnVetoWord) = 0;
  Word(c, sym::BreakUpSignal) = 1;
  GetUnitWord(c, gp<ObjectRecord>(object), 0);
  HoldEndFlag(c) = 0;
  return 1;
}

XRT_GUEST_ROUTINE(sym::StartEntryG4, StartEntryG4);
XRT_GUEST_ROUTINE(sym::EntryG4Worker, EntryG4Worker);
XRT_GUEST_ROUTINE(sym::StartTimeLimitG4, StartTimeLimitG4);
XRT_GUEST_ROUTINE(sym::TimeLimitG4Worker, TimeLimitG4Worker);
XRT_GUEST_ROUTINE(sym::GetUnitWord, g4_entry::GetUnitWord);

}  // namespace orvane::module
