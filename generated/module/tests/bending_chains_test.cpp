/*
 * Drives the bending chains of scene group 3 the way a caller does: setup once, then a spawn call
 * and an update per frame. The spawn call either starts a chain or refreshes the keep-alive data
 * of one that ran; the update grows the chain, moves its steering history on and ends it when the
 * calls stop or the kind changes. Elements live in one pool indexed by side and slot, and each
 * shares a hit entry and its cell with the hit routine. The tests read the pool, the cells, the
 * score calls and the sprites drawn, so they depend on the layout offsets written here.
 */
#include <gtest/gtest.h>

#include <vector>

#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/chain_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kBendingKind = 2;
constexpr uint32_t kBendingOtherKind = 3;
constexpr uint32_t kBendingSeed = 12345;

// Kind 2 below is seeded with growth 12, use limit 2, value 0xAA, origin offset 0x50000 and
// 0x20000, angle 0x200, sprite set 4, half width 6 and upward extent 10. The expected numbers in
// the tests follow from these.
const ChainTables kBendingTables = {sym::SceneGroup3KindTable, sym::SceneGroup3ValueTable,
                                    sym::SceneGroup3PositionTable, sym::SceneGroup3SpriteTable,
                                    sym::SceneGroup3BoxTable};

class BendingChainsTest : public ChainTest {
 protected:
  BendingChainsTest() {
    SeedKind(kBendingTables, kBendingKind, {12, 2, 0xAA, 0x50000, 0x20000, 0x200, 4, 6, 10});
    SeedKind(kBendingTables, kBendingOtherKind, {8, 2, 0xBB, 0, 0, 0, 5, 3, 4});
    // The alternate tables of kind 2.
    KindWords(sym::SceneGroup3AltValueTable, kBendingKind, {0xCC});
    // Only value and sprite set are given alternates; a chain started through the selector still
    // takes its growth of 12 from the main tables.
    KindWords(sym::SceneGroup3AltSpriteTable, kBendingKind, {1});
    SetWord(sym::RandomSeed, kBendingSeed);
  }

  // A pool record is 2528 bytes, four per side, and begins with a use-count word, so the element
  // itself starts 4 bytes in. Side 1, slot 1 is record 5, at 5 * 2528 + 4 = 12644.
  uint32_t Element(uint32_t side, uint32_t slot) {
    return Addr(sym::SceneGroup3Pool) + 2528 * (4 * side + slot) + 4;
  }
  gp<SceneGroup3Element> Chain(uint32_t side, uint32_t slot) {
    return gp<SceneGroup3Element>(Element(side, slot));
  }
  // Lies in front of the element, outside the SceneGroup3Element layout, so it can't be reached
  // through Chain().
  uint32_t UseCount(uint32_t side, uint32_t slot) {
    return Peek<uint32_t>(Element(side, slot) - 4);
  }
  // Goes through the element's hit entry, so it needs an element that was given one in setup.
  gp<HitShape> Cell(uint32_t side, uint32_t slot) {
    return CellOf(Chain(side, slot)->head.entry);
  }

  // The result tells whether the call got past the check that the element ran this frame, not
  // whether a chain started: an element without an entry or at its use limit also returns 1.
  uint32_t Spawn(uint32_t record) { return Call<uint32_t>(sym::SceneGroup3Spawn, record); }
  void Update() { Call(sym::SceneGroup3Update); }
  // One frame of a caller that keeps its chain: its spawn call, then the
  // group's update.
  void Frame(uint32_t record) {
    Spawn(record);
    Update();
  }
};

