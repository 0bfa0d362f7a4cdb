// G2A's attack phases A and B. Each opens with three bursts tied to its
// phase record and sets the body moving; staggered countdowns then throw
// piece bursts from the body's segments and start the attack sub-tasks that
// go with them; the body is brought back to its home point through the main
// task record; once the phase's final sub-task has ended, the follow-up the
// work area selects takes over and the phase ends.
#include "generated/module/composites/g2a_phase_tasks.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

constexpr int32_t kG2APhaseOrder = 6;
constexpr int32_t kG2APhaseOpeningAbove = 0x200000;  // phase B's opening point, 32 pixels above the body
constexpr uint32_t kG2AOpeningEffectOrder = 140;
constexpr int32_t kG2AHomeX = 0x780000;  // 120 pixels
constexpr uint32_t kG2AReturnProfile = 4;
constexpr int32_t kG2AReturnY = 0xC80000;  // 200 pixels
constexpr uint32_t kG2AMoveHomeProfile = 2;
constexpr int32_t kG2AMoveHomeY = 0xDC0000;  // 220 pixels
constexpr int32_t kG2AArmSegmentState = 4;
constexpr uint32_t kG2AArmSegments[] = {21, 22, 23, 24};

// A countdown's piece burst: its segment, its order above P and the
// sub-tasks it starts (the first with a parameter word, the second on the
// phase's own manager without parameters).
struct G2APieceBurst {
  uint32_t segment;
  int32_t order;
  const CodeSymbol* task;
  const CodeSymbol* side_task;
};

// What tells the two phases apart.
struct G2APhaseShape {
  bool phase_b;              // moves home, releases effect slots, waits in one more state
  uint32_t record;           // phase record (the bursts' link block)
  CodeSymbol opening_burst;  // the spawner of the opening bursts
  bool opening_above;        // from a point captured above the body, else from the body point
  int32_t opening_orders[3];
  CodeSymbol piece_burst;
  uint32_t countdowns;
  G2APieceBurst bursts[G2APhaseTaskBlock::kCountdowns];
  uint32_t task_word;  // the first parameter word of the bursts' sub-tasks
  int32_t push_count;
  int32_t final_state;
  CodeSymbol final_task;
  CodeSymbol follow_ups[3];
};

constexpr CodeSymbol kG2APhaseAPieceTasks[] = {sym::PartDebrisStarterA, sym::PartDebrisStarterD14,
                                               sym::PartDebrisStarterD15};
constexpr CodeSymbol kG2APhaseBPieceTasks[] = {sym::PartDebrisStarterB31, sym::PartDebrisStarterB32,
                                               sym::PartDebrisStarterC29, sym::PartDebrisStarterC30};
constexpr CodeSymbol kG2APhaseBSideTasks[] = {sym::G2APhaseBSideTask1, sym::G2APhaseBSideTask2, sym::G2APhaseBSideTask4,
                                              sym::G2APhaseBSideTask5};

constexpr G2APhaseShape kG2APhaseA = {
    false,
    0,
    sym::G2ASpawnBurstB,
    false,
    {3, 2, 2},
    sym::G2ASpawnBurst,
    3,
    {{6, 1, &kG2APhaseAPieceTasks[0], nullptr},
     {14, 1, &kG2APhaseAPieceTasks[1], nullptr},
     {15, 1, &kG2APhaseAPieceTasks[2], nullptr}},
    0,
    48,
    3,
    sym::G2APhaseAFinalTask,
    {sym::G2APhaseAFollowUp0, sym::AttackCycleStarter, sym::CycleBPhase1Init},
};

constexpr G2APhaseShape kG2APhaseB = {
    true,
    1,
    sym::G2ASpawnBurst,
    true,
    {1, 0, 0},
    sym::G2ASpawnBurstB,
    5,
    {{31, 2, &kG2APhaseBPieceTasks[0], &kG2APhaseBSideTasks[0]},
     {32, 2, &kG2APhaseBPieceTasks[1], &kG2APhaseBSideTasks[1]},
     {6, 1, nullptr, nullptr},
     {29, 2, &kG2APhaseBPieceTasks[2], &kG2APhaseBSideTasks[2]},
     {30, 2, &kG2APhaseBPieceTasks[3], &kG2APhaseBSideTasks[3]}},
    1,
    64,
    4,
    sym::G2APhaseBFinalTask,
    {sym::G2APhaseBFollowUp0, sym::G2APhaseBFollowUp1, sym::G2APhaseBFollowUp2},
};

