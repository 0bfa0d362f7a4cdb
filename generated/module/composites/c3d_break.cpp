// Composite unit D's break: the first form comes apart in three part
// bursts and the two break sub-tasks, the side parts and the core burst on
// their timers (each side hiding one more shape of part 0's hit entry), the
// unit's push dies away, and the second form's attack takes over.
#include <algorithm>
#include <iterator>

#include "generated/module/composites/c3d.h"
#include "generated/module/composites/composite_b.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace c3d_break {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

// The break runs as a task whose state word moves strictly forward: open, part bursts, settle,
// hand over. The starter claims the task's memory and sets the first state, then the step routine
// acts on one state per call. Timers live in that memory, while the push, hold and mode words
// belong to the unit's work area. Part bursts leave only when all three timers are spent, settling
// only when push and hold are both zero, and the hand-over ends the task itself.
enum State : int32_t { kOpen = 0, kPartBursts = 1, kSettle = 2, kHandOver = 3 };

constexpr int32_t kPx = 0x10000;
constexpr int32_t kPushStep = 0x180000;  // 1.5 a frame
constexpr uint32_t kSideAShape = 4, kSideBShape = 5;

// Built afresh for one step and never stored. `w` and `work` name the same work area: the
// reference serves field access, the guest pointer serves calls that need an address.
struct BreakFrame {
  const PhaseTask& t;
  PhasedTargetWork& w;
  gp<PhasedTargetWork> work;
  Composite3DBreakBlock& b;
  int32_t k;
  gp<BurstPosition> above_core;  // the core's position 80 pixels up

  // Only the low 16 bits of the result count, read as signed, so 0xFFFF would come back as -1.
  int32_t Random(uint32_t n) const { return static_cast<int16_t>(t.c.Call<uint32_t>(sym::RandomInt, n)); }
  void Burst(DataSymbol table, int32_t count, gp<BurstPosition> at, int32_t kind) const {
    Composite3DLinkedBurstB(t.c, work.address(), Composite3DLink(work, 0), t.c.Data<DebrisEntry>(table), count, at,
                            kind, w.layer_index);
  }
};

void Open(const BreakFrame& f) {
  GuestContext& c = f.t.c;
  c.Call(sym::PushSoundCommandC, 5u, 95u, 50u, 35u);
  f.Burst(sym::Composite3DPartBurstTable, 7, f.above_core, AddWrap(f.k, 1));
  f.Burst(sym::Composite3DSideBurstTableA, 6, f.above_core, f.k);
  f.Burst(sym::Composite3DSideBurstTableB, 6, f.above_core, f.k);
  // The timers must be in place before the state changes, since PartBursts starts counting them on
  // the next step. The core has the fixed, short delay of 2.
  f.b.side_a_timer = f.Random(4) + 4;
  f.b.side_b_timer = f.Random(4) + 10;
  f.b.core_timer = 2;
  f.b.state = kPartBursts;
  f.w.request_a = 256;
  f.w.request_b = 4;

  const int32_t slot_state = f.w.anims[kComposite3DCore].mode.get();
  // A second PhaseTask with the same owner and handle but the work area's manager, so that what it
  // starts is listed there and not under the break's own manager.
  const PhaseTask on_work{c, f.t.owner, gp<TaskManager>(f.w.manager.get()), f.t.handle};
  if (slot_state == kAnimIdle || slot_state == kAnimFalling) on_work.Start(sym::StartTask20, sym::PartSlot0Opener);
  f.t.Start(sym::StartTask20, sym::Composite3DBreakTaskA);
  f.w.param_a = 48;
  f.w.param_b = f.Random(32) + 496;

  // The extra effect appears only while link 0 has mode 1 and value 0. Its position goes through
  // the shared creation words, which therefore have to be written before the spawn call.
  const RequestPair& link = *Composite3DLink(f.work, 0);
  if (link.mode.get() == 1 && link.value.get() == 0) {
    CreationWords& spawn = Creation(c);
    spawn.x = f.w.x.get();
    spawn.y = f.w.y.get();
    spawn.kind = 0;
    spawn.number = 140;
    c.Call<uint32_t>(sym::SpawnEffect, 0u, 140u, 0u);
  }
}

void PartBursts(const BreakFrame& f) {
  GuestContext& c = f.t.c;
  // Each side's burst hides one more shape of part record 0's hit entry (a
  // part without an entry has none to hide); the core's starts its task on
  // the work area's manager.
  struct Timer {
    // A reference into the task's memory, so counting down here lasts from one frame to the next.
    be<int32_t>& timer;
    uint32_t at;
    int32_t kind_offset;
    uint32_t manager;
    CodeSymbol task;
    uint32_t shape;
  };
  // All bits set marks "no shape", as the core has none to hide.
  constexpr uint32_t kNoShape = ~0u;
  const Timer timers[] = {
      {f.b.side_a_timer, kComposite3DSideA, 2, f.t.manager.address(), sym::Composite3DPartBurstTaskA, kSideAShape},
      {f.b.side_b_timer, kComposite3DSideB, 2, f.t.manager.address(), sym::Composite3DPartBurstTaskB, kSideBShape},
      {f.b.core_timer, kComposite3DCore, 1, f.w.manager, sym::Composite3DCoreBurstTask, kNoShape}};
  for (const Timer& t : timers) {
    if (!CountDownToZero(t.timer)) continue;
    f.Burst(sym::Composite3DPartBurstTable, 7, Composite3DAnimPoint(f.work, t.at), AddWrap(f.k, t.kind_offset));
    StartComposite3DSubTask(f.t, t.manager, t.task, 0);
    if (t.shape != kNoShape) c.Call(sym::SetHitShapeEnabled, f.w.elements[0].entry.get(), t.shape, 0u);
  }
  // A spent timer rests at 0, so a sum of 0 means that all three bursts have been thrown.
  if (AddWrap(AddWrap(f.b.side_a_timer.get(), f.b.side_b_timer.get()), f.b.core_timer.get()) != 0) return;
  f.b.state = kSettle;
  // The side A timer gets a second use as the hand-over delay. Settle leaves it alone; only
  // HandOver counts it.
  f.b.side_a_timer = f.w.hold.get() != 0 ? 32 : 16;
}

