#pragma once
// The guest library's vector: a pointer to a 4-byte proxy that points back
// at the vector, two words the library keeps for iterator checks, then the
// first, last and end-of-storage element addresses.

#include <cstdint>
#include <span>

#include "xrt/guestlib/containers/checked_iterator.h"
#include "xrt/guestlib/containers/heap.h"
#include "xrt/kit/be.h"
#include "xrt/kit/guest_ptr.h"
#include "xrt/kit/layout.h"

namespace xrt::containers {

using kit::be;
using kit::gp;

struct GuestVector {
  be<uint32_t> proxy;
  be<uint32_t> unused[2];
  be<uint32_t> first;
  be<uint32_t> last;
  be<uint32_t> end;
};
XRT_CHECK_OFFSET(GuestVector, first, 12);
XRT_CHECK_OFFSET(GuestVector, last, 16);
XRT_CHECK_OFFSET(GuestVector, end, 20);
XRT_CHECK_SIZE(GuestVector, 24);

// Empty, with a new proxy (0 when it could not be allocated).
void ConstructVector(GuestContext& c, const Heap& heap, gp<GuestVector> vector);
// Frees the storage and the proxy and leaves first, last and end 0.
void DestroyVector(GuestContext& c, const Heap& heap, gp<GuestVector> vector);

// Elements held and room for them. A vector whose range runs backwards holds
// none (see CheckVectorRange). Inline, so that a caller's constant element
// size makes the division a multiplication.
inline uint32_t VectorCount(gp<GuestVector> vector, uint32_t element_size) {
  const uint32_t first = vector->first, last = vector->last;
  return (last >= first ? last - first : 0) / element_size;
}
inline uint32_t VectorCapacity(gp<GuestVector> vector, uint32_t element_size) {
  const uint32_t first = vector->first, end = vector->end;
  return (end >= first ? end - first : 0) / element_size;
}
// The largest element count the library allows.
constexpr uint32_t MaxVectorCount(uint32_t element_size) { return 0xFFFFFFFFu / element_size; }

// The library's growth: half as much again as `capacity` (none past the
// largest count), and at least `needed`.
uint32_t GrownCapacity(uint32_t capacity, uint32_t needed, uint32_t max_count);

// Appends one element given as its guest bytes: in place while there is
// room, else the storage grows by half (at least to the new size) and the old
// block is freed. Past the largest count this raises the length error.
// Without room for new storage the vector stays as it was and false is
// returned.
bool AppendElement(GuestContext& c, const Heap& heap, gp<GuestVector> vector, std::span<const uint8_t> element);
// Erases the elements in [from, to): the later ones move down and last goes
// back. A range that is not inside the elements traps (the library's
// iterator check) and changes nothing; false then.
bool EraseElements(GuestContext& c, gp<GuestVector> vector, uint32_t from, uint32_t to);
// Moves the elements to storage for `capacity` of them, when that is more
// than the vector has: the library's reserve. False, the vector unchanged,
// when there is no room.
bool ReserveVector(GuestContext& c, const Heap& heap, gp<GuestVector> vector, uint32_t element_size,
                   uint32_t capacity);

// clear(): last := first, the storage kept. A vector without its proxy or
// with a range that runs backwards traps and is left as it is.
void ClearVector(GuestContext& c, gp<GuestVector> vector);

// The checks of the library's vector iterators (checked_iterator.h). A range
// that runs backwards traps and counts as not usable.
inline bool CheckVectorRange(GuestContext& c, gp<GuestVector> vector) {
  if (vector->first.get() <= vector->last.get()) [[likely]] return true;
  RaiseIteratorTrap(c);
  return false;
}
// The address of element `index`; past the last element the check traps and
// gives 0.
inline uint32_t CheckedElement(GuestContext& c, gp<GuestVector> vector, uint32_t index, uint32_t element_size) {
  if (!CheckVectorRange(c, vector)) return 0;
  if (index >= VectorCount(vector, element_size)) [[unlikely]] {
    RaiseIteratorTrap(c);
    return 0;
  }
  return vector->first.get() + index * element_size;
}
// The last element's address; an empty vector traps and gives 0.
inline uint32_t CheckedBack(GuestContext& c, gp<GuestVector> vector, uint32_t element_size) {
  if (!CheckVectorRange(c, vector)) return 0;
  const uint32_t count = VectorCount(vector, element_size);
  if (count == 0) [[unlikely]] {
    RaiseIteratorTrap(c);
    return 0;
  }
  return vector->first.get() + (count - 1) * element_size;
}

}  // namespace xrt::containers
