// G2A's entry, the first phase of its fight: it starts the priority tasks
// that draw the body, moves the enemy to its entry point through the main
// task record, attaches the effect slots of two segments, waits until the
// move has come to rest in the hover, starts the arrival's sub-task, marks
// the stage record and hands over to the follow-up the work area selects.
#include "generated/module/build/build_descriptor.h"
#include "generated/module/composites/g2a_phase_tasks.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"

namespace orvane::module {
namespace {

constexpr uint32_t kG2AEntryProfile = 4;
constexpr int32_t kG2AEntryX = 0x780000;  // 120 pixels
constexpr int32_t kG2AEntryY = 0xC80000;  // 200 pixels
constexpr int32_t kG2AEntrySpeed = 4;
constexpr int32_t kG2AEntrySegmentState = 3;
constexpr uint32_t kG2AEntrySegments[] = {29, 30};

enum G2AEntryState : int32_t {
  kG2AEntryStart = 0,
  kG2AEntryArriving = 1,
  kG2AEntryArrived = 10,
  kG2AEntryHandOver = 20,
};

constexpr CodeSymbol kG2AEntryFollowUps[] = {sym::G2AEntryFollowUp0, sym::G2AEntryFollowUp1, sym::G2AEntryFollowUp2};

void G2AEntryStart(const G2APhaseRun& r, G2AEntryTaskBlock& b) {
  GuestContext& c = r.c;
  if (!G2ACountdownBelowZero(b.timer)) return;
  Word(c, sym::EnemyDefeatWord) = 1;
  c.Call(sym::StartAssembly2Base, r.manager, r.work);
  r.work->move_param = kG2AEntrySpeed;
  r.work->move_heading = 0;
  // A move already under way keeps its target.
  r.EnsureMove(sym::G2AMoveStarter, kG2AEntryProfile, kG2AEntryX, kG2AEntryY);
  for (uint32_t segment : kG2AEntrySegments) r.work->part_records[segment].anim_state = kG2AEntrySegmentState;
  c.Call(sym::StartEmitterSlots01C, r.work->owner.get());
  HoldEndFlag(c) = 1;
  b.timer = 0;
  b.state = kG2AEntryArriving;
}

void G2AEntryArriving(const G2APhaseRun& r, G2AEntryTaskBlock& b) {
  if (!r.MoverIdle(sym::G2AHover)) return;
  b.sub_task = r.StartSubTask(r.manager.address(), sym::G2AArrivalTask);
  r.SetBodyHittable(1);
  b.timer = 0;
  b.state = kG2AEntryArrived;
}

void G2AEntryArrived(const G2APhaseRun& r, G2AEntryTaskBlock& b) {
  if (!G2ACountdownBelowZero(b.timer)) return;
  gp<GameBlockFixed>(r.work->player_block_link.get())->segment_word_104 = 1;
  StatusBytes(r.c).bytes[2] = 1;  // the stage advance byte
  b.timer = 0;
  Word(r.c, sym::EnemyDefeatWord) = 2;
  b.state = kG2AEntryHandOver;
}

uint32_t G2AEntryHandOver(const G2APhaseRun& r) {
  return r.HandOver(kG2AEntryFollowUps, [&r](int32_t selector) {
    // The third character's libraries' entry clears the first stage switch
    // word after the first follow-up.
    if (selector == 0 && Build().g2a_entry_clears_stage_switch) EndSceneGate(r.c) = 0;
  });
}

uint32_t G2AEntryTaskStarter(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const G2APhaseRun r(c, owner, manager, handle);
  const gp<G2AEntryTaskBlock> block = r.TakeMemory<G2AEntryTaskBlock>();
  if (!block) return r.EndWithoutMemory();
  block->state = kG2AEntryStart;
  block->timer = 0;
  block->sub_task = 0;
  r.StartSubTask(r.WorkManager(), sym::G2AOpeningTask);
  r.SwitchTo(sym::G2AEntryTask);
  return 1;
}

uint32_t G2AEntryTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const G2APhaseRun r(c, owner, manager, handle);
  const gp<G2AEntryTaskBlock> block = r.Memory5<G2AEntryTaskBlock>();
  if (!block) return r.EndWithoutMemory();
  G2AEntryTaskBlock& b = *block;
  switch (b.state.get()) {
    case kG2AEntryStart:
      G2AEntryStart(r, b);
      break;
    case kG2AEntryArriving:
      G2AEntryArriving(r, b);
      break;
    case kG2AEntryArrived:
      G2AEntryArrived(r, b);
      break;
    case kG2AEntryHandOver:
      return G2AEntryHandOver(r);
    default:
      break;
  }
  return 1;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::G2AEntryTaskStarter, G2AEntryTaskStarter);
XRT_GUEST_ROUTINE(sym::G2AEntryTask, G2AEntryTask);

}  // namespace orvane::module
