/*
 * Hands out runs of EDRAM units from one bitmap and a count of free units, both guarded by a
 * single mutex. ReserveEdramRange finds and marks a run, and ReleaseEdramRange clears it; a caller
 * must release exactly what it reserved, once, as the free count is not checked against the
 * bitmap.
 */
#include "src/pavik_engine/gpu/d3d/hooks/resource/edram.h"

#include <bitset>
#include <mutex>

namespace pavik::gpu {

namespace {

struct EdramAllocator {
  std::mutex mutex;
  uint32_t free_units = kEdramUnitCount;
  std::bitset<kEdramUnitCount> used;
};

EdramAllocator& Edram() {
  static EdramAllocator allocator;
  return allocator;
}

void MarkRange(EdramAllocator& edram, uint32_t first, uint32_t count, bool used) {
  for (uint32_t unit = first; unit < first + count && unit < kEdramUnitCount; ++unit) {
    edram.used[unit] = used;
  }
}

}  // namespace

std::optional<uint32_t> ReserveEdramRange(uint32_t count) {
  EdramAllocator& edram = Edram();
  uint32_t start = 0;
  {
    std::lock_guard lock(edram.mutex);
    if (edram.free_units < count) return std::nullopt;
    uint32_t best_length = UINT32_MAX;
    bool found = false;
    for (uint32_t unit = 0; unit < kEdramUnitCount;) {
      if (edram.used[unit]) {
        ++unit;
        continue;
      }
      const uint32_t run_start = unit;
      while (unit < kEdramUnitCount && !edram.used[unit]) ++unit;
      const uint32_t length = unit - run_start;
      // The strict comparison keeps the lowest of equal runs: for 5 units, free runs of 10, 6 and
      // 6 give the first 6.
      if (length >= count && length < best_length) {
        best_length = length;
        start = run_start;
        found = true;
      }
    }
    if (!found) return std::nullopt;
    edram.free_units -= count;
    MarkRange(edram, start, count, true);
  }
  // The lock has ended by here because ReleaseEdramRange takes the same non-recursive mutex.
  if (start + count > kEdramTileCount) {
    ReleaseEdramRange(start, count);
    return std::nullopt;
  }
  return start;
}

void ReleaseEdramRange(uint32_t first, uint32_t count) {
  EdramAllocator& edram = Edram();
  std::lock_guard lock(edram.mutex);
  edram.free_units += count;
  MarkRange(edram, first, count, false);
}

uint32_t EdramFreeUnits() {
  EdramAllocator& edram = Edram();
  std::lock_guard lock(edram.mutex);
  return edram.free_units;
}

}  // namespace pavik::gpu
