/*
 * Follows draws, clears and swaps from the device calls to the render thread. A Begin hands out
 * guest memory that the game fills afterwards, so its capture stays pending until a later call
 * sends it, or until the End for an indexed draw. A TestRenderThread takes the queued work, logs
 * its order and passes each draw to Keep, which stores it in captures_. Tests call Finish before
 * they read the log or the captures, since both are filled from the other thread.
 */
#include "src/pavik_engine/gpu/d3d/hooks/device/draw_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/pavik_engine/gpu/backend/queued/device_capture.h"
#include "src/pavik_engine/gpu/backend/queued/queued_operations.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/clear_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/fences.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/swap_hook.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/device_fixture.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/fake_renderer_link.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/tests/test_render_thread.h"
#include "xrt/kit/args.h"

namespace pavik::gpu {
namespace {

using testing_support::TestRenderThread;
using Log = std::vector<std::string>;

class DrawTest : public testing_support::DeviceTest {
 protected:
  // A constructor cannot use ASSERT, which returns from the function, so a failed allocation is
  // only recorded here. The ring and the deferred chain are reset because they outlive a single
  // test.
  DrawTest() {
    EXPECT_TRUE(EnsureRingAndScratch());
    d().fence_word_address = device_ + 29184;
    RewindRing(device_);
    ResetDeferredChain();
  }
  // A Begin left pending would be sent by the next test's first call on a
  // device at this address, with vertices from this test's guest memory.
  ~DrawTest() override { EXPECT_EQ(PendingCaptureCount(), 0u) << "a Begin was left pending"; }
  // What the render thread received, in order.
  std::vector<DrawCapture> captures_;
  // The lambda holds this, so the render thread must be gone before the fixture is. Tests get that
  // by making it a local variable of the test body.
  TestRenderThread::Consumer Keep() {
    return [this](const DrawCapture& capture) { captures_.push_back(capture); };
  }
  // BeginIndexedVertices through its hook, with the out-words prefilled so
  // that a refusal shows: the index and the vertex space it gave.
  IndexedVertexSpaces BeginIndexed(uint32_t vertex_count, uint32_t index_count, uint32_t format, uint32_t stride,
                                   uint32_t base_vertex = 0) {
    // Two guest words for the results: the index space first, the vertex space second.
    const uint32_t out = Alloc(8);
    Poke<uint32_t>(out, 0xDEADBEEF);
    Poke<uint32_t>(out + 4, 0xDEADBEEF);
    ctx().r3 = device_;
    ctx().r4 = kTriangleList;
    ctx().r5 = base_vertex;
    ctx().r6 = vertex_count;
    ctx().r7 = index_count;
    ctx().r8 = format;
    ctx().r9 = stride;
    ctx().r10 = out;
    // r3 to r10 carry the first eight arguments, so the ninth, the address of the second out-word,
    // has to go through the caller's parameter area on the guest stack.
    Poke<uint32_t>(static_cast<uint32_t>(ctx().r1) + xrt::kit::kParameterAreaOffset + 4, out + 4);
    D3DDevice_BeginIndexedVertices_hook(ctx(), base());
    return {Peek<uint32_t>(out), Peek<uint32_t>(out + 4)};
  }
  size_t Warnings(const std::string& text) {
    const std::vector<xrt::testkit::LogLine> lines = log().lines();
    // Matches on the level as well as the text, so the same words logged at another level do not
    // count.
    return std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
      return line.level == spdlog::level::warn && line.text.find(text) != std::string::npos;
    });
  }

  static constexpr uint32_t kTriangleList = 4;
};

// The limit is on count times stride: 0x100000 vertices of 5 bytes are refused, and the same
// number of 4 bytes gives exactly 0x400000 and passes. The product 0x80000000 × 8 is 0 in 32 bits,
// so it would seem to fit if it were not computed wider.
TEST_F(DrawTest, BeginVerticesBoundsItsSizeAndReusesTheDevicesArea) {
  TestRenderThread render(Keep());
  EXPECT_EQ(DeviceBeginVertices(device_, 4, 0x100000, 5), 0u);  // one byte past 4 MiB
  EXPECT_EQ(DeviceBeginVertices(device_, 4, 0x80000000u, 8), 0u);  // wraps in 32 bits
  EXPECT_EQ(DeviceBeginVertices(device_, 4, 0, 16), 0u);
  EXPECT_EQ(DeviceBeginVertices(0, 4, 3, 16), 0u);
  d().ring_write = DummyRing() + 0x40;
  const uint32_t area = DeviceBeginVertices(device_, 4, 0x100000, 4);  // exactly 4 MiB
  ASSERT_NE(area, 0u);
  // Begin saves the ring position so that DeviceEndVertices can put it back.
  EXPECT_EQ(d().saved_ring_pointer.get(), DummyRing() + 0x40);
  EXPECT_EQ(DeviceBeginVertices(device_, 4, 3, 16), area);
  EXPECT_EQ(PendingCaptureCount(), 1u);  // the first was sent by the second begin
  // Sends the second draw, which no further Begin would push out. Without it the destructor's
  // check on pending captures would fail.
  PrepareGuestDeviceCapture(device_);
  render.Finish();
  EXPECT_EQ(render.Log(), (Log{"draw", "draw"}));
}

