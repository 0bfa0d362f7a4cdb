/*
 * Checks how animated layouts, and the items that embed one, are built, emptied, saved, restored
 * and destroyed, by running the routines on guest memory and reading the results back. The base
 * fixture seeds constants and tables and makes layouts whose deletion passes through a logging
 * routine, so a test can compare what was destroyed and in what order. AddParts then turns a
 * layout that holds just its root into one with owned payloads. A block counter is started ahead
 * of the allocations that have to be returned. The saved-state tests follow ownership from the
 * parts into a map and back into new parts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "generated/default/crt_calls.h"
#include "generated/default/layouts/definition_library.h"
#include "generated/default/tests/layout_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

// As a float this is -0.0, which compares equal to 0.0f, so the difference shows up just when
// fields are compared as words.
constexpr uint32_t kZeroBits = 0x80000000;  // the image's zero, told apart from a plain 0
constexpr uint32_t kOneBits = 0x3F800000;
// At 25 characters this exceeds the 15 a string holds inline, so a string made from it owns a heap
// block and a text left behind shows in the block counts.
const std::string kLongName = "a screen with a long name";

class LayoutLifetimeTest : public LayoutTest {
 protected:
  // This seeding has to come before a layout is built or deleted, because the routines read the
  // zero and the destructor's address from guest memory. Each table gets one entry, the deleting
  // destructor in slot 0.
  LayoutLifetimeTest() {
    Poke<uint32_t>(Addr(sym::ZeroFloat), kZeroBits);
    SeedTable(sym::AnimatedLayout_vtable, {Addr(sym::AnimatedLayout_DeletingDestructor)});
    SeedTable(sym::NamedItem_layoutVtable, {Addr(sym::NamedItem_LayoutDeletingDestructor)});
    // Layouts whose deletion is logged before it runs.
    probe_table_ = Alloc(8);
    // The probe stands in for slot 0. It logs the layout, notes whether the watched block is still
    // allocated, puts the real table back and forwards to the real deleting destructor with the
    // caller's flags from r4, so logging does not change what is freed. While watched_ is 0 the
    // noted value is true.
    Poke<uint32_t>(probe_table_, NewRoutine([this](PPCContext& ctx, uint8_t*) {
      const uint32_t layout = uint32_t(ctx.r3);
      deleted_.push_back(layout);
      owner_storage_live_.push_back(!watched_ || IsLiveBlock(watched_));
      Poke<uint32_t>(layout, Addr(sym::AnimatedLayout_vtable));
      Call(sym::AnimatedLayout_DeletingDestructor, layout, uint32_t(ctx.r4));
    }));
  }

  uint32_t NewLayoutObject(const std::string& path = "") {
    const uint32_t layout = HeapAlloc(sizeof(AnimatedLayout));
    // The constructor takes over the path string made here. 0x5000 is a recognisable value that
    // ends up in the word at offset 4.
    Call(sym::AnimatedLayout_AnimatedLayout, layout, 0x5000u, NewString(path));
    return layout;
  }
  // A layout whose deletion the probe logs.
  uint32_t NewProbedLayout() {
    const uint32_t layout = NewLayoutObject();
    // The probe table goes in after construction, because the constructor writes this word itself
    // and would overwrite an earlier value.
    Poke<uint32_t>(layout, probe_table_);
    return layout;
  }
  // Gives the layout parts of these kinds after its root, each with what its
  // kind owns.
  void AddParts(uint32_t layout, const std::vector<uint32_t>& kinds) {
    // A vector keeps its first, last and end addresses at +12, +16 and +20. Just one part, the
    // root, is carried over, so the layout must hold no other part at this point, as after
    // construction or ReleaseLayoutParts.
    const uint32_t vector = layout + offsetof(AnimatedLayout, parts);
    const uint32_t count = uint32_t(kinds.size()) + 1;
    const uint32_t storage = HeapAlloc(count * kLayoutPartSize);
    // The root has to be copied before the old block is freed. That block came from the guest
    // heap, so it goes back through the guest's delete.
    std::memcpy(base() + storage, base() + Peek<uint32_t>(vector + 12), kLayoutPartSize);
    GuestContext c = Guest();
    GuestDelete(c, Peek<uint32_t>(vector + 12));
    Poke<uint32_t>(vector + 12, storage);
    Poke<uint32_t>(vector + 16, storage + count * kLayoutPartSize);
    Poke<uint32_t>(vector + 20, storage + count * kLayoutPartSize);
    // Part 0 is the root, so kinds[0] describes part 1. With nine kinds the vector holds ten parts
    // and the last kind lands in part 9.
    for (uint32_t i = 1; i < count; ++i) {
      const uint32_t part = storage + i * kLayoutPartSize;
      const uint32_t kind = kinds[i - 1];
      Poke<uint32_t>(part + offsetof(LayoutPart, kind), kind);
      // What these blocks contain does not matter here. They exist so that a release that misses
      // them is counted.
      if (kind == kShapePart || kind == kClipPart) Poke<uint32_t>(part + offsetof(LayoutPart, payload), HeapAlloc(36));
      if (kind == kNestedLayoutPart || kind == kEmitterPart) {
        // Both key slots get an extension block, so freeing just the first slot's would leave one
        // behind.
        for (uint32_t slot = 0; slot < 2; ++slot) {
          Poke<uint32_t>(part + kKeys + slot * sizeof(PartKey) + offsetof(PartKey, extension), HeapAlloc(24));
        }
      }
      if (kind == kNestedLayoutPart) {
        // The payload is a one-word cell holding the layout's address. Destroying the part
        // therefore takes two steps, deleting the layout and freeing the cell.
        const uint32_t cell = HeapAlloc(4);
        Poke<uint32_t>(cell, NewProbedLayout());
        Poke<uint32_t>(part + offsetof(LayoutPart, payload), cell);
      }
      if (kind == kEmitterPart) {
        const uint32_t emitter = HeapAlloc(sizeof(EmitterState));
        const uint32_t children = emitter + offsetof(EmitterState, children);
        // A vector's first word points to its proxy, a small block of its own. It is made by hand
        // because no constructor runs for this emitter.
        Poke<uint32_t>(children, HeapAlloc(4));
        // The 0 in second place is an empty child that deletion has to step over, so one emitter
        // adds three layouts to the log, not four.
        SetWords(children, {NewProbedLayout(), 0, NewProbedLayout(), NewProbedLayout()});
        Poke<uint32_t>(part + offsetof(LayoutPart, payload), emitter);
      }
    }
  }
  std::string StringAt(uint32_t s) { return ReadString(s); }

  uint32_t probe_table_ = 0;
  // Block whose state the probe samples when a layout is deleted; 0 means none is watched.
  uint32_t watched_ = 0;
  std::vector<uint32_t> deleted_;
  // Runs parallel to deleted_: entry i tells whether the watched block was still allocated when
  // deleted_[i] was about to be destroyed.
  std::vector<bool> owner_storage_live_;
};

// Builds an item and reads its layout field by field. The layout sits inside the item at an offset
// and has a table word of its own, so two table addresses are checked. Offsets in the two tables
// below count from the layout, not from the item.
TEST_F(LayoutLifetimeTest, AnItemMakesItsLayoutWithTheRootAlone) {
  const uint32_t item = HeapAlloc(sizeof(NamedItem));
  const uint32_t name = NewString(kLongName);
  Call(sym::NamedItem_NamedItem, item, 0x5000u, name);
  const uint32_t layout = item + offsetof(NamedItem, layout);

  EXPECT_EQ(Peek<uint32_t>(item), Addr(sym::NamedItem_vtable));
  EXPECT_EQ(Peek<uint32_t>(layout), Addr(sym::NamedItem_layoutVtable));
  EXPECT_EQ(Peek<uint32_t>(item + 8), 0u);
  EXPECT_EQ(Peek<uint8_t>(item + 12), 0);
  EXPECT_EQ(Peek<uint32_t>(layout + 4), 0x5000u);
  EXPECT_EQ(StringAt(layout + offsetof(AnimatedLayout, group_path)), kLongName);
  EXPECT_EQ(StringAt(layout + offsetof(AnimatedLayout, block_name)), "");
  // The word at +24 of a string is its capacity. 15 means the text is inline with no heap block,
  // which is also what the consumed name must show.
  EXPECT_EQ(Peek<uint32_t>(layout + offsetof(AnimatedLayout, shown_block_name) + 24), 15u);
  EXPECT_EQ(ReadString(name), "") << "the by-value name is consumed";
  EXPECT_EQ(Peek<uint32_t>(name + 24), 15u);

  struct Field {
    uint32_t offset;
    uint32_t value;
  };
  // kZeroBits marks fields filled from the image's zero constant, plain 0 those cleared as an
  // integer or null. Reading them as floats would accept either, hence the word comparison.
  const Field words[] = {{132, 0},        {136, 0},        {140, 0},        {144, 0},         {152, kZeroBits},
                         {160, 0},        {172, 0},        {180, kZeroBits}, {184, kZeroBits}, {188, kOneBits},
                         {196, 0},        {204, 0},        {208, kOneBits}, {212, kZeroBits}, {224, kZeroBits},
                         {228, 0},        {232, 0},        {236, 0x80808080}, {284, 0},       {304, 0},
                         {308, kZeroBits}, {312, 0},       {316, 0}};
  for (const Field& f : words) EXPECT_EQ(Peek<uint32_t>(layout + f.offset), f.value) << "+" << f.offset;
  const Field bytes[] = {{148, 0}, {176, 0}, {177, 1}, {178, 1}, {179, 1}, {356, 0}};
  for (const Field& f : bytes) EXPECT_EQ(Peek<uint8_t>(layout + f.offset), f.value) << "+" << f.offset;

  // Every vector empty with its proxy, the saved-state map with its head.
  for (uint32_t offset : {240u, 332u, 392u, 416u, 440u, 464u, 492u, 516u}) {
    // A proxy's first word points back to the container it belongs to.
    const uint32_t proxy = Peek<uint32_t>(layout + offset);
    ASSERT_NE(proxy, 0u) << offset;
    EXPECT_EQ(Peek<uint32_t>(proxy), layout + offset);
    // The vector at 240 is exempt from the emptiness check because it already holds the root part.
    if (offset != 240) {
      EXPECT_EQ(Peek<uint32_t>(layout + offset + 12), Peek<uint32_t>(layout + offset + 16));
    }
  }
  // An empty tree is a head node alone, with its left, parent and right links pointing to itself.
  // The end flag at +225 marks it as the place where a walk stops.
  const uint32_t head = Peek<uint32_t>(layout + 384);
  EXPECT_EQ(Peek<uint32_t>(layout + 388), 0u);
  EXPECT_THAT((std::vector<uint32_t>{Peek<uint32_t>(head), Peek<uint32_t>(head + 4), Peek<uint32_t>(head + 8)}),
              ElementsAre(head, head, head));
  EXPECT_EQ(Peek<uint8_t>(head + 224), 1) << "black";
  EXPECT_EQ(Peek<uint8_t>(head + 225), 1) << "the end";

  ASSERT_EQ(PartCount(gp<AnimatedLayout>(layout)), 1u);
  const uint32_t root = Part(layout, 0);
  // The whole part is compared as bytes against a block of zeros with a few exceptions, so a
  // nonzero byte that is not listed here fails the test as well.
  std::vector<uint8_t> expected(kLayoutPartSize, 0);
  const uint32_t codes[4] = {3, 2, 1, 0};
  // Guest words are big-endian, so a small number sits in the last byte of its word: code 3 goes
  // to byte 35, 2 to 39, 1 to 43 and 0 to 47.
  for (uint32_t k = 0; k < 4; ++k) expected[32 + 4 * k + 3] = uint8_t(codes[k]);
  for (uint32_t state : {436u, 476u}) {
    expected[state] = 1;
    // The bytes 3F 80 00 00 are 1.0f in big-endian order; for the state at 436 they start at 456
    // and 460. The 255 at +39 is the low byte of the word at +36, here byte 475.
    for (uint32_t at : {state + 20, state + 24}) {
      expected[at] = 0x3F;
      expected[at + 1] = 0x80;
    }
    expected[state + 39] = 255;
  }
  expected[437] = 1;  // evaluated visible, the base not
  EXPECT_EQ(std::memcmp(base() + root, expected.data(), kLayoutPartSize), 0);
}

// Mixes the kinds that own something with kinds AddParts gives nothing to, then checks deletion
// order, block lifetime and the final count. The counter starts first so that the item, its name
// and the parts' blocks are included.
TEST_F(LayoutLifetimeTest, DestroyingReleasesWhatThePartsOwnBeforeTheContainers) {
  LiveBlocks live;
  const uint32_t item = HeapAlloc(sizeof(NamedItem));
  Call(sym::NamedItem_NamedItem, item, 0x5000u, NewString(kLongName));
  const uint32_t layout = item + offsetof(NamedItem, layout);
  AddParts(layout, {kImagePart, kShapePart, kNestedLayoutPart, 2, kEmitterPart, 5, 6, kClipPart, 9});
  // Part numbers are one above the position in the list: the nested layout is part 3 and the
  // emitter part 5. The addresses are read now because their blocks are gone after the call.
  const std::vector<uint32_t> nested = {Peek<uint32_t>(Peek<uint32_t>(Part(layout, 3) + offsetof(LayoutPart, payload)))};
  const uint32_t emitter = Peek<uint32_t>(Part(layout, 5) + offsetof(LayoutPart, payload));
  const std::vector<uint32_t> children = VectorWords(emitter + offsetof(EmitterState, children));
  // The payload addresses live in the parts' storage, so that storage has to outlast the
  // deletions. Watching it lets the probe record this for each layout.
  watched_ = Peek<uint32_t>(layout + offsetof(AnimatedLayout, parts) + 12);

  // Through the layout's own table, as a task list deletes the item.
  EXPECT_EQ(Call<uint32_t>(sym::NamedItem_LayoutDeletingDestructor, layout, 1u), item);
  // The call above got the layout's address but returned the item's, since the routine steps back
  // to the enclosing object. children[1] is the empty slot and is absent from the log.
  EXPECT_THAT(deleted_, ElementsAre(nested[0], children[0], children[2], children[3]));
  EXPECT_THAT(owner_storage_live_, ElementsAre(true, true, true, true));
  EXPECT_EQ(live.count(), 0u) << "every block given back";
}

TEST_F(LayoutLifetimeTest, ReleasingLeavesTheRootAndEmptiesTheLists) {
  const uint32_t layout = NewLayoutObject();
  // Both lists are filled before the counter starts, so the zero count further down covers just
  // what the release itself allocates.
  SetWords(layout + offsetof(AnimatedLayout, shape_parts), {1});
  SetWords(layout + offsetof(AnimatedLayout, flattened), {layout});
  LiveBlocks live;
  const uint32_t root = Part(layout, 0);
  Call(sym::ReleaseLayoutParts, layout);
  EXPECT_EQ(PartCount(gp<AnimatedLayout>(layout)), 1u);
  // The root keeps its address: the vector is cut down in place, not rebuilt in new storage.
  EXPECT_EQ(Part(layout, 0), root);
  EXPECT_TRUE(VectorWords(layout + offsetof(AnimatedLayout, shape_parts)).empty());
  EXPECT_TRUE(VectorWords(layout + offsetof(AnimatedLayout, flattened)).empty());
  EXPECT_EQ(live.count(), 0u);

  // A nested part whose layout was given up frees its cell and key data.
  AddParts(layout, {kNestedLayoutPart});
  const uint32_t cell = Peek<uint32_t>(Part(layout, 1) + offsetof(LayoutPart, payload));
  const uint32_t given_up = Peek<uint32_t>(cell);
  // A zero cell is the state SavePartStates leaves when it takes a layout over. The release has to
  // free the cell without deleting anything through it, and the layout stays the test's to destroy
  // on the last line.
  Poke<uint32_t>(cell, 0);
  Call(sym::ReleaseLayoutParts, layout);
  EXPECT_TRUE(deleted_.empty());
  EXPECT_FALSE(IsLiveBlock(cell));
  EXPECT_EQ(PartCount(gp<AnimatedLayout>(layout)), 1u);
  Call(sym::AnimatedLayout_DeletingDestructor, given_up, 1u);
}

// With flag 0 the routines destroy the object but return it with its block still allocated. The
// table word read afterwards shows which class's destructor ran last.
TEST_F(LayoutLifetimeTest, DeletingEntriesWithoutTheFreeFlagKeepTheObject) {
  const uint32_t layout = NewLayoutObject("path");
  EXPECT_EQ(Call<uint32_t>(sym::AnimatedLayout_DeletingDestructor, layout, 0u), layout);
  EXPECT_TRUE(IsLiveBlock(layout));
  EXPECT_EQ(Peek<uint32_t>(layout), Addr(sym::AnimatedLayout_vtable));

  const uint32_t item = HeapAlloc(sizeof(NamedItem));
  Call(sym::NamedItem_NamedItem, item, 0u, NewString("x"));
  EXPECT_EQ(Call<uint32_t>(sym::NamedItem_Destructor, item, 0u), item);
  EXPECT_TRUE(IsLiveBlock(item));
  EXPECT_EQ(Peek<uint32_t>(item), Addr(sym::Task_vtable)) << "the task base's table last";
}

// A first run counts the constructor's allocations. The loop then repeats it with failures
// requested at 1, 2 and so on up to that count, and the deleting destructor has to cope with
// whatever was built and leave no block.
TEST_F(LayoutLifetimeTest, AFailedAllocationLeavesALayoutThatCanBeDestroyed) {
  uint32_t needed = 0;
  {
    const uint32_t layout = HeapAlloc(sizeof(AnimatedLayout));
    const uint32_t path = NewString(kLongName);
    // The limit is far above what one constructor call can reach, so this allocator just counts.
    xrt::testkit::FailingAllocator count(0xFFFFFFFF);
    Call(sym::AnimatedLayout_AnimatedLayout, layout, 0u, path);
    needed = count.allocations();
  }
  // Guards the loop below, which would pass without running a single case if the count were 0.
  ASSERT_GT(needed, 10u);
  for (uint32_t n = 1; n <= needed; ++n) {
    SCOPED_TRACE(n);
    LiveBlocks live;
    // The block and the path are allocated before the failing allocator exists, so n counts from
    // the constructor's own first request. The allocator is gone again by the time the destructor
    // runs.
    const uint32_t layout = HeapAlloc(sizeof(AnimatedLayout));
    const uint32_t path = NewString(kLongName);
    {
      xrt::testkit::FailingAllocator fail(n);
      Call(sym::AnimatedLayout_AnimatedLayout, layout, 0u, path);
    }
    Call(sym::AnimatedLayout_DeletingDestructor, layout, 1u);
    EXPECT_EQ(live.count(), 0u);
  }
}

TEST_F(LayoutLifetimeTest, ClearingSavedStatesDestroysWhatTheyHold) {
  const uint32_t layout = NewLayoutObject();
  // Made before the counter starts, like the layout, because both outlive the clearing and must
  // not be counted.
  const uint32_t long_name = NewString(kLongName);
  LiveBlocks live;
  GuestContext c = Guest();
  const gp<xrt::containers::GuestTree> map(layout + offsetof(AnimatedLayout, saved_states));
  std::vector<uint32_t> held;
  // Keys go in as 3, 1, 2 and the nodes then get the same name, so the deletion order reflects
  // where the tree placed them. Each node adds two entries to held: key 3 owns held[0] and
  // held[1], key 1 held[2] and held[3], key 2 held[4] and held[5].
  for (uint32_t key : {3u, 1u, 2u}) {
    const uint32_t node = xrt::containers::InsertIntoTree(c, kImageHeap, map, kSavedStateShape, key).address();
    ASSERT_NE(node, 0u);
    const uint32_t name = node + offsetof(SavedStateNode, name);
    // The node's memory has to become a valid empty string before the assignment, which works from
    // the capacity already stored there.
    MakeEmpty(gp<GuestString>(name));
    AssignString(c, gp<GuestString>(name), gp<GuestString>(long_name));
    const uint32_t state = node + offsetof(SavedStateNode, state);
    Poke<uint32_t>(state + 152, NewProbedLayout());
    Poke<uint32_t>(state + 156, HeapAlloc(20));
    const uint32_t children = state + offsetof(SavedPartState, children);
    Poke<uint32_t>(children, HeapAlloc(4));
    SetWords(children, {NewProbedLayout()});
    held.push_back(Peek<uint32_t>(state + 152));
    held.push_back(VectorWords(children)[0]);
  }
  Call(sym::ClearSavedPartStates, layout);
  // In the map's order.
  EXPECT_THAT(deleted_, ElementsAre(held[2], held[3], held[4], held[5], held[0], held[1]));
  // The map itself survives the clearing: its count is 0 and the head's parent link, which
  // otherwise leads to the tree's root, points to the head again.
  EXPECT_EQ(Peek<uint32_t>(layout + 388), 0u);
  const uint32_t head = Peek<uint32_t>(layout + 384);
  EXPECT_EQ(Peek<uint32_t>(head + 4), head);
  EXPECT_EQ(live.count(), 0u);
}

// Parts: 1 an image, 2 a shape, 3 a nested layout, 4 an emitter, 5 a clip,
// 6 of kind 5, named after their kinds.
class SavedStatesTest : public LayoutLifetimeTest {
 protected:
  SavedStatesTest() : layout_(NewLayoutObject()) {
    AddParts(layout_, {kImagePart, kShapePart, kNestedLayoutPart, kEmitterPart, kClipPart, 5});
    // The empty first name stands for the root, so i serves as both part number and name index.
    const char* names[] = {"", "img", "shape", "nest", "emit", "clip", "five"};
    for (uint32_t i = 1; i < 7; ++i) {
      Poke<uint32_t>(Part(layout_, i), String(names[i]));
      // The image alone has its key on. For a key that is off, a save keeps the off byte but not
      // the values.
      Poke<uint8_t>(Part(layout_, i) + kKeys + offsetof(PartKey, off), i != 1);
    }
    // A save does nothing while this flag is set, so it is cleared for the tests.
    Poke<uint8_t>(layout_ + offsetof(AnimatedLayout, time_set), 0);
    const uint32_t key = Part(layout_, 1) + kKeys;
    Poke<uint32_t>(key + offsetof(PartKey, first_name), String("set"));
    Poke<uint32_t>(key + offsetof(PartKey, flags), 0x42);
    Poke<float>(key + offsetof(PartKey, position), 12.5f);
    Poke<float>(key + offsetof(PartKey, angle), 30);
    Poke<uint32_t>(key + offsetof(PartKey, alpha), 99);
    emitter_ = Peek<uint32_t>(Part(layout_, 4) + offsetof(LayoutPart, payload));
    // Five different values, 0.5 to 4.5, so that a shifted or shortened copy is noticed.
    for (uint32_t m = 0; m < 5; ++m) Poke<float>(emitter_ + offsetof(EmitterState, key) + 4 * m, float(m) + 0.5f);
    // These addresses are noted while the parts still own them, since a save empties both the cell
    // and the emitter's list.
    nested_ = Peek<uint32_t>(Peek<uint32_t>(Part(layout_, 3) + offsetof(LayoutPart, payload)));
    children_ = VectorWords(emitter_ + offsetof(EmitterState, children));
  }

  // The saved entries by name, each with its state's address.
  std::vector<std::pair<std::string, uint32_t>> Entries() {
    std::vector<std::pair<std::string, uint32_t>> out;
    const gp<xrt::containers::GuestTree> map(layout_ + offsetof(AnimatedLayout, saved_states));
    // The walk ends at the head node, not at null. A node's name starts at +12 and takes 28 bytes,
    // which puts the state at +40.
    for (auto n = xrt::containers::FirstInTree(map); n != gp<xrt::containers::TreeNode>(map->head);
         n = xrt::containers::NextInTree(n, kSavedStateShape)) {
      out.push_back({ReadString(n.address() + 12), n.address() + 40});
    }
    return out;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const auto& entry : Entries()) out.push_back(entry.first);
    return out;
  }

  uint32_t layout_, emitter_, nested_;
  std::vector<uint32_t> children_;
};

TEST_F(SavedStatesTest, PartsOfSavedKindsGiveUpWhatTheyOwn) {
  Call(sym::SavePartStates, layout_);
  EXPECT_EQ(Names(), (std::vector<std::string>{"clip", "emit", "img", "nest"}));
  // The map is ordered by name, which fixes the indexes: clip 0, emit 1, img 2, nest 3. The shape
  // and the part of kind 5 have no entry.
  const auto entries = Entries();
  const uint32_t img = entries[2].second, nest = entries[3].second, emit = entries[1].second;
  // Plain offsets from here on count from the state, not from the node that holds it.
  EXPECT_EQ(Peek<uint32_t>(img), kImagePart);
  EXPECT_EQ(ReadCString(Peek<uint32_t>(img + 20)), "set");
  EXPECT_EQ(Peek<uint32_t>(img + 12), 0x42u);
  EXPECT_EQ(Peek<float>(img + 60), 12.5f) << "the evaluated values, brought up to the key time";
  EXPECT_EQ(Peek<float>(img + 76), 30);
  EXPECT_EQ(Peek<uint32_t>(img + 56), 99u);
  EXPECT_EQ(Peek<uint8_t>(nest + 16), 1) << "an off key keeps its byte only";
  EXPECT_EQ(Peek<uint32_t>(nest + 12), 0u);
  // Ownership moves and is not shared: the state has the address and the part's cell reads 0, so
  // releasing the parts cannot delete the same layout.
  EXPECT_EQ(Peek<uint32_t>(nest + 152), nested_);
  EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(Part(layout_, 3) + offsetof(LayoutPart, payload))), 0u) << "the cell empty";
  EXPECT_EQ(VectorWords(emit + offsetof(SavedPartState, children)), children_);
  EXPECT_TRUE(VectorWords(emitter_ + offsetof(EmitterState, children)).empty());
  const uint32_t values = Peek<uint32_t>(emit + 156);
  for (uint32_t m = 0; m < 5; ++m) EXPECT_EQ(Peek<float>(values + 4 * m), float(m) + 0.5f);

  // Releasing the parts leaves what the states hold; clearing them does not.
  Call(sym::ReleaseLayoutParts, layout_);
  EXPECT_TRUE(deleted_.empty());
  Call(sym::ClearSavedPartStates, layout_);
  // One nested layout and three children; the emitter's empty slot adds nothing.
  EXPECT_EQ(deleted_.size(), 4u);
  EXPECT_TRUE(Entries().empty());
}

TEST_F(SavedStatesTest, ALayoutNotEvaluatedSinceItsTimeWasSetSavesNothing) {
  Call(sym::SavePartStates, layout_);
  Poke<uint8_t>(layout_ + offsetof(AnimatedLayout, time_set), 1);
  // If this second save went ahead, it would work on parts already emptied by the first. Four
  // names and an empty log show that it stopped early.
  Call(sym::SavePartStates, layout_);
  EXPECT_EQ(Names().size(), 4u) << "the states saved before stay";
  EXPECT_TRUE(deleted_.empty());
}

TEST_F(SavedStatesTest, ASecondPartOfTheSameNameDoesNotLoseTheFirstOnesLayout) {
  // Parts 3 and 4 now share a name. The nested layout is saved first, then the emitter takes over
  // the same entry, so the layout held there has to be deleted. That leaves clip, img and nest,
  // with nest at index 2.
  Poke<uint32_t>(Part(layout_, 4), String("nest"));
  Call(sym::SavePartStates, layout_);
  EXPECT_THAT(deleted_, ElementsAre(nested_)) << "destroyed, not left unreferenced";
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(Peek<uint32_t>(entries[2].second), kEmitterPart);
  EXPECT_EQ(VectorWords(entries[2].second + offsetof(SavedPartState, children)), children_);
}

// After a save, the parts are read anew: parts 1 to 6 again, part 7 a second
// image named "img" and part 8 a clip named "nest".
TEST_F(SavedStatesTest, NewPartsTakeTheStatesOfTheirNameAndKind) {
  // The save has to come before the release, or the release would delete the layouts the states
  // are meant to keep. AddParts can be used again afterwards because the root alone is left.
  Call(sym::SavePartStates, layout_);
  Call(sym::ReleaseLayoutParts, layout_);
  AddParts(layout_, {kImagePart, kShapePart, kNestedLayoutPart, kEmitterPart, kClipPart, 5, kImagePart, kClipPart});
  const char* names[] = {"", "img", "shape", "nest", "emit", "clip", "five", "img", "nest"};
  for (uint32_t i = 1; i < 9; ++i) {
    const uint32_t part = Part(layout_, i);
    Poke<uint32_t>(part, String(names[i]));
    Poke<uint32_t>(part + offsetof(LayoutPart, image) + 4, String(""));
    Poke<uint32_t>(part + offsetof(LayoutPart, image) + 8, String(""));
    // The second name and the time mark what a restore leaves alone; the first name, flags and
    // position come from the saved state.
    Poke<uint32_t>(part + kKeys + offsetof(PartKey, second_name), String("item"));
    Poke<float>(part + kKeys + offsetof(PartKey, time), 40);
  }
  const uint32_t library = HeapAlloc(sizeof(FourPartObject));
  Call(sym::FourPartObject_FourPartObject, library);
  Poke<uint32_t>(layout_ + offsetof(AnimatedLayout, owner), library);
  Poke<uint32_t>(layout_ + offsetof(AnimatedLayout, static_block), Open(testing::TreeBuilder(testing::KeyForm::kSortedList, {}).File(testing::Null())));
  const uint32_t built = Peek<uint32_t>(Peek<uint32_t>(Part(layout_, 3) + offsetof(LayoutPart, payload)));
  const uint32_t new_emitter = Peek<uint32_t>(Part(layout_, 4) + offsetof(LayoutPart, payload));
  const std::vector<uint32_t> new_children = VectorWords(new_emitter + offsetof(EmitterState, children));
  // From here the log holds just what the restore destroys.
  deleted_.clear();

  Call(sym::RestorePartStates, layout_);
  const uint32_t img_key = Part(layout_, 1) + kKeys;
  EXPECT_EQ(ReadCString(Peek<uint32_t>(img_key + offsetof(PartKey, first_name))), "set");
  EXPECT_EQ(ReadCString(Peek<uint32_t>(img_key + offsetof(PartKey, second_name))), "item") << "the new key's";
  EXPECT_EQ(Peek<uint32_t>(img_key + offsetof(PartKey, flags)), 0x42u);
  EXPECT_EQ(Peek<float>(img_key + offsetof(PartKey, position)), 12.5f);
  EXPECT_EQ(Peek<float>(img_key + offsetof(PartKey, time)), 40) << "the new key's frame";
  EXPECT_EQ(ReadCString(Peek<uint32_t>(Part(layout_, 1) + offsetof(LayoutPart, image) + 4)), "set") << "rebound";
  // Part 1 is reached first and takes the single img entry out of the map, so part 7 keeps its
  // null first name.
  EXPECT_EQ(Peek<uint32_t>(Part(layout_, 7) + kKeys + offsetof(PartKey, first_name)), 0u)
      << "a second part of the name finds none";
  EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(Part(layout_, 3) + offsetof(LayoutPart, payload))), nested_);
  EXPECT_EQ(Peek<uint8_t>(Part(layout_, 3) + kKeys + offsetof(PartKey, off)), 1) << "the saved off byte";
  EXPECT_EQ(VectorWords(new_emitter + offsetof(EmitterState, children)), children_);
  // The five values come back in the first key's extension block, not in the emitter state they
  // were saved from.
  const uint32_t values = Peek<uint32_t>(Part(layout_, 4) + kKeys + offsetof(PartKey, extension));
  for (uint32_t m = 0; m < 5; ++m) EXPECT_EQ(Peek<float>(values + 4 * m), float(m) + 0.5f);
  // The nested layout the new part was built with, and the new emitter's
  // own children, are destroyed; the map is empty.
  std::vector<uint32_t> expected = {built};
  for (uint32_t child : new_children) {
    if (child) expected.push_back(child);
  }
  // Sorting both lists compares which layouts were destroyed and ignores the order. One nested
  // layout and three children make four.
  std::sort(deleted_.begin(), deleted_.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(deleted_, expected);
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(Peek<uint32_t>(Part(layout_, 8) + kKeys + offsetof(PartKey, first_name)), 0u) << "kinds differ";
}

}  // namespace
}  // namespace orvane::main_image
