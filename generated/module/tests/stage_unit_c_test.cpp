// `StageUnitC`: the spawn with its group, entry choice, counters, caps and
// contact values and the mends (no collision entry, a group past the
// table), the common build's spawn, the flight on and off the anchor with
// and without the bend, the field and the drawing, the hits and the
// break-up as timelines with their debris and sound, the walk's removal of
// finished objects, and what each library registers.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/objects/creation_words.h"
#include "generated/module/players/option_units.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/shot_fixture.h"

namespace orvane::module::stage_unit_c_test {
namespace {

constexpr int32_t kPx = kUnit;
constexpr uint32_t kPattern = 2;
constexpr int16_t kSpeed = 12;
constexpr uint32_t kFlightBase = 2000, kBreakBase = 3000;
constexpr uint32_t kValue = 20, kHitPoints = 3;
constexpr int32_t kExtentX = 6, kExtentY = 9;
constexpr uint32_t kSubGroup = 2;
// Player 1's objects of sub-group 2.
constexpr uint32_t kGroup = 4 * 1 + kSubGroup;
constexpr uint32_t kAnchorIndex = 1;
constexpr int32_t kAnchorX = 60 * kPx, kAnchorY = 250 * kPx;
constexpr uint32_t kTarget = 200;

// What a test's spawn request asks for.
struct Request {
  // Tests name just the fields they change, with designated initializers such as {.pattern = p,
  // .bends = 1}. C++ requires those names in declaration order, so reordering these fields breaks
  // the callers that name more than one.
  uint32_t pattern = kPattern;
  uint16_t heading = 0;
  int16_t sub_group = kSubGroup;
  // Zero gives a straight object and a non-zero value a bending one. The sign does not matter,
  // since -1 is expected to behave like 1.
  int16_t bends = 0;
  uint32_t named_side = 1;  // the side the common build's request names
};

// Sets up guest memory with one usable pattern, direction entries, an anchor and an owner, so that
// a test can call Spawn, then Walk once per frame, and read the entry back through Slot. The same
// code serves both table layouts: named_side_ and shape_ pick the request format and the group
// layout from the build.
class StageUnitCTest : public ShotUnitTest {
 protected:
  explicit StageUnitCTest(const BuildDescriptor& build = kSelaRuzareraBuild)
      : ShotUnitTest(build),
        named_side_(build.stage_unit_c == StageUnitCVersion::kWideGroups),
        shape_(named_side_ ? kWideStageUnitCShape : kStageUnitCShape) {
    SetPattern(kPattern, 1, 6);
    // Each variant word has a different low byte, so the byte stored in an entry tells which word
    // was used. The first spawn is expected to store 0x41, which comes from word 1.
    for (uint32_t i = 0; i < 14; ++i) SetWord(sym::StageUnitCVariants, 0x140 + i, i);
    SpriteTable(sym::StageUnitCFlightSprites, kFlightBase);
    SpriteTable(sym::StageUnitCBreakSprites, kBreakBase);
    // Direction entry d: frame step d % 5, attribute code d % 3.
    for (uint32_t d = 0; d < 64; ++d) {
      // A direction entry is four bytes, two halfwords. The moduli 5 and 3 differ so that a mix-up
      // of frame step and attribute code shows up: entry 8, for example, holds 3 and 2.
      Poke<uint16_t>(Addr(sym::DirectionFrames) + 4 * d, static_cast<uint16_t>(d % 5));
      Poke<uint16_t>(Addr(sym::DirectionFrames) + 4 * d + 2, static_cast<uint16_t>(d % 3));
    }
    // The fourth word is the option index that ties an object to its anchor. It has to agree with
    // the option SetAnchor writes, hence the shared constant.
    link_ = Words({0, 0, 0, kAnchorIndex, 0, 0});
    SetAnchor(kAnchorX, kAnchorY);
    PlayerBlock(player_).x() = 120 * kPx;
    // The doubles make steering predictable. The aimed angle is 200 whatever the positions are,
    // and a turn adds 12 to the current heading modulo 512, so a heading of 0 becomes 12 after one
    // frame. The arguments the code passes are checked separately through CallsOf.
    RegisterRoutine(ThisImage(), sym::AngleStep, [](PPCContext& ctx, uint8_t*) { ctx.r3 = kTarget; });
    RegisterRoutine(ThisImage(), sym::TurnAngleToward,
                    [](PPCContext& ctx, uint8_t*) { ctx.r3 = (static_cast<uint32_t>(ctx.r4) + 12) & 511; });
    SetWord(sym::HitRemovalCount, 0);
  }

  // Pattern p: `slots` slots, each of speed kSpeed and cap `cap`, 8 pixels
  // right and 4 up of the request at heading 0.
  void SetPattern(uint32_t p, int8_t slots, int16_t cap) {
    // The slot count is a signed byte indexed by pattern, while the other tables hold one guest
    // address per pattern. The speed list is filled for four slots, as pairs of halfwords with the
    // speed first and the cap second. Calling this again for the same pattern replaces its data,
    // which is how tests change the cap or the slot count before spawning.
    Poke<int8_t>(Addr(sym::StageUnitCSlotCounts) + p, slots);
    const uint32_t speeds = Alloc(16);
    for (uint32_t i = 0; i < 4; ++i) {
      Poke<int16_t>(speeds + 4 * i, kSpeed);
      Poke<int16_t>(speeds + 4 * i + 2, cap);
    }
    SetWord(sym::StageUnitCSpeeds, speeds, p);
    SetWord(sym::StageUnitCOffsets, Words({static_cast<uint32_t>(8 * kPx), static_cast<uint32_t>(-4 * kPx), 0}), p);
    SetWord(sym::StageUnitCValues, Words({kValue, kHitPoints}), p);
    SetWord(sym::StageUnitCSpriteSets, Words({1, 0x77}), p);
    SetWord(sym::StageUnitCExtents, Words({static_cast<uint32_t>(kExtentX), static_cast<uint32_t>(kExtentY)}), p);
  }
  // Option kAnchorIndex of player 1's type-3 block.
  void SetAnchor(int32_t x, int32_t y) {
    // Options are 128 bytes apart and start 2352 bytes into the block, with x at +16 and y at +20.
    // For index 1 that puts x at 2352 + 128 + 16 = 2496.
    const uint32_t option = Addr(sym::Type3OptionBlock) + 2352 + 128 * kAnchorIndex;
    Poke<int32_t>(option + 16, x);
    Poke<int32_t>(option + 20, y);
  }