TEST_P(BendingChainsTest, SetupGivesEachElementAnEntryOnItsLayerAndARandomPhase) {
  Call(sym::SceneGroup3Setup);
  // Side 0 takes layers 7 to 10 and side 1 takes 12 to 15; layer 11 is left out.
  EXPECT_EQ(added_layers_, (std::vector<uint32_t>{7, 8, 9, 10, 12, 13, 14, 15}));
  uint32_t seed = kBendingSeed;
  for (uint32_t k = 0; k < 8; ++k) {
    // Setup draws one random number per element in pool order, with 32-bit wraparound. From seed
    // 12345 the first step gives 3554416254, whose bits 16 and 17 make phase 0. An added or
    // reordered draw would shift the later phases.
    seed = seed * 1103515245u + 12345u;
    const gp<SceneGroup3Element> e(Element(k / 4, k % 4));
    EXPECT_EQ(e->phase.get(), (seed >> 16) & 3) << "element " << k;
    EXPECT_EQ(e->points_address.get(), Element(k / 4, k % 4) + 164);
    EXPECT_EQ(e->head.entry.get(), added_entries_[k]);
    EXPECT_EQ(EntryAt(added_entries_[k])->handler.get(), Addr(sym::SceneGroup3Hit));
    EXPECT_EQ(EntryAt(added_entries_[k])->context.get(), Element(k / 4, k % 4));
  }
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
}

TEST_P(BendingChainsTest, AnElementWithoutAnEntryIsNeverStarted) {
  // Entries go out in pool order, so elements 0 to 4 get the five and element 5, which is side 1,
  // slot 1, is the first without.
  entries_left_ = 5;
  Call(sym::SceneGroup3Setup);
  EXPECT_EQ(Chain(1, 1)->head.entry.get(), 0u);
  const uint32_t record = SpawnRecord(Owner(1), kBendingKind, 1);
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(Spawn(record), 1u);
    Update();
  }
  EXPECT_EQ(Chain(1, 1)->head.state, 0u);
  EXPECT_EQ(Chain(1, 1)->live_count.get(), 0u);
  EXPECT_EQ(UseCount(1, 1), 0u);
  // The elements that got entries start as usual.
  Frame(SpawnRecord(Owner(1), kBendingKind, 0));
  // Slot 0 of side 1 is element 4, the one that took the last entry.
  EXPECT_EQ(Chain(1, 0)->head.state, kElementRunning);
}

TEST_P(BendingChainsTest, AChainGrowsEachFrameUpToItsHeldLengthAndEndsWhenTheCallsStop) {
  Call(sym::SceneGroup3Setup);
  const uint32_t record = SpawnRecord(Owner(0), kBendingKind, 2, 0x300000, 0x100000);
  struct Step {
    int32_t length;
    int32_t points;
  };
  // The kind grows by 12 per frame and is held at 384, which it reaches on the 32nd frame. The
  // point count is half the length plus one: 12 gives 7 and 372 gives 187, while 384 would give
  // 193, one more than the element has room for. That is why the formula is checked for 31 frames
  // and the held values separately.
  std::vector<Step> seen;
  for (int frame = 0; frame < 34; ++frame) {
    Frame(record);
    seen.push_back({Chain(0, 2)->head.length.get(), Cell(0, 2)->params.chain_points.get()});
  }
  for (int frame = 0; frame < 31; ++frame) {
    EXPECT_EQ(seen[frame].length, 12 * (frame + 1)) << "frame " << frame;
    EXPECT_EQ(seen[frame].points, 6 * (frame + 1) + 1) << "frame " << frame;
  }
  EXPECT_EQ(seen[31].length, 384);
  EXPECT_EQ(seen[31].points, 192);  // 193 is held at 192
  EXPECT_EQ(seen[33].length, 384);
  EXPECT_EQ(seen[33].points, 192);

  const gp<SceneGroup3Element> e = Chain(0, 2);
  EXPECT_EQ(e->head.state, kElementRunning);
  EXPECT_EQ(UseCount(0, 2), 1u);
  // The origin is the kind's offset from the caller's position; the points
  // hang straight down from it, one pixel apart.
  EXPECT_EQ(e->head.x.get(), 0x350000);
  EXPECT_EQ(e->head.y.get(), 0x120000);
  EXPECT_EQ(e->points[5].y.get(), 0x120000 + 5 * 0x10000);
  EXPECT_EQ(e->points[5].x.get(), 0x350000);
  // The cell takes the length as 16.16 fixed point, while the element keeps whole pixels.
  EXPECT_EQ(Cell(0, 2)->params.chain_length.get(), 384 << 16);
  EXPECT_EQ(Cell(0, 2)->params.position.get(), Element(0, 2) + 164);
  EXPECT_EQ(Cell(0, 2)->params.value.get(), 0xAAu);
  EXPECT_EQ(EntryAt(e->head.entry)->enabled.get(), 1u);

  // The first update without a call ends the element.
  Update();
  EXPECT_EQ(e->head.state, kElementFree);
  EXPECT_EQ(e->live_count.get(), 0u);
  EXPECT_EQ(UseCount(0, 2), 0u);
  EXPECT_EQ(EntryAt(e->head.entry)->enabled.get(), 0u);
  // The finish routine stays in the field after the element is freed, so the routine can't be used
  // to tell whether an element is live; the state does that.
  EXPECT_EQ(e->head.routine.get(), Addr(sym::SceneGroup3Finish));
}

