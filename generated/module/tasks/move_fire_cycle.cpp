// The move-and-fire cycle: the endless programme of the four-part unit, two
// legs that run by turns as tasks of its manager's 5-record pool. Each leg
// first sends the unit's main task to the point (96.0, 280.0), then runs its
// parts through a fixed order of stepping tasks around its shot tasks; leg
// one ends by starting leg two, leg two by starting leg one.
//
// The unit picks one of three variants, A, B and C, when it enters the
// cycle; each variant is the same bodies run over its member row. In B and
// C the second leg also waits for its first task and then tells its
// barrage to stop.
//
// Every starter takes its task's block first. When the task memory has no
// room, the starter writes nothing, leaves the main task as it is and ends
// its task; a worker is installed only once its block is there.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/phase_task.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
// Names of this file's own, apart from the folder's other sources.
namespace move_fire_cycle {

struct LegOneBlock {
  be<int32_t> state;
  uint8_t unused_4[4];
  be<int32_t> timer;
  be<uint32_t> step;  // the stepping task that opens the leg
  uint8_t unused_16[4];
  be<uint32_t> shot;  // the current shot task
};
XRT_CHECK_OFFSET(LegOneBlock, timer, 8);
XRT_CHECK_OFFSET(LegOneBlock, shot, 20);
XRT_CHECK_SIZE(LegOneBlock, 24);

struct LegTwoBlock {
  be<int32_t> state;
  uint8_t unused_4[4];
  be<int32_t> timer;
  uint8_t unused_12[8];
  be<uint32_t> first;   // the first 30-pool task
  be<uint32_t> second;  // the second, which holds the leg's end
};
XRT_CHECK_OFFSET(LegTwoBlock, timer, 8);
XRT_CHECK_OFFSET(LegTwoBlock, first, 20);
XRT_CHECK_SIZE(LegTwoBlock, 28);

struct MoveFireMember {
  CodeSymbol leg_one_starter, leg_one;
  CodeSymbol first_shot, second_shot;  // leg one's
  CodeSymbol leg_two_starter, leg_two;
  CodeSymbol first_task, second_task;  // leg two's
  bool waits_for_first;  // B and C: wait for the first task, then signal the second
};

enum Variant : int { kA, kB, kC };
const MoveFireMember kMembers[] = {
    {sym::StartMoveFireLegOneA, sym::MoveFireLegOneA, sym::StartBodyTurningStream, sym::StartBodyTwinAimedBurst,
     sym::StartMoveFireLegTwoA, sym::MoveFireLegTwoA, sym::StartBodyGrowingPairBurst, sym::StartBodyQuadVolley,
     false},
    {sym::StartMoveFireLegOneB, sym::MoveFireLegOneB, sym::StartMoveFireShotTaskF, sym::StartMoveFireShotTaskE,
     sym::StartMoveFireLegTwoB, sym::MoveFireLegTwoB, sym::StartMoveFireSpawnTask, sym::StartMoveFireBarrageTaskA,
     true},
    {sym::StartMoveFireLegOneC, sym::MoveFireLegOneC, sym::StartMoveFireShotTaskH, sym::StartMoveFireShotTaskG,
     sym::StartMoveFireLegTwoC, sym::MoveFireLegTwoC, sym::StartMoveFireShotTaskI, sym::StartMoveFireBarrageTaskB,
     true},
};

// The unit's stepping tasks, by the letter the legs use them by.
constexpr CodeSymbol kStepA = sym::QuadPartWithdrawTaskE;
constexpr CodeSymbol kStepB = sym::StartStepTaskB;
constexpr CodeSymbol kStepC = sym::QuadPartWithdrawTaskD;
constexpr CodeSymbol kStepD = sym::QuadPartWithdrawTaskC;
constexpr CodeSymbol kStepE = sym::StartStepTaskE;
constexpr CodeSymbol kStepF = sym::StartStepTaskF;
constexpr CodeSymbol kStepG = sym::QuadPartWithdrawTaskB;
constexpr CodeSymbol kStepH = sym::QuadPartWithdrawTaskA;
constexpr CodeSymbol kStepI = sym::StartStepTaskI;
constexpr CodeSymbol kStepJ = sym::StartStepTaskJ;

// Both legs' moves: speed entry 2 to (96.0, 280.0).
constexpr CodeSymbol kLegOneMove = sym::QuadPartBodyMove;
constexpr CodeSymbol kLegTwoMove = sym::StartMainTaskMoveToA;
constexpr uint32_t kMoveSpeed = 2;
constexpr int32_t kMoveX = 0x00600000, kMoveY = 0x01180000;

enum LegOneState : int32_t { kOpenStep = 0, kAwaitStep = 10, kAwaitFirst = 20, kSecondShot = 30, kAwaitSecond = 40,
                             kHandOver = 50 };
enum LegTwoState : int32_t { kFirstSteps = 0, kStartTasks = 10, kMidSteps = 20, kClosing = 30 };

constexpr int32_t kLegOneWait = 32, kLegOneRest = 48;
constexpr int32_t kLegTwoWait = 32, kLegTwoRest = 112;
constexpr uint32_t kStepFWord = 0, kStepEWord = 4;

PhaseTask Task(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  return PhaseTask{c, gp<ObjectRecord>(owner), gp<TaskManager>(manager), handle};
}

void Step(const PhaseTask& t, CodeSymbol step) { t.Start(sym::StartTask20, step); }
bool Runs20(const PhaseTask& t, uint32_t task) {
  return t.c.Call<uint32_t>(sym::HasRunningTask20, t.manager, task) != 0;
}
bool Expired(be<int32_t>& timer) {
  timer = xrt::kit::SubWrap(timer.get(), 1);
  return timer.get() <= 0;
}

// A leg's start: its block, the unit's move to the point, its worker.
template <typename Block>
uint32_t StartLeg(const PhaseTask& t, CodeSymbol move, CodeSymbol worker, int32_t timer) {
  const gp<Block> b = t.TakeMemory<Block>();
  if (!b) return t.EndWithoutMemory();  // the main task is left alone
  b->state = 0;
  b->timer = timer;
  t.MoveOwner(move, kMoveSpeed, kMoveX, kMoveY);
  t.SwitchTo(worker);
  return 1;
}

uint32_t StartLegOne(const PhaseTask& t, const MoveFireMember& m) {
  return StartLeg<LegOneBlock>(t, kLegOneMove, m.leg_one, kLegOneWait);
}
uint32_t StartLegTwo(const PhaseTask& t, const MoveFireMember& m) {
  return StartLeg<LegTwoBlock>(t, kLegTwoMove, m.leg_two, 0);
}

uint32_t LegOne(const PhaseTask& t, const MoveFireMember& m) {
  const gp<LegOneBlock> b = t.Memory5<LegOneBlock>();
  if (!b) return t.EndWithoutMemory();
  switch (b->state.get()) {
    case kOpenStep:
      if (CountingDown(b->timer)) break;
      b->step = t.Start(sym::StartTask20, kStepB);
      b->state = kAwaitStep;
      break;
    case kAwaitStep:
      if (Runs20(t, b->step)) break;
      b->shot = t.Start(sym::StartTask30, m.first_shot);
      b->state = kAwaitFirst;
      break;
    case kAwaitFirst:
      if (t.Runs30(b->shot)) break;
      Step(t, kStepA);
      Step(t, kStepJ);
      Step(t, kStepI);
      b->state = kSecondShot;
      break;
    case kSecondShot:
      b->shot = t.Start(sym::StartTask30, m.second_shot);
      b->state = kAwaitSecond;
      break;
    case kAwaitSecond:
      if (t.Runs30(b->shot)) break;
      b->timer = kLegOneRest;
      b->state = kHandOver;
      Step(t, kStepH);
      Step(t, kStepG);
      break;
    case kHandOver:
      if (Expired(b->timer)) return t.EndPhase(m.leg_two_starter);
      break;
    default:
      break;
  }
  return 1;
}

uint32_t LegTwo(const PhaseTask& t, const MoveFireMember& m) {
  const gp<LegTwoBlock> b = t.Memory5<LegTwoBlock>();
  if (!b) return t.EndWithoutMemory();
  switch (b->state.get()) {
    case kFirstSteps:
      if (CountingDown(b->timer)) break;
      Step(t, kStepJ);
      Step(t, kStepI);
      b->state = kStartTasks;
      break;
    case kStartTasks:
      b->first = t.Start(sym::StartTask30, m.first_task);
      b->second = t.Start(sym::StartTask30, m.second_task);
      b->timer = kLegTwoWait;
      b->state = kMidSteps;
      break;
    case kMidSteps:
      if (CountingDown(b->timer)) break;
      // In B and C these two are started again on every frame the first
      // task still runs.
      t.StartWithWords(sym::StartTask20, kStepF, {kStepFWord});
      t.StartWithWords(sym::StartTask20, kStepE, {kStepEWord});
      if (m.waits_for_first) {
        if (t.Runs30(b->first)) break;
        t.c.Call<uint32_t>(sym::SignalTask30, t.manager, b->second.get());
      }
      b->timer = kLegTwoRest;
      b->state = kClosing;
      break;
    case kClosing:
      // The rest runs only while the second task is not running.
      if (t.Runs30(b->second)) break;
      if (!Expired(b->timer)) break;
      Step(t, kStepD);
      Step(t, kStepC);
      Step(t, kStepH);
      Step(t, kStepG);
      return t.EndPhase(m.leg_one_starter);
    default:
      break;
  }
  return 1;
}

template <uint32_t (*Body)(const PhaseTask&, const MoveFireMember&), Variant V>
uint32_t Member(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  return Body(Task(c, owner, manager, handle), kMembers[V]);
}

}  // namespace move_fire_cycle
}  // namespace