// No render thread runs here, and the destructor still expects nothing pending, so the ring
// pointer has to be saved and restored even when no draw is captured.
TEST_F(DrawTest, EndVerticesRestoresTheRingPointerOnlyAfterABegin) {
  d().ring_write = DummyRing() + 0x80;
  DeviceEndVertices(device_);  // no begin: the pointer never becomes 0
  EXPECT_EQ(d().ring_write.get(), DummyRing() + 0x80);
  DeviceBeginVertices(device_, 4, 3, 16);
  // Stands for the game moving the pointer while it writes. End must return to 0x80, the position
  // at the Begin, and not keep this one.
  d().ring_write = DummyRing() + 0x200;
  DeviceEndVertices(device_);
  EXPECT_EQ(d().ring_write.get(), DummyRing() + 0x80);
}

TEST_F(DrawTest, VerticesWrittenAfterABeginReachTheRenderThreadBeforeTheNextClear) {
  TestRenderThread render(Keep());
  const uint32_t area = DeviceBeginVertices(device_, 4, 2, 8);
  // Four words fill the 2 × 8 bytes asked for. They are written after the Begin returned, so a
  // copy taken at the Begin would miss them.
  for (uint32_t i = 0; i < 4; ++i) Poke<uint32_t>(area + 4 * i, 0x11111111u * (i + 1));
  DeviceEndVertices(device_);
  // End alone does not send a plain Begin draw; the clear below does, and the draw must come out
  // ahead of it.
  EXPECT_EQ(PendingCaptureCount(), 1u);
  const float colour[4] = {};
  DeviceClearAll(device_, 1, nullptr, colour, 1.0f, 0);
  EXPECT_EQ(PendingCaptureCount(), 0u);
  render.Finish();
  EXPECT_EQ(render.Log(), (Log{"draw", "clear"}));
  ASSERT_EQ(captures_.size(), 2u);
  ASSERT_EQ(captures_[0].vertices.size(), 16u);
  EXPECT_EQ(captures_[0].vertices[15], 0x44);
  EXPECT_EQ(captures_[0].call.vertex_count, 2u);
  // The capture carries the bytes itself and does not point back into the area, which the next
  // Begin will reuse.
  EXPECT_EQ(captures_[0].call.user_vertex_data, nullptr);
}