  // Builds a fresh request in guest memory and returns the routine's result. Position is fixed at
  // (100, 300) pixels, so the slot offset of (8, -4) puts an unturned object at (108, 296).
  uint32_t Spawn(const Request& r = {}) {
    const uint32_t request = Alloc(40);
    Poke<uint32_t>(request, player_);
    Poke<uint16_t>(request + 4, static_cast<uint16_t>(r.pattern));
    Poke<uint16_t>(request + 6, r.heading);
    Poke<int16_t>(request + 8, r.sub_group);
    Poke<int16_t>(request + 10, r.bends);
    Poke<int32_t>(request + 16, 100 * kPx);
    Poke<int32_t>(request + 20, 300 * kPx);
    // The wide layout has one more word: the side goes to +32 and pushes the link to +36. In the
    // other layout the link itself is at +32 and the side comes from the owner's record, so
    // writing the wrong form would make the routine take a side for an address.
    if (named_side_) {
      Poke<uint32_t>(request + 32, r.named_side);
      Poke<uint32_t>(request + 36, link_);
    } else {
      Poke<uint32_t>(request + 32, link_);
    }
    return Call<uint32_t>(sym::SpawnStageObjectsC, request);
  }
  ShotGroup Group(uint32_t g = kGroup) { return ShotGroupOf(Guest(), shape_, g); }
  // The shared group type uses other names for these two words: for this unit the cycle counter is
  // variant(0) and the variant counter is phase(). Both return references, so a test can also
  // write them.
  be<int32_t>& Cycle(uint32_t g = kGroup) { return Group(g).variant(0); }
  be<int32_t>& VariantCounter(uint32_t g = kGroup) { return Group(g).phase(); }
  // The first entry a spawn after the reset takes.
  gp<ShotSlot> Slot() { return Group().slot(1); }
  // One call runs one frame for the objects of the unit, including the start of new entries and
  // the freeing of finished ones.
  void Walk() { Call(sym::StepStageUnitC); }
  uint32_t Flagged() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
  // The damage is the second word of the report, and the hit routine subtracts it from the entry's
  // hit points.
  uint32_t Report(uint32_t damage) { return Words({0, damage, 0, 0}); }
  // This overload hides the inherited Box, so the base version that returns the box address has to
  // be called with its class name, here and in the tests.
  int32_t Box(gp<ShotSlot> slot, uint32_t offset) { return Peek<int32_t>(ShotUnitTest::Box(slot) + offset); }
  // The shape's params: extents at +32..+44, value +48, position +60,
  // parameter word +40 at +64.
  void ExpectBox(gp<ShotSlot> slot, int32_t ex, int32_t ey, uint32_t value, uint32_t position, uint32_t word) {
    // Each extent is stored twice, x at +32 and +36 and y at +40 and +44. The position word is an
    // address inside the entry, not a coordinate, so a box changes what it follows when that
    // address changes.
    EXPECT_EQ(Box(slot, 32), ex);
    EXPECT_EQ(Box(slot, 36), ex);
    EXPECT_EQ(Box(slot, 40), ey);
    EXPECT_EQ(Box(slot, 44), ey);
    EXPECT_EQ(static_cast<uint32_t>(Box(slot, 48)), value);
    EXPECT_EQ(static_cast<uint32_t>(Box(slot, 60)), position);
    EXPECT_EQ(static_cast<uint32_t>(Box(slot, 64)), word);
  }

