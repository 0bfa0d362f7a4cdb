#pragma once
// The stream cache: host copies of guest vertex streams (and of the index
// ranges of the geometry preparation) that stayed unchanged, kept in large
// host-visible buffers carved into ranges, so that later draws bind them
// instead of converting and uploading the guest data again. Also the kick
// epoch, by which cached copies know that guest memory may have changed,
// the content-hash memo of the exact checks and the two content verifiers
// with the per-frame step that applies their answers and evicts idle
// entries. Render thread only, under the Video's device mutex (the
// verifiers' workers only read guest bytes through their jobs).

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/render/draw/content_verifier.h"

namespace pavik::gpu {

class StreamCache;

// A stamp that was never set.
inline constexpr uint64_t kNeverStamp = ~uint64_t{0};
// The byte budget of all copies and the idle limit in frames, without the
// memory policy's own values.
inline constexpr uint64_t kStreamCacheDefaultBudget = 0x30000000ull;
inline constexpr uint64_t kStreamCacheDefaultIdleFrames = 3600;
// A new buffer chunk holds at least this many bytes.
inline constexpr uint64_t kStreamCacheChunkBytes = 64ull << 20;
// Copies are carved in multiples of this many bytes.
inline constexpr uint64_t kStreamCacheGranule = 256;
// A copy is checked by the content verifier at most this often (frames).
inline constexpr uint64_t kStreamCheckInterval = 4;

// What the cache needs of the renderer's device: the device its chunks are
// made on, the frame slot whose retirement makes a free take effect, and the
// deferred release of a chunk that became entirely free.
class StreamCacheHost {
 public:
  virtual ~StreamCacheHost() = default;
  virtual rhi::RenderDevice* Device() = 0;
  virtual uint32_t CurrentFrameSlot() = 0;
  virtual void ReleaseBufferAfterFrame(std::unique_ptr<rhi::RenderBuffer>& buffer) = 0;
};

// A range of a chunk. An empty allocation has a null buffer.
struct StreamCacheAllocation {
  rhi::RenderBuffer* buffer = nullptr;
  uint8_t* cpu = nullptr;
  int32_t chunk = -1;
  uint64_t offset = 0;
  uint64_t size = 0;
  StreamCache* owner = nullptr;

  bool empty() const { return buffer == nullptr; }
  // Gives the range back when the current frame slot retires; nothing for
  // an empty allocation. The allocation is empty afterwards.
  void StreamCacheFree();
};

// The identity of a cached vertex stream.
struct StreamKey {
  uint64_t source = 0;      // host pointer of the first guest element the draw uses
  uint64_t layoutHash = 0;  // the declaration's host layout hash
  uint32_t streamIndex = 0;
  uint32_t stride = 0;      // guest stride in bytes
  uint32_t count = 0;       // elements
  uint32_t endian = 0;      // the fetch constant's endian mode

  bool operator==(const StreamKey& other) const {
    return source == other.source && layoutHash == other.layoutHash && streamIndex == other.streamIndex &&
           stride == other.stride && count == other.count && endian == other.endian;
  }
  uint64_t GuestBytes() const { return uint64_t(stride) * count; }
};

// The key's memo hash.
uint64_t StreamKeyHash(const StreamKey& key);

struct StreamKeyHasher {
  size_t operator()(const StreamKey& key) const { return size_t(StreamKeyHash(key)); }
};

struct StreamEntry {
  StreamKey key;
  uint64_t contentHash = 0;   // XXH3-64 of the guest bytes last hashed
  uint32_t stableCount = 0;   // kicks in a row the hash came out equal
  uint32_t rebuildCount = 0;  // copies dropped because the guest data changed
  bool unstable = false;      // never copied again
  StreamCacheAllocation copy;
  uint32_t copySize = 0;
  uint64_t lastUsedFrame = kNeverStamp;
  uint64_t lastCheckedFrame = kNeverStamp;
  uint64_t lastHashedEpoch = kNeverStamp;
  uint64_t lastHashedFrame = kNeverStamp;
};

// What the per-frame step asks of the index-range cache of the geometry
// preparation, whose copies share this cache's storage and byte total.
class IndexRangeUpkeep {
 public:
  virtual ~IndexRangeUpkeep() = default;
  // Empties the index-range lookup memo.
  virtual void ClearIndexRangeMemo() = 0;
  // Erases every entry last used `idleLimit` or more frames before `frame`,
  // freeing its copy and taking the copy's size off the byte total.
  virtual void EraseIdleIndexRanges(uint64_t frame, uint64_t idleLimit) = 0;
  // The index verifier found the job's bytes changed: when the entry of the
  // job's key still holds a copy and its content hash is the job's, drop the
  // copy; true when a copy was dropped.
  virtual bool DropChangedIndexRange(const IndexCheckJob& job) = 0;
};

class StreamCache {
 public:
  struct Chunk {
    std::unique_ptr<rhi::RenderBuffer> buffer;
    uint8_t* cpu = nullptr;
    uint64_t size = 0;
    std::map<uint64_t, uint64_t> freeRanges;  // offset -> length
  };

  explicit StreamCache(StreamCacheHost* host) : host_(host) {}
  StreamCache(const StreamCache&) = delete;
  StreamCache& operator=(const StreamCache&) = delete;
  ~StreamCache();

  // --- storage --------------------------------------------------------------

