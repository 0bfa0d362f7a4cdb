/*
 * Shared set-up steps for object inits: the CodeSymbol overloads resolve the init to its address
 * and forward it as the tag, so allocation and clearing exist once.
 */
#include "generated/module/enemies/class_set_up.h"

namespace orvane::module {

uint32_t TakeClassWork(GuestContext& c, gp<ObjectRecord> object, uint32_t size, CodeSymbol init) {
  return TakeClassWork(c, object, size, c.Address(init));
}

uint32_t TakeClassWork(GuestContext& c, gp<ObjectRecord> object, uint32_t size, uint32_t tag) {
  // The result is only tested for zero; the area's address is read from the record afterwards, so
  // a failed call must return before the memset.
  if (c.Call<uint32_t>(sym::AllocWorkBlocks, object, size, tag) == 0) return 0;
  const uint32_t work = object->work_address;
  c.Call(sym::memset, work, 0u, size);
  return work;
}

uint32_t TakeWorkOrLeave(GuestContext& c, gp<ObjectRecord> object, uint32_t size, CodeSymbol init) {
  return TakeWorkOrLeave(c, object, size, c.Address(init));
}

uint32_t TakeWorkOrLeave(GuestContext& c, gp<ObjectRecord> object, uint32_t size, uint32_t tag) {
  const uint32_t work = TakeClassWork(c, object, size, tag);
  // Enlisting does not end the calling init, which must still test for 0 and return.
  if (work == 0) c.Call(sym::EnlistObject, object);
  return work;
}

void SetClassRoutines(const GuestContext& c, gp<ObjectRecord> object, CodeSymbol update,
                      CodeSymbol draw, CodeSymbol release) {
  // This replaces the init in the update slot and so ends its retries; call it only once the work
  // area is held.
  object->update = c.Address(update);
  object->draw = c.Address(draw);
  object->release = c.Address(release);
}

}  // namespace orvane::module
