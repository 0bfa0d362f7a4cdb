// The bouncing, drift and delayed-turn bullets: rebounds at each screen edge
// up to their count, the drift velocity added to the flight and its
// acceleration to the limit, the delayed turn at once or step by step and
// the acceleration after it, and what differs per library.

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/tests/bullet_kinds_b_fixture.h"

namespace orvane::module {
namespace moving_bullets_test {

// Pixels in 16.16 fixed point. Multiplying keeps negative values simple: Px(-2) is -0x20000.
constexpr int32_t Px(int32_t pixels) { return pixels * 0x10000; }
// The sine value expected at index i. It is no real sine: each index has its own value, and index
// 0 gives 7 rather than 0, so a wrong index or a missing multiplication shows up. The vertical
// part of a velocity uses the index 128 further on.
constexpr int32_t kSine(uint32_t i) { return static_cast<int32_t>(1000 * i + 7); }
constexpr uint32_t kTint = 0x8C7474;

// Common ground for the three bullet kinds: one bullet with known sprite, flags and layer, and a
// direction table whose entries can be computed from their index.
class MovingBulletsTest : public BulletKindsBTest {
 protected:
  explicit MovingBulletsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : BulletKindsBTest(build) {
    // Direction entry i: sprite step i + 10, flags i & 3.
    for (uint32_t i = 0; i < 64; ++i) {
      Poke<uint16_t>(Addr(sym::BulletDirectionTable) + 4 * i, static_cast<uint16_t>(i + 10));
      Poke<uint16_t>(Addr(sym::BulletDirectionTable) + 4 * i + 2, static_cast<uint16_t>(i & 3));
    }
    SetWord(sym::BulletTintColour, kTint);
    bullet_->sprite = 500;
    // Not zero, so that a test expecting an undecorated sprite would notice the flags being passed
    // on.
    bullet_->flags = 2;
    bullet_->layer = 215;
  }
  // The colour word of a sprite's drawing command; it reads 0 when the sprite is drawn without a
  // tint.
  uint32_t Colour(uint32_t command) { return Peek<uint32_t>(command + 48); }
};

// --- Bouncing -----------------------------------------------------------------

TEST_F(MovingBulletsTest, BouncingReboundsAtEachEdgeWhileItHasBouncesLeft) {
  // The edges are tested on the position after the move, and touching one counts: 10 - 2 = 8
  // rebounds, while 232 less one unit does not. A rebound takes the move back and turns the
  // velocity round, so the bullet stays where it was for that update. In a corner both axes
  // rebound on one check of the count, which is why 1 becomes -1. A count of 0 or less lets the
  // bullet fly on.
  struct Row {
    const char* what;
    int32_t x, y, vx, vy, bounces;
    int32_t x_after, y_after, vx_after, vy_after, bounces_after;
  };
  const std::vector<Row> rows = {
      {"left edge, 8.0 exactly", Px(10), Px(100), Px(-2), 0, 2, Px(10), Px(100), Px(2), 0, 1},
      {"right edge, 232.0 exactly", Px(230), Px(100), Px(2), 0, 2, Px(230), Px(100), Px(-2), 0, 1},
      {"just short of the right edge", Px(230), Px(100), Px(2) - 1, 0, 2, Px(232) - 1, Px(100), Px(2) - 1, 0, 2},
      {"past the left edge", Px(3), Px(100), Px(-5), 0, 1, Px(3), Px(100), Px(5), 0, 0},
      {"top edge", Px(100), Px(10), 0, Px(-2), 2, Px(100), Px(10), 0, Px(2), 1},
      {"bottom edge, 312.0 exactly", Px(100), Px(310), 0, Px(2), 2, Px(100), Px(310), 0, Px(-2), 1},
      {"just short of the bottom edge", Px(100), Px(310), 0, Px(2) - 1, 2, Px(100), Px(312) - 1, 0, Px(2) - 1, 2},
      {"a corner with one bounce left", Px(230), Px(310), Px(2), Px(2), 1, Px(230), Px(310), Px(-2), Px(-2), -1},
      {"no bounces left", Px(230), Px(310), Px(2), Px(2), 0, Px(232), Px(312), Px(2), Px(2), 0},
      {"a negative count", Px(10), Px(100), Px(-2), 0, -1, Px(8), Px(100), Px(-2), 0, -1},
  };
  // All rows use the same bullet, so each one sets position, velocity and count afresh.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    bullet_->x = row.x;
    bullet_->y = row.y;
    bullet_->vx = row.vx;
    bullet_->vy = row.vy;
    Words()->word_76 = row.bounces;
    EXPECT_EQ(Run(sym::BouncingBulletUpdate), 1u);
    EXPECT_EQ(bullet_->x.get(), row.x_after);
    EXPECT_EQ(bullet_->y.get(), row.y_after);
    EXPECT_EQ(bullet_->vx.get(), row.vx_after);
    EXPECT_EQ(bullet_->vy.get(), row.vy_after);
    EXPECT_EQ(Words()->word_76.get(), row.bounces_after);
  }
}

// Rebounds from the right edge, then the left, and with its count spent
// flies off past the right edge.
TEST_F(MovingBulletsTest, BouncingUsesUpItsCountAndThenLeavesTheScreen) {
  // Update 1 would reach 232, so it rebounds and stays at 220. Seventeen moves of 12 bring it to
  // 16, and the next, to 4, rebounds on update 19. The count is then 0, and updates 20 to 40 make
  // 21 moves from 16 to 268, past the right edge.
  bullet_->x = Px(220);
  bullet_->vx = Px(12);
  bullet_->vy = 0;
  Words()->word_76 = 2;
  std::vector<int> rebounds;
  for (int n = 1; n <= 40; ++n) {
    const int32_t vx = bullet_->vx.get();
    Run(sym::BouncingBulletUpdate);
    if (bullet_->vx.get() != vx) rebounds.push_back(n);
  }
  EXPECT_EQ(rebounds, (std::vector<int>{1, 19}));
  EXPECT_EQ(Words()->word_76.get(), 0);
  EXPECT_EQ(bullet_->x.get(), Px(16 + 21 * 12));
}

TEST_F(MovingBulletsTest, BouncingDrawsInTheTintWithoutItsFlags) {
  bullet_->frame = 3;
  // With timer and reload both 0, the animation advances on every update.
  bullet_->timer = 0;
  bullet_->timer_reload = 0;
  Run(sym::BouncingBulletUpdate);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].id, 500u);  // frame 3 wraps to 0
  EXPECT_EQ(drawn_[0].layer, 215);
  EXPECT_EQ(Peek<uint32_t>(drawn_[0].command), kHeader);
  EXPECT_EQ(Colour(drawn_[0].command), kTint);
  EXPECT_EQ(Flagged(), 0u);

  // A refused sprite is left alone.
  refuse_sprites_ = true;
  // The animation steps before the sprite is asked for, so the frame goes from 0 to 1 even though
  // nothing is drawn, and the bullet lives on.
  EXPECT_EQ(Run(sym::BouncingBulletUpdate), 1u);
  EXPECT_EQ(bullet_->frame, 1);
}

