/*
 * Checks the path of a shader's exports to guest memory: stream constants in the device image are
 * gathered into stream records, pending ranges are looked up by slot, and readback buffers are
 * copied out when a slot retires. The tests share one fixture's image, fake device, log and Video,
 * and put ranges straight into a slot with AddPending instead of running draws. The last group
 * calls the wait step that precedes a draw and reads from the log and the pending lists whether it
 * waited. Sizes and offsets are in bytes, while the addresses in stream constants count 4-byte
 * words.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "constants_fixture.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_records.h"

namespace pavik::gpu {
namespace {

using testing_support::FakeBuffer;

class MemExportTest : public testing_support::ConstantsTest {
 protected:
  // Pixel constant c as a stream constant: base address in words, format,
  // element count.
  void SetStreamConstant(uint32_t c, uint32_t word0, uint32_t format, uint32_t count) {
    const uint32_t base = kConstantArea1 + 16 * c;
    SetWord(base, word0);
    SetWord(base + 4, 0);
    SetWord(base + 8, (format << 8) | 2);
    SetWord(base + 12, count);
    entry_.memExportStreamConstants[c / 32] |= 1u << (c % 32);
  }
  // Built anew for each call from the image's current address; the null chain means that the
  // constants come from this image alone.
  ConstantSource Source() { return MakeConstantSource(image_.data(), nullptr, ShaderStage::kPixel); }

  ShaderCacheEntry entry_{};
  MemExportStream streams_[kMaxMemExportStreams];
  uint32_t count_ = 0;
};

constexpr uint32_t kStreamMark = 0x40000000;

TEST_F(MemExportTest, StreamConstantsBecomeStreamsOrAreRefused) {
  struct Case {
    uint32_t word0;
    uint32_t format;
    uint32_t elements;
    bool exported;
    uint32_t size;
  };
  // Size is elements times element size, then cut: 16 elements of 4 bytes give 64. At 0x1FFFFFF0,
  // 100 elements would need 400 bytes, but only 16 remain before 0x20000000. In the last row
  // 0x7FFFFF elements of 16 bytes come to nearly 128 MB and are cut to 0x4000000.
  const Case cases[] = {
      {kStreamMark | (0x100000 / 4), 6, 16, true, 64},      // 32-bit elements
      {kStreamMark | (0x100000 / 4), 26, 16, true, 128},    // 64-bit
      {kStreamMark | (0x100000 / 4), 35, 16, true, 256},    // 128-bit
      {kStreamMark | (0x100000 / 4), 57, 16, false, 0},     // 96-bit
      {kStreamMark | (0x100000 / 4), 18, 16, false, 0},     // a 4x4 block format
      {0x80000000 | (0x100000 / 4), 6, 16, false, 0},       // no stream mark
      {kStreamMark | (0x100000 / 4), 6, 0, false, 0},       // no elements
      {kStreamMark | (0x1FFFFFF0 / 4), 6, 100, true, 16},   // cut at the end of the physical range
      {kStreamMark | (0x100000 / 4), 35, 0x7FFFFF, true, 0x4000000},  // cut to 64 MB
  };
  for (const Case& c : cases) {
    // The gather appends to the streams already counted, so each row needs the count back at zero
    // and a mask without earlier bits.
    entry_ = {};
    count_ = 0;
    log().Clear();
    SetStreamConstant(10, c.word0, c.format, c.elements);
    GatherMemExportStreams(&entry_, Source(), streams_, count_);
    // Stops the test on a wrong count, so that the field checks below never read a record left by
    // an earlier row.
    ASSERT_EQ(count_, c.exported ? 1u : 0u) << "format " << c.format;
    if (c.exported) {
      EXPECT_EQ(streams_[0].address, (c.word0 & 0x3FFFFFFF) * 4);
      EXPECT_EQ(streams_[0].size, c.size);
      EXPECT_EQ(streams_[0].format, c.format);
      EXPECT_EQ(streams_[0].endian, 2u);
    }
  }
}

TEST_F(MemExportTest, ARefusedStreamLogsItsConstant) {
  SetStreamConstant(12, kStreamMark | 0x1000, 57, 4);
  GatherMemExportStreams(&entry_, Source(), streams_, count_);
  EXPECT_EQ(count_, 0u);
  EXPECT_TRUE(log().Contains("Memexport stream in c12 not exported:"));
  EXPECT_TRUE(log().Contains("(format 57, 4 elements)"));
}

// The second entry names the same c1, so its range is found among the gathered streams and the
// count stays at 1. The six further constants name distinct ranges, seven in all, and the count
// must stop at the array's capacity or the gather would write past its end.
TEST_F(MemExportTest, TwoShadersNamingOneRangeGiveOneStreamAndAFifthIsDropped) {
  SetStreamConstant(1, kStreamMark | 0x1000, 6, 4);
  GatherMemExportStreams(&entry_, Source(), streams_, count_);
  ShaderCacheEntry second{};
  second.memExportStreamConstants[0] = 1u << 1;
  GatherMemExportStreams(&second, Source(), streams_, count_);
  EXPECT_EQ(count_, 1u);

  ShaderCacheEntry many{};
  for (uint32_t c = 2; c < 8; ++c) {
    SetStreamConstant(c, kStreamMark | (0x2000 * c), 6, 4);
    many.memExportStreamConstants[0] |= 1u << c;
  }
  GatherMemExportStreams(&many, Source(), streams_, count_);
  EXPECT_EQ(count_, kMaxMemExportStreams);
}

// Bit n of the result stands for slot n, and ranges are half open. Slot 0 holds 0x100000 to
// 0x100100 and slot 1 holds 0x100080 to 0x100180, so 0x100080 meets both and gives 3. Ranges that
// merely touch an end, such as 0x0FFF00 with size 0x100, give 0, as does an empty one.
TEST_F(MemExportTest, OverlapNamesTheSlotsWithPendingRanges) {
  AddPending(0, 0x100000, 0x100, 0);
  AddPending(1, 0x100080, 0x100, 0);
  struct Case {
    uint32_t address;
    uint32_t size;
    uint32_t mask;
  };
  const Case cases[] = {
      {0x100000, 0x80, 1}, {0x100080, 0x10, 3}, {0x100100, 0x80, 2}, {0x100180, 0x80, 0},
      {0x0FFF00, 0x100, 0}, {0x100000, 0, 0},
      {0xA0100000, 0x10, 1},  // a physical view's address
      {0xE00FF000, 0x10, 1},  // the upper view lies 4 KB further on
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PendingExportOverlap(c.address, c.size), c.mask) << std::hex << c.address;
  }
}

// Both slots hold the range, and slot 1 is added first so that insertion order can't explain the
// answer. The offset is the range's place in the buffer plus the distance into the range: 0x800 +
// 0x10 = 0x810. Slot starts at 9 to show that the call wrote it.
TEST_F(MemExportTest, ExportedRangesPreferTheCurrentSlot) {
  AddPending(1, 0x100000, 0x100, 0x400);
  AddPending(0, 0x100000, 0x100, 0x800);
  uint32_t slot = 9;
  uint64_t offset = 0;
  ASSERT_TRUE(ExportedRangeBufferOffset(0x100010, 0x10, slot, offset));
  EXPECT_EQ(slot, 0u);
  EXPECT_EQ(offset, 0x810u);
}

TEST_F(MemExportTest, ReadbacksReachGuestMemoryAndEmptyTheSlot) {
  rhi::RenderBufferDesc desc;
  desc.heapType = rhi::RenderHeapType::READBACK;
  DrawPathState::SlotBuffer& readback = video_.drawPath.readbackBuffers[0];
  ASSERT_TRUE(EnsureNamedBuffer(video_, readback.buffer, readback.capacity, 0x1000, desc, "readback"));
  auto* bytes = static_cast<uint8_t*>(readback.buffer->map(0, nullptr));
  // Distinct nonzero bytes from 1 to 0x40, placed at the offset the pending range names, so a copy
  // from the wrong offset shows.
  for (uint32_t i = 0; i < 0x40; ++i) bytes[0x200 + i] = static_cast<uint8_t>(i + 1);
  AddPending(0, 0x120000, 0x40, 0x200);
  AddPending(1, 0x130000, 0x40, 0);

  CopyMemExportReadbacks(video_, 0);
  EXPECT_EQ(std::memcmp(Physical(0x120000), bytes + 0x200, 0x40), 0);
  EXPECT_TRUE(PendingExportRanges(0).empty());
  EXPECT_EQ(MemExportFillLevel(0), 0u);
  EXPECT_EQ(PendingExportOverlap(0x120000, 0x40), 0u);
  EXPECT_EQ(PendingExportOverlap(0x130000, 0x40), 2u);

  CopyMemExportReadbacks(video_, 1);  // no readback buffer in slot 1
  EXPECT_EQ(PendingExportOverlap(0x130000, 0x40), 0u);
}

// A readback buffer that does not map leaves guest memory as it was; the
// ranges go all the same.
TEST_F(MemExportTest, AReadbackThatDoesNotMapLeavesGuestMemoryAndDropsTheRanges) {
  // Buffer creation still succeeds with this set, so the failure is met in the copy itself.
  fake_->failMaps = true;
  rhi::RenderBufferDesc desc;
  desc.heapType = rhi::RenderHeapType::READBACK;
  DrawPathState::SlotBuffer& readback = video_.drawPath.readbackBuffers[0];
  ASSERT_TRUE(EnsureNamedBuffer(video_, readback.buffer, readback.capacity, 0x1000, desc, "readback"));
  std::memset(Physical(0x140000), 0x5A, 0x40);
  AddPending(0, 0x140000, 0x40, 0);

  CopyMemExportReadbacks(video_, 0);
  EXPECT_EQ(Physical(0x140000)[0x3F], 0x5A);
  EXPECT_TRUE(PendingExportRanges(0).empty());
  EXPECT_EQ(PendingExportOverlap(0x140000, 0x40), 0u);
}

// Capacity starts at 0x400000 and doubles until the request fits; an equal request keeps the
// buffer. 0x1000001 is one byte above 16 MB and therefore gives 32 MB. After a failed creation the
// capacity is 0, so a later request can't mistake the old size for usable memory.
TEST_F(MemExportTest, NamedBuffersGrowByDoublingFrom4MB) {
  std::unique_ptr<rhi::RenderBuffer> buffer;
  uint64_t capacity = 0;
  rhi::RenderBufferDesc desc;
  ASSERT_TRUE(EnsureNamedBuffer(video_, buffer, capacity, 16, desc, "pavik memexport buffer"));
  EXPECT_EQ(capacity, 0x400000u);
  EXPECT_EQ(static_cast<FakeBuffer*>(buffer.get())->name(), "pavik memexport buffer");
  rhi::RenderBuffer* first = buffer.get();
  ASSERT_TRUE(EnsureNamedBuffer(video_, buffer, capacity, 0x400000, desc, "pavik memexport buffer"));
  EXPECT_EQ(buffer.get(), first);
  ASSERT_TRUE(EnsureNamedBuffer(video_, buffer, capacity, 0x1000001, desc, "pavik memexport buffer"));
  EXPECT_EQ(capacity, 0x2000000u);
  EXPECT_EQ(video_.releaseBuffers[0].size(), 1u);  // the old one, after the frame

  fake_->failBuffers = true;
  EXPECT_FALSE(EnsureNamedBuffer(video_, buffer, capacity, 0x4000000, desc, "pavik memexport buffer"));
  EXPECT_EQ(capacity, 0u);
}

class MemExportWaitTest : public MemExportTest {
 protected:
  // The record points at vsEntry_, so a test can still change the fetch slots after set-up and
  // Wait sees them. The hash is the one the expected log lines print.
  void SetUp() override {
    MemExportTest::SetUp();
    vertexShader_.hash = 0x1122334455667788;
    vertexShader_.entry = &vsEntry_;
  }
  void Wait() {
    WaitForMemExportResults(video_, image_.data(), call_, &vertexShader_, nullptr, nullptr, nullptr, streams_,
                            count_);
  }
  ShaderCacheEntry vsEntry_{};
  ShaderRecord vertexShader_;
};

TEST_F(MemExportWaitTest, AFetchHalfOutsideAPendingRangeWaitsForIt) {
  AddPending(1, 0x500000, 0x100, 0);
  vsEntry_.memoryFetchSlots = 1u << 3;
  // The fetch runs from 0x500080 to 0x500180 but the pending range ends at 0x500100, so its second
  // half lies outside.
  SetFetch(64 + 3, 0x500080, 0x100);
  Wait();
  EXPECT_TRUE(log().Contains(
      "Draw waits for memexport results (vertex fetch; VS 1122334455667788, PS 0000000000000000)"));
  EXPECT_TRUE(PendingExportRanges(1).empty());
  EXPECT_EQ(PendingExportOverlap(0x500000, 0x100), 0u);
}

TEST_F(MemExportWaitTest, AFetchInsideAPendingRangeDoesNotWait) {
  AddPending(1, 0x500000, 0x100, 0);
  vsEntry_.memoryFetchSlots = 1u << 3;
  // With 0x80 bytes the fetch ends exactly at 0x500100, still within the range, and the range
  // stays pending.
  SetFetch(64 + 3, 0x500080, 0x80);
  Wait();
  EXPECT_FALSE(log().Contains("Draw waits for memexport results"));
  EXPECT_EQ(PendingExportRanges(1).size(), 1u);
}

// Slot 0 already holds 0xF00 bytes, and 0x200 more make 0x1100, above the capacity of 0x1000. The
// new stream overlaps neither pending range, so capacity alone causes the wait, which empties slot
// 1 as well.
TEST_F(MemExportWaitTest, StreamsThatOverflowTheSlotWaitForBothSlots) {
  video_.drawPath.exportBuffers[0].capacity = 0x1000;
  video_.drawPath.readbackBuffers[0].capacity = 0x1000;
  AddPending(0, 0x600000, 0xF00, 0);
  AddPending(1, 0x700000, 0x100, 0);
  streams_[0] = {0x800000, 0x200, 6, 2, 0};
  count_ = 1;
  Wait();
  EXPECT_TRUE(log().Contains("(capacity; VS 1122334455667788, PS 0000000000000000, this frame's: GPU round trip)"));
  EXPECT_TRUE(PendingExportRanges(0).empty());
  EXPECT_TRUE(PendingExportRanges(1).empty());
}

// Every fetch slot is marked used and a stream is ready, yet with no pending range there is no
// result to wait for.
TEST_F(MemExportWaitTest, NothingPendingWaitsForNothing) {
  vsEntry_.memoryFetchSlots = ~0u;
  streams_[0] = {0x800000, 0x200, 6, 2, 0};
  count_ = 1;
  Wait();
  EXPECT_FALSE(log().Contains("Draw waits"));
}

}  // namespace
}  // namespace pavik::gpu
