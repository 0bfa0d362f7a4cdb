// The fourth character's large sprite event: the composition screen's
// variant B with the fourth character's frame, run where the event list
// runs it. The fade-in, the ten-press button sequence and its sound, the
// stored flag that stops the watch, the picture drawn every frame, and an
// instance that is no longer listed.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/composition_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kHoldButton = 0x0010;  // one of the second pad's three buttons
constexpr uint32_t kSecondPadHeld = 88 + 4, kFirstPadPressed = 8;

class LargeSpriteEventTest : public CompositionTest {
 protected:
  LargeSpriteEventTest() : CompositionTest(kVostikNormalBuild) {
    RegisterRoutine(ThisImage(), sym::PushSoundCommand);
    for (uint32_t k = 0; k < 10; ++k) SetWord(sym::LargeSpriteSequence, 1u << k, k);
    NewScreen(sym::CompositionInitB);
    refuse_all_ = true;
  }
  // One frame of the event, through the routine its node holds.
  void Step() {
    ASSERT_EQ(Node().routine.get(), Addr(sym::CompositionStepB));
    Call(sym::CompositionStepB, kKey);
  }
  // One frame with `pressed` newly pressed on the first pad.
  void Press(uint32_t pressed, uint32_t second_held = kHoldButton) {
    Poke<uint32_t>(Addr(sym::PadStates) + kFirstPadPressed, pressed);
    Poke<uint32_t>(Addr(sym::PadStates) + kSecondPadHeld, second_held);
    Step();
  }
  int16_t StepCount() { return State().sequence_step.get(); }
  uint16_t Done() { return State().finishing_mark.get(); }
};

TEST_F(LargeSpriteEventTest, FadesInOverThirtyTwoFrames) {
  for (int frame = 1; frame <= 31; ++frame) {
    Step();
    EXPECT_EQ(State().backdrop_level.get(), 8 * frame);
    EXPECT_EQ(State().emblem_level.get(), 8 * frame);
    EXPECT_EQ(State().state.get(), 0u);
  }
  EXPECT_EQ(State().pieces_running.get(), 1u);
  Step();
  EXPECT_EQ(State().backdrop_level.get(), 255);
  EXPECT_EQ(State().emblem_level.get(), 255);
  EXPECT_EQ(State().letter_flash.get(), 255 - 8);  // the frame's drawing lowers it
  EXPECT_EQ(State().state.get(), 1u);
  // The block has no comet: nothing is written past its end.
  EXPECT_EQ(Peek<uint8_t>(block_ + 17940), kFill);
  // Once faded in the levels stay, the fading word is left alone.
  State().pieces_running = 0;
  Step();
  EXPECT_EQ(State().backdrop_level.get(), 255);
  EXPECT_EQ(State().pieces_running.get(), 0u);
  // Every frame draws the picture, its particles included.
  EXPECT_GT(Scene().particle_count.get(), 0);
  EXPECT_FALSE(drawn_.empty());
  // No press was made: the finish is not marked, though the progress is
  // unfinished.
  EXPECT_EQ(Done(), 0u);
}

// Ten matching presses, spread over frames without presses and carrying
// other buttons too, complete the sequence and mark the finish; the sound
// plays once.
TEST_F(LargeSpriteEventTest, TenMatchingPressesCompleteTheSequence) {
  for (uint32_t k = 0; k < 10; ++k) {
    Press(0);  // a frame without a press changes nothing
    EXPECT_EQ(StepCount(), static_cast<int16_t>(k));
    Press((1u << k) | 0x8000);
    EXPECT_EQ(StepCount(), static_cast<int16_t>(k + 1));
    EXPECT_EQ(Done(), k == 9 ? 1 : 0);
  }
  ASSERT_EQ(CallsOf(sym::PushSoundCommand).size(), 1u);
  const auto sound = CallsOf(sym::PushSoundCommand)[0];
  EXPECT_EQ((std::vector<uint64_t>{sound.r[0], sound.r[1], sound.r[2], sound.r[3]}),
            (std::vector<uint64_t>{5, 240, 95, 254}));
  // Done: no longer watched.
  Press(0x4000);
  EXPECT_EQ(StepCount(), 10);
  EXPECT_EQ(CallsOf(sym::PushSoundCommand).size(), 1u);
  // The event's removal turns the mark into the progress's finishing flag.
  Call(sym::CompositionCleanupB, kKey, block_);
  EXPECT_EQ(Progress().finishing, 1u);
}

TEST_F(LargeSpriteEventTest, WrongPressOrNoHeldButtonResetsTheCount) {
  struct Row {
    uint32_t pressed, second_held;
  };
  // At step 9: a press without the expected bit, or the right press with
  // none of the second pad's three buttons held.
  const Row rows[] = {{1u << 8, kHoldButton}, {1u << 9, 0x8000}};
  for (const Row& r : rows) {
    State().sequence_step = 9;
    Press(r.pressed, r.second_held);
    EXPECT_EQ(StepCount(), 0);
    EXPECT_EQ(Done(), 0u);
  }
  // The breaking press is not tested against the first entry.
  State().sequence_step = 5;
  Press(1u << 0);
  EXPECT_EQ(StepCount(), 0);
  EXPECT_TRUE(CallsOf(sym::PushSoundCommand).empty());
}

TEST_F(LargeSpriteEventTest, StoredFlagStopsTheWatch) {
  Poke<uint8_t>(Addr(sym::StoredHeader) + 12, 1);
  for (uint32_t k = 0; k < 10; ++k) Press(1u << k);
  EXPECT_EQ(StepCount(), 0);
  EXPECT_EQ(Done(), 0u);
  EXPECT_TRUE(CallsOf(sym::PushSoundCommand).empty());
}

// An instance id no listed node carries: the step returns at once.
TEST_F(LargeSpriteEventTest, UnlistedInstanceDoesNothing) {
  Forget();
  Call(sym::CompositionStepB, kKey + 5);
  EXPECT_EQ(State().backdrop_level.get(), 0);
  EXPECT_TRUE(drawn_.empty());
}

// The event's start, its frame and the picture's three parts are the
// composition screen's variant B and its drawing routines, in the order
// its own step runs them: backdrop, picture, particles.
class LargeSpritePartsTest : public ModuleTest {
 protected:
  LargeSpritePartsTest() : ModuleTest(kVostikNormalBuild) {}
};

TEST_F(LargeSpritePartsTest, ThePartsAreTheCompositionsDrawing) {
  ExpectSameRoutine(sym::StartLargeSpriteEvent, sym::CompositionInitB);
  ExpectSameRoutine(sym::LargeSpriteFrameStep, sym::CompositionStepB);
  ExpectSameRoutine(sym::DrawLargeSpriteA, sym::CompositionBackdrop);
  ExpectSameRoutine(sym::DrawLargeSpriteB, sym::CompositionDraw);
  ExpectSameRoutine(sym::DrawLargeSpriteC, sym::CompositionParticles);
}

}  // namespace
}  // namespace orvane::module
