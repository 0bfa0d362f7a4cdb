// The fourth character's large sprite event frame step: the fade-in, the
// ten-press button sequence and its sound, the three drawing routines, and
// an instance that is no longer listed.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kFaded = 0, kLevelA = 18, kLevelB = 20, kFullLevel = 32, kFading = 36, kStep = 48, kDone = 50;
constexpr uint32_t kInstance = 0x77;
constexpr uint32_t kHoldButton = 0x0010;  // one of the second pad's three buttons
constexpr uint32_t kSecondPadHeld = 88 + 4, kFirstPadPressed = 8;

class LargeSpriteEventTest : public ModuleTest {
 protected:
  LargeSpriteEventTest() : ModuleTest(kVostikNormalBuild) {
    for (CodeSymbol s : {sym::DrawLargeSpriteA, sym::DrawLargeSpriteB, sym::DrawLargeSpriteC, sym::PushSoundCommand}) {
      RegisterRoutine(ThisImage(), s);
    }
    // An unrelated node first, then the event's: the walk takes the match.
    const uint32_t other = Words({0, 0, kInstance + 1, 0, 0, 0, 0, Alloc(64)});
    const uint32_t node = Words({0, 0, kInstance, 0, 0, 0, 0, block_});
    Poke<uint32_t>(other, node);
    SetWord(sym::EventListHead, other);
    for (uint32_t k = 0; k < 10; ++k) SetWord(sym::LargeSpriteSequence, 1u << k, k);
  }
  void Step() { Call(sym::LargeSpriteFrameStep, kInstance); }
  // One frame with `pressed` newly pressed on the first pad.
  void Press(uint32_t pressed, uint32_t second_held = kHoldButton) {
    Poke<uint32_t>(Addr(sym::PadStates) + kFirstPadPressed, pressed);
    Poke<uint32_t>(Addr(sym::PadStates) + kSecondPadHeld, second_held);
    Step();
  }
  int16_t StepCount() { return Peek<int16_t>(block_ + kStep); }
  uint32_t block_ = Alloc(17940);
};

TEST_F(LargeSpriteEventTest, FadesInOverThirtyTwoFrames) {
  for (int frame = 1; frame <= 31; ++frame) {
    Step();
    EXPECT_EQ(Peek<uint16_t>(block_ + kLevelA), 8 * frame);
    EXPECT_EQ(Peek<uint16_t>(block_ + kLevelB), 8 * frame);
    EXPECT_EQ(Peek<uint32_t>(block_ + kFaded), 0u);
  }
  EXPECT_EQ(Peek<uint32_t>(block_ + kFading), 1u);
  Step();
  EXPECT_EQ(Peek<uint16_t>(block_ + kLevelA), 255);
  EXPECT_EQ(Peek<uint16_t>(block_ + kLevelB), 255);
  EXPECT_EQ(Peek<uint32_t>(block_ + kFullLevel), 255u);
  EXPECT_EQ(Peek<uint32_t>(block_ + kFaded), 1u);
  // Once faded in the levels stay, the fading word is left alone.
  Poke<uint32_t>(block_ + kFading, 0);
  Step();
  EXPECT_EQ(Peek<uint16_t>(block_ + kLevelA), 255);
  EXPECT_EQ(Peek<uint32_t>(block_ + kFading), 0u);
  // Every frame draws the picture's three parts in order, with the block.
  EXPECT_EQ(CallsOf(sym::DrawLargeSpriteA).size(), 33u);
  EXPECT_EQ(CallsOf(sym::DrawLargeSpriteC).size(), 33u);
  EXPECT_EQ(CallsOf(sym::DrawLargeSpriteB)[0].r[0], block_);
  const std::vector<uint32_t> order = CalledAddresses();
  const std::vector<uint32_t> first(order.begin(), order.begin() + 3);
  EXPECT_EQ(first, (std::vector<uint32_t>{Addr(sym::DrawLargeSpriteA), Addr(sym::DrawLargeSpriteB),
                                          Addr(sym::DrawLargeSpriteC)}));
}

