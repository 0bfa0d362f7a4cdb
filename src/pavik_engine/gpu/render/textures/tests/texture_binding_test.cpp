// What a bind makes of a texture object whose header and the device's fetch
// constant disagree.

#include "src/pavik_engine/gpu/render/textures/texture_binding.h"

#include <gtest/gtest.h>

#include "fetch_constant_builder.h"
#include "headless_video.h"
#include "src/pavik_engine/gpu/render/textures/texture_cache.h"
#include "statistics_lines.h"
#include "xrt/base/cvar.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

using testing_support::MakeFetch;
using testing_support::StatisticsLine;
using testing_support::StatisticsLines;
using testing_support::TextureShape;

class TextureBindingTest : public testing_support::HeadlessVideoTest {
 protected:
  void TearDown() override {
    ReleaseTexture(object_);
    HeadlessVideoTest::TearDown();
  }
  void Header(const FetchConstant& fetch) {
    object_ = Alloc(64);
    for (uint32_t i = 0; i < 6; ++i) Poke<uint32_t>(object_ + 28 + 4 * i, fetch[i]);
  }
  uint32_t object_ = 0;
};

TEST_F(TextureBindingTest, AHeaderDescribingOtherDataIsSampledWithTheDevicesConstant) {
  TextureShape shape;
  shape.width = shape.height = 16;
  shape.basePage = 0x6000;
  TextureShape headerShape = shape;
  headerShape.width = 64;
  Header(MakeFetch(headerShape));
  xrt::testkit::LogRecorder log;
  TextureBindNote note;
  BindTextureLocked(object_, MakeFetch(shape), &note);
  ASSERT_NE(note.record, nullptr);
  EXPECT_EQ(note.record->width, 16u);
  EXPECT_TRUE(log.Contains("bound by the device's fetch constant: its header describes other data"));
}

// The null slot of each kind; the stacked bit makes an array of a
// two-dimensional fetch only.
TEST_F(TextureBindingTest, ANullObjectOrAnUnsupportedFormatGivesTheNullSlotOfTheKind) {
  struct Row {
    TextureDimension dimension;
    bool stacked;
    uint32_t kind;
    int32_t slot;
  };
  const Row rows[] = {
      {TextureDimension::k1D, false, 1, 0}, {TextureDimension::k1D, true, 1, 0},
      {TextureDimension::k2D, false, 1, 0}, {TextureDimension::k2D, true, 2, 1},
      {TextureDimension::k3D, false, 2, 1}, {TextureDimension::kCube, false, 3, 2},
  };
  for (const Row& row : rows) {
    TextureShape shape;
    shape.dimension = row.dimension;
    shape.stacked = row.stacked;
    shape.depth = row.dimension == TextureDimension::kCube ? 6 : 1;
    const TextureBinding none = BindTextureLocked(0, MakeFetch(shape), nullptr);
    EXPECT_EQ(none.dimensionKind, row.kind) << uint32_t(row.dimension) << " stacked " << row.stacked;
    EXPECT_EQ(none.slot, row.slot) << uint32_t(row.dimension) << " stacked " << row.stacked;
  }

  TextureShape unsupported;
  unsupported.format = 1;  // 1-bit texels have no host form
  unsupported.basePage = 0x6100;
  Header(MakeFetch(unsupported));
  xrt::testkit::LogRecorder log;
  const TextureBinding binding = BindTextureLocked(object_, MakeFetch(unsupported), nullptr);
  EXPECT_EQ(binding.slot, 0);
  EXPECT_TRUE(log.Contains("format 1 1x1x1 not supported"));
}

// A bind without an open command list cannot record the upload: the texture
// stays empty, which the bind says, and the next frame's bind uploads it.
TEST_F(TextureBindingTest, AnUploadWithoutACommandListFailsAndTheNextFramesBindMakesIt) {
  TextureShape shape;
  shape.width = shape.height = 16;
  shape.tiled = true;
  shape.basePage = 0x6400;
  Header(MakeFetch(shape));
  video().EndFrameLocked(nullptr, nullptr);
  video().RetireAllFramesLocked();
  ASSERT_EQ(video().CurrentCommandList(), nullptr);
  xrt::testkit::LogRecorder log;
  TextureBindNote note;
  BindTextureLocked(object_, MakeFetch(shape), &note);
  ASSERT_NE(note.record, nullptr);
  EXPECT_FALSE(note.record->uploaded);
  EXPECT_TRUE(log.Contains("16x16 format 6, tiled) sampled with nothing written to it (the upload from guest "
                           "memory failed)"));
  ASSERT_TRUE(video().EnsureCommandListLocked());
  AdvanceTextureFrame();
  BindTextureLocked(object_, MakeFetch(shape), &note);
  EXPECT_TRUE(note.record->uploaded);
  SubmitAndWait();
}

