// The trail shooter's frame: the hit flash and low-health blink, the move
// with its layer, the oscillators and anchors, the leaving, the silent
// exit; the animation,
// invulnerable frames, the aim within its cone and the bursts by course and
// player state; the hits and the kill with its items, pieces and sparks;
// and the per-build layer and killer words.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/direct_shots_fixture.h"
#include "generated/module/tests/trail_shooter_fixture.h"

namespace orvane::module {
namespace {

// Low health begins below 208, a quarter of the 832 hit points Init gives: 207 blinks and 208 does
// not. The blink is red while bit 1 of the stage counter is clear, so counters 0 and 1 show red
// and 2 shows the plain colour. A hit outranks the blink: the 0x800 row has 100 hit points at
// counter 0 and still comes out plain.
TEST_F(TrailShooterTest, ColourShowsHitsAndLowHealth) {
  struct Row {
    uint32_t flags;
    int32_t hit_points;
    uint32_t counter;
    int32_t hit_frames;
    // The colour expected after one update. While hits go on, the hit frame count picks it: count
    // 0 gives plain, 1 gives 0xC0C000 and 2 gives plain again, with the count raised by one each
    // time.
    uint32_t colour;
    int32_t hit_frames_after;
  };
  const Row rows[] = {
      {0, 832, 0, 0, 0x808080, 0},
      {0, 207, 0, 0, 0xFF1010, 0},
      {0, 207, 1, 0, 0xFF1010, 0},   // the blink ignores bit 0 of the counter
      {0, 207, 2, 0, 0x808080, 0},
      {0, 208, 0, 0, 0x808080, 0},
      {0x40, 207, 0, 0, 0xFF1010, 0},  // not a hit bit
      {0x800, 100, 0, 0, 0x808080, 1},  // a hit: the first frame plain
      {0x001, 832, 0, 1, 0xC0C000, 2},
      {0x020, 832, 0, 2, 0x808080, 3},
  };
  Init();
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.flags << " " << r.hit_points << " " << r.counter);
    SetWorkWord(kTrailHitPoints, static_cast<uint32_t>(r.hit_points));
    SetWorkWord(kTrailHitFrames, static_cast<uint32_t>(r.hit_frames));
    SetWord(sym::StageFrameCounter, r.counter);
    // The hit bits are planted in the second box of the body's chain, where the update looks for
    // them. The check at the end of the loop requires the update to clear the word, or one hit
    // would flash on into later frames.
    Poke<uint32_t>(Box(1) + 20, r.flags);
    Update();
    EXPECT_EQ(WorkWord(kTrailColour), r.colour);
    EXPECT_EQ(W(kTrailHitFrames), r.hit_frames_after);
    EXPECT_EQ(Peek<uint32_t>(Box(1) + 20), 0u);
  }
}

TEST_F(TrailShooterTest, MovesWithItsLayerAndBobsItsParts) {
  Init();
  // Layer step words are four bytes apart and indexed by the work layer, so this is layer 1's
  // step: 0x8000, half a unit in 16.16.
  SetGameWord(Build().layer_step_words + 4 * 1, 0x8000);
  SetWorkWord(kTrailLayer, 1);
  // A full turn is 512, so this heading must act exactly like 64. The extra turn shows that the
  // angle is wrapped before the sine lookup.
  SetWorkWord(kTrailHeading, 64 + 512);
  SetWorkWord(kTrailSpeed, 3);
  // The fourth oscillator advances by 8 per update: 505 + 8 = 513, which wraps at 512 to 1.
  SetWorkWord(TrailPhase(3), 505);  // wraps to 1
  Update();
  // Heading 64 gives x the sine at 64 and y the sine a quarter turn on, at 64 + 128 = 192, both
  // times speed 3. The layer step goes into x only.
  const int32_t x = kKillX + 3 * GameSine(64) + 0x8000, y = kKillY + 3 * GameSine(192);
  EXPECT_EQ(W(kTrailX), x);
  EXPECT_EQ(W(kTrailY), y);
  const int32_t phases[4] = {268, 312, 264, 1};
  const int32_t amplitudes[4] = {44, 44, 6, 6};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(W(TrailPhase(i)), phases[i]) << i;
    // An oscillator's value is its amplitude times the sine of its phase plus a quarter turn,
    // taken from the phase after this frame's advance rather than before it.
    EXPECT_EQ(W(TrailSwing(i)), amplitudes[i] * GameSine(static_cast<uint32_t>(phases[i]) + 128)) << i;
  }
  // Both anchors share a tenth of the first oscillator's value, cut toward zero by the integer
  // division. Each adds its own oscillator, the third or the fourth, and follows the shooter's x
  // unchanged.
  const int32_t bob = W(TrailSwing(0)) / 10;
  EXPECT_EQ(W(112), x);
  EXPECT_EQ(W(116), y + W(TrailSwing(2)) + bob);
  EXPECT_EQ(W(120), x);
  EXPECT_EQ(W(124), y + W(TrailSwing(3)) + bob);

  // Frozen, it neither moves nor bobs, but still shows its colour.
  SetWord(sym::ModulePauseWord, 1);
  // Zero is a colour the update does not produce here, so finding 0x808080 afterwards proves that
  // the frozen frame wrote it anew.
  SetWorkWord(kTrailColour, 0);
  Update();
  EXPECT_EQ(W(kTrailX), x);
  EXPECT_EQ(W(TrailPhase(0)), 268);
  EXPECT_EQ(WorkWord(kTrailColour), 0x808080u);
}

