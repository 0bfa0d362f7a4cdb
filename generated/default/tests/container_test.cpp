/*
 * Sets up simulated guest memory in which the container's routines can run, and offers helpers
 * that build items, containers and input for the tests. The constructor pokes constants and texts
 * to the image's addresses, registers routines for the calls the container makes, and fills its
 * virtual table. Those routines read their arguments from guest registers and mostly append a line
 * to events_, so a test can check calls and their order. RecordTable writes item records,
 * NewContainer copies them into a constructed container, and NewBuiltContainer builds that
 * container as well; both clear events_ last, so a test's log starts with its own actions.
 */
#include "generated/default/tests/container_test.h"

#include "generated/default/engine/task_group.h"
#include "generated/default/frontend/front_end_root.h"
#include "generated/default/sound/sound_system.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {
namespace {

// Joins the numbers with single spaces, so {0, -1} gives "0 -1". Callers cast register halves to
// int32_t first; without that a guest -1 would be logged as 4294967295.
std::string Words(std::initializer_list<int64_t> values) {
  std::string out;
  for (const int64_t v : values) out += (out.empty() ? "" : " ") + std::to_string(v);
  return out;
}

}  // namespace

ContainerTest::ContainerTest() {
  SeedWidgetTables();
  // The range covers 0x20 to 0x7E, and the accented letter is added separately. With equal glyph
  // sizes a text's width is its length times ten, which tests use to check cell sizes.
  for (char16_t ch = 0x20; ch < 0x7F; ++ch) SetGlyph(ch, kGlyphWidth, kGlyphHeight);
  SetGlyph(u'é', kGlyphWidth, kGlyphHeight);
  // Fills the second word of the font's virtual table, at offset 4. The routine answers through
  // the address in r3, writing the width there and the height four bytes further on.
  Poke<uint32_t>(TestFontTable() + 4, NewRoutine([this](PPCContext& ctx, uint8_t*) {
                   Poke<float>(uint32_t(ctx.r3), kCellWidth);
                   Poke<float>(uint32_t(ctx.r3) + 4, kCellHeight);
                 }));

  // These values go to the image's own data addresses because the container reads them there. Two
  // of them combine: 0.75 times 2.0 gives the font size of 1.5 that the construction test expects.
  Poke<float>(Addr(sym::ContainerWidget_FontScale), kFontScale);
  Poke<float>(Addr(sym::ContainerWidget_FontSizeFactor), kFontSizeFactor);
  Poke<float>(Addr(sym::ContainerWidget_ColumnGapFactor), kColumnGapFactor);
  Poke<float>(Addr(sym::ContainerWidget_CaptionFactor), kCaptionFactor);
  Poke<float>(Addr(sym::ContainerWidget_LayerOffsetY), kLayerOffsetY);
  const std::vector<std::pair<DataSymbol, std::string>> image_texts = {
      {sym::ContainerWidget_Name, "Contnr"},
      {sym::ContainerWidget_HelpListName, "helplist"},
      {sym::ContainerWidget_ReplaceSection, "replace"},
      {sym::ContainerWidget_LeftArrowKey, "arrowLft"},
      {sym::ContainerWidget_RightArrowKey, "arrowRght"},
      {sym::ContainerWidget_NumberFormat, "%d"},
      {sym::ContainerWidget_NumberLeftKey, "nl"},
      {sym::ContainerWidget_NumberRightKey, "nr"},
      {sym::ContainerWidget_WrapLeftKey, "wl"},
      {sym::ContainerWidget_WrapRightKey, "wr"},
      {sym::ContainerWidget_ChoiceLeftKey, "cl"},
      {sym::ContainerWidget_ChoiceRightKey, "cr"},
      {sym::ContainerWidget_NumberLeftSection, "values"},
      {sym::ContainerWidget_NumberRightSection, "values"},
      {sym::ContainerWidget_WrapLeftSection, "values"},
      {sym::ContainerWidget_WrapRightSection, "values"},
      {sym::ContainerWidget_ChoiceLeftSection, "values"},
      {sym::ContainerWidget_ChoiceRightSection, "values"},
      {sym::ContainerWidget_NumberFiller, "__"},
      {sym::ContainerWidget_ChoiceFiller, ".."},
      {sym::ContainerWidget_HighlightOpenMark, "["},
      {sym::ContainerWidget_HighlightCloseMark, "]"},
      {sym::ContainerWidget_OpenMark, "/"},
      {sym::ContainerWidget_CloseMark, "\\"},
  };
  for (const auto& [symbol, text] : image_texts) PokeText(symbol, text);
  // The map key is section, slash, key, as the look-up routine below joins them. Each text here
  // differs from the others, so a formatted value shows which key was looked up.
  texts_ = {{"values/nl", "<"}, {"values/nr", ">"}, {"values/wl", "{"}, {"values/wr", "}"},
            {"values/cl", "("}, {"values/cr", ")"}, {"/arrowLft", "<<"}, {"/arrowRght", ">>>"}};

  // Takes the key from r4 and the section from r5, and assigns the found text to the string object
  // at r3. The map is searched at call time, so a test may add entries to texts_ after the fixture
  // is constructed.
  RegisterRoutine(ThisImage(), sym::LookUpText, [this](PPCContext& ctx, uint8_t*) {
    const std::string key = ReadString(uint32_t(ctx.r4));
    const std::string section = ReadString(uint32_t(ctx.r5));
    const auto found = texts_.find(section + "/" + key);
    const std::string text = found == texts_.end() ? "" : found->second;
    GuestContext c = Guest();
    AssignChars(c, gp<GuestString>(uint32_t(ctx.r3)), String(text), uint32_t(text.size()));
  });

  // The widget layer.
  DoubleWidgetConstructor(kInitialState);
  RegisterRoutine(ThisImage(), sym::Widget_Build, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t widget = uint32_t(ctx.r3);
    events_.push_back("base build");
    const uint32_t node = Alloc(sizeof(DisplayNode));
    // An empty list's tail link points at the list's own head. The first append goes through that
    // link and so fills the head.
    Poke<uint32_t>(node + offsetof(TaskList, tail_link), node + offsetof(TaskList, head));
    Poke<uint32_t>(widget + offsetof(Widget, display_node), node);
    // Tests that need a widget without a frame graphic clear base_build_frame_ before the build.
    if (base_build_frame_) GiveFrame(widget, kStartLevel);
  });
  // Besides logging, it releases the group's lists and the widget's name, so a container destroyed
  // through its own destructor doesn't leave them behind.
  RegisterRoutine(ThisImage(), sym::Widget_Destructor, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t widget = uint32_t(ctx.r3);
    events_.push_back("widget destructor");
    GuestContext c = Guest();
    DestroyGroupLists(c, gp<TaskGroup>(widget));
    ReleaseString(c, gp<GuestString>(widget + offsetof(Widget, name)));
  });
  // Constructs a real task group at the given address, since the container links the help list
  // into one of its child lists.
  RegisterRoutine(ThisImage(), sym::ListWidget_ListWidget, [this](PPCContext& ctx, uint8_t*) {
    GuestContext c = Guest();
    ConstructTaskGroup(c, gp<TaskGroup>(uint32_t(ctx.r3)));
    events_.push_back("help list " + ReadString(uint32_t(ctx.r4)));
  });
  RegisterRoutine(ThisImage(), sym::ListWidget_ShowRowText, [this](PPCContext& ctx, uint8_t*) {
    events_.push_back("help " + Words({int32_t(ctx.r4), int32_t(ctx.r5)}));
  });
  RegisterRoutine(ThisImage(), sym::CreateSpriteFromDefinition, [this](PPCContext& ctx, uint8_t*) {
    // The first word of the new sprite is its virtual table, so calls on the container's font end
    // in the test font's routines. The root and scale are kept for the construction tests.
    Poke<uint32_t>(uint32_t(ctx.r3), TestFontTable());
    Poke<float>(uint32_t(ctx.r3) + 12, 1.0f);
    sprite_root_ = uint32_t(ctx.r4);
    sprite_scale_ = float(ctx.f1);
  });

  // Sounds.
  sound_ = Alloc(sizeof(SoundSystem));
  Poke<uint32_t>(Addr(sym::SoundSystemPointer), sound_);
  // The line names r4 first and r3 second, the reverse of the register order.
  RegisterRoutine(ThisImage(), sym::PlaySoundById, [this](PPCContext& ctx, uint8_t*) {
    events_.push_back("sound " + Words({int32_t(ctx.r4)}) + " on " + Words({int32_t(ctx.r3)}));
  });
  RegisterRoutine(ThisImage(), sym::StopSound, [this](PPCContext&, uint8_t*) { events_.push_back("stop"); });

  // The text tables and the input mapping.
  root_ = Alloc(sizeof(FrontEndRoot));
  Poke<uint32_t>(Addr(sym::FrontEndRootPointer), root_);
  // Only slot 5 carries id 3, so a search by id must pass five other slots first. The other slots
  // hold files from 0x100 upwards, which makes a wrong choice visible.
  for (uint32_t i = 0; i < kTextTableSlots; ++i) {
    Poke<uint32_t>(root_ + kFirstTextTableSlot + kTextTableSlotSize * i + offsetof(TextTableSlot, id), i == 5 ? 3 : 9);
    Poke<uint32_t>(root_ + kFirstTextTableSlot + kTextTableSlotSize * i + offsetof(TextTableSlot, file),
                   i == 5 ? kFontTableRoot : 0x100 + i);
  }
  mapping_ = SeedInputMapping(sizeof(InputMapping));

  // The classes: a cell, and the container with recording responses that
  // go on into the container's own, as a derived screen's overrides do.
  item_table_ = Addr(sym::ItemWidget_vtable);
  SeedTable(sym::ItemWidget_vtable, {Addr(sym::ItemWidget_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                     Addr(sym::ItemWidget_Draw), NewRoutine(), Addr(sym::ItemWidget_SetPosition)});
  // Each slot starts with a routine of its own, so a call through a slot not set below still lands
  // on a registered address and not on zero.
  std::vector<uint32_t> slots(24, 0);
  for (uint32_t& slot : slots) slot = NewRoutine();
  slots[0] = Addr(sym::ContainerWidget_DeletingDestructor);
  slots[1] = Addr(sym::TaskGroup_Update);
  slots[2] = Addr(sym::TaskGroup_Draw);
  // r4 carries two floats in one register. PairOf splits them, and they become the two halves of
  // the widget's size.
  slots[8] = NewRoutine([this](PPCContext& ctx, uint8_t*) {
    const auto [w, h] = PairOf(ctx.r4);
    Poke<float>(uint32_t(ctx.r3) + offsetof(Widget, size), w);
    Poke<float>(uint32_t(ctx.r3) + offsetof(Widget, size) + 4, h);
  });
  slots[kContainerSlotHandleInput] = Addr(sym::ContainerWidget_HandleInput);
  slots[kContainerSlotItemIdAt] = Addr(sym::ContainerWidget_ItemIdAt);
  slots[kContainerSlotReport] = Addr(sym::ContainerWidget_ReportCurrentAndClose);
  // One 64-bit register carries two 32-bit numbers, the first in the high half: 0xFFFFFFFF00000002
  // is logged as "select -1 2". The line is logged before the container's own response runs, so
  // whatever that response logs follows it.
  slots[kContainerSlotSelectionChanged] = NewRoutine([this](PPCContext& ctx, uint8_t*) {
    events_.push_back("select " + Words({int32_t(ctx.r4 >> 32), int32_t(ctx.r4)}));
    Call(sym::ContainerWidget_SelectionChanged, uint32_t(ctx.r3), uint64_t(ctx.r4));
  });
  // Four numbers arrive in two registers, r4 before r5 and the high half before the low. They are
  // passed on as full 64-bit values, since narrowing them would lose the first number of each
  // pair.
  slots[kContainerSlotValueChanged] = NewRoutine([this](PPCContext& ctx, uint8_t*) {
    events_.push_back("value " + Words({int32_t(ctx.r4 >> 32), int32_t(ctx.r4), int32_t(ctx.r5 >> 32),
                                        int32_t(ctx.r5)}));
    Call(sym::ContainerWidget_ValueChanged, uint32_t(ctx.r3), uint64_t(ctx.r4), uint64_t(ctx.r5));
  });
  slots[kContainerSlotItemActivated] = NewRoutine([this](PPCContext& ctx, uint8_t*) {
    events_.push_back("activate " + Words({int32_t(ctx.r4 >> 32), int32_t(ctx.r4)}));
    Call(sym::ContainerWidget_ItemActivated, uint32_t(ctx.r3), uint64_t(ctx.r4));
  });
  container_table_ = Addr(sym::ContainerWidget_vtable);
  // Written only after every override is in place; the 24 slots take 96 bytes.
  for (uint32_t i = 0; i < slots.size(); ++i) Poke<uint32_t>(container_table_ + 4 * i, slots[i]);
}

