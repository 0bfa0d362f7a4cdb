// The text table's files found by id, texts looked up by key and group,
// and the front-end panel's item 4 hidden again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/frontend/front_end_root.h"
#include "generated/default/graphics/guest_vector.h"
#include "generated/default/layouts/definition_library.h"
#include "generated/default/tests/main_image_test.h"
#include "generated/default/tests/packed_tree_builder.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {
namespace {

// Gives each slot an id and a file word of its own, so a wrong slot is recognisable by its result:
// slot 5 starts with id 105 and file 0x1005.
class TextTableLookupTest : public MainImageTest {
 protected:
  TextTableLookupTest() : table_(Alloc(sizeof(FrontEndRoot))) {
    for (uint32_t slot = 0; slot < kTextTableSlots; ++slot) SetSlot(slot, 100 + slot, 0x1000 + slot);
  }
  // Writes just the two words the search depends on; the slot's name and its other words stay as
  // they were.
  void SetSlot(uint32_t slot, uint32_t id, uint32_t file) {
    const uint32_t at = table_ + kFirstTextTableSlot + kTextTableSlotSize * slot;
    Poke<uint32_t>(at + offsetof(TextTableSlot, id), id);
    Poke<uint32_t>(at + offsetof(TextTableSlot, file), file);
  }
  uint32_t table_;
};

// The result is the file word itself, so 0 comes back both for an unknown id and for a matching
// slot whose file has not arrived. Callers cannot tell the two apart.
TEST_F(TextTableLookupTest, TheFirstSlotWithTheIdGivesItsFile) {
  struct Row {
    std::string name;
    std::vector<std::vector<uint32_t>> slots;  // {slot, id, file}
    uint32_t id;
    uint32_t file;
  };
  // In the row with two matches, slot 5 is written before slot 2, yet 0x2200 from slot 2 is
  // expected: the slot index decides, not the order of writing.
  for (const Row& row : {Row{"the id in the first slot", {{0, 0, 0x2000}}, 0, 0x2000},
                         Row{"the id in the last slot", {{7, 0, 0x2700}}, 0, 0x2700},
                         Row{"two slots with the id: the lower one", {{5, 3, 0x2500}, {2, 3, 0x2200}}, 3, 0x2200},
                         Row{"the slot's file not in yet", {{4, 9, 0}}, 9, 0},
                         Row{"no slot with the id", {}, 0, 0},
                         Row{"the id as a whole word", {{1, 0xFFFFFFFF, 0x2100}}, 0xFFFFFFFF, 0x2100}}) {
    SCOPED_TRACE(row.name);
    // Rows share one table, so the ids of the row before must be wiped. Otherwise the id 0 left in
    // slot 0 by the first row would beat slot 7 in the second.
    for (uint32_t slot = 0; slot < kTextTableSlots; ++slot) SetSlot(slot, 100 + slot, 0x1000 + slot);
    for (const auto& s : row.slots) SetSlot(s[0], s[1], s[2]);
    EXPECT_EQ(Call<uint32_t>(sym::TextTable_FindData, table_, row.id), row.file);
  }
}

class LookUpTextTest : public TextTableLookupTest {
 protected:
  // Packs a small tree with one nested group into bytes, copies them into guest memory and
  // attaches a tree object to them. The key "start" is stored at both levels with different texts,
  // so a lookup at the wrong level gives a wrong answer rather than none.
  LookUpTextTest() : builder_(testing::KeyForm::kSortedList, {"inner", "menu", "start", "title"}) {
    const auto text = [this](const std::string& s) { return testing::StringRef(builder_.AddString(s)); };
    const testing::Bytes root = builder_.Keyed({
        {"title", text("A title longer than the inline buffer")},
        {"start", text("Press start")},
        {"menu", builder_.Keyed({{"start", text("Start the game")}, {"inner", text("Inside")}})},
    });
    const testing::Bytes file = builder_.File(root);
    const uint32_t data = HeapAlloc(uint32_t(file.size()));
    for (size_t i = 0; i < file.size(); ++i) Poke<uint8_t>(data + uint32_t(i), file[i]);
    file_ = HeapAlloc(sizeof(PackedTree));
    Call(sym::PackedTree_Attach, file_, data, uint32_t(file.size()));
    // The lookup takes no table argument, so the table has to be reachable through this global
    // pointer before any call.
    Poke<uint32_t>(Addr(sym::FrontEndRootPointer), table_);
    // Slot 3 rather than slot 0 leaves room for tests to place a competing slot on either side.
    SetSlot(3, 0, file_);
  }
  // The lookup frees its key and group, so both are made anew for each call. The result is written
  // to storage that the caller provides.
  std::string LookUp(const std::string& key, const std::string& group) {
    const uint32_t out = Alloc(sizeof(GuestString));
    Call(sym::LookUpText, out, NewString(key), NewString(group));
    return ReadString(out);
  }

