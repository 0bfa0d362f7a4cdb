/*
 * Checks how animated layouts turn their image parts into draw records and how those records are
 * ordered. The fixture builds layouts, parts and order tables directly in memory, all owned by one
 * library object whose draw list receives the result. AnimatedLayout_CollectDrawRecords walks a
 * layout's order table, fills records in the layout's own vector and appends their addresses to
 * that list, going into nested layouts and emitter children on the way. Tests give each image its
 * own z, so DrawnZ shows at once what was drawn and in which order. The list keeps growing between
 * calls, so tests that collect repeatedly either replace it or expect the earlier entries.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "generated/default/layouts/definition_library.h"
#include "generated/default/tests/layout_test.h"

namespace orvane::main_image {
namespace {

using testing::Bytes;
using testing::Int;
using testing::KeyForm;
using testing::TreeBuilder;
using ::testing::ElementsAre;


class DrawRecordsTest : public LayoutTest {
 protected:
  // The tree builder is given the one key name that the layouts' data uses, the order table's.
  DrawRecordsTest() : b_(KeyForm::kSortedList, {"order"}) {
    library_ = HeapAlloc(sizeof(FourPartObject));
    SetStorage(library_ + offsetof(FourPartObject, draw_list), 0, 4);
  }

  // A vector with room for `capacity` elements of `size` bytes, `count` of
  // them in use.
  void SetStorage(uint32_t vector, uint32_t count, uint32_t capacity, uint32_t size = 4) {
    // The four spare bytes leave room for a guard word just past the last element, which the bad
    // order table test relies on.
    const uint32_t storage = HeapAlloc(capacity * size + 4);
    Poke<uint32_t>(vector, HeapAlloc(4));
    // The three words at +12, +16 and +20 are the first element, the end of those in use and the
    // end of the storage.
    Poke<uint32_t>(vector + 12, storage);
    Poke<uint32_t>(vector + 16, storage + count * size);
    Poke<uint32_t>(vector + 20, storage + capacity * size);
  }
  // A layout of `parts` parts with `records` draw records, its order table
  // listing the given part numbers (each the part index less one).
  uint32_t NewDrawnLayout(uint32_t parts, uint32_t records, const std::vector<int64_t>& order) {
    const uint32_t layout = NewLayout(parts);
    Poke<uint32_t>(layout + offsetof(AnimatedLayout, owner), library_);
    // 0x80 in a channel is the neutral tint, so colours pass unchanged unless a test sets another
    // one.
    Poke<uint32_t>(layout + offsetof(AnimatedLayout, tint), 0x80808080);
    // The record vector starts with its full count in use: collecting overwrites existing records
    // and does not append new ones, so the count is also the limit.
    SetStorage(layout + offsetof(AnimatedLayout, draw_records), records, records, sizeof(DrawRecord));
    std::vector<Bytes> entries;
    for (int64_t v : order) entries.push_back(Int(v));
    // The table is built as a real data tree, and the two words of the found node are then copied
    // into the layout.
    const uint32_t tree = Open(b_.File(b_.Keyed({{"order", b_.Indexed(entries)}})));
    const uint32_t table = Find(Root(tree), "order");
    Poke<uint32_t>(layout + offsetof(AnimatedLayout, order_table), Peek<uint32_t>(table));
    Poke<uint32_t>(layout + offsetof(AnimatedLayout, order_table) + 4, Peek<uint32_t>(table + 4));
    return layout;
  }
  // The enabled and visible flags are neighbouring bytes at the start of the evaluated state.
  void Show(uint32_t part, bool enabled = true, bool visible = true) {
    Poke<uint8_t>(part + kEvaluated, enabled);
    Poke<uint8_t>(part + kEvaluated + 1, visible);
  }
  // A shown image part whose binding found its item; its z tells it apart.
  void MakeImage(uint32_t part, float z) {
    // This sets both flags, so a test that wants a hidden image has to call Show again afterwards.
    Show(part);
    // The first byte of the image binding says whether its item was found.
    Poke<uint8_t>(part + offsetof(LayoutPart, image), 1);
    Poke<float>(part + kEvaluated + offsetof(PartState, z), z);
    Poke<uint32_t>(part + kEvaluated + offsetof(PartState, alpha), 255);
  }
  // The payload is a cell that holds the nested layout's address, not the address itself. The cell
  // is returned so that a test can clear it later.
  uint32_t MakeNested(uint32_t part, uint32_t nested) {
    Poke<uint32_t>(part + offsetof(LayoutPart, kind), kNestedLayoutPart);
    const uint32_t cell = HeapAlloc(4);
    Poke<uint32_t>(cell, nested);
    Poke<uint32_t>(part + offsetof(LayoutPart, payload), cell);
    Show(part);
    return cell;
  }
  // The z of every record in the library's draw list.
  std::vector<float> DrawnZ() {
    std::vector<float> out;
    // The list holds record addresses, so each z is read from the record as it stands now, not as
    // it was when it was added.
    for (uint32_t record : VectorWords(library_ + offsetof(FourPartObject, draw_list))) {
      out.push_back(Peek<float>(record + offsetof(DrawRecord, position) + 8));
    }
    return out;
  }
  // A layout of a root and one image part at z.
  uint32_t SingleImageLayout(float z) {
    // Order entry 0 names part 1, because the root, part 0, has no number in the table.
    const uint32_t layout = NewDrawnLayout(2, 1, {0});
    MakeImage(Part(layout, 1), z);
    return layout;
  }

  TreeBuilder b_;
  uint32_t library_ = 0;
};

TEST_F(DrawRecordsTest, TintsEachChannelAround0x80) {
  struct Case {
    uint32_t colour, tint, expected;
  };
  // A channel becomes colour * tint / 128, rounded down and capped at 255. With tint 0xFF, 0x40
  // gives 64 * 255 / 128 = 127, or 0x7F, and 0xFF gives 508, which is cut to 0xFF.
  for (const Case& test : {Case{0x80FF4000, 0xFFFFFFFF, 0xFFFF7F00}, Case{0x12345678, 0x80808080, 0x12345678},
                           Case{0xFF804020, 0x40404040, 0x7F402010}, Case{0x01020304, 0x80808081, 0x01020304},
                           Case{0xFFFFFFFF, 0x00000000, 0x00000000}}) {
    EXPECT_EQ(Call<uint32_t>(sym::ModulateColor, test.colour, test.tint), test.expected) << std::hex << test.colour;
  }
}

TEST_F(DrawRecordsTest, FillsARecordPerShownImagePart) {
  // Room for three entries is enough for the first collection of two but not for the second, which
  // forces the list to grow.
  SetStorage(library_ + offsetof(FourPartObject, draw_list), 0, 3);
  const uint32_t layout = NewDrawnLayout(3, 2, {1, 0});
  Poke<float>(layout + offsetof(AnimatedLayout, depth), 0.25f);
  Poke<uint32_t>(layout + offsetof(AnimatedLayout, draw_words), 0xD1);
  Poke<uint32_t>(layout + offsetof(AnimatedLayout, draw_words) + 4, 0xD2);
  Poke<uint32_t>(layout + offsetof(AnimatedLayout, tint), 0xFFFFFFFF);
  const uint32_t part = Part(layout, 1);
  MakeImage(part, 3);
  MakeImage(Part(layout, 2), 4);
  Poke<float>(part + kEvaluated + offsetof(PartState, x), 1);
  Poke<float>(part + kEvaluated + offsetof(PartState, y), 2);
  // Alpha applies to the lowest colour byte before the tint: 0x80 * 128 / 255 is 0x40, which tint
  // 0xFF then raises to 0x7F. The other three bytes see the tint alone.
  Poke<uint32_t>(part + kEvaluated + offsetof(PartState, alpha), 128);
  Poke<uint32_t>(part + offsetof(LayoutPart, plane), 1);
  Poke<int32_t>(part + offsetof(LayoutPart, image_value), -9);
  Poke<uint32_t>(part + offsetof(LayoutPart, clip), 0x4440);
  const uint32_t image = part + offsetof(LayoutPart, image);
  Poke<uint32_t>(image + offsetof(ImageBinding, resource_set), 0x5550);
  const int32_t item[4] = {16, -32, 48, 64};
  for (uint32_t k = 0; k < 4; ++k) Poke<int32_t>(image + offsetof(ImageBinding, item) + 4 * k, item[k]);
  Poke<float>(image + offsetof(ImageBinding, pivot_x), 0.5f);
  Poke<float>(image + offsetof(ImageBinding, pivot_y), 0.75f);
  const uint32_t key = part + offsetof(LayoutPart, key_slots);
  Poke<uint32_t>(key + offsetof(PartKey, draw_word), 0xCAFE);
  const std::array<float, 4> matrix = {2, -1, 1, 2};
  for (uint32_t k = 0; k < 4; ++k) Poke<float>(part + offsetof(LayoutPart, matrix) + 4 * k, matrix[k]);
  const uint32_t colours[4] = {0x804020FF, 0x10101080, 0x20202000, 0x40404040};
  for (uint32_t k = 0; k < 4; ++k) Poke<uint32_t>(part + offsetof(LayoutPart, colours) + 4 * k, colours[k]);

  Call(sym::AnimatedLayout_CollectDrawRecords, layout);
  // Drawn in the order table's order, last entry first.
  EXPECT_THAT(DrawnZ(), ElementsAre(3, 4));
  // Part 1 is drawn first, so it takes the first record. The address stays valid for the later
  // collections, which refill the same storage.
  const uint32_t record = Peek<uint32_t>(layout + offsetof(AnimatedLayout, draw_records) + 12);
  EXPECT_EQ(VectorWords(library_ + offsetof(FourPartObject, draw_list))[0], record);
  EXPECT_EQ(Peek<float>(record), 0.25f);
  EXPECT_EQ(Peek<uint32_t>(record + 4), 0xCAFEu);
  EXPECT_EQ(Peek<uint32_t>(record + 8), 0xD1u);
  EXPECT_EQ(Peek<uint32_t>(record + 12), 0xD2u);
  EXPECT_EQ(Peek<float>(record + 16), 1);
  EXPECT_EQ(Peek<float>(record + 20), 2);
  EXPECT_EQ(Peek<uint32_t>(record + 28), 0x5550u);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<float>(record + 32 + 4 * k), float(item[k]));
  EXPECT_EQ(Peek<float>(record + 48), 0.5f) << "the item's pivot";
  EXPECT_EQ(Peek<float>(record + 52), 0.75f);
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<float>(record + 56 + 4 * k), matrix[k]);
  // Alpha 128 scales the alpha byte, then the tint all but doubles every
  // channel.
  const uint32_t expected[4] = {0xFF7F3FFF, 0x1F1F1F7F, 0x3F3F3F00, 0x7F7F7F3F};
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(Peek<uint32_t>(record + 72 + 4 * k), expected[k]) << k;
  EXPECT_EQ(Peek<int32_t>(record + 88), -9);
  EXPECT_EQ(Peek<uint32_t>(record + 92), 1u);
  EXPECT_EQ(Peek<uint32_t>(record + 96), 0x4440u);

  // A key that sets the pivot gives its own.
  Poke<uint32_t>(key + offsetof(PartKey, flags), kKeySetsPivot);
  Poke<float>(key + offsetof(PartKey, pivot_x), 0.125f);
  Poke<float>(key + offsetof(PartKey, pivot_y), 0.375f);
  Call(sym::AnimatedLayout_CollectDrawRecords, layout);
  EXPECT_EQ(Peek<float>(record + 48), 0.125f);
  EXPECT_EQ(Peek<float>(record + 52), 0.375f);
  EXPECT_THAT(DrawnZ(), ElementsAre(3, 4, 3, 4)) << "the list grew through the library";

  // An alpha above 255 changes the alpha byte only.
  Poke<uint32_t>(part + kEvaluated + offsetof(PartState, alpha), 510);
  Call(sym::AnimatedLayout_CollectDrawRecords, layout);
  // 0xFF scaled by 510 / 255 is 0x1FE. If its ninth bit spilled into the next byte, 0x20 would
  // become 0x21 and come out as 0x41 instead of 0x3F.
  EXPECT_EQ(Peek<uint32_t>(record + 72), 0xFF7F3FFFu);
}

TEST_F(DrawRecordsTest, PartsThatDrawNothingTakeNoRecord) {
  struct Case {
    const char* name;
    bool enabled, visible, found;
  };
  for (const Case& test : {Case{"disabled", false, true, true}, Case{"invisible", true, false, true},
                           Case{"no item found", true, true, false}}) {
    SCOPED_TRACE(test.name);
    const uint32_t layout = NewDrawnLayout(3, 2, {1, 0});
    MakeImage(Part(layout, 1), 1);
    MakeImage(Part(layout, 2), 2);
    // Part 2 comes second in the walk, so part 1 has already taken its record when the part under
    // test is met.
    Show(Part(layout, 2), test.enabled, test.visible);
    Poke<uint8_t>(Part(layout, 2) + offsetof(LayoutPart, image), test.found);
    // The library is shared by the layouts of all three passes, so it gets a fresh list each time.
    SetStorage(library_ + offsetof(FourPartObject, draw_list), 0, 4);
    Call(sym::AnimatedLayout_CollectDrawRecords, layout);
    EXPECT_THAT(DrawnZ(), ElementsAre(1));
    const uint32_t first = Peek<uint32_t>(layout + offsetof(AnimatedLayout, draw_records) + 12);
    EXPECT_EQ(Peek<float>(first + 24), 1) << "the counter did not move";
  }

  // Entry 5 would name part 6, which does not exist. The absence of a trap shows that a layout
  // with just a root returns before reading the table.
  const uint32_t root_only = NewDrawnLayout(1, 0, {5});
  Call(sym::AnimatedLayout_CollectDrawRecords, root_only);
  EXPECT_FALSE(log().Contains("trap")) << "the order table is not read";
}

// Parts of the outer layout: 1 a nested layout, 2 an emitter, 3 an image.
TEST_F(DrawRecordsTest, NestedLayoutsAndEmitterChildrenDrawTheirOwn) {
  // The table is walked backwards: part 3 gives 30, the emitter 20 and 21, and the nested layout
  // 10. One record is enough here because the other layouts fill their own.
  const uint32_t outer = NewDrawnLayout(4, 1, {0, 1, 2});
  MakeImage(Part(outer, 3), 30);
  const uint32_t cell = MakeNested(Part(outer, 1), SingleImageLayout(10));
  const uint32_t emitter_part = Part(outer, 2);
  Poke<uint32_t>(emitter_part + offsetof(LayoutPart, kind), kEmitterPart);
  const uint32_t emitter = HeapAlloc(sizeof(EmitterState));
  Poke<uint32_t>(emitter_part + offsetof(LayoutPart, payload), emitter);
  // The emitter part is never shown, yet its children are drawn, in list order and not backwards.
  SetWords(emitter + offsetof(EmitterState, children), {SingleImageLayout(20), SingleImageLayout(21)});

  Call(sym::AnimatedLayout_CollectDrawRecords, outer);
  EXPECT_THAT(DrawnZ(), ElementsAre(30, 20, 21, 10)) << "emitter children whatever the emitter part's state";

  struct Case {
    const char* name;
    bool enabled, visible;
    uint32_t nested;
    std::vector<float> expected;
  };
  const Case cases[] = {{"a hidden nested part hides its layout", true, false, 1, {30, 20, 21}},
                        {"a disabled one too", false, true, 1, {30, 20, 21}},
                        {"a nested part given up by a block read is passed over", true, true, 0, {30, 20, 21}}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    SetStorage(library_ + offsetof(FourPartObject, draw_list), 0, 4);
    Show(Part(outer, 1), test.enabled, test.visible);
    // The cleared cell is not restored, so this case has to stay last.
    if (!test.nested) Poke<uint32_t>(cell, 0);
    Call(sym::AnimatedLayout_CollectDrawRecords, outer);
    EXPECT_EQ(DrawnZ(), test.expected);
  }
}

// An order table from the data may be short, name parts that do not exist
// or name one part twice; the walk passes over what it cannot draw.
TEST_F(DrawRecordsTest, ABadOrderTableDrawsWhatItCan) {
  struct Case {
    const char* name;
    std::vector<int64_t> order;
    std::vector<float> expected;
    bool traps;
  };
  // Read each table from its end and add one for the part. {0, 1, 7} gives part 8, past the four
  // parts, which traps, then parts 2 and 1. {0, 0, 1} draws parts 2 and 1, and the repeated part
  // then finds both records used.
  const Case cases[] = {
      {"shorter than the parts", {1}, {2}, false},
      {"a part past the end", {0, 1, 7}, {2, 1}, true},
      {"a negative part number", {-5, 0, 1}, {2, 1}, true},
      {"a part twice: no record past the vector", {0, 0, 1}, {2, 1}, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The log outlives a pass, so a trap from the previous case would otherwise be counted here.
    log().Clear();
    SetStorage(library_ + offsetof(FourPartObject, draw_list), 0, 4);
    // Part 3 exists but is no image, so two records are enough for a table that names a drawable
    // part once.
    const uint32_t layout = NewDrawnLayout(4, 2, test.order);
    MakeImage(Part(layout, 1), 1);
    MakeImage(Part(layout, 2), 2);
    const uint32_t records = Peek<uint32_t>(layout + offsetof(AnimatedLayout, draw_records) + 12);
    Poke<uint32_t>(records + 2 * sizeof(DrawRecord), 0xFEEDu);  // just past the vector
    Call(sym::AnimatedLayout_CollectDrawRecords, layout);
    EXPECT_EQ(DrawnZ(), test.expected);
    EXPECT_EQ(log().Contains("trap"), test.traps);
    EXPECT_EQ(Peek<uint32_t>(records + 2 * sizeof(DrawRecord)), 0xFEEDu);
  }
}

TEST_F(DrawRecordsTest, RecordsSortByDepthThenZ) {
  struct Case {
    float depth_a, z_a, depth_b, z_b;
    uint32_t a_first;
  };
  // The greater depth goes first, and at equal depth the smaller z. A depth that is not a number
  // counts as equal, so z decides: 1 before 2 gives 1, 3 before 2 gives 0.
  for (const Case& test : {Case{2, 9, 1, 0, 1}, Case{1, 0, 2, 9, 0}, Case{1, 1, 1, 2, 1}, Case{1, 2, 1, 1, 0},
                           Case{1, 1, 1, 1, 0}, Case{kNaN, 1, 1, 2, 1}, Case{kNaN, 3, 1, 2, 0}}) {
    const uint32_t a = Alloc(sizeof(DrawRecord)), b = Alloc(sizeof(DrawRecord));
    Poke<float>(a, test.depth_a);
    Poke<float>(a + 24, test.z_a);
    Poke<float>(b, test.depth_b);
    Poke<float>(b + 24, test.z_b);
    EXPECT_EQ(Call<uint32_t>(sym::DrawRecordOrder, a, b), test.a_first) << test.depth_a << " " << test.z_a;
  }
  const uint32_t self = Alloc(sizeof(DrawRecord));
  // A record never precedes itself, as a strict ordering for a sort requires.
  EXPECT_EQ(Call<uint32_t>(sym::DrawRecordOrder, self, self), 0u);
}

TEST_F(DrawRecordsTest, QuadItemsSortByTheirTwoKeysAndNoNumberOrdersNothing) {
  struct Case {
    float key1_a, key2_a, key1_b, key2_b;
    uint32_t a_first;
  };
  // The order is the same as for draw records except for NaN. A NaN in either key makes the answer
  // 0, even where the second keys, 1 and 2, would have put a first.
  for (const Case& test : {Case{2, 9, 1, 0, 1}, Case{1, 0, 2, 9, 0}, Case{1, 1, 1, 2, 1}, Case{1, 2, 1, 1, 0},
                           Case{1, 1, 1, 1, 0}, Case{kNaN, 1, 1, 2, 0}, Case{1, kNaN, 1, 2, 0}}) {
    const uint32_t a = Alloc(28), b = Alloc(28);
    Poke<float>(a, test.key1_a);
    Poke<float>(a + 24, test.key2_a);
    Poke<float>(b, test.key1_b);
    Poke<float>(b + 24, test.key2_b);
    EXPECT_EQ(Call<uint32_t>(sym::QuadItemDrawsBefore, a, b), test.a_first) << test.key1_a << " " << test.key2_a;
  }
}

TEST_F(DrawRecordsTest, TheItemDrawsItsLayout) {
  const uint32_t item = HeapAlloc(sizeof(NamedItem));
  const uint32_t layout = SingleImageLayout(5);
  // The item holds its layout by value. The byte copy shares the record storage with the original,
  // which is fine here because neither is destroyed.
  std::memcpy(base() + item + offsetof(NamedItem, layout), base() + layout, sizeof(AnimatedLayout));
  Call(sym::NamedItem_Draw, item, uint32_t{0});
  EXPECT_THAT(DrawnZ(), ElementsAre(5));
}

}  // namespace
}  // namespace orvane::main_image
