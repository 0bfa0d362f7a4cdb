/*
 * Runs two drawing routines, each against its own offset table and first sprite number, with the
 * sprite drawing replaced by a routine that returns a prepared command or 0. The tests read the
 * recorded call for the sprite and position passed on, and the command's memory for the colour
 * written into it. Recorded calls pile up from draw to draw, so a loop has to clear them before
 * each case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

struct DirectionStrip {
  const char* name;
  CodeSymbol routine;
  DataSymbol offsets;
  uint32_t first_sprite;
};

// Offset tables whose entry i is (i, -i) pixels, and a sprite drawing that
// hands out one sprite command, or none.
class DirectionSpriteTest : public ModuleTest, public ::testing::WithParamInterface<DirectionStrip> {
 protected:
  DirectionSpriteTest() {
    for (uint32_t i = 0; i < 32; ++i) {
      Poke<int8_t>(Addr(GetParam().offsets) + 2 * i, static_cast<int8_t>(i));
      Poke<int8_t>(Addr(GetParam().offsets) + 2 * i + 1, static_cast<int8_t>(-static_cast<int32_t>(i)));
    }
    command_ = Alloc(kSpriteCommandSize);
    Poke<uint32_t>(command_, kSpriteCommandHeader);
    Poke<uint32_t>(command_ + 48, kNeutralSpriteColour);
    RegisterRoutine(ThisImage(), sym::DrawSpriteById,
                    [this](PPCContext& ctx, uint8_t*) { ctx.r3 = drawn_ ? command_ : 0; });
  }
  void Draw(int32_t angle) {
    Call(GetParam().routine, 0x00400000, 0x00800000, angle, 3u, 0x00112233u);
  }

  uint32_t command_ = 0;
  bool drawn_ = true;
};

TEST_P(DirectionSpriteTest, TheAngleChoosesTheFrameAndItsOffsetAndTheSpriteTakesTheColour) {
  const struct {
    int32_t angle;
    // The frames fit ((angle + 8) >> 4) & 31: 512 angle units make a turn, and each frame is
    // centred on a multiple of 16. So 23 gives 31 >> 4 = 1, 504 gives 32, which wraps to 0, and -9
    // gives -1, which wraps to 31.
    uint32_t frame;
  } cases[] = {{0, 0},    {7, 0},   {504, 0},  {511, 0},   {8, 1},  {23, 1},
               {248, 16}, {263, 16}, {-8, 0},  {-9, 31},   {520, 1}};
  for (const auto& [angle, frame] : cases) {
    SCOPED_TRACE(angle);
    ClearCalls();
    // The previous case left its colour here; without this reset a draw that wrote nothing would
    // still pass.
    Poke<uint32_t>(command_ + 48, kNeutralSpriteColour);
    Draw(angle);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].r[0], GetParam().first_sprite + frame);
    // Offsets are whole pixels in 16.16: angle 248 is frame 16, so x becomes 0x00500000 and y
    // 0x00700000.
    EXPECT_EQ(static_cast<uint32_t>(calls()[0].r[1]), 0x00400000 + (frame << 16));
    EXPECT_EQ(static_cast<uint32_t>(calls()[0].r[2]), 0x00800000 - (frame << 16));
    EXPECT_EQ(calls()[0].r[3], 3u);
    EXPECT_EQ(Peek<uint32_t>(command_ + 48), 0x00112233u);
    EXPECT_EQ(Peek<uint32_t>(command_), kSpriteCommandHeader);
  }
}

TEST_P(DirectionSpriteTest, ASpriteThatIsNotAddedIsLeftAlone) {
  drawn_ = false;
  Draw(100);
  // The drawing is still asked for once; only its result of 0 stops the colour write.
  EXPECT_EQ(calls().size(), 1u);
  EXPECT_EQ(Peek<uint32_t>(command_ + 48), kNeutralSpriteColour);
}

const DirectionStrip kStrips[] = {
    {"A", sym::DrawDirectionSpriteA, sym::DirectionOffsetsA, 15307},
    {"B", sym::DrawDirectionSpriteB, sym::DirectionOffsetsB, 15274},
};
INSTANTIATE_TEST_SUITE_P(Strips, DirectionSpriteTest, ::testing::ValuesIn(kStrips),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::module
