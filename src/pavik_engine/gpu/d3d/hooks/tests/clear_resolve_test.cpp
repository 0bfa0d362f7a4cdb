/*
 * Checks clears and resolves by calling them on a guest device record in test memory and reading
 * back its dirty masks, flags and stored clear words. The fixture binds a colour target and a
 * depth surface through the device setters, then wipes the masks and device flags so that later
 * bits come from the call under test. Tests that bind more surfaces must wipe again before they
 * clear. The parameterised resolve cases build on the same fixture, and one test goes through the
 * guest-register hook and counts what the render thread logs.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "src/pavik_engine/gpu/d3d/hooks/device/clear_hooks.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_bits.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_setters.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/resolve_hook.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/device_fixture.h"
#include "src/pavik_engine/gpu/guest/tests/test_render_thread.h"

namespace pavik::gpu {
namespace {

using device_bits::Bit;

class ClearTest : public testing_support::DeviceTest {
 protected:
  // The size word at offset 36 holds width less one from bit 18 and height less one from bit 3, so
  // 639 and 479 describe 640 × 480.
  ClearTest() {
    // A 640 × 480 colour target with 32-bit samples and a depth surface.
    target_ = Object({{24, 640}, {28, 0x00010000}, {36, (639u << 18) | (479u << 3)}});
    depth_ = Object({{24, 640}, {28, 0}, {36, (639u << 18) | (479u << 3)}});
    DeviceSetRenderTarget(ref_, 0, target_);
    DeviceSetDepthStencilSurface(ref_, depth_);
    Reset();
  }
  // Bindings and target flags stay as they are; only the dirty masks and device flags go back to
  // zero.
  void Reset() {
    for (auto& mask : d().dirty) mask = 0;
    d().device_flags = 0;
  }
  uint32_t target_ = 0;
  uint32_t depth_ = 0;
};

// The two ends must be exact, while 128 / 255 has no exact float and gets a tolerance.
TEST(ClearColourTest, ChannelsFollowTheLibrarysFusedForm) {
  EXPECT_EQ(ClearChannel(0), 0.0f);
  EXPECT_EQ(ClearChannel(255), 1.0f);
  EXPECT_NEAR(ClearChannel(128), 128.0f / 255.0f, 1e-6f);
}

TEST_F(ClearTest, ClearsThatChangeNothingInTheRecord) {
  std::vector<uint8_t> before(d().Bytes(), d().Bytes() + kDeviceRecordSize);
  DeviceClear(GuestDeviceRef{}, 1, nullptr);
  // Left and right are both 10, so the rectangle has no width although it is 10 high.
  const ClearRect empty{10, 10, 10, 20};
  DeviceClear(ref_, 1, &empty);
  DeviceSetDepthStencilSurface(ref_, 0);
  Reset();
  before.assign(d().Bytes(), d().Bytes() + kDeviceRecordSize);
  DeviceClear(ref_, 0x30, nullptr);  // depth and stencil with no depth surface
  EXPECT_EQ(std::memcmp(before.data(), d().Bytes(), kDeviceRecordSize), 0);
}

TEST_F(ClearTest, AColourClearMarksItsTargetsAndTheDevice) {
  // Mask 2 starts full so that a bit the clear takes away can be seen; mask 3 and the device flags
  // start at zero, so their bits must come from the call.
  d().dirty[2] = ~uint64_t{0};
  DeviceClear(ref_, 0x01, nullptr);
  const uint64_t m2 = d().dirty[2];
  EXPECT_TRUE(m2 & Bit(9) && m2 & Bit(10) && m2 & Bit(37) && m2 & Bit(17));
  EXPECT_FALSE(m2 & Bit(0));  // consumed
  EXPECT_TRUE(m2 & Bit(8) && m2 & Bit(55));  // a whole-tile clear
  EXPECT_TRUE(m2 & Bit(56) && d().dirty[3] & Bit(31));  // not the default targets
  EXPECT_EQ(d().device_flags & 0x04, 0x04);
}

TEST_F(ClearTest, LaterTargetsOfOneClearLoseTheDepthBits) {
  const uint32_t second = Object({{24, 640}, {28, 0x00010000}, {36, (639u << 18) | (479u << 3)}});
  DeviceSetRenderTarget(ref_, 1, second);
  d().target_flags = 0x10;  // the default targets: no tile rectangle marks them
  Reset();
  const ClearRect whole{0, 0, 640, 480};
  // 0x13 joins the bits of colour targets 0 and 1 (0x01 and 0x02) with the depth bit 0x10.
  DeviceClear(ref_, 0x13, &whole);
  // Target 0 saw the depth bit, so only target 1's call made it a
  // whole-tile clear.
  EXPECT_TRUE(d().dirty[2] & Bit(55));
  EXPECT_FALSE(d().dirty[2] & Bit(57));
}

TEST_F(ClearTest, SeventeenthTileRectangleNeverMarksTheTargets) {
  d().target_flags = 0x10;
  d().tile_rect_count = 17;
  d().predication_state = 0xFFFFFFFF;
  // The first 16 rectangles span x 1000 to 1001, outside the 640-wide target. Only the last covers
  // it whole, so bit 57 would show that the seventeenth had been considered.
  for (int i = 0; i < 17; ++i) {
    d().tile_rects[i][0] = i < 16 ? 1000 : 0;
    d().tile_rects[i][1] = 0;
    d().tile_rects[i][2] = i < 16 ? 1001 : 640;
    d().tile_rects[i][3] = 480;
  }
  Reset();
  DeviceClear(ref_, 0x01, nullptr);
  EXPECT_FALSE(d().dirty[2] & Bit(57));
}

TEST_F(ClearTest, ClearHookReadsItsRectanglesAndQueuesEach) {
  testing_support::TestRenderThread render;
  const uint32_t rects = Alloc(32);
  // Two rectangles of four words each: 10, 11, 12, 13 and 14, 15, 16, 17; neither is empty.
  for (uint32_t i = 0; i < 8; ++i) Poke<uint32_t>(rects + 4 * i, 10 + i);
  ctx().r3 = device_;
  ctx().r4 = 2;
  ctx().r5 = rects;
  ctx().r6 = 1;
  ctx().r7 = 0xFF000000;
  D3DDevice_Clear_hook(ctx(), base());
  ctx().r4 = 0;  // a count of 0 with rectangles clears nothing
  D3DDevice_Clear_hook(ctx(), base());
  ctx().r4 = 5;
  ctx().r5 = 0;  // no rectangles: once, the whole target
  D3DDevice_Clear_hook(ctx(), base());
  render.Finish();
  // Two rectangles, then none, then one whole-target clear make 3.
  EXPECT_EQ(render.Log().size(), 3u);
}

struct DepthCase {
  bool float_format;
  float depth;
  uint32_t stencil;
  uint32_t clear_word;
  uint32_t depth11;
};

class ResolveDepthTest : public ClearTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(ResolveDepthTest, ClearValues) {
  const DepthCase& c = GetParam();
  d().depth_info = c.float_format ? 0x10000 : 0;
  // 0x200 asks for the clear values to be stored and 0x004 selects the depth source.
  DeviceResolve(ref_, 0x204, 0, c.depth, c.stencil, 0);
  EXPECT_EQ(d().Word(10796), c.clear_word);
  EXPECT_EQ(d().Word(10792) & 0x7FF, c.depth11);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ResolveDepthTest,
    ::testing::Values(DepthCase{false, 1.0f, 0, 0xFFFFFF00, 2047},
                      DepthCase{false, 0.5f, 0, 0x7FFFFF00, 1023},
                      DepthCase{false, 0.5f, 0x1FF, 0x7FFFFFFF, 1023},
                      DepthCase{true, 1.0f, 0, 0xF0000000, 0x780},
                      DepthCase{true, 0.5f, 3, 0xE0000003, 0x700},
                      DepthCase{true, 1.0f / 32768.0f, 0, 0x40000000, 0x200},
                      DepthCase{true, -1.0f, 0, 0, 0}));

TEST_F(ClearTest, AResolveStampsItsTextureAndKeepsClearValuesWithoutTheClearFlag) {
  const uint32_t texture = Object({{8, 7}, {12, 9}, {28, 0xC}});
  d().SetWord(10796, 0x1234);
  d().next_fence = 0;
  DeviceResolve(ref_, 0x004, texture, 1.0f, 0, 0);
  EXPECT_EQ(d().Word(10796), 0x1234u);
  EXPECT_EQ(Peek<uint32_t>(texture + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(texture + 12), 9u);  // kept with next fence 0
  EXPECT_FALSE(d().dirty[2] & (Bit(52) | Bit(53) | Bit(54) | Bit(56)));  // depth source
  d().next_fence = 6;
  DeviceResolve(ref_, 0x000, texture, 1.0f, 0, 0);
  EXPECT_EQ(Peek<uint32_t>(texture + 8), 6u);
  EXPECT_EQ(Peek<uint32_t>(texture + 12), 6u);
}

}  // namespace
}  // namespace pavik::gpu