TEST_F(TrailShooterTest, LeavesOnlyAfterHavingBeenOnTheScreen) {
  Init();
  // With no speed the shooter stays on the planted position, so the rows can test the edges to the
  // last fraction.
  SetWorkWord(kTrailSpeed, 0);
  struct Row {
    int32_t x, y;
    uint32_t entered;
    bool leaves;
    uint32_t entered_after;
  };
  // The edges themselves count as outside: y = 352.0 and y = -32.0 leave, as does x = 312.0. One
  // fraction inside is on the screen, which in the second row sets the entered word and in the
  // last keeps the shooter alive.
  const Row rows[] = {
      {0, 352 * kUnit, 0, false, 0},  // spawned below the screen, never on it: stays
      {0, 352 * kUnit - 1, 0, false, 1},
      {0, 352 * kUnit, 1, true, 1},
      {0, -32 * kUnit, 1, true, 1},
      {312 * kUnit, 0, 1, true, 1},
      {-72 * kUnit + 1, 0, 1, false, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
    SetWorkWord(kTrailX, static_cast<uint32_t>(r.x));
    SetWorkWord(kTrailY, static_cast<uint32_t>(r.y));
    SetWorkWord(kTrailEntered, r.entered);
    // A leaving row clears this body word, and the same shooter serves the next row, so it is set
    // again each time.
    Poke<uint32_t>(Body() + 8, 1);
    // The enlisted count grows over the rows, so only the difference across one update tells
    // whether this row left.
    const size_t before = Enlisted();
    Update();
    EXPECT_EQ(Enlisted() - before, r.leaves ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(Body() + 8), r.leaves ? 0u : 1u);
    EXPECT_EQ(WorkWord(kTrailEntered), r.entered_after);
  }
}

// Only both exit words together end the shooter, without score and
// whatever its drop flag: an item per player and the timed shooter's blast.
TEST_F(TrailShooterTest, SilentExitNeedsBothExitWords) {
  struct Row {
    uint32_t a, b;
    bool exits;
  };
  // The pair must match word for word: 205 in the first and 992 in the second. The last row swaps
  // them and does not exit.
  for (const Row& r : {Row{205, 992, true}, Row{205, 0, false}, Row{0, 992, false}, Row{992, 205, false}}) {
    SCOPED_TRACE(testing::Message() << r.a << " " << r.b);
    // With this flag set a kill drops item kind 2. The exit must ignore it and give kind 0 once
    // for each of the two players.
    Poke<uint32_t>(object_ + 164, 1);
    players_ = 2;
    Init();
    // Speed 3 makes an ordinary update change x, so an unchanged x afterwards shows that the exit
    // returned before the move.
    SetWorkWord(kTrailSpeed, 3);
    SetWorkWord(92, r.a);
    SetWorkWord(96, r.b);
    SetWord(sym::RandomSeed, kSeed);
    // The doubles keep their calls from row to row, so the counts are taken here and compared as
    // differences. The seed is planted after Init for the same reason: the single draw checked
    // below belongs to the update alone.
    const size_t enlisted = Enlisted(), items = CallsOf(sym::SpawnItem).size(),
                 pieces = CallsOf(sym::SpawnDelayedEffect).size(), debris = CallsOf(sym::SpawnPooledEffect).size();
    Update();
    EXPECT_EQ(Enlisted() - enlisted, r.exits ? 1u : 0u);
    EXPECT_EQ(CallsOf(sym::SpawnItem).size() - items, r.exits ? 2u : 0u);
    EXPECT_EQ(CallsOf(sym::SpawnPooledEffect).size() - debris, r.exits ? 4u : 0u);
    EXPECT_EQ(Peek<uint32_t>(Body() + 8), r.exits ? 0u : 1u);
    // The exit leaves before the move.
    EXPECT_EQ(W(kTrailX) == kKillX, r.exits);
    if (!r.exits) continue;
    for (uint32_t kind : ItemKinds()) EXPECT_EQ(kind, 0u);
    const auto spawned = CallsOf(sym::SpawnDelayedEffect);
    ASSERT_EQ(spawned.size() - pieces, 4u);
    const uint32_t kinds[4] = {4, 4, 4, 5};
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(spawned[pieces + k].r[0], kinds[k]);
      EXPECT_EQ(spawned[pieces + k].r[1], 135u);
    }
    EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(kSeed, 1));
    EXPECT_EQ(CallsOf(sym::PushSoundCommandC).size(), 1u);
  }
  EXPECT_TRUE(CallsOf(sym::AwardKillScore).empty());
  EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
}