TEST_P(BendingChainsTest, ACallerThatSwitchesKindEndsTheOldChainAndStartsTheNewOneOnItsNextCall) {
  Call(sym::SceneGroup3Setup);
  const uint32_t owner = Owner(1);
  Frame(SpawnRecord(owner, kBendingKind, 3));
  Frame(SpawnRecord(owner, kBendingKind, 3));
  const gp<SceneGroup3Element> e = Chain(1, 3);
  EXPECT_EQ(e->head.kind, kBendingKind);

  const uint32_t other = SpawnRecord(owner, kBendingOtherKind, 3);
  // The element ran in the frame before, so this spawn only records the new kind; the update then
  // sees that it differs from the running kind and ends the chain.
  Frame(other);  // the old chain ends in this update
  EXPECT_EQ(e->head.state, kElementFree);
  EXPECT_EQ(e->live_count.get(), 0u);
  // The update that ended it counted it as run this frame: the next call
  // finds it so, the one after that starts the new chain.
  Frame(other);
  EXPECT_EQ(e->head.state, kElementFree);
  Frame(other);
  EXPECT_EQ(e->head.state, kElementRunning);
  EXPECT_EQ(e->head.kind, kBendingOtherKind);
  EXPECT_EQ(e->head.length.get(), 8);
  EXPECT_EQ(Cell(1, 3)->params.value.get(), 0xBBu);
}

TEST_P(BendingChainsTest, ACallInAFrameTheElementRanOnlyRefreshesItsKeepAliveData) {
  Call(sym::SceneGroup3Setup);
  const uint32_t owner = Owner(0);
  Frame(SpawnRecord(owner, kBendingKind, 0));
  const gp<SceneGroup3Element> e = Chain(0, 0);
  const uint32_t counter = e->counter;
  // The record carries flags 2 and another kind, yet only the position, latest kind and keep-alive
  // mark are taken over. The position is stored as given, without the kind's origin offset.
  EXPECT_EQ(Spawn(SpawnRecord(owner, kBendingOtherKind, 0, 0x90000, 0x80000, 0, 2)), 0u);
  EXPECT_EQ(e->keep_x.get(), 0x90000);
  EXPECT_EQ(e->keep_y.get(), 0x80000);
  EXPECT_EQ(e->latest_kind.get(), static_cast<int32_t>(kBendingOtherKind));
  EXPECT_EQ(e->keep_alive.get(), 1u);
  EXPECT_EQ(e->counter.get(), counter);
  EXPECT_EQ(e->steering_flags.get(), 0u);
}

