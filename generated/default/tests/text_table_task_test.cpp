// The text table task: its panel, the eight file reads copied from the
// start-up list, the build of the definitions among them and its removal.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "generated/default/data/packed_tree.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/graphics/video_setup.h"
#include "generated/default/tests/game_flow_test.h"
#include "generated/default/text/guest_string.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

// The start-up list's kinds, by entry.
constexpr uint32_t kKinds[kTextTableSlots] = {1, 2, 2, 2, 2, 3, 3, 3};

// Fills the start-up list first and then constructs a table with its panel. The tests call the
// table's state routines directly, one step at a time, so each transition can be checked by
// itself.
class TextTableTaskTest : public GameFlowTest {
 protected:
  TextTableTaskTest() {
    GuestContext c = Guest();
    for (uint32_t i = 0; i < kTextTableSlots; ++i) {
      const uint32_t entry = Addr(sym::TextFileList) + kTextTableSlotSize * i;
      const gp<GuestString> name(entry);
      // The entry's memory must hold a valid empty string before characters can be assigned to it.
      MakeEmpty(name);
      // The entry number is part of the name, so a slot that copied the wrong entry is noticed.
      const std::string text = "text/file_number_" + std::to_string(i) + ".bin";
      AssignChars(c, name, String(text), uint32_t(text.size()));
      Poke<uint32_t>(entry + offsetof(TextTableSlot, id), i);
      Poke<uint32_t>(entry + offsetof(TextTableSlot, kind), kKinds[i]);
    }
    table_ = HeapAlloc(sizeof(FrontEndRoot));
    Call(sym::TextTable_TextTable, table_);
  }
  // The name string lies at the start of a slot, so this address serves both as the slot and as
  // its name.
  uint32_t Slot(uint32_t i) const { return table_ + kFirstTextTableSlot + kTextTableSlotSize * i; }
  uint32_t Panel() { return Peek<uint32_t>(table_ + offsetof(FrontEndRoot, stage_overlay)); }
  // Marks the panel as built, since the wait state would otherwise stay where it is, then runs the
  // wait and load states. Afterwards the table is in its build state with the reads submitted.
  void Load() {
    Poke<uint8_t>(Panel() + offsetof(StageOverlay, built), 1);
    Call(sym::TextTable_WaitPanelState, table_);
    Call(sym::TextTable_LoadState, table_);
  }

  uint32_t table_ = 0;
};

// The start-up list is already filled at this point, so the empty names show that construction
// copies nothing from it; that is left to the load state.
TEST_F(TextTableTaskTest, ANewTableHasEmptyNamesAndItsPanel) {
  EXPECT_EQ(Peek<uint32_t>(table_), Addr(sym::TextTable_vtable));
  EXPECT_EQ(StateRoutine(table_), Addr(sym::TextTable_WaitPanelState));
  EXPECT_EQ(Peek<uint8_t>(table_ + offsetof(FrontEndRoot, ready)), 0);
  for (uint32_t i = 0; i < kTextTableSlots; ++i) {
    EXPECT_EQ(ReadString(Slot(i)), "");
    EXPECT_EQ(Peek<uint32_t>(Slot(i) + offsetof(GuestString, capacity)), kInlineCapacity);
  }
  EXPECT_EQ(Peek<uint32_t>(Panel()), Addr(sym::FrontEndPanelTask_vtable));
  EXPECT_EQ(StateRoutine(Panel()), Addr(sym::FrontEndPanelTask_StartState));
}