// Ten matching presses, spread over frames without presses and carrying
// other buttons too, complete the sequence; the sound plays once.
TEST_F(LargeSpriteEventTest, TenMatchingPressesCompleteTheSequence) {
  for (uint32_t k = 0; k < 10; ++k) {
    Press(0);  // a frame without a press changes nothing
    EXPECT_EQ(StepCount(), static_cast<int16_t>(k));
    Press((1u << k) | 0x8000);
    EXPECT_EQ(StepCount(), static_cast<int16_t>(k + 1));
    EXPECT_EQ(Peek<uint16_t>(block_ + kDone), k == 9 ? 1 : 0);
  }
  ASSERT_EQ(CallsOf(sym::PushSoundCommand).size(), 1u);
  const auto sound = CallsOf(sym::PushSoundCommand)[0];
  EXPECT_EQ((std::vector<uint64_t>{sound.r[0], sound.r[1], sound.r[2], sound.r[3]}),
            (std::vector<uint64_t>{5, 240, 95, 254}));
  // Done: no longer watched.
  Press(0x4000);
  EXPECT_EQ(StepCount(), 10);
  EXPECT_EQ(CallsOf(sym::PushSoundCommand).size(), 1u);
}

TEST_F(LargeSpriteEventTest, WrongPressOrNoHeldButtonResetsTheCount) {
  struct Row {
    uint32_t pressed, second_held;
  };
  // At step 9: a press without the expected bit, or the right press with
  // none of the second pad's three buttons held.
  const Row rows[] = {{1u << 8, kHoldButton}, {1u << 9, 0x8000}};
  for (const Row& r : rows) {
    Poke<int16_t>(block_ + kStep, 9);
    Press(r.pressed, r.second_held);
    EXPECT_EQ(StepCount(), 0);
    EXPECT_EQ(Peek<uint16_t>(block_ + kDone), 0);
  }
  // The breaking press is not tested against the first entry.
  Poke<int16_t>(block_ + kStep, 5);
  Press(1u << 0);
  EXPECT_EQ(StepCount(), 0);
  EXPECT_TRUE(CallsOf(sym::PushSoundCommand).empty());
}

TEST_F(LargeSpriteEventTest, StoredFlagStopsTheWatch) {
  Poke<uint8_t>(Addr(sym::StoredHeader) + 12, 1);
  for (uint32_t k = 0; k < 10; ++k) Press(1u << k);
  EXPECT_EQ(StepCount(), 0);
  EXPECT_EQ(Peek<uint16_t>(block_ + kDone), 0);
  EXPECT_TRUE(CallsOf(sym::PushSoundCommand).empty());
}

// An instance id no listed node carries: the step returns at once.
TEST_F(LargeSpriteEventTest, UnlistedInstanceDoesNothing) {
  Call(sym::LargeSpriteFrameStep, kInstance + 5);
  EXPECT_EQ(Peek<uint16_t>(block_ + kLevelA), 0);
  EXPECT_TRUE(CallsOf(sym::DrawLargeSpriteA).empty());
}

// The picture's three parts are the composition screen's drawing routines,
// in the order its own step runs them: backdrop, picture, particles.
class LargeSpritePartsTest : public ModuleTest {
 protected:
  LargeSpritePartsTest() : ModuleTest(kVostikNormalBuild) {}
};

TEST_F(LargeSpritePartsTest, ThePartsAreTheCompositionsDrawing) {
  ExpectSameRoutine(sym::DrawLargeSpriteA, sym::CompositionBackdrop);
  ExpectSameRoutine(sym::DrawLargeSpriteB, sym::CompositionDraw);
  ExpectSameRoutine(sym::DrawLargeSpriteC, sym::CompositionParticles);
}

}  // namespace
}  // namespace orvane::module
