/*
 * Checks the machinery the shot units have in common: reset, walk, release of a slot, search for
 * free slots and the two-player cap. A table pairs each unit's pool shape with its reset and walk,
 * and the parameterised suites run the same tests on every row, taking addresses and expected
 * counts from the shape. Tests occupy slots by hand, install host lambdas as slot routines and
 * read back the counters and the queue of released collision entries. The spreading shot has a
 * further suite over the builds, because its number of slots depends on the library.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module::shot_pools_test {
namespace {

// A unit's pool shape with the symbols of its reset and walk.
struct Unit {
  const char* name;
  ShotUnitShape shape;
  CodeSymbol reset, walk;
};
// A function with a local static, so the table exists by the time the suites below ask for it
// during static initialisation. The 40 for the spreading shot has to suit the fixture's default
// build; some other libraries have 30 slots.
const std::vector<Unit>& Units() {
  static const std::vector<Unit> units = {
      {"Spread", kSpreadShotShape, sym::ResetSpreadShots, sym::WalkSpreadShots},
      {"Gun", kGunShotShape, sym::ResetGunShots, sym::WalkGunShots},
      {"Pulled", kPulledShotShape, sym::ResetPulledShots, sym::WalkPulledShots},
      {"AimedGun", kAimedGunShotShape, sym::ResetAimedGunShots, sym::WalkAimedGunShots},
      {"Spreading", SpreadingShotShape(40), sym::ResetSpreadingShots, sym::WalkSpreadingShots},
      {"FusedCarrier", kFusedCarrierShotShape, sym::ResetFusedCarrierShots, sym::WalkFusedCarrierShots},
      {"Released", kReleasedShotShape, sym::ResetReleasedShots, sym::WalkReleasedShots},
      {"Releasing", kReleasingShotShape, sym::ResetReleasingShots, sym::WalkReleasingShots},
      {"Fragment", kShotFragmentShape, sym::ResetShotFragments, sym::WalkShotFragments},
      {"Fragmenting", kFragmentingShotShape, sym::ResetFragmentingShots, sym::WalkFragmentingShots},
  };
  return units;
}
std::string UnitName(const ::testing::TestParamInfo<Unit>& info) { return info.param.name; }

class ShotPoolTest : public ModuleTest {
 protected:
  explicit ShotPoolTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {}

  ShotGroup Group(const ShotUnitShape& shape, uint32_t g) { return ShotGroupOf(Guest(), shape, g); }
  uint32_t Released() { return Peek<uint32_t>(Addr(sym::HitRemovalCount)); }
  // Presetting the count chooses where the next entry lands: with 4 already there, the new one
  // must appear at index 4.
  void SetReleased(uint32_t n) { Poke<uint32_t>(Addr(sym::HitRemovalCount), n); }
  uint32_t ReleasedEntry(uint32_t k) { return WordAt(sym::HitRemovalQueue, k); }
  // A live collision entry.
  uint32_t Body() {
    // The word at +8 is the entry's live mark. Releasing the slot has to bring it to 0, even when
    // the queue has no room for the entry.
    const uint32_t body = Alloc(kHitEntrySize);
    Poke<uint32_t>(body + 8, 1);
    return body;
  }
  // A slot routine that answers `result` and logs the slots it ran on;
  // `then`, when given, is installed as the slot's next routine.
  uint32_t Routine(uint32_t result, uint32_t then = 0) {
    // The slot's address arrives in r3, and the answer goes back in the same register, so the
    // address is logged and used before r3 is overwritten. Offset 140 is the slot's routine word.
    // An answer of 0 ends the slot and any other keeps it.
    return NewRoutine([this, result, then](PPCContext& ctx, uint8_t*) {
      ran.push_back(static_cast<uint32_t>(ctx.r3));
      if (then != 0) Poke<uint32_t>(static_cast<uint32_t>(ctx.r3) + 140, then);
      ctx.r3 = result;
    });
  }
  // Puts slot i of a group in use by member k, in `state`, running `routine`.
  gp<ShotSlot> Occupy(const ShotGroup& group, uint32_t i, uint32_t k, int8_t state, uint32_t routine,
                      uint32_t body = 0) {
    const gp<ShotSlot> slot = group.slot(i);
    slot->state = state;
    slot->member = static_cast<uint8_t>(k);
    slot->routine = routine;
    slot->body = body;
    // Both counts have to be raised: the walk passes over a group whose in-use word is 0, and it
    // lowers the member's count as well as the group's when the slot ends.
    group.live(k) = group.live(k) + 1;
    group.in_use() = group.in_use() + 1;
    return slot;
  }
  std::vector<uint32_t> ran;
};

// ---- Reset ------------------------------------------------------------------

class ShotPoolResetTest : public ShotPoolTest, public ::testing::WithParamInterface<Unit> {};

TEST_P(ShotPoolResetTest, ClearsThePoolAndSeedsEachVariantCounterFromTheNextSeed) {
  const Unit& unit = GetParam();
  const ShotUnitShape& shape = unit.shape;
  const uint32_t pool = Addr(shape.pool);
  // A pattern in every word of the pool makes any word the reset forgets show up in the zero check
  // at the end.
  for (uint32_t at = 0; at < shape.groups * shape.group_size; at += 4) Poke<uint32_t>(pool + at, 0xA5A5A5A5);
  uint32_t seed = 0x1234567;
  SetWord(sym::RandomSeed, seed);

  Call(unit.reset);

  for (uint32_t g = 0; g < shape.groups; ++g) {
    const ShotGroup group = Group(shape, g);
    for (uint32_t k = 0; k < shape.members; ++k) {
      // The expected seed takes one step per counter, group by group and member by member inside a
      // group, so a reset that visits them in another order gives other values.
      seed = NextSeed(seed);
      // The upper half of the seed is reduced either to 0..2 by a remainder or to 0..3 by a mask,
      // depending on the unit.
      const uint32_t value = shape.seed == ShotSeed::kMod3 ? (seed >> 16) % 3 : (seed >> 16) & 3;
      EXPECT_EQ(group.variant(k).get(), static_cast<int32_t>(value)) << "group " << g << " member " << k;
      // Checked words are set back to 0, here and for the side block pointers below, so the last
      // loop can demand a pool of zeros without exceptions.
      group.variant(k) = 0;
    }
    // The second half of the condition skips the loop altogether for units whose slots have no
    // side blocks.
    for (uint32_t i = 0; i < shape.slots && shape.side_bytes != 0; ++i) {
      EXPECT_EQ(group.slot(i)->side_block.get(), group.side_block(i));
      group.slot(i)->side_block = 0;
    }
  }
  // Equality here also proves that the reset drew nothing beyond one number per counter.
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  for (uint32_t at = 0; at < shape.groups * shape.group_size; at += 4) {
    ASSERT_EQ(Peek<uint32_t>(pool + at), 0u) << "at +" << at;
  }
}

// A seed whose next step has 65,535 in its upper half.
uint32_t SeedBeforeTopHalf() {
  // An odd number is its own inverse modulo 8, so the first guess has 3 correct bits. Each step
  // doubles them (6, 12, 24, 48), which passes 32 after four steps; the fifth changes nothing.
  uint32_t inverse = 1103515245u;  // Newton's steps to the multiplier's inverse mod 2^32
  for (int i = 0; i < 5; ++i) inverse *= 2u - 1103515245u * inverse;
  // Solves seed x 1103515245 + 12345 = 0xFFFF0000 modulo 2^32 for the seed.
  return (0xFFFF0000u - 12345u) * inverse;
}

// 65,535 is 3 x 21,845, so the remainder is 0, while masking its two low bits gives 3. An upper
// half wrongly read as signed would be -1 and would show in the remainder units.
TEST_P(ShotPoolResetTest, TheTopUpperHalfGivesZeroOrThreeByTheUnitsRange) {
  const Unit& unit = GetParam();
  // Guards the helper's arithmetic: if the seed were wrong, the check on the counter would prove
  // nothing.
  ASSERT_EQ(NextSeed(SeedBeforeTopHalf()) >> 16, 0xFFFFu);
  SetWord(sym::RandomSeed, SeedBeforeTopHalf());
  Call(unit.reset);
  EXPECT_EQ(Group(unit.shape, 0).variant(0).get(), unit.shape.seed == ShotSeed::kMod3 ? 0 : 3);
}

TEST_P(ShotPoolResetTest, TwoResetsInARowSeedDifferently) {
  const Unit& unit = GetParam();
  SetWord(sym::RandomSeed, 99);
  // The seed is set once, outside the lambda, so the second reset carries on from where the first
  // one left it.
  auto counters = [&] {
    Call(unit.reset);
    std::vector<int32_t> all;
    for (uint32_t g = 0; g < unit.shape.groups; ++g) {
      for (uint32_t k = 0; k < unit.shape.members; ++k) all.push_back(Group(unit.shape, g).variant(k));
    }
    return all;
  };
  const std::vector<int32_t> first = counters();
  EXPECT_NE(counters(), first);
}

INSTANTIATE_TEST_SUITE_P(Units, ShotPoolResetTest, ::testing::ValuesIn(Units()), UnitName);

// ---- Walk -------------------------------------------------------------------

class ShotPoolWalkTest : public ShotPoolTest, public ::testing::WithParamInterface<Unit> {};

// Flying and spent slots both run. Taking the first and the last slot of the group also checks the
// walk's bounds, and the log must list them in ascending order.
TEST_P(ShotPoolWalkTest, RunsLiveSlotsOfBusyGroupsOnly) {
  const Unit& unit = GetParam();
  const ShotUnitShape& shape = unit.shape;
  const uint32_t keep = Routine(1);
  const ShotGroup first = Group(shape, 0), second = Group(shape, 1);
  const gp<ShotSlot> a = Occupy(first, 0, 0, kShotFlying, keep);
  const gp<ShotSlot> b = Occupy(first, shape.slots - 1, 0, kShotSpent, keep);
  // A group whose slots-in-use word is 0 is passed over, whatever its slots say.
  second.slot(3)->state = kShotFlying;
  second.slot(3)->routine = keep;

  Call(unit.walk);

  EXPECT_EQ(ran, (std::vector<uint32_t>{a.address(), b.address()}));
  EXPECT_EQ(first.in_use().get(), 2);
}

// The start routine replaces itself with the flight routine. A double-stepping unit runs both in
// the same walk, giving two log entries for one slot; the others leave the flight routine for the
// next frame.
TEST_P(ShotPoolWalkTest, ANewSlotRunsItsStartAndThenTheRoutineItInstalledWhereTheUnitDoubleSteps) {
  const Unit& unit = GetParam();
  const uint32_t flight = Routine(1);
  const uint32_t start = Routine(1, flight);
  const gp<ShotSlot> slot = Occupy(Group(unit.shape, 0), 2, 0, kShotNew, start);

  Call(unit.walk);

  const bool twice = unit.shape.walk == ShotWalk::kDoubleStep;
  EXPECT_EQ(ran.size(), twice ? 2u : 1u);
  EXPECT_EQ(CallsTo(start), 1u);
  EXPECT_EQ(CallsTo(flight), twice ? 1u : 0u);
  EXPECT_EQ(slot->routine.get(), flight);
}

TEST_P(ShotPoolWalkTest, AnEndedSlotIsFreedWithItsBodyQueuedAndItsCountsLowered) {
  const Unit& unit = GetParam();
  const ShotUnitShape& shape = unit.shape;
  const ShotGroup group = Group(shape, 1);
  // The last member is used so that a count lowered at the wrong index shows up.
  const uint32_t member = shape.members - 1;
  const uint32_t body = Body();
  // A neighbour that keeps running leaves the group's count at 1 after the other slot has ended.
  Occupy(group, 0, 0, kShotFlying, Routine(1));
  const gp<ShotSlot> ended = Occupy(group, 5, member, kShotFlying, Routine(0), body);
  SetReleased(4);

  Call(unit.walk);

  EXPECT_EQ(ended->state, kShotFree);
  // Where the unit has a single member, both slots belong to member 0 and its count falls from 2
  // to 1. With more members the ended slot was its member's only one, and 0 remains.
  EXPECT_EQ(group.live(member).get(), member == 0 ? 1 : 0);
  EXPECT_EQ(group.in_use().get(), 1);
  if (shape.bodies) {
    EXPECT_EQ(Released(), 5u);
    EXPECT_EQ(ReleasedEntry(4), body);
    EXPECT_EQ(Peek<uint32_t>(body + 8), 0u);
  } else {
    // The fragments take no collision entries: a stray word there is left.
    EXPECT_EQ(Released(), 4u);
    EXPECT_EQ(Peek<uint32_t>(body + 8), 1u);
  }
}

TEST_P(ShotPoolWalkTest, WithTheReleaseQueueFullAnEndedSlotsBodyIsSwitchedOffAndTheSlotFreed) {
  const Unit& unit = GetParam();
  if (!unit.shape.bodies) GTEST_SKIP() << "the unit takes no collision entries";
  const ShotGroup group = Group(unit.shape, 0);
  const uint32_t body = Body();
  const gp<ShotSlot> ended = Occupy(group, 1, 0, kShotSpent, Routine(0), body);
  // The build's number of sprite list entries is also the capacity of the release queue. At that
  // count nothing may be appended, so the count has to stay where it is.
  SetReleased(Build().sprite_list_entries);

  Call(unit.walk);

  EXPECT_EQ(ended->state, kShotFree);
  EXPECT_EQ(Released(), Build().sprite_list_entries);
  EXPECT_EQ(Peek<uint32_t>(body + 8), 0u);  // takes no more hits
  EXPECT_EQ(group.in_use().get(), 0);
}

// Slot 4 is live but not counted, so ending slot 0 brings the in-use word to 0 in mid-walk. The
// walk must check the word before the group and not between slots; slot 4 answers 1, so the count
// does not go below 0.
TEST_P(ShotPoolWalkTest, TheWalkGoesOnPastTheGroupsLastSlotInUse) {
  const Unit& unit = GetParam();
  const ShotGroup group = Group(unit.shape, 0);
  Occupy(group, 0, 0, kShotFlying, Routine(0));
  // Counted wrongly low, a later live slot still runs.
  const gp<ShotSlot> later = group.slot(4);
  later->state = kShotFlying;
  later->routine = Routine(1);

  Call(unit.walk);

  EXPECT_EQ(ran.back(), later.address());
  EXPECT_EQ(group.in_use().get(), 0);
}

INSTANTIATE_TEST_SUITE_P(Units, ShotPoolWalkTest, ::testing::ValuesIn(Units()), UnitName);

// The answer of a new slot's first routine is not taken as an end: the slot keeps its state and
// its count although the routine answered 0. The state is still kShotNew because neither test
// routine writes it.
TEST_F(ShotPoolTest, AFirstStepAnsweringTheEndDoesNotFreeANewSlot) {
  const uint32_t flight = Routine(1);
  const gp<ShotSlot> slot = Occupy(Group(kGunShotShape, 0), 0, 0, kShotNew, Routine(0, flight));
  Call(sym::WalkGunShots);
  EXPECT_EQ(slot->state, kShotNew);
  EXPECT_EQ(Group(kGunShotShape, 0).in_use().get(), 1);
}

TEST_F(ShotPoolTest, ASlotWithoutABodyLeavesPlayWithoutTouchingTheReleaseQueue) {
  // Occupy is given no body here, so the slot's body word is 0 and a preset count of 7 has to
  // survive the walk.
  const gp<ShotSlot> slot = Occupy(Group(kSpreadShotShape, 0), 0, 2, kShotFlying, Routine(0));
  SetReleased(7);
  Call(sym::WalkSpreadShots);
  EXPECT_EQ(slot->state, kShotFree);
  EXPECT_EQ(Released(), 7u);
  EXPECT_EQ(Group(kSpreadShotShape, 0).live(2).get(), 0);
}

// ---- Release ----------------------------------------------------------------

struct ReleaseCase {
  const char* name;
  CodeSymbol release;
  ShotUnitShape shape;
};
class ShotReleaseTest : public ShotPoolTest, public ::testing::WithParamInterface<ReleaseCase> {};

// Called directly, a release frees the slot and queues the body but leaves both counts at 1. In
// the walk they do fall, so code that releases a slot by itself has to see to the counts.
TEST_P(ShotReleaseTest, FreesTheSlotAndQueuesItsBodyLeavingTheCountsAlone) {
  const ShotGroup group = Group(GetParam().shape, 0);
  const uint32_t body = Body();
  const gp<ShotSlot> slot = Occupy(group, 0, 0, kShotFlying, 0, body);
  SetReleased(2);
  Call(GetParam().release, slot.address());
  EXPECT_EQ(slot->state, kShotFree);
  EXPECT_EQ(Released(), 3u);
  EXPECT_EQ(ReleasedEntry(2), body);
  EXPECT_EQ(Peek<uint32_t>(body + 8), 0u);
  EXPECT_EQ(group.live(0).get(), 1);
  EXPECT_EQ(group.in_use().get(), 1);
}

TEST_P(ShotReleaseTest, AFullQueueSwitchesTheBodyOffAndASlotWithoutOneQueuesNothing) {
  const ShotGroup group = Group(GetParam().shape, 0);
  const uint32_t body = Body();
  const gp<ShotSlot> full = Occupy(group, 0, 0, kShotFlying, 0, body);
  SetReleased(Build().sprite_list_entries);
  Call(GetParam().release, full.address());
  EXPECT_EQ(full->state, kShotFree);
  EXPECT_EQ(Peek<uint32_t>(body + 8), 0u);
  EXPECT_EQ(Released(), Build().sprite_list_entries);

  // The count goes back to 0 so that the queue has room again; otherwise a wrongly queued empty
  // body would be hidden by the full queue.
  SetReleased(0);
  const gp<ShotSlot> bare = Occupy(group, 1, 0, kShotSpent, 0);
  Call(GetParam().release, bare.address());
  EXPECT_EQ(bare->state, kShotFree);
  EXPECT_EQ(Released(), 0u);
}

// The fragment unit has no row, in keeping with its shape, which takes no collision entries.
INSTANTIATE_TEST_SUITE_P(
    Units, ShotReleaseTest,
    ::testing::Values(ReleaseCase{"Spread", sym::ReleaseSpreadShot, kSpreadShotShape},
                      ReleaseCase{"Gun", sym::ReleaseGunShot, kGunShotShape},
                      ReleaseCase{"Pulled", sym::ReleasePulledShot, kPulledShotShape},
                      ReleaseCase{"AimedGun", sym::ReleaseAimedGunShot, kAimedGunShotShape},
                      ReleaseCase{"Spreading", sym::ReleaseSpreadingShot, SpreadingShotShape(40)},
                      ReleaseCase{"FusedCarrier", sym::ReleaseFusedCarrierShot, kFusedCarrierShotShape},
                      ReleaseCase{"Released", sym::ReleaseReleasedShot, kReleasedShotShape},
                      ReleaseCase{"Releasing", sym::ReleaseReleasingShot, kReleasingShotShape},
                      ReleaseCase{"Fragmenting", sym::ReleaseFragmentingShot, kFragmentingShotShape}),
    [](const ::testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

// ---- The spreading shot's groups per library ----------------------------------

class SpreadingShotBuildTest : public ShotPoolTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  SpreadingShotBuildTest() : ShotPoolTest(*GetParam()) {}
};

TEST_P(SpreadingShotBuildTest, ResetAndWalkCoverTheLibrarysSlots) {
  const std::string library = GetParam()->library;
  const bool short_groups = library == "orvane_sela_normal" || library.starts_with("orvane_ambrel");
  const ShotUnitShape shape = SpreadingShotShapeOfBuild();
  ASSERT_EQ(shape.slots, short_groups ? 30u : 40u);
  // The sizes add up as 20 bytes, 164 per slot, 8 per side block and 40 more: 20 + 4920 + 240 + 40
  // = 5220 for 30 slots, and 20 + 6560 + 320 + 40 = 6940 for 40.
  EXPECT_EQ(shape.group_size, short_groups ? 5220u : 6940u);

  Call(sym::ResetSpreadingShots);
  // The second group is the telling one: a wrong group size leaves the first group's addresses
  // right and shifts all of the second's.
  const ShotGroup second = Group(shape, 1);
  EXPECT_EQ(second.address(), Addr(sym::SpreadingShotPool) + shape.group_size);
  EXPECT_EQ(second.slot(shape.slots - 1)->side_block.get(), second.address() + 20 + 164 * shape.slots +
                                                                 8 * (shape.slots - 1));
  // The word after the last side block is the next-slot index, not a slot's.
  EXPECT_EQ(second.next_slot().get(), 0);

  // The last slot of the last checked group and its member 4 lie at the far end of what the walk
  // has to cover.
  const gp<ShotSlot> last = Occupy(second, shape.slots - 1, 4, kShotFlying, Routine(0));
  Call(sym::WalkSpreadingShots);
  EXPECT_EQ(ran, std::vector<uint32_t>{last.address()});
  EXPECT_EQ(second.in_use().get(), 0);
  EXPECT_EQ(Peek<int32_t>(second.address() + shape.group_size - 4), 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, SpreadingShotBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- Slot search and limits ----------------------------------------------------

struct SearchCase {
  const char* name;
  int32_t batch;
  std::vector<uint32_t> busy;     // slots in use before the search
  std::vector<int32_t> live;      // members' live counts
  int32_t next_slot;
  std::vector<int32_t> expected;  // the picks of members 0..4
  int32_t next_after;
};
class ShotSlotSearchTest : public ShotPoolTest, public ::testing::WithParamInterface<SearchCase> {};

// Probing starts at the slot after next_slot, and next_slot ends on the last slot probed. Members
// with index below the batch size are served in order, and a member without a slot keeps -1.
TEST_P(ShotSlotSearchTest, PicksFreeSlotsForMembersBelowTheirLimit) {
  const SearchCase& row = GetParam();
  const ShotGroup group = Group(kPulledShotShape, 0);  // five members, 60 slots
  for (uint32_t i : row.busy) group.slot(i)->state = kShotFlying;
  for (size_t k = 0; k < row.live.size(); ++k) group.live(static_cast<uint32_t>(k)) = row.live[k];
  group.next_slot() = row.next_slot;

  // A fixed limit of 3 for every member, so only the row's live counts decide who is skipped.
  const ShotPicks picks = SearchShotSlots(group, row.batch, [](uint32_t) { return 3; });

  EXPECT_EQ(std::vector<int32_t>(picks.slot, picks.slot + kMaxShotMembers), row.expected);
  EXPECT_EQ(group.next_slot().get(), row.next_after);
}

// In the row with index 10, member 0 takes slot 11, member 1 already has 3 live shots and still
// uses up slot 12, and member 2 takes 13. A batch of 0 or less ends at the first free slot without
// taking it: with 7 and 8 busy the index moves from 6 to 9. A batch of 9 is cut to the five
// members. In the full group all 60 probes fail and bring the index round from 20 to 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShotSlotSearchTest,
    ::testing::Values(
        SearchCase{"FreeSlotsBehindBusyOnes", 2, {0, 1, 2}, {}, 59, {3, 4, -1, -1, -1}, 4},
        SearchCase{"AMemberAtItsLimitIsSkipped", 3, {}, {0, 3, 0}, 10, {11, -1, 13, -1, -1}, 13},
        SearchCase{"ABatchOfNoneStopsAtTheFirstFreeSlot", 0, {7, 8}, {}, 6, {-1, -1, -1, -1, -1}, 9},
        SearchCase{"TheIndexWrapsAtTheLastSlot", 1, {}, {}, 59, {0, -1, -1, -1, -1}, 0},
        // A batch size from the tables never runs past the member words.
        SearchCase{"ABatchBeyondTheMembersIsCut", 9, {}, {}, 0, {1, 2, 3, 4, 5}, 5},
        SearchCase{"ANegativeBatchTakesNothing", -2, {}, {}, 0, {-1, -1, -1, -1, -1}, 1},
        SearchCase{"AFullGroupSpendsEveryProbe", 1,
                   {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                    20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
                    40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59},
                   {}, 20, {-1, -1, -1, -1, -1}, 20}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST_F(ShotPoolTest, TheCapLowersOnlyLimitsAboveItAndOnlyWithTwoPlayers) {
  // The cap reads the number of players through the game block pointer, so the test needs a block
  // of its own before it can set the mode.
  const uint32_t block = Alloc(4096);
  SetWord(sym::GameBlockPointer, block);
  GameBlock game(block);
  struct Row {
    uint32_t players;
    int32_t limit, expected;
  };
  // The cap is 7. Two players lower 9 to 7 and leave 7 and 6 alone, while with 1 or 0 players even
  // 12 passes unchanged.
  for (const Row& row : {Row{1, 9, 9}, Row{2, 9, 7}, Row{2, 7, 7}, Row{2, 6, 6}, Row{0, 12, 12}}) {
    game.player_choice_mode() = row.players;
    EXPECT_EQ(CappedShotLimit(Guest(), row.limit, 7), row.expected) << row.players << " players, " << row.limit;
  }
}

}  // namespace
}  // namespace orvane::module::shot_pools_test