  testing::TreeBuilder builder_;
  uint32_t file_ = 0;
};

TEST_F(LookUpTextTest, AKeyIsFoundAtTheTopOrInsideItsGroupOnly) {
  struct Row {
    std::string key, group, text;
  };
  // "inner" exists just inside the group and "title" just at the top, so these rows show that
  // neither level stands in for the other.
  for (const Row& row : {Row{"title", "", "A title longer than the inline buffer"}, Row{"start", "", "Press start"},
                         Row{"start", "menu", "Start the game"}, Row{"inner", "menu", "Inside"},
                         Row{"inner", "", ""}, Row{"title", "menu", ""}, Row{"missing", "", ""}}) {
    SCOPED_TRACE(row.key + " in '" + row.group + "'");
    EXPECT_EQ(LookUp(row.key, row.group), row.text);
  }
}

// The search stops at the first match even if its file word is 0. An unloaded slot 1 therefore
// hides the loaded file in slot 3, while an unloaded slot 6 changes nothing.
TEST_F(LookUpTextTest, TheFileIsTheFirstSlotWithIdZero) {
  struct Row {
    std::string name;
    std::vector<std::vector<uint32_t>> slots;  // {slot, id, file}; the fixture's file is 1
    std::string text;
  };
  for (const Row& row : {Row{"the only slot with id 0", {}, "Press start"},
                         Row{"a later slot with id 0 loses", {{6, 0, 0}}, "Press start"},
                         Row{"an earlier slot with id 0 wins, not loaded yet", {{1, 0, 0}}, ""},
                         Row{"no slot with id 0", {{3, 5, 1}}, ""}}) {
    SCOPED_TRACE(row.name);
    for (uint32_t slot = 0; slot < kTextTableSlots; ++slot) SetSlot(slot, 100 + slot, 0x1000 + slot);
    // The loop above has just overwritten the fixture's own slot, so it is put back before the row
    // makes its changes.
    SetSlot(3, 0, file_);
    // A file value of 1 in a row stands for the fixture's tree, whose address is known only at run
    // time; other values are written unchanged.
    for (const auto& s : row.slots) SetSlot(s[0], s[1], s[2] == 1 ? file_ : s[2]);
    EXPECT_EQ(LookUp("start", ""), row.text);
  }
}

TEST_F(LookUpTextTest, TheKeyAndTheGroupAreFreed) {
  // Both strings are long enough to own heap blocks, which makes their release visible.
  const uint32_t key = NewString("a key longer than the inline buffer");
  const uint32_t group = NewString("a group longer than the inline buffer");
  // The block addresses must be read before the call, because the string objects are no longer
  // valid sources for them afterwards.
  const uint32_t key_text = TextOf(gp<GuestString>(key));
  const uint32_t group_text = TextOf(gp<GuestString>(group));
  SetSlot(3, 5, file_);  // no file: the lookup ends early and still frees both
  const uint32_t out = Alloc(sizeof(GuestString));
  Call(sym::LookUpText, out, key, group);
  EXPECT_EQ(ReadString(out), "");
  EXPECT_FALSE(IsLiveBlock(key_text));
  EXPECT_FALSE(IsLiveBlock(group_text));
}

class PanelItemTest : public MainImageTest {
 protected:
  // Gives an item a layout of two parts, both visible, so a test can tell a change to the root
  // part from a change to all parts.
  PanelItemTest() : panel_(Alloc(sizeof(StageOverlay))), item_(Alloc(sizeof(NamedItem))) {
    GuestContext c = Guest();
    ConstructVector(c, gp<GuestVector>(Parts()));
    parts_ = Alloc(2 * kLayoutPartSize);
    // The vector is filled by hand: last and end both lie two parts after first, so its size and
    // capacity are two.
    Poke<uint32_t>(Parts() + offsetof(GuestVector, first), parts_);
    Poke<uint32_t>(Parts() + offsetof(GuestVector, last), parts_ + 2 * kLayoutPartSize);
    Poke<uint32_t>(Parts() + offsetof(GuestVector, end), parts_ + 2 * kLayoutPartSize);
    for (uint32_t part : {parts_, parts_ + kLayoutPartSize}) Poke<uint8_t>(Shown(part), 1);
  }
  uint32_t Parts() const { return item_ + offsetof(NamedItem, layout) + offsetof(AnimatedLayout, parts); }
  static uint32_t Shown(uint32_t part) { return part + offsetof(LayoutPart, base) + offsetof(PartState, visible); }
  uint32_t ItemShown() { return Peek<uint8_t>(panel_ + offsetof(StageOverlay, item4_shown)); }
  uint32_t Hidden() { return Peek<uint8_t>(item_ + offsetof(Task, hidden)); }

