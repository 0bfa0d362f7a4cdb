/*
 * Checks a gun's aimed shots by calling the module's routines on tables, a gun record and spawn
 * requests laid out in guest memory. The fixture fills the tables for a single level and then
 * resets the shot groups, so the expected numbers trace back to its constants. Tests take a shot
 * either from Spawn, which goes through the real counters and collision entry, or from Flying,
 * which writes a slot directly and leaves the counters alone. A walk or a direct routine call then
 * advances the shot one frame, and the tests compare the slot, the sprites drawn and the recorded
 * calls. The last suite repeats the launch and the hit score for each build.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/tests/shot_fixture.h"

namespace orvane::module::aimed_gun_shots_test {
namespace {

constexpr int32_t kPx = kUnit;
constexpr uint32_t kLevel = 3;
constexpr uint32_t kGun = 1;
// With the flash table at 1000 the four bases lie 1000 apart, so a sprite id shows which table it
// came from. Sprite set 1 adds 10: body ids start at 2010, trail ids at 4010.
constexpr uint32_t kBodyBase = 2000, kTrailBase = 4000, kDebrisBase = 3000;
constexpr int32_t kSpeed = 12;
constexpr int32_t kDamage = 5, kHitPoints = 9;
constexpr int32_t kGunX = 90 * kPx, kGunY = 260 * kPx;
constexpr int32_t kDrift = 3 * kPx;

class AimedGunShotTest : public ShotUnitTest {
 protected:
  // The order matters at two points: members_ must be allocated before Limit writes through it,
  // and the reset comes last, once the tables are in place. The tables are filled at kLevel, so a
  // spawn at another level would not find this data.
  explicit AimedGunShotTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ShotUnitTest(build) {
    Poke<uint8_t>(Addr(sym::AimedGunShotBatchSizes) + kLevel, 1);
    members_ = Alloc(8);
    Limit(4);
    SetWord(sym::AimedGunShotMembers, members_, kLevel);
    SetWord(sym::AimedGunShotDamagePairs, Words({kDamage, kHitPoints}), kLevel);
    SetWord(sym::AimedGunShotOffsets, Words({static_cast<uint32_t>(16 * kPx), static_cast<uint32_t>(-8 * kPx), 0}),
            kLevel);
    SetWord(sym::AimedGunShotSpriteSets, Words({1, 7}), kLevel);
    SetWord(sym::AimedGunShotHitBoxes, Words({6, 10}), kLevel);
    // The entries are wider than a byte while the slot keeps the low byte: entry 1 is 0x141 and
    // reads back as 0x41.
    for (uint32_t i = 0; i < 14; ++i) SetWord(sym::AimedGunShotSpreadTable, 0x140 + i, i);
    SpriteTable(sym::AimedGunShotFlashSprites, 1000);
    SpriteTable(sym::AimedGunShotBodySprites, kBodyBase);
    SpriteTable(sym::AimedGunShotTrailSprites, kTrailBase);
    SpriteTable(sym::AimedGunShotDebrisSprites, kDebrisBase);
    // A direction is a pair of halfwords, the sprite step and the mirror flag. The 64 directions
    // cover 512 heading units, 8 units apiece, and the upper half, from 32 on, is mirrored.
    for (uint32_t d = 0; d < 64; ++d) {
      Poke<uint16_t>(Addr(sym::GunShotDirections) + 4 * d, static_cast<uint16_t>(d));
      Poke<uint16_t>(Addr(sym::GunShotDirections) + 4 * d + 2, static_cast<uint16_t>(d >= 32 ? 1 : 0));
    }
    // Only scroll word 1 is set, so the drift shows up in x and never in y.
    SetWord(sym::SceneScrollWords, static_cast<uint32_t>(kDrift), 1);
    // Player 1's gun 1, at the library's bytes per player.
    const uint32_t gun = Addr(sym::Type1OptionBlock) + Build().type1_option_block_size + 128 * kGun;
    // The gun's position differs from the spawn point at 100, 200, so a flash drawn at the shot
    // instead of at the gun is noticed.
    Poke<int32_t>(gun + 16, kGunX);
    Poke<int32_t>(gun + 20, kGunY);
    Call(sym::ResetAimedGunShots);
  }

  // Rewrites the member record in place: speed in the first halfword, live limit in the second. A
  // test may call it again before it spawns, since the level's table entry already points at this
  // record.
  void Limit(int16_t limit) {
    Poke<int16_t>(members_, kSpeed);
    Poke<int16_t>(members_ + 2, limit);
  }
  // Builds a fresh request for player_ at 100, 200. The result is 1 even when nothing is placed,
  // so a test has to look at the slot or the counters to learn whether a shot exists.
  uint32_t Spawn(int16_t heading = 0, int16_t gun = kGun) {
    const uint32_t request = Alloc(36);
    Poke<uint32_t>(request, player_);
    Poke<uint16_t>(request + 4, kLevel);
    Poke<int16_t>(request + 6, heading);
    Poke<int16_t>(request + 8, gun);
    Poke<int32_t>(request + 16, 100 * kPx);
    Poke<int32_t>(request + 20, 200 * kPx);
    return Call<uint32_t>(sym::SpawnAimedGunShots, request);
  }
  // Groups run four guns to a player: player 1's gun 1 is 4 + 1 = 5.
  ShotGroup Group(uint32_t index = 4 + kGun) { return ShotGroupOf(Guest(), kAimedGunShotShape, index); }
  // The first spawn after a reset lands in slot 1, not in slot 0.
  gp<ShotSlot> Slot() { return Group().slot(1); }
  // A flying shot of player 1's gun 1, past its launch.
  gp<ShotSlot> Flying(int32_t x, int32_t y, int32_t heading = 0) {
    const gp<ShotSlot> slot = Slot();
    slot->state = kShotFlying;
    slot->started = 1;
    slot->player = 1;
    slot->player_record = player_;
    slot->gun = kGun;
    slot->sprite_set = 1;
    slot->heading = heading;
    slot->x = x;
    slot->y = y;
    return slot;
  }

  uint32_t members_ = 0;
};

// ---- Spawn ------------------------------------------------------------------

struct PlaceCase {
  const char* name;
  int16_t heading;
  int32_t dx, dy;  // the member's offset
  int32_t x, y;    // where the shot starts
};
// Turns the member's offset by the heading before adding it to the request's position.
class AimedGunShotPlaceTest : public AimedGunShotTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(AimedGunShotPlaceTest, AShotStartsAtItsTurnedOffset) {
  const PlaceCase& row = GetParam();
  SetWord(sym::AimedGunShotOffsets,
          Words({static_cast<uint32_t>(row.dx), static_cast<uint32_t>(row.dy), 0}), kLevel);
  EXPECT_EQ(Spawn(row.heading), 1u);
  const gp<ShotSlot> slot = Slot();
  EXPECT_EQ(slot->state, kShotNew);
  EXPECT_EQ(slot->x.get(), row.x);
  EXPECT_EQ(slot->y.get(), row.y);
  // A turn is 512 units, so the slot keeps the heading wrapped: 640 & 511 = 128.
  EXPECT_EQ(slot->heading.get(), row.heading & 511);
  EXPECT_EQ(slot->vx.get(), kSpeed * SineAt(row.heading));
  EXPECT_EQ(slot->vy.get(), kSpeed * SineAt(row.heading + 128));
}

// At a quarter turn the offset (16, -8) becomes (-8, -16), which puts the shot at 100 - 8 = 92 and
// 200 - 16 = 184. Heading 640 must give the same place as 128.
INSTANTIATE_TEST_SUITE_P(
    Offsets, AimedGunShotPlaceTest,
    ::testing::Values(PlaceCase{"Straight", 0, 16 * kPx, -8 * kPx, 116 * kPx, 192 * kPx},
                      PlaceCase{"AQuarterTurn", 128, 16 * kPx, -8 * kPx, 92 * kPx, 184 * kPx},
                      // Below 256 in magnitude an offset is nothing once divided.
                      PlaceCase{"TooSmallToCount", 128, 255, -255, 100 * kPx, 200 * kPx},
                      PlaceCase{"HeadingBeyondATurn", 512 + 128, 16 * kPx, -8 * kPx, 92 * kPx, 184 * kPx}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST_F(AimedGunShotTest, ASpawnFillsTheSlotAndItsCollisionEntry) {
  Spawn();
  const gp<ShotSlot> slot = Slot();
  EXPECT_EQ(slot->damage.get(), kDamage);
  EXPECT_EQ(slot->launch_damage.get(), kDamage);
  EXPECT_EQ(slot->hit_points.get(), kHitPoints);
  EXPECT_EQ(slot->speed.get(), kSpeed);
  EXPECT_EQ(slot->gun.get(), static_cast<int32_t>(kGun));
  EXPECT_EQ(slot->player, 1);
  EXPECT_EQ(slot->level, kLevel);
  EXPECT_EQ(slot->sprite_set.get(), 1);
  EXPECT_EQ(slot->sprite_set_b.get(), 7);
  EXPECT_EQ(slot->spread, 0x41);  // the spread index advanced once from 0
  EXPECT_EQ(slot->reload, 2);
  EXPECT_EQ(slot->routine.get(), Addr(sym::AimedGunShotStart));
  ASSERT_EQ(body_requests.size(), 1u);
  EXPECT_EQ(body_requests[0].list, 5u);
  // The collision entry holds the hit routine and, next to it, the slot's address as that
  // routine's argument; the hit tests below pass the same address by hand.
  EXPECT_EQ(Peek<uint32_t>(slot->body + 32), Addr(sym::AimedGunShotHit));
  EXPECT_EQ(Peek<uint32_t>(slot->body + 36), slot.address());
  EXPECT_EQ(Peek<uint32_t>(Box(slot) + 28), 0u);
  // A placed shot raises two counts, the member's live count, which is held against the limit, and
  // the group's in-use count. Both must fall again when the shot is freed.
  EXPECT_EQ(Group().live(0).get(), 1);
  EXPECT_EQ(Group().in_use().get(), 1);
  EXPECT_TRUE(Sounds().empty());
}

class AimedGunShotLimitTest : public AimedGunShotTest, public ::testing::WithParamInterface<ShotLimitCase> {};

// With two players the limit in force is the smaller of the record's limit and 8, and a shot is
// placed while the live count is below it. A limit of 12 with 8 live therefore places a shot for
// one player and none for two.
TEST_P(AimedGunShotLimitTest, TwoPlayersCapTheLiveLimitAtEight) {
  const ShotLimitCase& row = GetParam();
  GameBlock(game_).player_choice_mode() = row.players;
  Limit(row.limit);
  Group().live(0) = row.live;
  Spawn();
  EXPECT_EQ(Slot()->state, row.placed ? kShotNew : kShotFree);
  EXPECT_EQ(Group().live(0).get(), row.live + (row.placed ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Limits, AimedGunShotLimitTest,
                         ::testing::Values(ShotLimitCase{"OnePlayerKeepsTwelve", 1, 12, 8, true},
                                           ShotLimitCase{"TwoPlayersLowerTwelve", 2, 12, 8, false},
                                           ShotLimitCase{"TwoPlayersBelowTheCap", 2, 12, 7, true},
                                           ShotLimitCase{"SevenStaysSeven", 2, 7, 7, false},
                                           ShotLimitCase{"BelowSeven", 2, 7, 6, true}),
                         [](const ::testing::TestParamInfo<ShotLimitCase>& info) { return std::string(info.param.name); });

// Phase and spread move on once per spawn even though no shot comes of it. The in-use count stays
// 0 because the slots are occupied here by writing their state, which bypasses the counting.
TEST_F(AimedGunShotTest, TheCountersAdvanceWithNoSlotFree) {
  for (uint32_t i = 0; i < 16; ++i) Group().slot(i)->state = kShotFlying;
  Spawn();
  Spawn();
  EXPECT_TRUE(body_requests.empty());
  EXPECT_EQ(Group().phase().get(), 2);
  EXPECT_EQ(Group().spread().get(), 2);
  EXPECT_EQ(Group().in_use().get(), 0);
}

TEST_F(AimedGunShotTest, AGunOrLevelThatNamesNothingPlacesNothing) {
  // For player 1 these guns give group indexes 4 + 4 = 8 and 4 - 5 = -1, just past either end of
  // the eight groups.
  for (int16_t gun : {int16_t{4}, int16_t{-5}}) EXPECT_EQ(Spawn(0, gun), 1u) << gun;
  Poke<uint8_t>(Addr(sym::AimedGunShotBatchSizes) + kLevel, 0xFF);  // a batch of -1
  EXPECT_EQ(Spawn(), 1u);
  EXPECT_TRUE(body_requests.empty());
  for (uint32_t g = 0; g < 8; ++g) EXPECT_EQ(Group(g).in_use().get(), 0);
}

// A slot whose body is 0 has no collision box to fill, yet the start must still carry it on into
// flight.
TEST_F(AimedGunShotTest, AShotWithoutACollisionEntryStillFlies) {
  no_bodies = true;
  Spawn();
  Call(sym::WalkAimedGunShots);
  EXPECT_EQ(Slot()->state, kShotFlying);
  EXPECT_EQ(Slot()->body.get(), 0u);
}

// ---- Start and flight ------------------------------------------------------------

TEST_F(AimedGunShotTest, TheFirstWalkStartsTheShotAndFliesItsFirstFrame) {
  Spawn(16);
  const gp<ShotSlot> slot = Slot();
  // The position is taken before the walk, because that one call both starts the shot and moves
  // it.
  const int32_t x = slot->x, y = slot->y;
  Call(sym::WalkAimedGunShots);
  const uint32_t box = Box(slot);
  // The level's hit box pair, 6 and 10, fills two words each.
  EXPECT_EQ(Peek<int32_t>(box + 32), 6);
  EXPECT_EQ(Peek<int32_t>(box + 36), 6);
  EXPECT_EQ(Peek<int32_t>(box + 40), 10);
  EXPECT_EQ(Peek<int32_t>(box + 44), 10);
  EXPECT_EQ(Peek<uint32_t>(box + 48), static_cast<uint32_t>(kDamage));
  // The box refers to the position inside the slot rather than holding a copy, so the slot must
  // stay where it is while the entry lives.
  EXPECT_EQ(Peek<uint32_t>(box + 60), slot.address() + 8);
  EXPECT_EQ(Peek<uint32_t>(box + 64), 0u);
  EXPECT_EQ(Peek<uint32_t>(slot->body + 8), 1u);
  EXPECT_EQ(slot->flash_sprite, 1010 + slot->variant);
  EXPECT_EQ(slot->routine.get(), Addr(sym::AimedGunShotFlight));
  EXPECT_EQ(slot->state, kShotFlying);
  EXPECT_EQ(slot->launch_countdown, 1);
  // The launch flash sits on the gun; the drift is added from the first frame.
  EXPECT_EQ(slot->flash_x.get(), kGunX);
  EXPECT_EQ(slot->flash_y.get(), kGunY);
  // One frame adds the velocity and the scroll drift to x, but the velocity alone to y.
  EXPECT_EQ(slot->x.get(), x + kSpeed * SineAt(16) + kDrift);
  EXPECT_EQ(slot->y.get(), y + kSpeed * SineAt(16 + 128));
  // Flash and glow, then body and two trails.
  ASSERT_EQ(sprites.size(), 5u);
  // Heading 16 plus half a step of 4, cut to a multiple of 8, gives 16, the nearest of the 64
  // directions. Divided by 8 that is direction 2, the 2 in the sprite ids below.
  const uint32_t d = 20 & 504;
  EXPECT_EQ(sprites[0].id, 43321u + 3 * 2 + slot->variant);
  EXPECT_EQ(sprites[0].x, kGunX + 256 * SineAt(d));
  EXPECT_EQ(sprites[0].layer, 151u);
  EXPECT_EQ(sprites[1].id, 402u);
  EXPECT_EQ(Peek<uint32_t>(sprites[1].command + 48), 0x00308020u);
  EXPECT_EQ(sprites[2].id, kBodyBase + 10 + 3 * 2 + static_cast<uint32_t>(slot->frame));
  EXPECT_EQ(Peek<uint32_t>(sprites[2].command + 48), 0x0090A080u);
  // Half a turn back from the direction: (16 - 256) & 504 = 272. The two trails lie behind the
  // shot, at 128 and 384 times the sine.
  const uint32_t trail = (8 * 2 - 256) & 504;
  EXPECT_EQ(sprites[3].id, kTrailBase + 10 + 2);
  EXPECT_EQ(sprites[3].x, slot->x.get() + 128 * SineAt(trail));
  EXPECT_EQ(Header(sprites[3].command), 0x0221C000u);
  EXPECT_EQ(sprites[4].y, slot->y.get() + 384 * SineAt(trail + 128));
  EXPECT_EQ(Header(sprites[4].command), 0x02218000u);
  EXPECT_EQ(Peek<uint32_t>(sprites[4].command + 48), 0x00608090u);

  // The launch lasts two frames. Flash and glow are drawn while the countdown goes to 1 and then
  // 0, and the third walk leaves the body and its two trails.
  sprites.clear();
  Call(sym::WalkAimedGunShots);
  EXPECT_EQ(slot->launch_countdown, 0);
  EXPECT_EQ(sprites.size(), 5u);
  sprites.clear();
  Call(sym::WalkAimedGunShots);
  EXPECT_EQ(sprites.size(), 3u);  // the launch is over
}

// Heading 300 gives (300 + 4) / 8 = 38, in the mirrored half of the direction table. The mirror is
// bit 26 of the header, added to the trails' usual bits.
TEST_F(AimedGunShotTest, AFlippedDirectionMirrorsTheBodyAndTrails) {
  const gp<ShotSlot> slot = Flying(100 * kPx, 200 * kPx, 300);  // direction 38
  EXPECT_EQ(Call<uint32_t>(sym::AimedGunShotFlight, slot.address()), 1u);
  ASSERT_EQ(sprites.size(), 3u);
  EXPECT_EQ(Header(sprites[0].command), 1u << 26);
  EXPECT_EQ(Header(sprites[1].command), 1u << 26 | 0x0221C000u);
  EXPECT_EQ(Header(sprites[2].command), 1u << 26 | 0x02218000u);
}

struct EdgeCase {
  const char* name;
  int32_t x, y;  // after the move
  // 1 keeps the shot, 0 ends it.
  uint32_t result;
};
class AimedGunShotEdgeTest : public AimedGunShotTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(AimedGunShotEdgeTest, AShotOnTheFieldsEdgeEnds) {
  const EdgeCase& row = GetParam();
  // The flight adds the drift before it tests the edge, so it is taken off here and the shot
  // arrives exactly at the row's position.
  const gp<ShotSlot> slot = Flying(row.x - kDrift, row.y);
  EXPECT_EQ(Call<uint32_t>(sym::AimedGunShotFlight, slot.address()), row.result);
}

// The limits themselves are outside: a shot at -40 ends, while one unit further in it lives on.
INSTANTIATE_TEST_SUITE_P(Edges, AimedGunShotEdgeTest,
                         ::testing::Values(EdgeCase{"Inside", 100 * kPx, 200 * kPx, 1},
                                           EdgeCase{"JustInsideTheTop", 100 * kPx, -40 * kPx + 1, 1},
                                           EdgeCase{"Top", 100 * kPx, -40 * kPx, 0},
                                           EdgeCase{"Bottom", 100 * kPx, 360 * kPx, 0},
                                           EdgeCase{"Left", -40 * kPx, 200 * kPx, 0},
                                           EdgeCase{"Right", 280 * kPx, 200 * kPx, 0}),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// The flight's 0 makes the walk free the slot and lower both counts; 400 is well past the bottom
// limit of 360.
TEST_F(AimedGunShotTest, ALeavingShotIsFreedByTheWalk) {
  Spawn();
  Call(sym::WalkAimedGunShots);
  Slot()->y = 400 * kPx;
  Call(sym::WalkAimedGunShots);
  EXPECT_EQ(Slot()->state, kShotFree);
  EXPECT_EQ(Group().live(0).get(), 0);
  EXPECT_EQ(Group().in_use().get(), 0);
}

// ---- Hit and spent ----------------------------------------------------------------

TEST_F(AimedGunShotTest, HitsThatUseUpTheHitPointsSpendTheShot) {
  Spawn();
  Call(sym::WalkAimedGunShots);
  const gp<ShotSlot> slot = Slot();
  const uint32_t box = Box(slot);
  EXPECT_EQ(Call<uint32_t>(sym::AimedGunShotHit, Words({0, 4}), box + 24, slot.address()), 1u);
  EXPECT_EQ(slot->routine.get(), Addr(sym::AimedGunShotFlight));
  EXPECT_EQ(Call<uint32_t>(sym::AimedGunShotHit, Words({0, 5}), box + 24, slot.address()), 1u);
  EXPECT_EQ(slot->routine.get(), Addr(sym::AimedGunShotSpent));
  EXPECT_EQ(slot->hit_points.get(), 0);
  const auto awards = CallsOf(sym::AwardHitScore);
  ASSERT_EQ(awards.size(), 2u);
  EXPECT_EQ(awards[1].r[1], player_);
  EXPECT_EQ(awards[1].r[2], kLevel);
  // A shot no longer flying takes no more.
  slot->state = kShotSpent;
  EXPECT_EQ(Call<uint32_t>(sym::AimedGunShotHit, Words({0, 5}), box + 24, slot.address()), 1u);
  EXPECT_EQ(CallsOf(sym::AwardHitScore).size(), 2u);
}

TEST_F(AimedGunShotTest, ASpentShotStepsBackAndShowsEightFramesOfDebris) {
  const gp<ShotSlot> slot = Flying(100 * kPx, 200 * kPx, 40);
  // An unstarted slot makes the first call do the one-time work: the step back, the slower speed,
  // the new velocity and the spark.
  slot->started = 0;
  slot->speed = 21;
  slot->vx = 7 * kPx;
  slot->vy = -5 * kPx;
  // The test replays the generator on a copy of the seed. The draws must come in the order
  // heading, spark x, spark y, and the final seed shows that exactly three were made.
  uint32_t seed = WordAt(sym::RandomSeed);
  const uint32_t d1 = (seed = NextSeed(seed)) >> 16;
  const uint32_t d2 = (seed = NextSeed(seed)) >> 16;
  const uint32_t d3 = (seed = NextSeed(seed)) >> 16;
  EXPECT_EQ(Call<uint32_t>(sym::AimedGunShotSpent, slot.address()), 1u);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(slot->state, kShotSpent);
  // One frame of the old velocity is undone: 100 - 7 = 93 and 200 + 5 = 205.
  EXPECT_EQ(slot->x.get(), 93 * kPx);
  EXPECT_EQ(slot->y.get(), 205 * kPx);
  EXPECT_EQ(slot->speed.get(), 5);
  EXPECT_EQ(slot->heading.get(), 40);
  // The debris leaves at the reduced speed, turned by -8 to +10 units in steps of 2, while the
  // slot's own heading stays at 40.
  EXPECT_EQ(slot->vx.get(), 5 * SineAt(40 + 2 * (d1 % 10) - 8));
  const auto sparks = CallsOf(sym::SpawnParticle);
  ASSERT_EQ(sparks.size(), 1u);
  EXPECT_EQ(sparks[0].r[0], 1u);
  EXPECT_EQ(sparks[0].r[1], 153u);
  EXPECT_EQ(sparks[0].r[2], 40u);
  EXPECT_EQ(sparks[0].r[3], 64u);
  EXPECT_EQ(Peek<int32_t>(Addr(sym::CreationWords)),
            93 * kPx + ((static_cast<int32_t>(d2 % 25) - 12) << 16));
  EXPECT_EQ(Peek<int32_t>(Addr(sym::CreationWords) + 8), 205 * kPx + (static_cast<int32_t>(d3 % 9) << 16));
  ASSERT_EQ(sprites.size(), 3u);
  EXPECT_EQ(sprites[0].id, kDebrisBase + 10);
  EXPECT_EQ(sprites[0].layer, 152u);
  // This piece is drawn one velocity step ahead of the slot's position.
  EXPECT_EQ(sprites[1].x, 93 * kPx + slot->vx.get());
  EXPECT_EQ(Header(sprites[1].command), 0x02138000u);
  EXPECT_EQ(Peek<uint32_t>(sprites[1].command + 48), 0x00A0B070u);
  EXPECT_EQ(sprites[2].id, 387u);
  EXPECT_EQ(Peek<uint32_t>(sprites[2].command + 48), 0x00208020u);
  EXPECT_TRUE(Sounds().empty());

  // Read after the first call, which does not apply the new velocity. The seven calls that follow
  // do, including the last one, which returns 0.
  const int32_t x = slot->x;
  uint32_t frames = 1;
  do {
    // The cap of 20 turns a shot that never ends into a failed count instead of a hang.
    ++frames;
  } while (Call<uint32_t>(sym::AimedGunShotSpent, slot.address()) == 1 && frames < 20);
  EXPECT_EQ(frames, 8u);
  EXPECT_EQ(slot->x.get(), x + 7 * slot->vx.get());
  EXPECT_EQ(CallsOf(sym::SpawnParticle).size(), 1u);
}

// ---- A row per library -----------------------------------------------------

class AimedGunShotBuildTest : public AimedGunShotTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // The test framework sets the parameter before it constructs the test, so the base class can
  // already lay out its tables for this build.
  AimedGunShotBuildTest() : AimedGunShotTest(*GetParam()) {}
};

TEST_P(AimedGunShotBuildTest, EachLibraryPlacesFlashesAndScoresHitsItsWay) {
  const std::string library = GetParam()->library;
  const bool ambrel = library.find("ambrel") != std::string::npos;
  const bool common = library == "orvane_sela_normal";
  const bool vostik = library.find("vostik") != std::string::npos;

  const bool spawns = !ambrel && !common;
  // Some builds have no spawn routine, and calling it there stops the guest thread. The rest of
  // the test therefore writes its slot directly.
  EXPECT_EQ(ThisImage().RoutineOf(sym::SpawnAimedGunShots) != nullptr, spawns);
  if (!spawns) {
    EXPECT_THROW(Spawn(), xrt::runtime::GuestThreadStop);
  }

  // A shot in its launch: the flash on the gun at the library's bytes per
  // player, with the library's first flash sprite.
  const gp<ShotSlot> slot = Flying(100 * kPx, 200 * kPx);
  slot->started = 0;
  slot->variant = 1;
  // Two hits of 1 leave 1 hit point, so the shot is not spent between the two scores.
  slot->hit_points = 3;
  EXPECT_EQ(Call<uint32_t>(sym::AimedGunShotFlight, slot.address()), 1u);
  EXPECT_EQ(slot->flash_x.get(), kGunX);
  EXPECT_EQ(slot->flash_y.get(), kGunY);
  // The fixture places gun 1 by this size; a wrong size would make the flash above miss the gun.
  EXPECT_EQ(GetParam()->type1_option_block_size, common ? 3368u : 3768u);
  ASSERT_FALSE(sprites.empty());
  EXPECT_EQ(sprites[0].id, (ambrel ? 43528u : vostik ? 43319u : 43321u) + 1);

  // The hit score: also the shot's position and its launch flag where the
  // library's hit handler hands them.
  const uint32_t hit = Words({0, 1});
  EXPECT_EQ(Call<uint32_t>(sym::AimedGunShotHit, hit, 0u, slot.address()), 1u);
  // The flight call left the countdown at 1, which the first hit reports as its launch flag;
  // clearing it makes the second hit report 0.
  slot->launch_countdown = 0;
  EXPECT_EQ(Call<uint32_t>(sym::AimedGunShotHit, hit, 0u, slot.address()), 1u);
  const auto awards = CallsOf(sym::AwardHitScore);
  ASSERT_EQ(awards.size(), 2u);
  for (const auto& award : awards) {
    EXPECT_EQ(award.r[0], hit);
    EXPECT_EQ(award.r[2], static_cast<uint32_t>(slot->level));
  }
  // The two extra arguments are checked just for the builds whose handler passes them.
  if (ambrel || common) {
    EXPECT_EQ(awards[0].r[3], slot.address() + 8);
    EXPECT_EQ(awards[0].r[4], 1u);
    EXPECT_EQ(awards[1].r[4], 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, AimedGunShotBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::aimed_gun_shots_test