// --- Drift ----------------------------------------------------------------------

class DriftTest : public MovingBulletsTest {
 protected:
  DriftTest() {
    bullet_->angle = 40;
    bullet_->speed = 4;
    // Deliberately not what angle 40 and speed 4 would give, so a velocity worked out again when
    // it should not be is noticed.
    bullet_->vx = 0x100;
    bullet_->vy = 0x200;
  }
  // Drift words: direction, speed, acceleration, limit, countdown, reload,
  // velocity.
  void SetDrift(int32_t direction, int32_t speed, int32_t acceleration, int32_t limit, int32_t countdown,
                int32_t reload, int32_t vx, int32_t vy) {
    // Words 108 and 112 hold the drift's own velocity, kept apart from the bullet's vx and vy and
    // added to the position beside them.
    const gp<BulletKindWords> w = Words();
    w->word_64 = direction;
    w->word_68 = speed;
    w->word_72 = acceleration;
    w->word_76 = limit;
    w->word_80 = countdown;
    w->word_84 = reload;
    w->word_108 = vx;
    w->word_112 = vy;
  }
};

TEST_F(DriftTest, WithoutAccelerationNothingDrifts) {
  // An acceleration of 0 switches the whole drift off: the velocity planted here is not added, and
  // the countdown stays at 1 instead of running out.
  SetDrift(3, 5, 0, 9, 1, 0, 0x7777, 0x8888);
  for (int n = 0; n < 4; ++n) EXPECT_EQ(Run(sym::DriftBulletUpdate), 1u);
  EXPECT_EQ(bullet_->x.get(), 0x100000 + 4 * 0x100);
  EXPECT_EQ(bullet_->y.get(), 0x200000 + 4 * 0x200);
  EXPECT_EQ(Words()->word_68.get(), 5);
  EXPECT_EQ(Words()->word_80.get(), 1);
}