// Lays out 80 bytes per record: the text at 0, seven number words from 28 to 55, and the option
// list at 56. The four extra bytes give even an empty list a table address, which matters because
// Assign treats a null table differently from a count of zero.
uint32_t ContainerTest::RecordTable(const std::vector<TestItem>& items) {
  const uint32_t table = Alloc(uint32_t(items.size()) * 80 + 4);
  GuestContext c = Guest();
  for (size_t i = 0; i < items.size(); ++i) {
    const TestItem& item = items[i];
    const uint32_t record = table + uint32_t(i) * 80;
    // AssignChars works on an existing string, so the raw memory must first be made a valid empty
    // one.
    MakeEmpty(gp<GuestString>(record));
    AssignChars(c, gp<GuestString>(record), String(item.text), uint32_t(item.text.size()));
    Poke<int32_t>(record + 28, item.id);
    Poke<uint32_t>(record + 32, item.flags);
    Poke<int32_t>(record + 36, item.kind);
    Poke<int32_t>(record + 40, item.value);
    Poke<int32_t>(record + 44, item.previous);
    Poke<int32_t>(record + 48, item.minimum);
    Poke<int32_t>(record + 52, item.maximum);
    // Options are records too, so the method calls itself. It goes only one level deeper, because
    // an option made here has a text and no options of its own.
    std::vector<TestItem> options;
    for (const std::string& text : item.options) options.push_back({.text = text});
    const uint32_t option_table = options.empty() ? 0 : RecordTable(options);
    // Runs for items without options as well, with a null table and a count of 0, so that each
    // record holds a constructed list.
    Call(sym::MenuItemList_MenuItemList, record + 56, option_table, int32_t(options.size()));
  }
  return table;
}