TEST_F(TrailShooterTest, AnimatesEverySecondFrameAndCountsDownItsInvulnerability) {
  Init();
  SetWorkWord(kTrailY, 0);  // holds its fire
  std::vector<int32_t> frames;
  // The frame number steps on the first call and then on every second one: 1, 1, 2, 2, 3, 3. The
  // 82 calls also suffice to run the invulnerable frames given by Init down to 0.
  for (int f = 0; f < 82; ++f) {
    Attack();
    frames.push_back(W(kTrailFrame));
  }
  EXPECT_EQ(std::vector<int32_t>(frames.begin(), frames.begin() + 6), (std::vector<int32_t>{1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(W(kTrailInvulnerable), 0);
}

TEST_F(TrailShooterTest, AimTurnsByFourWithinItsCone) {
  Init();
  SetWorkWord(kTrailY, 0);
  struct Row {
    uint32_t target;
    int32_t first, settled;
  };
  // The cone is 256 plus or minus 64, and the target is limited to it as a signed number before
  // any wrapping. 0xFFFFFF00 is -256: wrapped it would be 256 and the aim would rest, but it is
  // limited to 192. Target 290 takes eight steps of 4 to 288 and then a short one of 2, without
  // overshooting.
  for (const Row& r : {Row{100, 252, 192}, Row{0, 252, 192}, Row{400, 260, 320}, Row{0xFFFFFF00u, 252, 192},
                       Row{290, 260, 290}}) {
    SCOPED_TRACE(r.target);
    SetWorkWord(kTrailAim, 256);
    SetWorkWord(28, 0);
    target_ = r.target;
    Attack();
    EXPECT_EQ(W(kTrailAim), r.first);
    // The far edge is 64 away, 16 steps of 4, so 60 more calls leave plenty for the aim to settle
    // and show that it does not swing past the cone.
    for (int f = 0; f < 60; ++f) {
      Attack();
      EXPECT_GE(W(kTrailAim), 192);
      EXPECT_LE(W(kTrailAim), 320);
    }
    EXPECT_EQ(W(kTrailAim), r.settled);
  }
  // With two shots left in a burst the aim holds.
  SetWorkWord(kTrailShots, 2);
  // The target is still 290 from the last row, so an aim that was free to turn would go to 260
  // here.
  SetWorkWord(kTrailAim, 256);
  SetWorkWord(28, 0);
  Attack();
  EXPECT_EQ(W(kTrailAim), 256);
}

// A shot falls due when the countdown drops below 0, so a countdown of n puts the next shot n + 1
// calls later. Within a burst it is 16 and after a burst's last shot it is the pause, 40 here. A
// two-shot burst thus fires at 1, 18 and 59, and a one-shot burst at 1 and 42.
TEST_F(TrailShooterTest, FiresBurstsByCourseAndPlayerState) {
  const uint32_t fb = Addr(sym::FireEnemyBullet), fc = Addr(sym::FireEnemyBulletChecked),
                 f6 = Addr(sym::FireEnemyBulletVariant6);
  // One fraction above 64.0, the lowest height at which the shooter fires.
  const uint32_t y = 0x400001;
  // With the aim at 256 the muzzle bytes are m[32] = 0 and m[33] = 1.
  const uint32_t mx = static_cast<uint32_t>(kKillX - 0x10000), my = y + 1 - 0x110000;
  const uint32_t o = 0;  // the object, filled in below
  struct Row {
    uint32_t course;
    bool engaged;
    std::vector<uint32_t> frames;  // frames with a shot, of the first 60
    std::vector<TrailShot> first_two;
  };
  // The nine arguments of the plain routine. The sixth is the aim, and the seventh and eighth are
  // the number of shots in the fan and the spacing between them. The fifth may be negative, and is
  // compared as its 32-bit pattern, the form in which the double records it.
  const auto plain = [&](uint32_t kind, int32_t fifth, uint32_t seventh, uint32_t eighth) {
    return TrailShot{fb, {o, kind, mx, my, static_cast<uint32_t>(fifth), 256, seventh, eighth, 0}};
  };
  // The player-state byte can change the routine, not just the numbers: course 0 without it goes
  // to the checked routine with seven arguments, and course 2 with it to variant 6 with eleven.
  // Course 3 fires nothing in this span.
  const std::vector<Row> rows = {
      {0, true, {1, 42}, {plain(18, 4, 3, 24), plain(18, 4, 3, 24)}},
      {0, false, {1, 42}, {{fc, {o, 18, mx, my, static_cast<uint32_t>(-6), 256, 0}},
                           {fc, {o, 18, mx, my, static_cast<uint32_t>(-6), 256, 0}}}},
      {1, true, {1, 18, 59}, {plain(19, 2, 3, 26), plain(18, 2, 4, 26)}},
      {1, false, {1, 18, 59}, {plain(19, -8, 2, 18), plain(18, -8, 3, 18)}},
      {2, true, {1, 18, 59}, {{f6, {o, 19, mx, my, 0, 256, 5, 26, 2, 6, 0}}, {f6, {o, 18, mx, my, 0, 256, 4, 26, 2, 3, 0}}}},
      {2, false, {1, 18, 59}, {plain(19, -10, 3, 18), plain(18, -10, 4, 18)}},
      {3, true, {}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.course << " " << r.engaged);
    SetCourse(r.course, r.engaged);
    Init();
    SetWorkWord(kTrailShotCountdown, 0);
    SetWorkWord(kTrailPause, 40);
    SetWorkWord(kTrailY, 0x400000);  // at 64.0 it holds its fire
    shots_.clear();
    Attack();
    EXPECT_TRUE(shots_.empty());
    // Held fire does not stop the countdown: it passes from 0 to -1, so the shot stays due and
    // goes off on the first call above the height limit.
    EXPECT_EQ(W(kTrailShotCountdown), -1);
    SetWorkWord(kTrailY, y);
    std::vector<uint32_t> frames;
    // Read before the first shot, since firing changes it. Burst size 1 is reloaded to 1 at once
    // and starts the pause, while a larger burst counts down by one and starts the short gap of
    // 16.
    const int32_t shots = W(kTrailShots);
    for (uint32_t f = 1; f <= 60; ++f) {
      const size_t before = shots_.size();
      Attack();
      if (shots_.size() > before) frames.push_back(f);
      if (f == 1) {
        // The countdowns run as for a shot, fired or not.
        EXPECT_EQ(W(kTrailShotCountdown), shots == 1 ? 40 : 16);
        EXPECT_EQ(W(kTrailShots), shots == 1 ? 1 : shots - 1);
      }
    }
    EXPECT_EQ(frames, r.frames);
    for (size_t i = 0; i < r.first_two.size(); ++i) {
      // Stops the test before the index below can run past the recorded shots.
      ASSERT_GT(shots_.size(), i);
      TrailShot expected = r.first_two[i];
      expected.args[0] = object_;
      EXPECT_EQ(shots_[i].routine, expected.routine) << i;
      EXPECT_EQ(shots_[i].args, expected.args) << i;
    }
  }
}

// The first character's normal module fires the set byte's shots with the
// byte clear, straight from the pool: the fan words, the spread's speed
// steps and state 2 in the entry, a template naming only the shooter.
class TrailShooterDirectTest : public DirectShotsTest<TrailShooterTest> {
 protected:
  TrailShooterDirectTest() : DirectShotsTest<TrailShooterTest>(kSelaNormalBuild) {}
};

TEST_F(TrailShooterDirectTest, FiresTheSetBytesShotsStraightFromThePool) {
  struct Expected {
    // What lands in the pool entry: count and spacing shape the fan, steps and increment the speed
    // spread. Only course 2 has a spread, with increment 6 for kind 19 and 3 for kind 18.
    uint32_t kind;
    int32_t first, count, spacing, steps, increment;
  };
  struct Row {
    uint32_t course;
    std::vector<Expected> first_two;
  };
  const std::vector<Row> rows = {
      {0, {{18, 4, 3, 24, 0, 0}, {18, 4, 3, 24, 0, 0}}},
      {1, {{19, 2, 3, 26, 0, 0}, {18, 2, 4, 26, 0, 0}}},
      {2, {{19, 0, 5, 26, 2, 6}, {18, 0, 4, 26, 2, 3}}},
  };
  const uint32_t y = 0x400001;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.course);
    // The byte is clear, yet the expected numbers are those the other test gets with it set, such
    // as 4, 3 and 24 for course 0.
    SetCourse(r.course, false);
    Init();
    SetWorkWord(kTrailShotCountdown, 0);
    SetWorkWord(kTrailPause, 40);
    SetWorkWord(kTrailY, y);
    pool_shots_.clear();
    for (int f = 0; f < 60; ++f) Attack();
    EXPECT_TRUE(shots_.empty());  // no firing routine
    ASSERT_GE(pool_shots_.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      const PoolShot& shot = pool_shots_[i];
      const Expected& e = r.first_two[i];
      EXPECT_EQ(shot.kind, e.kind) << i;
      EXPECT_EQ(shot.x, kKillX - 0x10000) << i;
      EXPECT_EQ(shot.first, e.first) << i;
      EXPECT_EQ(shot.second, 256u) << i;
      EXPECT_EQ(EntryByte(shot, 0), 2) << i;
      EXPECT_EQ(EntryHalf(shot, 18), e.count) << i;
      EXPECT_EQ(EntryHalf(shot, 20), e.spacing) << i;
      EXPECT_EQ(EntryHalf(shot, 26), e.steps) << i;
      EXPECT_EQ(EntryHalf(shot, 28), e.increment) << i;
      EXPECT_EQ(shot.shooter, object_) << i;
      EXPECT_EQ(shot.stray, 0u) << i;
    }
  }
  // The no-fire word holds every shot back.
  SetWord(sym::NoFireTimer, 1);
  Init();
  SetWorkWord(kTrailShotCountdown, 0);
  SetWorkWord(kTrailY, y);
  pool_shots_.clear();
  for (int f = 0; f < 60; ++f) Attack();
  EXPECT_TRUE(pool_shots_.empty());
}

// The return value is 0 only for the hit that kills. Hits that are ignored, do no damage, leave
// hit points or arrive after death return 1. Damage equal to the remaining hit points is enough:
// 832 - 32 = 800, and 800 more kills.
TEST_F(TrailShooterTest, HitsDamageAfterTheInvulnerableFramesAndKillOnce) {
  Init();
  EXPECT_EQ(Hit(0, 900, attacker_), 1u);  // invulnerable
  EXPECT_EQ(W(kTrailHitPoints), 832);
  SetWorkWord(kTrailInvulnerable, 0);
  EXPECT_EQ(Hit(0x400, 900, attacker_), 1u);  // a hit without damage
  EXPECT_EQ(W(kTrailHitPoints), 832);
  EXPECT_EQ(Hit(0, 32, attacker_), 1u);
  EXPECT_EQ(W(kTrailHitPoints), 800);
  EXPECT_TRUE(CallsOf(sym::PushSoundCommandC).empty());
  EXPECT_EQ(Hit(0, 800, attacker_), 0u);  // exactly the hit points left
  EXPECT_EQ(Hit(0, 10, attacker_), 1u);   // dead already
  EXPECT_EQ(W(kTrailHitPoints), 0);
  EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), 1u);
  EXPECT_EQ(Enlisted(), 1u);
}

