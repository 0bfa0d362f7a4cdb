/*
 * Checks how sparks are set up, stepped and drawn, working on one 56-byte spark record through its
 * raw offsets. The set-ups draw random numbers for frame, speed, direction and delay; the tests
 * repeat the same draws from the same seed and compare both fields and final seed. The steps then
 * slow the spark, advance its frame, move it, fade it and draw it, returning 0 once it has faded
 * out. Because one record serves a whole test, each case must first restore the fields it depends
 * on.
 */
#include <gtest/gtest.h>

#include <functional>

#include "generated/module/tests/composition_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kSparkSeed = 0x2468ACE1;

class SparkEffectsTest : public CompositionTest {
 protected:
  SparkEffectsTest() {
    spark_ = Alloc(56);
    SetWord(sym::RandomSeed, kSparkSeed);
    // Kind 1: sprite 700 with five frames and an offset table; kind 2 has one
    // frame and no offsets.
    Poke<uint16_t>(Addr(sym::SparkKindTable) + 8, 700);
    // A kind takes eight bytes in the table: sprite, frame count, then the address of its offsets,
    // so kind 1 begins at byte 8 and kind 2 at byte 16.
    Poke<uint16_t>(Addr(sym::SparkKindTable) + 10, 5);
    // Room for 32 frames of two signed bytes each, x then y.
    offsets_ = Alloc(64);
    Poke<uint32_t>(Addr(sym::SparkKindTable) + 12, offsets_);
    Poke<uint16_t>(Addr(sym::SparkKindTable) + 16, 800);
    Poke<uint16_t>(Addr(sym::SparkKindTable) + 18, 1);
  }
  int16_t Half(uint32_t offset) { return Peek<int16_t>(spark_ + offset); }
  void SetHalf(uint32_t offset, int16_t v) { Poke<int16_t>(spark_ + offset, v); }
  // A spark ready to step: sprite 700, frame 0, full alpha, no delay.
  void Ready(int16_t speed, int16_t timer) {
    // Position, direction and the offset table are left alone, so a test that relies on them sets
    // them itself.
    Poke<uint32_t>(spark_ + 28, 700);
    SetHalf(24, speed);
    SetHalf(38, timer);
    SetHalf(42, 255);
    SetHalf(46, 0);
    SetHalf(32, 0);
  }
  uint32_t spark_ = 0, offsets_ = 0;
};

