/*
 * Checks the local and online ranking screens by constructing and building them in guest memory,
 * with the fixture recording help tables in help_ and build steps in events_. Tests poke a
 * screen's state words, call one routine, then compare the fields, the recorded strings and the
 * queued child tasks. Construction comes before a build, because the build decides what to do from
 * words the constructor sets and a test then changes. Allocation failures are placed by number, so
 * those cases depend on the order in which a constructor allocates.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/tests/ranking_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The helpers work on raw record bytes, so a reset that misses part of a slot is noticed even
// where no named field lies.
class RankingScreensTest : public RankingTest {
 protected:
  uint32_t Record(uint32_t screen, uint32_t slot) {
    // The records lie inside the screen itself, one after another, so no pointer has to be
    // followed.
    return screen + offsetof(LocalRankingScreen, records) + slot * uint32_t(sizeof(LocalRankingRecord));
  }
  int32_t Word(uint32_t screen, uint32_t offset) { return Peek<int32_t>(screen + offset); }
  // Every byte of a slot other than its entry state and kind is 0.
  bool SlotIsEmpty(uint32_t screen, uint32_t slot) {
    const uint32_t record = Record(screen, slot);
    // An empty slot is not all zero: the word at 8 holds -1, so a kind of 0 still counts as a used
    // entry.
    if (Peek<int32_t>(record + 4) != 0 || Peek<int32_t>(record + 8) != -1) return false;
    for (uint32_t b = 0; b < sizeof(LocalRankingRecord); ++b) {
      // Bytes 4 to 11 are the two words compared above; the -1 among them would fail a test for
      // zero bytes.
      if ((b < 4 || b >= 12) && Peek<uint8_t>(record + b) != 0) return false;
    }
    return true;
  }
  void FillSlot(uint32_t screen, uint32_t slot) {
    const uint32_t record = Record(screen, slot);
    // No byte of the filler is 0, so each byte that a reset forgets makes SlotIsEmpty return
    // false.
    for (uint32_t b = 0; b < sizeof(LocalRankingRecord); ++b) Poke<uint8_t>(record + b, 0x5A);
  }
  // A one-record list of ListItemRecord with the rank.
  void GiveOwnRecord(uint32_t screen, uint32_t rank) {
    GuestContext c = Guest();
    const gp<GuestVector> own(screen + offsetof(OnlineRankingScreen, own_records));
    std::vector<uint8_t> bytes(sizeof(ListItemRecord), 0);
    // The rank is a big-endian word at offset 8, so its lowest byte is at 11. Writing just that
    // byte limits the helper to ranks 0 to 255.
    bytes[8 + 3] = uint8_t(rank);
    AppendElement(c, kImageHeap, own, bytes);
    // The gamer tag is made a proper empty string in its final place. The first pointer is read
    // after the append, which provides the storage, and it leads to the new record only if the
    // list was empty before.
    MakeEmpty(gp<GuestString>(own->first + offsetof(ListItemRecord, gamer_tag)));
  }
};

// ---- The local ranking table ----------------------------------------------

TEST_F(RankingScreensTest, AResetEmptiesEverySlotAndLeavesTheWordsAlone) {
  // Opener 1 and filter 3 are neither 0 nor -1, so a reset that spread over them would show below.
  const uint32_t screen = NewLocalScreen(0, 1, 3);
  for (uint32_t slot = 0; slot < kLocalRankingSlots; ++slot) FillSlot(screen, slot);
  // Valid slot numbers replace the order, so the -1 expected later must come from the reset and
  // not from the constructor.
  for (uint32_t i = 0; i < kLocalRankingSlots; ++i) Poke<int32_t>(screen + offsetof(LocalRankingScreen, display_order) + 4 * i, int32_t(i));
  Poke<int32_t>(screen + offsetof(LocalRankingScreen, load_status), 6);
  Poke<int32_t>(screen + offsetof(LocalRankingScreen, reload_requested), 1);
  Poke<int32_t>(screen + offsetof(LocalRankingScreen, all_kinds), 1);
  Call(sym::LocalRankingScreen_ResetTable, screen);
  for (uint32_t slot = 0; slot < kLocalRankingSlots; ++slot) {
    EXPECT_TRUE(SlotIsEmpty(screen, slot)) << slot;
    EXPECT_EQ(Word(screen, offsetof(LocalRankingScreen, display_order) + 4 * slot), -1) << slot;
  }
  EXPECT_EQ(Word(screen, offsetof(LocalRankingScreen, load_status)), 6);
  EXPECT_EQ(Word(screen, offsetof(LocalRankingScreen, reload_requested)), 1);
  EXPECT_EQ(Word(screen, offsetof(LocalRankingScreen, opened_from_menu)), 1);
  EXPECT_EQ(Word(screen, offsetof(LocalRankingScreen, kind_filter)), 3);
  EXPECT_EQ(Word(screen, offsetof(LocalRankingScreen, all_kinds)), 1);
  // The word was 0 before the call; a fill of -1 running on into it would change it.
  EXPECT_EQ(Peek<uint32_t>(screen + offsetof(LocalRankingScreen, row_slots)), 0u) << "the fields after the table";
}

TEST_F(RankingScreensTest, ThePromptLineFollowsTheKindsAndTheOpener) {
  struct Case {
    int32_t all_kinds, opened_from_menu, id;
  };
  // With all kinds shown the entry is 3 if the opener word is exactly 1 and otherwise 2, so an
  // opener of 5 gives 2. With a filter the opener word itself is the entry, so 5 gives 5.
  const std::vector<Case> cases = {{1, 1, 3}, {1, 0, 2}, {1, 5, 2}, {0, 0, 0}, {0, 1, 1}, {0, 5, 5}};
  // One screen serves all the cases, as each case sets both words that are varied here.
  const uint32_t screen = NewLocalScreen(0, 0, -1);
  for (const Case& test : cases) {
    SCOPED_TRACE(std::to_string(test.all_kinds) + " " + std::to_string(test.opened_from_menu));
    Poke<int32_t>(screen + offsetof(LocalRankingScreen, all_kinds), test.all_kinds);
    Poke<int32_t>(screen + offsetof(LocalRankingScreen, opened_from_menu), test.opened_from_menu);
    EXPECT_EQ(Call<int32_t>(sym::LocalRankingScreen_PromptEntryId, screen), test.id);
  }
}

// ---- Construction ---------------------------------------------------------

TEST_F(RankingScreensTest, TheLocalScreenStartsEmptyWithItsHelpListAndCaption) {
  const uint32_t result = Alloc(4);
  const uint32_t screen = HeapAlloc(sizeof(LocalRankingScreen));
  // Emptied just before the call, so that help_ holds only the tables this construction sets up.
  help_.clear();
  // The builder gets the block, the result word, the opener 0 and the filter 4, and returns the
  // screen it was given.
  EXPECT_EQ(Call<uint32_t>(sym::FrontEndScreenBuilder, screen, result, 0, 4), screen)
      << "the screen builder the menus call";
  EXPECT_EQ(Peek<uint32_t>(screen), local_table_);
  EXPECT_EQ(Peek<uint32_t>(screen + offsetof(Widget, first)), result);
  EXPECT_EQ(Word(screen, offsetof(LocalRankingScreen, opened_from_menu)), 0);
  EXPECT_EQ(Word(screen, offsetof(LocalRankingScreen, kind_filter)), 4);
  EXPECT_EQ(PeekVec(screen + offsetof(Widget, position)), std::pair(0.0f, kScreenY));
  EXPECT_EQ(PeekVec(screen + offsetof(RankingList, list_width)), std::pair(kLocalWidth, kScreenHeight));
  for (const uint32_t field : {offsetof(LocalRankingScreen, sub_state), offsetof(LocalRankingScreen, message),
                               offsetof(LocalRankingScreen, reload_requested), offsetof(LocalRankingScreen, all_kinds)}) {
    EXPECT_EQ(Word(screen, field), 0) << field;
  }
  EXPECT_EQ(Peek<uint8_t>(screen + offsetof(LocalRankingScreen, built)), 0);
  for (uint32_t slot = 0; slot < kLocalRankingSlots; ++slot) {
    EXPECT_TRUE(SlotIsEmpty(screen, slot)) << slot;
    EXPECT_EQ(Word(screen, offsetof(LocalRankingScreen, display_order) + 4 * slot), -1);
    EXPECT_EQ(Word(screen, offsetof(LocalRankingScreen, row_slots) + 4 * slot), 0);
  }
  // Entries 0 to 3 match the numbers LocalRankingScreen_PromptEntryId gives: filtered, filtered
  // from the menu, all kinds, all kinds from the menu. Entry 4 is an extra one for an empty list.
  EXPECT_THAT(help_, ElementsAre("entries 0/prompt.filtered// 1/prompt.filtered.menu// 2/prompt.all.kinds// "
                                 "3/prompt.all.kinds.menu// 4/prompt.empty.list//",
                                 "rows 0:0/help.row.filtered//// 1:0/help.row.filtered.m//// "
                                 "2:0/help.row.all.kinds//// 3:0/help.row.all.kinds.m//// 4:0/help.row.empty.list////"));
  const uint32_t caption = Peek<uint32_t>(screen + offsetof(LocalRankingScreen, caption));
  // The order matters in this match: the content list is linked first and the caption after it.
  EXPECT_THAT(ListChildren(screen + offsetof(TaskGroup, parallel)),
              ElementsAre(Peek<uint32_t>(screen + offsetof(Widget, content_list)), caption));
  // The caption's offset is the same fraction of the width and of the height, with the screen's
  // own y added to the second.
  EXPECT_EQ(PeekVec(caption + offsetof(CaptionWidget, base_offset)),
            std::pair(kEdgeFactor * kLocalWidth, kScreenY + kEdgeFactor * kScreenHeight));
}

TEST_F(RankingScreensTest, TheOnlineScreenKeepsItsViewAndStartsAtRankOne) {
  struct Case {
    const char* name;
    bool has_view;
    std::vector<int32_t> view;
  };
  const std::vector<Case> cases = {{"a view record", true, {3, 1, 2}}, {"none", false, {0, 0, 0}}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t view = Alloc(12);
    // The record is written in both cases, but the second passes a null pointer, for which the
    // screen's three view words must be 0.
    Poke<int32_t>(view, 3);
    Poke<int32_t>(view + 4, 1);
    Poke<int32_t>(view + 8, 2);
    const uint32_t gate = Alloc(4);
    const uint32_t screen = HeapAlloc(sizeof(OnlineRankingScreen));
    help_.clear();
    Call(sym::OnlineRankingScreen_OnlineRankingScreen, screen, 0x77, 2, gate, test.has_view ? view : 0u);
    EXPECT_EQ(Peek<uint32_t>(screen), online_table_);
    EXPECT_EQ(Peek<uint32_t>(screen + offsetof(Widget, first)), 0u) << "no result word of its own";
    EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, view_id)), 0x77);
    EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, list_choice)), 2);
    EXPECT_EQ(Peek<uint32_t>(screen + offsetof(OnlineRankingScreen, read_gate)), gate);
    // These offsets hold the screen's own copy of the three view words, in the record's order.
    EXPECT_THAT(std::vector<int32_t>({Word(screen, 728), Word(screen, 732), Word(screen, 736)}),
                ::testing::ElementsAreArray(test.view));
    // Unlike the words checked next, the page start begins at 1 and not at 0.
    EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, page_start_rank)), 1);
    for (const uint32_t field :
         {offsetof(OnlineRankingScreen, override_handler), offsetof(OnlineRankingScreen, message),
          offsetof(OnlineRankingScreen, jump_pending), offsetof(OnlineRankingScreen, own_ranked),
          offsetof(OnlineRankingScreen, highlight), offsetof(OnlineRankingScreen, total_entries),
          offsetof(OnlineRankingScreen, own_read_done)}) {
      EXPECT_EQ(Word(screen, field), 0) << field;
    }
    for (uint32_t i = 0; i < kOnlineRankingRows; ++i) EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, row_slots) + 4 * i), 0);
    EXPECT_THAT(VectorWords(screen + offsetof(OnlineRankingScreen, own_records)), IsEmpty());
    EXPECT_THAT(VectorWords(screen + offsetof(OnlineRankingScreen, records)), IsEmpty());
    EXPECT_EQ(PeekVec(screen + offsetof(RankingList, list_width)), std::pair(kOnlineWidth, kScreenHeight));
    EXPECT_THAT(help_, ElementsAre("entries 0/online.prompt.the.board//",
                                   "rows 0:0/online.row.ranked.player/online.row.unranked.player/"
                                   "online.row.third.text.key//"));
    const uint32_t caption = Peek<uint32_t>(screen + offsetof(OnlineRankingScreen, caption));
    EXPECT_EQ(PeekVec(caption + offsetof(CaptionWidget, base_offset)),
              std::pair(kEdgeFactor * kOnlineWidth, kScreenY + kEdgeFactor * kScreenHeight));
  }
}

TEST_F(RankingScreensTest, WithoutRoomTheHelpListOrCaptionIsLeftOut) {
  // The caption is the last allocation of a construction.
  uint32_t allocations = 0;
  {
    // The limit is far above what a construction needs, so nothing fails and the allocator merely
    // counts.
    xrt::testkit::FailingAllocator count(100000);
    Call(sym::LocalRankingScreen_LocalRankingScreen, HeapAlloc(sizeof(LocalRankingScreen)), 0u, 1, -1);
    // The screen's block is allocated inside the counted scope too. Taking it off leaves the
    // constructor's own allocations, and the last of them has that number.
    allocations = count.allocations() - 1;
  }
  struct Case {
    const char* name;
    uint32_t failing;  // the list's proxies and fonts first
    bool help, caption;
  };
  // Allocation 5 is the help list's. Later allocations still succeed in that case, which is why
  // the caption is expected to exist.
  const std::vector<Case> cases = {{"the help list", 5, false, true}, {"the caption", allocations, true, false}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Allocated outside the failing scope, so that number 1 is the constructor's first allocation,
    // in line with the count above.
    const uint32_t screen = HeapAlloc(sizeof(LocalRankingScreen));
    help_.clear();
    events_.clear();
    {
      xrt::testkit::FailingAllocator fail(test.failing);
      Call(sym::LocalRankingScreen_LocalRankingScreen, screen, 0u, 1, -1);
    }
    EXPECT_EQ(Peek<uint32_t>(screen + offsetof(Widget, content_list)) != 0, test.help);
    EXPECT_EQ(help_.size(), test.help ? 2u : 0u) << "no help tables without the help list";
    EXPECT_EQ(Peek<uint32_t>(screen + offsetof(LocalRankingScreen, caption)) != 0, test.caption);
  }
}

// ---- Builds ---------------------------------------------------------------

TEST_F(RankingScreensTest, TheLocalBuildKeepsALoadedTableAndLeavesOnStatusFourOrFive) {
  struct Case {
    int32_t status;
    bool keeps_records;
    std::vector<std::string> tail;  // after the list's build
    bool cancelled;
  };
  // Only status 1 keeps the records; the others empty the table. Statuses 4 and 5 also play a
  // sound and cancel the screen, while 0, 3 and 6 leave it running.
  const std::vector<Case> cases = {
      {1, true, {}, false}, {0, false, {}, false}, {3, false, {}, false},
      {4, false, {"sound 3 on 1"}, true}, {5, false, {"sound 3 on 1"}, true}, {6, false, {}, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.status);
    const uint32_t screen = NewLocalScreen(0, 1, -1);
    // One filled slot is the witness: it stays filled if the build keeps the table and is emptied
    // if the build resets it.
    FillSlot(screen, 7);
    Poke<int32_t>(screen + offsetof(LocalRankingScreen, load_status), test.status);
    Call(sym::LocalRankingScreen_Build, screen);
    EXPECT_EQ(!SlotIsEmpty(screen, 7), test.keeps_records);
    // The list is built in full for each status; the sound of a leaving screen comes after the
    // refresh, not instead of the build.
    std::vector<std::string> expected = {"base build", "build rows", "fill rows", "size 500 320", "refresh"};
    expected.insert(expected.end(), test.tail.begin(), test.tail.end());
    EXPECT_THAT(events_, ::testing::ElementsAreArray(expected));
    EXPECT_EQ(Peek<uint8_t>(screen + offsetof(LocalRankingScreen, built)), 1);
    EXPECT_EQ(State(screen), test.cancelled ? Addr(sym::Widget_CancelledState) : kInitialState);
  }
}

TEST_F(RankingScreensTest, TheOnlineBuildChoosesTheHelpVariantOrRemovesTheScreen) {
  struct Case {
    const char* name;
    int32_t total, own_read_done;
    int own_rank;  // -1: no own record
    int32_t own_ranked_before;
    std::vector<std::string> events;
    int32_t own_ranked;
  };
  // A total of -1 or a finished own read stops the build. Otherwise an own record sets own_ranked
  // to whether its rank is above 0, and without a record the flag keeps its value. The row variant
  // is the opposite of the flag: 0 gives variant 1, and 1 gives variant 0.
  const std::vector<Case> cases = {
      {"no own record", 0, 0, -1, 0, {"row variant 0 1", "base build"}, 0},
      {"no own record keeps the flag", 0, 0, -1, 1, {"row variant 0 0", "base build"}, 1},
      {"an own record of rank 0", 5, 0, 0, 1, {"row variant 0 1", "base build"}, 0},
      {"an own record of rank 1", 5, 0, 1, 0, {"row variant 0 0", "base build"}, 1},
      {"no board read", -1, 0, 1, 0, {}, 0},
      {"the own read cancelled", 5, 1, 1, 0, {}, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t screen = NewOnlineScreen(1, 0, Alloc(4), 0);
    Poke<int32_t>(screen + offsetof(OnlineRankingScreen, total_entries), test.total);
    Poke<int32_t>(screen + offsetof(OnlineRankingScreen, own_read_done), test.own_read_done);
    Poke<int32_t>(screen + offsetof(OnlineRankingScreen, own_ranked), test.own_ranked_before);
    if (test.own_rank >= 0) GiveOwnRecord(screen, uint32_t(test.own_rank));
    Call(sym::OnlineRankingScreen_Build, screen);
    // Only the first two events are compared, enough to show that the variant is chosen before the
    // base build. The minimum keeps the range valid when nothing was recorded.
    std::vector<std::string> first(events_.begin(), events_.begin() + std::min<size_t>(events_.size(), 2));
    EXPECT_THAT(first, ::testing::ElementsAreArray(test.events));
    // In the two removal cases the record has rank 1 and yet the flag stays 0, so the screen
    // leaves before the flag is worked out.
    EXPECT_EQ(Word(screen, offsetof(OnlineRankingScreen, own_ranked)), test.own_ranked);
    const std::vector<uint32_t> queued = ListChildren(screen + offsetof(TaskGroup, sequence));
    if (test.events.empty()) {
      ASSERT_EQ(queued.size(), 1u) << "a callback that removes the screen";
      // The queued callback keeps its argument at 20 and its routine at 24: it will call the
      // delete routine on this screen.
      EXPECT_EQ(Peek<uint32_t>(queued[0] + 20), screen);
      EXPECT_EQ(Peek<uint32_t>(queued[0] + 24), Addr(sym::SetTaskStateDelete));
      EXPECT_EQ(Peek<uint32_t>(screen + offsetof(RankingList, up_arrow)), 0u) << "nothing built";
    } else {
      EXPECT_THAT(queued, IsEmpty());
    }
  }
}

}  // namespace
}  // namespace orvane::main_image