struct G2AAttackPhase {
  const G2APhaseRun& r;
  const G2APhaseShape& shape;
  gp<G2APhaseTaskBlock> block;
  uint32_t origin;  // the opening bursts' pair
  int32_t p;

  void Opening() const {
    GuestContext& c = r.c;
    G2APhaseTaskBlock& b = *block;
    G2AWorkArea& w = *r.work;
    c.Call(sym::PushSoundCommandC, 5u, 95u, 50u, 35u);
    r.Burst(shape.opening_burst, shape.record, sym::G2APieceBurstTable, 7, origin, p + shape.opening_orders[0]);
    r.Burst(shape.opening_burst, shape.record, sym::G2AShellTableA, 6, origin, p + shape.opening_orders[1]);
    r.Burst(shape.opening_burst, shape.record, sym::G2AShellTableB, 6, origin, p + shape.opening_orders[2]);
    if (shape.phase_b) {
      c.Call(sym::StopEmitterSlots01C, r.owner);
      c.Call(sym::StopEmitterSlots23C, r.owner);
      static constexpr int32_t kBases[] = {4, 10, 16, 22, 28};
      for (uint32_t k = 0; k < shape.countdowns; ++k) b.countdowns[k] = r.Random(4) + kBases[k];
      b.state = 1;
      w.push_count = shape.push_count;
      // Phase B's turn of 496 to 527 stays unreduced.
      w.push_angle = r.Random(32) + 496;
      b.moved_home = 0;
    } else {
      w.push_count = shape.push_count;
      w.push_angle = (r.Random(32) - 16) & static_cast<int32_t>(kAngleMask);
      static constexpr int32_t kBases[] = {4, 7, 10};
      for (uint32_t k = 0; k < shape.countdowns; ++k) b.countdowns[k] = r.Random(4) + kBases[k];
      b.state = 1;
    }
    const RequestPair& record = r.work->Tail().phase_results[shape.record];
    if (record.mode.get() == 1 && record.value.get() == 0) {
      CreationWords& spawn = Creation(c);
      spawn.x = w.origin_x.get();
      spawn.y = w.origin_y.get();
      spawn.kind = 0;
      spawn.number = kG2AOpeningEffectOrder;
      c.Call(sym::SpawnEffect, 0u, kG2AOpeningEffectOrder, 0u);
    }
  }

  // Phase B brings the body home once, in the first frame in which the
  // opening impulse has died away.
  void MoveHome() const {
    if (!shape.phase_b || r.work->push_count.get() != 0 || block->moved_home.get() != 0) return;
    block->moved_home = 1;
    r.MoveOwner(sym::G2AMoveStarter, kG2AMoveHomeProfile, kG2AHomeX, kG2AMoveHomeY);
  }

  void PieceBursts() const {
    G2APhaseTaskBlock& b = *block;
    int32_t sum = 0;
    for (uint32_t k = 0; k < shape.countdowns; ++k) {
      be<int32_t>& left = b.countdowns[k];
      if (left.get() > 0) {
        left = left.get() - 1;
        if (left.get() == 0) {
          const G2APieceBurst& burst = shape.bursts[k];
          r.Burst(shape.piece_burst, shape.record, sym::G2APieceBurstTable, 7, r.SegmentPoint(burst.segment),
                  p + burst.order);
          if (burst.task) r.StartSubTask(r.WorkManager(), *burst.task, shape.task_word);
          if (burst.side_task) r.StartSubTask(r.manager.address(), *burst.side_task);
        }
      }
    }
    for (uint32_t k = 0; k < shape.countdowns; ++k) sum = AddWrap(sum, b.countdowns[k].get());
    if (sum != 0) return;
    b.state = 2;
    if (shape.phase_b) {
      b.countdowns[0] = 10;
      for (uint32_t segment : kG2AArmSegments) r.work->part_records[segment].anim_state = kG2AArmSegmentState;
    } else {
      r.work->move_param = 4;
      r.work->move_heading = 0;
      r.MoveOwner(sym::G2AMoveStarter, kG2AReturnProfile, kG2AHomeX, kG2AReturnY);
      b.countdowns[0] = 60;
    }
  }