  uint32_t panel_;
  uint32_t item_;
  uint32_t parts_ = 0;
};

TEST_F(PanelItemTest, HidingItem4ClearsItsByteHidesItAndSwitchesOffItsRootPart) {
  // Item pointers are 4 bytes wide and item 4 is the last of them, hence the index kPanelItems -
  // 1.
  Poke<uint32_t>(panel_ + offsetof(StageOverlay, items) + 4 * (kPanelItems - 1), item_);
  Poke<uint8_t>(panel_ + offsetof(StageOverlay, item4_shown), 1);
  Call(sym::FrontEndPanelTask_HideItem4, panel_);
  EXPECT_EQ(ItemShown(), 0u);
  EXPECT_EQ(Hidden(), 1u);
  EXPECT_EQ(Peek<uint8_t>(Shown(parts_)), 0);
  EXPECT_EQ(Peek<uint8_t>(Shown(parts_ + kLayoutPartSize)), 1) << "only the root part";
}

// Either condition alone stops the routine. With no item built, even the shown byte keeps its 1,
// so the panel's record is not cleared ahead of the item.
TEST_F(PanelItemTest, HidingItem4DoesNothingWhenItIsHiddenOrNotBuilt) {
  struct Row {
    std::string name;
    bool item;
    uint8_t shown;
  };
  for (const Row& row : {Row{"already hidden", true, 0}, Row{"items not built yet", false, 1}}) {
    SCOPED_TRACE(row.name);
    Poke<uint32_t>(panel_ + offsetof(StageOverlay, items) + 4 * (kPanelItems - 1), row.item ? item_ : 0);
    Poke<uint8_t>(panel_ + offsetof(StageOverlay, item4_shown), row.shown);
    Call(sym::FrontEndPanelTask_HideItem4, panel_);
    EXPECT_EQ(ItemShown(), row.shown);
    EXPECT_EQ(Hidden(), 0u);
    EXPECT_EQ(Peek<uint8_t>(Shown(parts_)), 1);
  }
}

TEST_F(PanelItemTest, AnItemWithoutPartsIsHiddenAndNothingBeyondItIsWritten) {
  // Moving last back to first empties the vector but leaves the storage in place. A write to a
  // root part that is no longer there would clear a byte the test can still read.
  Poke<uint32_t>(Parts() + offsetof(GuestVector, last), parts_);
  Poke<uint32_t>(panel_ + offsetof(StageOverlay, items) + 4 * (kPanelItems - 1), item_);
  Poke<uint8_t>(panel_ + offsetof(StageOverlay, item4_shown), 1);
  Call(sym::FrontEndPanelTask_HideItem4, panel_);
  EXPECT_EQ(ItemShown(), 0u);
  EXPECT_EQ(Hidden(), 1u);
  EXPECT_EQ(Peek<uint8_t>(Shown(parts_)), 1) << "the storage past the end stays as it was";
}

}  // namespace
}  // namespace orvane::main_image
