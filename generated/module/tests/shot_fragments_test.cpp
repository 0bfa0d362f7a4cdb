/*
 * Drives the guest routines that reset, spawn and walk the shot fragment pool, and compares slots,
 * group counters and recorded sprites with expected values. The fixture fills the tables for one
 * level and one sprite set, then calls the reset, so a test starts from an emptied pool. A test
 * may change a table, then builds a request in guest memory through Spawn and runs the walk one
 * frame per call. Spawn copies the table values into the slot, so a table change counts only if it
 * comes before the spawn.
 */
#include <gtest/gtest.h>

#include <string>

#include "generated/module/math/random_angles.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/tests/shot_fixture.h"

namespace orvane::module::shot_fragments_test {
namespace {

constexpr int32_t kPx = kUnit;
constexpr uint32_t kLevel = 2;
constexpr uint32_t kSet = 1;
constexpr int32_t kDrift = 3 * kPx;
constexpr uint32_t kFlaggedTally = 9;

class ShotFragmentTest : public ShotUnitTest {
 protected:
  // The batch size of 1 makes one Spawn place one fragment, which keeps the expected counts at 1.
  // The damage pair is damage first and hit points second (7 and 9), and the sprite set pair ends
  // in sprite_set and sprite_set_b.
  ShotFragmentTest() {
    Poke<uint8_t>(Addr(sym::ShotFragmentBatchSizes) + kLevel, 1);
    SetLimit(6);
    SetWord(sym::ShotFragmentDamagePairs, Words({damage_, 9}), kLevel);
    SetWord(sym::ShotFragmentSpriteSets, Words({kSet, 0x55}), kLevel);
    SetLifetime(5);
    SetWord(sym::SceneScrollWords, static_cast<uint32_t>(kDrift), 1);
    Call(sym::ResetShotFragments);
  }

  // The limit is the second halfword of the member block. The 99 in the first would admit a
  // fragment in the row with 7 live of 7, so reading the wrong halfword fails that row.
  void SetLimit(int16_t limit) {
    const uint32_t member = Alloc(4);
    Poke<int16_t>(member, 99);  // not read
    Poke<int16_t>(member + 2, limit);
    SetWord(sym::ShotFragmentMembers, member, kLevel);
  }
  // The lifetime is the low byte of the sprite set's 16-bit entry.
  void SetLifetime(uint8_t lifetime) {
    // The 0x77 in the high byte exposes a read of the whole word: lifetime 5 is stored as 0x7705,
    // and the core sprite's id must still be 45171 + 5.
    Poke<uint16_t>(Addr(sym::ShotFragmentLifetimes) + 2 * kSet, static_cast<uint16_t>(0x7700 | lifetime));
  }
  // Builds a fresh request of 36 bytes and returns the routine's answer. That answer is 1 even
  // when nothing was placed, so tests have to look at the slot and the counters to tell.
  uint32_t Spawn(uint16_t heading, int16_t speed, int32_t x = 100 * kPx, int32_t y = 200 * kPx) {
    const uint32_t request = Alloc(36);
    Poke<uint32_t>(request, player_);
    Poke<uint16_t>(request + 4, kLevel);
    Poke<uint16_t>(request + 6, heading);
    Poke<int16_t>(request + 8, speed);
    Poke<int32_t>(request + 16, x);
    Poke<int32_t>(request + 20, y);
    return Call<uint32_t>(sym::SpawnShotFragments, request);
  }
  // Groups go by player number. The fixture's player is number 1, hence the default index; group 0
  // serves to show that the other player's pool stayed untouched.
  ShotGroup Group(uint32_t index = 1) { return ShotGroupOf(Guest(), kShotFragmentShape, index); }
  gp<ShotSlot> Slot() { return Group().slot(1); }  // the first probe
  // Runs the pool's walk until the slot is freed; gives the frames it ran.
  int Frames(int most) {
    // Counts walks from 1, including the one that frees the slot. A slot still in use after `most`
    // walks gives -1, which matches no expected count.
    for (int frame = 1; frame <= most; ++frame) {
      Call(sym::WalkShotFragments);
      if (Slot()->state == kShotFree) return frame;
    }
    return -1;
  }