TEST_F(TrailShooterTest, KillSoundScoreAttackerPiecesAndBody) {
  Init();
  SetWorkWord(kTrailInvulnerable, 0);
  SetWord(sym::RandomSeed, kSeed);
  // The hit words are built here and not through the Hit helper because their address is needed
  // again: the score routine must be handed this same block.
  const uint32_t hit = Words({0, 900, attacker_, 0, 0, 0, 0, 0});
  EXPECT_EQ(Call<uint32_t>(sym::TrailShooterHit, hit, 0u, object_), 0u);

  const auto sound = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sound.size(), 1u);
  EXPECT_EQ((std::vector<uint64_t>{sound[0].r[0], sound[0].r[1], sound[0].r[2], sound[0].r[3]}),
            (std::vector<uint64_t>{5, 91, 60, 33}));
  EXPECT_EQ(WorkWord(kTrailKillerWord), 7u);
  EXPECT_EQ(WorkWord(kTrailKiller), attacker_);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x164u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x176u);
  const auto score = CallsOf(sym::AwardKillScore);
  ASSERT_EQ(score.size(), 1u);
  EXPECT_EQ((std::vector<uint64_t>{score[0].r[0], score[0].r[1], score[0].r[2]}),
            (std::vector<uint64_t>{object_, hit, 410}));

  // The effect layer with object +172 below 0: +168 plus +184.
  const uint32_t l = 133;
  const auto debris = CallsOf(sym::SpawnPooledEffect);
  ASSERT_EQ(debris.size(), 4u);
  for (const auto& d : debris) {
    EXPECT_EQ(d.r[0], 0u);
    EXPECT_EQ(d.r[1], l + 1);
  }
  const auto pieces = CallsOf(sym::SpawnDelayedEffect);
  ASSERT_EQ(pieces.size(), 4u);
  const uint32_t kinds[4] = {4, 6, 2, 5};
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(pieces[k].r[0], kinds[k]);
    EXPECT_EQ(pieces[k].r[1], l + 2);
  }
  const auto targets = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(targets.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    // Each piece gets the attacker along with the two killer words just copied to the object, so
    // those must be stored before the pieces are made.
    EXPECT_EQ((std::vector<uint64_t>(targets[k].r, targets[k].r + 6)),
              (std::vector<uint64_t>{pieces_[k], 1, 7, attacker_, 0x164, 0x176}))
        << k;
  }
  const auto velocity = CallsOf(sym::SetVelocityFromAngle);
  // Only the first two pieces are given a velocity by angle. The random double returns 21 for any
  // bound, which keeps the numbers here repeatable.
  ASSERT_EQ(velocity.size(), 2u);
  EXPECT_EQ((std::vector<uint64_t>(velocity[0].r, velocity[0].r + 3)), (std::vector<uint64_t>{pieces_[0], 6, 5}));
  EXPECT_EQ((std::vector<uint64_t>(velocity[1].r, velocity[1].r + 3)), (std::vector<uint64_t>{pieces_[1], 5, 96}));
  EXPECT_EQ(CallsOf(sym::RandomInt).at(0).r[0], 31u);
  struct Words3 {
    uint32_t offset, value;
  };
  const std::vector<Words3> written[4] = {{{100, 8}, {112, 6}}, {{112, 3}}, {{100, 8}}, {{140, 112}, {100, 2}}};
  for (size_t k = 0; k < 4; ++k) {
    for (const Words3& w : written[k]) EXPECT_EQ(Peek<uint32_t>(pieces_[k] + w.offset), w.value) << k << " " << w.offset;
  }
  // The block words the kind-5 piece was spawned with stay; an attacker's
  // kill makes no sparks and leaves the seed.
  EXPECT_EQ(WordAt(sym::CreationWords, 4), 5u);
  EXPECT_EQ(WordAt(sym::CreationWords, 3), l + 2);
  EXPECT_TRUE(CallsOf(sym::SpawnEffect).empty());
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
  EXPECT_EQ(Peek<uint32_t>(Body() + 8), 0u);
  EXPECT_EQ(Enlisted(), 1u);
}

