/*
 * Drives the hit registry's routines through the module's symbols and checks the records, counts
 * and cursors they leave in module memory. An entry is registered with a chain of shapes and
 * linked last in its group; removal has two steps, a place in a queue and a later pass that frees
 * what is queued. The fixture resets the registry before a test body starts, and tests that loop
 * over rows reset it again per row. Several tests write counts, cursors or in-use words directly
 * to reach an edge without filling the tables. ListOf and the in-use counters read the records
 * themselves, so they can be held against the registry's own counts.
 */
#include "generated/module/sprites/hit_registry.h"

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// The registry of one library, with helpers that register, queue and free
// through the routines and read the records back.
class HitRegistryTest : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // The body of a test starts from a reset registry, so its first registration takes entry 0 and
  // the shapes from index 0 on.
  HitRegistryTest() : ModuleTest(*GetParam()) {
    SetWord(sym::GameBlockPointer, 0x884F67C8u);
    Call(sym::ResetHitRegistry);
  }
  uint32_t capacity() const { return GetParam()->sprite_list_entries; }
  // The result is the entry's address, or 0 when nothing was registered. The count is signed here
  // and cast for the call, so -1 reaches the routine as 0xFFFFFFFF.
  uint32_t Register(int32_t n, uint32_t group) {
    return Call<uint32_t>(sym::RegisterHitEntry, static_cast<uint32_t>(n), group);
  }
  uint32_t EntryAt(uint32_t index) { return Addr(sym::HitEntryTable) + kHitEntrySize * index; }
  // A shape's size differs by library and comes from the build descriptor, while entries have one
  // fixed size. Stepping by sizeof(HitShape) could miss the next record.
  uint32_t ShapeAt(uint32_t index) {
    return Addr(sym::HitShapeTable) + GetParam()->sprite_list_node_size * index;
  }
  gp<HitEntry> E(uint32_t entry) { return gp<HitEntry>(entry); }
  gp<HitShape> S(uint32_t shape) { return gp<HitShape>(shape); }
  gp<HitGroupHead> Head(uint32_t group) {
    return gp<HitGroupHead>(Addr(sym::HitGroupHeads) + sizeof(HitGroupHead) * group);
  }
  // The group's entries from first to last, checking the back links.
  std::vector<uint32_t> ListOf(uint32_t group) {
    // Walks the next links while comparing each back link with the entry visited before it. The
    // first entry must therefore have 0 as its previous one.
    std::vector<uint32_t> list;
    uint32_t previous = 0;
    for (uint32_t at = Head(group)->first; at != 0; at = E(at)->next) {
      EXPECT_EQ(E(at)->previous.get(), previous);
      list.push_back(at);
      previous = at;
    }
    // After the walk, previous is the last entry visited, or 0 for an empty group, so one
    // comparison covers both cases.
    EXPECT_EQ(Head(group)->last.get(), previous);
    EXPECT_EQ(Head(group)->count.get(), list.size());
    return list;
  }
  // Expects the queue to accept the entry. A test of a refusal has to call the routine directly.
  void Queue(uint32_t entry) { EXPECT_EQ(Call<uint32_t>(sym::QueueHitEntryRemoval, entry), 1u); }
  void Free() { Call(sym::FreeQueuedHitEntries); }
  // Entries and shapes whose in-use word is set.
  uint32_t EntriesInUse() {
    uint32_t n = 0;
    // Counts from the records and not from HitEntryCount, so that a test can compare the two. The
    // comparison adds 1 or 0 per record.
    for (uint32_t i = 0; i < capacity(); ++i) n += E(EntryAt(i))->in_use.get() != 0;
    return n;
  }
  uint32_t ShapesInUse() {
    uint32_t n = 0;
    for (uint32_t i = 0; i < capacity(); ++i) n += S(ShapeAt(i))->in_use.get() != 0;
    return n;
  }
};

