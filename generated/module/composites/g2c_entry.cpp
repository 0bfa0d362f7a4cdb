// The G2C core's entry: it starts the core's pair of drawing tasks, moves
// the core to (120, 280), starts its entry sub-tasks, marks the stage
// record, leaves only part 1 active and hands over to the first attack the
// work area's selector picks.
#include "generated/module/composites/g2c_phase_blocks.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"

namespace orvane::module {
namespace {
namespace g2c_entry {

enum State : int32_t { kStart = 0, kMoving = 1, kArriving = 10, kHandOver = 20 };

constexpr uint32_t kMoveProfile = 4;
constexpr int32_t kEntryX = 0x780000, kEntryY = 0x1180000;
constexpr int32_t kEntryMarks[2] = {-2, 16};
constexpr uint32_t kStarted = 1, kArmed = 2;
constexpr CodeSymbol kFirstAttacks[3] = {sym::PatternQuadRoot0, sym::PatternQuadRoot1, sym::PatternQuadRoot2};

uint32_t G2CEntryTaskStarter(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const G2CPhaseRun r(c, owner, manager, handle);
  const gp<G2CEntryTaskBlock> b = r.t.TakeMemory<G2CEntryTaskBlock>();
  if (!b) return r.t.EndWithoutMemory();
  b->state = kStart;
  b->timer = 0;
  b->entry_task = 0;
  r.t.SwitchTo(sym::G2CEntryTask);
  return 1;
}

void Start(const G2CPhaseRun& r) {
  GuestContext& c = r.t.c;
  Word(c, sym::EnemyDefeatWord) = kStarted;
  c.Call<uint32_t>(sym::StartAssembly4Base, r.t.manager, r.w.address());
  G2CWorkArea& w = *r.w;
  w.word_16 = 4;
  w.motion_word = 0;
  r.t.StartWithWords(sym::EnsureMainTask, sym::StartMainTaskMoveToBodyB,
                     {kMoveProfile, static_cast<uint32_t>(kEntryX), static_cast<uint32_t>(kEntryY)});
  // The entry sub-task goes to the manager of the owning object's work area.
  G2CWorkArea& own = *gp<G2CWorkArea>(gp<ObjectRecord>(w.object)->work_address.get());
  if (own.entry_state[0].get() != kEntryMarks[0] || own.entry_state[1].get() != kEntryMarks[1]) {
    own.entry_state[0] = kEntryMarks[0];
    own.entry_state[1] = kEntryMarks[1];
    const PhaseTask on_owner{c, r.t.owner, gp<TaskManager>(own.task_manager.get()), r.t.handle};
    on_owner.Start(sym::StartTask20, sym::LevelRampStarterB);
  }
  HoldEndFlag(c) = 1;
}

void Arrive(const G2CPhaseRun& r, G2CEntryTaskBlock& b) {
  GuestContext& c = r.t.c;
  b.entry_task = r.t.Start(sym::StartTask20, sym::StartFadingControllerB);
  GameBlock(r.w->game_block)->segment_word_104 = 1;
  StatusBytes(c).bytes[2] = 1;  // the stage advance byte
  Word(c, sym::EnemyDefeatWord) = kArmed;
  const gp<TwinBlock> parts = TriBlockCoreBlocks(r.w);
  SetTwinBlocksActive(parts, G2CWorkArea::kBlocks, 1);
  SetTwinBlocksActive(parts + 1, G2CWorkArea::kBlocks - 1, 0);
}

uint32_t G2CEntryTask(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const G2CPhaseRun r(c, owner, manager, handle);
  const gp<G2CEntryTaskBlock> block = r.t.Memory5<G2CEntryTaskBlock>();
  if (!block) return r.t.EndWithoutMemory();
  G2CEntryTaskBlock& b = *block;
  switch (b.state.get()) {
    case kStart:
      if (!StepCountdown(b.timer, 0)) break;
      Start(r);
      b.timer = 0;
      b.state = kMoving;
      break;
    case kMoving:
      b.timer = 0;
      b.state = kArriving;
      break;
    case kArriving:
      if (!r.t.MoverIdle(sym::MainTaskWanderBodyB) || !StepCountdown(b.timer, 0)) break;
      Arrive(r, b);
      b.timer = 0;
      b.state = kHandOver;
      break;
    case kHandOver:
      if (!StepCountdown(b.timer, 0)) break;
      // The entry ends its own task on this frame and reports it with 0.
      r.HandOver(kFirstAttacks);
      return 0;
    default:
      break;
  }
  return 1;
}

}  // namespace g2c_entry
}  // namespace

XRT_GUEST_ROUTINE(sym::G2CEntryTaskStarter, g2c_entry::G2CEntryTaskStarter);
XRT_GUEST_ROUTINE(sym::G2CEntryTask, g2c_entry::G2CEntryTask);

}  // namespace orvane::module