  // `size` rounded up to 256 bytes from the first chunk and free range that
  // fits; a new chunk when none has room. Empty when no chunk can be made.
  StreamCacheAllocation StreamCacheAllocate(uint64_t size);
  // The frees of `slot`'s frame take effect: ranges merge with their
  // neighbours and a chunk other than chunk 0 that became entirely free is
  // released after the frame.
  void ReleaseStreamCacheFrame(uint32_t slot);
  // Appends the allocation to the current frame slot's free list.
  void Free(const StreamCacheAllocation& allocation);

  // --- the byte budget --------------------------------------------------------

  uint64_t TotalBytes() const { return totalBytes_; }
  void AddCachedBytes(uint64_t bytes) { totalBytes_ += bytes; }
  void RemoveCachedBytes(uint64_t bytes) { totalBytes_ -= bytes < totalBytes_ ? bytes : totalBytes_; }
  // Whether a copy of `bytes` more keeps the total within the budget.
  bool WithinBudget(uint64_t bytes) const;

  // --- stream entries -------------------------------------------------------

  StreamEntry& FindOrAddStreamEntry(const StreamKey& key);
  StreamEntry* FindStreamEntry(const StreamKey& key);
  // The guest data under the entry's copy changed: the copy goes (its size
  // leaves the total), the entry starts counting again and becomes unstable
  // after its third rebuild.
  void DropStreamCopy(StreamEntry& entry);
  // Records a new copy of `size` bytes in the entry and the total.
  void KeepStreamCopy(StreamEntry& entry, const StreamCacheAllocation& copy, uint32_t size);

  // --- epochs, frames and the content-hash memo -----------------------------

  uint64_t CardsEpoch() const { return kickEpoch_; }
  void AdvanceKickEpoch() { kickEpoch_++; }
  uint64_t Frame() const { return frame_; }
  // XXH3-64 of `bytes` at `source`, answered by the memo when the same range
  // was hashed in this kick epoch; `fromMemo` tells which.
  uint64_t ContentHashFromMemo(const void* source, uint64_t bytes, bool* fromMemo = nullptr);

  // --- content verifiers and the per-frame step -----------------------------

  void QueueStreamCheck(const StreamCheckJob& job) { streamVerifier_.pending.push_back(job); }
  void QueueIndexCheck(const IndexCheckJob& job) { indexVerifier_.pending.push_back(job); }
  void SetIndexRangeUpkeep(IndexRangeUpkeep* upkeep) { indexUpkeep_ = upkeep; }
  // The verifier hand-over and collection, the frame counter, and at every
  // sixtieth frame the memo reset and the eviction of idle entries.
  void AdvanceFrame();

  // --- for the memory report --------------------------------------------------

  uint64_t ChunkBytes() const;
  uint64_t CachedStreamCount() const;
  const std::vector<Chunk>& chunks() const { return chunks_; }
  size_t EntryCount() const { return entries_.size(); }

 private:
  struct LookupSlot {
    uint64_t hash = 0;
    StreamEntry* entry = nullptr;
    StreamKey key;
  };
  struct HashSlot {
    uint64_t source = 0;
    uint64_t bytes = 0;
    uint64_t epoch = kNeverStamp;
    uint64_t hash = 0;
  };

  StreamCacheAllocation Take(uint32_t chunkIndex, uint64_t size);
  void CollectVerifierResults();
  void EraseIdleStreamEntries(uint64_t idleLimit);

  StreamCacheHost* host_;
  std::vector<Chunk> chunks_;
  std::array<std::vector<StreamCacheAllocation>, 2> freeLists_;
  uint64_t totalBytes_ = 0;
  std::unordered_map<StreamKey, StreamEntry, StreamKeyHasher> entries_;
  std::vector<LookupSlot> lookupMemo_ = std::vector<LookupSlot>(4096);
  std::vector<HashSlot> hashMemo_ = std::vector<HashSlot>(4096);
  uint64_t frame_ = 0;
  uint64_t kickEpoch_ = 0;
  // Two readings of where the verifiers live: the draw unit's account makes
  // the stream cache, its verifier, the index cache and its verifier as
  // globals at static initialisation, in that order; the renderer's account
  // builds the Video on first use and destroys it, its device included, at
  // exit. Caches made before the Video would outlive it and free their
  // buffers after the device is gone. So the caches are made at first use,
  // after the Video, and each verifier is a member of the process's stream
  // cache: at exit the index verifier stops first, then the stream verifier,
  // both before the stream cache's entries go; their workers read only
  // guest bytes, never a cache.
  ContentVerifier<StreamCheckJob> streamVerifier_;
  ContentVerifier<IndexCheckJob> indexVerifier_;
  IndexRangeUpkeep* indexUpkeep_ = nullptr;
};

// The process's stream cache, on the renderer's Video.
StreamCache& ProcessStreamCache();

// The frees of `slot`'s frame take effect (the Video's retirement of the slot).
void ReleaseStreamCacheFrame(uint32_t slot);
// The kick epoch of the process's cache.
uint64_t CardsEpoch();
// The stream cache's part of the swap's frame hand-over: the frame trace
// and the tuning snapshot, the draw targets' count of draws since their
// last change set to 0, then the process cache's AdvanceFrame.
void StreamCacheFrameStep();

}  // namespace pavik::gpu