TEST_P(HitRegistryTest, ANewEntryIsLinkedLastDisabledWithFreshShapes) {
  const uint32_t first = Register(1, 4);
  // A shape reused from an earlier owner keeps its extents, loses the rest.
  S(ShapeAt(1))->params.extent_right = 9;
  S(ShapeAt(1))->params.tag = 5;
  S(ShapeAt(1))->contact_flags = 7;
  // The first entry took shape 0, so this one's two shapes are 1 and 2, and the values planted in
  // shape 1 show which fields registration overwrites.
  const uint32_t second = Register(2, 4);
  ASSERT_EQ(first, EntryAt(0));
  ASSERT_EQ(second, EntryAt(1));
  EXPECT_EQ(ListOf(4), (std::vector<uint32_t>{first, second}));
  EXPECT_EQ(E(second)->enabled.get(), 0u);
  EXPECT_EQ(E(second)->in_use.get(), 1u);
  EXPECT_EQ(E(second)->group.get(), 4u);
  EXPECT_EQ(E(second)->shape_count.get(), 2u);
  EXPECT_EQ(E(second)->first_shape.get(), ShapeAt(1));
  const gp<HitShape> a = S(ShapeAt(1)), b = S(ShapeAt(2));
  EXPECT_EQ(a->next.get(), b.address());
  EXPECT_EQ(b->previous.get(), a.address());
  EXPECT_EQ(b->next.get(), 0u);
  for (const gp<HitShape> s : {a, b}) {
    EXPECT_EQ(s->enabled.get(), 1u);
    EXPECT_EQ(s->active.get(), 1u);
    EXPECT_EQ(s->params.value.get(), kUnsetContactValue);
    EXPECT_EQ(s->params.tag.get(), 0u);
    EXPECT_EQ(s->contact_flags.get(), 0u);
  }
  EXPECT_EQ(a->params.extent_right.get(), 9);
  // One shape and then two make 3 in use. The cursors stand one past the last record taken, at
  // entry 2 and shape 3.
  EXPECT_EQ(WordAt(sym::HitEntryCount), 2u);
  EXPECT_EQ(WordAt(sym::HitShapeCount), 3u);
  EXPECT_EQ(WordAt(sym::HitEntryCursor), 2u);
  EXPECT_EQ(WordAt(sym::HitShapeCursor), 3u);
}

// Requests at the edges of the registry's room.
struct RoomRow {
  const char* name;
  int32_t shapes_left;   // free shapes, -1: the table is empty
  int32_t entries_left;  // free entries, -1: the table is empty
  // Handed to Register as it is, so zero and negative requests can be rows too.
  int32_t n;
  uint32_t group;
  bool registered;
};
// Valid groups run from 0 to 21, so the rows with 21 and 22 stand on either side of the limit. The
// shape rows do the same with five free shapes and requests for 5 and 6.
const RoomRow kRoomRows[] = {
    {"all the free shapes", 5, -1, 5, 0, true},
    {"one shape more than free", 5, -1, 6, 0, false},
    {"the last entry", -1, 1, 1, 21, true},
    {"no entry left, shapes free", -1, 0, 1, 21, false},
    {"no shapes asked for", -1, -1, 0, 3, false},
    {"a negative number of shapes", -1, -1, -1, 3, false},
    {"a group past the 22", -1, -1, 1, 22, false},
};

TEST_P(HitRegistryTest, RegistersWhileThereIsRoomAndChangesNothingOtherwise) {
  for (const RoomRow& row : kRoomRows) {
    SCOPED_TRACE(row.name);
    Call(sym::ResetHitRegistry);
    // Only the counter is raised: with 5 shapes left it becomes capacity - 5, while the shape
    // records stay free. The request for 6 is thus refused by the count alone.
    const uint32_t shapes = row.shapes_left < 0 ? 0 : capacity() - static_cast<uint32_t>(row.shapes_left);
    const uint32_t entries =
        row.entries_left < 0 ? 0 : capacity() - static_cast<uint32_t>(row.entries_left);
    SetWord(sym::HitShapeCount, shapes);
    // The entries in use are the first ones: the free one is found last.
    for (uint32_t i = 0; i < entries; ++i) E(EntryAt(i))->in_use = 1;
    SetWord(sym::HitEntryCount, entries);
    const uint32_t registered = Register(row.n, row.group);
    EXPECT_EQ(registered != 0, row.registered);
    EXPECT_EQ(WordAt(sym::HitEntryCount), entries + (row.registered ? 1 : 0));
    EXPECT_EQ(WordAt(sym::HitShapeCount), shapes + (row.registered ? static_cast<uint32_t>(row.n) : 0));
    // Taking the last entry gives (capacity - 1 + 1) % capacity, so the cursor wraps to 0. A
    // refused request leaves it at the 0 set by the reset.
    EXPECT_EQ(WordAt(sym::HitEntryCursor), row.registered ? (entries + 1) % capacity() : 0u);
    // Group 22 has no list head, so reading its list would interpret memory beyond the heads.
    if (row.group < kHitGroups) {
      EXPECT_EQ(ListOf(row.group).size(), row.registered ? 1u : 0u);
    }
  }
}