TEST_F(SparkEffectsTest, SetUpsDrawTheirSpeedDirectionAndDelay) {
  struct Case {
    const char* name;
    CodeSymbol init;
    // The fourth draw is reduced by this modulus to give m.
    uint32_t m_range;
    std::function<int32_t(int32_t, int32_t)> speed;
    std::function<int32_t(int32_t)> direction;       // from m
    std::function<int32_t(int32_t, int32_t)> delay;  // from speed and b
  };
  const std::vector<Case> cases = {
      {"A", sym::SparkInitA, 15, [](int32_t a, int32_t b) { return 36 + a + b; },
       [](int32_t m) { return 100 + (m - 7) / 4; }, [](int32_t s, int32_t) { return s / 2 + 32; }},
      {"B", sym::SparkInitB, 15, [](int32_t a, int32_t b) { return 52 + a + 2 * b; },
       [](int32_t m) { return 100 + (m - 7) / 4; }, [](int32_t s, int32_t) { return s / 2 + 32; }},
      {"C", sym::SparkInitC, 43, [](int32_t a, int32_t) { return 2 * (26 + a); }, [](int32_t m) { return 4 * m + 172; },
       [](int32_t, int32_t b) { return 4 * (5 + b); }},
      {"D", sym::SparkInitD, 43, [](int32_t a, int32_t) { return 2 * (26 + a); }, [](int32_t m) { return 8 * m - 168; },
       [](int32_t, int32_t b) { return 4 * (5 + b); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (const uint32_t seed : {kSparkSeed, 0x13572468u, 0xFFFF0000u}) {
      // The record is reused for each set-up and seed, so it is wiped to keep an earlier result
      // from passing as a new one.
      std::memset(HostOf(spark_), 0, 56);
      Poke<uint8_t>(spark_ + 1, 13);  // wraps to kind 1
      // Set-ups A and B turn this starting direction slightly. The division rounds toward zero: m
      // = 0 gives 100 - 1 = 99, and m = 14 gives 101.
      Poke<uint16_t>(spark_ + 26, 100);
      SetWord(sym::RandomSeed, seed);
      Call(k.init, spark_);
      uint32_t s = seed;
      // The draws must come in the module's order: frame, a, b, m. Swapping two would leave the
      // final seed the same but change the fields.
      const uint32_t frame = NextDraw(s) % 5;
      const int32_t a = static_cast<int32_t>(NextDraw(s) & 15), b = static_cast<int32_t>(NextDraw(s) & 15);
      const int32_t m = static_cast<int32_t>(NextDraw(s) % k.m_range);
      // Equal seeds show that the set-up made exactly four draws.
      EXPECT_EQ(WordAt(sym::RandomSeed), s);
      EXPECT_EQ(Peek<uint32_t>(spark_ + 28), 700u);
      EXPECT_EQ(Half(32), static_cast<int16_t>(frame));
      EXPECT_EQ(Peek<uint32_t>(spark_ + 52), offsets_);
      EXPECT_EQ(Half(42), 255);
      EXPECT_EQ(Half(40), 1);
      EXPECT_EQ(Half(38), 1);
      // With a = 3 and b = 5, set-up A gives speed 44 and delay 44 / 2 + 32 = 54.
      const int32_t speed = k.speed(a, b);
      EXPECT_EQ(Half(24), speed);
      // The direction is stored as an unsigned half word, so a negative result becomes large:
      // set-up D with m = 0 gives -168, stored as 65368. That is 256 or more and selects variant
      // 2, while m = 21 gives 0 and leaves the variant alone.
      const uint16_t direction = static_cast<uint16_t>(k.direction(m));
      EXPECT_EQ(Peek<uint16_t>(spark_ + 26), direction);
      EXPECT_EQ(Half(46), k.delay(speed, b));
      EXPECT_EQ(Peek<uint16_t>(spark_ + 48), direction >= 256 ? 2u : 0u);
    }
  }
}

TEST_F(SparkEffectsTest, AOneFrameKindStartsAtFrameZeroWithOneDrawFewer) {
  Poke<uint8_t>(spark_ + 1, 2);
  Poke<uint16_t>(spark_ + 48, 1);  // the owner's variant stays below 256
  Call(sym::SparkInitA, spark_);
  uint32_t s = kSparkSeed;
  // A single frame leaves nothing to choose, so the draws are a, b and m.
  for (int i = 0; i < 3; ++i) NextDraw(s);
  EXPECT_EQ(WordAt(sym::RandomSeed), s);
  EXPECT_EQ(Half(32), 0);
  EXPECT_EQ(Peek<uint32_t>(spark_ + 52), 0u);
  EXPECT_EQ(Peek<uint16_t>(spark_ + 48), 1u);
}

TEST_F(SparkEffectsTest, StepsSlowTheSparkDownToTheirFloor) {
  const struct {
    const char* name;
    CodeSymbol step;
    int16_t speed, timer;
    int16_t speed_after, timer_after;
  } cases[] = {
      {"A at speed 1 stops at 0", sym::SparkStepA, 1, 0, 0, 3},
      {"A from 17 on reloads 1", sym::SparkStepA, 17, 0, 15, 1},
      {"A below 17 reloads 3", sym::SparkStepA, 16, 0, 14, 3},
      {"A waits for its timer", sym::SparkStepA, 16, 2, 16, 1},
      {"A at rest keeps counting", sym::SparkStepA, 0, 0, 0, -1},
      {"B holds at 10", sym::SparkStepB, 10, 0, 10, -1},
      {"B slows above 10", sym::SparkStepB, 11, 0, 9, 3},
      {"B from 17 on reloads 1", sym::SparkStepB, 30, 0, 28, 1},
  };
  for (const auto& k : cases) {
    // A timer of 0 is due on this step: the speed falls by 2 and the timer is reloaded. The reload
    // depends on the speed before the fall, so 17 drops to 15 and still reloads 1. Step B tests
    // its floor of 10 beforehand too, so 11 falls to 9. With the speed at its floor there is no
    // reload, and the timer runs on to -1.
    Ready(k.speed, k.timer);
    EXPECT_EQ(Call<uint32_t>(k.step, spark_), 1u) << k.name;
    EXPECT_EQ(Half(24), k.speed_after) << k.name;
    EXPECT_EQ(Half(38), k.timer_after) << k.name;
  }
}

TEST_F(SparkEffectsTest, FramesAdvanceBySpeedAndPositionsMoveWithIt) {
  const struct {
    int16_t speed;
    int16_t frame, frame_after;
  } cases[] = {{28, 0, 4}, {27, 5, 5}, {26, 0, 2}, {20, 0, 2}, {19, 5, 5}, {18, 0, 1}, {0, 31, 0}, {40, 30, 2}};
  for (const auto& k : cases) {
    // A timer of 100 keeps the speed constant during the step. The frame moves by 4 at speeds 28
    // and 40, by 2 at 20 and 26, and by 1 at 18 and 0, but stays put at exactly 27 and 19. It
    // wraps at 32: 30 + 4 gives 2.
    Ready(k.speed, 100);
    SetHalf(32, k.frame);
    Poke<uint16_t>(spark_ + 26, 5);
    Poke<int32_t>(spark_ + 4, 0);
    Poke<int32_t>(spark_ + 8, 0);
    Call<uint32_t>(sym::SparkStepA, spark_);
    EXPECT_EQ(Half(32), k.frame_after) << k.speed;
    EXPECT_EQ(Peek<int32_t>(spark_ + 4), Sine(5) * k.speed) << k.speed;
    // The 0x8000 comes off y at each step whatever the speed, so a spark at rest still drifts.
    EXPECT_EQ(Peek<int32_t>(spark_ + 8), Cosine(5) * k.speed - 0x8000) << k.speed;
  }
}

TEST_F(SparkEffectsTest, DrawsAtItsFramesOffsetWithItsAlphaAndVariant) {
  Ready(0, 100);
  SetHalf(32, 2);  // advances to 3
  Poke<uint32_t>(spark_ + 52, offsets_);
  // Frame 3 has its offsets at bytes 6 and 7. They are signed, so -3 moves the sprite from x = 10
  // to 7.
  Poke<int8_t>(offsets_ + 6, -3);
  Poke<int8_t>(offsets_ + 7, 5);
  Poke<int32_t>(spark_ + 4, 10 * kPixel);
  Poke<int32_t>(spark_ + 8, 20 * kPixel);
  SetHalf(12, 251);
  Poke<uint16_t>(spark_ + 48, 3);
  SetHalf(42, 0x90);
  Call<uint32_t>(sym::SparkStepA, spark_);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].id, 703u);
  EXPECT_EQ(drawn_[0].x, 7 * kPixel);
  EXPECT_EQ(drawn_[0].y, 25 * kPixel - 0x8000);
  EXPECT_EQ(drawn_[0].layer, 251u);
  // With no delay left the alpha falls by 8 before drawing: 0x90 becomes 0x88, seen here as
  // 0x8800. The variant 3 sits from bit 26 up.
  EXPECT_EQ(Header(drawn_[0]), 0x11000000u | 0x02230000u | 0x8800u | 3u << 26);
  EXPECT_EQ(BlendCount(), 1u);

  // A refused sprite is not counted; the spark lives on.
  refuse_all_ = true;
  EXPECT_EQ(Call<uint32_t>(sym::SparkStepA, spark_), 1u);
  EXPECT_EQ(BlendCount(), 1u);
}

