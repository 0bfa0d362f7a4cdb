// The seven-part-slot unit's white fade and the four slot bursts that throw
// a destroyed part's debris, with the shot pieces the salvos share.
#include "generated/module/tasks/part_slot_tasks.h"

#include "generated/module/effects/effect_pool.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/draw_task_slots.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// Fades a unit out and bursts its slot parts, and here ties debris to the unit by passing LinkKill
// the owner's class word and four words of a link record. A burst starter stores the part's
// address, side and depth in a PartSlotTaskBlock; its worker flags the part once, then
// SlotBurstPhase fires one table row per due shot until 13 are done. The fade keeps its colour and
// level in the unit's work area, where the draw task is pointed at them.
void AimPartSlotDebris(GuestContext& c, gp<ObjectRecord> owner, gp<DebrisRecord> r, gp<ParentLinkRecord> link) {
  LinkKill(c, r, owner->class_word.get(), link->link_value.get(), link->link_a.get(),
                   link->link_b.get(), link->link_c.get());
}

namespace {

constexpr int32_t kFadeStartLevel = 255;
constexpr uint32_t kFadeColour = 0x00FFFFFF;

constexpr uint32_t kSlotBurstPhases = 13;
constexpr int32_t kSlotBurstPeriod = 2;
constexpr int32_t kSlotBurstTurn = 96;
constexpr int32_t kSlotBurstHeading = 240;
constexpr int32_t kSlotBurstSpeed = 72;
constexpr int32_t kSlotBurstDelay = 2;
constexpr int32_t kSlotBurstLevel = 112;
// The muzzle whose heading the burst of part slot 6 follows.
constexpr uint32_t kSlotBurstMuzzle = 4;

uint32_t TintedUnitCreatorE(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  const gp<PartSlotUnitWork> w = PartSlotUnitOf(owner);
  w->fade_colour = kFadeColour;
  // The draw task gets the addresses of these two fields, not their values, so it can follow the
  // level as it changes. Both fields are filled before that task is started.
  const uint32_t colour = w.address() + offsetof(PartSlotUnitWork, fade_colour);
  const uint32_t level = w.address() + offsetof(PartSlotUnitWork, fade_level);
  w->fade_level = kFadeStartLevel;
  Word(c, sym::Type1a1OverlayTaskHandle) = StartTintedDrawTask(c, manager, sym::Type1a1DrawTask, colour, level);
  // The same task goes on as UnitFadeWorkerE, which hands this same fade_level field to
  // FadeOutFrame on each run.
  return run.SwitchTo(sym::UnitFadeWorkerE);
}

uint32_t UnitFadeWorkerE(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  return FadeOutFrame(TaskRun(c, owner.address(), manager, handle), PartSlotUnitOf(owner)->fade_level,
                      sym::SuspendType1a1OverlayTask);
}

// The four slot bursts differ in their part, side and heading.
struct SlotBurstMember {
  uint32_t part;  // slot part k of part slot 3 + k, and its link
  int32_t side;
  bool muzzle_heading;
  CodeSymbol worker;
};
// An entry's index is the template argument of its starter and worker, so the order must match the
// registrations at the end: entry 0 serves part slot 3 and entry 3 part slot 6.
constexpr SlotBurstMember kSlotBursts[] = {{0, -1, false, sym::SlotBurstWorker3},
                                           {1, 1, false, sym::SlotBurstWorker4},
                                           {2, -1, false, sym::SlotBurstWorker5},
                                           {3, 1, true, sym::SlotBurstWorker6}};

// The worker takes side and the part's address from the block but looks up the heading choice and
// the link through its own kMember, so starter and worker must use the same entry.
template <uint32_t kMember>
uint32_t SlotBurstStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const SlotBurstMember& m = kSlotBursts[kMember];
  return StartWorker<PartSlotTaskBlock>(
      TaskRun(c, owner.address(), manager, handle), m.worker, [&](gp<PartSlotTaskBlock> b) {
        const gp<PartSlotUnitWork> w = PartSlotUnitOf(owner);
        b->side = m.side;
        b->state = 0;
        b->part = w.address() + offsetof(PartSlotUnitWork, slot_parts) + sizeof(SlotPartRecord) * m.part;
        b->depth = PartSlotTaskDepth(owner);
        PushPartSlotSound(c, 95, 50, 35);
      });
}