// As the second drift init leaves it: limit 2, countdown 4, reload 0 — a
// drift step on the fourth update and on every update after it.
TEST_F(DriftTest, TheDriftAcceleratesToItsLimitAndIsAddedEveryUpdate) {
  SetDrift(3, 0, 1, 2, 4, 0, 0, 0);
  std::vector<int32_t> speeds, xs;
  for (int n = 0; n < 7; ++n) {
    Run(sym::DriftBulletUpdate);
    speeds.push_back(Words()->word_68.get());
    // Takes out the start position and the bullet's own flight of 0x100 per update, leaving the
    // drift alone.
    xs.push_back(bullet_->x.get() - 0x100000 - (n + 1) * 0x100);
  }
  EXPECT_EQ(speeds, (std::vector<int32_t>{0, 0, 0, 1, 2, 2, 2}));
  // The drift adds s on the fourth update and 2s on each later one, as the speed stops at 2: s,
  // 3s, 5s, 7s. Reaching the limit ends the acceleration, not the drift.
  const int32_t s = kSine(3);
  EXPECT_EQ(xs, (std::vector<int32_t>{0, 0, 0, s, 3 * s, 5 * s, 7 * s}));
  EXPECT_EQ(Words()->word_108.get(), 2 * s);
  EXPECT_EQ(Words()->word_112.get(), 2 * kSine(131));
}

TEST_F(DriftTest, TheTimedSpeedStepRunsWhileItsStepIsSet) {
  struct Row {
    int32_t step;
    std::vector<int> speeds;
  };
  // A counter of 2 and a reload of 3 put the steps on updates 2 and 5. The second row goes from 1
  // to -2, so the speed is not held at zero. A step of 0 turns the timing off.
  const std::vector<Row> rows = {{2, {4, 6, 6, 6, 8}}, {-3, {4, 1, 1, 1, -2}}, {0, {4, 4, 4, 4, 4}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.step);
    SetDrift(0, 0, 0, 0, 0, 0, 0, 0);
    bullet_->speed = 4;
    // Starting from 0 shows whether the velocity was worked out again: in the last row it has to
    // stay 0.
    bullet_->vx = 0;
    bullet_->speed_step = row.step;
    bullet_->step_counter = 2;
    bullet_->step_reload = 3;
    std::vector<int> speeds;
    for (int n = 0; n < 5; ++n) {
      // The speed seen by the update's move, recorded before it.
      speeds.push_back(bullet_->speed.get());
      Run(sym::DriftBulletUpdate);
    }
    // Each entry was taken before its update. Dropping the first and adding the final speed turns
    // the list into the speeds after each update.
    speeds.erase(speeds.begin());
    speeds.push_back(bullet_->speed.get());
    EXPECT_EQ(speeds, row.speeds);
    // A changed speed takes the velocity along with it.
    EXPECT_EQ(bullet_->vx.get(), row.step == 0 ? 0 : bullet_->speed.get() * kSine(40));
  }
}