TEST_F(TrailShooterTest, PiecesAreSpawnedAtTheirOffsets) {
  std::vector<std::pair<int32_t, int32_t>> at;
  // Replaces the recording double so that position words 0 and 2 are read during the call. The
  // pieces share one block of creation words, and after the kill only the last piece's would be
  // left.
  RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect, [&](PPCContext& c, uint8_t*) {
    at.emplace_back(static_cast<int32_t>(WordAt(sym::CreationWords, 0)), static_cast<int32_t>(WordAt(sym::CreationWords, 2)));
    c.r3 = 0;  // the pool is full: no entry word is written
  });
  Init();
  SetWorkWord(kTrailInvulnerable, 0);
  EXPECT_EQ(Hit(0, 900, attacker_), 0u);
  const int32_t x = kKillX, y = kKillY;
  // In units, the pieces sit at (+16, +4), (-8, -4), (0, -8) and (+8, -48) from the shooter.
  EXPECT_EQ(at, (std::vector<std::pair<int32_t, int32_t>>{
                    {x + 0x100000, y + 0x40000}, {x - 0x80000, y - 0x40000}, {x, y - 0x80000}, {x + 0x80000, y - 0x300000}}));
  // The target routine is still called for all four pieces when none got an entry, and it is then
  // passed 0.
  EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 4u);
  EXPECT_EQ(CallsOf(sym::SetObjectTarget)[0].r[0], 0u);
}

