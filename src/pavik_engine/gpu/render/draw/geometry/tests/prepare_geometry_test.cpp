// Primitive preparation on a headless Video: host index data in the frame's
// upload ring, guest index buffers in virtual and physical memory, and the
// index-range cache.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "guest_data.h"
#include "headless_video.h"
#include "statistics_lines.h"
#include "src/pavik_engine/gpu/render/draw/geometry/draw_geometry.h"
#include "src/pavik_engine/gpu/render/draw/geometry/geometry_words.h"
#include "src/pavik_engine/gpu/render/draw/geometry/index_range_cache.h"
#include "src/pavik_engine/gpu/render/draw/streams/stream_cache.h"

namespace pavik::gpu {
namespace {

// Builds draws against a zeroed device image and reads back the indices they would use. Prepare
// replaces `geometry_`, and HostIndices then reads from that last draw, so the two must be called
// in this order. A test that expects a draw from the index-range cache must also set `cached_`, as
// the cached copy is not looked up here.
class PrepareGeometryTest : public testing_support::HeadlessVideoTest {
 protected:
  // A device index buffer object over `data` (guest address) of `size` bytes.
  void UseIndexBuffer(uint32_t data, uint32_t size, bool wide, uint32_t endian) {
    const uint32_t object = Alloc(32);
    // The shift binds tighter than the OR: wide with endian mode 2 gives 0x80000000 | 0x40000000 =
    // 0xC0000000.
    Poke<uint32_t>(object, (wide ? 0x80000000u : 0u) | endian << 29);
    Poke<uint32_t>(object + 24, data);
    Poke<uint32_t>(object + 28, size);
    // The image holds big-endian words as the guest wrote them, and memcpy does not swap as Poke
    // does, so the object's address is swapped by hand.
    const uint32_t swapped = xrt::ByteSwap(object);
    std::memcpy(image_.data() + geometry_words::kIndexBuffer, &swapped, 4);
  }
  // Big-endian 16-bit indices in new guest memory, as the device's buffer.
  uint32_t Indices16(const std::vector<uint16_t>& indices, uint32_t size = 0) {
    // A nonzero `size` is stored in place of the real byte count, so a test can declare a buffer
    // shorter than its data. The 16 spare bytes keep memory allocated behind the last index.
    const uint32_t data = testing_support::AllocVirtualData(memory(), uint32_t(indices.size() * 2 + 16));
    for (size_t i = 0; i < indices.size(); ++i) Poke<uint16_t>(data + uint32_t(i) * 2, indices[i]);
    UseIndexBuffer(data, size != 0 ? size : uint32_t(indices.size() * 2), false, 1);
    return data;
  }
  bool Prepare(uint32_t type, uint32_t count, bool indexed, uint32_t startIndex = 0, uint32_t baseVertex = 0,
               uint32_t startVertex = 0) {
    DrawCall call;
    call.primitive_type = type;
    call.flag = indexed ? 1 : 0;
    call.first_word = startVertex;
    call.count_word = count;
    // One 64-bit word carries both values: the base vertex in the low half and the start index in
    // the high half. Widening `startIndex` first keeps the shift by 32 from losing it.
    call.wide_word = uint64_t{baseVertex} | uint64_t{startIndex} << 32;
    // Starting from a fresh geometry keeps fields of the previous draw from satisfying the checks
    // on this one.
    geometry_ = DrawGeometry{};
    return PrepareGeometry(image_.data(), call, geometry_);
  }
  // The host indices the geometry draws.
  std::vector<uint32_t> HostIndices() {
    std::vector<uint32_t> out;
    const uint8_t* cpu = nullptr;
    // The view names only a buffer and an offset, so the CPU address is found by matching the
    // buffer against the frame's upload chunks.
    for (const UploadRing::Chunk& chunk : video().UploadRingForFrame().chunks()) {
      if (chunk.buffer.get() == geometry_.indexView.buffer.ref) cpu = chunk.cpu;
    }
    if (cpu == nullptr && cached_ != nullptr && cached_->copy.buffer == geometry_.indexView.buffer.ref) {
      // `copy.cpu` points at the copy itself, `offset` bytes into its buffer. Going back to the
      // buffer's start lets the view's offset be added below in the same way as for an upload
      // chunk.
      cpu = cached_->copy.cpu - cached_->copy.offset;
    }
    // An unknown buffer gives an empty list, which fails a comparison with expected indices
    // instead of reading through null.
    if (cpu == nullptr) return out;
    cpu += geometry_.indexView.buffer.offset;
    const bool wide = geometry_.indexView.format == rhi::RenderFormat::R32_UINT;
    for (uint32_t i = 0; i < geometry_.indexCount; ++i) {
      // Zeroing first matters for 16-bit indices, as memcpy then fills only two of the four bytes.
      uint32_t v = 0;
      std::memcpy(&v, cpu + i * (wide ? 4 : 2), wide ? 4 : 2);
      out.push_back(v);
    }
    return out;
  }