// Throws two objects from one point, the first linked to the part, the second delayed and given
// extra jitter, then particles along the first one's heading. The phase is the table row, so the
// table needs 13 rows.
uint32_t SlotBurstPhase(GuestContext& c, const TaskRun& run, const SlotBurstMember& m, gp<PartSlotTaskBlock> b) {
  const gp<ObjectRecord> owner(run.owner());
  const gp<PartSlotUnitWork> w = PartSlotUnitOf(owner);
  const gp<SlotPartRecord> part(b->part);
  const int32_t k = b->phase;
  const DebrisEntry& e = c.Data<DebrisEntry>(sym::SlotBurstTable)[k];
  // A side of -1 or 1 mirrors the row's x offset: an offset of 10 gives the part's x minus 10 or
  // plus 10.
  const int32_t x = AddWrap(part->x, MulWrap(e.offset_x, b->side));
  const int32_t y = AddWrap(part->y, e.offset_y.get());
  const int32_t d = AddWrap(b->depth, 1);

  const gp<DebrisRecord> first = SpawnDebrisAt<DebrisRecord>(c, e.kind, d, x, y);
  const int32_t base = m.muzzle_heading ? w->muzzles[kSlotBurstMuzzle].angle.get() : 0;
  // Each phase turns back by 96: with base 0 and a draw of 10, k = 2 gives 10 + 240 - 192 = 58.
  // From k = 3 the fixed part is negative, 240 - 288 = -48, and is passed on unwrapped.
  const int32_t h = AddWrap(AddWrap(base, static_cast<int32_t>(RandomInt(c, 32))),
                            SubWrap(kSlotBurstHeading, MulWrap(kSlotBurstTurn, k)));
  c.Call<uint32_t>(sym::SetVelocityFromAngle, first, static_cast<int32_t>(RandomInt(c, 16)) + kSlotBurstSpeed, h);
  AimPartSlotDebris(c, owner, first, PartLink(w, m.part));

  const gp<DebrisRecord> second = SpawnDebrisAt<DebrisRecord>(c, e.kind, d, x, y);
  if (second) {
    second->look = kSlotBurstDelay;
    second->value = e.value.get() & 0xFFFF;
  }
  const int32_t speed = static_cast<int32_t>(RandomInt(c, 16)) + kSlotBurstSpeed;
  const int32_t heading = AddWrap(h, static_cast<int32_t>(RandomInt(c, 32)) - 16);
  c.Call<uint32_t>(sym::SetVelocityFromAngle, second, speed, heading);
  if (second) second->alpha = kSlotBurstLevel;
  ThrowTurnedParticles(c, x, y, d, h);

  // Here k stays within 0 to 12: the run that fires row 12 resets the phase and ends the task.
  b->phase = k + 1;
  if (k + 1 < static_cast<int32_t>(kSlotBurstPhases)) return 1;
  b->phase = 0;
  return run.End();
}

template <uint32_t kMember>
uint32_t SlotBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle);
  return RunWorker<PartSlotTaskBlock>(run, [&](gp<PartSlotTaskBlock> b) -> uint32_t {
    if (b->state.get() == 0) {
      const gp<SlotPartRecord> part(b->part);
      // Both flags are set on the worker's first run, not by the starter, and just once, since the
      // state then moves to 1.
      part->burst_flag = 1;
      part->hidden_flag = 1;
      b->countdown = 0;
      b->period = kSlotBurstPeriod;
      b->phase = 0;
      b->state = 1;
    } else if (b->state.get() != 1) {
      return 1;
    }
    if (!PartSlotShotDue(b)) return 1;
    return SlotBurstPhase(c, run, kSlotBursts[kMember], b);
  });
}

}  // namespace

XRT_GUEST_ROUTINE(sym::TintedUnitCreatorE, TintedUnitCreatorE);
XRT_GUEST_ROUTINE(sym::UnitFadeWorkerE, UnitFadeWorkerE);
XRT_GUEST_ROUTINE(sym::SlotBurstStarter3, SlotBurstStarter<0>);
XRT_GUEST_ROUTINE(sym::SlotBurstStarter4, SlotBurstStarter<1>);
XRT_GUEST_ROUTINE(sym::SlotBurstStarter5, SlotBurstStarter<2>);
XRT_GUEST_ROUTINE(sym::SlotBurstStarter6, SlotBurstStarter<3>);
XRT_GUEST_ROUTINE(sym::SlotBurstWorker3, SlotBurstWorker<0>);
XRT_GUEST_ROUTINE(sym::SlotBurstWorker4, SlotBurstWorker<1>);
XRT_GUEST_ROUTINE(sym::SlotBurstWorker5, SlotBurstWorker<2>);
XRT_GUEST_ROUTINE(sym::SlotBurstWorker6, SlotBurstWorker<3>);

}  // namespace orvane::module