TEST_F(DriftTest, DrawsItsSpriteUndecorated) {
  bullet_->frame = 1;
  // The timer has not run out, so the frame stays at 1 and the sprite is 500 + 1.
  bullet_->timer = 3;
  Run(sym::DriftBulletUpdate);
  ASSERT_EQ(drawn_.size(), 1u);
  EXPECT_EQ(drawn_[0].id, 501u);
  EXPECT_EQ(drawn_[0].layer, 215);
  EXPECT_EQ(Peek<uint32_t>(drawn_[0].command), kHeader);
  EXPECT_EQ(Colour(drawn_[0].command), 0u);
  EXPECT_EQ(Flagged(), 0u);
}

// --- Delayed turn -----------------------------------------------------------------

class DelayedTurnTest : public MovingBulletsTest {
 protected:
  explicit DelayedTurnTest(const BuildDescriptor& build = kSelaRuzareraBuild) : MovingBulletsTest(build) {
    bullet_->angle = 0;
    bullet_->speed = 6;
    // Here the velocity does match angle and speed, so a later change of vx comes from the turn or
    // from a speed step.
    bullet_->vx = MulWrap(6, kSine(0));
    bullet_->vy = MulWrap(6, kSine(128));
    bullet_->timer_reload = 5;
    bullet_->timer = 5;
  }
  // Turn words: countdown, speed change, acceleration, limit, acceleration
  // countdown and reload, new direction, turn mode.
  void SetTurn(int32_t countdown, int32_t change, int32_t acceleration, int32_t limit, int32_t accel_countdown,
               int32_t accel_reload, int32_t direction, int32_t mode) {
    const gp<BulletKindWords> w = Words();
    w->word_64 = countdown;
    w->word_68 = change;
    w->word_72 = acceleration;
    w->word_76 = limit;
    w->word_80 = accel_countdown;
    w->word_84 = accel_reload;
    w->word_88 = direction;
    w->word_92 = mode;
    // Word 112 is the phase: 0 waits, 1 turns, 2 comes after the turn. Word 108 holds the new
    // direction once a turn in mode 0 is made. Clearing both puts the bullet back at its wait.
    w->word_108 = 0;
    w->word_112 = 0;
  }
  int32_t Phase() { return Words()->word_112.get(); }
  // The sprite of direction `d` with the test's direction table.
  static uint16_t TurnSprite(uint32_t d, uint32_t base = 3385) {
    // A direction, out of 512, is rounded to the nearest of 64 table entries, and the mask brings
    // 508 and above back to entry 0. Each entry covers three animation frames. For 200: 204 >> 3
    // is 25, the table gives 35, and 3 * 35 + 3385 is 3490.
    return static_cast<uint16_t>(3 * ((((d + 4) >> 3) & 63) + 10) + base);
  }
};

