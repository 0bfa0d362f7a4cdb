/*
 * Checks how a stage phase is loaded: dispatching it queues its tables as load requests, the
 * per-frame update adds up progress and calls a completion routine, and the next phase is then
 * prefetched. Nothing serves the requests here, so a test ends one by clearing its in_use word and
 * sets entry_index to imitate progress. The tests read results from the phase load block, the
 * request slots and the recorded calls.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/stage/phase_loading.h"
#include "generated/module/stage/stage_loader.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// The progress value that stands for a finished load, and also for the state before any load was
// started.
constexpr uint32_t kLoaded = 99999;
constexpr uint32_t kNone = 0xFFFFFFFF;

// Every stage table n of the directory names one file, n; doubles at the
// archive's prefetch and purge and at the sprite release.
class PhaseLoadingTest : public ModuleTest {
 protected:
  PhaseLoadingTest() {
    for (uint32_t n = 0; n < kStageTables; ++n) {
      const gp<StageFileEntry> table(Alloc(2 * sizeof(StageFileEntry)));
      table[0].file = static_cast<int16_t>(n);
      // The entry with file -1 closes the table, so each table yields a single file.
      table[1].file = -1;
      SetWord(sym::StageTableDirectory, table.address(), n);
    }
    for (CodeSymbol symbol : {sym::PrefetchEntry, sym::RequestArchivePurge, sym::ReleaseSprite}) {
      RegisterRoutine(ThisImage(), symbol);
    }
    // 0 is a real phase, so a word left at 0 would make the first prefetch of phase 0 look like a
    // repeat and be skipped.
    SetWord(sym::LastPrefetchedPhase, kNone);
    completion = NewRoutine();
  }
  PhaseLoadBlock& Block() { return *PhaseLoad(Guest()); }
  // A built group entry holding a texture (0 none).
  static void Hold(StageGroupEntry& e, uint32_t texture) {
    e.built = 1;
    e.texture = texture;
  }
  LoadRequest& Request(uint32_t slot) {
    return gp<LoadRequest>(Addr(sym::StageTableRunSlots))[slot];
  }
  // Since table n names file n, the list can be read as table numbers. It grows over the whole
  // test.
  std::vector<uint32_t> Prefetched() {
    std::vector<uint32_t> files;
    for (const auto& call : CallsOf(sym::PrefetchEntry)) files.push_back(static_cast<uint32_t>(call.r[0]));
    return files;
  }
  uint32_t completion = 0;
};

struct DispatchCase {
  uint32_t phase;
  std::vector<uint32_t> tables;    // queued, in order
  std::vector<uint32_t> serials;   // the ten serial words
  std::vector<uint32_t> prefetch;  // the tables its prefetch reads ahead
};

// A serial stands in the word of its table's place, and an empty place uses up no number: phase 4
// queues 24, 11 and 16 and gets 1, 2, 0, 3. A prefetch may read more than the phase loads, as
// table 25 for phase 1, and phase 5 loads nothing but still prefetches three tables.
const DispatchCase kDispatchCases[] = {
    {0, {7, 18, 12}, {1, 2, 3, 0, 0, 0, 0, 0, 0, 0}, {7, 18, 12}},
    {1, {22, 8, 19, 13}, {1, 2, 3, 4, 0, 0, 0, 0, 0, 0}, {25, 22, 8, 19, 13}},
    {2, {23, 9, 20, 14}, {1, 2, 3, 4, 0, 0, 0, 0, 0, 0}, {26, 23, 9, 20, 14}},
    {3, {10, 21, 15}, {1, 2, 3, 0, 0, 0, 0, 0, 0, 0}, {27, 10, 21, 15}},
    {4, {24, 11, 16}, {1, 2, 0, 3, 0, 0, 0, 0, 0, 0}, {28, 24, 11, 16}},
    {5, {}, std::vector<uint32_t>(10, 0), {29, 3, 4}},
    {10, {30, 12}, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0}, {30, 12}},
    {14, {34, 16}, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0}, {34, 16}},
    {7, {}, std::vector<uint32_t>(10, 0), {}},
    {15, {}, std::vector<uint32_t>(10, 0), {}},
};

class PhaseTableTest : public PhaseLoadingTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(PhaseTableTest, QueuesReleasesAndPrefetchesThePhasesTables) {
  const DispatchCase& d = GetParam();
  // Filled with 99 so that the zeros expected below prove that the dispatch clears the words it
  // does not use.
  for (uint32_t i = 0; i < kPhaseSerials; ++i) Block().serials[i] = 99;
  Call(sym::DispatchStagePhase, d.phase, completion, 5u);
  std::vector<uint32_t> serials, tables;
  for (const auto& s : Block().serials) serials.push_back(s.get());
  // Requests are taken from slot 0 onward in a fresh module, so the first slot not in use ends the
  // phase's list.
  for (uint32_t i = 0; i < kLoadRequests && Request(i).in_use.get(); ++i) {
    tables.push_back(Request(i).table.get());
    EXPECT_NE(Request(i).queued.get(), 0u);
  }
  EXPECT_EQ(serials, d.serials);
  EXPECT_EQ(tables, d.tables);
  EXPECT_EQ(Block().phase.get(), d.phase);
  EXPECT_EQ(Block().loading.get(), 1u);
  EXPECT_EQ(Block().waiting.get(), 1u);

  // The release gives back exactly the tables loaded.
  for (uint32_t n = 0; n < kStageTables; ++n) {
    // Each group gets a texture that encodes its table number, so a release of the wrong table, or
    // in the wrong order, shows up in the list below.
    StageTableGroup& g = gp<StageTableGroup>(Addr(sym::StageTableGroups))[n];
    Hold(g.entries[0], 0x1000 + n);
    g.count = 1;
  }
  Call(sym::DispatchStagePhaseB);
  std::vector<uint32_t> released;
  for (const auto& call : CallsOf(sym::ReleaseSprite)) released.push_back(static_cast<uint32_t>(call.r[0]) - 0x1000);
  EXPECT_EQ(released, d.tables);
  EXPECT_EQ(Block().loading.get() + Block().waiting.get(), 0u);

  Call(sym::PrefetchPhase, d.phase);
  EXPECT_EQ(Prefetched(), d.prefetch);
  EXPECT_EQ(CallsOf(sym::RequestArchivePurge).size(), 1u);
  // Only a phase with tables of its own is remembered. Repeating it does nothing, so the purge
  // count stays at 1; phase 5 prefetches 29, 3 and 4 but is not remembered, so its second call
  // purges again and the count is 2.
  const bool remembered = !d.tables.empty();
  EXPECT_EQ(WordAt(sym::LastPrefetchedPhase), remembered ? d.phase : kNone);
  Call(sym::PrefetchPhase, d.phase);
  EXPECT_EQ(CallsOf(sym::RequestArchivePurge).size(), remembered ? 1u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Phases, PhaseTableTest, ::testing::ValuesIn(kDispatchCases),
                         [](const ::testing::TestParamInfo<DispatchCase>& info) {
                           return "Phase" + std::to_string(info.param.phase);
                         });

TEST_F(PhaseLoadingTest, AZeroRoutineOrArgumentKeepsTheEarlierOne) {
  const uint32_t other = NewRoutine();
  // Phase 7 queues no tables, so these calls change the routine and argument without filling
  // request slots.
  Call(sym::DispatchStagePhase, 7u, other, 9u);
  Call(sym::DispatchStagePhase, 7u, 0u, 0u);
  EXPECT_EQ(Block().routine.get(), other);
  EXPECT_EQ(Block().argument.get(), 9u);
  Call(sym::DispatchStagePhase, 7u, completion, 0u);
  EXPECT_EQ(Block().routine.get(), completion);
  EXPECT_EQ(Block().argument.get(), 9u);
}

TEST_F(PhaseLoadingTest, TheLoadReportsProgressThenCompletesOnce) {
  EXPECT_EQ(Call<uint32_t>(sym::GetPhaseLoadProgress), kLoaded);  // nothing ever loaded
  Call(sym::DispatchStagePhase, 4u, completion, 0x55u);
  // Phase 4 holds slots 0 to 2. Progress is the sum of their entry indices, finished requests
  // included: 3 + 2 + 0 = 5.
  Request(0).entry_index = 3;
  Request(1).in_use = 0;  // done after 2 entries
  Request(1).entry_index = 2;
  Call(sym::UpdatePhaseLoad);
  EXPECT_EQ(Block().progress.get(), 5u);
  EXPECT_EQ(Call<uint32_t>(sym::GetPhaseLoadProgress), 5u);
  EXPECT_EQ(CallsTo(completion), 0u);

  // With the last two requests ended, the next update calls the routine with its argument and
  // clears the routine, which is why it cannot be called twice.
  Request(0).in_use = 0;
  Request(2).in_use = 0;
  Call(sym::UpdatePhaseLoad);
  ASSERT_EQ(CallsTo(completion), 1u);
  for (const auto& call : calls()) {
    if (call.address == completion) {
      EXPECT_EQ(call.r[0], 0x55u);
    }
  }
  EXPECT_EQ(Block().routine.get() + Block().waiting.get() + Block().loading.get(), 0u);
  EXPECT_EQ(Block().progress.get(), kLoaded);
  EXPECT_EQ(Call<uint32_t>(sym::GetPhaseLoadProgress), kLoaded);
  EXPECT_EQ(Prefetched(), (std::vector<uint32_t>{29, 3, 4}));  // phase 5 follows phase 4

  // An update without a load still writes the progress word, which drops from the loaded value to
  // 0.
  Call(sym::UpdatePhaseLoad);  // no load under way
  EXPECT_EQ(CallsTo(completion), 1u);
  EXPECT_EQ(Block().progress.get(), 0u);
}

// A phase outside the table queues nothing and completes on the next frame;
// a late phase leads to the prefetch of the phase its number ends in, plus 1.
TEST_F(PhaseLoadingTest, APhaseOutsideTheTableCompletesAtOnce) {
  Call(sym::DispatchStagePhase, 13u, completion, 1u);
  // Phase 13 took slots 0 and 1. They are freed so that only phase 8 is left to wait for; slot 2,
  // the next in the ring, must then stay empty.
  for (uint32_t i = 0; i < 2; ++i) Request(i).in_use = 0;
  Call(sym::DispatchStagePhase, 8u, completion, 1u);
  EXPECT_EQ(Request(2).in_use.get(), 0u);
  Call(sym::UpdatePhaseLoad);
  EXPECT_EQ(CallsTo(completion), 1u);
  EXPECT_EQ(Block().progress.get(), kLoaded);
  EXPECT_TRUE(Prefetched().empty());  // phase 9
  Call(sym::DispatchStagePhase, 13u, completion, 1u);
  // The ring goes on from where it stopped, so the second dispatch of phase 13 lies in slots 2 and
  // 3.
  for (uint32_t i = 2; i < 4; ++i) Request(i).in_use = 0;
  Call(sym::UpdatePhaseLoad);
  EXPECT_EQ(Prefetched(), (std::vector<uint32_t>{28, 24, 11, 16}));  // phase 4
}

TEST_F(PhaseLoadingTest, AFullRingLeavesTheSerialAtZero) {
  // Leaves one slot free. The phase's first table takes it with serial 16, after the 15 requests
  // made here, and the other two find no room.
  for (uint32_t i = 0; i < kLoadRequests - 1; ++i) Call<uint32_t>(sym::LoadStageTable, 0u, 1u);
  Call(sym::DispatchStagePhase, 0u, completion, 0u);
  EXPECT_EQ(Block().serials[0].get(), 16u);
  EXPECT_EQ(Block().serials[1].get(), 0u);
  EXPECT_EQ(Block().serials[2].get(), 0u);
  for (uint32_t i = 0; i < kLoadRequests; ++i) Request(i).in_use = 0;
  // The load completes although two tables were never queued: a serial of 0 is not waited for.
  Call(sym::UpdatePhaseLoad);
  EXPECT_EQ(CallsTo(completion), 1u);
}

// Nor is a table whose directory word is 0: the image holds no description
// for it.
TEST_F(PhaseLoadingTest, ATableOutsideTheDirectoryOrWithoutADescriptionIsNotPrefetched) {
  // kStageTables is the first number past the end of the directory.
  Call(sym::PrefetchStageTable, kStageTables, 1u);
  EXPECT_TRUE(Prefetched().empty());
  SetWord(sym::StageTableDirectory, 0, 7);
  Call(sym::PrefetchStageTable, 7u, 1u);
  EXPECT_TRUE(Prefetched().empty());
  // Table 6 still has its description, so the single call recorded is its own; the second argument
  // is passed on to PrefetchEntry.
  Call(sym::PrefetchStageTable, 6u, 1u);
  ASSERT_EQ(CallsOf(sym::PrefetchEntry).size(), 1u);
  EXPECT_EQ(CallsOf(sym::PrefetchEntry)[0].r[1], 1u);
}

}  // namespace
}  // namespace orvane::module