TEST_P(HitRegistryTest, SearchesWrapAndStopAfterOneRoundOfTheTable) {
  const uint32_t last = capacity() - 1;
  // The entry at the cursor is taken: the search wraps to the first.
  E(EntryAt(last))->in_use = 1;
  SetWord(sym::HitEntryCursor, last);
  // Three shapes searched from last - 1 are last - 1, last and 0, which leaves the shape cursor at
  // 1.
  SetWord(sym::HitShapeCursor, last - 1);
  const uint32_t entry = Register(3, 2);
  ASSERT_EQ(entry, EntryAt(0));
  EXPECT_EQ(WordAt(sym::HitEntryCursor), 1u);
  // The shapes come from both ends of the table.
  EXPECT_EQ(E(entry)->first_shape.get(), ShapeAt(last - 1));
  EXPECT_EQ(S(ShapeAt(last - 1))->next.get(), ShapeAt(last));
  EXPECT_EQ(S(ShapeAt(last))->next.get(), ShapeAt(0));
  EXPECT_EQ(WordAt(sym::HitShapeCursor), 1u);

  // Counts that claim room the tables don't have end the search without
  // a record.
  for (uint32_t i = 0; i < capacity(); ++i) E(EntryAt(i))->in_use = 1;
  // The count now says the table is empty while every record is taken. The search has to end after
  // one round by itself, and group 2 keeps just the entry registered above.
  SetWord(sym::HitEntryCount, 0);
  EXPECT_EQ(Register(1, 2), 0u);
  EXPECT_EQ(ListOf(2).size(), 1u);
  Call(sym::ResetHitRegistry);
  // Here an entry is free but no shape is. The failed request must not leave the entry marked in
  // use or counted.
  for (uint32_t i = 0; i < capacity(); ++i) S(ShapeAt(i))->in_use = 1;
  EXPECT_EQ(Register(1, 2), 0u);
  EXPECT_EQ(WordAt(sym::HitEntryCount), 0u);
  EXPECT_EQ(E(EntryAt(0))->in_use.get(), 0u);
}

// Which entries of a group of four leave the list in one pass.
struct UnlinkRow {
  const char* name;
  // Indices into the four registered entries, in the order they are queued, which need not be list
  // order.
  std::vector<int> removed;
  // The survivors in list order, since freeing must not reorder them.
  std::vector<int> left;
};
const UnlinkRow kUnlinkRows[] = {
    {"the head", {0}, {1, 2, 3}},
    {"the tail", {3}, {0, 1, 2}},
    {"the middle", {1}, {0, 2, 3}},
    {"head and tail", {3, 0}, {1, 2}},
    {"two neighbours", {1, 2}, {0, 3}},
    {"all", {2, 0, 3, 1}, {}},
};

