// What a bind makes of a texture object whose header and the device's fetch
// constant disagree.

#include "src/pavik_engine/gpu/render/textures/texture_binding.h"

#include <gtest/gtest.h>

#include "fetch_constant_builder.h"
#include "headless_video.h"
#include "src/pavik_engine/gpu/render/textures/texture_cache.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

using testing_support::MakeFetch;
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

TEST_F(TextureBindingTest, ANullObjectOrAnUnsupportedFormatGivesTheNullSlotOfTheKind) {
  TextureShape cube;
  cube.dimension = TextureDimension::kCube;
  cube.depth = 6;
  const TextureBinding none = BindTextureLocked(0, MakeFetch(cube), nullptr);
  EXPECT_EQ(none.slot, 2);
  EXPECT_EQ(none.dimensionKind, 3u);

  TextureShape unsupported;
  unsupported.format = 1;  // 1-bit texels have no host form
  unsupported.basePage = 0x6100;
  Header(MakeFetch(unsupported));
  xrt::testkit::LogRecorder log;
  const TextureBinding binding = BindTextureLocked(object_, MakeFetch(unsupported), nullptr);
  EXPECT_EQ(binding.slot, 0);
  EXPECT_TRUE(log.Contains("format 1 1x1x1 not supported"));
}

}  // namespace
}  // namespace pavik::gpu
