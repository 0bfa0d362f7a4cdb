// The trail shooter's set-up: the work area from the spawn, the seed, the
// difficulty level and the course; its body and boxes, and what it does
// without room, a body or a full box chain; the four parts it attaches;
// the animation event, the release of its body and the player count; and
// its drawing.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/trail_shooter_fixture.h"

namespace orvane::module {
namespace {

// Each row resets the spawn words, level, course and seed and runs the set-up again, so no row
// depends on the one before. The layer word maps 0 and 1 to layer 0, 2 to 1 and 3 to 2. An engaged
// course takes the level off the pause and the countdown; with the course not engaged both start
// from 128 whatever the level is, and the shots still follow the course.
TEST_F(TrailShooterTest, InitSetsUpTheShooterBySpawnSeedLevelAndCourse) {
  // The random part is four bits of the seed's upper half, so it lies between 0 and 15. r comes
  // from the first draw and r2 from the second, which only the rows with the course not engaged
  // reach.
  const uint32_t r = (SeedAfter(kSeed, 1) >> 16) & 15;
  const uint32_t r2 = (SeedAfter(kSeed, 2) >> 16) & 15;
  struct Row {
    int32_t layer_word;
    uint32_t level, course;
    bool engaged;
    uint32_t layer, shots, pause, countdown, draws;
  };
  // The countdown loses level >> 3: level 40 gives 64 - 5 = 59 before the random part. In the last
  // row 0x80000000 >> 3 is 0x10000000; a signed shift would give a negative number and add to the
  // countdown instead.
  const Row rows[] = {
      {0, 0, 0, true, 0, 1, 132, 64 + r, 1},
      {1, 40, 0, true, 0, 1, 122, 59 + r, 1},
      {3, 40, 1, true, 2, 2, 122, 59 + r, 1},
      {2, 40, 2, true, 1, 2, 116, 59 + r, 1},
      {2, 40, 3, true, 1, 1, 121, 59 + r, 1},  // no course rule: the level's pause
      {2, 0, 0, false, 1, 1, 128, 128 + r2, 2},
      {2, 40, 2, false, 1, 2, 128, 128 + r2, 2},
      // The level's shifts are logical.
      {2, 0x80000000u, 3, true, 1, 1, 136 - 0x10000000u, r + 64 - 0x10000000u, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.level << " " << row.course << " " << row.engaged);
    Poke<int32_t>(object_ + 100, row.layer_word);
    Poke<uint32_t>(object_ + 164, 0x77);
    SetWord(sym::DifficultyLevel, row.level);
    SetCourse(row.course, row.engaged);
    // The seed goes back to the same value for each row, so that the seed left afterwards shows
    // exactly how many draws the set-up made.
    SetWord(sym::RandomSeed, kSeed);
    Init();
    ASSERT_NE(work_, 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 608u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), Addr(sym::TrailShooterInit));
    EXPECT_EQ(WordAt(sym::RandomSeed), SeedAfter(kSeed, row.draws));
    // Only words that may be other than zero are listed. The loop below walks the whole 608-byte
    // area, 152 words, and wants 0 wherever the map has no entry, so a new field set by the set-up
    // has to be added here.
    const std::map<uint32_t, uint32_t> expected = {
        {kTrailCourse, row.course}, {4, object_}, {kTrailX, kKillX}, {kTrailY, kKillY}, {kTrailSpeed, 3},
        {kTrailHeading, 64}, {kTrailAim, 256}, {28, 1}, {32, 1}, {kTrailShotCountdown, row.countdown},
        {kTrailPause, row.pause}, {kTrailShots, row.shots}, {kTrailBurst, row.shots}, {kTrailHitPoints, 832},
        {kTrailLayer, row.layer}, {kTrailInvulnerable, 80}, {kTrailBody, Body()}, {kTrailDrops, 0x77},
        {TrailPhase(0), 256}, {TrailPhase(1), 300}, {TrailPhase(2), 256}};
    for (uint32_t w = 0; w < 608; w += 4) {
      const auto it = expected.find(w);
      EXPECT_EQ(WorkWord(w), it == expected.end() ? 0u : it->second) << w;
    }
    EXPECT_EQ(Peek<int32_t>(object_ + 168), 130);
    EXPECT_EQ(Peek<uint32_t>(object_ + 76), Addr(sym::StoreMoveEventA));
    EXPECT_EQ(Peek<uint32_t>(object_ + 80), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 96), 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::TrailShooterUpdate));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::TrailShooterDraw));
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), Addr(sym::TrailShooterAttack));
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::ReleaseBodyAt88));
  }
}

