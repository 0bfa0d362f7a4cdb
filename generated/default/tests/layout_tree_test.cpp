/*
 * Builds one small tree of nested layouts in guest memory and checks the routines that walk it:
 * flattening, global part indices, name lookup, name collection, and the spread of tint and draw
 * words. The fixture's constructor links five layouts through nested and emitter parts; the cases
 * then call the guest routines on it, some after changing a link. Expected numbers follow from the
 * flattened order A, B, C1, C2, D with 4, 3, 2, 2 and 2 parts. A separate parameterised case lists
 * a table's keys from both packed forms.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "generated/default/layouts/layout_records.h"
#include "generated/default/tests/layout_test.h"

namespace orvane::main_image {
namespace {

using testing::Int;
using testing::KeyForm;
using testing::TreeBuilder;
using ::testing::ElementsAre;

// A holds B in its nested part 2 and the children C1, C2 in its emitter
// part 3; B holds D in its nested part 1.
class LayoutTreeTest : public LayoutTest {
 protected:
  // In flattened order the parts get the global indices 0 to 3 in A, 4 to 6 in B, 7 and 8 in C1, 9
  // and 10 in C2, 11 and 12 in D. Changing a part count here shifts the numbers the cases expect.
  LayoutTreeTest()
      : b_(KeyForm::kSortedList, {"a", "b", "arm", "leg", "head"}),
        a_(NewLayout(4)), b_layout_(NewLayout(3)), c1_(NewLayout(2)), c2_(NewLayout(2)), d_(NewLayout(2)) {
    b_cell_ = Nest(a_, 2, b_layout_);
    Nest(b_layout_, 1, d_);
    const uint32_t emitter_part = Part(a_, 3);
    Poke<uint32_t>(emitter_part + offsetof(LayoutPart, kind), kEmitterPart);
    const uint32_t emitter = HeapAlloc(sizeof(EmitterState));
    Poke<uint32_t>(emitter_part + offsetof(LayoutPart, payload), emitter);
    SetWords(emitter + offsetof(EmitterState, children), {c1_, c2_});
    // These lists hold part indices within their own layout, so they must agree with the kinds and
    // payloads set above.
    SetWords(a_ + offsetof(AnimatedLayout, nested_parts), {2});
    SetWords(a_ + offsetof(AnimatedLayout, emitter_parts), {3});
    SetWords(b_layout_ + offsetof(AnimatedLayout, nested_parts), {1});

    // "head" stands in both tables with different values, so a lookup shows which layout was
    // searched first.
    const uint32_t tree = Open(b_.File(b_.Keyed({{"a", b_.Keyed({{"leg", Int(0)}, {"head", Int(2)}})},
                                                 {"b", b_.Keyed({{"arm", Int(0)}, {"head", Int(1)}})}})));
    const uint32_t root = Root(tree);
    SetNames(a_, Find(root, "a"));
    SetNames(b_layout_, Find(root, "b"));
    names_b_ = Find(root, "b");
    Poke<uint32_t>(Part(b_layout_, 1), String("arm"));
  }

  // The part points at a heap cell that holds the nested layout's address, not at the layout
  // itself. Returning the cell lets a case swap or clear the held layout without touching the
  // part.
  uint32_t Nest(uint32_t layout, uint32_t i, uint32_t nested) {
    const uint32_t part = Part(layout, i);
    Poke<uint32_t>(part + offsetof(LayoutPart, kind), kNestedLayoutPart);
    const uint32_t cell = HeapAlloc(4);
    Poke<uint32_t>(cell, nested);
    Poke<uint32_t>(part + offsetof(LayoutPart, payload), cell);
    return cell;
  }
  void SetNames(uint32_t layout, uint32_t table) {
    // A node reference is two words, and both are needed to reach the table.
    Poke<uint32_t>(layout + offsetof(AnimatedLayout, part_names), Peek<uint32_t>(table));
    Poke<uint32_t>(layout + offsetof(AnimatedLayout, part_names) + 4, Peek<uint32_t>(table + 4));
  }
  std::vector<uint32_t> Flattened(uint32_t layout) { return VectorWords(layout + offsetof(AnimatedLayout, flattened)); }
  // The global index of a name, or -1.
  int64_t IndexOf(const std::string& name) {
    const uint32_t out = Alloc(4);
    // The marker shows whether a failed lookup leaves the out word alone.
    Poke<uint32_t>(out, 0xDEAD);
    if (!Call<uint32_t>(sym::AnimatedLayout_FindPartIndex, a_, String(name), out)) {
      EXPECT_EQ(Peek<uint32_t>(out), 0xDEADu) << "not written";
      return -1;
    }
    return Peek<uint32_t>(out);
  }

  TreeBuilder b_;
  uint32_t a_, b_layout_, c1_, c2_, d_;
  uint32_t b_cell_ = 0;
  uint32_t names_b_ = 0;
};

TEST_F(LayoutTreeTest, ListsTheTreeLevelByLevel) {
  const uint32_t subs = Alloc(sizeof(GuestVector));
  Call(sym::AnimatedLayout_CollectSubLayouts, a_, subs);
  EXPECT_EQ(VectorWords(subs), (std::vector<uint32_t>{b_layout_, c1_, c2_}));

  Call(sym::AnimatedLayout_FlattenLayoutTree, a_);
  EXPECT_EQ(Flattened(a_), (std::vector<uint32_t>{a_, b_layout_, c1_, c2_, d_}));
  // A rebuilt list would now hold C2 in B's place and lose D, so the unchanged result proves the
  // second call kept the first list.
  Poke<uint32_t>(b_cell_, c2_);
  Call(sym::AnimatedLayout_FlattenLayoutTree, a_);
  EXPECT_EQ(Flattened(a_), (std::vector<uint32_t>{a_, b_layout_, c1_, c2_, d_})) << "a list already made stays";
}

// Clearing the cell removes B and also D, which is reached only through B. Index 9 is past A's
// four parts: it is logged as a trap, and C1 and C2 from part 3 are still listed.
TEST_F(LayoutTreeTest, ANestedPartWithoutItsLayoutOrOutsideThePartsHoldsNothing) {
  Poke<uint32_t>(b_cell_, 0);
  SetWords(a_ + offsetof(AnimatedLayout, emitter_parts), {3, 9});
  Call(sym::AnimatedLayout_FlattenLayoutTree, a_);
  EXPECT_EQ(Flattened(a_), (std::vector<uint32_t>{a_, c1_, c2_}));
  EXPECT_TRUE(log().Contains("trap")) << "the index past the parts";
}

TEST_F(LayoutTreeTest, GlobalIndicesRunOverTheWholeTree) {
  struct Case {
    uint32_t index;
    uint32_t layout;
    uint32_t part;
  };
  // The indices sit on the borders between layouts. Index 10, for example, passes A's 4, B's 3 and
  // C1's 2 parts, which leaves part 1 of C2.
  for (const Case& test : {Case{0, a_, 0}, Case{3, a_, 3}, Case{4, b_layout_, 0}, Case{6, b_layout_, 2},
                           Case{7, c1_, 0}, Case{10, c2_, 1}, Case{11, d_, 0}, Case{12, d_, 1}}) {
    SCOPED_TRACE(test.index);
    EXPECT_EQ(Call<uint32_t>(sym::AnimatedLayout_PartAt, a_, test.index), Part(test.layout, test.part));
  }
  EXPECT_EQ(Call<uint32_t>(sym::AnimatedLayout_PartBaseState, a_, 5u), Part(b_layout_, 1) + offsetof(LayoutPart, base));
  EXPECT_EQ(Call<uint32_t>(sym::AnimatedLayout_NestedLayoutOf, a_, 2u), b_layout_);
  // Part 0's name word is still zero, so the default name is returned; index 5 is B's part 1,
  // named by the constructor.
  EXPECT_EQ(Call<uint32_t>(sym::AnimatedLayout_PartName, a_, 0u), Addr(sym::DefaultPartName));
  EXPECT_EQ(ReadCString(Call<uint32_t>(sym::AnimatedLayout_PartName, a_, 5u)), "arm");
  EXPECT_EQ(aborts_, 0);
  EXPECT_THROW(Call<uint32_t>(sym::AnimatedLayout_PartAt, a_, 13u), GameAborted) << "past every part";
}

TEST_F(LayoutTreeTest, NamesAreFoundInTheFirstLayoutThatListsThem) {
  EXPECT_EQ(IndexOf("leg"), 1) << "never the root";
  EXPECT_EQ(IndexOf("head"), 3) << "the outer layout wins";
  EXPECT_EQ(IndexOf("arm"), 5) << "4 + 0 + 1 in B";
  EXPECT_EQ(IndexOf("tail"), -1);
  const uint32_t out = Alloc(4);
  EXPECT_EQ(Call<uint32_t>(sym::AnimatedLayout_FindPartIndexByString, a_, NewString("arm"), out), 1u);
  EXPECT_EQ(Peek<uint32_t>(out), 5u);

  // This layout has B's table, which does list "arm", so the miss comes from having no held
  // layouts and not from the name.
  const uint32_t alone = NewLayout(1);
  SetNames(alone, names_b_);
  EXPECT_EQ(Call<uint32_t>(sym::AnimatedLayout_FindPartIndex, alone, String("arm"), out), 0u)
      << "a root alone is never searched";
}

TEST_F(LayoutTreeTest, TintAndDrawWordsReachEveryHeldLayout) {
  Call(sym::AnimatedLayout_SetTintTree, a_, 0x11223344u);
  Call(sym::AnimatedLayout_SetDrawWordsTree, a_, 5u, 6u);
  for (uint32_t layout : {a_, b_layout_, c1_, c2_, d_}) {
    EXPECT_EQ(Peek<uint32_t>(layout + offsetof(AnimatedLayout, tint)), 0x11223344u);
    EXPECT_EQ(Peek<uint32_t>(layout + offsetof(AnimatedLayout, draw_words)), 5u);
    EXPECT_EQ(Peek<uint32_t>(layout + offsetof(AnimatedLayout, draw_words) + 4), 6u);
  }
  // Starting at B changes D below it but not A above it.
  Call(sym::AnimatedLayout_SetTintTree, b_layout_, 0x80808080u);
  EXPECT_EQ(Peek<uint32_t>(d_ + offsetof(AnimatedLayout, tint)), 0x80808080u);
  EXPECT_EQ(Peek<uint32_t>(a_ + offsetof(AnimatedLayout, tint)), 0x11223344u) << "only downwards";
}

TEST_F(LayoutTreeTest, PartNamesOfTheWholeTreeStandOnceInOrder) {
  const uint32_t out = Alloc(sizeof(GuestVector));
  Call(sym::AnimatedLayout_CollectPartNames, a_, out);
  EXPECT_EQ(Strings(out), (std::vector<std::string>{"arm", "head", "leg"}));
  // Appending to the same vector would give six names here. "head" is listed by both A and B yet
  // appears once.
  Call(sym::AnimatedLayout_CollectPartNames, a_, out);
  EXPECT_EQ(Strings(out), (std::vector<std::string>{"arm", "head", "leg"})) << "what out held is replaced";
}

class TableKeysTest : public LayoutTest, public ::testing::WithParamInterface<KeyForm> {};

TEST_P(TableKeysTest, ListsATablesKeysInItsOrder) {
  TreeBuilder b(GetParam(), {"zebra", "apple", "mango", "a key longer than a string's inline room"});
  // The keys go in unsorted and are expected back in alphabetical order. The long one also makes
  // the routine build a string that doesn't fit inline.
  const uint32_t tree = Open(b.File(b.Keyed({{"zebra", Int(1)}, {"mango", Int(2)}, {"apple", Int(3)},
                                             {"a key longer than a string's inline room", Int(4)}})));
  const uint32_t out = Alloc(sizeof(GuestVector));
  Call(sym::ReadTableKeys, Root(tree), out);
  EXPECT_EQ(Strings(out), (std::vector<std::string>{"a key longer than a string's inline room", "apple", "mango", "zebra"}));
}

INSTANTIATE_TEST_SUITE_P(BothKeyForms, TableKeysTest, ::testing::Values(KeyForm::kSortedList, KeyForm::kTrie));

}  // namespace
}  // namespace orvane::main_image