XRT_GUEST_ROUTINE(sym::StartMoveFireLegOneA, (move_fire_cycle::Member<move_fire_cycle::StartLegOne, move_fire_cycle::kA>));
XRT_GUEST_ROUTINE(sym::MoveFireLegOneA, (move_fire_cycle::Member<move_fire_cycle::LegOne, move_fire_cycle::kA>));
XRT_GUEST_ROUTINE(sym::StartMoveFireLegTwoA, (move_fire_cycle::Member<move_fire_cycle::StartLegTwo, move_fire_cycle::kA>));
XRT_GUEST_ROUTINE(sym::MoveFireLegTwoA, (move_fire_cycle::Member<move_fire_cycle::LegTwo, move_fire_cycle::kA>));
XRT_GUEST_ROUTINE(sym::StartMoveFireLegOneB, (move_fire_cycle::Member<move_fire_cycle::StartLegOne, move_fire_cycle::kB>));
XRT_GUEST_ROUTINE(sym::MoveFireLegOneB, (move_fire_cycle::Member<move_fire_cycle::LegOne, move_fire_cycle::kB>));
XRT_GUEST_ROUTINE(sym::StartMoveFireLegTwoB, (move_fire_cycle::Member<move_fire_cycle::StartLegTwo, move_fire_cycle::kB>));
XRT_GUEST_ROUTINE(sym::MoveFireLegTwoB, (move_fire_cycle::Member<move_fire_cycle::LegTwo, move_fire_cycle::kB>));
XRT_GUEST_ROUTINE(sym::StartMoveFireLegOneC, (move_fire_cycle::Member<move_fire_cycle::StartLegOne, move_fire_cycle::kC>));
XRT_GUEST_ROUTINE(sym::MoveFireLegOneC, (move_fire_cycle::Member<move_fire_cycle::LegOne, move_fire_cycle::kC>));
XRT_GUEST_ROUTINE(sym::StartMoveFireLegTwoC, (move_fire_cycle::Member<move_fire_cycle::StartLegTwo, move_fire_cycle::kC>));
XRT_GUEST_ROUTINE(sym::MoveFireLegTwoC, (move_fire_cycle::Member<move_fire_cycle::LegTwo, move_fire_cycle::kC>));

}  // namespace orvane::module