TEST_F(TrailShooterTest, BodyHandsTheObjectToItsHitRoutineAndBothBoxesFollowThePosition) {
  Init();
  ASSERT_NE(Body(), 0u);
  const auto bodies = CallsOf(sym::AddCollisionBody);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].r[0], 2u);
  EXPECT_EQ(bodies[0].r[1], 0u);
  EXPECT_EQ(Peek<uint32_t>(Body() + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(Body() + 32), Addr(sym::TrailShooterHit));
  EXPECT_EQ(Peek<uint32_t>(Body() + 36), object_);
  // The order is that of the words read below: +24, +32, +36, +40, +44, +48, +56 and +60. The last
  // is an address in the work area, not a copied position, which is why the boxes need no update
  // when the shooter moves.
  const std::vector<uint32_t> boxes[2] = {{1, 16, 16, 36, 30, 0x7FFF, 0xFFFE0000u, work_ + 8},
                                          {1, 40, 40, 11, 7, 0x7FFF, 0xFFFE0000u, work_ + 8}};
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t box = Box(i);
    ASSERT_NE(box, 0u);
    const std::vector<uint32_t> words = {Peek<uint32_t>(box + 24), Peek<uint32_t>(box + 32), Peek<uint32_t>(box + 36),
                                         Peek<uint32_t>(box + 40), Peek<uint32_t>(box + 44), Peek<uint32_t>(box + 48),
                                         Peek<uint32_t>(box + 56), Peek<uint32_t>(box + 60)};
    EXPECT_EQ(words, boxes[i]) << i;
  }
}

TEST_F(TrailShooterTest, InitWithoutRoomBodyOrBoxes) {
  // No work area: listed for removal, nothing written, no body taken.
  FillHeap();
  // Both words are cleared first, so that anything the failed set-up wrote there would show.
  Poke<uint32_t>(object_ + 2304, 0);
  Poke<uint32_t>(object_ + 64, 0);
  Call(sym::TrailShooterInit, object_);
  EXPECT_EQ(TakenWork(), 0u);
  EXPECT_EQ(Enlisted(), 1u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0u);
  EXPECT_TRUE(CallsOf(sym::AddCollisionBody).empty());
  EXPECT_TRUE(parts_.empty());
  Call(sym::ReleaseBodyAt88, object_);
  // Empties the block map again, because the cases below need a work area that can be taken.
  for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 0);

  // No body: the word stays 0 and the shooter still flies; its update,
  // attack and release have nothing to touch.
  entries_left_ = 0;
  Init();
  EXPECT_EQ(Body(), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::TrailShooterUpdate));
  EXPECT_EQ(parts_.size(), 4u);
  Update();
  Attack();
  Call(sym::ReleaseBodyAt88, object_);

  // A chain of one box: that box is filled, the missing one skipped.
  RegisterRoutine(ThisImage(), sym::AddCollisionBody, [this](PPCContext& c, uint8_t*) { c.r3 = NewHitArea(1); });
  Init();
  ASSERT_NE(Body(), 0u);
  EXPECT_EQ(Peek<uint32_t>(Box(0) + 32), 16u);
  EXPECT_EQ(Box(1), 0u);
  EXPECT_EQ(Peek<uint32_t>(Body() + 36), object_);
}

// The body's word +24, where set, goes into each box's word +64.
TEST_F(TrailShooterTest, BoxesTakeTheBodysWord) {
  RegisterRoutine(ThisImage(), sym::AddCollisionBody, [this](PPCContext& c, uint8_t*) {
    const uint32_t body = NewHitArea(2);
    Poke<uint32_t>(body + 24, 0x55);
    c.r3 = body;
  });
  Init();
  EXPECT_EQ(Peek<uint32_t>(Box(0) + 64), 0x55u);
  EXPECT_EQ(Peek<uint32_t>(Box(1) + 64), 0x55u);
}

TEST_F(TrailShooterTest, AttachesFourPartsOnItsTwoAnchors) {
  // The stack is filled with leftovers first, so that a part argument passed there must really be
  // written and cannot match by finding an old zero.
  DirtyStack();
  Init();
  // L = 130 + the object's layer offset 3.
  const uint32_t l = 133;
  const uint32_t a1 = work_ + 112, a2 = work_ + 120, heading = work_ + 20;
  // Offsets are 16.16 fixed point: 0x1C0000 is 28 and 0x40000 is 4. The two parts of an anchor
  // mirror each other, with angles 24 either side of 256 (232 and 280). Anchors and heading are
  // passed as addresses, so the parts see later changes to those words.
  const std::vector<std::array<uint32_t, 9>> expected = {
      {3, a1, static_cast<uint32_t>(-0x1C0000), 0x40000, l - 1, l - 2, heading, 232, 0},
      {3, a1, 0x1C0000, 0x40000, l - 1, l - 2, heading, 280, 0},
      {3, a2, static_cast<uint32_t>(-0x1C0000), static_cast<uint32_t>(-0x40000), l - 1, l - 2, heading, 232, 0},
      {3, a2, 0x1C0000, static_cast<uint32_t>(-0x40000), l - 1, l - 2, heading, 280, 0},
  };
  EXPECT_EQ(parts_, expected);
  for (const auto& call : CallsOf(sym::AddObjectPart)) EXPECT_EQ(call.r[0], object_);
}

