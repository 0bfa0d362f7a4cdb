/*
 * Exercises the guest routines that run a pool of 26 item entries: spawning into a kind's range,
 * the walk that updates items, the reset and some small accessors. Tests set up guest memory
 * through the ItemTest fixture, call a routine by its symbol, then read back the entry, the in-use
 * count and the release stack. The byte at +0 marks an entry as taken, while the count is kept
 * apart from it, so several tests make the two disagree to show which one a routine obeys.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generated/module/tests/item_fixture.h"

namespace orvane::module::item_pool_test {
namespace {

// One pixel in 16.16 fixed point, so the screen edges 0xF00000 and 0x1400000 used below are 240
// and 320 pixels.
constexpr int32_t kPixel = 0x10000;

class ItemPoolTest : public ItemTest {
 protected:
  explicit ItemPoolTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ItemTest(build) {
    // Distinct marker addresses show which kind's word was read; kind 2 gets 0x88100008. They are
    // compared but not run, so a test that steps a spawned item must first put a real routine in
    // the table.
    for (uint32_t kind = 0; kind < 5; ++kind) SetWord(sym::ItemKindRoutines, 0x88100000 + 4 * kind, kind);
    Poke<int32_t>(block() + Build().layer_step_words + 4, 3 * kPixel);  // layer 1's step
    Poke<int32_t>(block() + Build().layer_step_words + 8, 5 * kPixel);  // layer 2's
  }
  // A routine that answers `result` and counts its calls by item.
  uint32_t Routine(uint32_t result) {
    // r3 brings the item's address in and takes the answer out, so it is saved before being
    // overwritten. An answer of 1 keeps the item and 0 ends it.
    return NewRoutine([this, result](PPCContext& ctx, uint8_t*) {
      stepped.push_back(static_cast<uint32_t>(ctx.r3));
      ctx.r3 = result;
    });
  }
  std::vector<uint32_t> stepped;
};

// ---- Spawn -----------------------------------------------------------------

TEST_F(ItemPoolTest, SpawnFillsTheFirstFreeEntryOfItsKindsRange) {
  Call(sym::SpawnItem, 2u, 100 * kPixel, 40 * kPixel);
  const uint32_t item = Item(16);
  EXPECT_EQ(Peek<uint8_t>(item), 1u);
  EXPECT_EQ(Peek<uint8_t>(item + 1), 0u);
  EXPECT_EQ(Peek<uint8_t>(item + 2), 2u);
  // An update with a non-zero selector adds the same 3 pixels back, which puts the item at the
  // requested 100 on its first step.
  EXPECT_EQ(Peek<int32_t>(item + 12), 97 * kPixel);  // layer 1's step taken off once
  EXPECT_EQ(Peek<int32_t>(item + 16), 40 * kPixel);
  EXPECT_EQ(Peek<uint32_t>(item + 20), 180u);
  EXPECT_EQ(Peek<int32_t>(item + 52), 1);
  EXPECT_EQ(Peek<uint32_t>(item + 140), block());
  EXPECT_EQ(Peek<uint32_t>(item + 148), 0x88100008u);
  EXPECT_EQ(InUse(), 1u);
}

// A refused spawn answers the kind it was given. No kind in the table is 180, so the answer alone
// tells success from refusal.
TEST_F(ItemPoolTest, SpawnTakesOnlyEntriesOfItsKindAndAnswers180OrTheKind) {
  const struct {
    const char* name;
    uint32_t kind;
    std::vector<uint32_t> taken;  // entries already in use
    int expected;                 // the entry it takes, or -1
  } kRows[] = {
      {"kind 0", 0, {}, 0},
      {"kind 0 past the taken", 0, {0, 1}, 2},
      {"kind 1", 1, {}, 12},
      {"kind 2", 2, {}, 16},
      {"kind 3", 3, {}, 24},
      {"kind 4 shares kind 2's", 4, {16, 17}, 18},
      {"kind 3 range full", 3, {24, 25}, -1},
      {"kind 0 range full", 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, -1},
      {"kind 5", 5, {}, -1},
      {"a negative kind", 0xFFFFFFFF, {}, -1},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    Call(sym::ResetItemPool, block());
    for (uint32_t k : row.taken) PlaceItem(k, 0, 0);
    const uint32_t answer = Call<uint32_t>(sym::SpawnItem, row.kind, 0, 0);
    EXPECT_EQ(answer, row.expected < 0 ? row.kind : 180u);
    EXPECT_EQ(InUse(), row.taken.size() + (row.expected < 0 ? 0 : 1));
    if (row.expected >= 0) {
      EXPECT_EQ(Peek<uint8_t>(Item(row.expected) + 2), row.kind);
    }
  }
}

TEST_F(ItemPoolTest, AFullPoolRefusesEveryKind) {
  // The count is raised while the entries stay free, so the refusal has to come from the count and
  // not from a search. The answer 0 is the kind asked for.
  SetInUse(26);
  EXPECT_EQ(Call<uint32_t>(sym::SpawnItem, 0u, 0, 0), 0u);
  EXPECT_EQ(Peek<uint8_t>(Item(0)), 0u);
  EXPECT_EQ(InUse(), 26u);
}

// ---- Update ----------------------------------------------------------------

TEST_F(ItemPoolTest, UpdateDriftsEachItemByItsBlocksLayerThenRunsItsRoutine) {
  const uint32_t keep = Routine(1);
  for (int32_t selector : {0, 7}) {
    SCOPED_TRACE(selector);
    Call(sym::ResetItemPool, block());
    // Zero selects layer 2, giving 100 + 5 = 105 pixels; 7 selects layer 1, giving 100 + 3 = 103.
    Poke<int32_t>(block() + 88, selector);
    const uint32_t item = PlaceItem(3, 100 * kPixel, 50 * kPixel, keep);
    stepped.clear();
    Call(sym::UpdateItemPool);
    EXPECT_EQ(Peek<int32_t>(item + 12), (selector != 0 ? 103 : 105) * kPixel);
    EXPECT_EQ(stepped, std::vector<uint32_t>{item});
    EXPECT_EQ(InUse(), 1u);
  }
}

TEST_F(ItemPoolTest, UpdateFreesItemsThatEndOrLeaveTheScreen) {
  Poke<int32_t>(block() + 88, 1);
  // Selector 1 picks layer 1, whose step is now zero, so the rows' positions reach the bounds
  // check unmoved. With a step of 3 pixels the item on the right edge would drift out.
  Poke<int32_t>(block() + Build().layer_step_words + 4, 0);
  // The edges count as on screen, and one unit beyond them does not. A non-zero hold word exempts
  // an item from the check. A routine that answers 0 frees its item without releasing the list
  // entry, even when the item is off screen.
  const struct {
    const char* name;
    int32_t x, y;
    uint32_t result, hold;
    bool stays, released;
  } kRows[] = {
      {"on the right edge", 0xF00000, 10, 1, 0, true, false},
      {"on the bottom edge", 10, 0x1400000, 1, 0, true, false},
      {"on the top left corner", 0, 0, 1, 0, true, false},
      {"one unit left", -1, 10, 1, 0, false, true},
      {"one unit right", 0xF00001, 10, 1, 0, false, true},
      {"one unit above", 10, -1, 1, 0, false, true},
      {"one unit below", 10, 0x1400001, 1, 0, false, true},
      {"held far off", -0x1000000, 0x4000000, 1, 1, true, false},
      {"its routine ends it", 10, 10, 0, 0, false, false},
      {"its routine ends it off screen", -50, 10, 0, 0, false, false},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    Call(sym::ResetItemPool, block());
    SetReleased(0);
    const uint32_t item = PlaceItem(0, row.x, row.y, Routine(row.result));
    Poke<uint32_t>(item + 128, row.hold);
    const uint32_t entry = GiveListEntry(item);
    Call(sym::UpdateItemPool);
    EXPECT_EQ(Peek<uint8_t>(item) != 0, row.stays);
    EXPECT_EQ(InUse(), row.stays ? 1u : 0u);
    EXPECT_EQ(Released(), row.released ? 1u : 0u);
    if (row.released) {
      EXPECT_EQ(ReleasedEntry(0), entry);
      EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
      EXPECT_EQ(Peek<uint32_t>(item + 144), 0u);
    } else {
      EXPECT_EQ(Peek<uint32_t>(item + 144), entry);
    }
  }
}

TEST_F(ItemPoolTest, AnItemLeavingWithTheReleaseStackFullSwitchesItsEntryOff) {
  // Neither layer's step, 3 or 5 pixels, can bring an item back from 20 pixels out, so the
  // selector does not matter here.
  const uint32_t item = PlaceItem(0, -20 * kPixel, 10, Routine(1));
  const uint32_t entry = GiveListEntry(item);
  FillReleaseStack();
  Call(sym::UpdateItemPool);
  EXPECT_EQ(Released(), Build().sprite_list_entries);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);  // it takes no more hits
  EXPECT_EQ(Peek<uint32_t>(item + 144), 0u);
  EXPECT_EQ(Peek<uint8_t>(item), 0u);
}

TEST_F(ItemPoolTest, ItemsLeavingInOneFrameAreReleasedInEntryOrder) {
  const uint32_t keep = Routine(1);
  // Entries are placed as 7, 4, 2, so the expected release order of 2 then 7 has to come from the
  // walk and not from the order of placing.
  const uint32_t late = GiveListEntry(PlaceItem(7, -40 * kPixel, 10, keep));
  PlaceItem(4, 10, 10, keep);
  const uint32_t early = GiveListEntry(PlaceItem(2, 10, -1, keep));
  Call(sym::UpdateItemPool);
  ASSERT_EQ(Released(), 2u);
  EXPECT_EQ(ReleasedEntry(0), early);
  EXPECT_EQ(ReleasedEntry(1), late);
  EXPECT_EQ(InUse(), 1u);
}

// Free entries do not use up the count: with items in 0, 5 and 25 and a count of 2, the walk ends
// at 5. The end of the pool is the second limit, which counts of 40 and 27 run into.
TEST_F(ItemPoolTest, TheWalkStepsAsManyItemsAsItCountedAndStopsAtTheLastEntry) {
  const uint32_t keep = Routine(1);
  const struct {
    const char* name;
    std::vector<uint32_t> live;
    uint32_t count;
    size_t steps;
  } kRows[] = {
      {"as counted", {0, 5, 25}, 3, 3},
      {"a count below the items", {0, 5, 25}, 2, 2},
      {"a count past the pool", {0, 5, 25}, 40, 3},
      {"every entry and one more counted", {}, 0, 26},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    Call(sym::ResetItemPool, block());
    std::vector<uint32_t> live = row.live;
    // In this table an empty list means all 26 entries, and a count of 0 means 27, one more than
    // the pool holds.
    if (live.empty()) {
      for (uint32_t k = 0; k < 26; ++k) live.push_back(k);
    }
    for (uint32_t k : live) PlaceItem(k, 10, 10, keep);
    // Placing items raises the count too, so it is forced afterwards.
    SetInUse(row.count ? row.count : 27);
    stepped.clear();
    Call(sym::UpdateItemPool);
    EXPECT_EQ(stepped.size(), row.steps);
  }
}

TEST_F(ItemPoolTest, AnItemSpawnedMidWalkIsSteppedInPlaceOfALaterOne) {
  const uint32_t keep = Routine(1);
  const uint32_t spawner = NewRoutine([this](PPCContext& ctx, uint8_t*) {
    stepped.push_back(static_cast<uint32_t>(ctx.r3));
    Call(sym::SpawnItem, 0u, 10, 10);
    ctx.r3 = 1;
  });
  // The spawned item takes its routine from this table and is stepped in the same walk, so kind 0
  // needs one that can be called.
  SetWord(sym::ItemKindRoutines, keep, 0);
  PlaceItem(0, 10, 10, spawner);
  PlaceItem(5, 10, 10, keep);
  Call(sym::UpdateItemPool);
  // The count read at the start is two: the new item in entry 1 is the
  // second, and entry 5 waits for the next frame.
  EXPECT_EQ(stepped, (std::vector<uint32_t>{Item(0), Item(1)}));
  EXPECT_EQ(InUse(), 3u);
}

TEST_F(ItemPoolTest, ResetClearsEveryEntryAndKeepsTheNewBlock) {
  // The value 99 is there to be wiped: finding 0 at +148 afterwards shows that the reset clears
  // more than the in-use byte.
  PlaceItem(4, 10, 10, 99);
  const uint32_t other = Alloc(4096);
  Call(sym::ResetItemPool, other);
  EXPECT_EQ(InUse(), 0u);
  for (uint32_t k = 0; k < 26; ++k) EXPECT_EQ(Peek<uint8_t>(Item(k)), 0u);
  EXPECT_EQ(Peek<uint32_t>(Item(4) + 148), 0u);
  Call(sym::SpawnItem, 0u, 0, 0);
  EXPECT_EQ(Peek<uint32_t>(Item(0) + 140), other);
}

// ---- The accessors the game's data reaches ---------------------------------

TEST_F(ItemPoolTest, MarkCountsSlotsNotItems) {
  const struct {
    const char* name;
    uint32_t count;
    std::vector<uint32_t> live, marked;
  } kRows[] = {
      {"free slots count", 2, {1, 3}, {1}},
      {"all within the count", 4, {1, 3}, {1, 3}},
      {"a count past the pool", 60, {0, 25}, {0, 25}},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    Call(sym::ResetItemPool, block());
    for (uint32_t k : row.live) PlaceItem(k, 0, 0);
    SetInUse(row.count);
    Call(sym::MarkActiveItems);
    for (uint32_t k = 0; k < 26; ++k) {
      const bool marked = std::find(row.marked.begin(), row.marked.end(), k) != row.marked.end();
      EXPECT_EQ(Peek<uint32_t>(Item(k) + 136), marked ? 1u : 0u) << k;
    }
  }
}

TEST_F(ItemPoolTest, TheBoxIsVisibleInsideTheFieldAndItsMargins) {
  Poke<int32_t>(block() + Build().layer_x_offsets + 8, 4 * kPixel);
  const int32_t h = 2 * kPixel;
  // The limits are exclusive. Vertically the box must overlap 0 to 320 pixels; horizontally there
  // are 40 more pixels on both sides of the 240. The layer's offset is added to x first, so with h
  // at 2 pixels the limits for x are -40 - 2 - 4 = -46 and 280 + 2 - 4 = 278.
  const struct {
    const char* name;
    int32_t x, y;
    uint32_t visible;
  } kRows[] = {
      {"mid field", 100 * kPixel, 100 * kPixel, 1},
      {"touching the top", 0, -h, 0},
      {"just below the top", 0, -h + 1, 1},
      {"touching the bottom", 0, 0x1400000 + h, 0},
      {"just above the bottom", 0, 0x1400000 + h - 1, 1},
      {"touching the left margin", -0x280000 - h - 4 * kPixel, 0, 0},
      {"inside the left margin", -0x280000 - h - 4 * kPixel + 1, 0, 1},
      {"touching the right margin", 0x1180000 + h - 4 * kPixel, 0, 0},
      {"inside the right margin", 0x1180000 + h - 4 * kPixel - 1, 0, 1},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Call<uint32_t>(sym::IsItemBoxVisible, row.x, row.y, h), row.visible);
  }
}

// The area spans 16 to 224 pixels in x and 24 to 312 in y, edges included. A correction to y ends
// the call: an item at (0, 320) becomes (0, 312), and x reaches 16 on the second call.
TEST_F(ItemPoolTest, TheClampMendsOneFieldACall) {
  const struct {
    const char* name;
    int32_t x, y, x1, y1, x2, y2;  // after one call and after a second
  } kRows[] = {
      {"below and left", 0, 0x1400000, 0, 0x1380000, 0x100000, 0x1380000},
      {"above and right", 0xF00000, 0, 0xF00000, 0x180000, 0xE00000, 0x180000},
      {"inside", 0x200000, 0x200000, 0x200000, 0x200000, 0x200000, 0x200000},
      {"on the edges", 0x100000, 0x1380000, 0x100000, 0x1380000, 0x100000, 0x1380000},
  };
  const uint32_t item = Item(0);
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    Poke<int32_t>(item + 12, row.x);
    Poke<int32_t>(item + 16, row.y);
    Call(sym::ClampItemToBounceArea, item);
    EXPECT_EQ(Peek<int32_t>(item + 12), row.x1);
    EXPECT_EQ(Peek<int32_t>(item + 16), row.y1);
    Call(sym::ClampItemToBounceArea, item);
    EXPECT_EQ(Peek<int32_t>(item + 12), row.x2);
    EXPECT_EQ(Peek<int32_t>(item + 16), row.y2);
  }
}

TEST_F(ItemPoolTest, FramesRoutineAndKindRoutineAccessors) {
  const uint32_t item = Item(2);
  const uint32_t table = Words({501, 502, 503});
  // The index must be stored before the call, which uses it to pick the table word: 2 gives 503.
  Poke<uint16_t>(item + 72, 2);
  Call(sym::SetupItemFrames, item, table);
  EXPECT_EQ(Peek<uint32_t>(item + 4), 503u);
  EXPECT_EQ(Peek<uint32_t>(item + 124), table);
  const struct {
    uint32_t offset, value;
  } kWords[] = {{44, 4}, {48, 2}, {52, 2}, {76, 2}, {80, 2}, {84, 89}, {88, 89}, {104, 3}};
  for (const auto& word : kWords) EXPECT_EQ(Peek<uint32_t>(item + word.offset), word.value) << word.offset;

  EXPECT_EQ(Call<uint32_t>(sym::SetItemRoutine, item, 0x88123450u), 1u);
  EXPECT_EQ(Peek<uint32_t>(item + 148), 0x88123450u);
  EXPECT_EQ(Call<uint32_t>(sym::GetItemKindRoutine, 3u), 0x8810000Cu);
}

// ---- A row per library -----------------------------------------------------

class ItemPoolBuildTest : public ItemPoolTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ItemPoolBuildTest() : ItemPoolTest(*GetParam()) {}
};

TEST_P(ItemPoolBuildTest, KindsRangesAndTheReleaseBoundAreTheLibrarys) {
  const std::string library = GetParam()->library;
  const bool base = library == "orvane_sela_ruzarera";
  // Outside the base library kind 4 is refused and takes no entry, which leaves entry 0 free for
  // the kind 1 check in sela_normal.
  EXPECT_EQ(Call<uint32_t>(sym::SpawnItem, 4u, 0, 0), base ? 180u : 4u);
  Call(sym::SpawnItem, 1u, 0, 0);
  const uint32_t kind1 = library == "orvane_sela_normal" ? 0 : 12;
  EXPECT_EQ(Peek<uint8_t>(Item(kind1)), 1u);
  EXPECT_EQ(Peek<uint8_t>(Item(kind1) + 2), 1u);

  // The release stack holds 3,000 entries (10,000 in sela_normal).
  const uint32_t bound = library == "orvane_sela_normal" ? 10000 : 3000;
  Call(sym::ResetItemPool, block());
  const uint32_t item = PlaceItem(0, -20 * kPixel, 10, Routine(1));
  const uint32_t entry = GiveListEntry(item);
  // One place is left, so the release must land in the last slot, 2999 or 9999. With a lower bound
  // the count would not move.
  SetReleased(bound - 1);
  Call(sym::UpdateItemPool);
  EXPECT_EQ(Released(), bound);
  EXPECT_EQ(ReleasedEntry(bound - 1), entry);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ItemPoolBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::item_pool_test