  // Has to stay declared before shape_. Members are initialized in declaration order, and the
  // initializer of shape_ reads this flag.
  const bool named_side_;
  const ShotUnitShape& shape_;
  uint32_t link_ = 0;
};

// ---- Spawn ------------------------------------------------------------------

struct ContactCase {
  const char* name;
  int16_t bends;
  // An entry carries two contact values, one used while its box sits on the anchor and one for the
  // flight after that. They are expected in launch_damage and damage.
  uint32_t anchored, flight;  // contact values
};
class StageUnitCSpawnTest : public StageUnitCTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(StageUnitCSpawnTest, ASpawnFillsTheFirstEntryOfItsSidesSubGroupFromThePattern) {
  const ContactCase& row = GetParam();
  EXPECT_EQ(Spawn({.bends = row.bends}), 1u);
  const gp<ShotSlot> slot = Slot();
  EXPECT_EQ(slot->state, kShotNew);
  EXPECT_EQ(slot->player, 1u);
  EXPECT_EQ(slot->player_record.get(), player_);
  EXPECT_EQ(slot->member, 0u);
  EXPECT_EQ(slot->level, kPattern);
  EXPECT_EQ(slot->frame, 1);      // the cycle counter after its first step
  EXPECT_EQ(slot->spread, 0x41);  // variant word 1's low byte
  EXPECT_EQ(slot->countdown, 3);
  EXPECT_EQ(slot->reload, 3);
  EXPECT_EQ(slot->sprite_set.get(), 1);
  EXPECT_EQ(slot->sprite_set_b.get(), 0x77);
  EXPECT_EQ(slot->option_link.get(), link_);
  // The request's 100 pixels plus the slot offset of 8, and below it 300 - 4 = 296.
  EXPECT_EQ(slot->x.get(), 108 * kPx);
  EXPECT_EQ(slot->y.get(), 296 * kPx);
  EXPECT_EQ(slot->heading.get(), 0);
  EXPECT_EQ(slot->speed.get(), kSpeed);
  EXPECT_EQ(slot->speed_term.get(), 0);
  EXPECT_EQ(slot->bends.get(), row.bends);
  EXPECT_EQ(slot->launch_damage.get(), static_cast<int32_t>(row.anchored));
  EXPECT_EQ(slot->damage.get(), static_cast<int32_t>(row.flight));
  EXPECT_EQ(slot->hit_points.get(), static_cast<int32_t>(kHitPoints));
  // A full circle is 512 steps, so adding 128 to the heading turns the sine into the cosine. At
  // heading 0 the whole speed goes into y. The spawn uses the bare speed of 12; the flight adds
  // its own term later.
  EXPECT_EQ(slot->vy.get(), kSpeed * SineAt(128));
  EXPECT_EQ(slot->vx.get(), 0);
  EXPECT_EQ(slot->mark.get(), 0u);
  ExpectAttachedBody(slot, sym::HitStageObjectC, sym::StartStageObjectC, 5);
  EXPECT_EQ(Group().live(0).get(), 1);
  EXPECT_EQ(Group().in_use().get(), 1);
  EXPECT_EQ(Cycle().get(), 1);
  EXPECT_EQ(VariantCounter().get(), 1);
  EXPECT_EQ(Group().next_slot().get(), 1);
  // The expected group is 4 * side + sub-group = 4 * 1 + 2 = 6. Checking the other seven catches a
  // wrong index that would still fill some entry.
  for (uint32_t g = 0; g < 8; ++g) {
    if (g != kGroup) {
      EXPECT_EQ(Group(g).in_use().get(), 0) << g;
    }
  }
  EXPECT_TRUE(Sounds().empty());
}

// With a value of 20, a straight object gets 4 * 20 = 80 on the anchor and 3 * 20 / 2 = 30 in
// flight, while a bending one keeps 20 for both.
INSTANTIATE_TEST_SUITE_P(ContactValues, StageUnitCSpawnTest,
                         ::testing::Values(ContactCase{"Straight", 0, 4 * kValue, 3 * kValue / 2},
                                           ContactCase{"Bending", 1, kValue, kValue},
                                           ContactCase{"BendingFlagNegative", -1, kValue, kValue}),
                         RowName<ContactCase>);

TEST_F(StageUnitCTest, TheSpawnTurnsTheSlotOffsetByTheRequestsHeading) {
  // A quarter turn: the offset (8, -4) turns to (4, 8) in the guest's
  // fixed-point steps, the displacement to the turned heading.
  Spawn({.heading = 128 | 0x200});
  const gp<ShotSlot> slot = Slot();
  const int32_t cosine = 16 * SineAt(384 + 128), sine = 16 * SineAt(384);
  // Headings are kept to nine bits: 128 | 0x200 is 640, and 640 & 511 is 128.
  EXPECT_EQ(slot->heading.get(), 128);
  // The two products are added before the single division by 256, so rounding happens once.
  // Dividing each product on its own could give a result one step off.
  EXPECT_EQ(slot->x.get(), 100 * kPx + (cosine * 8 * 256 - sine * -4 * 256) / 256);
  EXPECT_EQ(slot->y.get(), 300 * kPx + (sine * 8 * 256 + cosine * -4 * 256) / 256);
  EXPECT_EQ(slot->vx.get(), kSpeed * SineAt(128));
  EXPECT_EQ(slot->vy.get(), kSpeed * SineAt(256));
}

TEST_F(StageUnitCTest, TheCopyWordOfANewEntryReachesItsBoxWhoseTagIsCleared) {
  GiveBodiesCopyWord(0x66, 9);
  Spawn();
  EXPECT_EQ(Box(Slot(), 64), 0x66);
  EXPECT_EQ(Box(Slot(), 28), 0);
}

TEST_F(StageUnitCTest, TheCountersAdvanceOnEverySpawnAndWrapWhileAFullGroupPlacesNothing) {
  // With the sixteen entries of the group occupied, the search runs its full length and ends where
  // it began. The counters still advance, because they step once per spawn whether or not an
  // object is placed.
  for (uint32_t i = 0; i < 16; ++i) Group().slot(i)->state = kShotFlying;
  const int32_t cursor = Group().next_slot();
  Spawn();
  EXPECT_TRUE(body_requests.empty());
  EXPECT_EQ(Group().next_slot().get(), cursor);  // sixteen steps around the group
  EXPECT_EQ(Cycle().get(), 1);
  EXPECT_EQ(VariantCounter().get(), 1);
  for (int k = 0; k < 3; ++k) Spawn();
  // The first spawn left both counters at 1. Three more bring the cycle counter to 4, which wraps
  // to 0, and the variant counter to 4. Ten further spawns take the variant counter to 14, which
  // wraps to 0, and the cycle counter to 10 modulo 4 = 2.
  EXPECT_EQ(Cycle().get(), 0);  // 0..3
  EXPECT_EQ(VariantCounter().get(), 4);
  for (int k = 0; k < 10; ++k) Spawn();
  EXPECT_EQ(VariantCounter().get(), 0);  // 0..13
  EXPECT_EQ(Cycle().get(), 2);
  EXPECT_EQ(Group().in_use().get(), 0);
}

TEST_F(StageUnitCTest, TheSearchStepsOverOccupiedEntriesFromTheCursor) {
  // The cursor is advanced before an entry is examined. From 14 the search looks at 15, wraps to 0
  // and takes 1; entry 0 counts as occupied although its object is already spent. The cursor stays
  // on the entry taken, which is also why the first spawn after a reset uses entry 1.
  Group().next_slot() = 14;
  Group().slot(15)->state = kShotFlying;
  Group().slot(0)->state = kShotSpent;
  Spawn();
  EXPECT_EQ(Group().slot(1)->state, kShotNew);
  EXPECT_EQ(Group().next_slot().get(), 1);
}

class StageUnitCCapTest : public StageUnitCTest, public ::testing::WithParamInterface<ShotLimitCase> {};

TEST_P(StageUnitCCapTest, AnEntryIsTakenBelowTheSlotsCapEightWithTwoPlayers) {
  const ShotLimitCase& row = GetParam();
  GameBlock(game_).player_choice_mode() = row.players;
  SetPattern(kPattern, 1, row.limit);
  Group().live(0) = row.live;
  Spawn();
  EXPECT_EQ(Slot()->state, row.placed ? kShotNew : kShotFree);
  EXPECT_EQ(body_requests.size(), row.placed ? 1u : 0u);
  // The cycle counter advances even where the cap refuses the object, so a refused spawn still
  // changes what the next one gets.
  EXPECT_EQ(Cycle().get(), 1);
}

INSTANTIATE_TEST_SUITE_P(Caps, StageUnitCCapTest, ::testing::ValuesIn(CapOfEightRows()), RowName<ShotLimitCase>);

TEST_F(StageUnitCTest, APatternOfMoreSlotsPlacesItsFirstSlotOnly) {
  // A slot count of 3 still gives one object, and the counters step once for the whole spawn, not
  // once per slot. Entry 2, the next one the search would reach, stays free.
  SetPattern(kPattern, 3, 6);
  Spawn();
  EXPECT_EQ(body_requests.size(), 1u);
  EXPECT_EQ(Group().live(0).get(), 1);
  EXPECT_EQ(Group().in_use().get(), 1);
  EXPECT_EQ(Group().slot(2)->state, kShotFree);
  EXPECT_EQ(Cycle().get(), 1);
  EXPECT_EQ(VariantCounter().get(), 1);
}

TEST_F(StageUnitCTest, AnObjectWithoutACollisionEntryGivesItsEntryBack) {
  // The entry is claimed before the collision entry is requested, so a failed request has to undo
  // the state, the live count and the in-use count. A leftover count would use up the cap for
  // good. The cycle counter keeps its step.
  no_bodies = true;
  Spawn();
  EXPECT_EQ(Slot()->state, kShotFree);
  EXPECT_EQ(Group().live(0).get(), 0);
  EXPECT_EQ(Group().in_use().get(), 0);
  EXPECT_EQ(Cycle().get(), 1);
  Walk();
  EXPECT_TRUE(sprites.empty());
  no_bodies = false;
  Spawn();
  EXPECT_EQ(Group().in_use().get(), 1);
}

struct OutsideCase {
  const char* name;
  uint8_t side;
  int16_t sub_group;
};
class StageUnitCOutsideTest : public StageUnitCTest, public ::testing::WithParamInterface<OutsideCase> {};

// The group index is 4 * side + sub-group and has to lie in 0..7. The rows give 4 + 4 = 8, 0 - 1 =
// -1 and, with the side byte 0xFF read as signed, -4 + 3 = -1. The routine still returns 1 for
// them.
TEST_P(StageUnitCOutsideTest, AGroupPastTheTablePlacesNothingAndTouchesNoGroup) {
  const OutsideCase& row = GetParam();
  Poke<uint8_t>(player_ + 1, row.side);
  std::vector<uint32_t> before;
  const uint32_t table = Addr(sym::StageUnitCTable);
  // Eight groups of 2644 bytes, plus 16 bytes behind them, so that a write just past the last
  // group is noticed as well.
  for (uint32_t i = 0; i < 8 * 2644 + 16; i += 4) before.push_back(Peek<uint32_t>(table + i));
  EXPECT_EQ(Spawn({.sub_group = row.sub_group}), 1u);
  EXPECT_TRUE(body_requests.empty());
  for (uint32_t i = 0; i < before.size(); ++i) ASSERT_EQ(Peek<uint32_t>(table + 4 * i), before[i]) << 4 * i;
}

INSTANTIATE_TEST_SUITE_P(Outside, StageUnitCOutsideTest,
                         ::testing::Values(OutsideCase{"SubGroupPastSideOne", 1, 4},
                                           OutsideCase{"NegativeSubGroupOfSideZero", 0, -1},
                                           OutsideCase{"SideByteNegative", 0xFF, 3}),
                         RowName<OutsideCase>);

// The common build's spawn: the group of the side the request names, the
// collision list of the owner's side, that side also in the longer shape's
// last word, groups of 24 and the slots' own caps with two players.
class StageUnitCCommonTest : public StageUnitCTest {
 protected:
  // The owner's side is set to 0 while requests name side 1. With the two different, a test can
  // tell which of them a result was taken from.
  StageUnitCCommonTest() : StageUnitCTest(kSelaNormalBuild) { Poke<uint8_t>(player_ + 1, 0); }
};

TEST_F(StageUnitCCommonTest, TheSpawnTakesItsGroupFromTheRequestsSideAndItsListFromTheOwners) {
  EXPECT_EQ(Spawn(), 1u);
  const gp<ShotSlot> slot = Slot();
  EXPECT_EQ(slot->state, kShotNew);
  EXPECT_EQ(slot->player, 1u);
  EXPECT_EQ(slot->player_record.get(), player_);
  EXPECT_EQ(slot->option_link.get(), link_);
  ASSERT_EQ(body_requests.size(), 1u);
  // The list follows the owner: side 0 gives list 4 here, where an owner of side 1 gives list 5 in
  // the other build's spawn test. The group and the player field follow the request.
  EXPECT_EQ(body_requests[0].list, 4u);
  EXPECT_EQ(Peek<uint32_t>(ShotUnitTest::Box(slot) + 100), 1u);
  // These read the counters at their raw offsets, so the test also pins the layout of the wide
  // group and does not depend on the accessors of the shape.
  EXPECT_EQ(Peek<int32_t>(Group().address() + 3952), 1);  // live count
  EXPECT_EQ(Peek<int32_t>(Group().address() + 3944), 1);  // cycle counter
  EXPECT_EQ(Peek<int32_t>(Group().address() + 3948), 1);  // variant counter
  EXPECT_EQ(Group().next_slot().get(), 1);
}

TEST_F(StageUnitCCommonTest, TheSearchExaminesTwentyFourEntries) {
  // Entries 0 to 22 are occupied and the search starts at 1, so it has to go on to 23. A search
  // limited to sixteen entries would give up before that.
  for (uint32_t i = 0; i < 23; ++i) Group().slot(i)->state = kShotFlying;
  Spawn();
  EXPECT_EQ(Group().slot(23)->state, kShotNew);
  EXPECT_EQ(Group().next_slot().get(), 23);
}

TEST_F(StageUnitCCommonTest, TwoPlayersLeaveTheSlotsCapAsItStands) {
  GameBlock(game_).player_choice_mode() = 2;
  SetPattern(kPattern, 1, 12);
  // Eleven live objects are over the limit of eight that applies with two players in the other
  // build, but under this slot's cap of 12. At 12 the spawn is refused, and entry 2, which the
  // search would have taken, stays free.
  Group().live(0) = 11;
  Spawn();
  EXPECT_EQ(Slot()->state, kShotNew);
  Group().live(0) = 12;
  Spawn();
  EXPECT_EQ(Group().slot(2)->state, kShotFree);
}

TEST_F(StageUnitCCommonTest, ASidePastTheTablePlacesNothing) {
  // Side 2 leads to group 4 * 2 + 2 = 10 and side -1 to group -2, both outside 0..7.
  Spawn({.named_side = 2});
  Spawn({.named_side = 0xFFFFFFFF});
  EXPECT_TRUE(body_requests.empty());
}

// ---- Flight -------------------------------------------------------------------

TEST_F(StageUnitCTest, AStraightObjectFollowsItsAnchorTwoFramesThenFliesAtItsBaseSpeedPlus96) {
  Spawn();
  const gp<ShotSlot> slot = Slot();
  // The side step is indexed by player and added to x each frame: 108 becomes 113, 118 and then
  // 123 pixels.
  SetWord(sym::SideStepX, static_cast<uint32_t>(5 * kPx), 1);
  const int32_t step = (kSpeed + 96) * SineAt(128);

  // Frame 1: the start and the first flight frame; the box is on the anchor.
  Walk();
  EXPECT_EQ(Peek<uint32_t>(slot->body + 8), 1u);
  // While anchored, the box is 16 by 16, carries the value 80 and points at the anchor position
  // copied into the entry (+32). In frame 2 the address changes to the object's own position (+8),
  // and the size and value change with it.
  ExpectBox(slot, 16, 16, 4 * kValue, slot.address() + 32, 1);
  EXPECT_EQ(slot->state, kShotFlying);
  EXPECT_EQ(slot->routine.get(), Addr(sym::FlyStageObjectC));
  EXPECT_EQ(slot->launch_countdown, 1);
  EXPECT_EQ(slot->flash_x.get(), kAnchorX);
  EXPECT_EQ(slot->flash_y.get(), kAnchorY);
  EXPECT_EQ(slot->speed_term.get(), 96);
  EXPECT_EQ(slot->vy.get(), step);
  EXPECT_EQ(slot->y.get(), 296 * kPx + step);
  EXPECT_EQ(slot->x.get(), 113 * kPx);  // drifts from the first frame on
  EXPECT_TRUE(CallsOf(sym::AngleStep).empty());

  // Frame 2: the anchor moved; the box follows it once more, then moves
  // onto the object with the pattern's size and the flight's value.
  SetAnchor(kAnchorX + kPx, kAnchorY);
  Walk();
  EXPECT_EQ(slot->launch_countdown, 0);
  EXPECT_EQ(slot->flash_x.get(), kAnchorX + kPx);
  ExpectBox(slot, kExtentX, kExtentY, 3 * kValue / 2, slot.address() + 8, 0);

  // Frame 3: the anchor no longer counts; the step stays.
  SetAnchor(0, 0);
  Walk();
  EXPECT_EQ(slot->flash_x.get(), kAnchorX + kPx);
  EXPECT_EQ(slot->y.get(), 296 * kPx + 3 * step);
  EXPECT_EQ(slot->x.get(), 123 * kPx);
  EXPECT_EQ(slot->speed_term.get(), 96);
}

TEST_F(StageUnitCTest, ABendingObjectTurnsTowardItsOwnersLineSpeedsUpAndEasesToTheAnchor) {
  Spawn({.bends = 1});
  const gp<ShotSlot> slot = Slot();
  Walk();  // start and first frame
  const auto aims = CallsOf(sym::AngleStep);
  ASSERT_EQ(aims.size(), 1u);
  EXPECT_EQ(aims[0].r[0], static_cast<uint32_t>(120 * kPx));
  // The aim point has the owner's x but a fixed y of 480 pixels, well below the field's bottom
  // limit of 344, so the object does not home in on the owner's actual height.
  EXPECT_EQ(aims[0].r[1], static_cast<uint32_t>(480 * kPx));
  EXPECT_EQ(aims[0].r[2], static_cast<uint32_t>(108 * kPx));
  EXPECT_EQ(aims[0].r[3], static_cast<uint32_t>(296 * kPx));
  const auto turns = CallsOf(sym::TurnAngleToward);
  ASSERT_EQ(turns.size(), 1u);
  EXPECT_EQ(turns[0].r[0], kTarget);
  EXPECT_EQ(turns[0].r[1], 0u);
  EXPECT_EQ(turns[0].r[2], 12u);
  EXPECT_EQ(slot->heading.get(), 12);
  EXPECT_EQ(slot->speed_term.get(), 6);
  // The grown term 6, the slot's speed 12 and a fixed 32 make 50. The y displacement then loses 2
  // pixels per frame.
  const int32_t speed = 6 + kSpeed + 32;
  EXPECT_EQ(slot->vx.get(), speed * SineAt(12));
  EXPECT_EQ(slot->vy.get(), speed * SineAt(140) - 2 * kPx);
  // A sixteenth of the way toward the anchor's x, then the move.
  const int32_t eased = 108 * kPx + (kAnchorX - 108 * kPx) / 16;
  EXPECT_EQ(slot->x.get(), eased + slot->vx.get());
  EXPECT_EQ(slot->y.get(), 296 * kPx + slot->vy.get());

  // The speed term grows by 6 a frame until it passes 160: its last value
  // is 162.
  for (int frame = 2; frame <= 30; ++frame) {
    // The position is put back each frame because the object would otherwise leave the field and
    // be freed before the term stops growing. At frame 26 the term is 156 and still grows; at
    // frame 27 it is 162, past 160, and stays there.
    slot->x = 100 * kPx;
    slot->y = 100 * kPx;
    Walk();
    EXPECT_EQ(slot->speed_term.get(), frame <= 27 ? 6 * frame : 162) << frame;
  }
}

struct FieldCase {
  const char* name;
  int32_t x, y;  // after the move
  bool kept;
};
class StageUnitCFieldTest : public StageUnitCTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(StageUnitCFieldTest, AnObjectEndsTheFrameItLeavesTheField) {
  const FieldCase& row = GetParam();
  const gp<ShotSlot> slot = FlyingShot(Group().slot(0), kPattern, 0);
  slot->option_link = link_;
  slot->speed_term = 97;  // flies on its displacement
  slot->vx = 0;
  slot->vy = 0;
  slot->x = row.x;
  slot->y = row.y;
  // The routine returns 1 while the object lives and 0 when it is finished, which tells the walk
  // to free the entry. An object that leaves is not drawn in that frame.
  EXPECT_EQ(Call<uint32_t>(sym::FlyStageObjectC, slot.address()), row.kept ? 1u : 0u);
  EXPECT_EQ(sprites.empty(), !row.kept);
}

// The limits themselves count as outside: x = 264 and x = -24 pixels end the object, and one
// position unit further in keeps it. The same holds for y at 344.
INSTANTIATE_TEST_SUITE_P(Edges, StageUnitCFieldTest,
                         ::testing::Values(FieldCase{"Inside", 100 * kPx, 100 * kPx, true},
                                           FieldCase{"RightEdge", 264 * kPx, 100 * kPx, false},
                                           FieldCase{"JustLeftOfRightEdge", 264 * kPx - 1, 100 * kPx, true},
                                           FieldCase{"LeftEdge", -24 * kPx, 100 * kPx, false},
                                           FieldCase{"JustInsideLeft", -24 * kPx + 1, 100 * kPx, true},
                                           FieldCase{"Bottom", 100 * kPx, 344 * kPx, false},
                                           FieldCase{"JustAboveBottom", 100 * kPx, 344 * kPx - 1, true},
                                           FieldCase{"Top", 100 * kPx, -24 * kPx, false}),
                         RowName<FieldCase>);

struct DrawCase {
  const char* name;
  int32_t heading;
  int16_t bends;
  uint32_t body_colour, trail_mode, trail_colour, glow_mode, glow_colour;
};
class StageUnitCDrawTest : public StageUnitCTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(StageUnitCDrawTest, BodyTrailAndGlowFollowTheDirectionEntry) {
  const DrawCase& row = GetParam();
  const gp<ShotSlot> slot = FlyingShot(Group().slot(0), kPattern, row.heading);
  slot->option_link = link_;
  slot->bends = row.bends;
  // Far past its bend's growth, with the turn double leaving the heading
  // 12 on: drawn at the heading after the turn.
  slot->speed_term = 200;
  // With the countdown at 0, this frame advances the animation and reloads the countdown from
  // reload. Starting at frame 3 tests the wrap in the same step.
  slot->countdown = 0;
  slot->reload = 3;
  slot->frame = 3;
  EXPECT_EQ(Call<uint32_t>(sym::FlyStageObjectC, slot.address()), 1u);
  EXPECT_EQ(slot->frame, 0);  // the animation wraps from 3 to 0
  EXPECT_EQ(slot->countdown, 3);
  const uint32_t heading = static_cast<uint32_t>(slot->heading.get());
  // Rounds the heading to the nearest of 64 directions, 8 steps apart; the mask brings headings
  // from 508 up back to direction 0. For the bending row, 100 + 12 = 112 gives 116 >> 3 = 14, so
  // the attribute code is 14 % 3 = 2 and the frame step 14 % 5 = 4.
  const uint32_t d = ((heading + 4) >> 3) & 63;
  const uint32_t code = d % 3;
  ASSERT_EQ(sprites.size(), 3u);
  EXPECT_EQ(sprites[0].id, kFlightBase + 10 + 4 * (d % 5));
  EXPECT_EQ(sprites[0].x, slot->x.get());
  EXPECT_EQ(sprites[0].y, slot->y.get());
  EXPECT_EQ(sprites[0].layer, 150u);
  EXPECT_EQ(Header(sprites[0].command), code << 26);
  EXPECT_EQ(Peek<uint32_t>(sprites[0].command + 48), row.body_colour);
  for (size_t k : {1u, 2u}) {
    // The trail and the glow sit two frames of movement behind the object. Position and
    // displacement are read after the call, so both already include this frame's move.
    EXPECT_EQ(sprites[k].x, slot->x.get() - 2 * slot->vx.get()) << k;
    EXPECT_EQ(sprites[k].y, slot->y.get() - 2 * slot->vy.get()) << k;
    EXPECT_EQ(sprites[k].layer, 150u) << k;
  }
  EXPECT_EQ(sprites[1].id, sprites[0].id);
  EXPECT_EQ(Header(sprites[1].command), code << 26 | row.trail_mode);
  EXPECT_EQ(Peek<uint32_t>(sprites[1].command + 48), row.trail_colour);
  EXPECT_EQ(sprites[2].id, 388u);
  EXPECT_EQ(Header(sprites[2].command), code << 26 | row.glow_mode);
  EXPECT_EQ(Peek<uint32_t>(sprites[2].command + 48), row.glow_colour);
  EXPECT_EQ(Flagged(), 2u);  // the trail and the glow
}

INSTANTIATE_TEST_SUITE_P(
    Looks, StageUnitCDrawTest,
    ::testing::Values(DrawCase{"StraightDown", 0, 0, 0, 0x02234000, 0x00008060, 0x02212000, 0x00007050},
                      DrawCase{"StraightAttributeTwo", 60, 0, 0, 0x02234000, 0x00008060, 0x02212000, 0x00007050},
                      DrawCase{"Bending", 100, 1, 0x00FFFF80, 0x02238000, 0x00008080, 0x02216000, 0x00002080}),
    RowName<DrawCase>);

TEST_F(StageUnitCTest, DrawsThatMakeNoCommandAreSkipped) {
  // A draw that returns 0 has no command to write mode or colour into. The flight has to skip
  // those writes and the flagged count, yet still report the object as alive.
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  const gp<ShotSlot> slot = FlyingShot(Group().slot(0), kPattern, 0);
  slot->option_link = link_;
  slot->bends = 1;
  EXPECT_EQ(Call<uint32_t>(sym::FlyStageObjectC, slot.address()), 1u);
  EXPECT_EQ(Flagged(), 0u);
}

// ---- Hits and break-up ------------------------------------------------------

TEST_F(StageUnitCTest, HitsScoreForEachAcceptedHitAndTheLastOneBreaksTheObject) {
  Spawn();
  const gp<ShotSlot> slot = Slot();
  // Not yet flying: nothing is taken.
  const uint32_t early = Report(5);
  // The entry is still new until the walk starts it, so the report leaves its points alone and
  // awards no score.
  EXPECT_EQ(Call<uint32_t>(sym::HitStageObjectC, early, 0u, slot.address()), 1u);
  EXPECT_TRUE(CallsOf(sym::AwardHitScore).empty());
  EXPECT_EQ(slot->hit_points.get(), static_cast<int32_t>(kHitPoints));

  Walk();
  const uint32_t hit = Report(2);
  EXPECT_EQ(Call<uint32_t>(sym::HitStageObjectC, hit, 0u, slot.address()), 1u);
  // From 3 points, a hit of 2 leaves 1 and the next leaves -1. The object breaks when the points
  // run out, and the value is not clamped at zero.
  EXPECT_EQ(slot->hit_points.get(), 1);
  EXPECT_EQ(slot->routine.get(), Addr(sym::FlyStageObjectC));
  // Set by hand so that the breaking hit can be seen to clear it.
  Poke<uint32_t>(ShotUnitTest::Box(slot) + 8, 1);
  EXPECT_EQ(Call<uint32_t>(sym::HitStageObjectC, hit, 0u, slot.address()), 1u);
  EXPECT_EQ(slot->hit_points.get(), -1);
  EXPECT_EQ(Box(slot, 8), 0);
  EXPECT_EQ(slot->routine.get(), Addr(sym::BreakStageObjectC));
  // Cleared so that the break-up routine runs its one-time setup on its first call.
  EXPECT_EQ(slot->started, 0);
  const auto awards = CallsOf(sym::AwardHitScore);
  ASSERT_EQ(awards.size(), 2u);
  for (const auto& award : awards) {
    EXPECT_EQ(award.r[0], hit);
    EXPECT_EQ(award.r[1], player_);
    EXPECT_EQ(award.r[2], kPattern);
  }
}

struct BreakCase {
  const char* name;
  int16_t bends;
  int8_t anchored;  // the anchor countdown as the object breaks
  uint32_t pattern;
  int32_t speed;    // after the first frame, from kSpeed
  int32_t heading;  // from 40
  uint32_t glow;
  uint32_t body_colour;
  int frames;  // frames until the break-up ends
};
class StageUnitCBreakTest : public StageUnitCTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(StageUnitCBreakTest, TheBreakUpSparksSoundsAndRunsItsEightSteps) {
  const BreakCase& row = GetParam();
  SetPattern(row.pattern, 1, 6);
  // The seed is fixed before the spawn, and the test later copies its current value to replay the
  // draws of the break-up.
  SetWord(sym::RandomSeed, kSeed);
  Spawn({.pattern = row.pattern, .bends = row.bends});
  const gp<ShotSlot> slot = Slot();
  Walk();
  slot->heading = 40;
  // Set directly after the walk, because the break-up looks at this countdown: a straight object
  // that has left its anchor turns back, while one still anchored keeps its heading.
  slot->launch_countdown = row.anchored;
  slot->x = 100 * kPx;
  slot->y = 200 * kPx;
  Call<uint32_t>(sym::HitStageObjectC, Report(10), 0u, slot.address());
  ASSERT_EQ(slot->routine.get(), Addr(sym::BreakStageObjectC));
  sprites.clear();
  // The flight frame has already added to this tally, so the break-up is measured against it.
  const uint32_t flagged = Flagged();