TEST_F(DelayedTurnTest, TurnModeZeroTakesTheNewDirectionAtOnceAndStaysInPhaseOne) {
  // A countdown of 2 lets two updates pass, and the third makes the turn. Speed goes from 6 to 9
  // with it, and the velocity is worked out from both new values.
  SetTurn(2, 3, 0, 0, 0, 0, 200, 0);
  std::vector<int> phases, angles;
  for (int n = 0; n < 6; ++n) {
    EXPECT_EQ(Run(sym::DelayedTurnBulletUpdate), 1u);
    phases.push_back(Phase());
    angles.push_back(bullet_->angle.get());
  }
  EXPECT_EQ(phases, (std::vector<int>{0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(angles, (std::vector<int>{0, 0, 200, 200, 200, 200}));
  EXPECT_EQ(Words()->word_64.get(), 0);
  EXPECT_EQ(Words()->word_108.get(), 200);
  EXPECT_EQ(bullet_->sprite.get(), TurnSprite(200));
  EXPECT_EQ(bullet_->flags, 25 & 3);
  EXPECT_EQ(bullet_->speed.get(), 9);
  EXPECT_EQ(bullet_->vx.get(), 9 * kSine(200));
  EXPECT_EQ(bullet_->vy.get(), 9 * kSine(328));
}

TEST_F(DelayedTurnTest, TurningReachesItsTargetStepByStepThenEndsTheTurn) {
  SetTurn(0, 0, 0, 0, 0, 0, 20, 1);
  Run(sym::DelayedTurnBulletUpdate);  // the wait ends
  EXPECT_EQ(Phase(), 1);
  EXPECT_EQ(bullet_->angle.get(), 0);
  std::vector<int> angles, phases;
  // The angle moves by 4 per update and is at 20 after five. It takes a sixth update, finding the
  // target already reached, to enter phase 2.
  for (int n = 0; n < 6; ++n) {
    Run(sym::DelayedTurnBulletUpdate);
    angles.push_back(bullet_->angle.get());
    phases.push_back(Phase());
    EXPECT_EQ(bullet_->sprite.get(), TurnSprite(bullet_->angle.get()));
  }
  EXPECT_EQ(angles, (std::vector<int>{4, 8, 12, 16, 20, 20}));
  EXPECT_EQ(phases, (std::vector<int>{1, 1, 1, 1, 1, 2}));
  // Without an acceleration the velocity keeps the old direction.
  EXPECT_EQ(bullet_->vx.get(), 6 * kSine(0));
  // The bullet also moves in the update that ends the wait: seven moves of 6 * 7, or 294 units in
  // all.
  EXPECT_EQ(bullet_->x.get(), 0x100000 + 7 * 6 * kSine(0));
}

TEST_F(DelayedTurnTest, AfterTheTurnItAcceleratesToItsLimit) {
  SetTurn(0, -2, 3, 10, 1, 2, 20, 1);
  // Ending the wait applies the speed change, 6 - 2 = 4, before any acceleration.
  Run(sym::DelayedTurnBulletUpdate);
  EXPECT_EQ(bullet_->speed.get(), 4);
  std::vector<int> speeds;
  for (int n = 0; n < 6; ++n) {
    Run(sym::DelayedTurnBulletUpdate);
    speeds.push_back(bullet_->speed.get());
  }
  // The acceleration already works during the turn, on the first update and then every second one,
  // and stops at 10. That speed is reached while the angle is still 12, so the velocity below,
  // which uses 20, shows that it is still refreshed at the limit.
  EXPECT_EQ(speeds, (std::vector<int>{7, 7, 10, 10, 10, 10}));
  // The acceleration steps take the turned direction into the velocity.
  EXPECT_EQ(bullet_->vx.get(), 10 * kSine(20));
}

TEST_F(DelayedTurnTest, ThePhaseZeroSpeedStepAndAnimation) {
  // A countdown of 10 keeps all four updates in phase 0, so no turn disturbs the speeds or the
  // sprite.
  SetTurn(10, 0, 0, 0, 0, 0, 20, 1);
  bullet_->speed_step = 1;
  bullet_->step_counter = 1;
  bullet_->step_reload = 2;
  bullet_->timer = 0;
  bullet_->timer_reload = 0;
  // One before the first frame, so the first update shows frame 0; the cycle then has three
  // frames.
  bullet_->frame = -1;
  std::vector<int> speeds, frames;
  for (int n = 0; n < 4; ++n) {
    Run(sym::DelayedTurnBulletUpdate);
    speeds.push_back(bullet_->speed.get());
    frames.push_back(bullet_->frame);
  }
  EXPECT_EQ(speeds, (std::vector<int>{7, 7, 8, 8}));
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 0}));
  // While it waits, the bullet is drawn through the pool's own drawer, once per update.
  EXPECT_EQ(CallsOf(sym::DrawPoolEntrySprite).size(), 4u);
}

// --- Library differences --------------------------------------------------------

struct Library {
  const BuildDescriptor* build;
  bool drift;          // its drift update is built
  // First sprite of the turned images, the base that TurnSprite adds to.
  uint32_t turn_sprites;
  bool tinted_trail;   // from speed 64, tinted, held back by word +156
  bool highlights = false;  // a bullet whose word +156 is set is tinted and gets its overlay
};
// One row per library, found by its build. A library added to the builds needs a row here, since
// the parameterised tests look theirs up.
const std::vector<Library>& Libraries() {
  static const std::vector<Library> libraries = {
      {&kSelaRuzareraBuild, true, 3385, false},   {&kSelaNormalBuild, true, 3385, true, true},
      {&kTamoRuzareraBuild, true, 3385, false},   {&kTamoNormalBuild, true, 3385, false},
      {&kAmbrelRuzareraBuild, true, 3401, false}, {&kAmbrelNormalBuild, true, 3401, false},
      {&kVostikRuzareraBuild, true, 3385, false}, {&kVostikNormalBuild, true, 3385, false},
  };
  return libraries;
}