TEST_P(BendingChainsTest, AKindAtItsUseLimitDoesNotStartAndTheAlternateTablesAreChosenBySelector) {
  Call(sym::SceneGroup3Setup);
  // The refused call still advances the 0..3 counter, clears the frame
  // count and stores the flags.
  Poke<uint32_t>(Element(0, 1) - 4, 2);  // the kind's limit is 2
  const gp<SceneGroup3Element> refused = Chain(0, 1);
  refused->spawn_frames = 40;
  refused->counter = 3;
  // The result is 1 although nothing starts, and the use count stays at 2. The counter goes from 3
  // round to 0.
  EXPECT_EQ(Spawn(SpawnRecord(Owner(0), kBendingKind, 1, 0, 0, 0, 2)), 1u);
  EXPECT_EQ(refused->head.state, kElementFree);
  EXPECT_EQ(refused->counter.get(), 0u);
  EXPECT_EQ(refused->spawn_frames.get(), 0u);
  EXPECT_EQ(refused->steering_flags.get(), 2u);
  EXPECT_EQ(refused->live_count.get(), 0u);
  EXPECT_EQ(UseCount(0, 1), 2u);

  EXPECT_EQ(Spawn(SpawnRecord(Owner(0), kBendingKind, 2, 0, 0, 1, 0)), 1u);
  const gp<SceneGroup3Element> e = Chain(0, 2);
  // No update has run yet, so the element is started but not running, with its enter routine still
  // waiting.
  EXPECT_EQ(e->head.state, kElementStarted);
  EXPECT_EQ(e->head.value.get(), 0xCCu);
  EXPECT_EQ(e->head.sprite_set.get(), 1u);
  EXPECT_EQ(e->steering_flags.get(), 1u);  // the selector keeps the full steering
  EXPECT_EQ(e->head.routine.get(), Addr(sym::SceneGroup3EnterMain));
  EXPECT_EQ(e->head.growth.get(), 12);
  // The angle is masked to the 512 steps of a full turn, so 0x200 wraps to 0.
  EXPECT_EQ(e->head.angle.get(), 0);  // 0x200 & 511
  EXPECT_EQ(CellOf(e->head.entry)->params.tag.get(), 1u);
  EXPECT_EQ(UseCount(0, 2), 1u);
}

struct BendingSteeringRow {
  int16_t steering;
  uint16_t flags;
  int32_t followed;
};
// A positive steering value is halved unless flag bit 0 is set, and bit 1 then negates the result;
// a negative value is not halved. So 6 with flags 2 becomes 3, then -3, while -6 with flags 2
// becomes 6. Negating first would give -6 for the former.
const BendingSteeringRow kBendingSteeringRows[] = {
    {-6, 0, -6}, {6, 0, 3}, {6, 2, -3}, {6, 3, -6}, {6, 1, 6}, {-6, 2, 6},
};

TEST_P(BendingChainsTest, TheChainFollowsTheSidesSteeringHalvedAndNegatedByItsFlags) {
  Call(sym::SceneGroup3Setup);
  for (const BendingSteeringRow& row : kBendingSteeringRows) {
    ShipOf(Guest(), 1)->spread_offset = row.steering;
    const uint32_t record = SpawnRecord(Owner(1), kBendingKind, 0, 0, 0, 0, row.flags);
    EXPECT_EQ(Spawn(record), 1u);
    const gp<SceneGroup3Element> e = Chain(1, 0);
    // Starting a chain fills its whole history with the current steering, so a new chain has no
    // older values to bend by.
    EXPECT_EQ(e->history[0].get(), row.followed) << row.steering << " flags " << row.flags;
    EXPECT_EQ(e->history[191].get(), row.followed);
    // The side's steering array keeps the value as read.
    const uint32_t side_array = Addr(sym::SceneGroup3SteeringArrays) + 768;
    // Each side's array holds 192 words, which puts side 1 at byte 768. Halving and negating
    // affect the element's history but not this array.
    EXPECT_EQ(Peek<int32_t>(side_array), row.steering);
    EXPECT_EQ(Peek<int32_t>(side_array + 4 * 191), row.steering);
    Update();
    EXPECT_EQ(e->head.steering.get(), row.followed);
    // The newest history group takes the steering, the rest moves on.
    EXPECT_EQ(e->history[7].get(), row.followed);
    Update();  // no call: the element ends
    // The update that ended the chain still counted it as run. The extra update after this check
    // clears that, so the next row's spawn starts a chain and returns 1 instead of only
    // refreshing.
    EXPECT_EQ(e->head.state, kElementFree);
    Update();
  }
}

