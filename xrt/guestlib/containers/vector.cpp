/*
 * Edits a guest vector through its first, last and end words, which are byte addresses, so every
 * count comes from dividing by the element size the caller passes. Appending to a full vector
 * takes a size from GrownCapacity, lets ReserveVector move the elements, then writes at the new
 * last. The vector records neither its heap nor its element size, so callers must pass matching
 * ones on every call.
 */
#include "xrt/guestlib/containers/vector.h"

#include <vector>

#include "xrt/guestlib/containers/checked_iterator.h"
#include "xrt/guestlib/containers/library_errors.h"
#include "xrt/guestlib/crt/guest_bytes.h"

namespace xrt::containers {
uint32_t GrownCapacity(uint32_t capacity, uint32_t needed, uint32_t max_count) {
  // The subtraction detects growth past max_count without overflowing, and the 0 then lets
  // `needed` win. Capacity 10 grows to 15, while capacity 1 gains nothing (1 / 2 is 0) and relies
  // on `needed` to reach 2.
  uint32_t grown = max_count - capacity / 2 < capacity ? 0 : capacity + capacity / 2;
  if (grown < needed) grown = needed;
  return grown;
}

void ConstructVector(GuestContext& c, const Heap& heap, gp<GuestVector> vector) {
  const gp<be<uint32_t>> proxy(heap.allocate(c, sizeof(uint32_t)));
  if (proxy) *proxy = vector.address();
  vector->proxy = proxy.address();
  vector->first = 0;
  vector->last = 0;
  vector->end = 0;
}

void DestroyVector(GuestContext& c, const Heap& heap, gp<GuestVector> vector) {
  if (vector->first) heap.release(c, vector->first);
  vector->first = 0;
  vector->last = 0;
  vector->end = 0;
  heap.release(c, vector->proxy);
}

bool ReserveVector(GuestContext& c, const Heap& heap, gp<GuestVector> vector, uint32_t element_size,
                   uint32_t capacity) {
  if (capacity > MaxVectorCount(element_size)) RaiseLengthError(c);
  if (capacity <= VectorCapacity(vector, element_size)) return true;
  const uint32_t bytes = VectorCount(vector, element_size) * element_size;
  const uint32_t storage = heap.allocate(c, capacity * element_size);
  if (!storage) return false;
  const uint32_t old = vector->first;
  if (bytes) crt::MoveGuest(c.base, storage, old, bytes);
  // Released only after the move, which still reads from it.
  if (old) heap.release(c, old);
  vector->first = storage;
  vector->last = storage + bytes;
  vector->end = storage + capacity * element_size;
  return true;
}

bool AppendElement(GuestContext& c, const Heap& heap, gp<GuestVector> vector, std::span<const uint8_t> element) {
  const auto size = static_cast<uint32_t>(element.size());
  if (vector->last.get() == vector->end.get()) {
    const uint32_t count = VectorCount(vector, size);
    if (count == MaxVectorCount(size)) RaiseLengthError(c);
    // The element may live in the storage that is about to go.
    const std::vector<uint8_t> kept(element.begin(), element.end());
    const uint32_t grown = GrownCapacity(VectorCapacity(vector, size), count + 1, MaxVectorCount(size));
    if (!ReserveVector(c, heap, vector, size, grown)) return false;
    // last is read again here because the reserve has pointed it into the new storage.
    crt::CopyToGuest(c.base, vector->last, kept.data(), size);
  } else {
    crt::CopyToGuest(c.base, vector->last, element.data(), size);
  }
  vector->last = vector->last.get() + size;
  return true;
}

bool EraseElements(GuestContext& c, gp<GuestVector> vector, uint32_t from, uint32_t to) {
  const uint32_t first = vector->first;
  const uint32_t last = vector->last;
  if (from > to || from < first || to > last) {
    RaiseIteratorTrap(c);
    return false;
  }
  // With 4-byte elements from 0x100 to 0x110, erasing [0x104, 0x108) moves 8 bytes down to 0x104
  // and sets last to 0x10C.
  if (last != to) crt::MoveGuest(c.base, from, to, last - to);
  vector->last = last - (to - from);
  return true;
}

void ClearVector(GuestContext& c, gp<GuestVector> vector) {
  if (vector->proxy == 0u) {
    RaiseIteratorTrap(c);
    return;
  }
  if (!CheckVectorRange(c, vector)) return;
  vector->last = vector->first.get();
}

}  // namespace xrt::containers