// Without an attacker the object's killer word stays 0, and two sparks appear that an attacker's
// kill does not make.
TEST_F(TrailShooterTest, KillWithoutAPlayerMakesTwoSparksFromTheSeed) {
  Init();
  SetWorkWord(kTrailInvulnerable, 0);
  SetWord(sym::RandomSeed, kSeed);
  std::vector<std::pair<int32_t, int32_t>> at;
  RegisterRoutine(ThisImage(), sym::SpawnEffect, [&](PPCContext& c, uint8_t*) {
    EXPECT_EQ((std::vector<uint64_t>{c.r3, c.r4, c.r5}), (std::vector<uint64_t>{0, 140, 0}));
    EXPECT_EQ(WordAt(sym::CreationWords, 4), 0u);
    EXPECT_EQ(WordAt(sym::CreationWords, 3), 140u);
    at.emplace_back(static_cast<int32_t>(WordAt(sym::CreationWords, 0)), static_cast<int32_t>(WordAt(sym::CreationWords, 2)));
    c.r3 = 0;
  });
  EXPECT_EQ(Hit(0, 900, 0), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
  EXPECT_EQ(WorkWord(kTrailKiller), 0u);
  std::vector<std::pair<int32_t, int32_t>> expected;
  uint32_t seed = kSeed;
  for (int i = 0; i < 2; ++i) {
    seed = SeedAfter(seed, 1);
    // The upper half of the seed modulo 17, less 8, gives a whole offset from -8 to 8: an upper
    // half of 100 leaves 15, so 7 units. X is drawn before y, and two sparks therefore use four
    // draws.
    const int32_t dx = static_cast<int32_t>((seed >> 16) % 17) - 8;
    seed = SeedAfter(seed, 1);
    const int32_t dy = static_cast<int32_t>((seed >> 16) % 17) - 8;
    expected.emplace_back(kKillX + dx * kUnit, kKillY + dy * kUnit);
  }
  EXPECT_EQ(at, expected);
  EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(kSeed, 4));
}