TEST_F(TextTableTaskTest, ThePanelJoinsTheVideoSetUpsTopLayerWhenThereIsOne) {
  const uint32_t setup = Alloc(sizeof(VideoSetup));
  const uint32_t top = HeapAlloc(sizeof(TaskGroup));
  // The layer's child lists are inspected below and the panel is linked into one, so the group
  // needs its real constructor.
  Call(sym::TaskGroup_TaskGroup, top);
  // The pass without a layer has to come first: the other one leaves a panel in the list, which
  // would spoil the check for an empty one.
  for (const bool has_layer : {false, true}) {
    SCOPED_TRACE(has_layer);
    Poke<uint32_t>(setup + offsetof(VideoSetup, top_layer), has_layer ? top : 0);
    Poke<uint32_t>(Addr(sym::VideoSetupPointer), setup);
    const uint32_t table = HeapAlloc(sizeof(FrontEndRoot));
    Call(sym::TextTable_TextTable, table);
    const uint32_t panel = Peek<uint32_t>(table + offsetof(FrontEndRoot, stage_overlay));
    if (has_layer) {
      EXPECT_THAT(Children(Second(top)), ElementsAre(panel));
    } else {
      EXPECT_TRUE(Children(Second(top)).empty());
    }
  }
}

// The wait state is polled: a call before the panel is built changes nothing, and the next call
// after the built byte is set moves on.
TEST_F(TextTableTaskTest, TheFilesLoadOnlyOnceThePanelIsBuilt) {
  Call(sym::TextTable_WaitPanelState, table_);
  EXPECT_EQ(StateRoutine(table_), Addr(sym::TextTable_WaitPanelState));
  Poke<uint8_t>(Panel() + offsetof(StageOverlay, built), 1);
  Call(sym::TextTable_WaitPanelState, table_);
  EXPECT_EQ(StateRoutine(table_), Addr(sym::TextTable_LoadState));
}

TEST_F(TextTableTaskTest, WithoutAPanelTheFilesLoadAtOnce) {
  uint32_t table = 0;
  {
    // The refused allocation is the panel's, made inside the table's constructor. The table then
    // holds a null panel, and both the wait and load states have to cope with it.
    xrt::testkit::FailingAllocator fail(1);
    table = Alloc(sizeof(FrontEndRoot));
    Call(sym::TextTable_TextTable, table);
  }
  EXPECT_EQ(Peek<uint32_t>(table + offsetof(FrontEndRoot, stage_overlay)), 0u);
  Call(sym::TextTable_WaitPanelState, table);
  Call(sym::TextTable_LoadState, table);
  EXPECT_EQ(StateRoutine(table), Addr(sym::TextTable_BuildState));
}

TEST_F(TextTableTaskTest, EverySlotCopiesItsEntryAndReadsItsFile) {
  // The load shows the panel's first item, so there must be one for the shown byte to become 1.
  Poke<uint32_t>(Panel() + offsetof(StageOverlay, items), NewItem());
  Load();
  const auto submits = Arguments(sym::FileRequestQueue_Submit);
  // An assertion rather than an expectation, because the loop below indexes the recorded calls by
  // slot.
  ASSERT_EQ(submits.size(), kTextTableSlots);
  for (uint32_t i = 0; i < kTextTableSlots; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ReadString(Slot(i)), "text/file_number_" + std::to_string(i) + ".bin");
    EXPECT_EQ(Peek<uint32_t>(Slot(i) + offsetof(TextTableSlot, id)), i);
    EXPECT_EQ(Peek<uint32_t>(Slot(i) + offsetof(TextTableSlot, kind)), kKinds[i]);
    EXPECT_EQ(submits[i][0], 0x7E00F11Eu);
    EXPECT_NE(submits[i][1], Slot(i)) << "the read gets a copy of the name";
    // The request is given addresses inside the slot for the file and, further down, for the done
    // byte. Each slot thus has its own completion flag, which the build state checks.
    EXPECT_EQ(submits[i][2], Slot(i) + offsetof(TextTableSlot, file));
    EXPECT_EQ(submits[i][3], 0u);
    EXPECT_EQ(submits[i][4], 1u);
    EXPECT_EQ(submits[i][5], Slot(i) + offsetof(TextTableSlot, done));
    EXPECT_EQ(submits[i][6], 0x100000u);
  }
  EXPECT_EQ(Children(First(table_)).size(), kTextTableSlots);
  EXPECT_EQ(Peek<uint8_t>(Panel() + offsetof(StageOverlay, shown)), 1) << "the loading item fades in";
  EXPECT_EQ(StateRoutine(table_), Addr(sym::TextTable_BuildState));
}

