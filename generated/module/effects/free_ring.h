#pragma once
// The record pools that object code spawns into keep their free records in a
// ring of guest addresses: a spawn takes the record at the take index, the
// pool's update returns a finished record at the return index, and both
// indices wrap at the pool's size. Each pool keeps its ring, indices and live
// count at module words of its own; a `FreeRing` names them.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

struct FreeRing {
  gp<be<uint32_t>> ring;  // `size` record addresses
  gp<be<uint32_t>> take;
  gp<be<uint32_t>> give;  // the return index
  gp<be<uint32_t>> count;
  uint32_t size;

  // Every record free, in address order, from index 0.
  void Reset(uint32_t first_record, uint32_t stride) const {
    for (uint32_t k = 0; k < size; ++k) ring[k] = first_record + stride * k;
    *count = 0;
    *give = 0;
    *take = 0;
  }

  // The record at the take index, or 0 when `size` records are live (the
  // ring is then left as it stands).
  uint32_t Take() const {
    const uint32_t live = *count;
    if (live >= size) return 0;
    const uint32_t index = *take;
    const uint32_t record = ring[index % size];
    *take = (index + 1) % size;
    *count = live + 1;
    return record;
  }

  // Hands a finished record back. The count is read afresh, so records
  // spawned since a walk began are counted.
  void Return(uint32_t record) const {
    *count = count->get() - 1;
    const uint32_t index = *give;
    ring[index % size] = record;
    *give = (index + 1) % size;
  }
};

// The ring, its indices and live count at the module words of these
// symbols.
inline FreeRing FreeRingAt(const GuestContext& c, DataSymbol ring, DataSymbol take, DataSymbol give,
                           DataSymbol count, uint32_t size) {
  return FreeRing{gp<be<uint32_t>>(c.Address(ring)), gp<be<uint32_t>>(c.Address(take)),
                  gp<be<uint32_t>>(c.Address(give)), gp<be<uint32_t>>(c.Address(count)), size};
}

// Visits the live records of a pool in address order until `live` of them
// have been visited (one that frees itself still counts as visited). The walk
// also ends at the last record, so a count that has drifted from the records
// never walks off the array.
template <typename IsLive, typename Visit>
void WalkLiveRecords(uint32_t first_record, uint32_t stride, uint32_t size, uint32_t live,
                     IsLive is_live, Visit visit) {
  uint32_t record = first_record;
  for (uint32_t k = 0, visited = 0; k < size && visited < live; ++k, record += stride) {
    if (!is_live(record)) continue;
    ++visited;
    visit(record);
  }
}

}  // namespace orvane::module
