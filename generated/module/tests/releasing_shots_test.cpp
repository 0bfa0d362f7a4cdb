/*
 * Tests the releasing shots, which are spawned as a batch of members and each turn into one
 * released shot at the end of their flight. A spawn checks the limits and finds all its slots
 * before it fills them, so it places the whole batch or none of it. Walks then run the start and
 * flight routines, slowing and turning a member every third frame until it hands over through the
 * released shots' own spawn. A hit that uses up the hit points, or leaving the field, ends a
 * member without that handover. The two kinds share state: a member's limit also counts its
 * released shots.
 */
#include <gtest/gtest.h>

#include <string>

#include "generated/module/math/random_angles.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/tests/released_shot_fixture.h"

namespace orvane::module::releasing_shots_test {
namespace {

using released_shot_fixture::kLevel;
using released_shot_fixture::kMembers;
using released_shot_fixture::kPx;
using released_shot_fixture::kSideways;

constexpr int16_t kSpeed = 30;
constexpr int32_t kDamage = 7, kHitPoints = 5;
constexpr uint32_t kFlashBase = 6000, kBodyBase = 7000, kDebrisBase = 8000;
// No sprite table is set up for the fuse. Its sprite number is this fixed base plus the member's
// frame, so a member starting at frame 10 shows 45176 first.
constexpr uint32_t kFuseSprite = 45166;

class ReleasingShotTest : public ReleasedShotFixture {
 protected:
  // The base constructor has already filled the released shots' tables and reset their pool, which
  // the handover at the end of a flight depends on. This one adds the releasing shots' own tables
  // in the same entry sizes, with a default batch of 2.
  ReleasingShotTest() {
    members_ = Alloc(4 * kMembers);
    offsets_ = Alloc(16 * kMembers);
    const uint32_t damage = Alloc(8 * kMembers), sets = Alloc(8 * kMembers), boxes = Alloc(8 * kMembers);
    for (uint32_t k = 0; k < kMembers; ++k) {
      SetMember(k, kSpeed, 4);
      // Member k starts k pixels right of the request, 1 up, heading 100 + k.
      SetOffset(k, 100 + static_cast<int32_t>(k), 0);
      Poke<int32_t>(offsets_ + 16 * k, static_cast<int32_t>(k) * kPx);
      Poke<int32_t>(offsets_ + 16 * k + 4, -kPx);
      Poke<int32_t>(damage + 8 * k, kDamage);
      Poke<int32_t>(damage + 8 * k + 4, kHitPoints);
      Poke<int32_t>(sets + 8 * k, 1);
      Poke<int32_t>(sets + 8 * k + 4, 0x66);
      Poke<int32_t>(boxes + 8 * k, 9);
      Poke<int32_t>(boxes + 8 * k + 4, 10);
    }
    SetBatch(2);
    SetWord(sym::ReleasingShotMembers, members_, kLevel);
    SetWord(sym::ReleasingShotOffsets, offsets_, kLevel);
    SetWord(sym::ReleasingShotDamagePairs, damage, kLevel);
    SetWord(sym::ReleasingShotSpriteSets, sets, kLevel);
    SetWord(sym::ReleasingShotHitBoxes, boxes, kLevel);
    for (uint32_t i = 0; i < 14; ++i) SetWord(sym::ReleasingShotSpreadTable, 0x200 + i, i);
    SpriteTable(sym::ReleasingShotFlashSprites, kFlashBase);
    SpriteTable(sym::ReleasingShotBodySprites, kBodyBase);
    SpriteTable(sym::ReleasingShotDebrisSprites, kDebrisBase);
    Call(sym::ResetReleasingShots);
  }