  uint32_t seed = WordAt(sym::RandomSeed);
  EXPECT_EQ(Call<uint32_t>(sym::BreakStageObjectC, slot.address()), 1u);
  EXPECT_EQ(slot->state, kShotSpent);
  EXPECT_EQ(slot->started, 1);
  EXPECT_EQ(slot->speed.get(), row.speed);
  EXPECT_EQ(slot->heading.get(), row.heading);
  // NextDraw advances the local seed, so the draws have to be repeated in the routine's order. The
  // first gives r in 0..9 and a spread of 2 * r - 8, from -8 to 10 steps around the heading. Just
  // the displacement uses the spread; the stored heading stays exact.
  const uint32_t r = NextDraw(seed) % 10;
  const uint32_t a = static_cast<uint32_t>(row.heading + 2 * static_cast<int32_t>(r) - 8) & 511;
  EXPECT_EQ(slot->vx.get(), row.speed * SineAt(a));
  EXPECT_EQ(slot->vy.get(), row.speed * SineAt(a + 128));

  const auto sparks = CallsOf(sym::SpawnParticle);
  ASSERT_EQ(sparks.size(), 3u);
  for (const auto& spark : sparks) {
    EXPECT_EQ(spark.r[0], 1u);
    EXPECT_EQ(spark.r[1], 153u);
    EXPECT_EQ(spark.r[2], static_cast<uint32_t>(row.heading));
    EXPECT_EQ(spark.r[3], 64u);
  }
  // The block holds the third spark's place and its parameters.
  uint32_t s1 = 0, s2 = 0;
  for (int k = 0; k < 3; ++k) {
    // Two draws per spark, x before y. With the one for the angle that makes seven, and the seed
    // comparison below fails if the routine draws more or fewer.
    s1 = NextDraw(seed);
    s2 = NextDraw(seed);
  }
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  // The three sparks share this block, each overwriting the one before. The x scatter is -12 to 12
  // pixels, the y scatter 0 to 8 pixels.
  const CreationWords& block = *gp<CreationWords>(Addr(sym::EffectSpawnBlock));
  EXPECT_EQ(block.x.get(), 100 * kPx + (static_cast<int32_t>(s1 % 25) - 12) * kPx);
  EXPECT_EQ(block.y.get(), 200 * kPx + static_cast<int32_t>(s2 % 9) * kPx);
  EXPECT_EQ(block.value.get(), static_cast<uint32_t>(row.heading));
  EXPECT_EQ(block.number.get(), 153u);
  EXPECT_EQ(block.kind.get(), 1u);
  EXPECT_EQ(block.extra.get(), 64u);

