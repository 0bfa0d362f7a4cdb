/*
 * Has the guest code read one entry of a packed key list into a part's key record, and checks the
 * record by byte offset. A test composes entries from a frame, a mode and properties; Read then
 * opens the tree, prepares a part with a prefilled slot and calls the reader. What lands in the
 * record depends on three things that the tests vary: the key's mode, its property flags and the
 * kind of part.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generated/default/layouts/layout_keys.h"
#include "generated/default/tests/layout_test.h"

namespace orvane::main_image {
namespace {

using testing::Bytes;
using testing::Float;
using testing::Int;
using testing::KeyForm;
using testing::StringRef;
using testing::TreeBuilder;
using Entry = std::vector<std::pair<std::string, Bytes>>;

const std::vector<std::string> kTreeKeys = {
    "f",  "m",  "p",  "n1", "n2", "fl", "px", "py", "pos", "a",  "dw", "c",  "fx", "fy", "an", "sx", "sy",
    "hx", "hy", "cp", "cc", "ca", "cs", "ch", "ev", "pa",  "nk", "bf", "or", "ao", "ob", "tp", "fo", "ek",
    "i0", "i1", "s0", "s1", "sp", "keys"};

// Every property flag but the draw word's.
constexpr uint32_t kAllFlags = 0x1 | 0x2 | 0xC | 0x10 | 0x60 | 0x180 | 0x200 | 0x400 | 0xF800 | 0x10000 | 0x40000;

// Read replaces tree_, part_ and extension_ on each call, so after a second Read in one test they
// no longer describe the slot that the first one returned.
class PartKeysTest : public LayoutTest {
 protected:
  PartKeysTest() : b_(KeyForm::kSortedList, kTreeKeys) {}

  Bytes Floats(const std::vector<float>& values) {
    std::vector<Bytes> nodes;
    for (float v : values) nodes.push_back(Float(v));
    return b_.Indexed(nodes);
  }
  Bytes Text(const std::string& text) { return StringRef(b_.AddString(text)); }
  // Mode 0 makes an off key and 3 a tween; the other values tried give neither. Frame and mode
  // stand outside "p", so an off key can do without properties.
  Bytes Key(float frame, int64_t mode, const Entry& properties) {
    return b_.Keyed({{"f", Float(frame)}, {"m", Int(mode)}, {"p", b_.Keyed(properties)}});
  }
  // Properties that set every value (no draw word).
  Entry Everything() {
    // The order of the entries matters: one test erases entries 15 to 19, which are the curve keys
    // "cp" to "ch". The curves and the path hold 0 to 5, so each reference can be told by the
    // number it leads to.
    return {{"n1", Text("set")},
            {"n2", Text("item")},
            {"fl", Int(kAllFlags)},
            {"px", Float(0.25f)},
            {"py", Float(0.75f)},
            {"pos", Floats({1, 2, 3})},
            {"a", Int(300)},
            {"c", b_.Indexed({Int(0x11), Int(0x22), Int(0x33), Int(0x44)})},
            {"fx", Int(1)},
            {"fy", Int(0)},
            {"an", Float(45)},
            {"sx", Float(2)},
            {"sy", Float(3)},
            {"hx", Float(0.5f)},
            {"hy", Float(-0.5f)},
            {"cp", Int(0)},
            {"cc", Int(1)},
            {"ca", Int(2)},
            {"cs", Int(3)},
            {"ch", Int(4)},
            {"ev", Text("bang")},
            {"pa", Int(5)},
            {"nk", b_.Keyed({{"bf", Int(0x12)}, {"or", Int(-2)}, {"ao", Float(90)}, {"ob", Int(1)},
                             {"tp", Text("arm")}, {"fo", Int(7)}})},
            {"ek", b_.Keyed({{"i0", Float(1)}, {"i1", Float(2)}, {"s0", Float(3)}, {"s1", Float(4)}, {"sp", Float(5)}})}};
  }

  // Opens a tree whose root holds the key list and reads entry `index` into
  // slot 1 of a part of `kind`.
  uint32_t Read(uint32_t kind, const std::vector<Bytes>& entries, uint32_t index) {
    tree_ = Open(b_.File(b_.Keyed({{"keys", b_.Indexed(entries)}})));
    const uint32_t list = Find(Root(tree_), "keys");
    part_ = Part(NewLayout(2), 1);
    Poke<uint32_t>(part_ + offsetof(LayoutPart, kind), kind);
    const uint32_t slot = part_ + kKeys + sizeof(PartKey);
    extension_ = HeapAlloc(sizeof(NestedKeyParams));
    // The fill shows what the reader writes, as an untouched byte stays 0xEE. The extension
    // address goes in after it, because the reader has to find it there and keep it.
    for (uint32_t k = 0; k < sizeof(PartKey); ++k) Poke<uint8_t>(slot + k, 0xEE);
    Poke<uint32_t>(slot + offsetof(PartKey, extension), extension_);
    PackedNode node;
    std::memcpy(&node, base() + list, sizeof(node));
    Call(sym::ReadPartKey, part_, slot, ByValue<PackedNode>{node}, index);
    return slot;
  }
  std::string Text(uint32_t slot, size_t offset) { return ReadCString(Peek<uint32_t>(slot + uint32_t(offset))); }
  std::vector<uint32_t> Words(uint32_t at, uint32_t count) {
    std::vector<uint32_t> out;
    for (uint32_t k = 0; k < count; ++k) out.push_back(Peek<uint32_t>(at + 4 * k));
    return out;
  }

  TreeBuilder b_;
  uint32_t tree_ = 0;
  uint32_t part_ = 0;
  uint32_t extension_ = 0;
};

TEST_F(PartKeysTest, AnOffKeyHoldsOnlyItsIndexFrameAndExtension) {
  // The off key has no "p" at all, so asking for its properties would end the game.
  const uint32_t slot = Read(kImagePart, {Key(0, 2, {}), b_.Keyed({{"f", Float(12.5f)}, {"m", Int(0)}})}, 1);
  std::vector<uint8_t> expected(sizeof(PartKey), 0);
  std::vector<uint8_t> bytes(sizeof(PartKey));
  std::memcpy(bytes.data(), base() + slot, bytes.size());
  EXPECT_EQ(Peek<uint32_t>(slot), 1u);
  EXPECT_EQ(Peek<float>(slot + 4), 12.5f);
  EXPECT_EQ(Peek<uint8_t>(slot + 12), 1) << "off";
  EXPECT_EQ(Peek<uint32_t>(slot + 144), extension_);
  // The four words checked above are blanked in the copy. The rest must be zero, which over a fill
  // of 0xEE means that the reader cleared them.
  for (uint32_t k : {0u, 4u, 12u, 144u}) std::memset(bytes.data() + k, 0, 4);
  EXPECT_EQ(bytes, expected) << "no defaults either";
}

TEST_F(PartKeysTest, ModesAndDefaults) {
  struct Case {
    int64_t mode;
    uint8_t tween;
  };
  // Mode 3 alone gives a tween; 1 and 2, and also 7 and -1, give a key that is neither off nor a
  // tween.
  for (const Case& test : {Case{1, 0}, Case{2, 0}, Case{3, 1}, Case{7, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(test.mode);
    const uint32_t slot = Read(kShapePart, {Key(4, test.mode, {{"fl", Int(0)}})}, 0);
    EXPECT_EQ(Peek<uint8_t>(slot + 12), 0);
    EXPECT_EQ(Peek<uint8_t>(slot + 13), test.tween);
    EXPECT_EQ(Words(slot + 36, 5), (std::vector<uint32_t>{~0u, ~0u, ~0u, ~0u, 255}));
    EXPECT_EQ(Peek<float>(slot + 76), 1);
    EXPECT_EQ(Peek<float>(slot + 80), 1);
    EXPECT_EQ(Words(slot + 16, 3), (std::vector<uint32_t>{0, 0, 0})) << "names only for images and nested layouts";
    // Fourteen words from 84 reach to byte 139: two shears, five curve references of two words
    // each, and the path reference.
    EXPECT_EQ(Words(slot + 84, 14), std::vector<uint32_t>(14, 0)) << "shears, curves and path";
  }
}

TEST_F(PartKeysTest, ATweenKeyReadsEveryProperty) {
  const uint32_t slot = Read(kImagePart, {Key(8, 3, Everything())}, 0);
  EXPECT_EQ(Text(slot, offsetof(PartKey, first_name)), "set");
  EXPECT_EQ(Text(slot, offsetof(PartKey, second_name)), "item");
  EXPECT_EQ(Peek<uint32_t>(slot + 8), kAllFlags);
  EXPECT_EQ(Peek<uint32_t>(slot + 24), 0u) << "no draw word without its flag";
  EXPECT_EQ(Peek<float>(slot + 28), 0.25f);
  EXPECT_EQ(Peek<float>(slot + 32), 0.75f);
  // 300 is 0x12C, and its low byte 0x2C is 44.
  EXPECT_EQ(Words(slot + 36, 5), (std::vector<uint32_t>{0x11, 0x22, 0x33, 0x44, 44})) << "300 keeps its low byte";
  for (uint32_t j = 0; j < 3; ++j) EXPECT_EQ(Peek<float>(slot + 56 + 4 * j), float(j + 1));
  EXPECT_EQ(Peek<uint8_t>(slot + 68), 1);
  EXPECT_EQ(Peek<uint8_t>(slot + 69), 0);
  EXPECT_EQ(Peek<float>(slot + 72), 45);
  EXPECT_EQ(Peek<float>(slot + 76), 2);
  EXPECT_EQ(Peek<float>(slot + 80), 3);
  EXPECT_EQ(Peek<float>(slot + 84), 0.5f);
  EXPECT_EQ(Peek<float>(slot + 88), -0.5f);
  // The curves and the path are references to their nodes.
  const uint32_t curves[5] = {92, 100, 108, 116, 124};
  for (uint32_t k = 0; k < 5; ++k) {
    EXPECT_EQ(Peek<uint32_t>(slot + curves[k]), tree_);
    // A reference is a tree word followed by a node word. The number read through it, 0 to 4,
    // shows that no two curves were swapped.
    const uint32_t ref = Ref(tree_, Peek<uint32_t>(slot + curves[k] + 4));
    EXPECT_EQ(Call<int64_t>(sym::PackedTree_GetInt, ref), int64_t(k));
  }
  EXPECT_EQ(Call<int64_t>(sym::PackedTree_GetInt, Ref(tree_, Peek<uint32_t>(slot + 136))), 5);
  EXPECT_EQ(Text(slot, offsetof(PartKey, event)), "bang");
  EXPECT_EQ(Peek<uint32_t>(extension_), 0u) << "no key data for an image";
}

TEST_F(PartKeysTest, CurvesOnlyForTweensAndKeyDataByKind) {
  Entry hold = Everything();
  hold.erase(hold.begin() + 15, hold.begin() + 20);  // no curve keys: reading one would end the game
  const uint32_t slot = Read(kNestedLayoutPart, {Key(8, 2, hold)}, 0);
  EXPECT_EQ(Words(slot + 92, 10), std::vector<uint32_t>(10, 0));
  EXPECT_NE(Peek<uint32_t>(slot + 132), 0u) << "the path is read for every mode";
  EXPECT_EQ(Text(slot, offsetof(PartKey, first_name)), "set");
  // The angle 90 is compared by its float bits, 0x42B40000, and the -2 as an unsigned word.
  EXPECT_EQ(Words(extension_, 3), (std::vector<uint32_t>{0x12, uint32_t(-2), 0x42B40000}));
  EXPECT_EQ(Peek<uint8_t>(extension_ + 12), 1);
  EXPECT_EQ(Text(extension_, 16), "arm");
  EXPECT_EQ(Peek<int32_t>(extension_ + 20), 7);

  // An emitter takes its data from "ek" instead of "nk"; i0 to sp come out as 1 to 5 in that
  // order.
  Read(kEmitterPart, {Key(8, 3, Everything())}, 0);
  for (uint32_t m = 0; m < 5; ++m) EXPECT_EQ(Peek<float>(extension_ + 4 * m), float(m + 1));
  EXPECT_EQ(Peek<uint32_t>(part_ + kKeys + sizeof(PartKey) + 16), 0u) << "no names for an emitter";
}

TEST_F(PartKeysTest, TheDrawWordCanAskForGreyColours) {
  struct Case {
    const char* name;
    uint32_t flags;
    uint32_t draw_word;
    uint32_t colour;
  };
  // Grey needs flag 0x20000, so that the draw word is read, and a draw word such as 0x1F; 0x20
  // under the same flag leaves the default. Adding flag 0x200 has "c" read, whose 0x11 takes the
  // place of grey. Without 0x20000 the 0x10 in the tree has no effect.
  for (const Case& test : {Case{"grey", 0x20000, 0x1F, 0x808080FF}, Case{"another kind", 0x20000, 0x20, ~0u},
                           Case{"listed colours win", 0x20200, 0x10, 0x11},
                           Case{"no draw word read", 0x400, 0x10, ~0u}}) {
    SCOPED_TRACE(test.name);
    const uint32_t slot = Read(kShapePart, {Key(0, 2, {{"fl", Int(test.flags)}, {"dw", Int(test.draw_word)}, {"a", Int(9)},
                                                       {"c", b_.Indexed({Int(0x11), Int(0x11), Int(0x11), Int(0x11)})}})},
                               0);
    EXPECT_EQ(Words(slot + 36, 4), std::vector<uint32_t>(4, test.colour));
  }
}

TEST_F(PartKeysTest, AMissingKeyEndsTheGameNamingIt) {
  // Both names are present because an image's key reads them too. "fl" is left out, so the message
  // has to name it.
  EXPECT_THROW(Read(kImagePart, {Key(0, 2, {{"n1", Text("set")}, {"n2", Text("item")}})}, 0), GameAborted);
  ASSERT_FALSE(printed_.empty());
  EXPECT_EQ(printed_.back(), std::pair(Addr(sym::PackedTree_MissingKeyMessage), Addr(sym::KeyFlagsKey)));
}

}  // namespace
}  // namespace orvane::main_image
