/*
 * Exercises the upload ring on a fake device, so that chunks can be inspected and their creation
 * made to fail. Allocations are cut from the current chunk and move on to a later or new one when
 * it is full. TrimIdleChunks ends a frame: it starts the ring over at the first chunk and, once
 * per period, releases chunks that were not needed. The tests rely on that order of allocations
 * followed by a trim.
 */
#include <gtest/gtest.h>

#include "fake_render_device.h"
#include "src/pavik_engine/gpu/render/upload_ring/upload_ring.h"
#include "xrt/base/cvar.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

using testing_support::FakeBuffer;
using testing_support::FakeDescriptorSet;
using testing_support::FakeRenderDevice;

// 33,554,432 bytes, as the createBuffer message in the failure test spells out.
constexpr uint64_t kChunk = kUploadChunkBytes;

// Tests start from a ring that already owns one empty chunk. The device is declared before the
// ring, so it is destroyed after it and outlives the buffers the ring holds.
class UploadRingTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ring_.Init(&device_, "upload ring 1", true)); }
  FakeRenderDevice device_;
  UploadRing ring_;
};

TEST_F(UploadRingTest, FirstChunkIsNamedAndCarriesBothConstantSets) {
  ASSERT_EQ(ring_.chunks().size(), 1u);
  const UploadRing::Chunk& chunk = ring_.chunks()[0];
  EXPECT_EQ(chunk.size, kChunk);
  // The casts hold because the fake device made these objects; they open up the recorded names and
  // descriptors.
  const auto& buffer = static_cast<const FakeBuffer&>(*chunk.buffer);
  EXPECT_EQ(buffer.name(), "upload ring 1 #0");
  EXPECT_EQ(buffer.desc().heapType, rhi::RenderHeapType::UPLOAD);
  EXPECT_EQ(buffer.desc().flags, 0x40Bu);
  const auto& set4112 = static_cast<const FakeDescriptorSet&>(*chunk.constantSet4112);
  EXPECT_EQ(set4112.bufferSize_, 4112u);
  EXPECT_EQ(set4112.buffer_, chunk.buffer.get());
  EXPECT_EQ(set4112.ranges_[0].type, rhi::RenderDescriptorRangeType::DYNAMIC_CONSTANT_BUFFER);
  EXPECT_EQ(static_cast<const FakeDescriptorSet&>(*chunk.constantSet1360).bufferSize_, 1360u);
}

// A request for zero bytes must not move the offset, and a ring that was never initialised answers
// with an empty allocation.
TEST_F(UploadRingTest, EmptyRequestsAndEmptyRingsGiveEmptyResults) {
  const UploadAllocation none = ring_.Allocate(0, 16);
  EXPECT_EQ(none.cpu, nullptr);
  EXPECT_EQ(none.buffer, nullptr);
  EXPECT_EQ(ring_.offset(), 0u);
  UploadRing empty;
  EXPECT_EQ(empty.Allocate(64, 16).cpu, nullptr);
}

TEST_F(UploadRingTest, AlignmentIsAtLeast16) {
  EXPECT_EQ(ring_.Allocate(10, 4).offset, 0u);
  const UploadAllocation second = ring_.Allocate(10, 4);
  EXPECT_EQ(second.offset, 16u);
  EXPECT_EQ(second.size, 10u);
  EXPECT_EQ(second.cpu, ring_.chunks()[0].cpu + 16);
  EXPECT_EQ(second.gpuAddress, ring_.chunks()[0].gpuAddress + 16);
  // The two earlier allocations end at byte 26, and the next multiple of 512 is 512. The requested
  // alignment wins whenever it is above 16.
  EXPECT_EQ(ring_.Allocate(1, 512).offset, 512u);
}