  ExpectOneSound(4, 85, 22, 17);
  EXPECT_EQ(WordAt(sym::SoundRepeatGuardA), 3u);

  // Every frame: the move, the breaking sprite at its step and the glow.
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[0].id, kBreakBase + 10);
  EXPECT_EQ(sprites[0].x, 100 * kPx + slot->vx.get());
  EXPECT_EQ(sprites[0].y, 200 * kPx + slot->vy.get());
  EXPECT_EQ(sprites[0].layer, 152u);
  EXPECT_EQ(Header(sprites[0].command), 0u);
  EXPECT_EQ(Peek<uint32_t>(sprites[0].command + 48), row.body_colour);
  EXPECT_EQ(sprites[1].id, row.glow);
  EXPECT_EQ(sprites[1].x, sprites[0].x);
  EXPECT_EQ(Header(sprites[1].command), 0x02218000u);
  EXPECT_EQ(Flagged(), flagged + 1);

  // Starts at 1 for the call already made above. The loop counts calls that return non-zero, so
  // the final call that returns 0 is added as frames + 1. The bound of 40 stops the test if the
  // break-up does not end.
  int frames = 1;
  while (Call<uint32_t>(sym::BreakStageObjectC, slot.address()) != 0 && frames < 40) ++frames;
  EXPECT_EQ(frames + 1, row.frames);
  EXPECT_EQ(sprites.back().id, row.glow);
  // The last call still draws before it reports the end, so the final pair of sprites shows step
  // 7, the last of the eight.
  EXPECT_EQ(sprites[sprites.size() - 2].id, kBreakBase + 10 + 7);
  // Sparks and sound come once.
  EXPECT_EQ(CallsOf(sym::SpawnParticle).size(), 3u);
  EXPECT_EQ(Sounds().size(), 1u);
}

// A straight object doubles its speed to 24 and holds each of the eight steps for two frames, 16
// in all; a bending one halves it to 6 and takes one frame per step. Turning back is half a
// circle: (40 - 256) & 511 = 296. The glow depends on the pattern and the anchor for straight
// objects, but is the same in both bending rows.
INSTANTIATE_TEST_SUITE_P(
    Paths, StageUnitCBreakTest,
    ::testing::Values(BreakCase{"StraightTurnsBack", 0, 0, kPattern, 2 * kSpeed, (40 - 256) & 511, 398, 0, 16},
                      BreakCase{"StraightStillAnchored", 0, 1, kPattern, 2 * kSpeed, 40, 403, 0, 16},
                      BreakCase{"StraightHighPattern", 0, 0, 4, 2 * kSpeed, (40 - 256) & 511, 408, 0, 16},
                      BreakCase{"StraightHighPatternAnchored", 0, 1, 5, 2 * kSpeed, 40, 413, 0, 16},
                      BreakCase{"Bending", 1, 0, kPattern, kSpeed / 2, 40, 403, 0x001080FF, 8},
                      BreakCase{"BendingAnchored", 1, 1, kPattern, kSpeed / 2, 40, 403, 0x001080FF, 8}),
    RowName<BreakCase>);

TEST_F(StageUnitCTest, ASetSoundGateKeepsTheBreakUpQuiet) {
  Spawn();
  const gp<ShotSlot> slot = Slot();
  Walk();
  // Any earlier sound leaves this guard non-zero. The break-up then plays nothing and leaves the
  // guard as it is, but the sparks still come.
  SetWord(sym::SoundRepeatGuardA, 1);
  Call<uint32_t>(sym::HitStageObjectC, Report(10), 0u, slot.address());
  Call<uint32_t>(sym::BreakStageObjectC, slot.address());
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(WordAt(sym::SoundRepeatGuardA), 1u);
  EXPECT_EQ(CallsOf(sym::SpawnParticle).size(), 3u);
}

// ---- Walk ----------------------------------------------------------------------

struct RemovalCase {
  const char* name;
  uint32_t queued;  // entries already in the removal queue
  bool queues;
};
class StageUnitCRemovalTest : public StageUnitCTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(StageUnitCRemovalTest, AnObjectLeavingTheFieldIsFreedAndItsEntryTakenOutOfCollision) {
  const RemovalCase& row = GetParam();
  Spawn();
  const gp<ShotSlot> slot = Slot();
  Walk();
  SetWord(sym::HitRemovalCount, row.queued);
  // Below the bottom limit of 344 pixels, so the next flight frame returns 0 and the walk frees
  // the entry.
  slot->y = 400 * kPx;
  Walk();
  EXPECT_EQ(slot->state, kShotFree);
  EXPECT_EQ(Group().live(0).get(), 0);
  EXPECT_EQ(Group().in_use().get(), 0);
  // Either way the entry takes no more hits.
  EXPECT_EQ(Peek<uint32_t>(slot->body + 8), 0u);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), row.queued + (row.queues ? 1 : 0));
  if (row.queues) {
    EXPECT_EQ(WordAt(sym::HitRemovalQueue, row.queued), slot->body.get());
  }
}

