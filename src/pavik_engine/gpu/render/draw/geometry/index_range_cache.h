#pragma once
// Converted device index ranges that stay unchanged, kept as host copies in
// the stream cache's storage and drawn from there without conversion: a hash
// map of entries fronted by a direct-mapped memo, the checks that a copy
// still matches the guest bytes (exact per kick, or by the content verifier
// in the background), and the upkeep the stream cache's frame step runs.
// Render thread only, under the Video's device mutex.

#include <cstdint>

#include "src/pavik_engine/gpu/render/draw/geometry/draw_geometry.h"
#include "src/pavik_engine/gpu/render/draw/streams/stream_cache.h"

namespace pavik::gpu {

struct IndexRangeKey {
  uint64_t source = 0;  // host pointer of the first guest index
  uint32_t count = 0;   // guest indices
  uint32_t primitiveType = 0;
  uint32_t endian = 0;
  uint8_t wide = 0;     // 32-bit guest indices

  bool operator==(const IndexRangeKey& other) const {
    return source == other.source && count == other.count && primitiveType == other.primitiveType &&
           endian == other.endian && wide == other.wide;
  }
  uint64_t GuestBytes() const { return uint64_t{count} * (wide != 0 ? 4 : 2); }
};

struct IndexRangeEntry {
  IndexRangeKey key;
  uint64_t contentHash = 0;   // XXH3-64 of the guest index bytes
  uint32_t stableCount = 0;   // frames in a row the hash came out equal
  uint32_t rebuildCount = 0;  // copies dropped because the guest bytes changed
  bool unstable = false;      // never cached again
  StreamCacheAllocation copy;
  uint32_t byteSize = 0;      // of the copy
  uint32_t indexCount = 0;    // after expansion
  uint32_t minimum = 0;
  uint32_t range = 0;         // maximum minus minimum
  bool wideHost = false;      // 32-bit host indices
  uint64_t lastUsedFrame = 0;
  uint64_t lastHashedFrame = kNeverStamp;
  uint64_t provenEpoch = kNeverStamp;  // kick epoch at which the copy was last proven current
  uint64_t lastCheckedFrame = kNeverStamp;
};

// A copy is dropped this many times before its range counts as unstable.
inline constexpr uint32_t kIndexRangeRebuildLimit = 3;
inline constexpr uint32_t kIndexRangeMemoSlots = 2048;

IndexRangeKey MakeIndexRangeKey(const void* source, uint32_t count, uint32_t primitiveType, uint32_t endian,
                                bool wide);
// The memo's key hash and its slot.
uint64_t IndexRangeKeyHash(const IndexRangeKey& key);
uint32_t IndexRangeMemoSlot(uint64_t hash);

// The entry of `key`: from the memo when its slot holds the same hash and
// key, else from the map; a miss gives null, or with `create` a new entry.
// A found or created entry is written into the memo slot.
IndexRangeEntry* LookupIndexRange(const IndexRangeKey& key, bool create);

// A cached copy of `key` that is still current, drawn as it is: fills the
// geometry and gives true. A copy found changed is dropped (false).
bool DrawFromCachedIndexRange(const IndexRangeKey& key, uint32_t baseVertex, DrawGeometry& geometry);
// After the index scratch of `key` was converted (rebased by `minimum`):
// counts the sighting and, from the third frame with the same bytes, keeps
// a copy in the stream cache when its budget allows.
void CacheIndexRange(const IndexRangeKey& key, uint32_t minimum, uint32_t range);

// The number of entries (for tests and the memory report).
size_t IndexRangeCount();
// The stream cache's frame step reaches the cache through this.
IndexRangeUpkeep& IndexRangeCacheUpkeep();

}  // namespace pavik::gpu