uint32_t ContainerTest::NewContainer(const std::vector<TestItem>& items, int32_t controller,
                                     int32_t min_value_cells, uint8_t fade) {
  // Comes from the heap and not from scratch memory, because the deleting destructor can free the
  // container.
  const uint32_t container = HeapAlloc(sizeof(ContainerWidget));
  Call(sym::ContainerWidget_ContainerWidget, container, uint32_t{0}, controller, min_value_cells, fade);
  // The list at offset 312 exists only once the constructor has run, so items are assigned after
  // it.
  Call(sym::MenuItemList_Assign, container + 312, RecordTable(items), int32_t(items.size()));
  events_.clear();
  return container;
}

uint32_t ContainerTest::NewBuiltContainer(const std::vector<TestItem>& items, int32_t controller,
                                          int32_t min_value_cells, uint8_t fade) {
  const uint32_t container = NewContainer(items, controller, min_value_cells, fade);
  // The items must be in place by now, as the build makes the label and value cells that tests
  // look up by item index.
  Call(sym::ContainerWidget_Build, container);
  events_.clear();
  return container;
}

// Makes a vector of exactly one entry: first points at it and end lies one entry size further. Any
// frame the widget had before is replaced.
void ContainerTest::GiveFrame(uint32_t widget, int32_t level) {
  const uint32_t item = Alloc(sizeof(NamedItemEntries));
  const uint32_t entries = Alloc(kNamedItemEntrySize);
  Poke<uint32_t>(item + offsetof(NamedItemEntries, first), entries);
  Poke<uint32_t>(item + offsetof(NamedItemEntries, end), entries + kNamedItemEntrySize);
  Poke<int32_t>(entries + kItemEntryWord512, level);
  Poke<uint32_t>(widget + offsetof(Widget, named_item), item);
}

