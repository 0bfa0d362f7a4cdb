/*
 * Builds a packed tree in guest memory with one "part" node, has ReadLayoutPart turn it into a
 * part record, and checks that record and the heap blocks it points to. Node gives the field
 * values, Read opens the tree, reserves the part and makes the call, and Field and BlockSize look
 * at the result. Read replaces tree_ and part_ on each call, so Field refers to the latest part
 * and has no meaning before the first Read.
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
using testing::Float;
using testing::Int;
using testing::KeyForm;
using testing::StringRef;
using testing::TreeBuilder;
using Entry = std::vector<std::pair<std::string, Bytes>>;

class PartReadingTest : public LayoutTest {
 protected:
  PartReadingTest()
      : b_(KeyForm::kSortedList, {"name", "keys", "fl", "order", "kind", "plane", "image", "shape", "area", "limit",
                                  "keep", "turn", "carry", "radial", "fourth", "spawn", "part"}) {
    SeedTable(sym::AnimatedLayout_vtable, {Addr(sym::AnimatedLayout_DeletingDestructor)});
    layout_ = HeapAlloc(sizeof(AnimatedLayout));
    // The owner 0x5000 and the depth, draw words and tint set below differ from one another, so
    // KindPayloads can tell that a nested layout took each from this parent and not from a
    // neighbouring field.
    Call(sym::AnimatedLayout_AnimatedLayout, layout_, 0x5000u, NewString(""));
    Poke<float>(layout_ + offsetof(AnimatedLayout, depth), 3.5f);
    Poke<uint32_t>(layout_ + offsetof(AnimatedLayout, draw_words), 0xD1);
    Poke<uint32_t>(layout_ + offsetof(AnimatedLayout, draw_words) + 4, 0xD2);
    Poke<uint32_t>(layout_ + offsetof(AnimatedLayout, tint), 0x11223344);
  }

  // The order list has five entries although four are read, so the 9 must not count. The spawn
  // list stays the last entry because a later test drops it with pop_back to make a required key
  // missing.
  Entry Node(int64_t kind) {
    return {{"name", StringRef(b_.AddString("arm"))}, {"keys", b_.Indexed({Int(0)})}, {"fl", Int(0x404)},
            {"order", b_.Indexed({Int(2), Int(0), Int(3), Int(1), Int(9)})}, {"kind", Int(kind)}, {"plane", Int(1)},
            {"image", Int(-4)}, {"shape", Int(3)}, {"area", Int(2)}, {"limit", Int(12)}, {"keep", Float(0.5f)},
            {"turn", Int(1)}, {"carry", Int(0)}, {"radial", Int(1)}, {"fourth", Int(1)}, {"spawn", b_.Indexed({})}};
  }
  uint32_t Read(const Entry& node) {
    tree_ = Open(b_.File(b_.Keyed({{"part", b_.Keyed(node)}})));
    part_ = Alloc(kLayoutPartSize);
    PackedNode ref;
    // The node reference is copied as raw guest bytes, without a byte swap, since it goes back to
    // the guest routine by value in that same form.
    std::memcpy(&ref, base() + Find(Root(tree_), "part"), sizeof(ref));
    Call(sym::ReadLayoutPart, layout_, part_, ByValue<PackedNode>{ref});
    return part_;
  }
  uint32_t Field(size_t offset) { return Peek<uint32_t>(part_ + uint32_t(offset)); }
  // The result is dereferenced without a null test, so the address must lie in a heap block;
  // callers turn a null pointer into size 0 first.
  uint32_t BlockSize(uint32_t block) { return heap().BlockContaining(block)->size; }

  TreeBuilder b_;
  uint32_t layout_ = 0, tree_ = 0, part_ = 0;
};

TEST_F(PartReadingTest, ThePartNodesFieldsAndWhatItsKindNeeds) {
  struct Case {
    uint32_t kind;
    uint32_t payload;  // size, 0 for none
    uint32_t key_data;
  };
  // Kind 3, for example, gets a 4-byte payload and 24 bytes of extension data in both key slots,
  // while kind 7 gets 16 bytes of payload and no key data.
  for (const Case& test : {Case{0, 0, 0}, Case{1, 36, 0}, Case{2, 0, 0}, Case{3, 4, 24}, Case{4, 76, 20},
                           Case{5, 0, 0}, Case{6, 0, 0}, Case{7, 16, 0}, Case{8, 0, 0}}) {
    SCOPED_TRACE(test.kind);
    Read(Node(test.kind));
    EXPECT_EQ(ReadCString(Field(offsetof(LayoutPart, name))), "arm");
    EXPECT_EQ(Field(offsetof(LayoutPart, keys)), tree_);
    EXPECT_EQ(Field(offsetof(LayoutPart, flags)), 0x404u);
    for (uint32_t j = 0; j < 4; ++j) {
      EXPECT_EQ(Field(offsetof(LayoutPart, operations) + 4 * j), (std::vector<uint32_t>{2, 0, 3, 1})[j]) << "four only";
    }
    EXPECT_EQ(Field(offsetof(LayoutPart, kind)), test.kind);
    EXPECT_EQ(Field(offsetof(LayoutPart, plane)), 1u);
    // The node holds -4 for each kind, yet the value is kept for kind 0 alone; the others leave
    // the field at 0.
    EXPECT_EQ(Field(offsetof(LayoutPart, image_value)), test.kind == 0 ? uint32_t(-4) : 0u);
    const uint32_t payload = Field(offsetof(LayoutPart, payload));
    EXPECT_EQ(payload ? BlockSize(payload) : 0u, test.payload);
    for (uint32_t slot = 0; slot < 2; ++slot) {
      const uint32_t data = Field(kKeys + slot * sizeof(PartKey) + offsetof(PartKey, extension));
      EXPECT_EQ(data ? BlockSize(data) : 0u, test.key_data);
    }
  }
}

TEST_F(PartReadingTest, KindPayloads) {
  Read(Node(kShapePart));
  EXPECT_EQ(Peek<uint32_t>(Field(offsetof(LayoutPart, payload))), 3u) << "the shape mode";

  Read(Node(kNestedLayoutPart));
  const uint32_t nested = Peek<uint32_t>(Field(offsetof(LayoutPart, payload)));
  EXPECT_EQ(Peek<uint32_t>(nested + offsetof(AnimatedLayout, owner)), 0x5000u);
  EXPECT_EQ(Peek<float>(nested + offsetof(AnimatedLayout, depth)), 3.5f);
  EXPECT_EQ(Peek<uint32_t>(nested + offsetof(AnimatedLayout, draw_words)), 0xD1u);
  EXPECT_EQ(Peek<uint32_t>(nested + offsetof(AnimatedLayout, draw_words) + 4), 0xD2u);
  EXPECT_EQ(Peek<uint32_t>(nested + offsetof(AnimatedLayout, tint)), 0x11223344u);
  EXPECT_EQ(ReadString(nested + offsetof(AnimatedLayout, group_path)), "");
  EXPECT_EQ(Peek<uint8_t>(nested + offsetof(AnimatedLayout, block_applied)), 0) << "no block until its key reads one";

  Read(Node(kEmitterPart));
  const uint32_t e = Field(offsetof(LayoutPart, payload));
  EXPECT_EQ(Peek<uint32_t>(e + 4), 2u);
  EXPECT_EQ(Peek<uint32_t>(e + 8), 12u);
  EXPECT_EQ(Peek<float>(e + 12), 0.5f);
  // The flags are single bytes, turn 1, carry 0, radial 1 and fourth 1, which read as one
  // big-endian word give 0x01000101.
  EXPECT_EQ(Peek<uint32_t>(e + 16), 0x01000101u) << "the four flags";
  EXPECT_EQ(Peek<uint32_t>(e + 20), tree_) << "the spawn list";
  EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(e + 48)), e + 48) << "the children's proxy";
  EXPECT_EQ(Peek<uint32_t>(e + 72), 0u);
}

TEST_F(PartReadingTest, AMissingKeyOrNoRoomEndsTheGame) {
  Entry node = Node(kEmitterPart);
  node.pop_back();  // no spawn list
  EXPECT_THROW(Read(node), GameAborted);
  EXPECT_EQ(printed_.back(), std::pair(Addr(sym::PackedTree_MissingKeyMessage), Addr(sym::EmitterSpawnListKey)));

  // The tree is built before the allocator starts to fail, so the steps of Read are repeated here
  // and the failure falls inside ReadLayoutPart.
  const Entry shape = Node(kShapePart);
  tree_ = Open(b_.File(b_.Keyed({{"part", b_.Keyed(shape)}})));
  xrt::testkit::FailingAllocator fail(1, xrt::testkit::FailingAllocator::After::kFail);
  part_ = Alloc(kLayoutPartSize);
  PackedNode ref;
  std::memcpy(&ref, base() + Find(Root(tree_), "part"), sizeof(ref));
  EXPECT_THROW(Call(sym::ReadLayoutPart, layout_, part_, ByValue<PackedNode>{ref}), GameAborted);
  EXPECT_EQ(Field(offsetof(LayoutPart, payload)), 0u);
}

}  // namespace
}  // namespace orvane::main_image