TEST_F(TextureBindingTest, AOneDimensionalTextureWithTheStackedBitIsNoArray) {
  TextureShape shape;
  shape.dimension = TextureDimension::k1D;
  shape.width = 64;
  shape.stacked = true;
  shape.basePage = 0x6300;
  Header(MakeFetch(shape));
  TextureBindNote note;
  const TextureBinding binding = BindTextureLocked(object_, MakeFetch(shape), &note);
  ASSERT_NE(note.record, nullptr);
  EXPECT_EQ(note.record->dimensionKind, TextureKind::k2D);
  EXPECT_FALSE(note.record->stacked);
  EXPECT_EQ(binding.dimensionKind, 1u);
}

// A header with the device's data but other signs, swizzle and exponent
// adjust: the bind counts which words differ, the swizzle difference and
// the adjust it samples with (the device's, drune_pavik_device_swizzle).
TEST_F(TextureBindingTest, AStaleHeaderOfTheSameDataIsCounted) {
  TextureShape shape;
  shape.width = shape.height = 16;
  shape.basePage = 0x6200;
  FetchConstant header = MakeFetch(shape), device = header;
  header[0] |= 0x55u << 2;                                // all four signs
  header[3] = (0x688u << 1) | (uint32_t(-2 & 63) << 13);  // swizzle 0 1 2 3, adjust -2
  device[3] = (0x0D1u << 1) | (uint32_t(-2 & 63) << 13);  // swizzle 1 2 3 0, adjust -2
  Header(header);
  StatisticsLines();
  TextureBindNote note;
  BindTextureLocked(object_, device, &note);
  ASSERT_NE(note.record, nullptr);
  const std::vector<std::string> lines = StatisticsLines();
  EXPECT_EQ(StatisticsLine(lines, "[flash] header vs device"),
            "[flash] header vs device (same data): 1 binds with other fields; by dword: 0 (signs, pitch, tiling) 1, "
            "3 (swizzle, number format, exponent) 1, 4 (mip levels) 0, 5 (mips) 0, 1/2 0");
  EXPECT_EQ(StatisticsLine(lines, "[flash] device swizzle").substr(0, 34), "[flash] device swizzle: 1 binds in");
  const std::string adjust =
      "[pavik] exponent adjust: 1 texture binds with a fetch exponent adjust (1 negative, 0 positive)";
  EXPECT_EQ(StatisticsLine(lines, "[pavik] exponent adjust").substr(0, adjust.size()), adjust);
}

// A stale header of the same data: with drune_pavik_device_swizzle on the
// texture is made from the device's constant, with it off from the header,
// and the message says which.
TEST_F(TextureBindingTest, TheDeviceSwizzleSettingChoosesTheConstantOfAStaleHeader) {
  struct Row {
    const char* setting;
    uint32_t page;
    uint32_t swizzle;
    const char* message;
  };
  const Row rows[] = {
      {"true", 0x6300, 0x0D1, "sampled through the device's fetch constant: its header (same data) is stale"},
      {"false", 0x6400, 0x688,
       "sampled through the device's fetch constant NOT (key off): its header (same data) is stale"},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_device_swizzle", row.setting));
    TextureShape shape;
    shape.width = shape.height = 16;
    shape.basePage = row.page;
    FetchConstant header = MakeFetch(shape), device = header;
    header[3] = 0x688u << 1;  // swizzle 0 1 2 3
    device[3] = 0x0D1u << 1;  // swizzle 1 2 3 0
    Header(header);
    xrt::testkit::LogRecorder log;
    TextureBindNote note;
    BindTextureLocked(object_, device, &note);
    ASSERT_NE(note.record, nullptr) << row.setting;
    EXPECT_EQ(note.record->swizzleKey, row.swizzle) << row.setting;
    EXPECT_TRUE(log.Contains(row.message)) << row.setting;
    ReleaseTexture(object_);
  }
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_device_swizzle", "true"));
}

}  // namespace
}  // namespace pavik::gpu
