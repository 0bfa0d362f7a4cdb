/*
 * Keeps converted vertex streams in long-lived, CPU-mapped upload buffers and decides when a copy
 * is stale or idle. Entries are found by key through a small memo in front of the map, and copies
 * are cut from chunks with sorted lists of free ranges. A freed range waits in the list of its
 * frame slot until ReleaseStreamCacheFrame returns it to its chunk. AdvanceFrame runs once a frame
 * to drop copies the verifiers found changed and, at intervals, to erase idle entries. The byte
 * total has to follow each copy kept, dropped or evicted, since WithinBudget relies on it.
 */
#include "src/pavik_engine/gpu/render/draw/streams/stream_cache.h"

#include <xxhash.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/renderer_statistics.h"

namespace pavik::gpu {
namespace {

constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;
// Idle entries are looked for every this many frames.
constexpr uint64_t kEvictionPeriod = 60;

// Works only for a granule that is a power of two. An exact multiple stays as it is; one byte more
// takes another granule.
uint64_t RoundToGranule(uint64_t size) { return (size + kStreamCacheGranule - 1) & ~(kStreamCacheGranule - 1); }

// Undoes the field order in which StreamBinder::BindFromCache fills a job. Both must change
// together, or the results would no longer find their entries.
StreamKey KeyOf(const StreamCheckJob& job) {
  StreamKey key;
  key.source = job.host_address;
  key.layoutHash = job.binding_key;
  key.streamIndex = job.stream_index;
  key.stride = job.stride;
  key.count = job.vertex_count;
  key.endian = job.extra_key;
  return key;
}

}  // namespace

// Index, endian and stride share one word in separate bits: index 2, endian 1 and stride 32 give
// 0x0002010000000020. Equal hashes do not prove equal keys, so the lookups compare the key as
// well.
uint64_t StreamKeyHash(const StreamKey& key) {
  const uint64_t h1 = key.source * kGolden;
  const uint64_t h2 = h1 ^ (key.layoutHash + 0x632BE59BD9B4E019ull + (h1 << 6) + (h1 >> 2));
  const uint64_t h3 = h2 ^ ((h2 << 6) + (h2 >> 2) +
                            ((uint64_t(key.streamIndex) << 48) | (uint64_t(key.endian) << 40) | key.stride));
  return h3 ^ ((h3 << 6) + (h3 >> 2) + uint64_t(key.count) * 0xFF51AFD7ED558CCDull);
}

// Resetting the allocation after handing it over makes a second call do nothing, so a range is not
// queued twice through the same object.
void StreamCacheAllocation::StreamCacheFree() {
  if (buffer == nullptr || owner == nullptr) return;
  owner->Free(*this);
  *this = StreamCacheAllocation{};
}

StreamCache::~StreamCache() = default;

// First fit in offset order; the unused tail goes back as a smaller free range. `size` must
// already be rounded, because the same size is later returned to the free ranges.
StreamCacheAllocation StreamCache::Take(uint32_t chunkIndex, uint64_t size) {
  Chunk& chunk = chunks_[chunkIndex];
  for (auto range = chunk.freeRanges.begin(); range != chunk.freeRanges.end(); ++range) {
    if (range->second < size) continue;
    const uint64_t offset = range->first;
    const uint64_t length = range->second;
    chunk.freeRanges.erase(range);
    if (length > size) chunk.freeRanges.emplace(offset + size, length - size);
    StreamCacheAllocation allocation;
    allocation.buffer = chunk.buffer.get();
    allocation.cpu = chunk.cpu + offset;
    allocation.chunk = int32_t(chunkIndex);
    allocation.offset = offset;
    allocation.size = size;
    allocation.owner = this;
    return allocation;
  }
  return {};
}

StreamCacheAllocation StreamCache::StreamCacheAllocate(uint64_t size) {
  const uint64_t rounded = RoundToGranule(size);
  for (uint32_t i = 0; i < chunks_.size(); ++i) {
    if (chunks_[i].buffer == nullptr) continue;
    StreamCacheAllocation allocation = Take(i, rounded);
    if (!allocation.empty()) return allocation;
  }
  rhi::RenderDevice* device = host_ != nullptr ? host_->Device() : nullptr;
  if (device == nullptr) return {};
  rhi::RenderBufferDesc desc;
  // A stream larger than the standard chunk gets a chunk of its own size, so the Take at the end
  // finds room.
  desc.size = std::max(kStreamCacheChunkBytes, rounded);
  desc.heapType = rhi::RenderHeapType::UPLOAD;
  desc.flags = rhi::RenderBufferFlag::VERTEX | rhi::RenderBufferFlag::INDEX;
  std::unique_ptr<rhi::RenderBuffer> buffer = device->createBuffer(desc);
  if (buffer == nullptr) return {};
  auto* cpu = static_cast<uint8_t*>(buffer->map(0, nullptr));
  if (cpu == nullptr) return {};
  // Reuses the place of a released chunk first. Allocations refer to chunks by index, so places
  // are emptied but not removed from the vector.
  uint32_t index = 0;
  while (index < chunks_.size() && chunks_[index].buffer != nullptr) ++index;
  if (index == chunks_.size()) chunks_.emplace_back();
  buffer->setName("pavik stream cache #" + std::to_string(index));
  Chunk& chunk = chunks_[index];
  chunk.buffer = std::move(buffer);
  chunk.cpu = cpu;
  chunk.size = desc.size;
  chunk.freeRanges.clear();
  chunk.freeRanges.emplace(0, desc.size);
  return Take(index, rounded);
}

// The range is only queued, as recorded GPU work may still read it. It can be allocated again
// after ReleaseStreamCacheFrame runs for this slot.
void StreamCache::Free(const StreamCacheAllocation& allocation) {
  if (allocation.empty()) return;
  const uint32_t slot = host_ != nullptr ? host_->CurrentFrameSlot() : 0;
  freeLists_[slot % freeLists_.size()].push_back(allocation);
}

// Call this only once the GPU has finished the frame that last used `slot`, since the ranges can
// be overwritten from then on.
void StreamCache::ReleaseStreamCacheFrame(uint32_t slot) {
  std::vector<StreamCacheAllocation>& list = freeLists_[slot % freeLists_.size()];
  for (const StreamCacheAllocation& allocation : list) {
    if (allocation.chunk < 0 || size_t(allocation.chunk) >= chunks_.size()) continue;
    Chunk& chunk = chunks_[size_t(allocation.chunk)];
    if (chunk.buffer == nullptr) continue;
    uint64_t start = allocation.offset;
    uint64_t length = allocation.size;
    auto after = chunk.freeRanges.lower_bound(start);
    // Joins the range with its free neighbours, so the list has no two adjacent ranges. With 0 to
    // 256 and 512 to 1024 free, releasing 256 to 512 leaves the single range 0 to 1024.
    if (after != chunk.freeRanges.begin()) {
      auto before = std::prev(after);
      if (before->first + before->second == start) {
        start = before->first;
        length += before->second;
        chunk.freeRanges.erase(before);
      }
    }
    // Compares with the allocation's own end, because `start` and `length` may already include the
    // range before it.
    if (after != chunk.freeRanges.end() && after->first == allocation.offset + allocation.size) {
      length += after->second;
      chunk.freeRanges.erase(after);
    }
    chunk.freeRanges.emplace(start, length);
    const bool whollyFree = chunk.freeRanges.size() == 1 && chunk.freeRanges.begin()->first == 0 &&
                            chunk.freeRanges.begin()->second == chunk.size;
    // Chunk 0 is kept even when wholly free, so a cache that empties and refills does not create
    // its first buffer anew.
    if (allocation.chunk != 0 && whollyFree) {
      if (host_ != nullptr) host_->ReleaseBufferAfterFrame(chunk.buffer);
      chunk.buffer.reset();
      chunk.cpu = nullptr;
      chunk.size = 0;
      chunk.freeRanges.clear();
    }
  }
  list.clear();
}

// Counts the converted bytes of the copies, without granule rounding or free chunk space;
// ChunkBytes gives the buffer sizes instead.
bool StreamCache::WithinBudget(uint64_t bytes) const {
  return totalBytes_ + bytes <= drune::pavik_gpu::StreamCacheBytes(kStreamCacheDefaultBudget);
}

StreamEntry& StreamCache::FindOrAddStreamEntry(const StreamKey& key) {
  const uint64_t hash = StreamKeyHash(key);
  // The shift leaves the top 12 bits, slots 0 to 4095. A slot keeps a pointer into entries_, so
  // the memo has to be cleared before entries are erased.
  LookupSlot& slot = lookupMemo_[(hash * kGolden) >> 52];
  if (slot.entry != nullptr && slot.hash == hash && slot.key == key) return *slot.entry;
  auto [it, added] = entries_.try_emplace(key);
  if (added) it->second.key = key;
  slot = {hash, &it->second, key};
  return it->second;
}

StreamEntry* StreamCache::FindStreamEntry(const StreamKey& key) {
  const uint64_t hash = StreamKeyHash(key);
  LookupSlot& slot = lookupMemo_[(hash * kGolden) >> 52];
  if (slot.entry != nullptr && slot.hash == hash && slot.key == key) return slot.entry;
  auto it = entries_.find(key);
  // A miss is not remembered, so the slot keeps the entry it had.
  if (it == entries_.end()) return nullptr;
  slot = {hash, &it->second, key};
  return &it->second;
}

// Subtracts the size before clearing it. The third drop marks the entry unstable, which stops
// NoteCandidate from making further copies; only a new entry, after this one was evicted as idle,
// starts the count over.
void StreamCache::DropStreamCopy(StreamEntry& entry) {
  RemoveCachedBytes(entry.copySize);
  entry.copy.StreamCacheFree();
  entry.copySize = 0;
  entry.stableCount = 0;
  entry.lastCheckedFrame = kNeverStamp;
  entry.rebuildCount++;
  if (entry.rebuildCount > 2) entry.unstable = true;
}

void StreamCache::KeepStreamCopy(StreamEntry& entry, const StreamCacheAllocation& copy, uint32_t size) {
  entry.copy = copy;
  entry.copySize = size;
  // The background check first falls due a full interval from now, while the unset epoch makes an
  // exact bind hash the bytes at its next use. The content hash was already set by NoteCandidate.
  entry.lastCheckedFrame = frame_;
  entry.lastHashedEpoch = kNeverStamp;
  AddCachedBytes(size);
}

// Streams with the same address and byte count share one hash within a kick epoch. Advancing the
// epoch retires all slots at once, so guest writes made between kicks are seen.
uint64_t StreamCache::ContentHashFromMemo(const void* source, uint64_t bytes, bool* fromMemo) {
  const uint64_t address = uint64_t(uintptr_t(source));
  const uint32_t x = uint32_t(bytes * 0x9E3779B1u) ^ uint32_t(address >> 4);
  HashSlot& slot = hashMemo_[((x >> 12) ^ x) & 0xFFF];
  if (slot.source == address && slot.bytes == bytes && slot.epoch == kickEpoch_) {
    if (fromMemo != nullptr) *fromMemo = true;
    return slot.hash;
  }
  slot = {address, bytes, kickEpoch_, XXH3_64bits(source, size_t(bytes))};
  if (fromMemo != nullptr) *fromMemo = false;
  return slot.hash;
}

void StreamCache::CollectVerifierResults() {
  streamVerifier_.Collect([this](const StreamCheckJob& job) {
    StreamEntry* entry = FindStreamEntry(KeyOf(job));
    // The entry is looked up anew because it may have been evicted since the check was queued. A
    // different hash means the result belongs to earlier contents, so the present copy stays.
    if (entry == nullptr || entry->copy.empty() || entry->contentHash != job.hash) return;
    DropStreamCopy(*entry);
    drune::pavik_gpu::AddStaleFoundLate(1);
  });
}

void StreamCache::AdvanceFrame() {
  streamVerifier_.HandOver();
  CollectVerifierResults();
  indexVerifier_.HandOver();
  indexVerifier_.Collect([this](const IndexCheckJob& job) {
    if (indexUpkeep_ != nullptr && indexUpkeep_->DropChangedIndexRange(job)) drune::pavik_gpu::AddStaleFoundLate(1);
  });

  frame_++;
  if (frame_ % kEvictionPeriod != 0) return;
  // Must come before the erasing below, or the slots would point to destroyed entries.
  std::fill(lookupMemo_.begin(), lookupMemo_.end(), LookupSlot{});
  if (indexUpkeep_ != nullptr) indexUpkeep_->ClearIndexRangeMemo();
  const uint64_t idleLimit = drune::pavik_gpu::StreamCacheIdleLimit(kStreamCacheDefaultIdleFrames);
  EraseIdleStreamEntries(idleLimit);
  if (indexUpkeep_ != nullptr) indexUpkeep_->EraseIdleIndexRanges(frame_, idleLimit);
}

void StreamCache::EraseIdleStreamEntries(uint64_t idleLimit) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    StreamEntry& entry = it->second;
    // With a limit of 100, an entry last used at frame 130 is idle from frame 230 and goes at the
    // next multiple of 60, frame 240.
    const bool idle = entry.lastUsedFrame == kNeverStamp || frame_ - entry.lastUsedFrame >= idleLimit;
    if (!idle) {
      ++it;
      continue;
    }
    // Erased as the eviction step gives it, the copy would only be freed
    // and its bytes would stay in the byte total, which would then fill up
    // over a long run until no stream got a copy any more. They leave the
    // total with the copy, as a dropped copy's and an index range's do.
    if (!entry.copy.empty()) {
      RemoveCachedBytes(entry.copySize);
      entry.copy.StreamCacheFree();
    }
    it = entries_.erase(it);
  }
}

uint64_t StreamCache::ChunkBytes() const {
  uint64_t bytes = 0;
  // Released chunks have size 0 and add nothing.
  for (const Chunk& chunk : chunks_) bytes += chunk.size;
  return bytes;
}

uint64_t StreamCache::CachedStreamCount() const {
  uint64_t count = 0;
  for (const auto& [key, entry] : entries_) count += entry.copy.empty() ? 0 : 1;
  return count;
}

}  // namespace pavik::gpu