// The queue holds 3000 entries. A count of 2999 still has the last place free; at 3000 nothing is
// written and the count stays, so the entry is only switched off.
INSTANTIATE_TEST_SUITE_P(Queue, StageUnitCRemovalTest,
                         ::testing::Values(RemovalCase{"Empty", 0, true}, RemovalCase{"OneShort", 2999, true},
                                           RemovalCase{"Full", 3000, false}),
                         RowName<RemovalCase>);

TEST_F(StageUnitCTest, ABrokenObjectIsFreedAfterItsLastStep) {
  Spawn({.bends = 1});
  const gp<ShotSlot> slot = Slot();
  Walk();
  Call<uint32_t>(sym::HitStageObjectC, Report(10), 0u, slot.address());
  // The break-up of a bending object lasts eight calls. Seven of them leave the entry spent, and
  // the eighth returns 0, on which the walk frees it.
  for (int frame = 1; frame < 8; ++frame) {
    Walk();
    ASSERT_EQ(slot->state, kShotSpent) << frame;
  }
  Walk();
  EXPECT_EQ(slot->state, kShotFree);
  EXPECT_EQ(Group().in_use().get(), 0);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 1u);
}

// ---- Libraries ---------------------------------------------------------------

class StageUnitCBuildTest : public StageUnitCTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam can be called in a base initializer because it is static and GoogleTest sets the
  // parameter before it constructs the fixture.
  StageUnitCBuildTest() : StageUnitCTest(*GetParam()) {}
  StageUnitCVersion Version() const { return GetParam()->stage_unit_c; }
};

