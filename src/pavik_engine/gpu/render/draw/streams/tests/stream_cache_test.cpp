/*
 * Runs a stream cache on a fake host, so allocation, entry lookup, eviction, the byte budget and
 * content checks are tested without a GPU. Each test plays the renderer by hand: advancing frames
 * ages the entries, while retiring a frame slot gives freed memory back. The two are separate
 * steps, and a test that frees memory needs the second before the range can be used again. Content
 * checks are answered by a worker thread, so those tests also wait in real time.
 */
#include <gtest/gtest.h>

#include <xxhash.h>

#include <chrono>
#include <thread>
#include <vector>

#include "src/pavik_engine/gpu/render/draw/streams/stream_cache.h"
#include "src/pavik_engine/gpu/render/draw/streams/tests/stream_fixture.h"

namespace pavik::gpu {
namespace {

using testing_support::FakeStreamHost;
using testing_support::RunFrames;

constexpr uint64_t kMiB = 1ull << 20;

class StreamCacheTest : public ::testing::Test {
 protected:
  FakeStreamHost host;
  // Declared after the host it points to, so the cache is destroyed first and its pointer stays
  // valid to the end.
  StreamCache cache{&host};
};

TEST_F(StreamCacheTest, AllocationsAreRoundedAndChunksSizedToTheRequest) {
  // Sizes go up to a multiple of 256, so 257 takes 512. A request of 0 still makes a chunk and
  // gives a non-empty allocation of size 0. A request above 64 MiB gets a chunk of its own size.
  const struct {
    uint64_t request;
    uint64_t size;
    uint64_t chunkSize;
  } cases[] = {
      {0, 0, 64 * kMiB},
      {1, 256, 64 * kMiB},
      {256, 256, 64 * kMiB},
      {257, 512, 64 * kMiB},
      {65 * kMiB, 65 * kMiB, 65 * kMiB},
  };
  for (const auto& c : cases) {
    StreamCache fresh(&host);
    StreamCacheAllocation allocation = fresh.StreamCacheAllocate(c.request);
    ASSERT_FALSE(allocation.empty()) << c.request;
    EXPECT_EQ(allocation.size, c.size) << c.request;
    EXPECT_EQ(allocation.offset, 0u) << c.request;
    ASSERT_EQ(fresh.chunks().size(), 1u);
    EXPECT_EQ(fresh.chunks()[0].size, c.chunkSize) << c.request;
    EXPECT_EQ(host.device.buffers.back()->name(), "pavik stream cache #0");
  }
}

TEST_F(StreamCacheTest, TakesTheFirstFittingRangeAndMergesFreedNeighbours) {
  StreamCacheAllocation a = cache.StreamCacheAllocate(256);
  StreamCacheAllocation b = cache.StreamCacheAllocate(512);
  StreamCacheAllocation c = cache.StreamCacheAllocate(256);
  EXPECT_EQ(b.offset, 256u);
  EXPECT_EQ(c.offset, 768u);
  // The middle range is freed last, with a freed neighbour on each side: 0 to 256, 256 to 768 and
  // 768 to 1024 must become one range of 1024 bytes.
  a.StreamCacheFree();
  c.StreamCacheFree();
  b.StreamCacheFree();
  EXPECT_TRUE(a.empty());
  // Frees wait for the slot's retirement.
  EXPECT_EQ(cache.StreamCacheAllocate(256).offset, 1024u);
  cache.ReleaseStreamCacheFrame(0);
  // The allocation at 1024 is still held, since discarding the returned value doesn't free it. It
  // splits the free space into 0 to 1024 and 1280 to the chunk's end.
  ASSERT_EQ(cache.chunks()[0].freeRanges.size(), 2u);
  EXPECT_EQ(cache.chunks()[0].freeRanges.begin()->first, 0u);
  EXPECT_EQ(cache.chunks()[0].freeRanges.begin()->second, 1024u);
  EXPECT_EQ(cache.StreamCacheAllocate(1024).offset, 0u);
}

TEST_F(StreamCacheTest, AFreeTakesEffectAtItsOwnSlotsRetirement) {
  // The free belongs to slot 1, so retiring slot 0 must leave bytes 0 to 256 taken.
  host.slot = 1;
  StreamCacheAllocation a = cache.StreamCacheAllocate(256);
  a.StreamCacheFree();
  cache.ReleaseStreamCacheFrame(0);
  EXPECT_EQ(cache.chunks()[0].freeRanges.begin()->first, 256u);
  cache.ReleaseStreamCacheFrame(1);
  EXPECT_EQ(cache.chunks()[0].freeRanges.begin()->first, 0u);
}

TEST_F(StreamCacheTest, AnEmptiedChunkOtherThanTheFirstIsReleased) {
  StreamCacheAllocation first = cache.StreamCacheAllocate(64 * kMiB);
  StreamCacheAllocation second = cache.StreamCacheAllocate(256);
  ASSERT_EQ(second.chunk, 1);
  first.StreamCacheFree();
  second.StreamCacheFree();
  cache.ReleaseStreamCacheFrame(0);
  // Both chunks are empty now, but the first keeps its buffer. The second hands its buffer to the
  // host and leaves a record with a null buffer, so code that walks the chunks must expect null.
  EXPECT_NE(cache.chunks()[0].buffer, nullptr);
  EXPECT_EQ(cache.chunks()[1].buffer, nullptr);
  EXPECT_EQ(host.released.size(), 1u);
  EXPECT_EQ(cache.ChunkBytes(), 64 * kMiB);
  // The empty record is taken again by the next new chunk.
  EXPECT_EQ(cache.StreamCacheAllocate(64 * kMiB).chunk, 0);
  StreamCacheAllocation more = cache.StreamCacheAllocate(256);
  EXPECT_EQ(more.chunk, 1);
  EXPECT_EQ(cache.chunks().size(), 2u);
  EXPECT_EQ(host.device.buffers.back()->name(), "pavik stream cache #1");
}

TEST_F(StreamCacheTest, ADeviceThatGivesNoMemoryGivesEmptyAllocations) {
  host.device.failBuffers = true;
  EXPECT_TRUE(cache.StreamCacheAllocate(256).empty());
  host.device.failBuffers = false;
  host.device.failMaps = true;
  EXPECT_TRUE(cache.StreamCacheAllocate(256).empty());
  EXPECT_TRUE(cache.chunks().empty());
}

TEST_F(StreamCacheTest, KeysDifferingInAnyFieldAreDistinctEntries) {
  const StreamKey base{0x1000, 7, 1, 16, 10, 2};
  StreamEntry& entry = cache.FindOrAddStreamEntry(base);
  EXPECT_EQ(entry.lastUsedFrame, kNeverStamp);
  EXPECT_EQ(&cache.FindOrAddStreamEntry(base), &entry);
  // Each variant changes one field, so a field left out of the key comparison would return the
  // base entry. The lookup before each add also shows that finding doesn't insert.
  StreamKey variants[6] = {base, base, base, base, base, base};
  variants[0].source++;
  variants[1].layoutHash++;
  variants[2].streamIndex++;
  variants[3].stride += 4;
  variants[4].count++;
  variants[5].endian = 1;
  for (const StreamKey& key : variants) {
    EXPECT_EQ(cache.FindStreamEntry(key), nullptr);
    EXPECT_NE(&cache.FindOrAddStreamEntry(key), &entry);
  }
  EXPECT_EQ(cache.EntryCount(), 7u);
}

TEST_F(StreamCacheTest, TheSixtiethFrameErasesEntriesIdleForTheLimit) {
  RunFrames(cache, 3600);  // frame 3600
  StreamEntry& old = cache.FindOrAddStreamEntry({0x1000, 1, 0, 16, 1, 0});
  // The limit is inclusive: exactly 3600 idle frames are enough. The sweep at frame 3660 destroys
  // this entry, so the reference must not be read after it.
  old.lastUsedFrame = 60;
  StreamEntry& recent = cache.FindOrAddStreamEntry({0x2000, 1, 0, 16, 1, 0});
  recent.lastUsedFrame = 61;
  RunFrames(cache, 59);
  EXPECT_EQ(cache.EntryCount(), 2u);
  RunFrames(cache, 1);  // frame 3660: 3,600 and 3,599 frames since their use
  EXPECT_EQ(cache.EntryCount(), 1u);
  EXPECT_NE(cache.FindStreamEntry({0x2000, 1, 0, 16, 1, 0}), nullptr);
}

TEST_F(StreamCacheTest, AnEvictedCopyLeavesTheBudget) {
  StreamEntry& entry = cache.FindOrAddStreamEntry({0x1000, 1, 0, 16, 64, 0});
  entry.lastUsedFrame = 0;
  cache.KeepStreamCopy(entry, cache.StreamCacheAllocate(1024), 1024);
  cache.AddCachedBytes(4096);  // an index-range copy's share
  EXPECT_EQ(cache.TotalBytes(), 5120u);
  RunFrames(cache, 3600);
  EXPECT_EQ(cache.EntryCount(), 0u);
  EXPECT_EQ(cache.TotalBytes(), 4096u);
  // An evicted copy's range waits for slot retirement like any other free; only then is the chunk
  // whole again.
  cache.ReleaseStreamCacheFrame(0);
  EXPECT_EQ(cache.chunks()[0].freeRanges.begin()->second, 64 * kMiB);
}

TEST_F(StreamCacheTest, TheBudgetCountsEveryCopy) {
  EXPECT_TRUE(cache.WithinBudget(kStreamCacheDefaultBudget));
  cache.AddCachedBytes(kStreamCacheDefaultBudget - 256);
  EXPECT_TRUE(cache.WithinBudget(256));
  EXPECT_FALSE(cache.WithinBudget(257));
}

TEST_F(StreamCacheTest, ADroppedCopyLeavesTheTotalAndThreeRebuildsMakeTheEntryUnstable) {
  StreamEntry& entry = cache.FindOrAddStreamEntry({0x1000, 1, 0, 16, 64, 0});
  for (uint32_t rebuild = 1; rebuild <= 3; ++rebuild) {
    entry.stableCount = 2;
    cache.KeepStreamCopy(entry, cache.StreamCacheAllocate(1024), 1024);
    EXPECT_EQ(entry.lastCheckedFrame, cache.Frame());
    EXPECT_EQ(cache.TotalBytes(), 1024u);
    // A drop clears the copy and its check stamp but keeps the entry and its rebuild count, which
    // is how the third drop can mark it unstable.
    cache.DropStreamCopy(entry);
    EXPECT_TRUE(entry.copy.empty());
    EXPECT_EQ(cache.TotalBytes(), 0u);
    EXPECT_EQ(entry.stableCount, 0u);
    EXPECT_EQ(entry.lastCheckedFrame, kNeverStamp);
    EXPECT_EQ(entry.rebuildCount, rebuild);
    EXPECT_EQ(entry.unstable, rebuild == 3);
  }
}

TEST_F(StreamCacheTest, TheContentMemoAnswersOnlyWithinOneKickEpoch) {
  std::vector<uint8_t> bytes(64, 5);
  bool fromMemo = true;
  const uint64_t hash = cache.ContentHashFromMemo(bytes.data(), 64, &fromMemo);
  EXPECT_FALSE(fromMemo);
  EXPECT_EQ(hash, XXH3_64bits(bytes.data(), 64));
  // Changes the memory without a new epoch. The memo goes by address and length, so 64 bytes still
  // give the old hash, while 32 bytes at the same address are hashed anew.
  bytes[0] = 6;
  EXPECT_EQ(cache.ContentHashFromMemo(bytes.data(), 64, &fromMemo), hash);
  EXPECT_TRUE(fromMemo);
  EXPECT_NE(cache.ContentHashFromMemo(bytes.data(), 32, &fromMemo), hash);
  EXPECT_FALSE(fromMemo);
  cache.AdvanceKickEpoch();
  EXPECT_EQ(cache.ContentHashFromMemo(bytes.data(), 64, &fromMemo), XXH3_64bits(bytes.data(), 64));
  EXPECT_FALSE(fromMemo);
}

// The verifier's answers arrive at a later frame step; waits for the worker.
template <typename Done>
void StepUntil(StreamCache& cache, Done done) {
  // Gives up after 2000 steps without failing, so callers must check the result themselves. That
  // stays below the 3600 idle frames that would evict the entries being watched.
  for (int i = 0; i < 2000 && !done(); ++i) {
    cache.AdvanceFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST_F(StreamCacheTest, TheVerifierDropsCopiesWhoseBytesChanged) {
  std::vector<uint8_t> changed(64, 1);
  std::vector<uint8_t> unchanged(64, 2);
  auto cached = [&](std::vector<uint8_t>& bytes) -> StreamEntry& {
    StreamEntry& entry = cache.FindOrAddStreamEntry({uint64_t(uintptr_t(bytes.data())), 1, 0, 16, 4, 0});
    entry.lastUsedFrame = 0;
    entry.contentHash = XXH3_64bits(bytes.data(), 64);
    cache.KeepStreamCopy(entry, cache.StreamCacheAllocate(64), 64);
    const StreamKey& k = entry.key;
    cache.QueueStreamCheck({k.source, k.layoutHash, k.streamIndex, k.stride, k.count, k.endian, entry.contentHash});
    return entry;
  };
  StreamEntry& stale = cached(changed);
  StreamEntry& fresh = cached(unchanged);
  changed[3] = 9;
  StepUntil(cache, [&] { return stale.copy.empty(); });
  EXPECT_TRUE(stale.copy.empty());
  EXPECT_EQ(stale.rebuildCount, 1u);
  EXPECT_FALSE(fresh.copy.empty());
  EXPECT_EQ(cache.TotalBytes(), 64u);
}

TEST_F(StreamCacheTest, AnAnswerForACopyAlreadyDroppedIsIgnored) {
  std::vector<uint8_t> bytes(64, 1);
  StreamEntry& entry = cache.FindOrAddStreamEntry({uint64_t(uintptr_t(bytes.data())), 1, 0, 16, 4, 0});
  entry.lastUsedFrame = 0;
  entry.contentHash = XXH3_64bits(bytes.data(), 64);
  cache.KeepStreamCopy(entry, cache.StreamCacheAllocate(64), 64);
  const StreamKey k = entry.key;
  cache.QueueStreamCheck({k.source, k.layoutHash, k.streamIndex, k.stride, k.count, k.endian, entry.contentHash});
  bytes[0] = 2;
  // Dropped meanwhile (the exact rule), hashed again and copied anew.
  cache.DropStreamCopy(entry);
  // The new copy matches the changed bytes, but the queued job still carries the hash of the old
  // ones. The key is the same for both copies, so only the hash can show that the answer is out of
  // date.
  entry.contentHash = XXH3_64bits(bytes.data(), 64);
  cache.KeepStreamCopy(entry, cache.StreamCacheAllocate(64), 64);
  // An ignored answer leaves nothing to wait for, so the test gives the worker a fixed time and
  // then one more frame to collect. The one rebuild counted is the explicit drop above.
  RunFrames(cache, 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  RunFrames(cache, 1);
  EXPECT_FALSE(entry.copy.empty());
  EXPECT_EQ(entry.rebuildCount, 1u);
}

class RecordingUpkeep final : public IndexRangeUpkeep {
 public:
  void ClearIndexRangeMemo() override { memoClears++; }
  void EraseIdleIndexRanges(uint64_t frame, uint64_t idleLimit) override {
    erasedAt.push_back(frame);
    limit = idleLimit;
  }
  bool DropChangedIndexRange(const IndexCheckJob& job) override {
    dropped.push_back(job.index_count);
    return true;
  }
  int memoClears = 0;
  std::vector<uint64_t> erasedAt;
  uint64_t limit = 0;
  std::vector<uint32_t> dropped;
};

TEST_F(StreamCacheTest, TheFrameStepServesTheIndexRangeCache) {
  RecordingUpkeep upkeep;
  cache.SetIndexRangeUpkeep(&upkeep);
  std::vector<uint8_t> indices(20, 0);
  // Ten indices of 2 bytes each make the 20 bytes hashed here.
  cache.QueueIndexCheck({uint64_t(uintptr_t(indices.data())), 10, 4, 0, 0, XXH3_64bits(indices.data(), 20)});
  indices[0] = 1;
  StepUntil(cache, [&] { return !upkeep.dropped.empty(); });
  ASSERT_EQ(upkeep.dropped.size(), 1u);
  EXPECT_EQ(upkeep.dropped[0], 10u);
  // Lands on a multiple of 60 wherever StepUntil stopped: from frame 47 it runs 73 frames to 120.
  // At least 61 frames pass, so a sweep is certain.
  RunFrames(cache, 120 - cache.Frame() % 60);
  EXPECT_EQ(upkeep.memoClears, int(cache.Frame() / 60));
  ASSERT_FALSE(upkeep.erasedAt.empty());
  EXPECT_EQ(upkeep.erasedAt.back() % 60, 0u);
  EXPECT_EQ(upkeep.limit, kStreamCacheDefaultIdleFrames);
  // The upkeep object is local and dies before the fixture's cache, so the cache must let go of it
  // first.
  cache.SetIndexRangeUpkeep(nullptr);
}

}  // namespace
}  // namespace pavik::gpu