TEST_F(DrawTest, AnIndexedDrawGoesAtItsEndWithTheIndicesAndVerticesWrittenIntoItsSpaces) {
  TestRenderThread render(Keep());
  d().ring_write = DummyRing() + 0x40;
  // A Begin draw still waiting for its vertices: they go before the indexed
  // draw is handed the same area.
  const uint32_t area = DeviceBeginVertices(device_, kTriangleList, 3, 4);
  for (uint32_t i = 0; i < 3; ++i) Poke<uint32_t>(area + 4 * i, 0xAAAA0000u + i);

  // Eight vertices of 12 bytes take 96 bytes of the shared area, and the 24 indices come after
  // them. The base vertex of 2 appears later in wide_word.
  const IndexedVertexSpaces spaces = BeginIndexed(8, 24, kIndexFormat16, 12, 2);
  EXPECT_EQ(spaces.vertices, area);
  ASSERT_NE(spaces.indices, 0u);
  EXPECT_GE(spaces.indices, spaces.vertices + 8 * 12);
  for (uint32_t i = 0; i < 24; ++i) Poke<uint32_t>(spaces.vertices + 4 * i, 0x01010101u * i);
  // Indices run down from 23 to 0, so both the order and the byte order show in the captured
  // bytes.
  for (uint32_t i = 0; i < 24; ++i) Poke<uint16_t>(spaces.indices + 2 * i, static_cast<uint16_t>(23 - i));
  d().ring_write = DummyRing() + 0x800;
  render.Finish();
  EXPECT_EQ(render.Log(), (Log{"draw"}));  // the indexed draw waits for its end

  DeviceEndVertices(device_);
  EXPECT_EQ(d().ring_write.get(), DummyRing() + 0x40);
  render.Finish();
  EXPECT_EQ(render.Log(), (Log{"draw", "draw"}));
  ASSERT_EQ(captures_.size(), 2u);
  // The first draw holds its own values in guest byte order, although the same area has since been
  // overwritten with the indexed vertices.
  EXPECT_EQ(captures_[0].vertices, std::vector<uint8_t>({0xAA, 0xAA, 0, 0, 0xAA, 0xAA, 0, 1, 0xAA, 0xAA, 0, 2}));
  const DrawCapture& indexed = captures_[1];
  EXPECT_NE(indexed.call.flag, 0);
  EXPECT_EQ(indexed.call.primitive_type, kTriangleList);
  EXPECT_EQ(indexed.call.count_word, 24u);
  EXPECT_EQ(indexed.call.vertex_count, 8u);
  EXPECT_EQ(indexed.call.vertex_stride, 12u);
  EXPECT_EQ(indexed.call.wide_word, 2u);  // base vertex 2, first index 0
  EXPECT_EQ(indexed.call.final_flag, 0);  // 16-bit indices
  EXPECT_EQ(indexed.vertices, std::vector<uint8_t>(GuestToHost(spaces.vertices), GuestToHost(spaces.vertices) + 96));
  // 24 indices of two bytes each.
  ASSERT_EQ(indexed.indices.size(), 48u);
  EXPECT_EQ(indexed.indices[0], 0);  // big-endian 23
  EXPECT_EQ(indexed.indices[1], 23);
  EXPECT_EQ(indexed.indices[47], 0);

  DeviceEndVertices(device_);  // a second end has no draw left to close
  render.Finish();
  EXPECT_EQ(captures_.size(), 2u);
}

// What the vertex area can hold: 4 MiB of vertices, then 16-bit indices
// from the next 16 bytes.
struct IndexedSizeRow {
  const char* what;
  uint32_t vertex_count;
  uint32_t index_count;
  uint32_t format;
  uint32_t stride;
  bool accepted;
};

// 0x3FFF0 vertices of 16 bytes take 0x3FFF00 bytes and leave 256, room for exactly 0x80 indices of
// two bytes. The last two rows have a size that is 0 in 32 bits, so a narrow product would let
// them through.
const IndexedSizeRow kIndexedSizes[] = {
    {"the area filled exactly", 0x3FFF0, 0x80, kIndexFormat16, 16, true},
    {"one index past the area", 0x3FFF0, 0x81, kIndexFormat16, 16, false},
    {"vertices that fill the area", 0x40000, 1, kIndexFormat16, 16, false},
    {"no vertices", 0, 24, kIndexFormat16, 16, false},
    {"no indices", 8, 0, kIndexFormat16, 16, false},
    {"32-bit indices", 8, 24, 2, 16, false},
    {"a vertex size that wraps in 32 bits", 0x80000000u, 24, kIndexFormat16, 2, false},
    {"an index size that wraps in 32 bits", 8, 0x80000000u, kIndexFormat16, 16, false},
};

TEST_F(DrawTest, IndexedDrawsTheAreaCannotHoldAreRefusedWithNullSpaces) {
  TestRenderThread render(Keep());
  log().Clear();
  for (const IndexedSizeRow& row : kIndexedSizes) {
    SCOPED_TRACE(row.what);
    const IndexedVertexSpaces spaces = BeginIndexed(row.vertex_count, row.index_count, row.format, row.stride);
    EXPECT_EQ(spaces.indices != 0, row.accepted);
    EXPECT_EQ(spaces.vertices != 0, row.accepted);
    // Called for refused rows too, where it must find no draw to send.
    DeviceEndVertices(device_);
    render.Finish();
    EXPECT_EQ(captures_.size(), row.accepted ? 1u : 0u);
    captures_.clear();
  }
  // Once for the process, however many are refused.
  EXPECT_LE(Warnings("indices of format"), 1u);
}

