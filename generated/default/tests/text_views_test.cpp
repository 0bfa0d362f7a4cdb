/*
 * Sets up guest memory for the text view tests and swaps the routines the views call for doubles,
 * many of which record their arguments in the fixture's members. The constructor seeds floats, the
 * text tables and the input mapping, then registers the doubles and fills both view classes'
 * method tables. NewView assembles a view by hand from those tables, so it can start with chosen
 * items and box without the class constructor running. SetPad supplies input, and LayerTasks,
 * Items and ItemAt read the outcome straight from guest memory.
 */
#include "generated/default/tests/text_views_test.h"

#include "generated/default/graphics/guest_vector.h"
#include "generated/default/widgets/layer_slots.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kFirstTree = 0x1000;  // slot i's tree: kFirstTree + i
constexpr float kBoxWidth = 300.0f;
constexpr float kBoxHeight = 100.0f;
constexpr uint32_t kItemPosition = 120;  // where the item doubles keep x and y

}  // namespace

TextViewTest::TextViewTest() {
  SeedTaskClasses();
  const auto put = [this](DataSymbol symbol, float value) { Poke<float>(Addr(symbol), value); };
  put(sym::FUnit, kUnit);
  put(sym::FHalf, kHalf);
  put(sym::FCentre, kCentre);
  put(sym::FIndent, kIndent);
  put(sym::FScrollFast, kScrollFastStep);
  put(sym::FRollFast, kRollFast);
  put(sym::FRollEnd, kRollEnd);
  put(sym::FAlphaFull, kAlphaFull);
  put(sym::FFadeStep, kFadeStep);

  // The fonts live in slots 3 (id 2) and 5 (id 3).
  root_ = Alloc(sizeof(FrontEndRoot));
  Poke<uint32_t>(Addr(sym::FrontEndRootPointer), root_);
  // Ids 2 and 3 occur twice, in slots 3 and 6 and in slots 5 and 7. A search that stops at its
  // first match therefore yields trees 0x1003 and 0x1005, while one that ran on would yield 0x1006
  // and 0x1007.
  const uint32_t ids[kTextTableSlots] = {0, 1, 0, 2, 0, 3, 2, 3};
  for (uint32_t i = 0; i < kTextTableSlots; ++i) {
    Poke<uint32_t>(root_ + kFirstTextTableSlot + kTextTableSlotSize * i + offsetof(TextTableSlot, id), ids[i]);
    Poke<uint32_t>(root_ + kFirstTextTableSlot + kTextTableSlotSize * i + offsetof(TextTableSlot, file), kFirstTree + i);
  }

  mapping_ = SeedInputMapping(sizeof(InputMapping));
  sound_ = Alloc(sizeof(SoundSystem));
  Poke<uint32_t>(Addr(sym::SoundSystemPointer), sound_);

  // Slot 1 writes the cell through r3, 8 at offset 0 and 20 at offset 4.
  font_table_ = Table({FreeingDestructor(), NewRoutine([this](PPCContext& ctx, uint8_t*) {
                         Poke<float>(uint32_t(ctx.r3), kCellWidth);
                         Poke<float>(uint32_t(ctx.r3) + 4, kCellHeight);
                       })});
  RegisterRoutine(ThisImage(), sym::CreateSpriteFromDefinition, [this](PPCContext& ctx, uint8_t*) {
    // Only the table pointer is written, so the object the caller supplies becomes a font whose
    // virtual calls land in font_table_. The tree in r4 is kept for comparison with kFirstTree
    // plus a slot number.
    Poke<uint32_t>(uint32_t(ctx.r3), font_table_);
    EXPECT_EQ(float(ctx.f1), kUnit);
    font_trees_.push_back(uint32_t(ctx.r4));
    ++fonts_made_;
  });
  // In slot 4 the item is r3 and the new position arrives packed in r4. In slot 5 r3 is where the
  // result goes and the item moves to r4; the eight bytes are copied whole, so x and y come back
  // bit for bit.
  item_table_ = Table({FreeingDestructor(), 0, 0, 0, NewRoutine([this](PPCContext& ctx, uint8_t*) {
                         const Vec2 at = PairOf(ctx.r4);
                         Poke<float>(uint32_t(ctx.r3) + kItemPosition, at.x);
                         Poke<float>(uint32_t(ctx.r3) + kItemPosition + 4, at.y);
                       }),
                       NewRoutine([this](PPCContext& ctx, uint8_t*) {
                         Poke<uint64_t>(uint32_t(ctx.r3), Peek<uint64_t>(uint32_t(ctx.r4) + kItemPosition));
                       })});
  RegisterRoutine(ThisImage(), sym::ItemWidget_Init, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t item = uint32_t(ctx.r3);
    Poke<uint32_t>(item, item_table_);
    // Starting hidden lets a later zero here prove that the item was shown after its set-up.
    Poke<uint8_t>(item + offsetof(Task, hidden), 1);
    Poke<uint32_t>(item + offsetof(ItemWidget, colour), 0xFFFFFFFF);
    item_fonts_[item] = uint32_t(ctx.r4);
  });
  RegisterRoutine(ThisImage(), sym::ItemWidget_SetText, [this](PPCContext& ctx, uint8_t*) {
    item_texts_[uint32_t(ctx.r3)] = ReadString(uint32_t(ctx.r4));
    GuestContext c = Guest();
    // The double takes over the string argument and releases it, after its characters are copied
    // out above; the doubles for DrawText and LookUpText do the same.
    ReleaseString(c, gp<GuestString>(uint32_t(ctx.r4)));
  });
  // A text is 10 units wide a character.
  RegisterRoutine(ThisImage(), sym::DrawText, [this](PPCContext& ctx, uint8_t*) {
    const std::string text = ReadString(uint32_t(ctx.r5));
    // For example, "abc" measures 30 by 20, and an empty text is 0 wide but still 20 high.
    Poke<float>(uint32_t(ctx.r3), 10.0f * float(text.size()));
    Poke<float>(uint32_t(ctx.r3) + 4, kCellHeight);
    GuestContext c = Guest();
    ReleaseString(c, gp<GuestString>(uint32_t(ctx.r5)));
  });
  RegisterRoutine(ThisImage(), sym::LookUpText, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t result = uint32_t(ctx.r3);
    const uint32_t key_string = uint32_t(ctx.r4);
    const uint32_t section_string = uint32_t(ctx.r5);
    const std::string key = ReadString(key_string);
    const std::string section = ReadString(section_string);
    lookups_.push_back(section + "/" + key);
    // Searching backwards from position 0 can only match at the start, so "missing" gives an empty
    // text while "dismiss" in section "s" gives "<s:dismiss>".
    const std::string text = key.rfind("miss", 0) == 0 ? "" : "<" + section + ":" + key + ">";
    GuestContext c = Guest();
    AssignChars(c, gp<GuestString>(result), String(text), uint32_t(text.size()));
    ReleaseString(c, gp<GuestString>(key_string));
    ReleaseString(c, gp<GuestString>(section_string));
  });

  RegisterRoutine(ThisImage(), sym::Widget_Widget, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t widget = uint32_t(ctx.r3);
    GuestContext c = Guest();
    ConstructTaskGroup(c, gp<TaskGroup>(widget));
    MakeEmpty(gp<GuestString>(widget + offsetof(Widget, name)));
    Poke<uint32_t>(widget + offsetof(Widget, first), uint32_t(ctx.r4));
    Poke<float>(widget + offsetof(Widget, size), kBoxWidth);
    Poke<float>(widget + offsetof(Widget, size) + 4, kBoxHeight);
  });
  RegisterRoutine(ThisImage(), sym::Widget_Destructor,
                  [this](PPCContext& ctx, uint8_t*) { base_destroyed_ = uint32_t(ctx.r3); });
  RegisterRoutine(ThisImage(), sym::Widget_CreateLayers, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t node = Alloc(sizeof(DisplayNode));
    // An empty list's tail link points at head, so the first task appended is stored there;
    // NewView prepares its node the same way.
    Poke<uint32_t>(node + offsetof(TaskList, tail_link), node + offsetof(TaskList, head));
    Poke<uint32_t>(uint32_t(ctx.r3) + offsetof(Widget, display_node), node);
  });
  list_table_ = Table({FreeingDestructor()});
  RegisterRoutine(ThisImage(), sym::ListWidget_ListWidget, [this](PPCContext& ctx, uint8_t*) {
    Poke<uint32_t>(uint32_t(ctx.r3), list_table_);
    list_names_.push_back(ReadString(uint32_t(ctx.r4)));
  });
  RegisterRoutine(ThisImage(), sym::ListWidget_SetTextRows, [this](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(ctx.r5, 1u);
    EXPECT_EQ(Peek<int32_t>(uint32_t(ctx.r4)), 0);
    help_texts_.push_back(ReadString(uint32_t(ctx.r4) + 4));
  });
  RegisterRoutine(ThisImage(), sym::ListWidget_SetPartRows, [this](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(ctx.r5, 1u);
    // The single part row holds five strings 28 bytes apart, at offsets 8, 36, 64, 92 and 120, so
    // one call adds five entries behind any text rows already recorded.
    for (uint32_t k = 0; k < 5; ++k) help_texts_.push_back(ReadString(uint32_t(ctx.r4) + 8 + 28 * k));
  });
  RegisterRoutine(ThisImage(), sym::ListWidget_SelectRow, [this](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(ctx.r4, 0u);
    select_rows_.push_back(uint32_t(ctx.r5));
  });
  RegisterRoutine(ThisImage(), sym::ListWidget_ShowRowText, [this](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(ctx.r4, 0u);
    EXPECT_EQ(ctx.r5, 0u);
    ++captions_;
  });
  RegisterRoutine(ThisImage(), sym::PlaySoundById, [this](PPCContext& ctx, uint8_t*) {
    sounds_.emplace_back(uint32_t(ctx.r3), uint32_t(ctx.r4));
  });

  // The views' own slots: 8, 21, 22 and 23 record, 24 is the class's layout.
  const auto view_table = [this](DataSymbol table, CodeSymbol destructor, CodeSymbol layout) {
    std::vector<uint32_t> slots(25, 0);
    slots[0] = Addr(destructor);
    for (uint32_t slot : {kTextViewSlotSetSize, kTextViewSlotAttach, kTextViewSlotPrepare, kTextViewSlotFinish}) {
      // The slot number is captured by value, so each routine logs its own. The argument is kept
      // at its full 64 bits, from which PairOf can unpack a pair of floats.
      slots[slot] = NewRoutine([this, slot](PPCContext& ctx, uint8_t*) {
        view_slots_.push_back(slot);
        slot_arguments_.push_back(ctx.r4);
      });
    }
    slots[kTextViewSlotLayout] = Addr(layout);
    uint32_t at = Addr(table);
    for (uint32_t slot : slots) {
      Poke<uint32_t>(at, slot);
      at += 4;
    }
  };
  view_table(sym::TextSetWidget_vtable, sym::TextSetWidget_DeletingDestructor, sym::TextSetWidget_LayoutLines);
  view_table(sym::TextListWidget_vtable, sym::TextListWidget_DeletingDestructor, sym::TextListWidget_ApplyScroll);
}

