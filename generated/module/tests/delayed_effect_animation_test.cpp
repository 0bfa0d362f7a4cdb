// The delayed effect kinds' frame animations: what the start routines set,
// the per-frame routines' timeline over their tables (durations, offsets,
// sprite sets), the fading family's alpha, the signed member, and every
// member at its own address with its own frame count and tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/delayed_effect_fixture.h"

namespace orvane::module {
namespace {

using namespace delayed_record;

// Shared helpers for driving a record through a start routine and then its per-frame routine. The
// tests fill the duration tables themselves, so the expected timelines don't depend on what the
// image holds there.
class DelayedAnimationTest : public DelayedEffectTest {
 protected:
  // Writes one duration byte to the first `frames` entries. With 0 each frame lasts a single call,
  // which makes a timeline easy to count; a test then overwrites single entries to make one frame
  // stand out.
  void SetDurations(DataSymbol table, uint32_t frames, uint8_t value) {
    for (uint32_t i = 0; i < frames; ++i) *HostOf(Addr(table) + i) = value;
  }
  // Calls the per-frame routine until it returns 0 (at most `limit` calls)
  // and gives the frame shown after each call that kept the record.
  std::vector<int32_t> Frames(CodeSymbol step, uint32_t r, int limit = 200) {
    std::vector<int32_t> frames;
    // The limit is tested before the call, so reaching it doesn't advance the record once more.
    // The call that returns 0 adds no entry, but its changes stay in the record and can be checked
    // afterwards.
    for (int call = 0; call < limit && Call<uint32_t>(step, r) != 0; ++call) frames.push_back(Field(r, kFrame));
    return frames;
  }
  // Both ends are included: Range(3, 23) gives 21 values. It is empty when first is greater than
  // last.
  static std::vector<int32_t> Range(int32_t first, int32_t last) {
    std::vector<int32_t> out;
    for (int32_t i = first; i <= last; ++i) out.push_back(i);
    return out;
  }
};

// ---- Start routines ------------------------------------------------------------------

struct StartCase {
  const char* name;
  CodeSymbol start;
  // Bit 8 starts at frame 0 instead of 3. Bit 2 selects draw index 2 and bit 4 selects 3, with bit
  // 4 winning when both are set: 6 gives frame 3 and index 3, 14 gives frame 0 and index 3.
  uint32_t flags;
  int32_t frame;
  // Without bits 2 and 4 this is the family's default: 0 for the fading routines, 1 for the plain
  // ones.
  uint32_t draw_index;
  uint32_t colour;  // 0x123456 where the routine leaves it
};

class DelayedAnimStartTest : public DelayedAnimationTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(DelayedAnimStartTest, SetsUpTheFirstFrame) {
  const StartCase& row = GetParam();
  const uint32_t r = Spawn();
  SetField(r, kFlags, row.flags);
  // Marker values that show what the start routine writes. The colour survives except in the
  // tinted routines, and the alpha of 200 has to survive in all the cases, so a start does not
  // reset a fade.
  SetField(r, kColour, 0x123456);
  SetField(r, kAlpha, 200);
  EXPECT_EQ(Call<uint32_t>(row.start, r), 1u);
  // A countdown of 1 gives the first frame exactly one call: that call uses the countdown up and
  // the next one changes the frame.
  EXPECT_EQ(Field(r, kCountdown), 1);
  EXPECT_EQ(Field(r, kFrame), row.frame);
  EXPECT_EQ(static_cast<uint32_t>(Field(r, kDrawIndex)), row.draw_index);
  EXPECT_EQ(static_cast<uint32_t>(Field(r, kColour)), row.colour);
  EXPECT_EQ(Field(r, kAlpha), 200);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, DelayedAnimStartTest,
    ::testing::Values(StartCase{"FadingDefault", sym::DelayedEffectFadeStart0, 1, 3, 0, 0x123456},
                      StartCase{"PlainDefault", sym::DelayedEffectAnimStart0, 1, 3, 1, 0x123456},
                      StartCase{"FromFrameZero", sym::DelayedEffectFadeStart3, 8, 0, 0, 0x123456},
                      StartCase{"DrawIndex2", sym::DelayedEffectAnimStart4, 2, 3, 2, 0x123456},
                      StartCase{"DrawIndex3", sym::DelayedEffectFadeStart5, 4, 3, 3, 0x123456},
                      StartCase{"BitTwoWins", sym::DelayedEffectAnimStart6, 6, 3, 3, 0x123456},
                      StartCase{"AllThree", sym::DelayedEffectAnimStart6, 14, 0, 3, 0x123456},
                      StartCase{"Tinted", sym::DelayedEffectFadeStartTinted7, 1, 3, 0, 0xB99A7B},
                      StartCase{"TintedDrawIndex", sym::DelayedEffectFadeStartTinted8, 2, 3, 2, 0xB99A7B}),
    [](const auto& info) { return std::string(info.param.name); });

// The same byte 0xFE is read from entry 0 of both tables: member 10 extends its sign and gets -2,
// member 9 gets 254.
TEST_F(DelayedAnimationTest, FirstFrameDurationIsSignedOnlyForTheSignedMember) {
  *HostOf(Addr(sym::DelayedAnim10Durations)) = 0xFE;
  *HostOf(Addr(sym::DelayedAnim9Durations)) = 0xFE;
  const uint32_t r = Spawn();
  Call(sym::DelayedEffectAnimStart10, r);
  EXPECT_EQ(Field(r, kFirstDuration), -2);
  Call(sym::DelayedEffectAnimStart9, r);
  EXPECT_EQ(Field(r, kFirstDuration), 254);
}

// ---- Per-frame routines ---------------------------------------------------------------

TEST_F(DelayedAnimationTest, EachFrameOnceThenTheCallAfterTheLastEnds) {
  SetDurations(sym::DelayedFade0Durations, 24, 0);
  const uint32_t r = Spawn();
  Call(sym::DelayedEffectFadeStart0, r);
  // The first call shows frame 3 without a change, and 20 changes follow up to frame 23, the last
  // of 24. The next call moves the frame to 24, the frame count, and returns 0.
  EXPECT_EQ(Frames(sym::DelayedEffectFadeStep0, r), Range(3, 23));
  EXPECT_EQ(Field(r, kFrame), 24);
}

TEST_F(DelayedAnimationTest, AFrameOfDurationDShowsForDPlusOneCalls) {
  const uint32_t durations = Addr(sym::DelayedAnim0Durations);
  for (uint32_t i = 0; i < 27; ++i) *HostOf(durations + i) = 0;
  *HostOf(durations + 4) = 2;
  const uint32_t r = Spawn();
  SetField(r, kFlags, 8 | 1);
  Call(sym::DelayedEffectAnimStart0, r);
  // The change to frame 4 loads a countdown of 2, the next two calls use it up, and the third
  // changes to frame 5, so 4 appears three times. Bit 8 in the flags makes the run begin at frame
  // 0.
  std::vector<int32_t> expected = {0, 1, 2, 3, 4, 4, 4};
  for (int32_t i = 5; i < 27; ++i) expected.push_back(i);
  EXPECT_EQ(Frames(sym::DelayedEffectAnimStep0, r), expected);
}

TEST_F(DelayedAnimationTest, SignedMemberChangesFrameAgainAfterANegativeDuration) {
  // 0xFF is -1 here, and a countdown below zero changes the frame on the next call just as 0 does.
  // Read as 255 it would hold frame 4 until the 200-call limit. Entry 30 is set to 1, so only
  // frame 30 shows twice.
  SetDurations(sym::DelayedAnim10Durations, 33, 0xFF);
  *HostOf(Addr(sym::DelayedAnim10Durations) + 30) = 1;
  const uint32_t r = Spawn();
  Call(sym::DelayedEffectAnimStart10, r);
  EXPECT_EQ(Frames(sym::DelayedEffectAnimStep10, r), (std::vector<int32_t>{3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                                                          14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                                                          24, 25, 26, 27, 28, 29, 30, 30, 31, 32}));
}

TEST_F(DelayedAnimationTest, ShowsTheFramesSpriteSetAndOffsets) {
  SetDurations(sym::DelayedFade1Durations, 35, 0);
  // Each frame has two signed bytes, x then y, so frame 3 is at 6 and 7. The record holds them
  // scaled by 65536: 0xFF becomes -65536 and 0x80 becomes -128 * 65536.
  const uint32_t offsets = Addr(sym::DelayedFade1Offsets);
  *HostOf(offsets + 6) = 0xFF;  // frame 3
  *HostOf(offsets + 7) = 0x02;
  *HostOf(offsets + 8) = 0x7F;  // frame 4
  *HostOf(offsets + 9) = 0x80;
  const uint32_t r = Spawn();
  Call(sym::DelayedEffectFadeStart1, r);

  ASSERT_EQ(Call<uint32_t>(sym::DelayedEffectFadeStep1, r), 1u);
  // A frame's sprite set is an address inside the table, 8 bytes further for each frame.
  EXPECT_EQ(static_cast<uint32_t>(Field(r, kSpriteSet)), Addr(sym::DelayedFade1Sprites) + 8 * 3);
  EXPECT_EQ(Field(r, kOffsetX), -65536);
  EXPECT_EQ(Field(r, kOffsetY), 131072);
  ASSERT_EQ(Call<uint32_t>(sym::DelayedEffectFadeStep1, r), 1u);
  EXPECT_EQ(static_cast<uint32_t>(Field(r, kSpriteSet)), Addr(sym::DelayedFade1Sprites) + 8 * 4);
  EXPECT_EQ(Field(r, kOffsetX), 127 * 65536);
  EXPECT_EQ(Field(r, kOffsetY), -128 * 65536);
}

TEST_F(DelayedAnimationTest, TheEndingCallLeavesTheLastFrameAsItWas) {
  SetDurations(sym::DelayedAnim1Durations, 27, 0);
  const uint32_t r = Spawn();
  Call(sym::DelayedEffectAnimStart1, r);
  // Puts the record one change before the last frame: with the countdown at 0 the next call moves
  // to 26, the last of 27, and the one after that ends the animation.
  SetField(r, kFrame, 25);
  SetField(r, kCountdown, 0);
  ASSERT_EQ(Call<uint32_t>(sym::DelayedEffectAnimStep1, r), 1u);
  // Markers in place of the values frame 26 set. The ending call still raises the frame to 27, but
  // must not read offsets or a sprite set for it, since that entry lies past the tables.
  SetField(r, kOffsetX, 0x1111);
  SetField(r, kOffsetY, 0x2222);
  SetField(r, kSpriteSet, 0x3333);
  EXPECT_EQ(Call<uint32_t>(sym::DelayedEffectAnimStep1, r), 0u);
  EXPECT_EQ(Field(r, kFrame), 27);
  EXPECT_EQ(Field(r, kOffsetX), 0x1111);
  EXPECT_EQ(Field(r, kOffsetY), 0x2222);
  EXPECT_EQ(Field(r, kSpriteSet), 0x3333);
}

// 255 falls by 8 at each frame change to 7 after 31 changes and stays at 0
// from the 32nd; the plain family keeps its alpha.
TEST_F(DelayedAnimationTest, FadingFamilyLowersTheAlphaAtEachFrameChange) {
  SetDurations(sym::DelayedFade5Durations, 36, 0);
  SetDurations(sym::DelayedAnim4Durations, 36, 0);
  const uint32_t fading = Spawn(), plain = Spawn();
  // Starting at frame 0 leaves room for all 35 calls: one without a change and 34 changes reach
  // frame 34 of 36. From frame 3 the animation would end before the loop does.
  for (uint32_t r : {fading, plain}) SetField(r, kFlags, 8);
  Call(sym::DelayedEffectFadeStart5, fading);
  Call(sym::DelayedEffectAnimStart4, plain);

  std::vector<int32_t> alphas, plain_alphas;
  for (int call = 0; call < 35; ++call) {
    Call(sym::DelayedEffectFadeStep5, fading);
    Call(sym::DelayedEffectAnimStep4, plain);
    alphas.push_back(Field(fading, kAlpha));
    plain_alphas.push_back(Field(plain, kAlpha));
  }
  std::vector<int32_t> expected = {255};
  // The floor matters from the 32nd change on, where 255 - 8 * 32 would be -1.
  for (int32_t changes = 1; changes < 35; ++changes) expected.push_back(std::max(0, 255 - 8 * changes));
  EXPECT_EQ(alphas, expected);
  EXPECT_EQ(alphas[31], 7);
  EXPECT_EQ(alphas[32], 0);
  EXPECT_EQ(plain_alphas, std::vector<int32_t>(35, 255));
}

// ---- Every member -------------------------------------------------------------------------

struct MemberCase {
  const char* name;
  CodeSymbol start, step;
  // One more than the last frame shown; the step returns 0 when the frame reaches it.
  int32_t frame_count;
  DataSymbol durations;
  DataSymbol sprites;
  // Selects the expected family behaviour: draw index 0 and an alpha lowered by 8 at a change, or
  // draw index 1 and an alpha left alone.
  bool fading;
};

class DelayedAnimMemberTest : public DelayedAnimationTest, public ::testing::WithParamInterface<MemberCase> {};

// From frame 3, the countdown read at each change is the member's own table's.
TEST_P(DelayedAnimMemberTest, PlaysItsOwnTables) {
  const MemberCase& row = GetParam();
  SetDurations(row.durations, static_cast<uint32_t>(row.frame_count), 0);
  *HostOf(Addr(row.durations) + 4) = 5;
  const uint32_t r = Spawn();
  SetField(r, kAlpha, 100);
  ASSERT_EQ(Call<uint32_t>(row.start, r), 1u);
  EXPECT_EQ(Field(r, kFrameCount), row.frame_count);
  EXPECT_EQ(static_cast<uint32_t>(Field(r, kDrawIndex)), row.fading ? 0u : 1u);

  // The first call uses up the starting countdown on frame 3; the second changes to frame 4 and
  // loads its duration. Only entry 4 holds 5, so a step reading another entry or another member's
  // table would show up in the countdown.
  Call(row.step, r);
  Call(row.step, r);
  EXPECT_EQ(Field(r, kFrame), 4);
  EXPECT_EQ(Field(r, kCountdown), 5);
  EXPECT_EQ(static_cast<uint32_t>(Field(r, kSpriteSet)), Addr(row.sprites) + 32);
  // One frame change has happened in the two calls, so a fading member goes from 100 to 92.
  EXPECT_EQ(Field(r, kAlpha), row.fading ? 92 : 100);

  // From the last frame with the countdown used up, a single call must end the animation. A step
  // with a larger frame count than the row's would return 1 here.
  SetField(r, kFrame, row.frame_count - 1);
  SetField(r, kCountdown, 0);
  EXPECT_EQ(Call<uint32_t>(row.step, r), 0u);
}

// `twin` is pasted onto the step's name only, so a twin step is paired with the start routine and
// tables of member n. Left empty, it adds nothing to the step's name or the test's name.
#define FADE(n, twin, count)                                                                        \
  MemberCase {                                                                                      \
    "Fade" #n #twin, sym::DelayedEffectFadeStart##n, sym::DelayedEffectFadeStep##n##twin, count,     \
        sym::DelayedFade##n##Durations, sym::DelayedFade##n##Sprites, true                          \
  }
#define ANIM(n, count)                                                                          \
  MemberCase {                                                                                  \
    "Anim" #n, sym::DelayedEffectAnimStart##n, sym::DelayedEffectAnimStep##n, count,              \
        sym::DelayedAnim##n##Durations, sym::DelayedAnim##n##Sprites, false                     \
  }

// The names become part of the test names, so they must be unique and hold no spaces. The tinted
// starts are written out because their names don't fit FADE; they run on the steps and tables of
// members 7 and 8.
INSTANTIATE_TEST_SUITE_P(
    Members, DelayedAnimMemberTest,
    ::testing::Values(FADE(0, , 24), FADE(1, , 35), FADE(2, , 31), FADE(3, , 29), FADE(4, , 33),
                      FADE(5, , 36), FADE(6, , 32), FADE(7, , 35), FADE(7, Twin, 35), FADE(8, , 28),
                      FADE(8, Twin, 28), FADE(9, , 31), FADE(10, , 27),
                      MemberCase{"FadeTinted7", sym::DelayedEffectFadeStartTinted7,
                                 sym::DelayedEffectFadeStep7, 35, sym::DelayedFade7Durations,
                                 sym::DelayedFade7Sprites, true},
                      MemberCase{"FadeTinted8", sym::DelayedEffectFadeStartTinted8,
                                 sym::DelayedEffectFadeStep8Twin, 28, sym::DelayedFade8Durations,
                                 sym::DelayedFade8Sprites, true},
                      ANIM(0, 27), ANIM(1, 27), ANIM(2, 31), ANIM(3, 35), ANIM(4, 36), ANIM(5, 39),
                      ANIM(6, 43), ANIM(7, 35), ANIM(8, 29), ANIM(9, 36), ANIM(10, 33), ANIM(11, 27)),
    [](const auto& info) { return std::string(info.param.name); });

#undef FADE
#undef ANIM

}  // namespace
}  // namespace orvane::module