  // The timer of the later states; true once it is 0 or less.
  bool TimerDone() const {
    be<int32_t>& timer = block->countdowns[0];
    timer = SubWrap(timer.get(), 1);
    return timer.get() <= 0;
  }
  void StartFinalTask(int32_t next_state) const {
    block->final_task = r.StartSubTask(r.WorkManager(), shape.final_task);
    block->countdowns[0] = 0;
    block->state = next_state;
  }

  uint32_t Final() const {
    if (r.c.Call<uint32_t>(sym::HasRunningTask20, r.manager, block->final_task.get()) != 0) return 1;
    if (!TimerDone()) return 1;
    r.StartSubTask(r.WorkManager(), sym::G2APhaseCloseTask);
    r.SetBodyHittable(1);
    return r.HandOver(shape.follow_ups, [this](int32_t) {
      r.work->damage_lock = 0;
      r.work->damage_slot_flag = 0;
    });
  }

  uint32_t Run() const {
    G2APhaseTaskBlock& b = *block;
    const int32_t state = b.state.get();
    if (state == shape.final_state) return Final();
    switch (state) {
      case 0:
        Opening();
        break;
      case 1:
        MoveHome();
        PieceBursts();
        break;
      case 2:
        MoveHome();
        if (!TimerDone()) break;
        if (shape.phase_b) {
          b.countdowns[0] = 16;
          b.state = 3;
        } else {
          StartFinalTask(3);
        }
        break;
      case 3:
        // Phase B only: phase A's final state is 3.
        MoveHome();
        if (TimerDone()) StartFinalTask(4);
        break;
      default:
        break;
    }
    return 1;
  }
};

uint32_t RunG2AAttackPhase(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle,
                           const G2APhaseShape& shape) {
  const G2APhaseRun r(c, owner, manager, handle);
  const gp<G2APhaseTaskBlock> block = r.Memory5<G2APhaseTaskBlock>();
  if (!block) return r.EndWithoutMemory();
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BurstPosition));
  uint32_t origin = r.BodyPoint();
  if (shape.opening_above) {
    const gp<BurstPosition> above = frame.Alloc<BurstPosition>();
    above->x = r.work->origin_x.get();
    above->y = SubWrap(r.work->origin_y.get(), kG2APhaseOpeningAbove);
    origin = above.address();
  }
  return G2AAttackPhase{r, shape, block, origin, r.Order(kG2APhaseOrder)}.Run();
}

uint32_t G2APhaseTaskA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunG2AAttackPhase(c, owner, manager, handle, kG2APhaseA);
}

uint32_t G2APhaseTaskB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunG2AAttackPhase(c, owner, manager, handle, kG2APhaseB);
}

uint32_t G2APhaseTaskAStarter(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const G2APhaseRun r(c, owner, manager, handle);
  const gp<G2APhaseTaskBlock> block = r.TakeMemory<G2APhaseTaskBlock>();
  if (!block) return r.EndWithoutMemory();
  block->state = 0;
  r.StartSubTask(r.WorkManager(), sym::G2AOpeningTask);
  Word(c, sym::BreakUpSignal) = 1;
  r.SetBodyHittable(0);
  r.SwitchTo(sym::G2APhaseTaskA);
  return 1;
}

uint32_t G2APhaseTaskBStarter(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const G2APhaseRun r(c, owner, manager, handle);
  const gp<G2APhaseTaskBlock> block = r.TakeMemory<G2APhaseTaskBlock>();
  if (!block) return r.EndWithoutMemory();
  block->state = 0;
  block->final_task = 0;
  // The part-order tasks read no parameters; each gets a cleared block.
  for (CodeSymbol order : {sym::StartPartOrderF, sym::StartPartOrderE, sym::StartPartOrderA}) {
    r.StartWithWords(sym::StartTask20, order, {});
  }
  r.StartSubTask(r.WorkManager(), sym::G2AOpeningTask);
  r.SwitchTo(sym::G2APhaseTaskB);
  Word(c, sym::EnemyStartWordA) = 1;
  r.SetBodyHittable(0);
  return 1;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::G2APhaseTaskAStarter, G2APhaseTaskAStarter);
XRT_GUEST_ROUTINE(sym::G2APhaseTaskA, G2APhaseTaskA);
XRT_GUEST_ROUTINE(sym::G2APhaseTaskBStarter, G2APhaseTaskBStarter);
XRT_GUEST_ROUTINE(sym::G2APhaseTaskB, G2APhaseTaskB);

}  // namespace orvane::module