TEST_F(TrailShooterTest, AnimationEventStopsTheShooterFromHeading512) {
  struct Row {
    uint32_t heading;
    int32_t speed;
  };
  Init();
  // 511 and 512 pin the boundary. 0xFFFFFFF0 is -16 when read as signed, so it lies below 512 and
  // the speed stays 5; an unsigned comparison would stop the shooter. The heading is stored in
  // both cases.
  for (const Row& r : {Row{100, 5}, Row{511, 5}, Row{512, 0}, Row{700, 0}, Row{0xFFFFFFF0u, 5}}) {
    SCOPED_TRACE(r.heading);
    EXPECT_EQ(Call<uint32_t>(sym::StoreMoveEventA, 0u, 5, r.heading, 0u, object_), 1u);
    EXPECT_EQ(WorkWord(kTrailHeading), r.heading);
    EXPECT_EQ(W(kTrailSpeed), r.speed);
  }
}

// With the release list full the body is still switched off: it must not
// call its hit routine on an object that has gone. The three other types'
// addresses run the same release.
TEST_F(TrailShooterTest, ReleaseQueuesTheBodyOrSwitchesItOff) {
  struct Row {
    CodeSymbol routine;
    uint32_t count;
  };
  // 2999 is the last count with a free place, and 3000 means full: the count then stays as it is,
  // but the body's word +8 still has to become 0.
  for (const Row& r : {Row{sym::ReleaseBodyAt88, 0}, Row{sym::ReleaseBodyAt88, 2999}, Row{sym::ReleaseBodyAt88, 3000},
                       Row{sym::ReleaseBodyAt88Twin1, 5}, Row{sym::ReleaseBodyAt88Twin2, 6},
                       Row{sym::ReleaseBodyAt88Twin3, 7}}) {
    SCOPED_TRACE(r.count);
    Init();
    SetWord(sym::HitRemovalCount, r.count);
    Call(r.routine, object_);
    EXPECT_EQ(Peek<uint32_t>(Body() + 8), 0u);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), r.count < 3000 ? r.count + 1 : 3000u);
    if (r.count < 3000) {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue, r.count), Body());
    }
  }
}

TEST_F(TrailShooterTest, CountPlayerWord64CountsIntoTheWorkArea) {
  Init();
  Call(sym::CountPlayerWord64, PlayerRecord(0), work_);
  Call(sym::CountPlayerWord64, PlayerRecord(1), work_);
  EXPECT_EQ(WorkWord(kTrailPlayers), 2u);
}

TEST_F(TrailShooterTest, DrawsWingsGunAndHullWithItsColour) {
  Init();
  constexpr uint32_t kColour = 0x00123456;
  SetWorkWord(kTrailColour, kColour);
  SetWorkWord(kTrailFrame, 33);  // frame 1, the mirrored wing frame 2
  SetWorkWord(TrailSwing(0), 25);                           // hull 2 lower
  // 25 shows as 2 with a remainder, so a division that rounds down would turn -25 into -3 instead
  // of -2. The result is added to y as it is, in 65536ths of a pixel.
  SetWorkWord(TrailSwing(1), static_cast<uint32_t>(-25));  // gun 2 higher: the division truncates
  const int32_t x = kKillX, y = kKillY, l = 133;
  struct Row {
    int32_t aim;
    uint32_t step;
  };
  // The step is (aim - 192) / 4, held between 0 and 32: 199 gives 7 / 4 = 1, 319 gives 127 / 4 =
  // 31, and 100 and 450 land on the two ends. It picks the gun's sprite and moves the gun 2 pixels
  // back on both axes per step.
  for (const Row& r : {Row{100, 0}, Row{192, 0}, Row{196, 1}, Row{199, 1}, Row{319, 31}, Row{320, 32}, Row{450, 32}}) {
    SCOPED_TRACE(r.aim);
    SetWorkWord(kTrailAim, static_cast<uint32_t>(r.aim));
    drawn_.clear();
    Call(sym::TrailShooterDraw, object_);
    ASSERT_EQ(drawn_.size(), 4u);
    const int32_t k = static_cast<int32_t>(r.step);
    const std::vector<std::vector<int32_t>> expected = {
        {9728, x + ((2 - 20) << 16) - 0xC0000, y + ((3 - 20) << 16) - 0x100000, l},
        {9729, x + 0xC0000 - ((4 - 20) * 0x10000), y + ((5 - 20) << 16) - 0x100000, l},
        {9694 + k, x + (30 - 2 * k) * 0x10000 + 0x40000, y + (30 - 2 * k - 1) * 0x10000 - 0x1C0000 - 2, l},
        {9663, x, y + 2, l},
    };
    // The sprites are compared by position in the list, so the drawing order of the two wings, the
    // gun and the hull is part of the check.
    for (size_t i = 0; i < 4; ++i) {
      const DrawnSprite& s = drawn_[i];
      EXPECT_EQ((std::vector<int32_t>{static_cast<int32_t>(s.id), s.x, s.y, static_cast<int32_t>(s.layer)}),
                expected[i])
          << i;
      EXPECT_EQ(Colour(s), kColour) << i;
      // Only the second wing carries the extra header bit, which mirrors it.
      EXPECT_EQ(Header(s), i == 1 ? kEntryHeader | 0x04000000u : kEntryHeader) << i;
    }
  }
  // Nothing drawn: nothing written.
  draw_fails_ = true;
  Call(sym::TrailShooterDraw, object_);
}

}  // namespace
}  // namespace orvane::module