  // The batch size is a signed byte per level, which is why negative sizes have to be tested as
  // well.
  void SetBatch(int8_t n) { Poke<int8_t>(Addr(sym::ReleasingShotBatchSizes) + kLevel, n); }
  void SetMember(uint32_t k, int16_t speed, int16_t limit) {
    Poke<int16_t>(members_ + 4 * k, speed);
    Poke<int16_t>(members_ + 4 * k + 2, limit);
  }
  // The turn word does two jobs. Its sign picks the direction in which the member turns, and its
  // whole value is passed on as the drift of the released shot.
  void SetOffset(uint32_t k, int32_t heading, int32_t turn) {
    Poke<int32_t>(offsets_ + 16 * k + 8, heading);
    Poke<int32_t>(offsets_ + 16 * k + 12, turn);
  }
  // Spread index 1 picks spread byte 0x01 at the first spawn.
  void SetSpreadByte(uint8_t spread) { SetWord(sym::ReleasingShotSpreadTable, 0x200 + spread, 1); }

  // The halfword at +8 is added to the player's number to choose the group, and is not a member
  // number. No heading is written, since the members' headings come from the offset table. The
  // result is 1 when the batch was placed and 0 when nothing was.
  uint32_t Spawn(int16_t group_offset = 0) {
    const uint32_t request = Alloc(36);
    Poke<uint32_t>(request, player_);
    Poke<uint16_t>(request + 4, kLevel);
    Poke<int16_t>(request + 8, group_offset);
    Poke<int32_t>(request + 16, 100 * kPx);
    Poke<int32_t>(request + 20, 200 * kPx);
    return Call<uint32_t>(sym::SpawnReleasingShots, request);
  }
  ShotGroup Group() { return ShotGroupOf(Guest(), kReleasingShotShape, 1); }
  gp<ShotSlot> Slot(uint32_t k = 0) { return Group().slot(1 + k); }  // the probes in order
  // Passes the damage in the second word of the hit record. The target is member k's slot, which
  // holds only as long as the batch went into slots 1 onward.
  uint32_t Hit(int32_t damage, uint32_t k = 0) {
    const uint32_t hit = Words({0, static_cast<uint32_t>(damage), 0, 0});
    return Call<uint32_t>(sym::ReleasingShotHit, hit, 0u, Slot(k).address());
  }
  void Walk() { Call(sym::WalkReleasingShots); }

