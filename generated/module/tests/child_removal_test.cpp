/*
 * Runs each removal routine in a table against a hand-built child and checks what becomes of the
 * display entry its work area points to. A routine reaches the entry through two links, the work
 * area address at child + 2304 and then its own offset in that area. The table is run with an
 * entry present, with none and with a full queue; a last test calls the shared hit routines
 * directly.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "generated/module/tests/child_fixture.h"

namespace orvane::module {
namespace {

class ChildRemovalTest : public ChildTest {
 protected:
  // A child whose work area holds an active display entry at `offset`.
  uint32_t ChildWithEntry(uint32_t offset) {
    MakeChild(0, 0, 0, 0);
    const uint32_t work = Alloc(600);
    Poke<uint32_t>(child() + 2304, work);
    const uint32_t entry = Alloc(40);
    Poke<uint32_t>(entry + 8, 1);
    Poke<uint32_t>(work + offset, entry);
    return entry;
  }
};

struct RemovalRow {
  CodeSymbol routine;
  // Byte offset of the word holding the entry's address; the largest, 528, still fits the 600
  // bytes allocated.
  uint32_t entry_word;
};
const RemovalRow kRemovals[] = {
    {sym::RemoveEntry96, 96},      {sym::RemoveEntry96Type1a5, 96}, {sym::RemoveEntry96Type1a6, 96},
    {sym::RemoveEntry96Twin1, 96}, {sym::RemoveEntry96Twin2, 96},   {sym::Type1a4Remove, 528},
    {sym::Type1a7Remove, 204},     {sym::Type1a7RemoveTwin, 204},   {sym::ReleaseDrawingEntry, 132},
    {sym::UnitARelease, 144},      {sym::UnitKRelease, 60},
};

TEST_F(ChildRemovalTest, QueuesTheDisplayEntryForRelease) {
  for (const RemovalRow& row : kRemovals) {
    const uint32_t entry = ChildWithEntry(row.entry_word);
    // Read before each run, so a row passes only by adding exactly one record, whatever earlier
    // rows left queued.
    const uint32_t count = ReleaseCount();
    Run(row.routine);
    ASSERT_EQ(ReleaseCount(), count + 1) << row.entry_word;
    EXPECT_EQ(Released(count), entry);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
  }
}

TEST_F(ChildRemovalTest, WithoutAnEntryNothingIsQueued) {
  for (const RemovalRow& row : kRemovals) {
    MakeChild(0, 0, 0, 0);
    Poke<uint32_t>(child() + 2304, Alloc(600));
    Run(row.routine);
    EXPECT_EQ(ReleaseCount(), 0u) << row.entry_word;
  }
}

TEST_F(ChildRemovalTest, AFullQueueStillSwitchesTheEntryOff) {
  for (const RemovalRow& row : kRemovals) {
    const uint32_t entry = ChildWithEntry(row.entry_word);
    // A non-zero routine word goes in first, so the 0 read back shows that the removal cleared it.
    Poke<uint32_t>(entry + 32, Addr(sym::GuestReturnOne));
    Poke<uint32_t>(Addr(sym::HitRemovalCount), 3000);
    Run(row.routine);
    EXPECT_EQ(ReleaseCount(), 3000u) << row.entry_word;
    EXPECT_EQ(Released(2999), 0u);
    // No hit routine runs on the work area that goes with the record.
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u) << row.entry_word;
    EXPECT_EQ(Peek<uint32_t>(entry + 32), 0u) << row.entry_word;
  }
}

TEST_F(ChildRemovalTest, TheSharedHitRoutineTakesEveryHit) {
  for (CodeSymbol routine : {sym::GuestReturnOne, sym::GuestReturnOneType1a5, sym::GuestReturnOneType1a6,
                             sym::GuestReturnOneType1a7, sym::GuestReturnOneIdleTask}) {
    EXPECT_EQ(Call<uint32_t>(routine, 0u, 0u, 0u), 1u);
  }
}

}  // namespace
}  // namespace orvane::module