  // The initializer runs before the constructor's body, so the damage pair written there already
  // holds 7.
  uint32_t damage_ = 7;
};

// ---- Spawn ------------------------------------------------------------------

TEST_F(ShotFragmentTest, ASpawnPlacesTheFragmentOnTheRequest) {
  // Read before the spawn, because the spawn advances the counter: 0 becomes 1, 1 becomes 2, and 2
  // wraps to 0.
  const int32_t seeded = Group().variant(0);
  // Dirties a word of the slot that the spawn has to clear; without this the later check for 0
  // could pass on memory the reset had cleared.
  Poke<uint32_t>(Slot().address() + 144, 0xFFFFFFFF);
  EXPECT_EQ(Spawn(0x280, 20), 1u);
  const gp<ShotSlot> slot = Slot();
  EXPECT_EQ(slot->state, kShotNew);
  EXPECT_EQ(slot->player, 1);
  EXPECT_EQ(slot->member, 0);
  EXPECT_EQ(slot->level, kLevel);
  EXPECT_EQ(slot->player_record.get(), player_);
  EXPECT_EQ(slot->x.get(), 100 * kPx);
  EXPECT_EQ(slot->y.get(), 200 * kPx);
  EXPECT_EQ(slot->speed.get(), 20);
  // 0x280 is 640, and 640 & 511 is 128. The y velocity then reads the sine a quarter turn further
  // on, at 256.
  EXPECT_EQ(slot->heading.get(), 128);  // the heading's low 9 bits
  EXPECT_EQ(slot->vx.get(), 20 * SineAt(128));
  EXPECT_EQ(slot->vy.get(), 20 * SineAt(256));
  // In a fragment's slot this field holds the frames left: it starts at the table's lifetime of 5
  // and is 4 after one walk.
  EXPECT_EQ(slot->spread, 5);
  EXPECT_EQ(slot->sprite_set.get(), static_cast<int32_t>(kSet));
  EXPECT_EQ(slot->sprite_set_b.get(), 0x55);
  EXPECT_EQ(slot->damage.get(), 7);
  EXPECT_EQ(slot->launch_damage.get(), 7);
  EXPECT_EQ(slot->hit_points.get(), 9);
  EXPECT_EQ(slot->variant, seeded >= 2 ? 0 : seeded + 1);
  EXPECT_EQ(Peek<uint32_t>(slot.address() + 144), 0u);
  EXPECT_EQ(slot->body.get(), 0u);
  EXPECT_EQ(slot->routine.get(), Addr(sym::ShotFragmentStart));
  EXPECT_EQ(Group().live(0).get(), 1);
  EXPECT_EQ(Group().in_use().get(), 1);
  EXPECT_EQ(Group().phase().get(), 1);
  EXPECT_EQ(Group().spread().get(), 1);
  EXPECT_TRUE(body_requests.empty());
  EXPECT_EQ(Group(0).in_use().get(), 0);
}

// The damage is multiplied by 100 before it is divided by 100, in 32 bits. 0x03000000 x 100 keeps
// only 0x2C000000, and a hundredth of that is 7381975 rather than 50331648. The plain damage word
// skips this and stays whole.
TEST_F(ShotFragmentTest, TheLaunchDamageWordWrapsInThirtyTwoBits) {
  damage_ = 0x03000000;
  SetWord(sym::ShotFragmentDamagePairs, Words({damage_, 9}), kLevel);
  Spawn(0, 8);
  EXPECT_EQ(static_cast<uint32_t>(Slot()->launch_damage.get()), (0x03000000u * 100u) / 100u);
  EXPECT_EQ(static_cast<uint32_t>(Slot()->damage.get()), 0x03000000u);
}

class ShotFragmentLimitTest : public ShotFragmentTest, public ::testing::WithParamInterface<ShotLimitCase> {};

TEST_P(ShotFragmentLimitTest, TwoPlayersCapTheLiveLimitAtTwelve) {
  const ShotLimitCase& row = GetParam();
  GameBlock(game_).player_choice_mode() = row.players;
  SetLimit(row.limit);
  // Only the count is set and the slots stay free, so a refusal can come from the limit alone.
  Group().live(0) = row.live;
  EXPECT_EQ(Spawn(0, 8), 1u);
  EXPECT_EQ(Slot()->state, row.placed ? kShotNew : kShotFree);
  EXPECT_EQ(Group().live(0).get(), row.live + (row.placed ? 1 : 0));
  // The phase and spread counters advance either way.
  EXPECT_EQ(Group().phase().get(), 1);
  EXPECT_EQ(Group().spread().get(), 1);
}

// With two players 14 becomes 12, so 12 live fragments are refused and 11 are not. One player
// keeps 14, and a limit of 7 already lies below the cap and is left as it is.
INSTANTIATE_TEST_SUITE_P(
    Limits, ShotFragmentLimitTest,
    ::testing::Values(ShotLimitCase{"OnePlayerKeepsFourteen", 1, 14, 12, true},
                      ShotLimitCase{"TwoPlayersCapFourteen", 2, 14, 12, false},
                      ShotLimitCase{"TwoPlayersBelowTheCap", 2, 14, 11, true},
                      ShotLimitCase{"TwoPlayersKeepSeven", 2, 7, 6, true},
                      ShotLimitCase{"AtTheLimit", 1, 7, 7, false}),
    [](const ::testing::TestParamInfo<ShotLimitCase>& info) { return std::string(info.param.name); });

TEST_F(ShotFragmentTest, AFullGroupTakesNoFragmentAndProbesEachSlotOnce) {
  for (uint32_t i = 0; i < 24; ++i) Group().slot(i)->state = kShotFlying;
  // 24 failed probes starting after slot 5 end on slot 5 again, so the index looks unmoved. The
  // in-use count stays 0 because the slots were marked by hand, without counting them.
  Group().next_slot() = 5;
  EXPECT_EQ(Spawn(0, 8), 1u);
  EXPECT_EQ(Group().next_slot().get(), 5);
  EXPECT_EQ(Group().in_use().get(), 0);
  EXPECT_EQ(Group().phase().get(), 1);
}

TEST_F(ShotFragmentTest, APlayerNumberPastThePoolPlacesNothing) {
  Poke<uint8_t>(player_ + 1, 2);
  // The address just past the second group, where a third group would lie for player number 2. The
  // marker word there shows whether the spawn wrote beyond the pool.
  const uint32_t next = Addr(sym::ShotFragmentPool) + 2 * kShotFragmentShape.group_size;
  Poke<uint32_t>(next, 0x12345678);
  EXPECT_EQ(Spawn(0, 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(next), 0x12345678u);
  EXPECT_EQ(Group(0).in_use().get(), 0);
  EXPECT_EQ(Group(1).in_use().get(), 0);
}

// ---- Flight -----------------------------------------------------------------

TEST_F(ShotFragmentTest, TheWalkStartsAndFliesANewFragmentInOneFrame) {
  Spawn(0, 20);
  // Taken before the walk, since the fragment moves by its old velocity and the walk then slows it
  // down and works out a new one.
  const int32_t vy = Slot()->vy;
  Call(sym::WalkShotFragments);
  const gp<ShotSlot> slot = Slot();
  EXPECT_EQ(slot->state, kShotFlying);
  EXPECT_EQ(slot->routine.get(), Addr(sym::ShotFragmentFlight));
  // The drift moves it in its first frame too.
  EXPECT_EQ(slot->x.get(), 100 * kPx + kDrift);
  EXPECT_EQ(slot->y.get(), 200 * kPx + vy);
  ASSERT_EQ(sprites.size(), 4u);
  EXPECT_EQ(sprites[0].id, 45171u + 5);
  EXPECT_EQ(sprites[0].layer, 0x95u);
  EXPECT_EQ(Peek<uint32_t>(sprites[0].command + 48), 0x00E0E0E0u);
  // The mask test asks only that these bits are set; whatever else the header carries is left
  // open.
  EXPECT_EQ(Header(sprites[0].command) & 0x0207E000u, 0x0207E000u);
  const uint32_t trail_modes[] = {0x02218000, 0x02216800, 0x02215000};
  const uint32_t trail_colours[] = {0x00006078, 0x00005088, 0x00004098};
  for (uint32_t i = 0; i < 3; ++i) {
    const Sprite& trail = sprites[1 + i];
    // The trail ids start at the lifetime plus 11, here 5 + 11 = 16, and rise by 2 from one trail
    // sprite to the next.
    EXPECT_EQ(trail.id, 45166u + 16 + 2 * i);
    EXPECT_EQ(trail.layer, 0x96u);
    EXPECT_EQ(trail.y, slot->y.get() - static_cast<int32_t>(2 * i) * vy);
    EXPECT_EQ(Peek<uint32_t>(trail.command + 48), trail_colours[i]);
    EXPECT_EQ(Header(trail.command) & trail_modes[i], trail_modes[i]);
  }
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedTally), 4u);
  EXPECT_EQ(slot->spread, 4);
}

TEST_F(ShotFragmentTest, SpeedFallsByEightDownToFourAndTheTrailFollowsTheVelocity) {
  Spawn(128, 20);  // flying right
  const int32_t speeds[] = {12, 4, 4};
  for (int32_t speed : speeds) {
    // The velocity from before the walk places the trail: sprite i lies 2i of these steps behind
    // the new position, so the first one sits on the fragment itself.
    const int32_t vx = Slot()->vx;
    sprites.clear();
    Call(sym::WalkShotFragments);
    EXPECT_EQ(Slot()->speed.get(), speed);
    EXPECT_EQ(Slot()->vx.get(), speed * SineAt(128));
    ASSERT_EQ(sprites.size(), 4u);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(sprites[1 + i].x, Slot()->x.get() - 2 * i * vx);
  }
}

// `core` is the whole id of the first sprite, `trail_base` is added to 45166, and `frames` counts
// the walk that frees the slot.
struct LifetimeCase {
  const char* name;
  uint8_t lifetime;
  uint32_t core;
  int32_t trail_base;
  int frames;
};
class ShotFragmentLifetimeTest : public ShotFragmentTest, public ::testing::WithParamInterface<LifetimeCase> {};

TEST_P(ShotFragmentLifetimeTest, TheLifetimePicksTheSpritesAndTheFramesLeft) {
  const LifetimeCase& row = GetParam();
  SetLifetime(row.lifetime);
  // Starting near the top and at x 100 leaves room for the longest row: 33 frames of drift at 3
  // pixels reach x 199, short of the right edge at 280.
  Spawn(0, 8, 100 * kPx, 10 * kPx);
  Call(sym::WalkShotFragments);
  ASSERT_EQ(sprites.size(), 4u);
  EXPECT_EQ(sprites[0].id, row.core);
  EXPECT_EQ(sprites[1].id, static_cast<uint32_t>(45166 + row.trail_base));
  // One walk has already run. A fragment it freed lived 1 frame; otherwise Frames adds the rest.
  EXPECT_EQ(1 + (Slot()->state == kShotFree ? 0 : Frames(100)), row.frames);
  EXPECT_EQ(Group().live(0).get(), 0);
  EXPECT_EQ(Group().in_use().get(), 0);
}

// A fragment lives one frame more than its lifetime, so 31 gives 32 frames. Byte 200 counts as -56
// for the trail (-56 + 11 = -45) and for the end, but is added to the core's id as 200.
INSTANTIATE_TEST_SUITE_P(
    Lifetimes, ShotFragmentLifetimeTest,
    ::testing::Values(LifetimeCase{"ZeroIsDrawnOnce", 0, 45171, 11, 1},
                      LifetimeCase{"NegativeByteIsDrawnOnce", 200, 45171 + 200, -45, 1},
                      LifetimeCase{"ThirtyOne", 31, 45171 + 31, 42, 32},
                      LifetimeCase{"ThirtyTwoKeepsTheLongTrail", 32, 45171 + 32, 43, 33}),
    [](const ::testing::TestParamInfo<LifetimeCase>& info) { return std::string(info.param.name); });

struct FieldCase {
  const char* name;
  int32_t x, y;
  bool stays;
};
class ShotFragmentFieldTest : public ShotFragmentTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(ShotFragmentFieldTest, AFragmentOutsideTheFieldEndsUndrawn) {
  const FieldCase& row = GetParam();
  // With the drift switched off and a speed of 0 the fragment is judged exactly where the row puts
  // it.
  SetWord(sym::SceneScrollWords, 0, 1);
  Spawn(0, 0, row.x, row.y);
  Call(sym::WalkShotFragments);
  EXPECT_EQ(Slot()->state, row.stays ? kShotFlying : kShotFree);
  EXPECT_EQ(sprites.size(), row.stays ? 4u : 0u);
  EXPECT_EQ(Group().in_use().get(), row.stays ? 1 : 0);
}

// The left, right and bottom edges themselves count as outside, so x = -40 pixels ends the
// fragment and one unit more keeps it. Above the top, at -100 pixels, it stays in play.
INSTANTIATE_TEST_SUITE_P(
    Field, ShotFragmentFieldTest,
    ::testing::Values(FieldCase{"Inside", 100 * kPx, 200 * kPx, true},
                      FieldCase{"AtTheBottom", 100 * kPx, 360 * kPx, false},
                      FieldCase{"AtTheRight", 280 * kPx, 200 * kPx, false},
                      FieldCase{"AtTheLeft", -40 * kPx, 200 * kPx, false},
                      FieldCase{"JustInsideTheLeft", -40 * kPx + 1, 200 * kPx, true},
                      FieldCase{"AboveTheTopStays", 100 * kPx, -100 * kPx, true}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvane::module::shot_fragments_test