TEST_F(UploadRingTest, OversizedRequestGetsAChunkOfItsOwn) {
  const UploadAllocation big = ring_.Allocate(40ull << 20, 16);
  ASSERT_NE(big.cpu, nullptr);
  ASSERT_EQ(ring_.chunks().size(), 2u);
  EXPECT_EQ(ring_.chunks()[1].size, 41943040u);
  EXPECT_EQ(big.offset, 0u);
  EXPECT_EQ(big.chunkSize, 41943040u);
  // Chunk 0 is still empty at this point, but the ring only moves forward within a frame, so a
  // full chunk 1 leads to a new chunk 2 and not back to chunk 0.
  ring_.Allocate(16, 16);
  EXPECT_EQ(ring_.chunks().size(), 3u) << "the full chunk is passed over";
  EXPECT_EQ(ring_.chunks()[2].size, kChunk);
  ring_.TrimIdleChunks();
  // After the trim the ring is back at chunk 0, and this request fills it exactly. One byte more
  // than a normal chunk then fits only the 40 MiB chunk, which is next in line.
  EXPECT_EQ(ring_.Allocate(kChunk, 16).offset, 0u);
  EXPECT_EQ(ring_.current(), 0u);
  EXPECT_EQ(ring_.Allocate(kChunk + 1, 16).buffer, ring_.chunks()[1].buffer.get()) << "later frames reuse it";
}

TEST_F(UploadRingTest, FullChunkMovesOnToTheNextReusingExistingOnes) {
  // The 100 bytes left are too few for 200, and an allocation is not split: it starts at offset 0
  // of the next chunk.
  ring_.Allocate(kChunk - 100, 16);
  const UploadAllocation next = ring_.Allocate(200, 16);
  EXPECT_EQ(next.offset, 0u);
  EXPECT_EQ(ring_.chunks().size(), 2u);
  ring_.TrimIdleChunks();
  ring_.Allocate(kChunk - 100, 16);
  EXPECT_EQ(ring_.Allocate(200, 16).buffer, ring_.chunks()[1].buffer.get());
  EXPECT_EQ(ring_.chunks().size(), 2u);
}

TEST_F(UploadRingTest, AllocateAlignedReservesWithoutConsuming) {
  // 4,000 bytes left after alignment: the reserve does not fit.
  ring_.Allocate(kChunk - 4000 - 256, 256);
  // The 100 bytes alone would still fit in the first chunk. It is the reserve of 4,112 bytes from
  // the aligned offset that sends the ring on.
  EXPECT_EQ(ring_.AllocateAligned(100, 4112, 256).offset, 0u);
  EXPECT_EQ(ring_.current(), 1u);

  UploadRing other;
  ASSERT_TRUE(other.Init(&device_, "upload ring 0", true));
  // The next multiple of 256 leaves 4,864 bytes, enough for the reserve. The offset then advances
  // by the 100 bytes asked for, not by 4,112.
  other.Allocate(kChunk - 5000, 256);
  const UploadAllocation fits = other.AllocateAligned(100, 4112, 256);
  EXPECT_EQ(other.current(), 0u);
  EXPECT_EQ(fits.size, 100u);
  EXPECT_EQ(other.offset(), fits.offset + 100);
}

TEST_F(UploadRingTest, UploadCopiesWhenThereIsASource) {
  const uint8_t bytes[5] = {1, 2, 3, 4, 5};
  const UploadAllocation copied = ring_.Upload(bytes, 5, 256);
  EXPECT_EQ(0, std::memcmp(copied.cpu, bytes, 5));
  // Without a source the space is still handed out, for the caller to fill. It starts at 256
  // because the first 5 bytes are rounded up to the alignment.
  const UploadAllocation plain = ring_.Upload(nullptr, 5, 256);
  EXPECT_NE(plain.cpu, nullptr);
  EXPECT_EQ(plain.offset, 256u);
}

