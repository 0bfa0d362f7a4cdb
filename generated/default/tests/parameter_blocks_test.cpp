/*
 * Builds small packed trees holding parameter blocks, has the guest code apply them to an animated
 * layout, and checks the layout's fields in guest memory by offset. The first tests apply a block
 * straight from its node; the later ones read blocks by name through the layout's owner, which has
 * to be set first because it holds the definition trees. A test keeps one layout throughout, so
 * cases run in a loop put the fields they check back to known values. Allocation balances and
 * forced failures cover who frees the parts, nested layouts and saved states.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generated/default/layouts/parameter_blocks.h"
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
  std::vector<PartSpec> children;
};

// Holds one layout constructed in guest memory. The builder's key list includes block names such
// as "idle" because the trees use them as keys of their block tables.
class BlockTest : public LayoutTest {
 protected:
  BlockTest()
      : b_(KeyForm::kSortedList, {"name", "keys", "fl", "order", "kind", "plane", "image", "shape", "area", "limit", "keep",
                                  "turn", "carry", "radial", "fourth", "spawn", "children", "ot",
                                  "ct", "loop", "end", "names", "values", "v1", "v2", "v3", "v4", "parts", "block", "lg", "lb", "groups", "blocks", "bk", "bounds", "sectors",
                                  "menu", "other", "idle", "left", "right", "up", "down", "spin"}) {
    SeedTable(sym::AnimatedLayout_vtable, {Addr(sym::AnimatedLayout_DeletingDestructor)});
    layout_ = HeapAlloc(sizeof(AnimatedLayout));
    Call(sym::AnimatedLayout_AnimatedLayout, layout_, 0u, NewString(""));
  }

  // Children are packed before their parent, since a keyed node takes the finished bytes of what
  // it holds. Each node carries the same fields whatever its kind, so a test picks a part by kind
  // alone.
  Bytes PartNode(const PartSpec& spec) {
    std::vector<Bytes> children;
    for (const PartSpec& child : spec.children) children.push_back(PartNode(child));
    return b_.Keyed({{"name", StringRef(b_.AddString("p"))}, {"keys", b_.Indexed({})}, {"fl", Int(0)},
                     {"order", b_.Indexed({Int(0), Int(1), Int(2), Int(3)})}, {"kind", Int(spec.kind)},
                     {"plane", Int(0)}, {"image", Int(7)}, {"shape", Int(1)}, {"area", Int(0)}, {"limit", Int(4)}, {"keep", Float(1)},
                     {"turn", Int(0)}, {"carry", Int(0)}, {"radial", Int(0)}, {"fourth", Int(0)},
                     {"spawn", b_.Indexed({})}, {"children", b_.Indexed(children)}});
  }
  // The four values differ so that their order in the layout can be checked. `end` is the mark by
  // which later tests tell which block was applied: Block({}, 20) leaves 20 in the end frame.
  Bytes Block(const std::vector<PartSpec>& parts, int32_t end = 30) {
    std::vector<Bytes> nodes;
    for (const PartSpec& part : parts) nodes.push_back(PartNode(part));
    return b_.Keyed({{"bk", Int(kStaticBlock)},
                     {"ot", b_.Indexed({b_.Keyed({{"order", b_.Indexed({Int(1)})}})})},
                     {"ct", b_.Indexed({})},
                     {"loop", Int(-1)},
                     {"end", Int(end)},
                     {"names", b_.Keyed({})},
                     {"values", b_.Keyed({{"v1", Float(1.5f)}, {"v2", Float(2.5f)}, {"v3", Float(3.5f)},
                                          {"v4", Float(4.5f)}})},
                     {"parts", b_.Indexed(nodes)}});
  }
  // The block node of a file that holds it under "block".
  PackedNode Open(const Bytes& block) {
    // tree_ follows the tree opened last, while references taken earlier stay in use, as when one
    // test applies `first` again after opening `second`.
    tree_ = LayoutTest::Open(b_.File(b_.Keyed({{"block", block}})));
    PackedNode ref;
    std::memcpy(&ref, base() + Find(Root(tree_), "block"), sizeof(ref));
    return ref;
  }
  void Apply(const PackedNode& block, uint32_t flags = 0) {
    Call(sym::ApplyStaticBlock, layout_, ByValue<PackedNode>{block}, flags);
  }

  // The lists run in parallel: sector i ends at bounds[i] and shows the block called names[i],
  // which the definition has to hold as a block of its own.
  Bytes AngleBlock(const std::vector<float>& bounds, const std::vector<std::string>& names) {
    std::vector<Bytes> numbers, strings;
    for (float bound : bounds) numbers.push_back(Float(bound));
    for (const std::string& name : names) strings.push_back(StringRef(b_.AddString(name)));
    return b_.Keyed({{"bk", Int(kAngleBlock)}, {"bounds", b_.Indexed(numbers)}, {"sectors", b_.Indexed(strings)}});
  }
  using Blocks = std::vector<std::pair<std::string, Bytes>>;
  // A definition tree whose group "menu" holds the blocks; a search that
  // starts in the tree found last finds `remembered` instead.
  uint32_t Definition(const Blocks& blocks, const Blocks& remembered) {
    // One group node serves both routes: "groups", "menu", "blocks" for a search in load order,
    // and "lg", "menu", "lb" for one that starts in the remembered tree. Giving the two tables
    // different blocks shows which route was taken.
    const Bytes group = b_.Keyed({{"blocks", b_.Keyed(blocks)}, {"lb", b_.Keyed(remembered)}});
    return LayoutTest::Open(b_.File(b_.Keyed({{"groups", b_.Keyed({{"menu", group}})},
                                               {"lg", b_.Keyed({{"menu", group}})}})));
  }
  uint32_t Definition(const Blocks& blocks) { return Definition(blocks, blocks); }
  // The layout's owner, holding the trees in load order; the layout's group
  // is "menu".
  uint32_t SetOwner(const std::vector<uint32_t>& trees) {
    const uint32_t owner = NewLibrary(trees);
    Poke<uint32_t>(layout_ + offsetof(AnimatedLayout, owner), owner);
    Call(sym::SetGroupPath, layout_, NewString("menu"));
    return owner;
  }
  void Read(const std::string& name, uint32_t flags = 0) {
    Call(sym::ReadParameterBlock, layout_, String(name), flags);
  }
  uint32_t Remembered() { return Field<uint32_t>(offsetof(AnimatedLayout, remembered_tree)); }
  int32_t EndFrame() { return Field<int32_t>(offsetof(AnimatedLayout, end_frame)); }
  std::string Name(size_t field) { return ReadString(layout_ + uint32_t(field)); }

  // Starts at part 1 because part 0 is the root, so element i of the result belongs to part i + 1.
  std::vector<int32_t> Parents() {
    std::vector<int32_t> out;
    for (uint32_t i = 1; i < PartCount(gp<AnimatedLayout>(layout_)); ++i) {
      out.push_back(Peek<int32_t>(Part(layout_, i) + offsetof(LayoutPart, parent)));
    }
    return out;
  }
  // `vector` is the offset of a guest vector in the layout; its begin and end addresses stand 12
  // and 16 bytes from its start. When both are equal the result is empty.
  std::vector<uint32_t> Words(size_t vector) {
    std::vector<uint32_t> out;
    const uint32_t at = layout_ + uint32_t(vector);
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

// The two names part ways in two cases: a read under flag 0x10 changes the first and leaves the
// second, and an angle block stays the shown name while the blocks of its sectors are applied.
constexpr size_t kReadLast = offsetof(AnimatedLayout, block_name);
constexpr size_t kShown = offsetof(AnimatedLayout, shown_block_name);

TEST_F(BlockTest, TheBlocksTracksValuesAndPartTreeInPreOrder) {
  const PackedNode block = Open(Block({{kImagePart, {{kShapePart, {}}, {kEmitterPart, {}}}},
                                       {kNestedLayoutPart, {{kImagePart, {}}}},
                                       {kClipPart, {}}}));
  Apply(block);

  EXPECT_EQ(Field<uint32_t>(offsetof(AnimatedLayout, static_block) + 4), block.node.get());
  EXPECT_EQ(Field<uint32_t>(offsetof(AnimatedLayout, order_keys)), tree_);
  EXPECT_EQ(Field<uint32_t>(offsetof(AnimatedLayout, cue_keys)), tree_);
  EXPECT_EQ(Field<uint32_t>(offsetof(AnimatedLayout, part_names)), tree_);
  EXPECT_EQ(Field<uint32_t>(offsetof(AnimatedLayout, order_table)), tree_) << "the first order key's table";
  EXPECT_EQ(Field<int32_t>(offsetof(AnimatedLayout, loop_start)), -1);
  EXPECT_EQ(Field<int32_t>(offsetof(AnimatedLayout, end_frame)), 30);
  // v1 to v4 hold 1.5 to 4.5; the field at 212 gets v4 and the one at 224 gets v1.
  EXPECT_THAT((std::vector<float>{Field<float>(212), Field<float>(216), Field<float>(220), Field<float>(224)}),
              ElementsAre(4.5f, 3.5f, 2.5f, 1.5f))
      << "the table's values last to first";
  EXPECT_EQ(Field<uint8_t>(offsetof(AnimatedLayout, block_applied)), 1);

  // Parts are numbered on the way down: image 1 with shape 2 and emitter 3, nested layout 4 with
  // image 5, clip 6. That gives the parents 0, 1, 1, 0, 4, 0. Images are counted, and parts 1 and
  // 5 make two, with a draw record for each.
  EXPECT_THAT(Parents(), ElementsAre(0, 1, 1, 0, 4, 0));
  EXPECT_THAT(Words(offsetof(AnimatedLayout, shape_parts)), ElementsAre(2u));
  EXPECT_THAT(Words(offsetof(AnimatedLayout, nested_parts)), ElementsAre(4u));
  EXPECT_THAT(Words(offsetof(AnimatedLayout, emitter_parts)), ElementsAre(3u));
  EXPECT_EQ(Field<uint32_t>(offsetof(AnimatedLayout, image_part_count)), 2u);
  EXPECT_EQ(Records(), 2u);

  // Every part starts visible and unscaled, with the default binding names.
  const uint32_t part = Part(layout_, 6);
  for (size_t state : {offsetof(LayoutPart, evaluated), offsetof(LayoutPart, base)}) {
    EXPECT_EQ(Peek<uint16_t>(part + uint32_t(state)), 0x0101u);
    EXPECT_EQ(Peek<float>(part + uint32_t(state) + offsetof(PartState, scale_y)), 1.0f);
    EXPECT_EQ(Peek<uint32_t>(part + uint32_t(state) + offsetof(PartState, alpha)), 255u);
  }
  EXPECT_EQ(ReadCString(Peek<uint32_t>(part + offsetof(LayoutPart, image) + offsetof(ImageBinding, set_name))),
            "set?");
  EXPECT_EQ(ReadCString(Peek<uint32_t>(part + offsetof(LayoutPart, image) + offsetof(ImageBinding, item_name))),
            "item?");
  EXPECT_EQ(Peek<uint32_t>(Part(layout_, 4) + offsetof(LayoutPart, image_value)), 7u)
      << "a field only an image part sets stays in the template for its sibling";
}

// Part 0 is the root, which is there without any block, so a count of one means that no part was
// added.
TEST_F(BlockTest, AnEmptyPartListLeavesTheRootAlone) {
  Apply(Open(Block({})));
  EXPECT_EQ(PartCount(gp<AnimatedLayout>(layout_)), 1u);
  EXPECT_TRUE(Words(offsetof(AnimatedLayout, shape_parts)).empty());
  EXPECT_TRUE(Words(offsetof(AnimatedLayout, nested_parts)).empty());
  EXPECT_TRUE(Words(offsetof(AnimatedLayout, emitter_parts)).empty());
  EXPECT_EQ(Field<uint32_t>(offsetof(AnimatedLayout, image_part_count)), 0u);
  EXPECT_EQ(Records(), 0u);
}

// Flag 0x02 alone decides whether the time survives; 0x10 makes no difference, by itself or joined
// to it as 0x12. The seek request is raised either way.
TEST_F(BlockTest, TheFlagThatKeepsTheTime) {
  struct Case {
    uint32_t flags;
    float time;
  };
  const PackedNode block = Open(Block({{kImagePart, {}}}));
  for (const Case& test : {Case{0, 0.0f}, Case{0x10, 0.0f}, Case{0x02, 12.0f}, Case{0x12, 12.0f}}) {
    SCOPED_TRACE(test.flags);
    // The layout is used again for the next case, so the fields are reset each time. A time of 12
    // can't be mistaken for the zero of a fresh start, and the two cleared bytes show whether
    // Apply set them.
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

TEST_F(BlockTest, ApplyingAgainRebuildsThePartsAndKeepsTheRecords) {
  const PackedNode first = Open(Block({{kNestedLayoutPart, {}}, {kImagePart, {}}, {kShapePart, {}}}));
  Apply(first);
  const uint32_t record = Peek<uint32_t>(layout_ + offsetof(AnimatedLayout, draw_records) + 12);
  // The one image of `first` gives one record. Marking it shows that the second block, with two
  // images, extends the vector and keeps the old record, while the added one comes out zero.
  Poke<uint32_t>(record + offsetof(DrawRecord, draw_word), 0xABCD);

  LiveBlocks live;
  const PackedNode second = Open(Block({{kImagePart, {}}, {kImagePart, {}}}));
  Apply(second);
  EXPECT_THAT(Parents(), ElementsAre(0, 0));
  EXPECT_TRUE(Words(offsetof(AnimatedLayout, shape_parts)).empty());
  EXPECT_TRUE(Words(offsetof(AnimatedLayout, nested_parts)).empty());
  ASSERT_EQ(Records(), 2u);
  // The begin address is read again because growing the vector may have moved the records.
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

TEST_F(BlockTest, MissingKeysEndTheGame) {
  // The part lacks the fields after "image", yet the key reported is the child list, so for kind 0
  // the ones between are not asked for first.
  Bytes part = b_.Keyed({{"name", StringRef(b_.AddString("p"))}, {"keys", b_.Indexed({})}, {"fl", Int(0)},
                         {"order", b_.Indexed({Int(0), Int(1), Int(2), Int(3)})}, {"kind", Int(0)},
                         {"plane", Int(0)}, {"image", Int(0)}});
  const PackedNode without_children = Open(b_.Keyed({{"ot", b_.Indexed({b_.Keyed({{"order", b_.Indexed({})}})})},
                                                     {"ct", b_.Indexed({})}, {"loop", Int(0)}, {"end", Int(1)},
                                                     {"names", b_.Keyed({})},
                                                     {"values", b_.Keyed({{"v1", Float(0)}, {"v2", Float(0)},
                                                                          {"v3", Float(0)}, {"v4", Float(0)}})},
                                                     {"parts", b_.Indexed({part})}}));
  EXPECT_THROW(Apply(without_children), GameAborted);
  EXPECT_EQ(printed_.back(), std::pair(Addr(sym::PackedTree_MissingKeyMessage), Addr(sym::PartChildListKey)));

  // Neither "values" nor "parts" is there. The value table is the one reported, so it is read
  // before the part list.
  const PackedNode without_values = Open(b_.Keyed({{"ot", b_.Indexed({})}, {"ct", b_.Indexed({})},
                                                   {"loop", Int(0)}, {"end", Int(1)}, {"names", b_.Keyed({})}}));
  EXPECT_THROW(Apply(without_values), GameAborted);
  EXPECT_EQ(printed_.back(), std::pair(Addr(sym::PackedTree_MissingKeyMessage), Addr(sym::ValueTableKey)));
}

TEST_F(BlockTest, DeepNestingStopsDescending) {
  PartSpec chain{kImagePart, {}};
  for (int level = 0; level < 80; ++level) chain = PartSpec{kImagePart, {chain}};
  Apply(Open(Block({chain})));
  // The chain has 81 parts, of which 64 are built and the rest dropped without an error. Each
  // part's parent is the one before it, so the last, part 64, names 63.
  EXPECT_EQ(PartCount(gp<AnimatedLayout>(layout_)), 65u) << "64 levels below the root";
  EXPECT_EQ(Parents().back(), 63);
}

TEST_F(BlockTest, AFailedAllocationLeavesALayoutThatCanBeReleased) {
  const PackedNode block = Open(Block({{kShapePart, {}}, {kImagePart, {{kEmitterPart, {}}}}, {kShapePart, {}}}));
  uint32_t needed = 0;
  {
    // A failure number this high is not reached, so the run succeeds and counts the allocations.
    // The loop below then fails each of them in turn, from the first to the last.
    xrt::testkit::FailingAllocator count(0xFFFFFFFF);
    Apply(block);
    needed = count.allocations();
  }
  Call(sym::ReleaseLayoutParts, layout_);
  for (uint32_t n = 1; n <= needed; ++n) {
    SCOPED_TRACE(n);
    LiveBlocks live;
    bool ended = false;
    {
      xrt::testkit::FailingAllocator fail(n);
      try {
        Apply(block);
      } catch (const GameAborted&) {
        ended = true;  // a part's own block is missing: the game ends
      }
    }
    if (ended) continue;
    // Every index filed names a part that is there.
    for (size_t list : {offsetof(AnimatedLayout, shape_parts), offsetof(AnimatedLayout, emitter_parts)}) {
      for (uint32_t index : Words(list)) EXPECT_LT(index, PartCount(gp<AnimatedLayout>(layout_)));
    }
    Call(sym::ReleaseLayoutParts, layout_);
    // The plain destructor leaves the layout's own memory in place, so once the balance is checked
    // the constructor can build it anew there for the next n.
    Call(sym::AnimatedLayout_Destructor, layout_);
    EXPECT_EQ(live.count(), 0u);
    Call(sym::AnimatedLayout_AnimatedLayout, layout_, 0u, NewString(""));
  }
}

TEST_F(BlockTest, ReadingABlockByName) {
  const uint32_t tree = Definition({{"idle", Block({{kImagePart, {}}}, 10)}, {"spin", Block({}, 20)},
                                    {"other", b_.Keyed({{"bk", Int(7)}})}});
  SetOwner({tree});
  // A nonzero angle beforehand makes the reset by a static block visible.
  Poke<float>(layout_ + offsetof(AnimatedLayout, angle), 45.0f);
  Read("idle");
  EXPECT_EQ(EndFrame(), 10);
  EXPECT_EQ(PartCount(gp<AnimatedLayout>(layout_)), 2u);
  EXPECT_EQ(Field<uint8_t>(offsetof(AnimatedLayout, block_applied)), 1);
  EXPECT_EQ(Field<float>(offsetof(AnimatedLayout, angle)), 0.0f) << "a static block's own angle is the start";
  EXPECT_EQ(Remembered(), tree);
  EXPECT_EQ(Field<uint32_t>(offsetof(AnimatedLayout, remembered_tree) + 4), Peek<uint32_t>(tree + 44)) << "its root";
  EXPECT_EQ(Name(kReadLast), "idle");
  EXPECT_EQ(Name(kShown), "idle");

  // A kind that is neither static nor by angle names the block and no more.
  Read("other");
  EXPECT_EQ(Name(kShown), "other");
  EXPECT_EQ(EndFrame(), 10);

  // A name no tree holds is no error: nothing is shown, the names stay.
  Read("down");
  EXPECT_EQ(Field<uint8_t>(offsetof(AnimatedLayout, block_applied)), 0);
  EXPECT_EQ(Remembered(), 0u);
  EXPECT_EQ(Name(kShown), "other");
  EXPECT_EQ(aborts_, 0);
  EXPECT_EQ(PartCount(gp<AnimatedLayout>(layout_)), 2u) << "the parts stay as they were";

  // Through the string form.
  Call(sym::ReadParameterBlockByString, layout_, NewString("spin"), 0u);
  EXPECT_EQ(EndFrame(), 20);
}

// Without flags a read is skipped when the name is already shown. Flag 0x01 applies the block
// regardless. Flag 0x04 applies it only when none stands applied, whatever the name, so "spin"
// leaves "idle" in place. Flag 0x10 applies the block but leaves the shown name as it was.
TEST_F(BlockTest, TheReadFlags) {
  struct Case {
    const char* name;
    uint32_t flags;
    bool applied;    // a block stands applied before the read
    bool read;       // the block is applied anew
    const char* shown;
  };
  const uint32_t tree = Definition({{"idle", Block({}, 10)}, {"spin", Block({}, 20)}});
  SetOwner({tree});
  for (const Case& test : {Case{"idle", 0, true, false, "idle"}, Case{"idle", 0x01, true, true, "idle"},
                           Case{"idle", 0x04, true, false, "idle"}, Case{"idle", 0x04, false, true, "idle"},
                           Case{"spin", 0x04, true, false, "idle"}, Case{"spin", 0, true, true, "spin"},
                           Case{"spin", 0x10, true, true, "idle"}, Case{"idle", 0x10, false, true, "idle"}}) {
    SCOPED_TRACE(std::string(test.name) + " " + std::to_string(test.flags));
    // Brings the layout to the same start for each case; 0x01 makes the read happen even if "idle"
    // is already shown.
    Read("idle", 0x01);
    // The last read under flag 0x10 was "left", the last shown "idle".
    GuestContext c = Guest();
    AssignChars(c, gp<GuestString>(layout_ + uint32_t(kReadLast)), String("left"), 4);
    Poke<uint8_t>(layout_ + offsetof(AnimatedLayout, block_applied), test.applied);
    // No block here ends at -1, so a changed end frame proves that one was applied.
    Poke<int32_t>(layout_ + offsetof(AnimatedLayout, end_frame), -1);
    Read(test.name, test.flags);
    EXPECT_EQ(EndFrame() != -1, test.read);
    EXPECT_EQ(Name(kShown), test.shown);
    if (test.read) {
      EXPECT_EQ(Name(kReadLast), test.name);
    }
  }
}

TEST_F(BlockTest, TheSearchStartsInTheTreeFoundLast) {
  const uint32_t first = Definition({{"idle", Block({}, 1)}});
  const uint32_t second = Definition({{"idle", Block({}, 2)}, {"spin", Block({}, 3)}}, {{"idle", Block({}, 4)}});
  const uint32_t third = Definition({{"spin", Block({}, 5)}});
  SetOwner({first, second, third});

  // The first tree has no "spin", so the second gives 3 before the third's 5 is reached, and
  // becomes the remembered tree.
  Read("spin");
  EXPECT_EQ(EndFrame(), 3) << "load order";
  EXPECT_EQ(Remembered(), second);
  // Load order would give 1 from the first tree, and the second tree's ordinary table 2. The 4
  // comes from the table used when a search starts in the remembered tree.
  Read("idle");
  EXPECT_EQ(EndFrame(), 4) << "the tree found last, by its own keys";
  Read("up");
  EXPECT_EQ(Remembered(), 0u);
  // The failed search for "up" cleared the remembered tree, so load order holds again and gives 1.
  // Flag 0x01 rules out a skip, as "idle" is still the shown name.
  Read("idle", 0x01);
  EXPECT_EQ(EndFrame(), 1);

  // Every tree searched must have its group table.
  const uint32_t bare = LayoutTest::Open(b_.File(b_.Keyed({{"lg", b_.Keyed({})}})));
  SetOwner({bare});
  EXPECT_THROW(Read("spin"), GameAborted);
  EXPECT_EQ(printed_.back(), std::pair(Addr(sym::PackedTree_MissingKeyMessage), Addr(sym::GroupTableKey)));
}

TEST_F(BlockTest, SavingStatesBeforeASearchThatFails) {
  const uint32_t tree = Definition({{"idle", Block({{kNestedLayoutPart, {}}, {kImagePart, {}}})}});
  SetOwner({tree});
  Read("idle");
  LiveBlocks live;
  Poke<uint8_t>(layout_ + offsetof(AnimatedLayout, time_set), 0);  // a frame has passed
  Read("down", 0x08);
  EXPECT_EQ(Field<uint8_t>(offsetof(AnimatedLayout, block_applied)), 0);
  // The payload of a nested part is a cell that holds the layout's address. Saving moves the
  // layout out and leaves zero in the cell; the part and its cell remain, because the failed
  // search rebuilt nothing.
  const uint32_t cell = Peek<uint32_t>(Part(layout_, 1) + offsetof(LayoutPart, payload));
  EXPECT_EQ(Peek<uint32_t>(cell), 0u) << "the nested layout went to the saved states";

  // The emptied cell is passed over by what walks the nested layouts.
  Call(sym::AnimatedLayout_FlattenLayoutTree, layout_);
  EXPECT_THAT(Words(offsetof(AnimatedLayout, flattened)), ElementsAre(layout_));

  // A later read rebuilds the parts without the emptied cell's layout; the
  // saved one goes with the saved states.
  Read("idle", 0x01);
  EXPECT_NE(Peek<uint32_t>(Peek<uint32_t>(Part(layout_, 1) + offsetof(LayoutPart, payload))), 0u);
  // A zero balance covers both nested layouts, the rebuilt one and the one moved to the saved
  // states.
  Call(sym::AnimatedLayout_Destructor, layout_);
  EXPECT_EQ(live.count(), 0u);
}

TEST_F(BlockTest, AngleBlocksShowTheBlockOfTheSector) {
  // End frames 10, 11 and 12 stand for "up", "right" and "down", the sectors up to 90, 180 and
  // 270. In "other" the second sector names "menu", which is a group and not a block.
  const uint32_t tree = Definition({{"spin", AngleBlock({90, 180, 270}, {"up", "right", "down"})},
                                    {"left", AngleBlock({90}, {"up"})},
                                    {"idle", AngleBlock({}, {})},
                                    {"other", AngleBlock({90, 180}, {"up", "menu"})},
                                    {"up", Block({}, 10)}, {"right", Block({}, 11)}, {"down", Block({}, 12)}});
  const uint32_t owner = SetOwner({tree});
  Read("spin");
  EXPECT_EQ(Field<uint8_t>(offsetof(AnimatedLayout, angle_block_read)), 1);
  EXPECT_EQ(Field<int32_t>(offsetof(AnimatedLayout, sector)), 0);
  EXPECT_EQ(EndFrame(), 10);

  struct Case {
    float owner, own;
    int32_t end;  // of the sector's block
  };
  // The owner's angle is added to the layout's own, and a bound belongs to the sector it closes:
  // 180 gives "right", and so does 80 + 20 = 100. Past the last bound the first sector follows, so
  // 300 gives "up". Sums wrap at a full turn: 350 + 100 = 450 becomes 90, again "up". NaN falls to
  // the first sector.
  for (const Case& test : {Case{0, 100, 11}, Case{0, 180, 11}, Case{0, 200, 12}, Case{0, 300, 10}, Case{0, 45, 10},
                           Case{0, -30, 10}, Case{0, 90, 10}, Case{0, 270, 12}, Case{80, 20, 11}, Case{350, 100, 10},
                           Case{0, kNaN, 10}, Case{0, 1e30f, 11}, Case{0, -1e10f, 10}}) {
    SCOPED_TRACE(::testing::Message() << test.owner << " + " << test.own);
    Poke<float>(owner + offsetof(FourPartObject, angle), test.owner);
    Poke<float>(layout_ + offsetof(AnimatedLayout, time), 5.0f);
    Call(sym::SetLayoutAngle, layout_, test.own);
    EXPECT_EQ(EndFrame(), test.end);
    EXPECT_EQ(Field<float>(offsetof(AnimatedLayout, time)), 5.0f) << "a switch keeps the time";
    EXPECT_EQ(Name(kShown), "spin");
  }

  // Within one sector the block is applied once.
  Call(sym::SetLayoutAngle, layout_, 200.0f);
  Poke<int32_t>(layout_ + offsetof(AnimatedLayout, end_frame), -1);
  Call(sym::SetLayoutAngle, layout_, 210.0f);
  EXPECT_EQ(EndFrame(), -1);

  // One bound: one sector.
  Read("left");
  // 100 and 300 lie past the single bound of 90 and come round to sector 0, where 45 falls
  // directly.
  for (float angle : {45.0f, 100.0f, 300.0f}) {
    Call(sym::SetLayoutAngle, layout_, angle);
    EXPECT_EQ(Field<int32_t>(offsetof(AnimatedLayout, sector)), 0);
  }

  // No bounds: no sector, nothing applied.
  Poke<int32_t>(layout_ + offsetof(AnimatedLayout, end_frame), -1);
  Read("idle");
  EXPECT_EQ(Field<int32_t>(offsetof(AnimatedLayout, sector)), -1);
  EXPECT_EQ(EndFrame(), -1);
  EXPECT_FALSE(log().Contains("trap"));

  // A sector whose block no tree holds: nothing applied, the sector kept.
  Read("other");
  // 150 lies between 90 and 180, so sector 1 is chosen and "menu" is searched for as a block. The
  // miss clears the applied flag and the remembered tree, as a failed read by name does.
  Call(sym::SetLayoutAngle, layout_, 150.0f);
  EXPECT_EQ(Field<int32_t>(offsetof(AnimatedLayout, sector)), 1);
  EXPECT_EQ(Field<uint8_t>(offsetof(AnimatedLayout, block_applied)), 0);
  EXPECT_EQ(Remembered(), 0u);
}

}  // namespace
}  // namespace orvane::main_image