TEST_P(HitRegistryTest, FreeingUnlinksFromAnyPlaceAndKeepsTheCountsTrue) {
  for (const UnlinkRow& row : kUnlinkRows) {
    SCOPED_TRACE(row.name);
    Call(sym::ResetHitRegistry);
    std::vector<uint32_t> entries;
    // The entries own 1, 2, 3 and 4 shapes, so freeing a different one changes the shape count by
    // a different amount.
    for (int i = 0; i < 4; ++i) entries.push_back(Register(i + 1, 5));
    // An entry in another group, which must stay linked whatever leaves group 5.
    const uint32_t other = Register(2, 6);
    for (const int i : row.removed) Queue(entries[i]);
    EXPECT_EQ(E(entries[row.removed[0]])->enabled.get(), 0u);
    Free();
    std::vector<uint32_t> left;
    for (const int i : row.left) left.push_back(entries[i]);
    EXPECT_EQ(ListOf(5), left);
    EXPECT_EQ(ListOf(6), std::vector<uint32_t>{other});
    EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
    // Compares the counters with the records, so an entry freed without lowering a count, or the
    // reverse, is noticed.
    EXPECT_EQ(WordAt(sym::HitEntryCount), EntriesInUse());
    EXPECT_EQ(WordAt(sym::HitShapeCount), ShapesInUse());
    for (const int i : row.removed) {
      // The freed entry's first_shape is still read here to find its old shape. The OR of the
      // three words is 0 only when each of them is 0.
      const gp<HitShape> shape(E(entries[i])->first_shape);
      EXPECT_EQ(shape->in_use.get() | shape->active.get() | shape->enabled.get(), 0u);
    }
  }
}

TEST_P(HitRegistryTest, AnEntryQueuedTwiceIsFreedOnce) {
  const uint32_t a = Register(2, 0), b = Register(1, 0);
  Queue(a);
  Queue(b);
  // The queue accepts the same entry again. Entries a and b hold 2 + 1 shapes, so a second release
  // of a would take the counts past zero.
  Queue(a);
  Free();
  EXPECT_EQ(WordAt(sym::HitEntryCount), 0u);
  EXPECT_EQ(WordAt(sym::HitShapeCount), 0u);
  EXPECT_TRUE(ListOf(0).empty());
  // Registered again in between: the stale second place in the queue
  // belongs to the new owner, which is freed with it as the queue says.
  const uint32_t c = Register(1, 0);
  Queue(c);
  Free();
  EXPECT_EQ(WordAt(sym::HitEntryCount), EntriesInUse());
  // A queued entry that its group list doesn't hold is still freed.
  const uint32_t d = Register(1, 1);
  // Clearing first and count hides the entry from a walk that starts at the head, while its own
  // record stays in use.
  Head(1)->first = 0;
  Head(1)->count = 0;
  Queue(d);
  Free();
  EXPECT_EQ(E(d)->in_use.get(), 0u);
  EXPECT_EQ(WordAt(sym::HitShapeCount), ShapesInUse());
}

TEST_P(HitRegistryTest, AFullQueueTakesNothingAndRetiringSwitchesTheEntryOff) {
  const uint32_t entry = Register(1, 0);
  // A new entry starts disabled, so it is enabled here to make a later switch-off visible.
  E(entry)->enabled = 1;
  E(entry)->handler = 0x1234;
  // A count equal to the capacity is what makes the queue full; no places are filled in.
  SetWord(sym::HitRemovalCount, capacity());
  EXPECT_EQ(Call<uint32_t>(sym::QueueHitEntryRemoval, entry), 0u);
  EXPECT_EQ(E(entry)->enabled.get(), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::QueueHitEntryRemoval, 0u), 0u);
  // With no room in the queue, retiring clears the enabled and handler words but leaves the record
  // in use, so the entry goes quiet without being freed.
  RetireHitEntry(Guest(), gp<HitEntry>(entry));
  EXPECT_EQ(E(entry)->enabled.get(), 0u);
  EXPECT_EQ(E(entry)->handler.get(), 0u);
  EXPECT_EQ(E(entry)->in_use.get(), 1u);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), capacity());
  SetWord(sym::HitRemovalCount, 0);
  // With room again the same call puts the entry in place 0 of the queue.
  RetireHitEntry(Guest(), gp<HitEntry>(entry));
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, 0), entry);
}