  uint32_t members_ = 0, offsets_ = 0;
};

// ---- Spawn ------------------------------------------------------------------

TEST_F(ReleasingShotTest, ABatchPlacesEveryMemberWithItsOwnCountsAndTheFuseAtFrameTen) {
  EXPECT_EQ(Spawn(), 1u);
  EXPECT_EQ(Group().in_use().get(), 2);
  // Phase and spread move once for the whole batch, whereas the live counts and the slots in use
  // go up once per member.
  EXPECT_EQ(Group().phase().get(), 1);
  EXPECT_EQ(Group().spread().get(), 1);
  for (uint32_t k = 0; k < 2; ++k) {
    const gp<ShotSlot> slot = Slot(k);
    EXPECT_EQ(slot->state, kShotNew) << k;
    EXPECT_EQ(slot->member, k);
    EXPECT_EQ(Group().live(k).get(), 1);
    EXPECT_EQ(slot->x.get(), (100 + static_cast<int32_t>(k)) * kPx);
    EXPECT_EQ(slot->y.get(), 199 * kPx);
    EXPECT_EQ(slot->level, kLevel);
    EXPECT_EQ(slot->frame, 10);
    EXPECT_EQ(slot->countdown, 1);
    EXPECT_EQ(slot->reload, 0);
    EXPECT_EQ(slot->spread, 0x01);
    // The first spread entry used is 0x201, whose low byte is 1. Headings 100 and 101 lie below
    // 256, so the spread is taken off, leaving 99 and 100.
    EXPECT_EQ(slot->heading.get(), 100 + static_cast<int32_t>(k) - 1);
    EXPECT_EQ(slot->step_timer.get(), 2);
    EXPECT_EQ(slot->speed.get(), kSpeed);
    EXPECT_EQ(slot->vy.get(), kSpeed * SineAt(99 + k + 128));
    EXPECT_EQ(slot->launch_damage.get(), kDamage);
    EXPECT_EQ(slot->damage.get(), kDamage);
    EXPECT_EQ(slot->hit_points.get(), kHitPoints);
    EXPECT_EQ(slot->sprite_set_b.get(), 0x66);
    EXPECT_EQ(slot->routine.get(), Addr(sym::ReleasingShotStart));
    EXPECT_EQ(Peek<uint32_t>(slot->body + 32), Addr(sym::ReleasingShotHit));
    EXPECT_EQ(Peek<uint32_t>(Box(slot) + 28), 0u);
  }
  EXPECT_EQ(Group().slot(3)->state, kShotFree);
  ASSERT_EQ(body_requests.size(), 2u);
  EXPECT_EQ(body_requests[1].list, 5u);
}

struct HeadingCase {
  const char* name;
  int32_t entry;
  uint8_t spread;
  int32_t want;
};
class ReleasingShotHeadingTest : public ReleasingShotTest, public ::testing::WithParamInterface<HeadingCase> {};

// The table heading is first masked to 0 to 511 and then compared with 256. Below it the spread is
// subtracted, above it the spread is added, and at 256 it has no effect. The result is masked
// again.
TEST_P(ReleasingShotHeadingTest, TheSpreadMovesHeadingsAwayFromStraightDown) {
  const HeadingCase& row = GetParam();
  SetBatch(1);
  SetOffset(0, row.entry, 0);
  SetSpreadByte(row.spread);
  Spawn();
  EXPECT_EQ(Slot()->heading.get(), row.want);
}

// The spread byte is signed: 0xFB is -5, so 100 becomes 105. Entry 522 is masked to 10 before the
// comparison and gives 5; compared unmasked it would have gone up to 15. At the ends, 3 - 5 wraps
// to 510 and 510 + 5 wraps to 3.
INSTANTIATE_TEST_SUITE_P(
    Headings, ReleasingShotHeadingTest,
    ::testing::Values(HeadingCase{"LeftOfDownLessSpread", 100, 5, 95}, HeadingCase{"RightOfDownMoreSpread", 300, 5, 305},
                      HeadingCase{"StraightDownStays", 256, 5, 256}, HeadingCase{"NegativeSpread", 100, 0xFB, 105},
                      HeadingCase{"EntryMasked", 512 + 10, 5, 5}, HeadingCase{"WrapsBelowZero", 3, 5, 510},
                      HeadingCase{"WrapsPastTheTurn", 510, 5, 3}),
    [](const ::testing::TestParamInfo<HeadingCase>& info) { return std::string(info.param.name); });

struct LimitCase {
  const char* name;
  uint32_t players;
  int16_t limit;
  int32_t own, released;  // member 0's live count and its released shots
  bool placed;
};
class ReleasingShotLimitTest : public ReleasingShotTest, public ::testing::WithParamInterface<LimitCase> {};

// Member 0's live count plus the slots in use in its released group must be below its limit, which
// is capped at 5 for two players. One member at its limit stops the whole batch, and the phase,
// the spread and the body requests are then left untouched.
TEST_P(ReleasingShotLimitTest, AMemberAtItsLimitRefusesTheWholeBatch) {
  const LimitCase& row = GetParam();
  GameBlock(game_).player_choice_mode() = row.players;
  SetMember(0, kSpeed, row.limit);
  // Member 1 has nothing live and a limit of 1, so it could always be placed. When its slot stays
  // free, member 0 is the reason.
  SetMember(1, kSpeed, 1);
  Group().live(0) = row.own;
  ReleasedGroup(0).in_use() = row.released;
  EXPECT_EQ(Spawn(), row.placed ? 1u : 0u);
  EXPECT_EQ(Slot(0)->state, row.placed ? kShotNew : kShotFree);
  EXPECT_EQ(Slot(1)->state, row.placed ? kShotNew : kShotFree);
  EXPECT_EQ(Group().in_use().get(), row.placed ? 2 : 0);
  EXPECT_EQ(Group().phase().get(), row.placed ? 1 : 0);
  EXPECT_EQ(Group().spread().get(), row.placed ? 1 : 0);
  EXPECT_EQ(body_requests.size(), row.placed ? 2u : 0u);
  // Only the probed next-slot index moves on a refusal.
  EXPECT_EQ(Group().next_slot().get(), row.placed ? 2 : 1);
}

// With limit 9, two players are refused at 5 and served at 4, while one player is served at 5.
// Limit 4 is under the cap and acts as 4. With limit 3, counts of 0 + 3 and 1 + 2 are refused, and
// 1 + 1 is served.
INSTANTIATE_TEST_SUITE_P(
    Limits, ReleasingShotLimitTest,
    ::testing::Values(LimitCase{"NineActsAsFiveForTwo", 2, 9, 5, 0, false},
                      LimitCase{"BelowTheCapForTwo", 2, 9, 4, 0, true}, LimitCase{"FourStaysFour", 2, 4, 4, 0, false},
                      LimitCase{"UnderFourForTwo", 2, 4, 3, 0, true}, LimitCase{"NineForOne", 1, 9, 5, 0, true},
                      LimitCase{"ReleasedShotsCountWithTheMember", 1, 3, 0, 3, false},
                      LimitCase{"OwnAndReleasedTogether", 1, 3, 1, 2, false},
                      LimitCase{"OneBelowWithReleased", 1, 3, 1, 1, true}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST_F(ReleasingShotTest, FewerFreeSlotsThanMembersWithinFiftyProbesPlaceNothing) {
  for (uint32_t i = 0; i < 50; ++i) Group().slot(i)->state = kShotFlying;
  // One free slot is too few for the batch of two. The slot is found on the way round but must
  // still be free afterwards, which shows that slots are filled only once enough have been found.
  Group().slot(20)->state = kShotFree;
  EXPECT_EQ(Spawn(), 0u);
  EXPECT_EQ(Group().slot(20)->state, kShotFree);
  EXPECT_EQ(Group().live(0).get(), 0);
  EXPECT_EQ(Group().next_slot().get(), 0);  // fifty probes, once round
  EXPECT_EQ(Group().phase().get(), 0);
}

struct BatchCase {
  const char* name;
  int8_t table;
  uint32_t placed;
};
class ReleasingShotBatchTest : public ReleasingShotTest, public ::testing::WithParamInterface<BatchCase> {};

// The table's size is held between 0 and 5, as a group has five live-count words. So 9 places five
// members, while 0 and -1 place none and make the call return 0.
TEST_P(ReleasingShotBatchTest, TheBatchSizeIsClampedToTheFiveMemberWords) {
  const BatchCase& row = GetParam();
  SetBatch(row.table);
  EXPECT_EQ(Spawn(), row.placed != 0 ? 1u : 0u);
  EXPECT_EQ(Group().in_use().get(), static_cast<int32_t>(row.placed));
  for (uint32_t k = 0; k < kMembers; ++k) EXPECT_EQ(Group().live(k).get(), k < row.placed ? 1 : 0) << k;
  // The word after the five count words is slot 0, which stays free.
  EXPECT_EQ(Group().slot(0)->state, kShotFree);
  // The slot after the last placed member is still free, so no member beyond the clamped size was
  // started.
  EXPECT_EQ(Group().slot(1 + row.placed)->state, kShotFree);
}

INSTANTIATE_TEST_SUITE_P(Batches, ReleasingShotBatchTest,
                         ::testing::Values(BatchCase{"Five", 5, 5}, BatchCase{"NineActsAsFive", 9, 5},
                                           BatchCase{"NoneForZero", 0, 0}, BatchCase{"NoneForNegative", -1, 0}),
                         [](const ::testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.name); });

TEST_F(ReleasingShotTest, AGroupOffsetPastThePoolPlacesNothing) {
  EXPECT_EQ(Spawn(1), 0u);   // player 1 + 1: group 2 of two
  EXPECT_EQ(Spawn(-2), 0u);  // group -1
  for (uint32_t g = 0; g < 2; ++g) {
    const ShotGroup group = ShotGroupOf(Guest(), kReleasingShotShape, g);
    // A bad group is turned away before the first probe. A refusal by the limit, in contrast,
    // leaves the next-slot index moved on.
    EXPECT_EQ(group.next_slot().get(), 0);
    EXPECT_EQ(group.in_use().get(), 0);
  }
  EXPECT_EQ(Spawn(-1), 1u);  // player 1 - 1: group 0
  EXPECT_EQ(ShotGroupOf(Guest(), kReleasingShotShape, 0).in_use().get(), 2);
}

// ---- Flight -----------------------------------------------------------------

TEST_F(ReleasingShotTest, TheLaunchFlashFollowsThePlayerForTwoFramesAndTheBoxThenFollowsTheShot) {
  SetBatch(1);
  // The spread of 1 makes this 301. Being past 256, it has the flash drawn mirrored.
  SetOffset(0, 300, 0);
  Spawn();
  const gp<ShotSlot> slot = Slot();
  Walk();
  EXPECT_EQ(slot->state, kShotFlying);
  EXPECT_EQ(slot->launch_countdown, 2);
  const uint32_t box = Box(slot);
  EXPECT_EQ(Peek<int32_t>(box + 32), 8);
  EXPECT_EQ(Peek<int32_t>(box + 44), 8);
  EXPECT_EQ(Peek<uint32_t>(box + 48), static_cast<uint32_t>(kDamage));
  // During the launch the box follows the place at +32 of the slot, and from the third walk on the
  // one at +8. The launch box holds 8s, the later one the member's own 9 and 10.
  EXPECT_EQ(Peek<uint32_t>(box + 60), slot.address() + 32);
  EXPECT_EQ(Peek<uint32_t>(box + 64), 1u);
  EXPECT_EQ(Peek<uint32_t>(slot->body + 8), 1u);
  ASSERT_EQ(sprites.size(), 4u);
  // The flash, mirrored past the half turn and not counted.
  EXPECT_EQ(sprites[0].id, kFlashBase + 10 + slot->variant);
  EXPECT_EQ(sprites[0].layer, 0x97u);
  EXPECT_EQ(sprites[0].x, 100 * kPx);
  // The member starts at 200 - 1 = 199 pixels, and the flash is drawn 4 pixels above that.
  EXPECT_EQ(sprites[0].y, 195 * kPx);
  EXPECT_EQ(Header(sprites[0].command), 0x04000000u);
  // The body twice and the fuse, at frame 10.
  EXPECT_EQ(sprites[1].id, kBodyBase + 10 + 10);
  EXPECT_EQ(sprites[1].layer, 0x95u);
  EXPECT_EQ(Header(sprites[1].command), 0x02138000u);
  EXPECT_EQ(Peek<uint32_t>(sprites[1].command + 48), 0x00808080u);
  EXPECT_EQ(sprites[2].id, kBodyBase + 10 + 10);
  EXPECT_EQ(sprites[2].layer, 0x96u);
  EXPECT_EQ(Header(sprites[2].command), 0x02218000u);
  EXPECT_EQ(sprites[3].id, kFuseSprite + 10);
  EXPECT_EQ(Header(sprites[3].command), 0x02219000u);
  EXPECT_EQ(Peek<uint32_t>(sprites[3].command + 48), 0x00008060u);
  EXPECT_EQ(WordAt(sym::FrameTallies, 9), 3u);

  for (int frame = 2; frame <= 3; ++frame) {
    sprites.clear();
    Walk();
    ASSERT_EQ(sprites.size(), 4u);
    // The flash adds up the player's sideways steps, to 105 pixels in the second walk and 110 in
    // the third, whatever the member's own movement is.
    EXPECT_EQ(sprites[0].x, 100 * kPx + (frame - 1) * kSideways) << frame;
  }
  EXPECT_EQ(slot->launch_countdown, 0);
  EXPECT_EQ(Peek<uint32_t>(box + 60), slot.address() + 8);
  EXPECT_EQ(Peek<int32_t>(box + 32), 9);
  EXPECT_EQ(Peek<int32_t>(box + 40), 10);
  EXPECT_EQ(Peek<uint32_t>(box + 64), 0u);
  sprites.clear();
  Walk();
  // The countdown is at 0, so the flash is no longer drawn, leaving the two bodies and the fuse.
  EXPECT_EQ(sprites.size(), 3u);
}

struct TurnCase {
  const char* name;
  int32_t turn;
  int32_t step;  // heading change per slow-down
};
class ReleasingShotTurnTest : public ReleasingShotTest, public ::testing::WithParamInterface<TurnCase> {};

// Slowing and turning share one timer, so they fall on the same walks: the 3rd, 6th, 9th and 12th.
// The turn goes against the sign of the table's word, and the size of that word does not matter.
TEST_P(ReleasingShotTurnTest, EveryThirdFrameTheMemberSlowsByTwoAndTurnsByEight) {
  const TurnCase& row = GetParam();
  SetBatch(1);
  SetMember(0, 5, 4);
  SetOffset(0, 4, row.turn);
  SetSpreadByte(0);
  Spawn();
  const gp<ShotSlot> slot = Slot();
  // Speed 5 goes to 3 and 1 and then stops at 0 instead of turning negative. The heading keeps
  // turning after that, as the last rows check.
  const int32_t speeds[] = {5, 5, 3, 3, 3, 1, 1, 1, 0, 0, 0, 0};
  for (int frame = 0; frame < 12; ++frame) {
    Walk();
    EXPECT_EQ(slot->speed.get(), speeds[frame]) << frame;
    const int32_t steps = (frame + 1) / 3;
    // Starting at 4 makes a turn by -8 cross zero at once: 4 - 8 masked is 508. After four turns
    // it stands at 484.
    const int32_t heading = (4 + steps * row.step) & 511;
    EXPECT_EQ(slot->heading.get(), heading) << frame;
    EXPECT_EQ(slot->vx.get(), speeds[frame] * SineAt(static_cast<uint32_t>(heading))) << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(Turns, ReleasingShotTurnTest,
                         ::testing::Values(TurnCase{"None", 0, 0}, TurnCase{"Positive", 7, -8},
                                           TurnCase{"Negative", -1, 8}),
                         [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

struct ReleaseCase {
  const char* name;
  int32_t heading;  // at the release: five turns of +8 past the entry's
  int16_t want;
};
class ReleasingShotReleaseTest : public ReleasingShotTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleasingShotReleaseTest, PastFrame23TheMemberHandsOverToAReleasedShot) {
  const ReleaseCase& row = GetParam();
  SetBatch(2);
  // At speed 0 the member stays where it is, so its last place can be compared directly. Using
  // member 1 also checks that the shot goes to that member's own released group.
  SetMember(1, 0, 4);
  // A negative turn word adds 8 in walks 3, 6, 9, 12 and 15, 40 in all. For the row of 240 the
  // entry is 200, and the fifth turn falls in the very walk that releases the shot.
  SetOffset(1, row.heading - 40, -12345);
  SetSpreadByte(0);
  Spawn();
  const gp<ShotSlot> member = Slot(1);
  for (int frame = 1; frame <= 14; ++frame) {
    sprites.clear();
    Walk();
    ASSERT_EQ(member->state, kShotFlying) << frame;
    // The first walk shows frame 10 without advancing it, so 14 walks end on frame 23 and the 15th
    // goes past it.
    EXPECT_EQ(member->frame, 9 + frame);
    EXPECT_EQ(sprites.back().id, kFuseSprite + 9 + static_cast<uint32_t>(frame));
  }
  const int32_t x = member->x, y = member->y;
  Walk();
  EXPECT_EQ(member->heading.get(), row.heading);
  EXPECT_EQ(member->state, kShotFree);
  EXPECT_EQ(member->frame, 0);
  EXPECT_EQ(Group().live(1).get(), 0);

  const ShotGroup released = ReleasedGroup(1);
  ASSERT_EQ(released.in_use().get(), 1);
  const gp<ShotSlot> shot = released.slot(1);
  EXPECT_EQ(shot->member, 1);
  EXPECT_EQ(shot->level, kLevel);
  EXPECT_EQ(shot->player_record.get(), player_);
  // The new heading is 256 less the old one, masked to 511: 240 gives 16, and 300 gives -44, which
  // is 468. This keeps the sideways part of the direction and reverses the vertical part.
  EXPECT_EQ(shot->heading.get(), row.want);
  EXPECT_EQ(shot->drift.get(), -12345);
  // The released shot's own table offsets, 3 pixels right and 2 up, are added to the member's last
  // place.
  EXPECT_EQ(shot->x.get(), x + 3 * kPx);
  EXPECT_EQ(shot->y.get(), y - 2 * kPx);
  EXPECT_EQ(shot->routine.get(), Addr(sym::ReleasedShotStart));
}

INSTANTIATE_TEST_SUITE_P(Headings, ReleasingShotReleaseTest,
                         ::testing::Values(ReleaseCase{"FromLeftOfDown", 240, 16}, ReleaseCase{"FromRightOfDown", 300, 468},
                                           ReleaseCase{"FromStraightDown", 256, 0}),
                         [](const ::testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

TEST_F(ReleasingShotTest, AFullReleasedGroupTakesNoShotButTheMemberEndsAllTheSame) {
  SetBatch(1);
  SetMember(0, 0, 4);
  Spawn();
  // Only the states are set, so the slots-in-use word stays at 0 and would show 1 if a shot were
  // placed after all.
  for (uint32_t i = 0; i < 16; ++i) ReleasedGroup(0).slot(i)->state = kShotFlying;
  for (int frame = 0; frame < 15; ++frame) Walk();
  EXPECT_EQ(Slot()->state, kShotFree);
  EXPECT_EQ(ReleasedGroup(0).in_use().get(), 0);
}

struct FieldCase {
  const char* name;
  int32_t x, y;
  bool stays;
};
class ReleasingShotFieldTest : public ReleasingShotTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(ReleasingShotFieldTest, AMemberLeavingTheFieldEndsWithoutAReleasedShot) {
  const FieldCase& row = GetParam();
  SetBatch(1);
  SetMember(0, 0, 4);
  Spawn();
  Walk();
  // The member has speed 0, so the place set here is still the same when the walk checks it. The
  // walk before was needed to get the member into flight.
  Slot()->x = row.x;
  Slot()->y = row.y;
  Walk();
  EXPECT_EQ(Slot()->state, row.stays ? kShotFlying : kShotFree);
  EXPECT_EQ(ReleasedGroup(0).in_use().get(), 0);
}

// A place exactly on a bound is already outside: the bottom is 336 pixels, the right 280 and the
// left -40. There is no upper bound, so even -1000 stays.
INSTANTIATE_TEST_SUITE_P(
    Field, ReleasingShotFieldTest,
    ::testing::Values(FieldCase{"Inside", 100 * kPx, 335 * kPx, true}, FieldCase{"AtTheBottom", 100 * kPx, 0x1500000, false},
                      FieldCase{"AtTheRight", 0x1180000, 100 * kPx, false},
                      FieldCase{"AtTheLeft", -0x280000, 100 * kPx, false},
                      FieldCase{"HighAboveStays", 100 * kPx, -1000 * kPx, true}),
    [](const ::testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

// ---- Hits and debris -----------------------------------------------------------

TEST_F(ReleasingShotTest, EveryHitScoresAndTheHitPointsRunningOutSpendTheMember) {
  SetBatch(1);
  Spawn();
  // This hit carries all 5 points. Were it counted before the flight, the check for 3 points left
  // after the next hit would fail.
  EXPECT_EQ(Hit(5), 1u);  // not flying yet
  EXPECT_TRUE(CallsOf(sym::AwardHitScore).empty());
  Walk();
  Hit(2);
  EXPECT_EQ(Slot()->hit_points.get(), 3);
  EXPECT_EQ(Slot()->routine.get(), Addr(sym::ReleasingShotFlight));
  // Takes the points from 3 to exactly 0, which already spends the member. The hit scores as well,
  // making two awards.
  Hit(3);  // exactly to 0
  EXPECT_EQ(Slot()->routine.get(), Addr(sym::ReleasingShotSpent));
  EXPECT_EQ(Peek<uint32_t>(Box(Slot()) + 8), 0u);
  const auto awards = CallsOf(sym::AwardHitScore);
  ASSERT_EQ(awards.size(), 2u);
  EXPECT_EQ(awards[1].r[1], player_);
  EXPECT_EQ(awards[1].r[2], kLevel);
  Walk();
  Hit(1);
  EXPECT_EQ(CallsOf(sym::AwardHitScore).size(), 2u);
}

TEST_F(ReleasingShotTest, TheSpentMemberSlowsSoundsOnceAndShowsEightDebrisFrames) {
  SetBatch(2);
  Spawn();
  Walk();
  Hit(5, 0);
  Hit(5, 1);
  uint32_t seed = WordAt(sym::RandomSeed);
  // Member 0 is walked first, so the first draw is its jitter and the second belongs to member 1.
  // The seed check below therefore expects exactly one step more.
  const uint32_t r = (seed = NextSeed(seed)) >> 16;
  const int32_t heading = Slot()->heading;
  sprites.clear();
  Walk();
  const gp<ShotSlot> slot = Slot();
  EXPECT_EQ(slot->state, kShotSpent);
  EXPECT_EQ(NextSeed(seed), WordAt(sym::RandomSeed));  // one draw each
  // Whole-number division: 30 / 4 gives 7. The jitter goes into the step alone, so the stored
  // heading is unchanged.
  EXPECT_EQ(slot->speed.get(), kSpeed / 4);
  EXPECT_EQ(slot->heading.get(), heading);
  EXPECT_EQ(slot->vx.get(), kSpeed / 4 * SineAt(static_cast<uint32_t>(heading - 8 + 2 * static_cast<int32_t>(r % 10)) & 511));
  // The kill gate lets one sound through.
  ASSERT_EQ(Sounds().size(), 1u);
  EXPECT_EQ(Sounds()[0].r[0], 4u);
  EXPECT_EQ(Sounds()[0].r[1], 0x51u);
  EXPECT_EQ(Sounds()[0].r[2], 0x1Au);
  EXPECT_EQ(Sounds()[0].r[3], 0x11u);
  EXPECT_EQ(WordAt(sym::SoundRepeatGuardA), 3u);
  // Both members show one debris sprite each, although only one of them made a sound.
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[0].id, kDebrisBase + 10);
  EXPECT_EQ(sprites[0].layer, 0x98u);
  EXPECT_EQ(Header(sprites[0].command), 0x02218000u);

  int frames = 1;
  while (slot->state != kShotFree && frames < 20) {
    Walk();
    ++frames;
  }
  EXPECT_EQ(frames, 8);
  // Both members were spent in the same frame and give back their counts by the same walk. The
  // released group stays empty, since a spent member makes no handover.
  EXPECT_EQ(Group().in_use().get(), 0);
  EXPECT_EQ(ReleasedGroup(0).in_use().get(), 0);
}

}  // namespace
}  // namespace orvane::module::releasing_shots_test