// The list the table copies is the start-up list that the image's
// initialiser fills.
TEST_F(TextTableTaskTest, TheSlotsCopyTheListTheInitialiserFills) {
  const std::string path = "game:\\text\\mains.bin";
  // The path must be in memory before the initialiser runs, as the first entry takes its name from
  // there.
  for (size_t i = 0; i < path.size(); ++i) Poke<uint8_t>(Addr(sym::DefinitionPath0) + uint32_t(i), uint8_t(path[i]));
  // Replaces the names the fixture put in the list, so slot 0 must show the new path after
  // loading.
  Call(sym::InitDefinitionLoadTable);
  Load();
  EXPECT_EQ(ReadString(Slot(0)), path);
  for (uint32_t i = 0; i < kTextTableSlots; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Peek<uint32_t>(Slot(i) + offsetof(TextTableSlot, id)), i);
    EXPECT_EQ(Peek<uint32_t>(Slot(i) + offsetof(TextTableSlot, kind)), kKinds[i]);
  }
}

TEST_F(TextTableTaskTest, TheBuildMakesEachDefinitionOnceAndThenTheTableIsReady) {
  Load();
  // Slot 6 is made to look unfinished while slot 7 is done, which shows where the build stops.
  Poke<uint8_t>(Slot(6) + offsetof(TextTableSlot, done), 0);
  for (uint32_t i = 0; i < kTextTableSlots; ++i) {
    // Gives each file a data block, so it can be seen afterwards which files the build has
    // emptied.
    Poke<uint32_t>(Peek<uint32_t>(Slot(i) + offsetof(TextTableSlot, file)) + offsetof(PackedTree, blob_data),
                   HeapAlloc(16));
  }
  const uint32_t text_blob =
      Peek<uint32_t>(Peek<uint32_t>(Slot(0) + offsetof(TextTableSlot, file)) + offsetof(PackedTree, blob_data));

  Call(sym::TextTable_BuildState, table_);
  EXPECT_EQ(StateRoutine(table_), Addr(sym::TextTable_BuildState)) << "slot 6 holds the table back";
  EXPECT_EQ(Peek<uint8_t>(table_ + offsetof(FrontEndRoot, ready)), 0);
  // Slots 1 to 4 are of kind 2 and give four sprites; slot 5 is of kind 3 and gives one object.
  // Slot 7 is not built yet although its file is in, because the pass ends at slot 6.
  EXPECT_EQ(CallCount(sym::CreateSpriteFromDefinition), 4u);
  EXPECT_EQ(CallCount(sym::FourPartObject_FourPartObject), 1u);

  Poke<uint8_t>(Slot(6) + offsetof(TextTableSlot, done), 1);
  Call(sym::TextTable_BuildState, table_);
  EXPECT_EQ(CallCount(sym::CreateSpriteFromDefinition), 4u) << "built slots stay as they are";
  // Slots 6 and 7 bring the objects from one to three. The seven splits are the four sprites plus
  // the three objects; slot 0, of kind 1, is not split.
  EXPECT_EQ(CallCount(sym::FourPartObject_FourPartObject), 3u);
  EXPECT_EQ(CallCount(sym::PackedData_Split), 7u);
  EXPECT_EQ(Peek<uint8_t>(table_ + offsetof(FrontEndRoot, ready)), 1);
  // With everything built, the table is parked on an empty routine, so later updates do no more
  // work.
  EXPECT_EQ(StateRoutine(table_), Addr(sym::EmptyGuestFunction));

  for (uint32_t i = 0; i < kTextTableSlots; ++i) {
    SCOPED_TRACE(i);
    const uint32_t object = Peek<uint32_t>(Slot(i) + offsetof(TextTableSlot, object));
    const uint32_t sprite = Peek<uint32_t>(Slot(i) + offsetof(TextTableSlot, sprite));
    const uint32_t file = Peek<uint32_t>(Slot(i) + offsetof(TextTableSlot, file));
    EXPECT_EQ(object != 0, kKinds[i] == 3);
    EXPECT_EQ(sprite != 0, kKinds[i] == 2);
    if (object) {
      EXPECT_EQ(Peek<uint8_t>(object + offsetof(Task, hidden)), 0);
    }
    // Files of kinds 2 and 3 give up their data once built, while the text file must keep its own
    // for later lookups.
    EXPECT_EQ(Peek<uint32_t>(file + offsetof(PackedTree, blob_data)) == 0, kKinds[i] != 1);
  }
  EXPECT_TRUE(IsLiveBlock(text_blob)) << "the text file stays as loaded";
}

