/*
 * Exercises a library that files the resource sets of packed definition trees by name, and the
 * layout part binding that looks an item up in them. Trees are assembled in guest memory and
 * passed to the guest build routine, while set loading, set release and message formatting are
 * replaced by recorders whose lists the tests compare. A library has to be constructed before a
 * tree is built into it, and a tree built before a binding can find its items.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generated/default/layouts/definition_library.h"
#include "generated/default/tests/layout_test.h"

namespace orvane::main_image {
namespace {

using testing::Bytes;
using testing::Float;
using testing::Int;
using testing::KeyForm;
using testing::StringRef;
using testing::TreeBuilder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Entry = std::vector<std::pair<std::string, Bytes>>;

// Gives 0 for every block of one size.
class FailingSize final : public xrt::crt::GuestAllocator {
 public:
  explicit FailingSize(uint32_t size) : size_(size), inner_(*xrt::crt::ActiveAllocator()) {}
  uint32_t Allocate(uint32_t size, uint32_t alignment) override {
    // One exact size fails, so a test can starve a single kind of block while the rest of the
    // build allocates as usual.
    return size == size_ ? 0 : inner_.Allocate(size, alignment);
  }
  void Free(uint32_t address) override { inner_.Free(address); }
  std::optional<xrt::crt::Block> BlockContaining(uint32_t address) const override {
    return inner_.BlockContaining(address);
  }

 private:
  uint32_t size_;
  xrt::crt::GuestAllocator& inner_;
  // Declared last so that inner_ is bound to the earlier allocator before this one is installed;
  // the other way round, Allocate would forward to itself.
  xrt::crt::ScopedActiveAllocator installed_{*this};
};

class DefinitionLibraryTest : public LayoutTest {
 protected:
  DefinitionLibraryTest()
      : b_(KeyForm::kSortedList, {"format", "target", "version", "m1", "m2", "m3", "resources", "items", "res",
                                  "menu", "font", "back", "button", "px", "py", "w", "h", "u", "v"}) {
    SeedDefinitionTexts();

    RegisterRoutine(ThisImage(), sym::LoadResourceSet, [this](PPCContext& ctx, uint8_t*) {
      // r4 carries a tree reference as two 32-bit halves. Reading its number through the guest
      // reader ties the set address in r3 to the description it was loaded from.
      loaded_.push_back({uint32_t(ctx.r3), Call<int64_t>(sym::PackedTree_GetInt, Ref(uint32_t(ctx.r4 >> 32), uint32_t(ctx.r4)))});
    });
    RegisterRoutine(ThisImage(), sym::ReleaseResourceSet,
                    [this](PPCContext& ctx, uint8_t*) { released_.push_back(uint32_t(ctx.r3)); });
    // Notes the size, the format and the one text argument, whose pointer is at +4 of the argument
    // list. Nothing is written to the output buffer.
    RegisterRoutine(ThisImage(), sym::_vsnprintf, [this](PPCContext& ctx, uint8_t*) {
      messages_.push_back({uint32_t(ctx.r4), ReadCString(uint32_t(ctx.r5)),
                           ReadCString(Peek<uint32_t>(uint32_t(ctx.r6) + 4))});
    });
    // The fourth slot notes the word in r4, which the tests expect to be the filed set, or 0 for a
    // set without a block.
    SeedTable(sym::FourPartObject_vtable, {Addr(sym::FourPartObject_DeletingDestructor), 0, 0,
                                           NewRoutine([this](PPCContext& ctx, uint8_t*) {
                                             told_.push_back(uint32_t(ctx.r4));
                                           })});
    library_ = HeapAlloc(sizeof(FourPartObject));
    Call(sym::FourPartObject_FourPartObject, library_);
  }

  Bytes Text(const std::string& text) { return StringRef(b_.AddString(text)); }
  // The number under res is what the load recorder reads back, so it identifies the set.
  Bytes Set(int64_t description) { return b_.Keyed({{"items", b_.Keyed({})}, {"res", Int(description)}}); }
  // A header that passes. The texts t, o and n come back as message arguments and show which
  // complaint was made: target, older version or newer version.
  Entry Header() {
    return {{"format", Text("LAYOUT")}, {"target", Text("CONSOLE")}, {"version", Float(2)},
            {"m1", Text("t")},          {"m2", Text("o")},           {"m3", Text("n")}};
  }
  uint32_t NewTree(Entry root) { return Open(b_.File(b_.Keyed(root))); }
  uint32_t StandardTree() {
    Entry root = Header();
    root.push_back({"resources", b_.Keyed({{"menu", Set(1)}, {"font", Set(2)}, {"back", Set(3)}})});
    return NewTree(root);
  }
  uint32_t Build(uint32_t tree) { return Call<uint32_t>(sym::BuildObjectsFromDefinition, library_, tree); }
  // Looks up the vector's first pointer on each call, because adding a definition can move the
  // records and leave an earlier address stale.
  uint32_t Definition(uint32_t k) {
    return Peek<uint32_t>(library_ + offsetof(FourPartObject, definitions) + 12) + k * sizeof(LoadedDefinition);
  }
  uint32_t Definitions() {
    const uint32_t v = library_ + offsetof(FourPartObject, definitions);
    return (Peek<uint32_t>(v + 16) - Peek<uint32_t>(v + 12)) / sizeof(LoadedDefinition);
  }
  // The set names of definition k in map order, with their sets.
  std::vector<std::pair<std::string, uint32_t>> Sets(uint32_t k) {
    std::vector<std::pair<std::string, uint32_t>> out;
    const gp<xrt::containers::GuestTree> map(Definition(k) + offsetof(LoadedDefinition, sets));
    // The head node ends the walk. A node has its name string at +12, and the set pointer is 8
    // bytes into its resource slot.
    for (auto n = xrt::containers::FirstInTree(map); n != gp<xrt::containers::TreeNode>(map->head);
         n = xrt::containers::NextInTree(n, kResourceMapShape)) {
      out.push_back({ReadString(n.address() + 12), Peek<uint32_t>(n.address() + kResourceSlotOffset + 8)});
    }
    return out;
  }

  struct Message {
    uint32_t count;
    std::string format, argument;
    bool operator==(const Message&) const = default;
  };

  TreeBuilder b_;
  uint32_t library_ = 0;
  std::vector<std::pair<uint32_t, int64_t>> loaded_;  // set, description
  std::vector<uint32_t> released_;
  std::vector<uint32_t> told_;
  std::vector<Message> messages_;
};

TEST_F(DefinitionLibraryTest, AnEmptyLibrary) {
  EXPECT_EQ(Peek<uint32_t>(library_), Addr(sym::FourPartObject_vtable));
  // Four containers lie 24 bytes apart; the first word of each points to a proxy, whose own first
  // word has to point back to the container.
  for (uint32_t offset : {16u, 40u, 64u, 88u}) {
    EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(library_ + offset)), library_ + offset) << "the proxy";
  }
  EXPECT_EQ(Peek<uint32_t>(library_ + 136), 0u);
}

TEST_F(DefinitionLibraryTest, LoadsAndFilesTheTreesResourceSets) {
  const uint32_t tree = StandardTree();
  EXPECT_EQ(Build(tree), 0u);
  ASSERT_EQ(Definitions(), 1u);
  // In a definition, +4 is the use count and +8 the tree it was built from.
  EXPECT_EQ(Peek<uint32_t>(Definition(0) + 4), 1u);
  EXPECT_EQ(Peek<uint32_t>(Definition(0) + 8), tree);
  ASSERT_EQ(loaded_.size(), 3u);
  // Filed by name; each slot holds the set its description made.
  const auto sets = Sets(0);
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[0].first, "back");
  EXPECT_EQ(sets[1].first, "font");
  EXPECT_EQ(sets[2].first, "menu");
  for (const auto& [set, description] : loaded_) {
    // Sets come out in name order, so number 3 (back) is at 0, 2 (font) at 1 and 1 (menu) at 2.
    const auto filed = sets[description == 3 ? 0 : description == 2 ? 1 : 2];
    EXPECT_EQ(filed.second, set);
  }
  EXPECT_EQ(told_.size(), 3u);

  // The same tree again: the same definition, used twice.
  EXPECT_EQ(Build(tree), 0u);
  EXPECT_EQ(Definitions(), 1u);
  EXPECT_EQ(Peek<uint32_t>(Definition(0) + 4), 2u);
  EXPECT_EQ(loaded_.size(), 3u);
  // Another tree of the same content is another definition.
  EXPECT_EQ(Build(StandardTree()), 1u);
  EXPECT_EQ(Definitions(), 2u);
  EXPECT_EQ(Peek<uint32_t>(library_ + 136), 2u);
  // Filing the second record may have moved the first, so the proxy of its map must name the
  // address where the map is now.
  EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(Definition(0) + 12)), Definition(0) + 12) << "moved maps' proxies follow";
}

TEST_F(DefinitionLibraryTest, AnEmptyResourceTableFilesNothing) {
  Entry root = Header();
  root.push_back({"resources", b_.Keyed({})});
  EXPECT_EQ(Build(NewTree(root)), 0u);
  EXPECT_TRUE(Sets(0).empty());
  EXPECT_THAT(told_, IsEmpty());
}

TEST_F(DefinitionLibraryTest, TheHeaderIsCheckedEveryTime) {
  struct Case {
    const char* name;
    std::string key;
    Bytes value;  // empty: the key is left out
    std::vector<Message> messages;
  };
  const Case cases[] = {
      {"no format", "format", {}, {}},
      {"another format", "format", Text("OTHER"), {}},
      {"another target", "target", Text("PC"), {{255, "for %s", "t"}}},
      {"no version", "version", {}, {{255, "old %s", "o"}}},
      {"an older version", "version", Float(1.5f), {{255, "old %s", "o"}}},
      {"a newer version", "version", Float(2.5f), {{255, "new %s", "n"}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    messages_.clear();
    Entry root;
    for (const auto& field : Header()) {
      // Drops the tested field and, unless its value is empty, adds the replacement at the end, so
      // one field at a time departs from a passing header.
      if (field.first != test.key) root.push_back(field);
    }
    if (!test.value.empty()) root.push_back({test.key, test.value});
    // Each refusal ends in an abort. A format mismatch is silent, while the other cases leave one
    // message.
    EXPECT_THROW(Build(NewTree(root)), GameAborted);
    EXPECT_EQ(messages_, test.messages);
  }
  EXPECT_EQ(Definitions(), 0u);

  // A version neither below nor above the image's passes.
  Entry root = Header();
  // Entry 2 is the version. NaN compares false both ways, so neither the older nor the newer check
  // catches it.
  root[2].second = Float(kNaN);
  root.push_back({"resources", b_.Keyed({})});
  EXPECT_EQ(Build(NewTree(root)), 0u);
}

TEST_F(DefinitionLibraryTest, ASetWithoutRoomIsFiledEmpty) {
  {
    // 20 bytes is the size of a set's block; the scope limits the failure to this one build.
    FailingSize fail(20);
    Build(StandardTree());
  }
  EXPECT_THAT(loaded_, IsEmpty());
  // The names are still filed, each with 0, and the load is skipped as there is no set to fill.
  for (const auto& [name, set] : Sets(0)) EXPECT_EQ(set, 0u) << name;
  EXPECT_THAT(told_, ElementsAre(0u, 0u, 0u));
}

TEST_F(DefinitionLibraryTest, DestroyingReleasesEverySetOnce) {
  const uint32_t tree = StandardTree();
  // Counting starts after the tree is opened, and the library is made anew after that, so the
  // final 0 covers the library and what it built but not the tree.
  LiveBlocks live;
  library_ = HeapAlloc(sizeof(FourPartObject));
  Call(sym::FourPartObject_FourPartObject, library_);
  Build(tree);
  // Raises the use count to 2; a destructor that released once per use would list each set twice.
  Build(tree);
  std::vector<uint32_t> sets;
  for (const auto& loaded : loaded_) sets.push_back(loaded.first);
  Call(sym::FourPartObject_DeletingDestructor, library_, 1u);
  std::sort(released_.begin(), released_.end());
  std::sort(sets.begin(), sets.end());
  EXPECT_EQ(released_, sets) << "use counts are not consulted";
  EXPECT_EQ(live.count(), 0u);
}

// A damaged resource table that names a set twice: the set filed first is
// released when the second takes its name, and neither is lost.
TEST_F(DefinitionLibraryTest, ASetNamedTwiceReleasesTheOneItReplaces) {
  Entry root = Header();
  root.push_back({"resources", b_.Keyed({{"menu", Set(1)}, {"menu", Set(1)}})});
  const uint32_t tree = NewTree(root);
  LiveBlocks live;
  library_ = HeapAlloc(sizeof(FourPartObject));
  Call(sym::FourPartObject_FourPartObject, library_);
  Build(tree);
  ASSERT_EQ(loaded_.size(), 2u);
  // The first set is already released while the tree is being built; the second waits for the
  // destructor.
  EXPECT_THAT(released_, ElementsAre(loaded_[0].first));
  const auto sets = Sets(0);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].second, loaded_[1].first);
  Call(sym::FourPartObject_DeletingDestructor, library_, 1u);
  EXPECT_THAT(released_, ElementsAre(loaded_[0].first, loaded_[1].first));
  EXPECT_EQ(live.count(), 0u);
}

// A layout of the library whose block comes from `tree`, its part 1 an image
// part naming the set and the item.
class ImageBindingTest : public DefinitionLibraryTest {
 protected:
  ImageBindingTest() {
    Entry root = Header();
    // The values are all distinct and one is negative, so a swapped field or a lost sign would
    // show in the bound words.
    const Bytes button = b_.Keyed({{"px", Float(0.25f)}, {"py", Float(0.75f)}, {"w", Int(16)}, {"h", Int(-8)},
                                   {"u", Int(32)}, {"v", Int(64)}});
    root.push_back({"resources", b_.Keyed({{"menu", b_.Keyed({{"items", b_.Keyed({{"button", button}})}, {"res", Int(1)}})},
                                           {"font", Set(2)}})});
    tree_ = NewTree(root);
  }

  // Binds part 1 of a layout on `tree` to the names.
  void Bind(uint32_t tree, const std::string& set, const std::string& item) {
    // Made once and reused, so a later call meets the names and values left by the one before.
    if (!layout_) {
      layout_ = NewLayout(2);
      Poke<uint32_t>(layout_ + offsetof(AnimatedLayout, owner), library_);
      // As a part is read: no names yet.
      Poke<uint32_t>(Binding() + 4, String(""));
      Poke<uint32_t>(Binding() + 8, String(""));
    }
    Poke<uint32_t>(layout_ + offsetof(AnimatedLayout, static_block), tree);
    const uint32_t key = Part(layout_, 1) + kKeys;
    Poke<uint32_t>(key + offsetof(PartKey, first_name), String(set));
    Poke<uint32_t>(key + offsetof(PartKey, second_name), String(item));
    Call(sym::RefreshImageBinding, layout_, Binding(), key);
  }
  uint32_t Binding() { return Part(layout_, 1) + offsetof(LayoutPart, image); }
  std::vector<uint32_t> Bound() {
    // The found flag, then the seven words from +12 to +36: the set, four integers and two floats.
    // The name pointers at +4 and +8 are left out because each call passes strings at new
    // addresses.
    std::vector<uint32_t> out = {Peek<uint8_t>(Binding())};
    for (uint32_t k = 12; k < 40; k += 4) out.push_back(Peek<uint32_t>(Binding() + k));
    return out;
  }

  uint32_t tree_ = 0;
  uint32_t layout_ = 0;
};

TEST_F(ImageBindingTest, BindsTheItemOfTheBlocksDefinition) {
  Build(tree_);
  Bind(tree_, "menu", "button");
  const uint32_t set = Sets(0)[1].second;
  // In name order font is 0 and menu is 1, hence the index above. The last two words are the bits
  // of 0.25 and 0.75.
  EXPECT_EQ(Bound(), (std::vector<uint32_t>{1, set, 16, uint32_t(-8), 32, 64, 0x3E800000, 0x3F400000}));
  EXPECT_EQ(ReadCString(Peek<uint32_t>(Binding() + 4)), "menu");

  // The same names at other addresses: no lookup.
  Poke<uint8_t>(Binding(), 7);
  Bind(tree_, "menu", "button");
  // A lookup would have overwritten the 7 with 0 or 1.
  EXPECT_EQ(Peek<uint8_t>(Binding()), 7);
  // An off key leaves the binding.
  Poke<uint8_t>(Part(layout_, 1) + kKeys + offsetof(PartKey, off), 1);
  Bind(tree_, "font", "x");
  EXPECT_EQ(ReadCString(Peek<uint32_t>(Binding() + 4)), "menu");
}

TEST_F(ImageBindingTest, AMissedItemKeepsTheLastValuesAndTheNewNames) {
  Build(tree_);
  Bind(tree_, "menu", "button");
  const std::vector<uint32_t> bound = Bound();
  struct Case {
    const char* name;
    std::string set, item;
  };
  for (const Case& test : {Case{"no such item", "menu", "slider"}, Case{"a set without the item", "font", "button"},
                           Case{"no such set", "sound", "button"}}) {
    SCOPED_TRACE(test.name);
    Bind(tree_, test.set, test.item);
    std::vector<uint32_t> expected = bound;
    // Only the flag drops; the set and the six values stay from the last hit.
    expected[0] = 0;
    EXPECT_EQ(Bound(), expected);
    EXPECT_EQ(ReadCString(Peek<uint32_t>(Binding() + 8)), test.item);
  }
}

TEST_F(ImageBindingTest, OnlyTheBlocksOwnDefinitionAndAllocatedSetsAreSearched) {
  Entry other = Header();
  other.push_back({"resources", b_.Keyed({})});
  const uint32_t other_tree = NewTree(other);
  Bind(tree_, "menu", "button");
  EXPECT_EQ(Peek<uint8_t>(Binding()), 0) << "an empty library";

  Build(tree_);
  Build(other_tree);
  Bind(other_tree, "menu", "button");
  EXPECT_EQ(Peek<uint8_t>(Binding()), 0) << "the set is another tree's";

  const uint32_t third = NewTree([&] {
    Entry root = Header();
    root.push_back({"resources", b_.Keyed({{"menu", b_.Keyed({{"items", b_.Keyed({{"button", b_.Keyed({})}})},
                                                              {"res", Int(1)}})}})});
    return root;
  }());
  {
    FailingSize fail(20);
    Build(third);
  }
  Bind(third, "menu", "button");
  EXPECT_EQ(Peek<uint8_t>(Binding()), 0) << "a set that could not be allocated is never found";
}

}  // namespace
}  // namespace orvane::main_image
