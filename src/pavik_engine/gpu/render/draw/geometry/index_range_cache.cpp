/*
 * Keeps host copies of index ranges whose guest bytes stay the same, so that repeated draws skip
 * conversion and upload. A draw first asks for a current copy; on a miss the caller converts the
 * indices itself and then reports the range, which is hashed at most once a frame and copied once
 * it has proved stable. Copies are checked on use, either exactly or through queued jobs whose
 * results come back through the upkeep interface. The map owns the entries, the memo merely points
 * at them, and the stream cache's byte count must follow every copy made or released.
 */
#include "src/pavik_engine/gpu/render/draw/geometry/index_range_cache.h"

#include <xxhash.h>

#include <array>
#include <unordered_map>

#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/renderer_statistics.h"
#include "src/pavik_engine/gpu/render/draw/geometry/index_data.h"

namespace pavik::gpu {

namespace {

constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;
// The A/B test's target that switches the exact checks off.
constexpr int32_t kExactStreamsTarget = 6;

struct KeyHasher {
  size_t operator()(const IndexRangeKey& key) const { return size_t(IndexRangeKeyHash(key)); }
};

// `entry` points into the map. Rehashing an unordered_map leaves its elements in place, so the
// pointer holds until that entry is erased.
struct MemoSlot {
  uint64_t hash = 0;
  IndexRangeEntry* entry = nullptr;
  IndexRangeKey key;
};

class IndexRangeCache final : public IndexRangeUpkeep {
 public:
  std::unordered_map<IndexRangeKey, IndexRangeEntry, KeyHasher> entries;
  std::array<MemoSlot, kIndexRangeMemoSlots> memo{};
  bool registered = false;

  void ClearIndexRangeMemo() override { memo.fill(MemoSlot{}); }

  void EraseIdleIndexRanges(uint64_t frame, uint64_t idleLimit) override {
    bool erased = false;
    for (auto it = entries.begin(); it != entries.end();) {
      IndexRangeEntry& entry = it->second;
      // The first test keeps the unsigned subtraction from wrapping when the entry was used in a
      // later frame than the one passed in.
      if (frame >= entry.lastUsedFrame && frame - entry.lastUsedFrame >= idleLimit) {
        ReleaseCopy(entry);
        it = entries.erase(it);
        erased = true;
      } else {
        ++it;
      }
    }
    // Any slot may point at an erased entry, so the whole memo is emptied before the next lookup.
    if (erased) ClearIndexRangeMemo();
  }

  // Takes the result of a check queued by CopyStillCurrent. The job carries the hash the copy had
  // when it was queued; if the range has since been given another hash, the result is about older
  // contents and is ignored.
  bool DropChangedIndexRange(const IndexCheckJob& job) override {
    const IndexRangeKey key{job.host_address, job.index_count, job.key_a, job.key_b, job.wide_indices};
    auto it = entries.find(key);
    if (it == entries.end() || it->second.copy.empty() || it->second.contentHash != job.hash) return false;
    DropCopy(it->second);
    return true;
  }

  static void ReleaseCopy(IndexRangeEntry& entry) {
    if (entry.copy.empty()) return;
    // Takes back what CacheIndexRange added, so byteSize must still be the size of this copy.
    ProcessStreamCache().RemoveCachedBytes(entry.byteSize);
    entry.copy.StreamCacheFree();
    entry.copy = {};
  }

