// The frame clock: made once at start-up, before the root task, and stepped
// once per frame from list A. Its table starts as the start tick followed by
// zeros; each frame complements the entry under the cursor, so the table
// returns to its start every two sweeps and the generator's key depends only
// on the start tick and the frame count modulo 2,496.

#include "generated/default/timers/frame_clock.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/timers/performance_tick.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kSeedTableSize = kSeedTableEntries * 2;

gp<FrameClock> FrameClockConstructor(GuestContext& c, gp<FrameClock> clock) {
  c.Call(sym::SystemObject_SystemObject, clock, uint8_t{1});
  clock->base.vtable = c.Address(sym::FrameClock_vtable);

  const gp<be<uint16_t>> table = GuestNewArray<be<uint16_t>>(c, kSeedTableSize);
  clock->table = table;
  // Without a table there is nothing to stamp; the clock is given up by its
  // creator.
  if (table) {
    for (uint32_t i = 0; i < kSeedTableEntries; ++i) table[i] = 0;
    table[0] = CurrentTick16(c);
  }

  clock->sweep = 0;
  clock->cursor = 0;
  return clock;
}

void FrameClockDestructor(GuestContext& c, gp<FrameClock> clock) {
  clock->base.vtable = c.Address(sym::FrameClock_vtable);
  GuestDeleteArray(c, clock->table.address());
  // The base takes the proxy out of list A and deletes it.
  c.Call(sym::SystemObject_Destructor, clock);
}

void UpdateFrameClock(GuestContext&, gp<FrameClock> clock) {
  const gp<be<uint16_t>> table = clock->table;
  const int32_t cursor = clock->cursor;
  be<uint16_t>& entry = table[static_cast<uint32_t>(cursor)];
  entry = static_cast<uint16_t>(entry ^ 0xFFFFu);

  clock->cursor = cursor + 1;
  if (clock->cursor >= int32_t{kSeedTableEntries}) {
    clock->cursor = 0;
    clock->sweep = (clock->sweep + 1) % kFrameClockSweeps;
  }
}

// Runs once: the created flag stays set whatever the allocation gave, so a
// clock that could not be made is not tried again.
void CreateFrameClock(GuestContext& c) {
  uint8_t& created = *c.Data<uint8_t>(sym::FrameClockCreated);
  if (created) return;
  created = 1;

  gp<FrameClock> clock = GuestNew<FrameClock>(c, sizeof(FrameClock));
  if (clock) FrameClockConstructor(c, clock);
  // A clock without its table is given up like one that could not be
  // allocated: its proxy leaves list A before any frame steps it, and the
  // generator keeps its fixed seed.
  if (clock && !clock->table.get()) {
    DeleteWithBody<FrameClockDestructor>(c, clock, kDeleteObject);
    clock = gp<FrameClock>();
  }
  *c.Data<be_gp<FrameClock>>(sym::FrameClockPointer) = clock;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::CreateFrameClock, CreateFrameClock);
XRT_GUEST_ROUTINE(sym::FrameClock_FrameClock, FrameClockConstructor);
XRT_GUEST_ROUTINE(sym::FrameClock_Update, UpdateFrameClock);
XRT_GUEST_ROUTINE(sym::FrameClock_Destructor, FrameClockDestructor);
XRT_GUEST_ROUTINE(sym::FrameClock_DeletingDestructor, DeleteWithBody<FrameClockDestructor>);

}  // namespace orvane::main_image