TEST_F(DrawTest, DrawFromAUserPointer) {
  // 16 bytes more than 4 MiB, to back the last draw of 0x40001 × 16 = 0x400010 bytes.
  const uint32_t vertices = Alloc(0x400010);
  Poke<uint32_t>(vertices, 0xCAFEF00D);
  DeviceDrawVerticesUP(device_, 4, 3, vertices, 12);  // renderer not ready: nothing
  EXPECT_EQ(d().dirty[2].get(), 0u);
  TestRenderThread render(Keep());
  // Every bit is set so that the final check can tell a consumed mask from one that was never set.
  // The first call, made without a render thread, left the mask at 0.
  d().dirty[2] = ~uint64_t{0};
  DeviceDrawVerticesUP(device_, 4, 3, 0, 12);  // no vertices
  // 0x40000000 × 16 is 0 in 32 bits. The draw must be dropped, not sent with no vertices.
  DeviceDrawVerticesUP(device_, 4, 0x40000000u, vertices, 16);  // count × stride wraps
  DeviceDrawVerticesUP(device_, 4, 3, vertices, 12);
  DeviceDrawVerticesUP(device_, 4, 0x40001, vertices, 16);  // past the 4 MiB of a Begin
  render.Finish();
  ASSERT_EQ(captures_.size(), 2u);
  EXPECT_EQ(captures_[0].vertices.size(), 36u);
  EXPECT_EQ(captures_[0].vertices[0], 0xCA);
  EXPECT_EQ(captures_[1].vertices.size(), 4194320u);
  EXPECT_EQ(d().dirty[2].get(), 0u);  // a draw capture consumes the masks
}

// The pending Begin was based on the state captured for its device. The draw from the other device
// starts a new chain before the Begin is sent, so the Begin can no longer go as a difference and
// carries the whole state. The swap is what finally sends it, after the other device's draw
// although it began earlier.
TEST_F(DrawTest, ABeginWhoseBaseAnotherDeviceMovedGoesAsAWholeCopy) {
  TestRenderThread render(Keep());
  const uint32_t other = records::AllocPhysicalBlock(kDeviceRecordSize);
  const uint32_t vertices = Alloc(64);
  DeviceBeginVertices(device_, 4, 1, 16);
  DeviceDrawVerticesUP(other, 4, 1, vertices, 16);
  d().swap_counter = 0;
  DeviceSwap(device_, 0);
  render.Finish();
  ASSERT_GE(captures_.size(), 2u);
  EXPECT_EQ(captures_[0].kind, CaptureKind::kChainStart);  // the other device's draw
  EXPECT_EQ(captures_[1].kind, CaptureKind::kWhole);
  const Log log = render.Log();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(Log(log.begin(), log.begin() + 4), (Log{"draw", "draw", "kick", "fence 0"}));
  EXPECT_EQ(log[4].rfind("frame ", 0), 0u);
}

TEST_F(DrawTest, SwapsFenceCountAndPaceTheGame) {
  TestRenderThread render;
  testing_support::FakeRendererLink renderer;
  // Neighbouring bytes differ, so a shifted or shortened copy of the 1536 bytes would not compare
  // equal.
  for (int i = 0; i < 1536; ++i) d().gamma_ramp[i] = static_cast<uint8_t>(i * 7);
  for (int i = 0; i < 3; ++i) DeviceSwap(device_, 0x1234);
  DeviceSwap(0, 0x1234);  // no device: a frame and nothing else
  render.Finish();
  // Fences advance by 2 for each swap with a device, so three swaps use 0, 2 and 4 and leave 6 as
  // the next.
  EXPECT_EQ(d().next_fence.get(), 6u);
  EXPECT_EQ(d().swap_counter.get(), 3u);
  EXPECT_EQ(d().fence_at_swap.get(), 4u);
  EXPECT_EQ(d().fence_at_swap_second.get(), 4u);
  for (int mask = 0; mask < 5; ++mask) EXPECT_EQ(d().dirty[mask].get(), ~uint64_t{0});
  const Log log = render.Log();
  // Each of the three swaps logs a kick, a fence and a frame, which makes nine entries, and the
  // swap without a device adds only a frame.
  ASSERT_EQ(log.size(), 10u);
  EXPECT_EQ(log[1], "fence 0");
  EXPECT_EQ(log[4], "fence 2");
  EXPECT_EQ(log[7], "fence 4");
  EXPECT_EQ(log[9].rfind("frame ", 0), 0u);
  EXPECT_EQ(render.MostFramesAhead(), 1u);
  // Each swap with a device hands on its gamma ramp; the one without none.
  ASSERT_EQ(renderer.gamma_ramps.size(), 3u);
  EXPECT_EQ(renderer.gamma_ramps[2], std::vector<uint8_t>(d().gamma_ramp, d().gamma_ramp + 1536));
}

}  // namespace
}  // namespace pavik::gpu