TEST_F(TrailShooterTest, KillDropsItemsByFlagPlayerStateAndPlayers) {
  struct Row {
    uint32_t drops;
    bool engaged;
    uint32_t players;
    std::vector<uint32_t> kinds;
    bool counted;
  };
  // With the drop flag set the number of players does not matter: one item of kind 2, plus one of
  // kind 4 when the player-state byte is clear. Without the flag there is one item of kind 0 per
  // player, and still one when the count is 0.
  const Row rows[] = {
      {1, true, 2, {2}, false},
      {1, false, 2, {2, 4}, false},
      {0, true, 2, {0, 0}, true},
      {0, true, 1, {0}, true},
      {0, false, 0, {0}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.drops << " " << r.engaged << " " << r.players);
    Poke<uint32_t>(object_ + 164, r.drops);
    SetCourse(0, r.engaged);
    Init();
    SetWorkWord(kTrailInvulnerable, 0);
    // A stale count that must be reset before the players are counted, or two players would come
    // out as 11.
    SetWorkWord(kTrailPlayers, 9);
    players_ = r.players;
    const size_t items = CallsOf(sym::SpawnItem).size(), counts = CallsOf(sym::RunCallbackSlotC).size();
    EXPECT_EQ(Hit(0, 900, attacker_), 0u);
    std::vector<uint32_t> kinds = ItemKinds();
    // Drops the kinds recorded for earlier rows, leaving this kill's items.
    kinds.erase(kinds.begin(), kinds.begin() + static_cast<std::ptrdiff_t>(items));
    EXPECT_EQ(kinds, r.kinds);
    EXPECT_EQ(CallsOf(sym::RunCallbackSlotC).size() - counts, r.counted ? 1u : 0u);
    if (r.counted) {
      EXPECT_EQ(CallsOf(sym::RunCallbackSlotC).back().r[0], game_block_);
      // The iterator's argument is the start of the work block, and the counting routine adds to
      // the word 64 bytes into it, which is the shooter's player count.
      EXPECT_EQ(CallsOf(sym::RunCallbackSlotC).back().r[2], work_);
      EXPECT_EQ(WorkWord(kTrailPlayers), r.players);
    }
    const auto last = CallsOf(sym::SpawnItem).back();
    EXPECT_EQ(last.r[1], static_cast<uint32_t>(kKillX));
    EXPECT_EQ(last.r[2], static_cast<uint32_t>(kKillY));
  }
}

