/*
 * Runs the guest's scene routines and judges them by what they leave in guest memory. One group of
 * tests starts the scene through the event scheduler: work areas are filled with a non-zero byte
 * first, so that finding them zero proves the setup ran, and the node's routine words show the
 * hand-over to the frame routine. Another group places elements in four pools, each tied to a
 * display entry, and reads the removal queue to see which entries a release took and in what
 * order. The rest call the clear and lookup routines directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/tests/scene_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kQueueCapacity = 3000;
constexpr uint32_t kScenePriority = 38;

class SceneGroupsTest : public SceneTest {
 protected:
  SceneGroupsTest() { Scheduler(Guest()).serial = 1; }

  // An element starts 4 bytes into its 668-byte record, so Group1(2) is the pool's address + 1340.
  // Groups 3 and 4 follow the same pattern with their own strides.
  uint32_t Group1(uint32_t k) { return Addr(sym::SceneGroup1Pool) + 668 * k + 4; }
  // Group 2 has two sides of 12436 bytes, each with 60 bytes ahead of its 164-byte elements:
  // Group2(1, 5) is 12436 + 60 + 820 = 13316 bytes into the pool.
  uint32_t Group2(uint32_t side, uint32_t i) {
    return Addr(sym::SceneGroup2Pool) + 12436 * side + 60 + 164 * i;
  }
  uint32_t Group3(uint32_t k) { return Addr(sym::SceneGroup3Pool) + 2528 * k + 4; }
  uint32_t Group4(uint32_t k) { return Addr(sym::SceneGroup4Pool) + 212 * k + 4; }
  // Gives the element a live byte and an enabled display entry.
  uint32_t Place(uint32_t element, uint8_t state = 1) {
    const uint32_t entry = NewEntry();
    EntryAt(entry)->enabled = 1;
    Poke<uint8_t>(element, state);
    // The element keeps its entry's address 128 bytes in, which is how a release gets from an
    // element to its entry.
    Poke<uint32_t>(element + 128, entry);
    return entry;
  }
  // Copies just the counted part of the queue, in order, so one comparison catches a missing,
  // extra or misplaced entry.
  std::vector<uint32_t> Queued() {
    std::vector<uint32_t> out;
    const uint32_t n = Word(Guest(), sym::HitRemovalCount);
    for (uint32_t i = 0; i < n; ++i) out.push_back(WordAt(sym::HitRemovalQueue, i));
    return out;
  }
  // The value must not be zero, or AreasClear would pass without any clearing. The sizes here and
  // in AreasClear have to agree.
  void FillAreas(uint8_t value) {
    std::fill_n(HostOf(Addr(sym::Type0OptionBlock)), 1256, value);
    std::fill_n(HostOf(Addr(sym::Type1OptionBlock)), 7536, value);
    std::fill_n(HostOf(Addr(sym::Type3OptionBlock)), 4704, value);
  }
  bool AreasClear() {
    const auto clear = [this](DataSymbol area, uint32_t size) {
      const uint8_t* p = HostOf(Addr(area));
      return std::all_of(p, p + size, [](uint8_t b) { return b == 0; });
    };
    return clear(sym::Type0OptionBlock, 1256) && clear(sym::Type1OptionBlock, 7536) &&
           clear(sym::Type3OptionBlock, 4704);
  }
};

TEST_F(SceneGroupsTest, SceneStartSetsUpOnceAndThenRunsTheSceneRoutinesEveryFrame) {
  FillAreas(0x5A);
  const uint32_t key =
      Call<uint32_t>(sym::SetEventEntry, Addr(sym::SceneStart), kScenePriority, 0u);
  // This first pass runs SceneStart itself, which puts SceneFrameRoutine in its own node; the
  // frame's routines are therefore looked for in the second pass.
  Call(sym::CallTableRoutines);
  EXPECT_EQ(CallsTo(Addr(sym::ResetStageObjects)), 1u);
  EXPECT_TRUE(AreasClear());
  const gp<EventNode> node(Call<uint32_t>(sym::FindEventNode, key));
  ASSERT_TRUE(node);
  EXPECT_EQ(node->routine.get(), Addr(sym::SceneFrameRoutine));
  EXPECT_EQ(node->end_routine.get(), Addr(sym::SceneReleaseGroups));
  EXPECT_EQ(node->end_argument.get(), 0u);

  // The setup's calls are dropped from the log, since ResetStageObjects is also in the list below
  // and must not show up again in a later frame.
  ClearCalls();
  Call(sym::CallTableRoutines);
  const std::initializer_list<CodeSymbol> scene = {sym::SceneRoutineA, sym::SceneRoutineB,
                                                   sym::SceneRoutineC, sym::UpdateScenePools,
                                                   sym::ResetStageObjects};
  EXPECT_EQ(Neighbours(scene),
            (std::vector<uint32_t>{Addr(sym::SceneRoutineA), Addr(sym::SceneRoutineB),
                                   Addr(sym::SceneRoutineC), Addr(sym::UpdateScenePools)}));
  ClearCalls();
  // The B variant runs the same three routines but leaves out UpdateScenePools.
  Call(sym::SceneFrameRoutineB);
  EXPECT_EQ(Neighbours(scene),
            (std::vector<uint32_t>{Addr(sym::SceneRoutineA), Addr(sym::SceneRoutineB),
                                   Addr(sym::SceneRoutineC)}));
}

TEST_F(SceneGroupsTest, SceneStartWithAnUnlistedKeyStillSetsUp) {
  FillAreas(0x5A);
  const uint32_t other = Call<uint32_t>(sym::SetEventEntry, NewRoutine(), 30, 0u);
  Call(sym::CallTableRoutines);
  // Only one event was set, so other + 1 matches no node. The setup must still run, and the node
  // that does exist must not be given the scene's end routine.
  Call(sym::SceneStart, other + 1);
  EXPECT_EQ(CallsTo(Addr(sym::ResetStageObjects)), 1u);
  EXPECT_TRUE(AreasClear());
  EXPECT_EQ(gp<EventNode>(Call<uint32_t>(sym::FindEventNode, other))->end_routine.get(), 0u);
}

TEST_F(SceneGroupsTest, ReleaseQueuesGroupTwoThenOneThenFourThenThree) {
  const uint32_t g2a = Place(Group2(0, 3));
  const uint32_t g2b = Place(Group2(1, 0), 3);
  Poke<uint8_t>(Group2(1, 5), 2);  // live without an entry
  const uint32_t g2free = NewEntry();
  Poke<uint32_t>(Group2(0, 4) + 128, g2free);  // free: left alone
  std::vector<uint32_t> g1, g3, g4;
  for (uint32_t k = 0; k < 8; ++k) {
    // Records 2 and 6 get no entry, so the release has to step over gaps in both chains. Element 5
    // of group 1 has a live byte of 0 but its entry is still expected in the queue, unlike the
    // free element of group 2 above.
    if (k != 2) g1.push_back(Place(Group1(k), k == 5 ? 0 : 2));
    if (k != 6) g3.push_back(Place(Group3(k), 2));
  }
  for (uint32_t k = 0; k < 2; ++k) g4.push_back(Place(Group4(k), 2));
  Word(Guest(), sym::SceneScrollWords, 0) = 7;
  Word(Guest(), sym::SceneScrollWords, 1) = 8;

  Call(sym::SceneReleaseGroups);
  std::vector<uint32_t> expected = {g2a, g2b};
  expected.insert(expected.end(), g1.begin(), g1.end());
  expected.insert(expected.end(), g4.begin(), g4.end());
  expected.insert(expected.end(), g3.begin(), g3.end());
  EXPECT_EQ(Queued(), expected);
  for (uint32_t entry : expected) EXPECT_EQ(EntryAt(entry)->enabled.get(), 0u);
  // Group 2's live bytes are cleared, the chains' stay; no entry word goes.
  EXPECT_EQ(Peek<uint8_t>(Group2(0, 3)), 0u);
  EXPECT_EQ(Peek<uint8_t>(Group2(1, 0)), 0u);
  EXPECT_EQ(Peek<uint8_t>(Group2(1, 5)), 0u);
  EXPECT_EQ(Peek<uint32_t>(Group2(0, 3) + 128), g2a);
  EXPECT_EQ(Peek<uint8_t>(Group1(0)), 2u);
  EXPECT_EQ(Peek<uint8_t>(Group3(0)), 2u);
  EXPECT_EQ(Peek<uint32_t>(Group1(0) + 128), g1[0]);
  EXPECT_EQ(WordAt(sym::SceneScrollWords, 0), 0u);
  EXPECT_EQ(WordAt(sym::SceneScrollWords, 1), 0u);
}

TEST_F(SceneGroupsTest, AReleaseIntoANearlyFullQueueQueuesOneEntryAndSwitchesTheRestOff) {
  // Leaves a single free slot, number 2999. Group 1 is released before group 4, so its first
  // element takes the slot and the other two entries find the queue full.
  Word(Guest(), sym::HitRemovalCount) = kQueueCapacity - 1;
  const uint32_t first = Place(Group1(0));
  const uint32_t second = Place(Group1(1));
  const uint32_t fourth = Place(Group4(0));
  // A non-zero handler, so that its clearing can be seen below.
  EntryAt(second)->handler = 0x1234;
  EntryAt(fourth)->handler = 0x1234;
  Call(sym::SceneReleaseGroups);
  EXPECT_EQ(Word(Guest(), sym::HitRemovalCount).get(), kQueueCapacity);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, kQueueCapacity - 1), first);
  EXPECT_EQ(EntryAt(first)->enabled.get(), 0u);
  // Left on the list, but taking no contacts and calling no hit routine on
  // a slot that the next element takes.
  for (const uint32_t dropped : {second, fourth}) {
    EXPECT_EQ(EntryAt(dropped)->enabled.get(), 0u);
    EXPECT_EQ(EntryAt(dropped)->handler.get(), 0u);
  }
}

TEST_F(SceneGroupsTest, RestartReleasesResetsAndClearsInThatOrder) {
  const uint32_t entry = Place(Group4(1), 2);
  // The hook looks in from the middle of the restart: the queue must already hold the entry.
  // Dirtying the areas here means they can only end up zero if they are cleared after the reset.
  RegisterRoutine(ThisImage(), sym::ResetStageObjects, [&](PPCContext&, uint8_t*) {
    // The groups are released before the pools are made again.
    EXPECT_EQ(Queued(), std::vector<uint32_t>{entry});
    FillAreas(0x5A);
  });
  Call(sym::SceneRestart);
  EXPECT_EQ(CallsTo(Addr(sym::ResetStageObjects)), 1u);
  EXPECT_TRUE(AreasClear());
}

TEST_F(SceneGroupsTest, ClearSceneAreasClearsTheThreeWorkAreas) {
  FillAreas(0x77);
  Call(sym::ClearSceneAreas);
  EXPECT_TRUE(AreasClear());
}

TEST_F(SceneGroupsTest, ElementClearAtEveryAddressEndsTheElementAndSkipsAMissingEntry) {
  for (CodeSymbol clear :
       {sym::SceneElementClear, sym::SceneElementClearB, sym::SceneElementClearC}) {
    const uint32_t with_entry = Alloc(200);
    const uint32_t entry = Place(with_entry, 2);
    EXPECT_EQ(Call<uint32_t>(clear, with_entry), with_entry);
    EXPECT_EQ(Peek<uint8_t>(with_entry), 0u);
    EXPECT_EQ(EntryAt(entry)->enabled.get(), 0u);
    // The entry is switched off, but the element goes on pointing at it.
    EXPECT_EQ(Peek<uint32_t>(with_entry + 128), entry);

    const uint32_t without = Alloc(200);
    Poke<uint8_t>(without, 3);
    EXPECT_EQ(Call<uint32_t>(clear, without), without);
    EXPECT_EQ(Peek<uint8_t>(without), 0u);
  }
}

struct LookupRow {
  uint32_t i;
  uint32_t mode;
  uint32_t table;
};
// Modes 0, 3 and 5 read table 1, mode 1 reads table 2 and mode 2 reads table 3.
const LookupRow kLookupRows[] = {
    {0, 0, 1}, {3, 0, 1}, {1, 1, 2}, {2, 2, 3}, {2, 3, 1}, {1, 5, 1},
};

TEST_F(SceneGroupsTest, LookupAReadsTheModesTableAndLookupBAddsThreeTimesTheCount) {
  // Fills four tables of four words so that each value names its place: word 6 is table 1, index
  // 2, and holds 102. The row {2, 2, 3} must therefore return 302.
  for (uint32_t w = 0; w < 16; ++w) SetWord(sym::SceneLookupTables, 100 * (w / 4) + w % 4, w);
  for (const LookupRow& row : kLookupRows) {
    EXPECT_EQ(Call<uint32_t>(sym::SceneTableLookupA, row.i, row.mode), 100 * row.table + row.i)
        << "index " << row.i << " mode " << row.mode;
  }
  EXPECT_EQ(Call<uint32_t>(sym::SceneTableLookupB, 2u, 5u), 2u + 15u);
  // The count is signed: 1 + 3 * -2 gives -5, not a large unsigned number.
  EXPECT_EQ(Call<int32_t>(sym::SceneTableLookupB, 1u, static_cast<uint32_t>(-2)), 1 - 6);
}

}  // namespace
}  // namespace orvane::module