TEST_P(BendingChainsTest, AHistoryGroupMovesOnOneGroupPerFrame) {
  Call(sym::SceneGroup3Setup);
  // Flag 1 keeps positive steering whole; without it the groups would hold halves of these values.
  const uint32_t record = SpawnRecord(Owner(0), kBendingKind, 0, 0, 0, 0, 1);
  ShipOf(Guest(), 0)->spread_offset = 10;
  Frame(record);
  ShipOf(Guest(), 0)->spread_offset = 20;
  Frame(record);
  ShipOf(Guest(), 0)->spread_offset = 30;
  Frame(record);
  const gp<SceneGroup3Element> e = Chain(0, 0);
  // Group 3 still holds 10 because the start filled the history with the first steering value; the
  // later 20 and 30 have pushed in from the front.
  const int32_t expected[] = {30, 20, 10, 10};
  for (uint32_t g = 0; g < 4; ++g) {
    EXPECT_EQ(e->history[8 * g].get(), expected[g]) << "group " << g;
    EXPECT_EQ(e->history[8 * g + 7].get(), expected[g]) << "group " << g;
  }
}

TEST_P(BendingChainsTest, ASideOrSlotOutsideThePoolWritesNothing) {
  Call(sym::SceneGroup3Setup);
  // The eight records take 8 * 2528 = 20224 bytes. The 2048 bytes after them are compared too,
  // since an unchecked side 2 would land there, while an unchecked slot 4 of side 0 would hit side
  // 1's first record.
  std::vector<uint8_t> before(HostOf(Addr(sym::SceneGroup3Pool)),
                              HostOf(Addr(sym::SceneGroup3Pool)) + 20224 + 2048);
  EXPECT_EQ(Spawn(SpawnRecord(Owner(2), kBendingKind, 0)), 0u);
  EXPECT_EQ(Spawn(SpawnRecord(Owner(0), kBendingKind, 4)), 0u);
  EXPECT_EQ(Spawn(SpawnRecord(Owner(1), kBendingKind, 0xFFFF)), 0u);
  std::vector<uint8_t> after(HostOf(Addr(sym::SceneGroup3Pool)),
                             HostOf(Addr(sym::SceneGroup3Pool)) + 20224 + 2048);
  EXPECT_EQ(before, after);
}

TEST_P(BendingChainsTest, TheCellsBoxWidensTowardTheBend) {
  Call(sym::SceneGroup3Setup);
  // The chain leans right by 4 pixels per point.
  SetWord(sym::SineTable512, 4 * 2048, 0);
  Frame(SpawnRecord(Owner(0), kBendingKind, 0));
  const gp<HitShape> cell = Cell(0, 0);
  // Length 12: seven points, the last 6 x 32 units across: 24 pixels.
  EXPECT_EQ(cell->params.extent_right.get(), 6 + 24);
  EXPECT_EQ(cell->params.extent_left.get(), 6);
  // The downward extent equals the length, and the upward one comes from the kind's box; the bend
  // changes neither.
  EXPECT_EQ(cell->params.extent_down.get(), 12);
  EXPECT_EQ(cell->params.extent_up.get(), 10);
}

struct BendingCutRow {
  const char* what;
  int32_t top;  // contact rectangle, whole pixels below the origin
  int32_t bottom;
  uint32_t result;
  int32_t length;  // the cell's chain length after, pixels
};
// Rows give distances below the chain's origin. The first cut leaves length 5, one pixel short of
// the contact's top at 6. The second contact starts at 40, past the last of the 13 points, so
// nothing is cut or scored.
const BendingCutRow kBendingCutRows[] = {
    {"a contact across the chain cuts it at its top edge", 6, 9, 1, 5},
    {"a contact below the chain's end leaves it", 40, 50, 0, 24},
};

