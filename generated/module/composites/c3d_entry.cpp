// Composite unit D's entry: the unit's two layer tasks, the first entry
// sub-task under the first entry main routine, then the second main
// routine and the shot task, 129 frames of waiting, the second entry
// sub-task with the parts shown, and the first form's attack.
#include <iterator>

#include "generated/module/composites/c3d.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace c3d_entry {

using xrt::kit::SubWrap;

enum State : int32_t { kOpen = 0, kFirstTask = 1, kWait = 10, kSecondTask = 20 };

constexpr int32_t kWaitFrames = 128;  // the countdown acts on the 129th frame

struct EntryFrame {
  const PhaseTask& t;
  PhasedTargetWork& w;
  Composite3DEntryBlock& b;

  GuestContext& c() const { return t.c; }
  bool Waiting() const { return t.c.Call<uint32_t>(sym::HasRunningTask20, t.manager, b.waited.get()) != 0; }
  bool CountingDown() const {
    b.countdown = SubWrap(b.countdown.get(), 1);
    return b.countdown.get() >= 0;
  }
};

void Open(const EntryFrame& f) {
  GuestContext& c = f.c();
  if (f.CountingDown()) return;
  Word(c, sym::SequenceModeWordB) = 1;
  c.Call<uint32_t>(sym::StartLayerPriorityTasksD, f.t.manager, f.t.OwnerWork<PhasedTargetWork>());
  // The first layer task is held from the start.
  c.Call(sym::SetOwnTaskStateG, f.w.manager.get(), 0u);
  f.b.waited = f.t.Start(sym::StartTask20, sym::Composite3DEntryTaskA);
  c.Call<uint32_t>(sym::EnsureMainTask, f.t.manager, c.Address(sym::Composite3DMainRoutineEntry1), 0u);
  f.b.countdown = 0;
  f.b.state = kFirstTask;
}

// The second main routine (unless it already runs) and the shot task, both
// from one parameter block.
void Arm(const EntryFrame& f) {
  GuestContext& c = f.c();
  if (f.Waiting()) return;
  f.w.word_28 = 16;
  f.w.word_32 = 0;
  xrt::kit::StackFrame frame(c.ctx, c.base, kTaskParameterSize);
  const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(kTaskParameterSize / 4);
  block[0] = 4;
  block[1] = 0x780000;   // 120.0
  block[2] = 0x1680000;  // 360.0
  c.Call<uint32_t>(sym::EnsureMainTask, f.t.manager, c.Address(sym::Composite3DMainRoutineEntry2), block);
  block[0] = 16;
  f.w.level_target = 8;
  c.Call<uint32_t>(sym::StartTask20, f.w.manager.get(), c.Address(sym::Composite3DShotTask), block);
  HoldEndFlag(c) = 1;
  f.b.countdown = kWaitFrames;
  f.b.state = kWait;
}

void Show(const EntryFrame& f) {
  GuestContext& c = f.c();
  if (f.CountingDown()) return;
  f.b.waited = f.t.Start(sym::StartTask20, sym::Composite3DEntryTaskB);
  GameBlock(f.w.game_block)->segment_word_104 = 1;
  Word(c, sym::SequenceModeWordB) = 2;
  StatusBytes(c).bytes[2] = 1;  // the stage advance byte, as in composite 3B's entry
  c.Call(sym::UnitHelperB, f.t.owner, 1u);
  f.b.countdown = 0;
  f.b.state = kSecondTask;
}

uint32_t HandOver(const EntryFrame& f) {
  GuestContext& c = f.c();
  if (f.Waiting()) return 1;
  static constexpr CodeSymbol kAttacks[] = {sym::Composite3DAttackFirst0, sym::Composite3DAttackFirst1,
                                            sym::Composite3DAttackFirst2};
  // A mode word past the three attacks starts none; the entry ends anyway.
  const uint32_t mode = f.w.mode;
  if (mode < std::size(kAttacks)) f.t.Start(sym::StartTask5, kAttacks[mode]);
  c.Call<uint32_t>(sym::KillTask5, f.t.manager, f.t.handle);
  return 0;
}

}  // namespace c3d_entry
}  // namespace

uint32_t Composite3DEntryStarter(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const PhaseTask t{c, owner, manager, handle};
  const gp<Composite3DEntryBlock> b = t.TakeMemory<Composite3DEntryBlock>();
  if (!b) return t.EndWithoutMemory();
  b->state = c3d_entry::kOpen;
  b->countdown = 0;
  t.SwitchTo(sym::Composite3DEntryStep);
  return 1;
}

uint32_t Composite3DEntryStep(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const PhaseTask t{c, owner, manager, handle};
  const gp<Composite3DEntryBlock> b = t.Memory5<Composite3DEntryBlock>();
  if (!b) return t.EndWithoutMemory();
  const c3d_entry::EntryFrame f{t, *t.OwnerWork<PhasedTargetWork>(), *b};
  switch (b->state.get()) {
    case c3d_entry::kOpen:
      c3d_entry::Open(f);
      break;
    case c3d_entry::kFirstTask:
      c3d_entry::Arm(f);
      break;
    case c3d_entry::kWait:
      c3d_entry::Show(f);
      break;
    case c3d_entry::kSecondTask:
      return c3d_entry::HandOver(f);
    default:
      break;
  }
  return 1;
}

XRT_GUEST_ROUTINE(sym::Composite3DEntryStarter, Composite3DEntryStarter);
XRT_GUEST_ROUTINE(sym::Composite3DEntryStep, Composite3DEntryStep);

}  // namespace orvane::module
