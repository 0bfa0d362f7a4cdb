/*
 * Checks the rectangle that SetTargetViewport applies and the mask that BindStageTexture passes on
 * with a texture. The viewport tests compare recorded calls: a record supplies its own size, a
 * null record falls back to the screen size, and viewport and scissor must agree. The binding
 * tests compare a logged SetTexture call as text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "generated/default/graphics/target_viewport.h"
#include "generated/default/tests/drawing_layer_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

// Bit patterns of the floats 0.0 and 1.0, the depth range as the recorder stores it in words.
constexpr uint32_t kZero = 0x00000000;
constexpr uint32_t kOne = 0x3F800000;

class TargetViewportTest : public DrawingLayerTest {
 protected:
  TargetViewportTest() { RecordViewports(); }
};

TEST_F(TargetViewportTest, ARecordGivesItsOwnSize) {
  const uint32_t record = Alloc(sizeof(TextureStageRecord));
  // The routine reads the width at offset 4 and the height at offset 8 of the record.
  Poke<uint32_t>(record + 4, 80);
  Poke<uint32_t>(record + 8, 60);
  Call(sym::SetTargetViewport, record);
  EXPECT_THAT(viewports_, ElementsAre(ElementsAre(0u, 0u, 80u, 60u, kZero, kOne)));
  EXPECT_THAT(scissors_, ElementsAre(ElementsAre(0u, 0u, 80u, 60u)));
}

struct TargetScreenCase {
  float width;
  float height;
  uint32_t w;
  uint32_t h;
};

class ScreenViewports : public TargetViewportTest, public ::testing::WithParamInterface<TargetScreenCase> {};

TEST_P(ScreenViewports, WithoutARecordTheScreenSizeIsTruncated) {
  SetFloat(sym::ScreenWidth, GetParam().width);
  SetFloat(sym::ScreenHeight, GetParam().height);
  // A null record selects the screen size.
  Call(sym::SetTargetViewport, uint32_t{0});
  EXPECT_THAT(viewports_, ElementsAre(ElementsAre(0u, 0u, GetParam().w, GetParam().h, kZero, kOne)));
  EXPECT_THAT(scissors_, ElementsAre(ElementsAre(0u, 0u, GetParam().w, GetParam().h)));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ScreenViewports,
    ::testing::Values(TargetScreenCase{1280.0f, 720.0f, 1280, 720}, TargetScreenCase{639.9f, 479.9f, 639, 479},
                      // Through a 64-bit integer: the low word of 5e9, and of -2^63 for a NaN.
                      TargetScreenCase{5e9f, -1.5f, 705032704, 0xFFFFFFFF},
                      TargetScreenCase{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0, 0}));

struct BindStageCase {
  uint32_t stage;
  uint64_t pending;
};

class StageBindings : public DrawingLayerTest, public ::testing::WithParamInterface<BindStageCase> {};

TEST_P(StageBindings, CarryTheStagesFetchBit) {
  // The 4 makes the log print four arguments, the last being the mask.
  Log(sym::D3DDevice_SetTexture, 4);
  Call(sym::BindStageTexture, GetParam().stage, uint32_t{0x7000});
  EXPECT_THAT(events_, ElementsAre("SetTexture(dev," + std::to_string(GetParam().stage) + ",28672," +
                                   std::to_string(GetParam().pending) + ")"));
}

// The mask is 0x80000000 shifted right by the stage: stage 3 gives 0x10000000 and stage 31 gives
// 1. From stage 32 on the bit has left the word, so 0 is expected.
INSTANTIATE_TEST_SUITE_P(Stages, StageBindings,
                         ::testing::Values(BindStageCase{0, 0x80000000}, BindStageCase{3, 0x10000000}, BindStageCase{31, 1},
                                           BindStageCase{32, 0}, BindStageCase{95, 0}));

}  // namespace
}  // namespace orvane::main_image