TEST_F(SparkEffectsTest, ADelayOfTwentyHoldsFullAlphaThenFadesOutThirtyTwoFramesLater) {
  Ready(0, 100);
  SetHalf(46, 20);
  for (int frame = 1; frame <= 20; ++frame) {
    ASSERT_EQ(Call<uint32_t>(sym::SparkStepA, spark_), 1u);
    EXPECT_EQ(Half(42), 255) << frame;
  }
  // These 31 steps take 8 each from the alpha: 255 - 248 = 7. The next step would go below 0, so
  // it ends the spark without drawing it.
  for (int frame = 21; frame < 52; ++frame) ASSERT_EQ(Call<uint32_t>(sym::SparkStepA, spark_), 1u) << frame;
  EXPECT_EQ(Half(42), 7);
  Forget();
  EXPECT_EQ(Call<uint32_t>(sym::SparkStepA, spark_), 0u);
  EXPECT_TRUE(drawn_.empty());
}

TEST_F(SparkEffectsTest, KindWordsReadTheTableAfterTheKinds) {
  SetWord(sym::SparkKindWords, 0xAAAA0001, 6);
  SetWord(sym::SparkKindWords, 0xBBBB0002, 7);
  // Each kind has two words side by side: for kind 3, A reads word 2 * 3 = 6 and B reads word 7.
  EXPECT_EQ(Call<uint32_t>(sym::SparkKindWordA, 3u), 0xAAAA0001u);
  EXPECT_EQ(Call<uint32_t>(sym::SparkKindWordB, 3u), 0xBBBB0002u);
}

}  // namespace
}  // namespace orvane::module