TEST_P(StageUnitCBuildTest, EachLibraryRegistersTheRoutinesItHas) {
  const std::string library = GetParam()->library;
  const bool third = library.find("ambrel") != std::string::npos;
  EXPECT_NE(ThisImage().RoutineOf(sym::StepStageUnitC), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::StartStageObjectC), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::HitStageObjectC), nullptr);
  // The spawn routine is expected exactly in the libraries whose name does not match the string
  // above, and its absence in the others is checked too.
  EXPECT_EQ(ThisImage().RoutineOf(sym::SpawnStageObjectsC) != nullptr, !third);
  EXPECT_NE(ThisImage().RoutineOf(sym::FlyStageObjectC), nullptr);
  // The fourth character's break-up is its own burst effect.
  EXPECT_NE(ThisImage().RoutineOf(sym::BreakStageObjectC), nullptr);
}

TEST_P(StageUnitCBuildTest, TheWalkCoversTheLibrarysGroups) {
  const bool wide = Version() == StageUnitCVersion::kWideGroups;
  const ShotUnitShape& shape = wide ? kWideStageUnitCShape : kStageUnitCShape;
  // The probe returns 0, which marks the object as finished. One recorded call shows that the walk
  // reached the very last entry, number 15 or 23 of group 7, and called it once.
  const uint32_t probe = NewRoutine([](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  // The last entry of the last group finishes in its first frame.
  const ShotGroup group = ShotGroupOf(Guest(), shape, 7);
  const gp<ShotSlot> slot = group.slot(shape.slots - 1);
  slot->state = kShotFlying;
  slot->routine = probe;
  group.live(0) = 1;
  group.in_use() = 1;
  Walk();
  EXPECT_EQ(CallsTo(probe), 1u);
  EXPECT_EQ(slot->state, kShotFree);
  EXPECT_EQ(group.in_use().get(), 0);
  EXPECT_EQ(Peek<int32_t>(group.address() + (wide ? 3952 : 2640)), 0);
}

TEST_P(StageUnitCBuildTest, TheStageResetClearsTheLibrarysWholeTableAndNoMore) {
  // Eight groups of 3956 bytes in the wide layout and of 2644 in the other.
  const uint32_t size = Version() == StageUnitCVersion::kWideGroups ? 31648 : 21152;
  for (CodeSymbol s : LeadingResets()) RegisterRoutine(ThisImage(), s);
  for (CodeSymbol s : {sym::ResetStageUnitB, sym::ResetStageUnitA}) RegisterRoutine(ThisImage(), s);
  const uint32_t table = Addr(sym::StageUnitCTable);
  // The loop runs one word past the table, so that a reset clearing too much is seen in that extra
  // word.
  for (uint32_t i = 0; i <= size; i += 4) Poke<uint32_t>(table + i, 0xCDCDCDCD);
  Call(sym::ResetStageObjects);
  for (uint32_t i = 0; i < size; i += 4) ASSERT_EQ(Peek<uint32_t>(table + i), 0u) << i;
  if (Version() == StageUnitCVersion::kWideGroups) return;  // the table's last word
  EXPECT_EQ(Peek<uint32_t>(table + size), 0xCDCDCDCDu);
}

TEST_P(StageUnitCBuildTest, TheBreakUpSpeedOfAStraightObjectDoublesOrHalvesByLibrary) {
  if (Version() == StageUnitCVersion::kOwnBreakUp) GTEST_SKIP() << "the library's own break-up is not built";
  const gp<ShotSlot> slot = FlyingShot(Group().slot(0), kPattern, 40);
  slot->speed = 12;
  slot->routine = Addr(sym::BreakStageObjectC);
  slot->started = 0;
  Call<uint32_t>(sym::BreakStageObjectC, slot.address());
  const bool halves = Version() == StageUnitCVersion::kWideGroups || Version() == StageUnitCVersion::kHalvedBreakUp;
  EXPECT_EQ(slot->speed.get(), halves ? 6 : 24);
  EXPECT_EQ(slot->heading.get(), (40 - 256) & 511);
  // A reload of 1 is what holds each step for two frames.
  EXPECT_EQ(slot->reload, 1);
}

INSTANTIATE_TEST_SUITE_P(Libraries, StageUnitCBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::stage_unit_c_test