TEST_P(BendingChainsTest, HitCutsTheChainAtTheTopmostInsidePointAndScores) {
  for (const BendingCutRow& row : kBendingCutRows) {
    // Setup runs again for each row so that two frames give length 24 each time; otherwise the
    // second row would go on from the chain the first one cut.
    Call(sym::SceneGroup3Setup);
    const uint32_t owner = Owner(0);
    const uint32_t record = SpawnRecord(owner, kBendingKind, 0);
    Frame(record);
    Frame(record);  // length 24, 13 points one pixel apart from y = 2
    const gp<SceneGroup3Element> e = Chain(0, 0);
    const gp<HitShape> cell = Cell(0, 0);
    const int32_t origin = e->head.y.get() >> 16;
    // The recorded box is ordered bottom, top, right, left in whole pixels. The horizontal range 0
    // to 100 takes in the chain, whose origin is at x = 5, so the vertical range alone decides.
    cell->params.recorded_box[0] = static_cast<uint32_t>(origin + row.bottom);
    cell->params.recorded_box[1] = static_cast<uint32_t>(origin + row.top);
    cell->params.recorded_box[2] = 100;
    cell->params.recorded_box[3] = 0;
    ClearCalls();
    const uint32_t contact = Alloc(32);
    EXPECT_EQ(Call<uint32_t>(sym::SceneGroup3Hit, contact, cell.address() + 24, e.address()),
              row.result)
        << row.what;
    EXPECT_EQ(cell->params.chain_length.get(), row.length << 16) << row.what;
    if (row.result) {
      ASSERT_EQ(CallsTo(Addr(sym::AwardScoreWithEffect)), 1u);
      EXPECT_EQ(calls().back().r[0], contact);
      EXPECT_EQ(calls().back().r[1], owner);
      EXPECT_EQ(calls().back().r[2], kBendingKind);
    } else {
      EXPECT_EQ(CallsTo(Addr(sym::AwardScoreWithEffect)), 0u);
    }
  }
}

class BendingChainDrawTest : public BendingChainsTest {
 protected:
  BendingChainDrawTest() {
    // Index 4 is the sprite set seeded for kind 2, so the ids drawn start at 1000, 2000 and 3000
    // for head, segment and glow.
    SetHalf(sym::SceneGroup3HeadSprites, 4, 1000);
    SetHalf(sym::SceneGroup3ChainSprites, 4, 2000);
    SetHalf(sym::SceneGroup3GlowSprites, 4, 3000);
    for (uint32_t i = 0; i < 4; ++i)
      SetHalf(sym::SceneGroup3GlowOffsets, i, static_cast<uint16_t>(10 * i));
    Call(sym::SceneGroup3Setup);
  }
  // A running chain of side 0, slot 1, `frames` frames old.
  gp<SceneGroup3Element> Run(int frames) {
    const uint32_t record = SpawnRecord(Owner(0), kBendingKind, 1);
    for (int frame = 0; frame < frames; ++frame) Frame(record);
    // Sprites and calls recorded while the chain grew are dropped, so the tests count those of the
    // draw alone.
    drawn_.clear();
    ClearCalls();
    return Chain(0, 1);
  }
};

TEST_P(BendingChainDrawTest, ASegmentEveryEightPointsWithItsGlowAndTheHead) {
  const gp<SceneGroup3Element> e = Run(3);  // length 36: 19 points
  direction_ = 0;
  SetWord(sym::FrameTallies, 7, kFlaggedSpriteTally);
  Call(sym::SceneGroup3Draw, 0u);
  const std::vector<DrawnSprite> chain = DrawnOn(152);
  // Points 0, 8 and 16, each a segment and its glow.
  ASSERT_EQ(chain.size(), 6u);
  const uint32_t f = 3 / 7;
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(chain[2 * k].id, 2000 + 4 * f);
    EXPECT_EQ(chain[2 * k].y, e->points[8 * k].y.get());
    // For these three segments k / 3 is 0, so their glows share one animation step.
    const uint32_t offset = 10 * ((k / 3 + e->head.frame) % 4);
    EXPECT_EQ(chain[2 * k + 1].id, 3000 + 4 * f + offset);
    EXPECT_EQ(Peek<uint32_t>(chain[2 * k + 1].entry + 48), 0xFFu);
    EXPECT_EQ(Peek<uint32_t>(chain[2 * k + 1].entry), kSpriteCommandHeader | 0x02219000u);
  }
  const std::vector<DrawnSprite> head = DrawnOn(154);
  ASSERT_EQ(head.size(), 3u);
  EXPECT_EQ(head[0].id, 1000u + e->head.frame);
  // The head uses the point whose index equals the point count, one past the 19 points in use, so
  // that point must be filled in as well.
  EXPECT_EQ(head[0].y, e->points[19].y.get());
  EXPECT_EQ(head[1].id, 403u - 10 * e->head.frame);
  EXPECT_EQ(head[2].id, 393u - 10 * e->head.frame);
  // Three segment glows and two head glows are added to the 7 already tallied, giving 12.
  EXPECT_EQ(FlaggedSprites(), 7u + 3 + 2);
}