class MovingBulletsBuildTest : public DelayedTurnTest,
                               public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  MovingBulletsBuildTest() : DelayedTurnTest(*GetParam()) {}
};

TEST_P(MovingBulletsBuildTest, RoutinesAndTheTurnedSpriteFollowTheLibrary) {
  const Library& library = LibraryRow(Libraries(), GetParam());
  EXPECT_NE(ThisImage().RoutineOf(sym::BouncingBulletUpdate), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::DelayedTurnBulletUpdate), nullptr);
  EXPECT_EQ(ThisImage().RoutineOf(sym::DriftBulletUpdate) != nullptr, library.drift);
  // A highlighted drift bullet: handed to the pool's drawer, which tints it
  // and adds its overlay, where the library highlights its bullets; drawn
  // here, undecorated, elsewhere.
  bullet_->word_156 = 1;
  bullet_->word_188 = 27;
  Run(sym::DriftBulletUpdate);
  const auto pool_draws = CallsOf(sym::DrawPoolEntrySprite);
  // The two ways of drawing exclude each other: a highlighted bullet must not also be drawn by the
  // drift update itself.
  ASSERT_EQ(pool_draws.size(), library.highlights ? 1u : 0u);
  ASSERT_EQ(drawn_.size(), library.highlights ? 0u : 1u);
  if (library.highlights) {
    EXPECT_EQ(pool_draws[0].r[0], bullet_.address());
  } else {
    EXPECT_EQ(Colour(drawn_[0].command), 0u);
  }
  drawn_.clear();
  // The highlight is taken off again so that the turn below is checked on a plain bullet.
  bullet_->word_156 = 0;

  // With no wait and turn mode 0, a single update is enough to reach direction 200: sprite 3490,
  // or 3506 where the base is 3401.
  SetTurn(0, 0, 0, 0, 0, 0, 200, 0);
  Run(sym::DelayedTurnBulletUpdate);
  EXPECT_EQ(bullet_->sprite.get(), TurnSprite(200, library.turn_sprites));
}

TEST_P(MovingBulletsBuildTest, TheDelayedTurnsTrailFollowsTheLibrary) {
  const Library& library = LibraryRow(Libraries(), GetParam());
  struct Row {
    int16_t speed;
    uint32_t word_156;
    bool shared_trail, tinted_trail;
  };
  // Speed 50 is enough for the shared trail but not for the tinted one, 41 for neither, and 64 is
  // the first speed with both. In the last row word 156 holds back the tinted trail alone.
  const std::vector<Row> rows = {
      {50, 0, true, false}, {41, 0, false, false}, {64, 0, true, true}, {70, 1, true, false}};
  SetWord(sym::BulletModeWord, 0);
  // A countdown of 100 outlasts the four rows, so the bullet keeps waiting and the speed set for
  // each row is the one the trail sees.
  SetTurn(100, 0, 0, 0, 0, 0, 0, 0);
  bullet_->trail_length = 2;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.speed << " " << row.word_156);
    drawn_.clear();
    bullet_->speed = row.speed;
    bullet_->word_156 = row.word_156;
    Run(sym::DelayedTurnBulletUpdate);
    const bool drawn = library.tinted_trail ? row.tinted_trail : row.shared_trail;
    // The bullet's own sprite goes through the pool's drawer and is not in this list, so the two
    // images are the trail, one for each unit of its length.
    ASSERT_EQ(drawn_.size(), drawn ? 2u : 0u);
    for (const Drawn& image : drawn_) {
      EXPECT_EQ(Colour(image.command), library.tinted_trail ? 0x707080u : 0u);
      // Only bits 16 to 25 of the command's first word are compared; the others are left open.
      EXPECT_EQ(Peek<uint32_t>(image.command) & 0x03FF0000u, 0x02210000u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, MovingBulletsBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace moving_bullets_test
}  // namespace orvane::module