TEST_F(UploadRingTest, TrimReleasesChunksIdleForAWholePeriod) {
  ring_.Allocate(kChunk, 16);
  ring_.Allocate(kChunk, 16);
  ring_.Allocate(kChunk, 16);
  ASSERT_EQ(ring_.chunks().size(), 3u);
  ring_.TrimIdleChunks();  // the heavy frame, reset 1 of the period
  for (int reset = 2; reset < 300; ++reset) {
    ring_.Allocate(64, 16);
    ring_.TrimIdleChunks();
  }
  EXPECT_EQ(ring_.chunks().size(), 3u);
  ring_.TrimIdleChunks();  // reset 300: the heavy frame lies in this period
  EXPECT_EQ(ring_.chunks().size(), 3u);
  // A second period without any heavy frame has to pass in full. Chunks survive its first 299
  // resets and go at the 300th, down to the one chunk that stays.
  for (int reset = 1; reset < 300; ++reset) ring_.TrimIdleChunks();
  EXPECT_EQ(ring_.chunks().size(), 3u);
  ring_.TrimIdleChunks();
  EXPECT_EQ(ring_.chunks().size(), 1u);
  EXPECT_EQ(ring_.Size(), kChunk);

  // With the memory policy the period is half the upload trim frames: 5 of 10.
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_memory_policy", "true"));
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_upload_trim_frames", "10"));
  ring_.Allocate(kChunk, 16);
  ring_.Allocate(kChunk, 16);
  ring_.Allocate(kChunk, 16);
  ASSERT_EQ(ring_.chunks().size(), 3u);
  // The first five resets close the period that contains the three full chunks, so nothing is
  // released. Only the next five form an idle period.
  for (int reset = 0; reset < 5; ++reset) ring_.TrimIdleChunks();
  EXPECT_EQ(ring_.chunks().size(), 3u);
  for (int reset = 0; reset < 5; ++reset) ring_.TrimIdleChunks();
  EXPECT_EQ(ring_.chunks().size(), 1u);
  // The flags are set by name and not on the ring, so they would outlast this test. The 300-reset
  // part above needs the policy to be off.
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_upload_trim_frames", "900"));
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_memory_policy", "false"));
}

// One step of making a chunk fails at a time: the buffer, the mapping, the descriptor sets.
// Whichever it is, Init returns false and the ring keeps no half-made chunk.
TEST(UploadRingFailureTest, ChunksThatCannotBeMadeAreReported) {
  const struct {
    const char* name;
    bool failBuffers, failMaps, failSets;
    const char* message;
  } cases[] = {
      {"buffer", true, false, false, "Upload ring 'upload ring 0': createBuffer(33554432 bytes) failed"},
      {"map", false, true, false, "Upload ring 'upload ring 0': map failed"},
      {"sets", false, false, true, "Upload ring 'upload ring 0': constant descriptor sets failed"},
  };
  for (const auto& c : cases) {
    xrt::testkit::LogRecorder log;
    FakeRenderDevice device;
    device.failBuffers = c.failBuffers;
    device.failMaps = c.failMaps;
    device.failDescriptorSets = c.failSets;
    UploadRing ring;
    EXPECT_FALSE(ring.Init(&device, "upload ring 0", true)) << c.name;
    EXPECT_TRUE(ring.chunks().empty()) << c.name;
    EXPECT_TRUE(log.Contains(c.message)) << c.name;
  }
}

TEST(UploadRingFailureTest, FailedGrowthGivesAnEmptyAllocation) {
  FakeRenderDevice device;
  UploadRing ring;
  ASSERT_TRUE(ring.Init(&device, "upload ring 0", false));
  EXPECT_EQ(ring.chunks()[0].constantSet4112, nullptr) << "no constant sets on Direct3D 12";
  // Failure is switched on only after Init, so the first chunk exists. The oversized request needs
  // a new buffer and comes back empty, while 64 bytes still fit in the chunk at hand.
  device.failBuffers = true;
  EXPECT_EQ(ring.Allocate(kChunk + 1, 16).cpu, nullptr);
  EXPECT_NE(ring.Allocate(64, 16).cpu, nullptr) << "the ring carries on with what it has";
}

}  // namespace
}  // namespace pavik::gpu