TEST_F(TextTableTaskTest, EachDefinitionIsBuiltFromItsOwnSlotsFile) {
  Poke<float>(Addr(sym::OneFloat), 1.0f);
  Load();
  Call(sym::TextTable_BuildState, table_);
  // Each call adds two words, the thing being built and the file it is built from. Comparing the
  // flat lists checks the pairing, the slot order and the number of calls together.
  std::vector<uint32_t> sprite_calls, object_calls;
  for (const auto& call : calls()) {
    if (call.address == Addr(sym::CreateSpriteFromDefinition)) {
      sprite_calls.push_back(uint32_t(call.r[0]));
      sprite_calls.push_back(uint32_t(call.r[1]));
      EXPECT_EQ(call.f1, 1.0) << "the image's one";
    }
    if (call.address == Addr(sym::BuildObjectsFromDefinition)) {
      object_calls.push_back(uint32_t(call.r[0]));
      object_calls.push_back(uint32_t(call.r[1]));
    }
  }
  std::vector<uint32_t> sprites, objects;
  for (uint32_t i = 0; i < kTextTableSlots; ++i) {
    const uint32_t file = Peek<uint32_t>(Slot(i) + offsetof(TextTableSlot, file));
    if (kKinds[i] == 2) sprites.insert(sprites.end(), {Peek<uint32_t>(Slot(i) + offsetof(TextTableSlot, sprite)), file});
    if (kKinds[i] == 3) objects.insert(objects.end(), {Peek<uint32_t>(Slot(i) + offsetof(TextTableSlot, object)), file});
  }
  EXPECT_EQ(sprite_calls, sprites);
  EXPECT_EQ(object_calls, objects);
}

TEST_F(TextTableTaskTest, RemovalDeletesWhatTheSlotsHoldAndLeavesThePanelToItsLayer) {
  Load();
  Call(sym::TextTable_BuildState, table_);
  std::vector<uint32_t> built;
  for (uint32_t i = 0; i < kTextTableSlots; ++i) {
    // A slot holds an object, a sprite or neither, so this gathers seven addresses: three objects
    // and four sprites.
    for (size_t word : {offsetof(TextTableSlot, object), offsetof(TextTableSlot, sprite)}) {
      if (const uint32_t owned = Peek<uint32_t>(Slot(i) + word)) built.push_back(owned);
    }
  }
  // Read before the removal, because the panel's address is stored in the table, which is about to
  // be freed.
  const uint32_t panel = Panel();
  GuestContext c = Guest();
  c.CallVirtual(gp<Task>(table_), kTaskSlotDeletingDestructor, kDeleteObject);
  for (uint32_t owned : built) EXPECT_FALSE(IsLiveBlock(owned));
  EXPECT_EQ(CallCount(sym::PackedData_Release), kTextTableSlots);
  // The panel is marked as finished but its block stays alive: the table does not free it, so
  // whatever holds the panel can still reach it.
  EXPECT_EQ(Peek<int32_t>(panel + offsetof(Task, state)), kTaskFinished);
  EXPECT_TRUE(IsLiveBlock(panel));
  EXPECT_FALSE(IsLiveBlock(table_));
}

}  // namespace
}  // namespace orvane::main_image
