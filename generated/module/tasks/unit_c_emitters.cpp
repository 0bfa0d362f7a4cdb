// Unit C's emitters and its fade: the emitter pairs at its side parts, its
// lower arms and its core, each kept by its serial in one of the unit's
// eight emitter slots, and the task that fades the unit's picture out and
// then suspends it.
#include <cstdint>

#include "generated/module/effects/object_emitters.h"
#include "generated/module/enemies/unit_c.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

constexpr int32_t kUnitCEmitterStyle = 5;

// One emitter of a pair: its slot, the part it follows, its depth above the
// unit's and its base angle (the pairs lean 24 units either side of 256).
struct UnitCEmitterRow {
  uint32_t slot, part;
  int32_t depth;
  int32_t angle;
};

constexpr UnitCEmitterRow kUnitCEmitters01[] = {{0, 29, 7, 280}, {1, 30, 7, 232}};
constexpr UnitCEmitterRow kUnitCEmitters23[] = {{2, 31, 5, 280}, {3, 32, 5, 232}};
constexpr UnitCEmitterRow kUnitCEmitters47[] = {{4, 18, 3, 280}, {5, 19, 3, 232}, {6, 16, 3, 280}, {7, 17, 3, 232}};

// Adds the rows' emitters whose slots are free; a slot stays free when the
// owner's emitter table is full, so that a later call tries again.
template <size_t N>
void StartUnitCEmitters(GuestContext& c, gp<ObjectRecord> owner, const UnitCEmitterRow (&rows)[N]) {
  const gp<G2AWorkArea> work = G2AWorkAreaOf(owner.address());
  const int32_t depth = owner->draw_order.get() + owner->draw_order_offset.get();
  for (const UnitCEmitterRow& row : rows) {
    StackFrame frame(c.ctx, c.base, sizeof(EmitterParameters));
    const gp<EmitterParameters> p = frame.Alloc<EmitterParameters>(1);
    p->sprite_set = kUnitCEmitterStyle;
    p->follow = UnitCPartAddress(work, row.part) + static_cast<uint32_t>(offsetof(UnitPartRecord, pos_x));
    p->priority = depth + row.depth;
    p->particle_priority = depth + row.depth;
    p->angle_word = work.address() + static_cast<uint32_t>(offsetof(G2AWorkArea, move_heading));
    p->base_angle = row.angle;
    AddSlotEmitter(c, owner, work->emitter_slots[row.slot], p);
  }
}

// The rows of a set name its slots in ascending order.
template <size_t N>
void StopUnitCEmitters(GuestContext& c, gp<ObjectRecord> owner, const UnitCEmitterRow (&rows)[N]) {
  StopSlotEmitters(c, owner, G2AWorkAreaOf(owner.address())->emitter_slots + rows[0].slot, N);
}

void StartEmitterSlots01C(GuestContext& c, gp<ObjectRecord> owner) { StartUnitCEmitters(c, owner, kUnitCEmitters01); }

void StopEmitterSlots01C(GuestContext& c, gp<ObjectRecord> owner) { StopUnitCEmitters(c, owner, kUnitCEmitters01); }
void StopEmitterSlots23C(GuestContext& c, gp<ObjectRecord> owner) { StopUnitCEmitters(c, owner, kUnitCEmitters23); }
void StopEmitterSlots47C(GuestContext& c, gp<ObjectRecord> owner) { StopUnitCEmitters(c, owner, kUnitCEmitters47); }

// Fades the picture out by 8 a frame; at 0 the picture is suspended and the
// task ends.
uint32_t UnitFadeWorkerC(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return FadeOutFrame(TaskRun(c, owner.address(), manager, handle), G2AWorkAreaOf(owner.address())->fade_level,
                      sym::SuspendUnitPriorityTaskC);
}

}  // namespace

void StartEmitterSlots23C(GuestContext& c, gp<ObjectRecord> owner) { StartUnitCEmitters(c, owner, kUnitCEmitters23); }

// The core's four emitters follow parts that sit at the unit's reference
// point; they are put there first, free slots or not.
void StartEmitterSlots47C(GuestContext& c, gp<ObjectRecord> owner) {
  G2AWorkArea& w = *G2AWorkAreaOf(owner.address());
  for (const UnitCEmitterRow& row : kUnitCEmitters47) {
    w.part_records[row.part].pos_x = w.origin_x.get();
    w.part_records[row.part].pos_y = w.origin_y.get();
  }
  StartUnitCEmitters(c, owner, kUnitCEmitters47);
}

XRT_GUEST_ROUTINE(sym::StartEmitterSlots01C, StartEmitterSlots01C);
XRT_GUEST_ROUTINE(sym::StartEmitterSlots23C, StartEmitterSlots23C);
XRT_GUEST_ROUTINE(sym::StartEmitterSlots47C, StartEmitterSlots47C);
XRT_GUEST_ROUTINE(sym::StopEmitterSlots01C, StopEmitterSlots01C);
XRT_GUEST_ROUTINE(sym::StopEmitterSlots23C, StopEmitterSlots23C);
XRT_GUEST_ROUTINE(sym::StopEmitterSlots47C, StopEmitterSlots47C);
XRT_GUEST_ROUTINE(sym::UnitFadeWorkerC, UnitFadeWorkerC);

}  // namespace orvane::module