  // The guest bytes under the copy changed: the copy goes and the entry
  // starts counting its sightings again.
  static void DropCopy(IndexRangeEntry& entry) {
    ReleaseCopy(entry);
    entry.stableCount = 0;
    // Clearing the stamp lets CacheIndexRange hash the new bytes in this same frame.
    entry.lastHashedFrame = kNeverStamp;
    // The third drop marks the range unstable, and CacheIndexRange then neither hashes nor copies
    // it. The mark goes when the idle entry is erased.
    if (++entry.rebuildCount >= kIndexRangeRebuildLimit) entry.unstable = true;
  }
};

IndexRangeCache& Cache() {
  static IndexRangeCache cache;
  if (!cache.registered) {
    cache.registered = true;
    ProcessStreamCache().SetIndexRangeUpkeep(&cache);
  }
  return cache;
}

bool ExactChecks() {
  return drune::pavik_gpu::Tuning().exact_streams.load(std::memory_order_relaxed) &&
         drune::pavik_gpu::AbOffTarget.load(std::memory_order_relaxed) != kExactStreamsTarget;
}

// Whether the entry's copy still holds the guest bytes.
bool CopyStillCurrent(IndexRangeEntry& entry) {
  StreamCache& streams = ProcessStreamCache();
  const uint64_t frame = streams.Frame();
  if (!ExactChecks()) {
    // Without exact checks the copy is drawn at once and a check is queued at most every
    // kStreamCheckInterval frames, so changed indices can still be drawn from the old copy until
    // the result arrives.
    if (entry.lastHashedFrame == kNeverStamp || frame - entry.lastHashedFrame >= kStreamCheckInterval) {
      entry.lastHashedFrame = frame;
      const IndexRangeKey& k = entry.key;
      streams.QueueIndexCheck(IndexCheckJob{k.source, k.count, k.primitiveType, k.endian, k.wide, entry.contentHash});
    }
    return true;
  }
  // One proof serves the whole epoch: further draws of the range return here without hashing until
  // the epoch moves on.
  const uint64_t epoch = streams.CardsEpoch();
  if (entry.provenEpoch == epoch) return true;
  const uint64_t bytes = entry.key.GuestBytes();
  bool fromMemo = false;
  const uint64_t hash =
      streams.ContentHashFromMemo(reinterpret_cast<const void*>(uintptr_t(entry.key.source)), bytes, &fromMemo);
  const bool changed = hash != entry.contentHash;
  // Every check counts as one, as a vertex stream's does; the memo's answers
  // are counted besides, as the share of the checks that read nothing.
  if (fromMemo) drune::pavik_gpu::CountStreamMemoHit(bytes);
  drune::pavik_gpu::CountStreamCheck(bytes, changed, entry.lastCheckedFrame == frame);
  entry.lastCheckedFrame = frame;
  if (!changed) {
    entry.provenEpoch = epoch;
    return true;
  }
  IndexRangeCache::DropCopy(entry);
  return false;
}

}  // namespace

IndexRangeKey MakeIndexRangeKey(const void* source, uint32_t count, uint32_t primitiveType, uint32_t endian,
                                bool wide) {
  return IndexRangeKey{uint64_t(uintptr_t(source)), count, primitiveType, endian, uint8_t(wide ? 1 : 0)};
}

uint64_t IndexRangeKeyHash(const IndexRangeKey& key) {
  const uint64_t f = key.source * kGolden;
  // With an endian mode of 0 to 3 the low fields do not overlap: count 6, type 4, endian 1 and
  // 16-bit indices give 393216 + 32 + 2 = 393250.
  const uint64_t k = (uint64_t{key.count} << 16) | (uint64_t{key.primitiveType} << 3) |
                     (uint64_t{key.endian} << 1) | key.wide;
  return (k + (f >> 2) + (f << 6) + 0x632BE59BD9B4E019ull) ^ f;
}

// Keeps the top 11 bits, giving 0 to 2047; the shift and kIndexRangeMemoSlots must change
// together.
uint32_t IndexRangeMemoSlot(uint64_t hash) { return static_cast<uint32_t>((hash * kGolden) >> 53); }

IndexRangeEntry* LookupIndexRange(const IndexRangeKey& key, bool create) {
  IndexRangeCache& cache = Cache();
  const uint64_t hash = IndexRangeKeyHash(key);
  MemoSlot& slot = cache.memo[IndexRangeMemoSlot(hash)];
  // The key is compared as well, since different keys can share a hash.
  if (slot.entry != nullptr && slot.hash == hash && slot.key == key) return slot.entry;
  IndexRangeEntry* entry = nullptr;
  auto it = cache.entries.find(key);
  if (it != cache.entries.end()) {
    entry = &it->second;
  } else if (create) {
    entry = &cache.entries.emplace(key, IndexRangeEntry{}).first->second;
    entry->key = key;
  } else {
    return nullptr;
  }
  // Displaces whatever entry held the slot; that one stays in the map and is found there next
  // time.
  slot = MemoSlot{hash, entry, key};
  return entry;
}

bool DrawFromCachedIndexRange(const IndexRangeKey& key, uint32_t baseVertex, DrawGeometry& geometry) {
  IndexRangeEntry* entry = LookupIndexRange(key, false);
  if (entry == nullptr || entry->copy.empty()) return false;
  entry->lastUsedFrame = ProcessStreamCache().Frame();
  if (!CopyStillCurrent(*entry)) return false;
  geometry.indexed = 1;
  geometry.indexCount = entry->indexCount;
  geometry.indexView.buffer = rhi::RenderBufferReference(entry->copy.buffer, entry->copy.offset);
  geometry.indexView.size = entry->byteSize;
  geometry.indexView.format = entry->wideHost ? rhi::RenderFormat::R32_UINT : rhi::RenderFormat::R16_UINT;
  // The minimum is stored without the base vertex, which is not part of the key either, so one
  // copy serves draws with different base vertices.
  geometry.firstVertex = entry->minimum + baseVertex;
  geometry.vertexRange = entry->range + 1;
  return true;
}

// Must run while the scratch still holds this key's expanded indices, because the copy is written
// from it.
void CacheIndexRange(const IndexRangeKey& key, uint32_t minimum, uint32_t range) {
  StreamCache& streams = ProcessStreamCache();
  const uint64_t frame = streams.Frame();
  IndexRangeEntry& entry = *LookupIndexRange(key, true);
  entry.lastUsedFrame = frame;
  if (entry.unstable || !entry.copy.empty() || entry.lastHashedFrame == frame) return;
  entry.lastHashedFrame = frame;
  const uint64_t hash = XXH3_64bits(reinterpret_cast<const void*>(uintptr_t(key.source)), size_t(key.GuestBytes()));
  // A new range counts 0, 1, 2 over three hashed frames with equal bytes, and the copy is made at
  // 2. A different hash starts again at 0.
  entry.stableCount = hash == entry.contentHash ? entry.stableCount + 1 : 0;
  entry.contentHash = hash;
  if (entry.stableCount < 2) return;

  const std::vector<uint32_t>& scratch = IndexScratch();
  const bool wide = HostIndicesWide(range);
  const uint64_t bytes = uint64_t{scratch.size()} * (wide ? 4 : 2);
  // The stable count is kept when there is no room, so a later frame with the same bytes tries
  // again.
  if (!streams.WithinBudget(bytes)) return;
  StreamCacheAllocation copy = streams.StreamCacheAllocate(bytes);
  if (copy.empty() || copy.cpu == nullptr) {
    copy.StreamCacheFree();
    return;
  }
  WriteRebasedIndices(scratch, minimum, wide, copy.cpu);
  entry.copy = copy;
  entry.byteSize = static_cast<uint32_t>(bytes);
  entry.indexCount = static_cast<uint32_t>(scratch.size());
  entry.minimum = minimum;
  entry.range = range;
  entry.wideHost = wide;
  streams.AddCachedBytes(bytes);
}

size_t IndexRangeCount() { return Cache().entries.size(); }

IndexRangeUpkeep& IndexRangeCacheUpkeep() { return Cache(); }

}  // namespace pavik::gpu