  std::vector<uint8_t> image_ = std::vector<uint8_t>(kDeviceImageSize);
  DrawGeometry geometry_;
  IndexRangeEntry* cached_ = nullptr;
};

TEST_F(PrepareGeometryTest, NonIndexedDrawsAndTheTypesRewrittenAsIndexLists) {
  struct Case {
    const char* name;
    uint32_t type;
    uint32_t count;
    bool drawn;
    std::vector<uint32_t> indices;  // empty: drawn without indices
  } cases[] = {
      {"triangle list", 4, 6, true, {}},
      {"rectangle list", kPrimRectangleList, 3, true, {}},
      {"fan", kPrimTriangleFan, 5, true, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
      {"quad list of 7", kPrimQuadList, 7, true, {0, 1, 2, 0, 2, 3}},
      {"line loop keeps its closing segment", kPrimLineLoop, 4, true, {0, 1, 2, 3, 0}},
      {"fan of 2", kPrimTriangleFan, 2, false, {}},
      {"no vertices", 4, 0, false, {}},
      {"too many vertices", 4, 2097153, false, {}},
  };
  // The start vertex 40 must appear in `firstVertex` alone: the generated lists still count from
  // 0. The vertex range stays the draw's count, so a quad list of 7 reports 7 although its indices
  // reach only 3.
  for (const Case& c : cases) {
    ASSERT_EQ(Prepare(c.type, c.count, false, 0, 0, 40), c.drawn) << c.name;
    if (!c.drawn) continue;
    EXPECT_EQ(geometry_.firstVertex, 40u) << c.name;
    EXPECT_EQ(geometry_.vertexRange, c.count) << c.name;
    if (c.indices.empty()) {
      EXPECT_EQ(geometry_.indexed, 0) << c.name;
      EXPECT_EQ(geometry_.vertexCount, c.count) << c.name;
    } else {
      EXPECT_EQ(geometry_.indexed, 1) << c.name;
      EXPECT_EQ(geometry_.indexView.format, rhi::RenderFormat::R16_UINT) << c.name;
      EXPECT_EQ(HostIndices(), c.indices) << c.name;
    }
  }
}

TEST_F(PrepareGeometryTest, DeviceIndicesAreRebasedOnTheirMinimum) {
  Indices16({9, 5, 7, 6, 9});
  // Start 1 and count 3 select 5, 7, 6. Their minimum 5 moves into the first vertex, 100 + 5 =
  // 105, the range is 7 - 5 + 1 = 3, and the host gets 0, 2, 1. The 9s on either side must not
  // widen the range.
  ASSERT_TRUE(Prepare(4, 3, true, 1, 100));
  EXPECT_EQ(geometry_.firstVertex, 105u);
  EXPECT_EQ(geometry_.vertexRange, 3u);
  EXPECT_EQ(HostIndices(), (std::vector<uint32_t>{0, 2, 1}));
  ASSERT_TRUE(Prepare(kPrimLineLoop, 3, true, 1));
  EXPECT_EQ(HostIndices(), (std::vector<uint32_t>{0, 2, 1, 0})) << "the loop's closing index";
}

TEST_F(PrepareGeometryTest, HostIndexWidthFollowsTheRange) {
  struct Case {
    uint32_t maximum;
    rhi::RenderFormat format;
  } cases[] = {{65534, rhi::RenderFormat::R16_UINT}, {65535, rhi::RenderFormat::R32_UINT}};
  for (const Case& c : cases) {
    // Both rows draw the same count, type and format, so new memory for each gives the second
    // range an address, and with it a cache key, of its own.
    const uint32_t data = testing_support::AllocVirtualData(memory(), 8);
    Poke<uint32_t>(data, 0);
    Poke<uint32_t>(data + 4, c.maximum);
    UseIndexBuffer(data, 8, true, 2);
    ASSERT_TRUE(Prepare(2, 2, true));
    EXPECT_EQ(geometry_.indexView.format, c.format) << c.maximum;
    EXPECT_EQ(HostIndices(), (std::vector<uint32_t>{0, c.maximum})) << c.maximum;
  }
}

TEST_F(PrepareGeometryTest, IndexReadsStayInsideTheIndexBuffer) {
  // Four indices are stored but 6 bytes are declared, which is room for three. Start 1 with count
  // 3 would end at byte 8.
  Indices16({1, 2, 3, 4}, 6);
  EXPECT_TRUE(Prepare(4, 3, true));
  EXPECT_FALSE(Prepare(4, 3, true, 1)) << "the last index lies past the buffer's size";
  EXPECT_FALSE(Prepare(4, 4, true));

  // Physical data at the end of the 512 MB range whose size says more.
  const uint32_t page = 0x1FFFF;
  uint8_t* host = PhysicalPage(page);
  ASSERT_NE(host, nullptr);
  const uint16_t indices[2] = {0x0100, 0x0200};  // 1 and 2 after the 8-in-16 swap
  std::memcpy(host + 0xFFC, indices, 4);
  // The data starts at 0x1FFFFFFC, 4 bytes before 512 MB, so two 16-bit indices can be read
  // whatever size the object declares. Four would need 8 bytes.
  UseIndexBuffer(page * 4096 + 0xFFC, 0x100000, false, 1);
  ASSERT_TRUE(Prepare(2, 2, true));
  EXPECT_EQ(geometry_.firstVertex, 1u);
  EXPECT_FALSE(Prepare(2, 4, true)) << "indices past 512 MB are not read";
}

TEST_F(PrepareGeometryTest, MissingIndexBuffersAndRangesTooWideAreDropped) {
  // The zeroed image has a null index buffer address at this point, so this check must come before
  // UseIndexBuffer.
  EXPECT_FALSE(Prepare(4, 3, true)) << "no index buffer";
  const uint32_t data = testing_support::AllocVirtualData(memory(), 8);
  Poke<uint32_t>(data, 0);
  Poke<uint32_t>(data + 4, 2097152);
  UseIndexBuffer(data, 8, true, 2);
  EXPECT_FALSE(Prepare(2, 2, true)) << "a range of 2,097,152 vertices";
}

TEST_F(PrepareGeometryTest, UserIndicesAreConvertedEveryTime) {
  const uint16_t indices[4] = {0x0300, 0x0100, 0x0200, 0x0400};  // big-endian 3, 1, 2, 4
  DrawCall call;
  call.primitive_type = 4;
  call.flag = 1;
  call.count_word = 3;
  call.user_index_data = indices;
  // The cache is shared by the process and may hold ranges of other tests, so the count is
  // compared with its earlier value, not with 0.
  const size_t before = IndexRangeCount();
  // Four frames go one past the third, on which an unchanged guest range would get its cached
  // copy.
  for (int i = 0; i < 4; ++i) {
    geometry_ = DrawGeometry{};
    ASSERT_TRUE(PrepareGeometry(image_.data(), call, geometry_));
    EXPECT_EQ(HostIndices(), (std::vector<uint32_t>{2, 0, 1}));
    ProcessStreamCache().AdvanceFrame();
  }
  EXPECT_EQ(IndexRangeCount(), before);
}

TEST_F(PrepareGeometryTest, AnUnchangedRangeIsCachedOnItsThirdFrameAndDrawnFromTheCacheAfter) {
  const uint32_t data = Indices16({4, 5, 6, 7, 8, 9});
  // The key must repeat what the draw uses: host address, 6 indices, type 4, endian mode 1,
  // 16-bit. Looking it up without creating then proves that Prepare made the entry.
  const IndexRangeKey key = MakeIndexRangeKey(base() + data, 6, 4, 1, false);
  for (int frame = 1; frame <= 3; ++frame) {
    ASSERT_TRUE(Prepare(4, 6, true));
    cached_ = LookupIndexRange(key, false);
    ASSERT_NE(cached_, nullptr);
    EXPECT_EQ(cached_->copy.empty(), frame < 3) << "frame " << frame;
    ProcessStreamCache().AdvanceFrame();
  }
  ASSERT_TRUE(Prepare(4, 6, true));
  EXPECT_EQ(geometry_.indexView.buffer.ref, cached_->copy.buffer) << "drawn from the cache";
  EXPECT_EQ(geometry_.firstVertex, 4u);
  EXPECT_EQ(geometry_.vertexRange, 6u);
  EXPECT_EQ(HostIndices(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));

  // Changed bytes drop the copy; after three rebuilds the range stays
  // uncached.
  for (uint16_t change = 1; change <= 3; ++change) {
    // Draws the unchanged bytes for up to three frames, so that a copy can be built again before
    // the next change drops it.
    for (int frame = 0; frame < 3 && !cached_->unstable; ++frame) {
      ProcessStreamCache().AdvanceKickEpoch();
      ASSERT_TRUE(Prepare(4, 6, true));
      ProcessStreamCache().AdvanceFrame();
    }
    // The first index becomes 14, 24, then 34 while the others stay 5 to 9, so the minimum moves
    // from 4 to 5. The epoch advances between this write and the draw, so that the bytes are
    // checked again.
    Poke<uint16_t>(data, uint16_t(4 + change * 10));
    ProcessStreamCache().AdvanceKickEpoch();
    ASSERT_TRUE(Prepare(4, 6, true));
    EXPECT_EQ(geometry_.firstVertex, 5u) << "the changed bytes are drawn";
    ProcessStreamCache().AdvanceFrame();
  }
  EXPECT_TRUE(cached_->unstable);
  // Three unchanged frames were enough for a copy at first; four without one show that the range
  // is no longer cached.
  for (int frame = 0; frame < 4; ++frame) {
    ASSERT_TRUE(Prepare(4, 6, true));
    ProcessStreamCache().AdvanceFrame();
  }
  EXPECT_TRUE(cached_->copy.empty());
}

// Two cached ranges over the same bytes: the second one's check is answered
// by the content memo, and counted as a check and as a memo answer.
TEST_F(PrepareGeometryTest, ACheckTheContentMemoAnswersIsStillACheck) {
  // Twelve indices: no other test's range has this key.
  Indices16({4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  // Types 4 and 2 give two entries over the same 24 bytes, and three frames give both a copy to
  // check.
  for (int frame = 1; frame <= 3; ++frame) {
    ASSERT_TRUE(Prepare(4, 12, true));
    ASSERT_TRUE(Prepare(2, 12, true));
    ProcessStreamCache().AdvanceFrame();
  }
  ProcessStreamCache().AdvanceKickEpoch();
  // The lines returned here are dropped, so that the line read below covers just the two draws
  // after it.
  testing_support::StatisticsLines();
  ASSERT_TRUE(Prepare(4, 12, true));
  ASSERT_TRUE(Prepare(2, 12, true));
  const std::string line = testing_support::StatisticsLine(testing_support::StatisticsLines(), "[pavik] ");
  EXPECT_NE(line.find("cached streams: 2 checks of 0.0 MB (0 of them, 0.0 MB, of a copy already checked in the "
                      "frame; 1 answered by the interval memo, 0.0 MB not read again;"),
            std::string::npos)
      << line;
}

}  // namespace
}  // namespace pavik::gpu

namespace pavik::gpu {
namespace {

TEST(IndexRangeCacheTest, LookupCreatesOnlyWhenAskedAndIdleEntriesLeaveTheMemoToo) {
  const uint16_t indices[4] = {};
  const IndexRangeKey key = MakeIndexRangeKey(indices, 4, 4, 1, false);
  EXPECT_EQ(LookupIndexRange(key, false), nullptr);
  IndexRangeEntry* entry = LookupIndexRange(key, true);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->key == key);
  EXPECT_EQ(entry->lastHashedFrame, kNeverStamp);
  EXPECT_EQ(entry->provenEpoch, kNeverStamp);
  EXPECT_EQ(entry->lastCheckedFrame, kNeverStamp);
  EXPECT_EQ(LookupIndexRange(key, false), entry);
  const IndexRangeKey other = MakeIndexRangeKey(indices, 4, 13, 1, false);
  EXPECT_EQ(LookupIndexRange(other, false), nullptr) << "another primitive type is another range";

  // Idle time is the current frame minus the last used one: 20 - 10 = 10 is below the limit of 11,
  // and 21 - 10 = 11 reaches it. The successful lookup between the two calls leaves this key as
  // the latest answer, which the memo must forget on erasure. `entry` must not be used after that.
  entry->lastUsedFrame = 10;
  IndexRangeCacheUpkeep().EraseIdleIndexRanges(20, 11);
  EXPECT_EQ(LookupIndexRange(key, false), entry) << "not idle long enough";
  IndexRangeCacheUpkeep().EraseIdleIndexRanges(21, 11);
  EXPECT_EQ(LookupIndexRange(key, false), nullptr) << "erased, and not answered by the memo";
}

}  // namespace
}  // namespace pavik::gpu
