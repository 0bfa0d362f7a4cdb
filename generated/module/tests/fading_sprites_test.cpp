// The full-screen sequence's fading sprites: their ring, their fade rules and
// their draw pass.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "generated/module/tests/screen_effects_fixture.h"

namespace orvane::module {
namespace {

// A sprite enters the pool either through Emit, which takes a ring slot and raises the count, or
// by writing an Entry directly, which does neither; a test that writes directly has to set the
// count itself where it matters.
class FadingSpritesTest : public ScreenEffectsTest {
 protected:
  using ScreenEffectsTest::ScreenEffectsTest;

  // Starts a sprite through the routine's entry (the start fade is its
  // ninth argument, on the stack).
  void Emit(uint32_t kind, int32_t x, int32_t y, uint32_t layer, uint32_t angle, uint32_t speed, uint32_t offset,
            int32_t fade) {
    Call(sym::EmitFadeSprite, block_.address(), kind, x, y, layer, angle, speed, offset, fade);
  }
  void Update() { Call(sym::UpdateFadeSprites, block_.address()); }
  void DrawPass() { Call(sym::DrawFadeSprites, block_.address()); }
  FadeSprite& Entry(uint32_t i) { return Block().fade_sprites[i]; }
  // Copies everything from the first entry up to trail_state, so a comparison also catches writes
  // to whatever fields lie between the two.
  std::vector<uint8_t> PoolBytes() {
    const uint8_t* from = reinterpret_cast<const uint8_t*>(&Block().fade_sprites[0]);
    return std::vector<uint8_t>(
        from, from + (offsetof(ScreenWorkBlock, trail_state) - offsetof(ScreenWorkBlock, fade_sprites)));
  }
};

// [ring]

TEST_F(FadingSpritesTest, EmitTakesTheRingsNextEntryAndSetsItsMotion) {
  // Three arguments are wider than what is kept: 0x103 keeps 3, speed 0xFFFF is read as signed
  // 16-bit, and 0x1FFFE keeps 0xFFFE, which is -2. The angle is stored whole and reduced only for
  // the motion: 640 - 512 = 128.
  Emit(0x103, 5 * kPixel, 6 * kPixel, 252, 0x0280, 0xFFFF, 0x1FFFE, 77);
  const FadeSprite& e = Entry(0);
  EXPECT_EQ(e.state, 1);
  EXPECT_EQ(e.kind, 3);  // the kind's low byte
  EXPECT_EQ(e.angle, 0x0280);
  EXPECT_EQ(e.speed, 0xFFFF);
  EXPECT_EQ(e.sprite_offset, -2);
  EXPECT_EQ(e.x, 5 * kPixel);
  EXPECT_EQ(e.y, 6 * kPixel);
  // Angle 0x280 is angle 128; speed 0xFFFF is -1.
  EXPECT_EQ(e.vx, -Sine(128));
  EXPECT_EQ(e.vy, -Cosine(128));
  EXPECT_EQ(e.fade, 77);
  EXPECT_EQ(e.layer, 252u);
  EXPECT_EQ(Block().fade_sprite_count, 1);
  EXPECT_EQ(Block().ring_take, 1);
  EXPECT_EQ(Block().ring_return, 0);
}

TEST_F(FadingSpritesTest, AFullPoolStartsNothing) {
  // The count is what says full, one entry for each ring slot from 0 to 1023; the take index at 17
  // gives no hint of it.
  Block().fade_sprite_count = 1024;
  Block().ring_take = 17;
  const std::vector<uint8_t> before = PoolBytes();
  Emit(1, 0, 0, 251, 0, 1, 0, 50);
  EXPECT_EQ(PoolBytes(), before);
}

TEST_F(FadingSpritesTest, BothRingIndicesWrapAfterTheLastSlot) {
  Block().ring_take = 1023;
  Emit(2, 0, 0, 251, 0, 0, 0, 0);
  EXPECT_EQ(Block().ring_take, 0);
  EXPECT_EQ(Entry(1023).state, 1);

  // Kind 2 from fade 0 ends on its first update; its address goes to the
  // slot at the return index.
  Block().ring_return = 1023;
  // Cleared first, so the address found here afterwards must have been written by the update and
  // not left from the set-up.
  Block().fade_sprite_ring[1023] = 0;
  Update();
  EXPECT_EQ(Entry(1023).state, 0);
  EXPECT_EQ(Block().fade_sprite_ring[1023], FadeEntry(1023));
  EXPECT_EQ(Block().ring_return, 0);
  EXPECT_EQ(Block().fade_sprite_count, 0);
}

TEST_F(FadingSpritesTest, EndedEntriesReturnToTheRingInAddressOrder) {
  // Kind 0 loses 18 an update: 100 becomes 82 and stays, 0 becomes -18 and ends. Entries 1 and 4
  // of the five end, which leaves a count of 3 and moves the return index from 500 to 502.
  for (uint32_t i = 0; i < 4; ++i) Emit(0, 0, 0, 251, 0, 0, 0, i == 1 ? 0 : 100);
  Emit(0, 0, 0, 251, 0, 0, 0, 0);
  Block().ring_return = 500;
  Update();
  EXPECT_EQ(Block().fade_sprite_ring[500], FadeEntry(1));
  EXPECT_EQ(Block().fade_sprite_ring[501], FadeEntry(4));
  EXPECT_EQ(Block().ring_return, 502);
  EXPECT_EQ(Block().fade_sprite_count, 3);
}

TEST_F(FadingSpritesTest, AKindAboveThreeStaysTakenUnmovedForTheRestOfTheScreen) {
  FadeSprite& e = Entry(0);
  e.x = 0x1111;
  e.fade = 0x2222;
  // Makes any move visible: three updates at 5 would take x from 0x1111 to 0x1120.
  e.vx = 5;
  Emit(4, 9, 9, 251, 0, 3, 0, 100);
  EXPECT_EQ(e.state, 1);
  EXPECT_EQ(e.kind, 4);
  EXPECT_EQ(e.fade, 0x2222);
  EXPECT_EQ(Block().fade_sprite_count, 1);
  for (int frame = 0; frame < 3; ++frame) Update();
  EXPECT_EQ(e.x, 0x1111);
  EXPECT_EQ(e.state, 1);
  EXPECT_EQ(Block().fade_sprite_count, 1);
  DrawPass();
  EXPECT_TRUE(drawn_.empty());
}

// [fade]

TEST_F(FadingSpritesTest, EachKindFadesByItsRule) {
  struct Case {
    uint8_t kind, state;
    int32_t fade;
    uint8_t state_after;
    int32_t fade_after;
  };
  // Kind 0 loses 18 an update and kind 2 loses 2; both end below 0. In state 1, kind 1 gains 16 up
  // to 192 and kind 3 gains 8 up to 240; otherwise they lose 8 and 4, and they end at 0 already.
  // Only passing the cap changes the state: 180 + 16 = 196 is cut to 192 with state 2, while 176 +
  // 16 = 192 stays in state 1. A fade-in can end too: -20 + 16 = -4.
  const Case cases[] = {
      {0, 1, 18, 1, 0},                          // kind 0 has no fade-in, and 0 is kept
      {0, 1, 0, 0, 0},                           // below 0: freed
      {0, 2, 17, 0, 0},    {1, 1, 180, 2, 192},  // 196: capped, fading out from the next update
      {1, 1, 176, 1, 192},                       // reaches the cap without passing it
      {1, 2, 192, 2, 184}, {1, 2, 8, 0, 0},      // 0: freed
      {1, 1, -20, 0, 0},   {1, 9, 10, 9, 2},     // any other state fades out
      {2, 1, 0, 0, 0},                           // -2: freed
      {2, 1, 2, 1, 0},                           // 0 is kept
      {3, 1, 236, 2, 240}, {3, 1, 232, 1, 240}, {3, 2, 240, 2, 236}, {3, 2, 4, 0, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << int(t.kind) << " " << int(t.state) << " " << t.fade);
    FadeSprite& e = Entry(3);
    e.state = t.state;
    e.kind = t.kind;
    e.fade = t.fade;
    e.x = 10;
    e.y = 20;
    e.vx = -3;
    e.vy = 4;
    Block().fade_sprite_count = 1;
    Update();
    EXPECT_EQ(e.state, t.state_after);
    EXPECT_EQ(e.fade, t.fade_after);
    // The move is made even in the update that frees the entry, so these hold for every row.
    EXPECT_EQ(e.x, 7);
    EXPECT_EQ(e.y, 24);
    EXPECT_EQ(Block().fade_sprite_count, t.state_after == 0 ? 0 : 1);
  }
}

TEST_F(FadingSpritesTest, AKindOneSpriteRisesToItsCapThenFadesOutToItsEnd) {
  Emit(1, 0, 0, 251, 0, 0, 0, 180);
  std::vector<int32_t> fades;
  // The limit of 40 only stops a sprite that never ends; the expected run takes 25 updates.
  for (int frame = 0; frame < 40 && Entry(0).state != 0; ++frame) {
    Update();
    fades.push_back(Entry(0).fade);
  }
  std::vector<int32_t> expected = {192};
  for (int32_t f = 184; f > 0; f -= 8) expected.push_back(f);
  expected.push_back(0);
  EXPECT_EQ(fades, expected);
  EXPECT_EQ(Block().fade_sprite_count, 0);
}

// [draw]

TEST_F(FadingSpritesTest, DrawPassDrawsEachKindsSprites) {
  struct Drawn {
    uint32_t id, alpha, colour;
  };
  struct Case {
    uint8_t kind, state;
    int16_t offset;
    int32_t fade;
    std::vector<Drawn> sprites;
  };
  // Kinds 0 and 1 draw 372 + offset, so -2 gives 370. Kind 3 draws 372 + offset in the glow colour
  // at two thirds of the fade, then 357 + offset at the whole fade: 255 gives 170 and 255. Only
  // the level's low byte is kept, so 0x1AB gives 0xAB and -6 gives 0xFC and 0xFA.
  const Case cases[] = {
      {0, 1, 5, 0x1AB, {{377, 0xAB, 0}}},
      {1, 2, -2, 9, {{370, 9, 0}}},
      {2, 1, 0, 30, {{0, 30, 0}}},  // the raw offset is the id
      {2, 1, 1200, 30, {{1200, 30, 0}}},
      {3, 1, 1, 255, {{373, 170, 0x008000}, {358, 255, 0}}},
      {3, 2, 1, 1, {{373, 0, 0x008000}, {358, 1, 0}}},
      {3, 2, 1, -6, {{373, 0xFC, 0x008000}, {358, 0xFA, 0}}},
      {4, 1, 1, 50, {}},
      {255, 1, 1, 50, {}},
      {1, 0, 1, 50, {}},  // free, whatever it holds
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(testing::Message() << int(t.kind) << " " << t.fade);
    drawn_.clear();
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    // Written without Emit, so the count is not raised and the pass has to find the sprite by its
    // state.
    FadeSprite& e = Entry(900);
    e.state = t.state;
    e.kind = t.kind;
    e.sprite_offset = t.offset;
    e.fade = t.fade;
    e.x = 3 * kPixel;
    e.y = 4 * kPixel;
    e.layer = 252;
    DrawPass();
    ASSERT_EQ(drawn_.size(), t.sprites.size());
    for (size_t n = 0; n < drawn_.size(); ++n) {
      EXPECT_EQ(drawn_[n].id, t.sprites[n].id);
      EXPECT_EQ(drawn_[n].x, 3 * kPixel);
      EXPECT_EQ(drawn_[n].y, 4 * kPixel);
      EXPECT_EQ(drawn_[n].layer, 252u);
      EXPECT_EQ(Header(n), kScreenModeA | t.sprites[n].alpha << 8);
      EXPECT_EQ(Colour(n), t.sprites[n].colour);
    }
    EXPECT_EQ(BlendCount(), t.sprites.size());
  }
}

TEST_F(FadingSpritesTest, DrawPassCountsOnlyTheSpritesThatDrewAndWalksInAddressOrder) {
  for (const uint32_t i : {2u, 7u, 1000u}) {
    Entry(i).state = 1;
    Entry(i).kind = 3;
    Entry(i).sprite_offset = static_cast<int16_t>(i);
    Entry(i).fade = 90;
  }
  // Refuses entry 7's second sprite and entry 1000's first. Refused requests are still recorded in
  // drawn_, so six are seen but four tallied, and a refused glow does not hold back the sprite
  // after it.
  refused_ = {357 + 7, 372 + 1000};
  DrawPass();
  ASSERT_EQ(drawn_.size(), 6u);
  const uint32_t ids[] = {374, 359, 379, 364, 1372, 1357};
  for (size_t n = 0; n < 6; ++n) EXPECT_EQ(drawn_[n].id, ids[n]);
  EXPECT_EQ(BlendCount(), 4u);
}

TEST_F(FadingSpritesTest, AnEmptyPoolDrawsNothing) {
  SetWord(sym::FrameTallies, 12, kFlaggedSpriteTally);
  DrawPass();
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(BlendCount(), 12u);
}

// [builds]

class FadingSpritesBuildTest : public FadingSpritesTest, public ::testing::WithParamInterface<ScreenBuildRow> {
 protected:
  // GetParam is static and set before the fixture is built, so the base class can already be given
  // its build here.
  FadingSpritesBuildTest() : FadingSpritesTest(*GetParam().build) {}
};

TEST_P(FadingSpritesBuildTest, TheGlowColourFollowsTheModule) {
  Emit(3, 0, 0, 251, 0, 0, 0, 30);
  DrawPass();
  ASSERT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(Colour(0), GetParam().glow_colour);
  EXPECT_EQ(Colour(1), 0u);
}

INSTANTIATE_TEST_SUITE_P(Builds, FadingSpritesBuildTest, ::testing::ValuesIn(kScreenBuildRows), ScreenRowName);

}  // namespace
}  // namespace orvane::module
