// The enemy units' shared steps: the visible area at its bounds, leaving it,
// the hit flash, the kill attribution per library, the score link the work
// area clears or keeps and the set-up that gives up without a work area or
// hit target.
#include "generated/module/enemies/enemy_unit.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

// Positions are 16.16 fixed point, so adding 1 to a multiple of kPixel moves a point by 1/65536 of
// a pixel, the smallest step past a bound.
constexpr int32_t kPixel = 0x10000;

class EnemyUnitTest : public EnemyTest {
 protected:
  // The double only notes which object was handed over. The record itself stays untouched, so a
  // test can go on using the object after it was told to leave.
  EnemyUnitTest() {
    RegisterRoutine(ThisImage(), sym::EnlistObject,
                    [this](PPCContext& c, uint8_t*) { enlisted_.push_back(static_cast<uint32_t>(c.r3)); });
  }
  std::vector<uint32_t> enlisted_;
};

// layer_offset is in the same fixed-point units as x and is added to x before the comparison.
struct SightRow {
  const char* name;
  int32_t x, y, layer_offset;
  bool inside;
};

// All four bounds are exclusive: x must lie strictly between -56 and 296 pixels, y strictly
// between -16 and 336. The last two rows show that the shifted x counts: 300 - 5 = 295 is inside
// although 300 is not, and 290 + 6 = 296 lands on the bound and is outside.
TEST_F(EnemyUnitTest, TheVisibleAreaEndsOnePixelStepInsideEachBound) {
  const SightRow rows[] = {
      {"top bound", 100 * kPixel, -16 * kPixel, 0, false},
      {"just below the top", 100 * kPixel, -16 * kPixel + 1, 0, true},
      {"bottom bound", 100 * kPixel, 336 * kPixel, 0, false},
      {"just above the bottom", 100 * kPixel, 336 * kPixel - 1, 0, true},
      {"left bound", -56 * kPixel, 100 * kPixel, 0, false},
      {"just right of the left", -56 * kPixel + 1, 100 * kPixel, 0, true},
      {"right bound", 296 * kPixel, 100 * kPixel, 0, false},
      {"just left of the right", 296 * kPixel - 1, 100 * kPixel, 0, true},
      {"moved in by the layer", 300 * kPixel, 100 * kPixel, -5 * kPixel, true},
      {"moved out by the layer", 290 * kPixel, 100 * kPixel, 6 * kPixel, false},
  };
  GuestContext c = Guest();
  for (const SightRow& r : rows) {
    SCOPED_TRACE(r.name);
    GameBlock::Current(c).layer_x_offset(2) = r.layer_offset;
    EXPECT_EQ(InUnitVisibleArea(c, r.x, r.y, 2), r.inside);
  }
}

// The three calls build on each other through the seen word. At y = -20 an unseen unit stays, so
// one created off screen can still enter. At y = 20 it is marked as seen, and the same -20 then
// switches its hit entry off and enlists it.
TEST_F(EnemyUnitTest, AUnitLeavesOnlyOnceItHasBeenSeen) {
  GuestContext c = Guest();
  const gp<HitEntry> entry(NewHitArea(1));
  entry->enabled = 1;
  // The flag is a big-endian word inside the zeroed work area, so it starts as not seen and
  // carries over from call to call.
  be<uint32_t>& seen = *gp<be<uint32_t>>(work_ + 40);
  const gp<ObjectRecord> object(object_);

  EXPECT_FALSE(LeaveWhenOutOfSight(c, object, entry, seen, 0, -20 * kPixel, 0));
  EXPECT_EQ(seen, 0u);
  EXPECT_TRUE(enlisted_.empty());

  EXPECT_FALSE(LeaveWhenOutOfSight(c, object, entry, seen, 0, 20 * kPixel, 0));
  EXPECT_EQ(seen, 1u);

  EXPECT_TRUE(LeaveWhenOutOfSight(c, object, entry, seen, 0, -20 * kPixel, 0));
  EXPECT_EQ(entry->enabled, 0u);
  EXPECT_EQ(enlisted_, std::vector<uint32_t>{object_});
}

// A masked hit raises the count, and the flash colour shows when the count was odd before the
// call: 0 gives the part colour and 1, while 1 gives the flash and 2. Without a masked bit the
// count stands still.
TEST_F(EnemyUnitTest, TheHitFlashShowsOnEverySecondHitFrameAndClearsTheBits) {
  struct Row {
    uint32_t bits, mask;
    int32_t count;
    uint32_t colour;
    int32_t count_after;
  } rows[] = {
      {0, kCellHitFlags, 3, kPartColour, 3},         {0x001, kCellHitFlags, 0, kPartColour, 1},
      {0x001, kCellHitFlags, 1, kHitFlashColour, 2}, {0x400, kCellHitFlags, 1, kHitFlashColour, 2},
      {0x040, kCellHitFlags, 1, kPartColour, 1},  // outside the mask
      {0x040, 0x040, 1, kHitFlashColour, 2},
  };
  for (const Row& r : rows) {
    const gp<HitEntry> entry(NewHitArea(2));
    // The bits go on the second shape, so they are found only if the whole chain is walked. They
    // are returned and cleared even when the mask leaves them out, as with 0x040.
    gp<HitShape> second(gp<HitShape>(entry->first_shape)->next);
    second->contact_flags = r.bits;
    be<uint32_t> colour;
    be<int32_t> count;
    // A colour that is neither of the two expected ones shows that the word is written in every
    // case, also without a hit.
    colour = 0x123456;
    count = r.count;
    EXPECT_EQ(UnitHitFlash(entry, colour, count, r.mask), r.bits);
    EXPECT_EQ(colour, r.colour) << r.bits;
    EXPECT_EQ(count, r.count_after) << r.bits;
    EXPECT_EQ(second->contact_flags, 0u);
  }
}