void TextViewTest::PokeText(uint32_t at, const std::string& text) {
  // The loop runs one past the last character to write the closing zero, so "ab" takes three bytes
  // at the target.
  for (size_t i = 0; i <= text.size(); ++i) Poke<uint8_t>(at + uint32_t(i), i < text.size() ? text[i] : 0);
}

std::string TextViewTest::ReadCString(uint32_t at) {
  std::string out;
  for (char ch; (ch = char(Peek<uint8_t>(at))) != 0; ++at) out.push_back(ch);
  return out;
}

// A pair passed in one register has x in the upper 32 bits and y in the lower; 0x3F80000040000000
// unpacks to x 1 and y 2.
Vec2 TextViewTest::PairOf(uint64_t reg) {
  Vec2 v;
  v.x = std::bit_cast<float>(uint32_t(reg >> 32));
  v.y = std::bit_cast<float>(uint32_t(reg));
  return v;
}

uint32_t TextViewTest::Table(std::vector<uint32_t> slots) {
  const uint32_t table = Alloc(uint32_t(slots.size()) * 4);
  for (size_t i = 0; i < slots.size(); ++i) Poke<uint32_t>(table + uint32_t(i) * 4, slots[i]);
  return table;
}

void TextViewTest::SetPad(int32_t pad, uint32_t held, uint32_t pressed) {
  Poke<int32_t>(mapping_ + offsetof(InputMapping, active_pad), pad);
  for (uint32_t p = 0; p < kPadEntries; ++p) {
    const uint32_t entry = mapping_ + offsetof(InputMapping, pads) + p * sizeof(PadEntry);
    // Every other entry is cleared, so buttons from an earlier call cannot linger. A pad of -1
    // matches no entry and leaves the whole table without input.
    const bool in_use = int32_t(p) == pad;
    Poke<uint32_t>(entry + offsetof(PadEntry, current), in_use ? held : 0);
    Poke<uint32_t>(entry + offsetof(PadEntry, pressed), in_use ? pressed : 0);
  }
}