TEST_P(BendingChainDrawTest, TheLastSegmentOfAFullChainLooksTowardItsLastPoint) {
  const gp<SceneGroup3Element> e = Run(40);
  // A chain long enough to need all 192 points, with the cut length kept in
  // the cell.
  const gp<HitShape> cell = CellOf(e->head.entry);
  cell->params.accepted = 1;
  // With y at 0 and x set to the index below, the target's x names the point that a segment looks
  // toward.
  for (uint32_t i = 0; i < 192; ++i) e->points[i].y = 0;
  std::vector<uint64_t> targets;
  RegisterRoutine(ThisImage(), sym::PointDirection, [&](PPCContext& ctx, uint8_t*) {
    targets.push_back(ctx.r3 << 32 | static_cast<uint32_t>(ctx.r4));
    ctx.r3 = 300;  // mirrored: frame (515 - 300) / 7 = 30, held at 6
  });
  for (uint32_t i = 0; i < 192; ++i) e->points[i].x = static_cast<int32_t>(i);
  Call(sym::SceneGroup3Draw, 0u);
  // 192 points with a segment every eight make 24 direction lookups. The last segment can't look
  // eight points ahead, as point 192 lies outside the array.
  ASSERT_EQ(targets.size(), 24u);
  EXPECT_EQ(targets[22] >> 32, 184u);  // point 176 looks toward point 184
  EXPECT_EQ(targets[23] >> 32, 191u);  // point 184 toward the last point, not past it
  EXPECT_EQ(e->head.length.get(), 384);
  const std::vector<DrawnSprite> chain = DrawnOn(152);
  EXPECT_EQ(chain[0].id, 2000u + 4 * 6);
  EXPECT_EQ(Peek<uint32_t>(chain[0].entry) & (1u << 26), 1u << 26);
  // The head of a full chain stands at point 184.
  EXPECT_EQ(DrawnOn(154)[0].x, 184);
}

TEST_P(BendingChainDrawTest, ThePlainPlayModeDrawsUntintedSegmentsWithoutGlows) {
  Run(2);
  SetPlayMode(2);
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  Call(sym::SceneGroup3Draw, 0u);
  const std::vector<DrawnSprite> chain = DrawnOn(152);
  ASSERT_EQ(chain.size(), 2u);  // points 0 and 8 of 13
  for (const DrawnSprite& s : chain) EXPECT_EQ(Peek<uint32_t>(s.entry + 48), 0x007070FFu);
  EXPECT_EQ(FlaggedSprites(), 2u);  // the head's two glows
}

TEST_P(BendingChainDrawTest, SegmentsAndAHeadBelowTheFieldAreLeftOut) {
  const gp<SceneGroup3Element> e = Run(2);
  // Both heights are 16.16 values one unit over a whole pixel, 336 for the segment and 330 for the
  // head. Point 13 is where the head of a 13-point chain stands.
  e->points[8].y = 0x1500001;
  e->points[13].y = 0x14A0001;
  Call(sym::SceneGroup3Draw, 0u);
  EXPECT_EQ(DrawnOn(152).size(), 2u);  // point 0's segment and glow
  EXPECT_TRUE(DrawnOn(154).empty());
  // The other side draws nothing.
  drawn_.clear();
  // The argument is the side to draw, and the running chain belongs to side 0.
  Call(sym::SceneGroup3Draw, 1u);
  EXPECT_TRUE(drawn_.empty());
}

// GoogleTest instantiates parameterised tests per fixture class, so the draw fixture needs its own
// line below even though it derives from this one.
INSTANTIATE_TEST_SUITE_P(PlacedAndUnplaced, BendingChainsTest,
                         ::testing::ValuesIn(kPlacedAndUnplaced), BuildName);
// The first character's normal module draws the long beams its own way; a
// library without these placements that keeps this draw is the second
// character's.
INSTANTIATE_TEST_SUITE_P(PlacedAndUnplaced, BendingChainDrawTest,
                         ::testing::Values(&kSelaRuzareraBuild, &kTamoRuzareraBuild), BuildName);

}  // namespace
}  // namespace orvane::module