// Follows the widget's named item to its first entry without a null test, so the widget needs a
// frame from GiveFrame or from the base build.
int32_t ContainerTest::FrameLevelOf(uint32_t widget) {
  const uint32_t item = Peek<uint32_t>(widget + offsetof(Widget, named_item));
  return Peek<int32_t>(Peek<uint32_t>(item + offsetof(NamedItemEntries, first)) + kItemEntryWord512);
}

// Overwrites all three button words, so nothing remains from an earlier press. With the default
// arguments only the repeat word can be non-zero.
void ContainerTest::Press(uint32_t pad, uint32_t repeat, uint32_t pressed, uint32_t held) {
  const uint32_t entry = mapping_ + offsetof(InputMapping, pads) + pad * uint32_t(sizeof(PadEntry));
  Poke<uint32_t>(entry + offsetof(PadEntry, current), held);
  Poke<uint32_t>(entry + offsetof(PadEntry, pressed), pressed);
  Poke<uint32_t>(entry + offsetof(PadEntry, repeat), repeat);
}

// Works on a bare record, so no container is needed. The routine must return the address of the
// result string it was given.
std::string ContainerTest::FormatValue(uint32_t item, uint8_t highlighted) {
  const uint32_t out = Alloc(sizeof(GuestString));
  EXPECT_EQ(Call<uint32_t>(sym::ContainerWidget_FormatValueText, out, item, highlighted), out);
  return ReadString(out);
}

// Keeps the low byte of each unit, so a character above 0x7F becomes one raw byte and not UTF-8.
std::string ContainerTest::Narrow(const std::u16string& text) {
  std::string out;
  for (const char16_t unit : text) out.push_back(char(unit));
  return out;
}

}  // namespace orvane::main_image