// With a maximum of 100 the blink starts at 24, not at 25. Frame 2 suppresses it, while frame 17
// (bits 0 and 4) does not. A strength of -1 still counts as low when the maximum is only 3.
TEST_F(EnemyUnitTest, ALowStrengthBlinkNeedsAQuarterAndTheFrameBits) {
  GuestContext c = Guest();
  struct Row {
    int32_t strength, max;
    uint32_t frame;
    bool blink;
  } rows[] = {{24, 100, 0, true}, {25, 100, 0, false}, {24, 100, 2, false}, {24, 100, 17, true}, {-1, 3, 0, true}};
  for (const Row& r : rows) {
    SetWord(sym::StageFrameCounter, r.frame);
    EXPECT_EQ(UnitLowStrengthBlink(c, r.strength, r.max), r.blink) << r.strength << " " << r.frame;
  }
}

// Each failure enlists the object once by itself, hence the two entries at the end. The second
// call gets the fixture's own work area, so that only the missing hit entry can make it fail.
TEST_F(EnemyUnitTest, WithoutAWorkAreaOrHitTargetTheObjectIsEnlistedAndSetUpStops) {
  GuestContext c = Guest();
  const gp<ObjectRecord> object(object_);
  RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
  EXPECT_FALSE(TakeUnitWork(c, object, 200));
  RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
  EXPECT_FALSE(GiveUnitHitTarget(c, object, gp<UnitHead>(work_), 1, 0, sym::ApplyLayerScroll, {4, 4, 4, 4}));
  EXPECT_EQ(enlisted_, (std::vector<uint32_t>{object_, object_}));
}

TEST_F(EnemyUnitTest, TakingTheWorkAreaClearsOrKeepsTheScoreLink) {
  GuestContext c = Guest();
  UseModuleRoutine(sym::AllocWorkBlocks);
  const gp<ObjectRecord> object(object_);
  for (const ScoreLink link : {ScoreLink::kClear, ScoreLink::kKeep}) {
    // Set again on each turn, because the clearing turn leaves 0 behind and the keeping turn would
    // then prove nothing.
    object->class_word = 7;
    const gp<UnitHead> unit = TakeUnitWork(c, object, 64, kUnitWorkTag, link);
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->owner, object_);
    EXPECT_EQ(object->class_word, link == ScoreLink::kKeep ? 7u : 0u);
  }
}

// The box stores the address of the unit's position (work area +4), not its value, so it moves
// along without being updated. The four different extents show the order of the arguments: the
// first is the right one, the last the upper one.
TEST_F(EnemyUnitTest, AHitTargetCarriesTheWorkAreaAndItsFirstBoxFollowsThePosition) {
  GuestContext c = Guest();
  const uint32_t area = NewHitArea(2);
  Poke<uint32_t>(area + 24, 0x77);  // the target's link value
  RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [area](PPCContext& c, uint8_t*) { c.r3 = area; });
  const gp<HitEntry> entry =
      GiveUnitHitTarget(c, gp<ObjectRecord>(object_), gp<UnitHead>(work_), 2, 0, sym::ApplyLayerScroll, {1, 2, 3, 4});
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->enabled, 1u);
  EXPECT_EQ(entry->context, work_);
  EXPECT_EQ(entry->handler, Addr(sym::ApplyLayerScroll));
  const HitShapeParams& p = gp<HitShape>(entry->first_shape)->params;
  EXPECT_EQ(p.tag, 1u);
  EXPECT_EQ(p.extent_right, 1);
  EXPECT_EQ(p.extent_up, 4);
  EXPECT_EQ(p.position, work_ + 4);
  EXPECT_EQ(p.copy_word, 0x77u);
  EXPECT_EQ(gp<HitShape>(gp<HitShape>(entry->first_shape)->next)->params.position, 0u);  // the owner's to set
}

class EnemyUnitBuildTest : public testing::WithParamInterface<const BuildDescriptor*>, public EnemyTest {
 protected:
  // The test parameter is set before the fixture is constructed, so the base class can already be
  // built for that library.
  EnemyUnitBuildTest() : EnemyTest(*GetParam()) {}
};

// Each attacker word holds 0x1000 plus its own offset, so a copied value tells where it was read:
// 0x1014 comes from +20. The two words kept in the object record come from offsets that depend on
// the library.
TEST_P(EnemyUnitBuildTest, AFatalHitKeepsTheLibrarysAttackerWords) {
  const AttackerWords& row = LibraryAttackerWords(GetParam());
  const uint32_t attacker = Alloc(512);
  for (uint32_t k = 0; k < 128; ++k) Poke<uint32_t>(attacker + 4 * k, 0x1000 + 4 * k);
  const uint32_t hit = Words({0, 10, attacker, 0, 0, 0, 0, 0});
  be<uint32_t> killer_word, killer;
  // Values that no attacker word holds, so a word left unwritten would show.
  killer_word = 9;
  killer = 9;
  TakeKillAttribution(gp<ObjectRecord>(object_), gp<HitRecord>(hit), killer_word, killer);
  EXPECT_EQ(killer_word, 0x1000u + 20);
  EXPECT_EQ(killer, attacker);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1000u + row.a);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1000u + row.b);

  // A hit without an attacker must clear all four words. Otherwise the previous killer would stay
  // credited.
  Poke<uint32_t>(hit + 8, 0);
  TakeKillAttribution(gp<ObjectRecord>(object_), gp<HitRecord>(hit), killer_word, killer);
  EXPECT_EQ(killer_word, 0u);
  EXPECT_EQ(killer, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
}

// Runs the attribution test once for each library's descriptor.
INSTANTIATE_TEST_SUITE_P(Libraries, EnemyUnitBuildTest, testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
