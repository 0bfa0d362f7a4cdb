/*
 * Runs the draw routines of two landers against a prepared object and checks the sprites they ask
 * for. Known positions, view offsets and generated offset tables go into memory first, so each
 * expected sprite can be worked out from the same formulas. The phase word decides whether and
 * where the shadow stands, while the posture word picks the body's sprite set. The shadow is
 * requested before the body, so the tests read the body as the second entry of `drawn_`.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/composite_task_fixture.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace lander_drawing_tests {

// Posture 0 draws an air frame, 1 a landing frame, and 2 or 9 a moving one; the frame word that
// counts changes with it.
constexpr uint32_t kX = 8, kY = 12, kTargetX = 16, kTargetY = 20, kHeight = 28, kCloseness = 40, kDirection = 56,
                   kPhase = 76, kMotionFrame = 124, kAirFrame = 148, kLandingFrame = 160, kPosture = 164, kTint = 180;
// The sum of the two words the constructor sets, 30 + 20. The body is drawn on this layer and the
// shadow one below.
constexpr uint32_t kLayer = 50;  // +168 and +184
// The view block's offsets: 3.5 and -2.25 pixels, of which whole pixels
// count.
constexpr int32_t kViewX = 0x38000, kViewY = -0x24000;
// Position and target differ on both axes, so a shadow placed at the wrong one of the two shows in
// x and in y.
constexpr int32_t kPosX = 100 * kPx, kPosY = 60 * kPx, kTgtX = 120 * kPx, kTgtY = 150 * kPx;

// The offset pairs the tests fill the tables with.
int8_t AirDx(uint32_t i) { return static_cast<int8_t>(i - 10); }
int8_t AirDy(uint32_t i) { return static_cast<int8_t>(i + 1); }
int8_t LandingDx(uint32_t f) { return static_cast<int8_t>(f + 1); }
int8_t LandingDy(uint32_t f) { return static_cast<int8_t>(-static_cast<int32_t>(f)); }
// The periods 7 and 5 don't divide the six frames of a direction class, so a neighbouring class or
// frame gives a different pair.
int8_t MovingDx(uint32_t i) { return static_cast<int8_t>(i % 7 - 3); }
int8_t MovingDy(uint32_t i) { return static_cast<int8_t>(i % 5); }

class LanderDrawingTest : public EnemyTest {
 protected:
  LanderDrawingTest() {
    const uint32_t view = Alloc(256);
    Poke<uint32_t>(object_ + 2300, view);
    Poke<int32_t>(view + 160, kViewX);
    Poke<int32_t>(view + 164, kViewY);
    Poke<int32_t>(object_ + 168, 30);
    Poke<int32_t>(object_ + 184, 20);
    // The pair counts follow from the indexing: 4 height classes of 8 frames make 32, and 17
    // direction classes of 6 frames make 102.
    Fill(sym::LanderAirOffsets, 32, AirDx, AirDy);
    Fill(sym::LanderLandingOffsets, 6, LandingDx, LandingDy);
    Fill(sym::LanderMovingOffsets, 102, MovingDx, MovingDy);
    SetWorkWord(kX, static_cast<uint32_t>(kPosX));
    SetWorkWord(kY, static_cast<uint32_t>(kPosY));
    SetWorkWord(kTargetX, static_cast<uint32_t>(kTgtX));
    SetWorkWord(kTargetY, static_cast<uint32_t>(kTgtY));
    SetWorkWord(kTint, 0x123456);
  }
  // Each table entry is two signed bytes, dx and then dy, in whole pixels.
  void Fill(DataSymbol table, uint32_t pairs, int8_t (*dx)(uint32_t), int8_t (*dy)(uint32_t)) {
    for (uint32_t i = 0; i < pairs; ++i) {
      Poke<int8_t>(Addr(table) + 2 * i, dx(i));
      Poke<int8_t>(Addr(table) + 2 * i + 1, dy(i));
    }
  }
  // Clears the recorded sprites first, so indexes into `drawn_` count from this call alone.
  // `lobbed` selects lander A.
  void Draw(bool lobbed) {
    drawn_.clear();
    Call(lobbed ? sym::LanderADraw : sym::LanderBDraw, object_);
  }
  // Goes up by one for a drawn shadow; the body drawn in the same call doesn't count.
  uint32_t Tally() { return WordAt(sym::FrameTallies, 9); }
};

// The shadow stands under the target point on the way there, under the
// lander otherwise; lander B shows none while it falls.
TEST_F(LanderDrawingTest, TheShadowFollowsTheTargetOrTheLander) {
  struct Case {
    const char* name;
    bool lobbed;
    int32_t phase;
    bool drawn;
    // Lander A's target shadow has 4 pixels added here, which cancel the shadow's own -4 in y;
    // lander B's target shadow has no such addition.
    int32_t x, y;  // before the view offset and the shadow's own offset
  };
  const Case cases[] = {
      {"A on its way", true, 0, true, kTgtX, kTgtY + 4 * kPx},
      {"A landing", true, 1, true, kPosX, kPosY},
      {"A moving off", true, 3, true, kPosX, kPosY},
      {"B falling", false, 0, false, 0, 0},
      {"B waiting", false, 1, true, kTgtX, kTgtY},
      {"B crouching", false, 3, true, kTgtX, kTgtY},
      {"B moving off", false, 4, true, kPosX, kPosY},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetWorkWord(kPhase, static_cast<uint32_t>(k.phase));
    SetWorkWord(kCloseness, 5);
    SetWorkWord(kPosture, 9);  // a moving body, drawn after the shadow
    const uint32_t tally = Tally();
    Draw(k.lobbed);
    const auto shadows = DrawnWithIds(388, 9);
    ASSERT_EQ(shadows.size(), k.drawn ? 1u : 0u);
    EXPECT_EQ(Tally(), tally + (k.drawn ? 1 : 0));
    if (!k.drawn) continue;
    // The shadow's id is 388 plus the closeness word: 388 + 5.
    EXPECT_EQ(shadows[0].id, 393u);
    // The shadow's own offset is +2 pixels in x and -4 in y. The view is subtracted after its
    // fraction is dropped toward zero: 3.5 counts as 3, and -2.25 as -2, not -3.
    EXPECT_EQ(shadows[0].x, k.x + 2 * kPx - 3 * kPx);
    EXPECT_EQ(shadows[0].y, k.y - 4 * kPx + 2 * kPx);
    EXPECT_EQ(shadows[0].layer, kLayer - 1);
    EXPECT_EQ(Header(shadows[0]), kEntryHeader | 0x2070000u);
    EXPECT_EQ(drawn_.front().id, 393u);
  }
}

// In the air the sprite gets smaller the higher the lander: four height
// classes over the eight air frames, no view offset.
TEST_F(LanderDrawingTest, TheAirSpriteFollowsTheHeight) {
  struct Case {
    int32_t height;
    uint32_t height_class;
  };
  // A class spans 0x200000 and includes its upper bound, so 0x200000 is still class 0 and 0x200001
  // starts the next. Negative heights fall in class 0, and everything above 0x600000 stays in the
  // last.
  const Case cases[] = {{-5 * kPx, 0}, {0, 0},         {0x200000, 0},  {0x200001, 8},
                        {0x400000, 8}, {0x400001, 16}, {0x600001, 24}, {0x7FFFFFFF, 24}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.height);
    SetWorkWord(kPhase, 0);
    SetWorkWord(kPosture, 0);
    SetWorkWord(kAirFrame, 3);
    SetWorkWord(kHeight, static_cast<uint32_t>(k.height));
    Draw(true);
    ASSERT_EQ(drawn_.size(), 2u);
    const DrawnSprite& body = drawn_[1];
    // Ids run downwards as frame and class grow, while the offset table runs upwards from id
    // 17483. Frame 3 in class 8 gives id 17503 and table entry 20.
    const uint32_t id = 17514 - (3 + k.height_class);
    const uint32_t i = id - 17483;
    EXPECT_EQ(body.id, id);
    // The height is added to y in unsigned arithmetic because the largest one, 0x7FFFFFFF,
    // overflows a signed sum; the expected y wraps negative.
    EXPECT_EQ(body.x, kPosX + AirDx(i) * kPx);
    EXPECT_EQ(body.y,
              static_cast<int32_t>(static_cast<uint32_t>(kPosY + AirDy(i) * kPx) + static_cast<uint32_t>(k.height)));
    EXPECT_EQ(body.layer, kLayer);
    EXPECT_EQ(Header(body), kEntryHeader);
    EXPECT_EQ(Colour(body), kEntryColour);
  }
}

// A landed lander A stands where it landed whatever the view; lander B
// takes the view offset.
TEST_F(LanderDrawingTest, TheLandingFramesAndTheView) {
  for (const bool lobbed : {true, false}) {
    SCOPED_TRACE(lobbed);
    SetWorkWord(kPhase, 2);
    SetWorkWord(kPosture, 1);
    SetWorkWord(kLandingFrame, 4);
    Draw(lobbed);
    ASSERT_EQ(drawn_.size(), 2u);
    const DrawnSprite& body = drawn_[1];
    EXPECT_EQ(body.id, 17481u);
    // Frame 4 reads the pair (5, -4) from the landing table.
    EXPECT_EQ(body.x, kPosX + LandingDx(4) * kPx - (lobbed ? 0 : 3 * kPx));
    EXPECT_EQ(body.y, kPosY + LandingDy(4) * kPx + (lobbed ? 0 : 2 * kPx));
    EXPECT_EQ(Header(body), kEntryHeader);
  }
}

// Moving: 17 direction classes, the other half-turn mirrored, tinted with
// the lander's colour.
TEST_F(LanderDrawingTest, TheMovingSpriteByDirection) {
  struct Case {
    int32_t direction;
    uint32_t direction_class;
    bool mirrored;
  };
  // A turn is 512 units, cut into 32 sectors of 16 centred on multiples of 16: sector =
  // ((direction + 8) & 511) / 16. From sector 16 on the sprite is mirrored and the class is 32 -
  // sector, so 488 gives sector 31, hence class 1 mirrored. Negative directions wrap the same way:
  // -9 also lands in sector 31.
  const Case cases[] = {{504, 0, false}, {511, 0, false}, {0, 0, false},    {7, 0, false},   {8, 1, false},
                        {23, 1, false},  {24, 2, false},  {247, 15, false}, {248, 16, true}, {263, 16, true},
                        {488, 1, true},  {503, 1, true},  {-8, 0, false},   {-9, 1, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.direction);
    SetWorkWord(kPhase, 4);
    SetWorkWord(kPosture, 2);
    SetWorkWord(kDirection, static_cast<uint32_t>(k.direction));
    SetWorkWord(kMotionFrame, 5);
    Draw(false);
    ASSERT_EQ(drawn_.size(), 2u);
    const DrawnSprite& body = drawn_[1];
    const uint32_t i = 6 * k.direction_class + 5;
    EXPECT_EQ(body.id, 17515 + i);
    // Mirroring negates the table's dx only; dy and the view offset keep their signs.
    EXPECT_EQ(body.x, kPosX - 3 * kPx + (k.mirrored ? -MovingDx(i) : MovingDx(i)) * kPx);
    EXPECT_EQ(body.y, kPosY + 2 * kPx + MovingDy(i) * kPx);
    EXPECT_EQ(Header(body), kEntryHeader | (k.mirrored ? 0x4000000u : 0u));
    EXPECT_EQ(Colour(body), 0x123456u);
  }
  // Nothing is written to a sprite that was not drawn.
  draw_fails_ = true;
  const uint32_t tally = Tally();
  Draw(true);
  // Both requests are still recorded when they fail, but the tally stays put because no shadow
  // came back.
  EXPECT_EQ(drawn_.size(), 2u);
  EXPECT_EQ(Tally(), tally);
}

}  // namespace lander_drawing_tests
}  // namespace orvane::module