// The push word comes back to 0 by 1.5 a frame from either side.
void Settle(const BreakFrame& f) {
  const int32_t push = f.w.sway.get();
  if (push > 0) {
    // Clamping at 0 stops the push from swinging to the other side. From 0x200000 it goes to
    // 0x80000, then to 0, and a third frame may change the state. A nonzero hold word keeps the
    // task here for as long as it lasts.
    f.w.sway = std::max(SubWrap(push, kPushStep), 0);
  } else if (push < 0) {
    f.w.sway = std::min(AddWrap(push, kPushStep), 0);
  } else if (f.w.hold.get() == 0) {
    f.b.state = kHandOver;
  }
}

uint32_t HandOver(const BreakFrame& f) {
  GuestContext& c = f.t.c;
  // The count drops before the test, so a delay of 16 waits 15 frames and hands over on the 16th.
  f.b.side_a_timer = SubWrap(f.b.side_a_timer.get(), 1);
  if (f.b.side_a_timer.get() > 0) return 1;
  f.w.level_target = 8;
  StartComposite3DSubTask(f.t, f.w.manager, sym::Composite3DShotTask, 0);
  c.Call(sym::UnitHelperB, f.t.owner, 1u);
  static constexpr CodeSymbol kAttacks[] = {sym::Composite3DAttackSecond0, sym::Composite3DAttackSecond1,
                                            sym::Composite3DAttackSecond2};
  // A mode word past the three attacks starts none.
  const uint32_t mode = f.w.mode;
  // The mode is compared unsigned, so a negative word is also out of range and cannot index the
  // table.
  if (mode < std::size(kAttacks)) f.t.Start(sym::StartTask5, kAttacks[mode]);
  f.w.hits_ignored = 0;
  f.w.transition = 0;
  const PhaseTask on_work{c, f.t.owner, gp<TaskManager>(f.w.manager.get()), f.t.handle};
  on_work.Start(sym::StartTask20, sym::Composite3DResumeTaskA);
  on_work.Start(sym::StartTask20, sym::Composite3DResumeTaskB);
  // The task removes itself last, after everything that still uses its manager, handle or memory.
  // This path alone returns 0 from the step.
  c.Call<uint32_t>(sym::KillTask5, f.t.manager, f.t.handle);
  return 0;
}

}  // namespace c3d_break
}  // namespace

uint32_t Composite3DBreakStarter(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const PhaseTask t{c, owner, manager, handle};
  const gp<Composite3DBreakBlock> b = t.TakeMemory<Composite3DBreakBlock>();
  if (!b) return t.EndWithoutMemory();
  b->state = c3d_break::kOpen;
  Word(c, sym::SequenceEndFlag) = 1;
  // The same main routine as in the entry, with 2 in place of 4 as first word; the other two are
  // again 120.0 and 360.0 in 16.16 fixed point.
  t.StartWithWords(sym::InitMainTaskRecord, sym::Composite3DMainRoutineEntry2, {2, 0x780000, 0x1680000});
  c.Call(sym::UnitHelperB, owner, 0u);
  t.SwitchTo(sym::Composite3DBreakStep);
  return 1;
}

uint32_t Composite3DBreakStep(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const PhaseTask t{c, owner, manager, handle};
  const gp<Composite3DBreakBlock> b = t.Memory5<Composite3DBreakBlock>();
  if (!b) return t.EndWithoutMemory();
  const gp<PhasedTargetWork> work = t.OwnerWork<PhasedTargetWork>();
  // The raised position needs a guest address because the bursts take guest pointers. It lives
  // only until this step returns.
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BurstPosition));
  const gp<BurstPosition> above_core = frame.Alloc<BurstPosition>();
  const BurstPosition& core = *Composite3DAnimPoint(work, kComposite3DCore);
  above_core->x = core.x.get();
  // Smaller y is higher: a core at 200.0 gives 120.0. The point is worked out on every step,
  // though only Open uses it.
  above_core->y = c3d_break::SubWrap(core.y.get(), 80 * c3d_break::kPx);
  const c3d_break::BreakFrame f{t, *work, work, *b, Composite3DOrder(owner), above_core};
  switch (b->state.get()) {
    case c3d_break::kOpen:
      c3d_break::Open(f);
      break;
    case c3d_break::kPartBursts:
      c3d_break::PartBursts(f);
      break;
    case c3d_break::kSettle:
      c3d_break::Settle(f);
      break;
    case c3d_break::kHandOver:
      return c3d_break::HandOver(f);
    default:
      break;
  }
  return 1;
}

XRT_GUEST_ROUTINE(sym::Composite3DBreakStarter, Composite3DBreakStarter);
XRT_GUEST_ROUTINE(sym::Composite3DBreakStep, Composite3DBreakStep);

}  // namespace orvane::module