TEST_P(HitRegistryTest, AccessorsReachTheShapesOfTheChainOnly) {
  const uint32_t entry = Register(2, 0);
  Call(sym::SetHitHandler, entry, 0x1234u, 0x5678u);
  EXPECT_EQ(E(entry)->handler.get(), 0x1234u);
  EXPECT_EQ(E(entry)->context.get(), 0x5678u);
  Call(sym::SetHitEntryEnabled, entry, 1u);
  EXPECT_EQ(Call<uint32_t>(sym::GetHitEntryEnabled, entry), 1u);
  const uint32_t second = S(ShapeAt(0))->next;
  // The params block starts 24 bytes into the shape, and the accessor returns its address, not the
  // shape's.
  EXPECT_EQ(Call<uint32_t>(sym::GetHitShapeParams, entry, 1u), second + 24);
  EXPECT_EQ(S(second)->params.copy_word.get(), 0u);
  // Asking for shape 0's params also copies this word from the entry into them, which the 0x99
  // shows.
  E(entry)->copy_word = 0x99;
  EXPECT_EQ(Call<uint32_t>(sym::GetHitShapeParams, entry, 0u), ShapeAt(0) + 24);
  EXPECT_EQ(S(ShapeAt(0))->params.copy_word.get(), 0x99u);
  EXPECT_EQ(Call<uint32_t>(sym::GetHitShapeParams, entry, 2u), 0u);
  Call(sym::SetHitShapeEnabled, entry, 1u, 0u);
  // Index 2 lies past the end of a two-shape chain, so this call must change neither shape.
  Call(sym::SetHitShapeEnabled, entry, 2u, 0u);
  EXPECT_EQ(S(second)->enabled.get(), 0u);
  EXPECT_EQ(S(ShapeAt(0))->enabled.get(), 1u);
  S(ShapeAt(0))->params.flags = 0x21;
  Call(sym::ClearFirstHitShapeFlags, entry);
  EXPECT_EQ(S(ShapeAt(0))->params.flags.get(), 0u);
  S(ShapeAt(0))->contact_flags = 2;
  S(second)->contact_flags = 0x400;
  // The flags of the whole chain are joined, 2 | 0x400 = 0x402, and taking them clears them, so
  // they are reported once.
  EXPECT_EQ(Call<uint32_t>(sym::TakeHitContactFlags, entry), 0x402u);
  EXPECT_EQ(S(second)->contact_flags.get(), 0u);
  // An owner whose registration failed holds 0: nothing is written.
  Call(sym::SetHitHandler, 0u, 1u, 1u);
  Call(sym::SetHitEntryEnabled, 0u, 1u);
  Call(sym::SetHitShapeEnabled, 0u, 0u, 1u);
  Call(sym::ClearFirstHitShapeFlags, 0u);
  EXPECT_EQ(Call<uint32_t>(sym::GetHitShapeParams, 0u, 0u), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::TakeHitContactFlags, 0u), 0u);
}

TEST_P(HitRegistryTest, ResetFreesEverythingAndPointsAtTheGameBlock) {
  Register(3, 9);
  // These words are dirtied by hand so that the checks after the reset can tell a cleared word
  // from one that was already 0.
  SetWord(sym::HitRemovalCount, 2);
  SetWord(sym::ContactGateSide1, 1);
  SetWord(sym::DeferredSlotTagsSide0, 4, 4);
  SetWord(sym::SideRecordPointers, 0x10);
  // Play starts by resetting the registry before the frame step has kept the
  // game block: the pass's pointer is the module's game block all the same.
  SetWord(sym::GameBlockPointer, 0);
  Call(sym::ResetHitRegistry);
  EXPECT_EQ(EntriesInUse() + ShapesInUse(), 0u);
  for (const DataSymbol word : {sym::HitEntryCount, sym::HitShapeCount, sym::HitEntryCursor,
                                sym::HitShapeCursor, sym::HitRemovalCount, sym::ContactGateSide1}) {
    EXPECT_EQ(WordAt(word), 0u);
  }
  EXPECT_EQ(WordAt(sym::DeferredSlotTagsSide0, 4), 0u);
  EXPECT_EQ(Head(9)->count.get(), 0u);
  // SideRecordPointers is not part of what the reset clears, so its value survives.
  EXPECT_EQ(WordAt(sym::SideRecordPointers), 0x10u);
  EXPECT_EQ(WordAt(sym::HitGameBlockPointer), Addr(sym::PlayerBlock));
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, HitRegistryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
