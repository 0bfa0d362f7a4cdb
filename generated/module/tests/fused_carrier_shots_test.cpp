/*
 * Drives the fused carrier shot routines by symbol against hand-built tables in guest memory, then
 * checks the slots, collision boxes, sprites and calls they leave behind. A shot is followed from
 * the spawn request through its start routine and flight to one of its ends: leaving the field, a
 * spent fuse that hands on to follow-up shots, or hits that use up its hit points. The fixture
 * lays out the tables, replaces the follow-up spawner with a recorder and runs the reset last, so
 * each case begins from freshly reset counters. Some cases spawn a shot and walk it, while others
 * shape a slot directly and call a single routine on it. The last suite repeats the main steps for
 * each library build, where grouping, heading, launch timing and the hand-on can differ.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/tests/shot_fixture.h"

namespace orvane::module::fused_carrier_shots_test {
namespace {

constexpr int32_t kPx = kUnit;
constexpr uint32_t kLevel = 2;
// The bases lie 1000 apart, so a sprite id in an expectation shows which table it was read from.
constexpr uint32_t kFlashBase = 1000, kBodyBase = 2000, kInnerGlowBase = 4000, kDebrisBase = 3000;
constexpr int32_t kSpeed = 12;
constexpr int32_t kDamage = 5, kHitPoints = 9;
constexpr int32_t kBoxA = 6, kBoxB = 10;
constexpr uint16_t kFuse = 30;
constexpr int32_t kDrift = 3 * kPx, kSubEntryMove = 5 * kPx;

// What the follow-up shots were handed.
struct FollowUp {
  // The recorder fills this struct by position, so the field order must match its initializer:
  // spread, member, split and side come from request offsets 6, 8, 10 and 12.
  uint32_t player_record, level;
  int16_t spread;
  uint16_t member, split, side;
  int32_t x, y;
  uint32_t word_32;
};

class FusedCarrierShotTest : public ShotUnitTest {
 protected:
  // The build is a parameter so that the per-library suite can reuse this whole setup; the other
  // suites run on the default one.
  explicit FusedCarrierShotTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ShotUnitTest(build) {
    // A record long enough for the common build's sub-entries.
    player_ = Alloc(1024);
    // Byte 1 of the player record is the player index. With it at 1 and no request offset, the
    // default build places shots in group 1, which is why Group() and Slot() default to that
    // group.
    Poke<uint8_t>(player_ + 1, 1);
    // Only the common build's launch is expected to use this movement; in the other builds the
    // flash stays where it was put.
    PlayerBlock(player_).sub_entry_move_x(1) = kSubEntryMove;

    Batch(1);
    members_ = Alloc(24);
    offsets_ = Alloc(48);
    const uint32_t damage = Alloc(32), sets = Alloc(32), boxes = Alloc(32);
    // Each table gets four entries, one per batch member, with strides of 6 bytes for members, 12
    // for offsets and 8 for the pairs.
    for (uint32_t k = 0; k < 4; ++k) {
      Member(k, 4, kFuse);
      // An offset entry is x, y and heading. Added to the request position of (100, 200) pixels,
      // it puts the shot at (116, 192).
      Poke<int32_t>(offsets_ + 12 * k, 16 * kPx);
      Poke<int32_t>(offsets_ + 12 * k + 4, -8 * kPx);
      Poke<int32_t>(offsets_ + 12 * k + 8, 40);
      Poke<int32_t>(damage + 8 * k, kDamage);
      Poke<int32_t>(damage + 8 * k + 4, kHitPoints);
      Poke<int32_t>(sets + 8 * k, 1);
      Poke<int32_t>(sets + 8 * k + 4, 7);
      Poke<int32_t>(boxes + 8 * k, kBoxA);
      Poke<int32_t>(boxes + 8 * k + 4, kBoxB);
    }
    damage_ = damage;
    SetWord(sym::FusedCarrierShotMembers, members_, kLevel);
    SetWord(sym::FusedCarrierShotOffsets, offsets_, kLevel);
    SetWord(sym::FusedCarrierShotDamagePairs, damage, kLevel);
    SetWord(sym::FusedCarrierShotSpriteSets, sets, kLevel);
    SetWord(sym::FusedCarrierShotHitBoxes, boxes, kLevel);
    // Word i holds 0x300 + i, so the low byte names the entry that was read while the high byte
    // shows that only the low one is kept.
    for (uint32_t i = 0; i < 24; ++i) SetWord(sym::FusedCarrierShotGlowTable, 0x300 + i, i);
    // Frame f maps to 100 * f and, below, glow row r maps to 20 * r, so the body frame and glow
    // row can be read back from a sprite id.
    for (uint32_t f = 0; f < 8; ++f) {
      Poke<uint16_t>(Addr(sym::FusedCarrierShotBodyFrames) + 2 * f, static_cast<uint16_t>(100 * f));
    }
    for (uint32_t row = 0; row < 32; ++row) {
      Poke<uint16_t>(Addr(sym::FusedCarrierShotGlowSprites) + 2 * row, static_cast<uint16_t>(20 * row));
    }
    SpriteTable(sym::FusedCarrierShotFlashSprites, kFlashBase);
    SpriteTable(sym::FusedCarrierShotBodySprites, kBodyBase);
    SpriteTable(sym::FusedCarrierShotInnerGlowSprites, kInnerGlowBase);
    SpriteTable(sym::FusedCarrierShotDebrisSprites, kDebrisBase);
    // A non-zero scroll makes drift visible in the x position, which lets the flight test tell a
    // frame with drift from one without.
    SetWord(sym::SceneScrollWords, static_cast<uint32_t>(kDrift), 1);
    RegisterRoutine(ThisImage(), sym::SpawnFollowUpShots, [this](PPCContext& ctx, uint8_t*) {
      // The fields are copied out during the call, so the checks do not depend on the request
      // memory keeping its contents afterwards.
      const uint32_t r = static_cast<uint32_t>(ctx.r3);
      follow_ups.push_back({Peek<uint32_t>(r), Peek<uint16_t>(r + 4), Peek<int16_t>(r + 6), Peek<uint16_t>(r + 8),
                            Peek<uint16_t>(r + 10), Peek<uint16_t>(r + 12), Peek<int32_t>(r + 16),
                            Peek<int32_t>(r + 20), Peek<uint32_t>(r + 32)});
      ctx.r3 = 0;  // the follow-up group is busy
    });
    // Runs after the tables and the recorder are in place, and puts the group counters at the
    // start values the spawn checks count from.
    Call(sym::ResetFusedCarrierShots);
  }

  // Batch sizes are single bytes indexed by level, so this changes only the entry for kLevel.
  void Batch(int8_t n) { Poke<int8_t>(Addr(sym::FusedCarrierShotBatchSizes) + kLevel, n); }
  // An entry is three halfwords: speed, limit on live shots, and fuse. Rewriting it restores
  // kSpeed as well.
  void Member(uint32_t k, int16_t limit, uint16_t fuse) {
    Poke<int16_t>(members_ + 6 * k, kSpeed);
    Poke<int16_t>(members_ + 6 * k + 2, limit);
    Poke<uint16_t>(members_ + 6 * k + 4, fuse);
  }
  // Sets all four members, so the heading holds whatever the batch size is.
  void TableHeading(int32_t heading) {
    for (uint32_t k = 0; k < 4; ++k) Poke<int32_t>(offsets_ + 12 * k + 8, heading);
  }
  // Builds a fresh 36-byte request for each call. The word at +32 selects the group only in the
  // common build; the others use the player index.
  uint32_t Spawn(int16_t angle = 0, int16_t offset = 0, uint32_t group_word = 0) {
    const uint32_t request = Alloc(36);
    Poke<uint32_t>(request, player_);
    Poke<uint16_t>(request + 4, kLevel);
    Poke<int16_t>(request + 6, angle);
    Poke<int16_t>(request + 8, offset);
    Poke<int32_t>(request + 16, 100 * kPx);
    Poke<int32_t>(request + 20, 200 * kPx);
    Poke<uint32_t>(request + 32, group_word);
    return Call<uint32_t>(sym::SpawnFusedCarrierShots, request);
  }
  ShotGroup Group(uint32_t index = 1) { return ShotGroupOf(Guest(), kFusedCarrierShotShape, index); }
  // The first shot placed after a reset lands in slot 1, not slot 0, hence the default index.
  gp<ShotSlot> Slot(uint32_t index = 1) { return Group().slot(index); }
  // A flying shot of player 1 past its launch.
  gp<ShotSlot> Flying(int32_t heading, int8_t fuse) {
    const gp<ShotSlot> slot = FlyingShot(Slot(), kLevel, heading);
    slot->fuse = fuse;
    slot->countdown = 16;
    slot->reload = 16;
    return slot;
  }

  uint32_t members_ = 0, offsets_ = 0, damage_ = 0;
  std::vector<FollowUp> follow_ups;
};

// ---- Spawn ------------------------------------------------------------------

TEST_F(FusedCarrierShotTest, ASpawnFillsTheSlotAndItsCollisionEntry) {
  // Read before the spawn because the spawn advances the counter; the slot is expected to hold the
  // next value, wrapping from 3 to 0.
  const uint32_t variant = static_cast<uint32_t>(Group().variant(0).get());
  // A leftover value makes the clearing visible; a slot that was zero beforehand would pass either
  // way.
  Slot()->spawn_cleared = 0x1234;
  EXPECT_EQ(Spawn(6), 1u);
  const gp<ShotSlot> slot = Slot();
  EXPECT_EQ(slot->state, kShotNew);
  EXPECT_EQ(slot->player, 1);
  EXPECT_EQ(slot->level, kLevel);
  EXPECT_EQ(slot->variant, (variant + 1) % 4);  // the reset's seeded counter, advanced
  EXPECT_EQ(slot->x.get(), 116 * kPx);
  EXPECT_EQ(slot->y.get(), 192 * kPx);
  EXPECT_EQ(slot->request_angle.get(), 6);
  // The table heading 40 plus the request angle 6, since 40 is not past half a turn.
  EXPECT_EQ(slot->heading.get(), 46);
  EXPECT_EQ(slot->vx.get(), kSpeed * SineAt(46));
  // A turn is 512 steps, so adding 128 reads the sine a quarter turn on, which gives the vertical
  // part of the speed.
  EXPECT_EQ(slot->vy.get(), kSpeed * SineAt(46 + 128));
  EXPECT_EQ(slot->launch_damage.get(), kDamage);
  EXPECT_EQ(slot->damage.get(), kDamage);
  EXPECT_EQ(slot->hit_points.get(), kHitPoints);
  EXPECT_EQ(slot->fuse, static_cast<int8_t>(kFuse));
  EXPECT_EQ(slot->frame, 1);                 // the phase advanced once from 0
  EXPECT_EQ(slot->glow_row, 0x01);           // so did the glow index: 0x301's low byte
  EXPECT_EQ(slot->countdown, 16);
  EXPECT_EQ(slot->reload, 16);
  EXPECT_EQ(slot->sprite_set_b.get(), 7);
  EXPECT_EQ(slot->spawn_cleared.get(), 0u);
  EXPECT_EQ(slot->routine.get(), Addr(sym::FusedCarrierShotStart));
  ASSERT_EQ(body_requests.size(), 1u);
  EXPECT_EQ(body_requests[0].list, 5u);
  EXPECT_EQ(Peek<uint32_t>(slot->body + 32), Addr(sym::FusedCarrierShotHit));
  // The body carries the hit routine and, next to it, the slot address that the routine is to act
  // on.
  EXPECT_EQ(Peek<uint32_t>(slot->body + 36), slot.address());
  EXPECT_EQ(Peek<uint32_t>(Box(slot) + 28), 1u);
  EXPECT_EQ(Group().live(0).get(), 1);
  EXPECT_EQ(Group().in_use().get(), 1);
  EXPECT_TRUE(Sounds().empty());
}

struct HeadingCase {
  // This becomes the suffix of the test name, so it must be unique within its suite and hold only
  // letters, digits and underscores.
  const char* name;
  int32_t table_heading;
  int16_t angle;
  int32_t heading;
};
class FusedCarrierShotHeadingTest : public FusedCarrierShotTest,
                                    public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(FusedCarrierShotHeadingTest, TheRequestsAngleTurnsTheHeadingBySide) {
  const HeadingCase& row = GetParam();
  TableHeading(row.table_heading);
  Spawn(row.angle);
  EXPECT_EQ(Slot()->heading.get(), row.heading);
}

// The table heading is masked to 0..511 before the side is chosen: 552 becomes 40, and 40 + 6 =
// 46. Choosing the side on the raw 552 would subtract and end at 34. The result is masked too: 40
// - 50 = -10 becomes 502, and 500 + 20 = 520 becomes 8.
INSTANTIATE_TEST_SUITE_P(
    Headings, FusedCarrierShotHeadingTest,
    ::testing::Values(HeadingCase{"HalfATurnAdds", 256, 10, 266}, HeadingCase{"PastHalfATurnSubtracts", 257, 10, 247},
                      HeadingCase{"ANegativeAngle", 40, -50, 502}, HeadingCase{"TheTableHeadingIsMasked", 512 + 40, 6, 46},
                      HeadingCase{"PastATurn", 500, -20, 8}),
    [](const ::testing::TestParamInfo<HeadingCase>& info) { return std::string(info.param.name); });

struct GroupCase {
  const char* name;
  uint8_t player;
  int16_t offset;
  int32_t group;  // -1: none
};
class FusedCarrierShotGroupTest : public FusedCarrierShotTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(FusedCarrierShotGroupTest, TheGroupIsThePlayerPlusTheRequestOffsetAndPastThePoolIsNone) {
  const GroupCase& row = GetParam();
  Poke<uint8_t>(player_ + 1, row.player);
  // The spawn returns 1 even when the group falls outside the pool, so the result alone does not
  // tell whether a shot was placed.
  EXPECT_EQ(Spawn(0, row.offset), 1u);
  for (uint32_t g = 0; g < 2; ++g) {
    EXPECT_EQ(Group(g).in_use().get(), static_cast<int32_t>(g) == row.group ? 1 : 0) << g;
    // The phase moves only in the chosen group; a request outside the pool must leave both groups
    // untouched.
    EXPECT_EQ(Group(g).phase().get(), static_cast<int32_t>(g) == row.group ? 1 : 0) << g;
  }
  EXPECT_EQ(body_requests.size(), row.group >= 0 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, FusedCarrierShotGroupTest,
    ::testing::Values(GroupCase{"PlayerZero", 0, 0, 0}, GroupCase{"PlayerOne", 1, 0, 1},
                      GroupCase{"PlayerZeroOffsetOne", 0, 1, 1}, GroupCase{"PlayerOneOffsetMinusOne", 1, -1, 0},
                      GroupCase{"PastThePool", 1, 1, -1}, GroupCase{"BeforeThePool", 0, -1, -1}),
    [](const ::testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

TEST_F(FusedCarrierShotTest, TheCountersAdvanceWithNoSlotFreeAndTwoPlayersCapNothing) {
  // Only the states are changed, so in_use stays at zero and the later check for 1 counts just the
  // final spawn.
  for (uint32_t i = 0; i < 64; ++i) Group().slot(i)->state = kShotFlying;
  for (int i = 0; i < 8; ++i) Spawn();
  EXPECT_TRUE(body_requests.empty());
  // The phase wraps after eight steps while the spread counter runs on to 8, so both advanced on
  // each refused spawn.
  EXPECT_EQ(Group().phase().get(), 0);  // 8 steps of 0..7
  EXPECT_EQ(Group().spread().get(), 8);
  for (uint32_t i = 0; i < 64; ++i) Group().slot(i)->state = kShotFree;

  // With eight shots live against a limit of 12, the spawn must still go through in this mode; a
  // two-player cap of eight or fewer would leave in_use at 0.
  GameBlock(game_).player_choice_mode() = 2;
  Member(0, 12, kFuse);
  Group().live(0) = 8;
  Spawn();
  EXPECT_EQ(Group().in_use().get(), 1);
}

TEST_F(FusedCarrierShotTest, ABatchPastTheMembersPlacesFour) {
  // The tables hold four members, so a batch of 6 must stop at four instead of reading past them.
  Batch(6);
  Spawn();
  EXPECT_EQ(Group().in_use().get(), 4);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Group().live(k).get(), 1) << k;
  EXPECT_EQ(Group().next_slot().get(), 4);
}

// ---- Start and flight ------------------------------------------------------------

TEST_F(FusedCarrierShotTest, TheFirstWalkStartsTheShotWithItsBodyOffAndFliesItsLaunchFrame) {
  // A heading of 300 is past half a turn, which is what mirrors the launch flash checked further
  // down.
  TableHeading(300);
  Spawn();
  const gp<ShotSlot> slot = Slot();
  // Taken before the start routine runs, so later positions can be measured from the spawn point.
  const int32_t x = slot->x, y = slot->y;
  const uint32_t box = Box(slot);
  Call<uint32_t>(sym::FusedCarrierShotStart, slot.address());
  EXPECT_EQ(Peek<int32_t>(box + 32), 8);
  EXPECT_EQ(Peek<int32_t>(box + 44), 8);
  EXPECT_EQ(Peek<uint32_t>(box + 48), static_cast<uint32_t>(kDamage));
  // During the launch the box takes its position from slot + 32; the first flight frame repoints
  // it to slot + 8.
  EXPECT_EQ(Peek<uint32_t>(box + 60), slot.address() + 32);
  EXPECT_EQ(Peek<uint32_t>(box + 64), 1u);
  EXPECT_EQ(Peek<uint32_t>(slot->body + 8), 0u);
  EXPECT_EQ(slot->flash_x.get(), x);
  EXPECT_EQ(slot->flash_y.get(), y - 4 * kPx);
  EXPECT_EQ(slot->flash_sprite, kFlashBase + 10 + slot->variant);
  EXPECT_EQ(slot->routine.get(), Addr(sym::FusedCarrierShotFlight));

  // The flight's first frame: the launch flash, then the box follows the
  // shot at its flight size, then the body and its two glows.
  EXPECT_EQ(Call<uint32_t>(sym::FusedCarrierShotFlight, slot.address()), 1u);
  EXPECT_EQ(slot->state, kShotFlying);
  EXPECT_EQ(slot->launch_countdown, 0);
  EXPECT_EQ(Peek<uint32_t>(box + 60), slot.address() + 8);
  EXPECT_EQ(Peek<int32_t>(box + 32), kBoxA);
  EXPECT_EQ(Peek<int32_t>(box + 36), kBoxA);
  EXPECT_EQ(Peek<int32_t>(box + 40), kBoxB);
  EXPECT_EQ(Peek<int32_t>(box + 44), kBoxB);
  EXPECT_EQ(Peek<uint32_t>(box + 64), 0u);
  EXPECT_EQ(Peek<uint32_t>(slot->body + 8), 0u);
  EXPECT_EQ(slot->x.get(), x + slot->vx.get());  // no drift on the first frame
  EXPECT_EQ(slot->fuse, static_cast<int8_t>(kFuse - 1));
  ASSERT_EQ(sprites.size(), 4u);
  EXPECT_EQ(sprites[0].id, slot->flash_sprite);
  EXPECT_EQ(sprites[0].layer, 151u);
  EXPECT_EQ(Header(sprites[0].command), 1u << 26);  // heading 300 mirrors it
  // The frame is still 1 here, so the body table adds 100 and the id is 2110. The glow row is also
  // 1, which makes the two glow ids 20 + 4010 = 4030 and 20 + 377 = 397.
  EXPECT_EQ(sprites[1].id, kBodyBase + 10 + 100 * static_cast<uint32_t>(slot->frame));
  EXPECT_EQ(sprites[1].layer, 149u);
  EXPECT_EQ(Header(sprites[1].command), 0u);
  const uint32_t glow = 20 * slot->glow_row;
  EXPECT_EQ(sprites[2].id, glow + kInnerGlowBase + 10);
  EXPECT_EQ(sprites[2].layer, 149u);
  EXPECT_EQ(Header(sprites[2].command), 0x02218000u);
  EXPECT_EQ(Peek<uint32_t>(sprites[2].command + 48), 0x00000080u);
  EXPECT_EQ(sprites[3].id, glow + 377);
  EXPECT_EQ(sprites[3].layer, 150u);
  EXPECT_EQ(Header(sprites[3].command), 0x0221FF00u);
  EXPECT_EQ(Peek<uint32_t>(sprites[3].command + 48), 0x00707080u);

  // Cleared so the count covers the second frame alone: body and two glows, without the flash.
  sprites.clear();
  Call<uint32_t>(sym::FusedCarrierShotFlight, slot.address());
  EXPECT_EQ(sprites.size(), 3u);  // the launch is over
  // Two frames of velocity but one of drift, because the launch frame adds none.
  EXPECT_EQ(slot->x.get(), x + 2 * slot->vx.get() + kDrift);
}

TEST_F(FusedCarrierShotTest, TheBodyFrameAdvancesEverySeventeenFramesThroughEight) {
  const gp<ShotSlot> slot = Flying(0, 120);
  slot->vy = 0;
  // With the scroll and vy at zero, neither drift nor vertical motion can carry the shot out of
  // the field during the long run.
  SetWord(sym::SceneScrollWords, 0, 1);
  std::vector<int8_t> frames;
  for (int f = 0; f < 17 * 9; ++f) {
    // The run is 153 calls, more than the starting fuse of 120 and more than a signed byte can
    // hold, so the fuse is refilled before each call.
    slot->fuse = 100;
    ASSERT_EQ(Call<uint32_t>(sym::FusedCarrierShotFlight, slot.address()), 1u);
    // Sampled after the 17th call of each period, the one on which the counter that started at 16
    // runs out and the frame changes.
    if (f % 17 == 16) frames.push_back(slot->frame);
  }
  EXPECT_EQ(frames, (std::vector<int8_t>{1, 2, 3, 4, 5, 6, 7, 0, 1}));
}

TEST_F(FusedCarrierShotTest, AShotLeavingTheFieldEndsWithNoFollowUp) {
  const gp<ShotSlot> slot = Flying(0, 10);
  // The fuse of 10 cannot run out in these two calls, so the first result comes from the position
  // alone.
  slot->y = 360 * kPx;
  slot->vy = 0;
  EXPECT_EQ(Call<uint32_t>(sym::FusedCarrierShotFlight, slot.address()), 0u);
  slot->y = -400 * kPx;  // there is no top bound
  EXPECT_EQ(Call<uint32_t>(sym::FusedCarrierShotFlight, slot.address()), 1u);
  EXPECT_TRUE(follow_ups.empty());
}

struct FuseCase {
  const char* name;
  int32_t heading;
  int16_t angle;
  int8_t batch;
  uint8_t member;
  int16_t spread;
  uint16_t side, split;
};
class FusedCarrierShotFuseTest : public FusedCarrierShotTest, public ::testing::WithParamInterface<FuseCase> {};

// The fuse is already zero on entry and the launch is over, so the shot hands on and ends without
// drawing anything.
TEST_P(FusedCarrierShotFuseTest, ASpentFuseHandsOnTheShotAndEndsIt) {
  const FuseCase& row = GetParam();
  Batch(row.batch);
  const gp<ShotSlot> slot = Flying(row.heading, 0);
  slot->member = row.member;
  slot->request_angle = row.angle;
  EXPECT_EQ(Call<uint32_t>(sym::FusedCarrierShotFlight, slot.address()), 0u);
  EXPECT_TRUE(sprites.empty());
  ASSERT_EQ(follow_ups.size(), 1u);
  const FollowUp& request = follow_ups[0];
  EXPECT_EQ(request.player_record, player_);
  EXPECT_EQ(request.level, kLevel);
  EXPECT_EQ(request.member, row.member);
  EXPECT_EQ(request.x, slot->x.get());
  EXPECT_EQ(request.y, slot->y.get());
  EXPECT_EQ(request.spread, row.spread);
  EXPECT_EQ(request.side, row.side);
  EXPECT_EQ(request.split, row.split);
  EXPECT_EQ(request.word_32, 0u);
}

// Past heading 256 the spread is negated and side is 2. In a batch of two, or for the back pair of
// four, a positive angle is halved: 5 gives 2, and at heading 300 it gives -2, where an arithmetic
// shift of -5 would give -3. The test for a positive angle looks at the request's value, not the
// negated one, or that -5 would escape halving. In a batch of four, members 0 and 1 keep the full
// angle and set split.
INSTANTIATE_TEST_SUITE_P(
    Fuses, FusedCarrierShotFuseTest,
    ::testing::Values(FuseCase{"OneMember", 100, 5, 1, 0, 5, 0, 0},
                      FuseCase{"HeadingBackNegates", 257, 5, 1, 0, -5, 2, 0},
                      FuseCase{"HalfATurnKeepsTheSide", 256, 5, 1, 0, 5, 0, 0},
                      FuseCase{"TwoMembersHalve", 100, 5, 2, 1, 2, 0, 0},
                      FuseCase{"TwoMembersHalveTowardZero", 300, 5, 2, 0, -2, 2, 0},
                      FuseCase{"FourMembersFrontPairSplits", 100, 5, 4, 1, 5, 0, 1},
                      FuseCase{"FourMembersBackPairHalves", 100, 5, 4, 2, 2, 0, 0},
                      FuseCase{"ANegativeAngleIsNotHalved", 100, -5, 2, 0, -5, 0, 0},
                      FuseCase{"ANegativeAngleStillSplits", 300, -5, 4, 0, 5, 2, 1}),
    [](const ::testing::TestParamInfo<FuseCase>& info) { return std::string(info.param.name); });

TEST_F(FusedCarrierShotTest, AFuseOfNothingHandsOnAfterTheLaunchFlashAndTheWalkFreesTheSlot) {
  // With a fuse of 0 the single walk runs the start and the first flight frame, so the flash on
  // layer 151 is drawn before the hand-on; the body and glows are not.
  Member(0, 4, 0);
  Spawn();
  Call(sym::WalkFusedCarrierShots);
  ASSERT_EQ(follow_ups.size(), 1u);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].layer, 151u);
  EXPECT_EQ(Slot()->state, kShotFree);
  EXPECT_EQ(Group().in_use().get(), 0);
  // The walk has to give back both counts: in_use for the group and the live count that the
  // member's limit is held against.
  EXPECT_EQ(Group().live(0).get(), 0);
}

// ---- Hit and spent ----------------------------------------------------------------

TEST_F(FusedCarrierShotTest, HitsThatUseUpTheHitPointsSpendTheShotOnce) {
  Spawn();
  Call(sym::WalkFusedCarrierShots);
  const gp<ShotSlot> slot = Slot();
  const uint32_t box = Box(slot);
  // The second word is the damage. Of 9 hit points, 4 leaves 5 and the shot flies on; the next hit
  // of 5 brings it to zero and switches the routine.
  EXPECT_EQ(Call<uint32_t>(sym::FusedCarrierShotHit, Words({0, 4}), box + 24, slot.address()), 1u);
  EXPECT_EQ(slot->routine.get(), Addr(sym::FusedCarrierShotFlight));
  EXPECT_EQ(Call<uint32_t>(sym::FusedCarrierShotHit, Words({0, 5}), box + 24, slot.address()), 1u);
  EXPECT_EQ(slot->routine.get(), Addr(sym::FusedCarrierShotSpent));
  // Set by hand in place of a walk, to show that a hit on a shot already spent is still accepted
  // but earns no further score.
  slot->state = kShotSpent;
  EXPECT_EQ(Call<uint32_t>(sym::FusedCarrierShotHit, Words({0, 5}), box + 24, slot.address()), 1u);
  EXPECT_EQ(CallsOf(sym::AwardHitScore).size(), 2u);
}

TEST_F(FusedCarrierShotTest, ASpentShotSlowsKeepsItsHeadingAndShowsEightFramesOfDebris) {
  const gp<ShotSlot> slot = Flying(40, 10);
  // Marks the routine's first call, the one expected to slow the shot and emit the spark.
  slot->started = 0;
  slot->speed = 21;
  slot->vx = 7 * kPx;
  slot->vy = -5 * kPx;
  // The draws are worked out ahead of the call because the routine advances the same seed. Their
  // order matters: heading jitter first, then the spark's x, then its y.
  uint32_t seed = WordAt(sym::RandomSeed);
  const uint32_t d1 = (seed = NextSeed(seed)) >> 16;
  const uint32_t d2 = (seed = NextSeed(seed)) >> 16;
  const uint32_t d3 = (seed = NextSeed(seed)) >> 16;
  EXPECT_EQ(Call<uint32_t>(sym::FusedCarrierShotSpent, slot.address()), 1u);
  // Equal seeds mean the routine made exactly three draws; one more or fewer would shift random
  // results elsewhere.
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  EXPECT_EQ(slot->state, kShotSpent);
  EXPECT_EQ(slot->speed.get(), 5);
  EXPECT_EQ(slot->heading.get(), 40);
  // The jitter runs from -8 to +10 in steps of 2, so the shot moves along a heading of 32 to 50
  // while the stored heading stays 40.
  const uint32_t jittered = static_cast<uint32_t>(40 + 2 * static_cast<int32_t>(d1 % 10) - 8) & 511;
  EXPECT_EQ(slot->vx.get(), 5 * SineAt(jittered));
  EXPECT_EQ(slot->x.get(), 100 * kPx + slot->vx.get());
  const auto sparks = CallsOf(sym::SpawnParticle);
  ASSERT_EQ(sparks.size(), 1u);
  EXPECT_EQ(sparks[0].r[0], 0u);
  EXPECT_EQ(sparks[0].r[1], 153u);
  EXPECT_EQ(sparks[0].r[2], 40u);
  EXPECT_EQ(sparks[0].r[3], 64u);
  // The spark's x is scattered by -4 to 4 and its y by 0 to 8, so it appears level with the shot
  // or at a greater y.
  EXPECT_EQ(Peek<int32_t>(Addr(sym::CreationWords)), 100 * kPx + ((static_cast<int32_t>(d2 % 9) - 4) << 16));
  EXPECT_EQ(Peek<int32_t>(Addr(sym::CreationWords) + 8), 200 * kPx + (static_cast<int32_t>(d3 % 9) << 16));
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::CreationWords) + 16), 0u);  // the kind
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].id, kDebrisBase + 10);
  EXPECT_EQ(sprites[0].layer, 152u);
  EXPECT_EQ(Header(sprites[0].command), 0x02218000u);
  EXPECT_EQ(Peek<uint32_t>(sprites[0].command + 48), 0u);
  EXPECT_TRUE(Sounds().empty());

  // Starts at 1 for the call made above. The call that returns 0 is not counted, so seven calls
  // keep the shot and the eighth ends it; the bound of 20 turns an endless shot into a failure,
  // not a hang.
  uint32_t frames = 1;
  while (Call<uint32_t>(sym::FusedCarrierShotSpent, slot.address()) == 1 && frames < 20) ++frames;
  EXPECT_EQ(frames + 1, 8u);
  EXPECT_EQ(CallsOf(sym::SpawnParticle).size(), 1u);
}

// ---- A row per library -----------------------------------------------------

class FusedCarrierShotBuildTest : public FusedCarrierShotTest,
                                  public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static in googletest, so it can be called here before the parameter base has been
  // constructed.
  FusedCarrierShotBuildTest() : FusedCarrierShotTest(*GetParam()) {}
};

TEST_P(FusedCarrierShotBuildTest, EachLibraryGroupsTurnsLaunchesAndHandsOnItsWay) {
  const std::string library = GetParam()->library;
  const bool ambrel = library.find("ambrel") != std::string::npos;
  const bool common = library == "orvane_sela_normal";

  // The group: player 1's plus the request offset, or, in the common build,
  // request word +32 plus the offset; the heading turned, or the table's.
  EXPECT_EQ(Spawn(6, 0, 0), 1u);
  // The request word at +32 is 0, so the common build uses group 0 although the player is 1.
  const uint32_t owner = common ? 0 : 1;
  EXPECT_EQ(Group(owner).in_use().get(), 1);
  EXPECT_EQ(Group(1 - owner).in_use().get(), 0);
  const gp<ShotSlot> placed = Group(owner).slot(1);
  EXPECT_EQ(placed->request_angle.get(), 6);
  EXPECT_EQ(placed->heading.get(), common ? 40 : 46);
  // Word 1 plus offset 1 gives group 2, which does not exist, so the body request count must stay
  // at one.
  if (common) {
    EXPECT_EQ(Spawn(6, 1, 1), 1u);  // past the pool
    EXPECT_EQ(body_requests.size(), 1u);
  }

  // The launch of one shot, frame by frame.
  const gp<ShotSlot> slot = Flying(0, 20);
  // Restarts the launch on a shot in flight; the fuse of 20 outlasts the 12 frames watched.
  slot->started = 0;
  slot->flash_x = 50 * kPx;
  std::vector<size_t> drawn;
  std::vector<int32_t> flash_x;
  for (int frame = 0; frame < 12; ++frame) {
    sprites.clear();
    EXPECT_EQ(Call<uint32_t>(sym::FusedCarrierShotFlight, slot.address()), 1u);
    drawn.push_back(sprites.size());
    flash_x.push_back(slot->flash_x.get());
  }
  std::vector<size_t> expected_drawn;
  std::vector<int32_t> expected_flash;
  for (int frame = 0; frame < 12; ++frame) {
    // The common build holds the flash back until frame 9 and moves it 5 pixels a frame up to
    // then, so it is drawn 45 pixels along and stays there. Elsewhere it is drawn on frame 0 and
    // does not move. The other three sprites are drawn on each frame.
    const bool flash = common ? frame == 9 : frame == 0;
    expected_drawn.push_back((flash ? 1 : 0) + 3);
    expected_flash.push_back(50 * kPx + (common ? std::min(frame, 9) * kSubEntryMove : 0));
  }
  EXPECT_EQ(drawn, expected_drawn);
  EXPECT_EQ(flash_x, expected_flash);

  // The hand-on: the common build also names the player in word +32.
  slot->fuse = 0;
  EXPECT_EQ(Call<uint32_t>(sym::FusedCarrierShotFlight, slot.address()), 0u);
  ASSERT_EQ(follow_ups.size(), 1u);
  // The common build groups by this word, so a 0 here would put player 1's follow-up shots in
  // group 0.
  EXPECT_EQ(follow_ups[0].word_32, common ? 1u : 0u);

  // The hit score: also the shot's position and its launch flag where the
  // library's hit handler hands them.
  EXPECT_EQ(GetParam()->slot_unit_shots != SlotUnitShotsVersion::kBase, ambrel || common);
  ExpectLaunchHitScore(sym::FusedCarrierShotHit, slot);
}

// Runs over the full build list, so a build added there is covered too and must fit one of the two
// behaviours above.
INSTANTIATE_TEST_SUITE_P(Libraries, FusedCarrierShotBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::fused_carrier_shots_test