// An object word +172 of 0 or more replaces +168, and +188 is then added in place of +184: 60 + 5
// = 65, so debris goes to 66 and pieces to 67.
TEST_F(TrailShooterTest, KillUsesTheEffectLayerOverride) {
  Poke<int32_t>(object_ + 172, 60);
  Poke<int32_t>(object_ + 188, 5);
  Init();
  SetWorkWord(kTrailInvulnerable, 0);
  EXPECT_EQ(Hit(0, 900, attacker_), 0u);
  EXPECT_EQ(CallsOf(sym::SpawnPooledEffect)[0].r[1], 66u);
  EXPECT_EQ(CallsOf(sym::SpawnDelayedEffect)[0].r[1], 67u);
}

// The layer words and the attacker's killer words lie where each build
// keeps them.
class TrailShooterBuildTest : public TrailShooterTest, public testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  TrailShooterBuildTest() : TrailShooterTest(*GetParam()) {}
};

TEST_P(TrailShooterBuildTest, RidesTheLayerWordsAndKeepsTheKillerWordsOfItsBuild) {
  // Object layers count from 1 and the layer words from 0: layer 3 uses the third word, at byte 8.
  Poke<int32_t>(object_ + 100, 3);
  Init();
  SetWorkWord(kTrailSpeed, 0);
  SetGameWord(Build().layer_step_words + 8, 0x30000);
  // This offset counts for the screen test only and is not stored in x. X moves from -10 to -7 by
  // the step of 3, and the edge check sees -67, inside the -72 limit. From -16 it sees -13 - 60 =
  // -73 and the shooter leaves.
  SetGameWord(Build().layer_x_offsets + 8, static_cast<uint32_t>(-60 * kUnit));
  SetWorkWord(kTrailX, static_cast<uint32_t>(-10 * kUnit));
  SetWorkWord(kTrailEntered, 1);
  Update();
  EXPECT_EQ(W(kTrailX), -7 * kUnit);
  EXPECT_EQ(Enlisted(), 0u);  // -67.0 with the share: on the screen
  SetWorkWord(kTrailX, static_cast<uint32_t>(-16 * kUnit));
  Update();
  EXPECT_EQ(Enlisted(), 1u);  // -73.0

  // The first shooter has just left, so the kill needs a fresh one.
  Init();
  SetWorkWord(kTrailInvulnerable, 0);
  EXPECT_EQ(Hit(0, 900, attacker_), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x164u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x176u);
}

// Runs the test once per build descriptor, with the build's name in the test name, so a failure
// shows which build's addresses are off.
INSTANTIATE_TEST_SUITE_P(Builds, TrailShooterBuildTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