uint32_t TextViewTest::NewView(uint32_t size, DataSymbol table, Vec2 box, const std::vector<float>& item_ys) {
  const uint32_t view = HeapAlloc(size);
  GuestContext c = Guest();
  ConstructTaskGroup(c, gp<TaskGroup>(view));
  Poke<uint32_t>(view, Addr(table));
  const uint32_t node = Alloc(sizeof(DisplayNode));
  Poke<uint32_t>(node + offsetof(TaskList, tail_link), node + offsetof(TaskList, head));
  Poke<uint32_t>(view + offsetof(Widget, display_node), node);
  Poke<uint32_t>(view + offsetof(Widget, content_list), Alloc(300));
  Poke<float>(view + offsetof(Widget, size), box.x);
  Poke<float>(view + offsetof(Widget, size) + 4, box.y);
  for (const uint32_t field : {uint32_t(offsetof(TextView, first_font)), uint32_t(offsetof(TextView, second_font))}) {
    const uint32_t font = HeapAlloc(92);
    // Fonts and items come from HeapAlloc because their tables start with the freeing destructor.
    Poke<uint32_t>(font, font_table_);
    Poke<uint32_t>(view + field, font);
  }
  const gp<GuestVector> items(view + offsetof(TextView, items));
  ConstructVector(c, items);
  ConstructVector(c, gp<GuestVector>(view + offsetof(TextView, lines)));
  const auto new_item = [&](float y) {
    const uint32_t item = HeapAlloc(uint32_t(sizeof(ItemWidget)));
    Poke<uint32_t>(item, item_table_);
    Poke<float>(item + kItemPosition + 4, y);
    Poke<uint32_t>(item + offsetof(ItemWidget, colour), 0xAABBCC10);
    LinkAtTail(gp<TaskList>(node), gp<Task>(item));
    return item;
  };
  for (float y : item_ys) PushBackWord(c, items, new_item(y));
  // The marks join the layer after the items but stay out of the items vector: with two item
  // positions, LayerTasks returns four tasks and Items two.
  Poke<uint32_t>(view + offsetof(TextView, up_mark), new_item(-100));
  Poke<uint32_t>(view + offsetof(TextView, down_mark), new_item(100));
  return view;
}

std::vector<uint32_t> TextViewTest::Items(uint32_t view) { return VectorWords(view + offsetof(TextView, items)); }

std::vector<uint32_t> TextViewTest::LayerTasks(uint32_t view) {
  std::vector<uint32_t> out;
  const uint32_t node = Peek<uint32_t>(view + offsetof(Widget, display_node));
  for (uint32_t task = Peek<uint32_t>(node + offsetof(TaskList, head)); task; task = Peek<uint32_t>(task + 4)) {
    out.push_back(task);
  }
  return out;
}

Vec2 TextViewTest::ItemAt(uint32_t item) {
  return MakeVec2(Peek<float>(item + kItemPosition), Peek<float>(item + kItemPosition + 4));
}

}  // namespace orvane::main_image
