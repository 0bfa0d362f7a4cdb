/*
 * Runs ApplyStaticBlock on packed trees built in the test and checks the layout it leaves in guest
 * memory. PartSpec describes a part tree, Block turns it into a node, Open places that node in a
 * file and fetches its reference, and Apply hands the reference to the routine. Parents, Words and
 * Records then read back the part list, the index lists and the draw records. The later tests
 * cover reapplying a block, missing keys, the depth limit, failed allocations and setting the
 * time. One layout serves a whole test, so state carries over from one Apply to the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generated/default/layouts/layout_records.h"
#include "generated/default/tests/layout_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using testing::Bytes;
using ::testing::ElementsAre;
using testing::Float;
using testing::Int;
using testing::KeyForm;
using testing::StringRef;
using testing::TreeBuilder;

// A part of the tree: its kind and its children.
struct PartSpec {
  uint32_t kind;
  // A vector of the type still being defined is allowed since C++17, which lets a spec hold its
  // own subtree.
  std::vector<PartSpec> children;
};

// Holds the tree builder and one constructed layout. tree_ is the file opened last, so comparisons
// with it must come before another Open.
class StaticBlockTest : public LayoutTest {
 protected:
  // The names given to the builder are the keys used by the nodes below, down to "block" for the
  // file's root.
  StaticBlockTest()
      : b_(KeyForm::kSortedList, {"name", "keys", "fl", "order", "kind", "plane", "image", "shape", "area", "limit", "keep",
                                  "turn", "carry", "radial", "fourth", "spawn", "children", "ot",
                                  "ct", "loop", "end", "names", "values", "v1", "v2", "v3", "v4", "parts", "block"}) {
    // The table needs its destructor entry before the layout is constructed, since the object is
    // later used and released through guest routines.
    SeedTable(sym::AnimatedLayout_vtable, {Addr(sym::AnimatedLayout_DeletingDestructor)});
    layout_ = HeapAlloc(sizeof(AnimatedLayout));
    Call(sym::AnimatedLayout_AnimatedLayout, layout_, 0u, NewString(""));
  }

  Bytes PartNode(const PartSpec& spec) {
    std::vector<Bytes> children;
    // Children are built first because a parent's node contains their finished bytes. Nodes get
    // the same keys whatever their kind, so the kind alone decides what the routine does with
    // them.
    for (const PartSpec& child : spec.children) children.push_back(PartNode(child));
    return b_.Keyed({{"name", StringRef(b_.AddString("p"))}, {"keys", b_.Indexed({})}, {"fl", Int(0)},
                     {"order", b_.Indexed({Int(0), Int(1), Int(2), Int(3)})}, {"kind", Int(spec.kind)},
                     {"plane", Int(0)}, {"image", Int(7)}, {"shape", Int(1)}, {"area", Int(0)}, {"limit", Int(4)}, {"keep", Float(1)},
                     {"turn", Int(0)}, {"carry", Int(0)}, {"radial", Int(0)}, {"fourth", Int(0)},
                     {"spawn", b_.Indexed({})}, {"children", b_.Indexed(children)}});
  }
  Bytes Block(const std::vector<PartSpec>& parts) {
    std::vector<Bytes> nodes;
    for (const PartSpec& part : parts) nodes.push_back(PartNode(part));
    return b_.Keyed({{"ot", b_.Indexed({b_.Keyed({{"order", b_.Indexed({Int(1)})}})})},
                     {"ct", b_.Indexed({})},
                     {"loop", Int(-1)},
                     {"end", Int(30)},
                     {"names", b_.Keyed({})},
                     {"values", b_.Keyed({{"v1", Float(1.5f)}, {"v2", Float(2.5f)}, {"v3", Float(3.5f)},
                                          {"v4", Float(4.5f)}})},
                     {"parts", b_.Indexed(nodes)}});
  }
  // The block node of a file that holds it under "block".
  PackedNode Open(const Bytes& block) {
    // The block is wrapped in a root of its own because the routine takes a reference to a node
    // inside a file, not the file itself.
    tree_ = LayoutTest::Open(b_.File(b_.Keyed({{"block", block}})));
    PackedNode ref;
    // The reference is copied as raw bytes from the tree, so its fields keep their guest form.
    std::memcpy(&ref, base() + Find(Root(tree_), "block"), sizeof(ref));
    return ref;
  }
  void Apply(const PackedNode& block, uint32_t flags = 0) {
    Call(sym::ApplyStaticBlock, layout_, ByValue<PackedNode>{block}, flags);
  }

  std::vector<int32_t> Parents() {
    std::vector<int32_t> out;
    // Starts at 1 because part 0 is the root, which no block describes. Entry k of the result
    // therefore belongs to part k + 1.
    for (uint32_t i = 1; i < PartCount(gp<AnimatedLayout>(layout_)); ++i) {
      out.push_back(Peek<int32_t>(Part(layout_, i) + offsetof(LayoutPart, parent)));
    }
    return out;
  }
  std::vector<uint32_t> Words(size_t vector) {
    std::vector<uint32_t> out;
    const uint32_t at = layout_ + uint32_t(vector);
    // The argument is the offset of a vector within the layout; its begin and end pointers are at
    // 12 and 16, and the elements are 4-byte words.
    for (uint32_t w = Peek<uint32_t>(at + 12); w < Peek<uint32_t>(at + 16); w += 4) out.push_back(Peek<uint32_t>(w));
    return out;
  }
  uint32_t Records() {
    const uint32_t at = layout_ + offsetof(AnimatedLayout, draw_records);
    return (Peek<uint32_t>(at + 16) - Peek<uint32_t>(at + 12)) / sizeof(DrawRecord);
  }
  template <typename T>
  T Field(size_t offset) {
    return Peek<T>(layout_ + uint32_t(offset));
  }

  TreeBuilder b_;
  uint32_t layout_ = 0, tree_ = 0;
};

TEST_F(StaticBlockTest, TheBlocksTracksValuesAndPartTreeInPreOrder) {
  // Numbered in pre-order below root 0: image 1 with shape 2 and emitter 3, nested layout 4 with
  // image 5, and clip 6. That gives the parents 0, 1, 1, 0, 4, 0 and two image parts, 1 and 5. A
  // breadth-first walk would make the nested layout 2 instead.
  const PackedNode block = Open(Block({{kImagePart, {{kShapePart, {}}, {kEmitterPart, {}}}},
                                       {kNestedLayoutPart, {{kImagePart, {}}}},
                                       {kClipPart, {}}}));
  Apply(block);

  EXPECT_EQ(Field<uint32_t>(offsetof(AnimatedLayout, static_block) + 4), block.node.get());
  // The first word of a stored node reference is its tree, so these fields must all point into the
  // opened file.
  EXPECT_EQ(Field<uint32_t>(offsetof(AnimatedLayout, order_keys)), tree_);
  EXPECT_EQ(Field<uint32_t>(offsetof(AnimatedLayout, cue_keys)), tree_);
  EXPECT_EQ(Field<uint32_t>(offsetof(AnimatedLayout, part_names)), tree_);
  EXPECT_EQ(Field<uint32_t>(offsetof(AnimatedLayout, order_table)), tree_) << "the first order key's table";
  EXPECT_EQ(Field<int32_t>(offsetof(AnimatedLayout, loop_start)), -1);
  EXPECT_EQ(Field<int32_t>(offsetof(AnimatedLayout, end_frame)), 30);
  // The four floats lie side by side from offset 212, with v4 first and v1 last.
  EXPECT_THAT((std::vector<float>{Field<float>(212), Field<float>(216), Field<float>(220), Field<float>(224)}),
              ElementsAre(4.5f, 3.5f, 2.5f, 1.5f))
      << "the table's values last to first";
  EXPECT_EQ(Field<uint8_t>(offsetof(AnimatedLayout, block_applied)), 1);

  EXPECT_THAT(Parents(), ElementsAre(0, 1, 1, 0, 4, 0));
  EXPECT_THAT(Words(offsetof(AnimatedLayout, shape_parts)), ElementsAre(2u));
  EXPECT_THAT(Words(offsetof(AnimatedLayout, nested_parts)), ElementsAre(4u));
  EXPECT_THAT(Words(offsetof(AnimatedLayout, emitter_parts)), ElementsAre(3u));
  EXPECT_EQ(Field<uint32_t>(offsetof(AnimatedLayout, image_part_count)), 2u);
  EXPECT_EQ(Records(), 2u);

  // Every part starts visible and unscaled, with the default binding names.
  const uint32_t part = Part(layout_, 6);
  for (size_t state : {offsetof(LayoutPart, evaluated), offsetof(LayoutPart, base)}) {
    // Two flag bytes read as one halfword, both 1.
    EXPECT_EQ(Peek<uint16_t>(part + uint32_t(state)), 0x0101u);
    EXPECT_EQ(Peek<float>(part + uint32_t(state) + offsetof(PartState, scale_y)), 1.0f);
    EXPECT_EQ(Peek<uint32_t>(part + uint32_t(state) + offsetof(PartState, alpha)), 255u);
  }
  EXPECT_EQ(ReadCString(Peek<uint32_t>(part + offsetof(LayoutPart, image) + offsetof(ImageBinding, set_name))),
            "set?");
  EXPECT_EQ(ReadCString(Peek<uint32_t>(part + offsetof(LayoutPart, image) + offsetof(ImageBinding, item_name))),
            "item?");
  // Part 4 is the nested layout that follows image part 1 under the root; the 7 is the image value
  // from part 1.
  EXPECT_EQ(Peek<uint32_t>(Part(layout_, 4) + offsetof(LayoutPart, image_value)), 7u)
      << "a field only an image part sets stays in the template for its sibling";
}

TEST_F(StaticBlockTest, AnEmptyPartListLeavesTheRootAlone) {
  Apply(Open(Block({})));
  // The one part left is the root itself.
  EXPECT_EQ(PartCount(gp<AnimatedLayout>(layout_)), 1u);
  EXPECT_TRUE(Words(offsetof(AnimatedLayout, shape_parts)).empty());
  EXPECT_TRUE(Words(offsetof(AnimatedLayout, nested_parts)).empty());
  EXPECT_TRUE(Words(offsetof(AnimatedLayout, emitter_parts)).empty());
  EXPECT_EQ(Field<uint32_t>(offsetof(AnimatedLayout, image_part_count)), 0u);
  EXPECT_EQ(Records(), 0u);
}

TEST_F(StaticBlockTest, TheFlagThatKeepsTheTime) {
  struct Case {
    uint32_t flags;
    float time;
  };
  const PackedNode block = Open(Block({{kImagePart, {}}}));
  // Bit 0x02 decides alone: with it the 12 stays and time_set is untouched, without it both times
  // go to 0 and time_set becomes 1. Bit 0x10 changes neither result, and a seek is requested in
  // all four cases.
  for (const Case& test : {Case{0, 0.0f}, Case{0x10, 0.0f}, Case{0x02, 12.0f}, Case{0x12, 12.0f}}) {
    SCOPED_TRACE(test.flags);
    // Put back for each case, because a run without the flag has already reset the times and
    // raised the marks.
    Poke<float>(layout_ + offsetof(AnimatedLayout, time), 12.0f);
    Poke<float>(layout_ + offsetof(AnimatedLayout, key_time), 12.0f);
    Poke<uint8_t>(layout_ + offsetof(AnimatedLayout, time_set), 0);
    Poke<uint8_t>(layout_ + offsetof(AnimatedLayout, seek_request), 0);
    Apply(block, test.flags);
    EXPECT_EQ(Field<float>(offsetof(AnimatedLayout, time)), test.time);
    EXPECT_EQ(Field<float>(offsetof(AnimatedLayout, key_time)), test.time);
    EXPECT_EQ(Field<uint8_t>(offsetof(AnimatedLayout, time_set)), test.flags & 0x02 ? 0 : 1);
    EXPECT_EQ(Field<uint8_t>(offsetof(AnimatedLayout, seek_request)), 1);
  }
}

TEST_F(StaticBlockTest, ApplyingAgainRebuildsThePartsAndKeepsTheRecords) {
  // One image part, so one draw record; the second block has two and makes the vector grow.
  const PackedNode first = Open(Block({{kNestedLayoutPart, {}}, {kImagePart, {}}, {kShapePart, {}}}));
  Apply(first);
  const uint32_t record = Peek<uint32_t>(layout_ + offsetof(AnimatedLayout, draw_records) + 12);
  // A mark that would be lost if the records were cleared or built anew when the second block is
  // applied.
  Poke<uint32_t>(record + offsetof(DrawRecord, draw_word), 0xABCD);

  LiveBlocks live;
  const PackedNode second = Open(Block({{kImagePart, {}}, {kImagePart, {}}}));
  Apply(second);
  EXPECT_THAT(Parents(), ElementsAre(0, 0));
  EXPECT_TRUE(Words(offsetof(AnimatedLayout, shape_parts)).empty());
  EXPECT_TRUE(Words(offsetof(AnimatedLayout, nested_parts)).empty());
  ASSERT_EQ(Records(), 2u);
  // The start is read again because growing the vector may have moved its storage.
  const uint32_t records = Peek<uint32_t>(layout_ + offsetof(AnimatedLayout, draw_records) + 12);
  EXPECT_EQ(Peek<uint32_t>(records + offsetof(DrawRecord, draw_word)), 0xABCDu) << "resized, not cleared";
  EXPECT_EQ(Peek<uint32_t>(records + sizeof(DrawRecord) + offsetof(DrawRecord, draw_word)), 0u);

  // What the first block's parts owned (a nested layout with its cell and
  // key data, a shape) goes with them.
  const size_t held = live.count();
  Apply(first);
  Apply(second);
  EXPECT_EQ(live.count(), held);
}

TEST_F(StaticBlockTest, MissingKeysEndTheGame) {
  // The part stops after "image", so several keys are missing; the message checked below shows
  // that the child list is the one reported.
  Bytes part = b_.Keyed({{"name", StringRef(b_.AddString("p"))}, {"keys", b_.Indexed({})}, {"fl", Int(0)},
                         {"order", b_.Indexed({Int(0), Int(1), Int(2), Int(3)})}, {"kind", Int(0)},
                         {"plane", Int(0)}, {"image", Int(0)}});
  // The block's own keys are all present, so the run gets as far as the part.
  const PackedNode without_children = Open(b_.Keyed({{"ot", b_.Indexed({b_.Keyed({{"order", b_.Indexed({})}})})},
                                                     {"ct", b_.Indexed({})}, {"loop", Int(0)}, {"end", Int(1)},
                                                     {"names", b_.Keyed({})},
                                                     {"values", b_.Keyed({{"v1", Float(0)}, {"v2", Float(0)},
                                                                          {"v3", Float(0)}, {"v4", Float(0)}})},
                                                     {"parts", b_.Indexed({part})}}));
  EXPECT_THROW(Apply(without_children), GameAborted);
  EXPECT_EQ(printed_.back(), std::pair(Addr(sym::PackedTree_MissingKeyMessage), Addr(sym::PartChildListKey)));

  // Both "values" and "parts" are left out, and the value table is the one named, so it is looked
  // up before the parts.
  const PackedNode without_values = Open(b_.Keyed({{"ot", b_.Indexed({})}, {"ct", b_.Indexed({})},
                                                   {"loop", Int(0)}, {"end", Int(1)}, {"names", b_.Keyed({})}}));
  EXPECT_THROW(Apply(without_values), GameAborted);
  EXPECT_EQ(printed_.back(), std::pair(Addr(sym::PackedTree_MissingKeyMessage), Addr(sym::ValueTableKey)));
}

TEST_F(StaticBlockTest, DeepNestingStopsDescending) {
  PartSpec chain{kImagePart, {}};
  // Each pass wraps the chain in one more parent: 80 passes around the first part make 81 levels.
  for (int level = 0; level < 80; ++level) chain = PartSpec{kImagePart, {chain}};
  Apply(Open(Block({chain})));
  // The root and 64 parts remain; the 17 deepest levels are left out. In a single chain each
  // part's parent is the one before it, so part 64 names 63.
  EXPECT_EQ(PartCount(gp<AnimatedLayout>(layout_)), 65u) << "64 levels below the root";
  EXPECT_EQ(Parents().back(), 63);
}

TEST_F(StaticBlockTest, AFailedAllocationLeavesALayoutThatCanBeReleased) {
  const PackedNode block = Open(Block({{kShapePart, {}}, {kImagePart, {{kEmitterPart, {}}}}, {kShapePart, {}}}));
  uint32_t needed = 0;
  {
    // With a limit this high no allocation fails; the run only counts how many there are, which
    // sets the range of the loop below.
    xrt::testkit::FailingAllocator count(0xFFFFFFFF);
    Apply(block);
    needed = count.allocations();
  }
  // Drops the parts of the counting run, so that the first failing run does not start with them.
  Call(sym::ReleaseLayoutParts, layout_);
  // Fails one allocation per round, from the first to the last that a full run makes.
  for (uint32_t n = 1; n <= needed; ++n) {
    SCOPED_TRACE(n);
    LiveBlocks live;
    bool ended = false;
    {
      // The inner scope ends the failures before the checks, so releasing and constructing again
      // can allocate normally.
      xrt::testkit::FailingAllocator fail(n);
      try {
        Apply(block);
      } catch (const GameAborted&) {
        ended = true;  // a part's own block is missing: the game ends
      }
    }
    // A run that ended the game leaves no finished layout to check, so the next round begins at
    // once.
    if (ended) continue;
    // Every index filed names a part that is there.
    for (size_t list : {offsetof(AnimatedLayout, shape_parts), offsetof(AnimatedLayout, emitter_parts)}) {
      for (uint32_t index : Words(list)) EXPECT_LT(index, PartCount(gp<AnimatedLayout>(layout_)));
    }
    // Parts go first, then the layout's own data; only then can a count of zero show that nothing
    // is still held.
    Call(sym::ReleaseLayoutParts, layout_);
    Call(sym::AnimatedLayout_Destructor, layout_);
    EXPECT_EQ(live.count(), 0u);
    // Constructed again in the same memory, because the next round needs a live layout.
    Call(sym::AnimatedLayout_AnimatedLayout, layout_, 0u, NewString(""));
  }
}

TEST_F(StaticBlockTest, SettingTheTime) {
  struct Case {
    float t;
    int32_t end;
    float time, key_time;
  };
  // The time is raised to at least 0, and NaN also becomes 0. key_time is that result limited to
  // end_frame: 45 with end 30 gives 45 and 30. The upper limit is applied last, so a negative end
  // wins: -1 with end -4 gives 0 and -4.
  for (const Case& test : {Case{-3.0f, 30, 0.0f, 0.0f}, Case{kNaN, 30, 0.0f, 0.0f}, Case{12.5f, 30, 12.5f, 12.5f},
                           Case{45.0f, 30, 45.0f, 30.0f}, Case{30.0f, 30, 30.0f, 30.0f}, Case{5.0f, -4, 5.0f, -4.0f},
                           Case{-1.0f, -4, 0.0f, -4.0f}}) {
    SCOPED_TRACE(test.t);
    Poke<int32_t>(layout_ + offsetof(AnimatedLayout, end_frame), test.end);
    Poke<uint8_t>(layout_ + offsetof(AnimatedLayout, time_set), 0);
    Poke<uint8_t>(layout_ + offsetof(AnimatedLayout, seek_request), 0);
    Call(sym::SetLayoutTime, layout_, test.t);
    EXPECT_EQ(Field<float>(offsetof(AnimatedLayout, time)), test.time);
    EXPECT_EQ(Field<float>(offsetof(AnimatedLayout, key_time)), test.key_time);
    EXPECT_EQ(Field<uint8_t>(offsetof(AnimatedLayout, time_set)), 1);
    EXPECT_EQ(Field<uint8_t>(offsetof(AnimatedLayout, seek_request)), 1);
  }
  // end_frame still holds the -4 of the last case; it limits key_time but not time, so 2 is
  // expected here.
  Call(sym::Entry524List_Seek, layout_, 2.0f);
  EXPECT_EQ(Field<float>(offsetof(AnimatedLayout, time)), 2.0f) << "the entry list's seek is the same routine";
}

}  // namespace
}  // namespace orvane::main_image
