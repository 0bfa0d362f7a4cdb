/*
 * Tests a resource group by giving it a method table whose reads, decompression, refill and
 * completion answers come from lambdas of the fixture. A test fills files_, calls NewGroup, queues
 * items and then calls Frame, which runs the group's update and, where a worker starts, returns
 * with the load done. The lambdas write their steps to log_ and the read buffers to read_buffers_,
 * so the tests check order as well as results. NewGroup has to come before Queue, Frame and State,
 * since these work on the one group in group_. Memory given back is recorded in freed_ instead of
 * being released, which lets a test ask later what was freed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "generated/default/data/packed_tree.h"
#include "generated/default/data/resource_group.h"
#include "generated/default/engine/routine_task.h"
#include "generated/default/tests/main_image_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using xrt::testkit::FailingAllocator;

// Longer than the inline buffer, so that destroying an item frees its text.
const std::string kLongPrefix = "game:\\resources\\";

// A file as the derived class's reads see it.
struct File {
  std::string contents;
  // False makes the end of the read return 0 without a buffer. Nothing is added to read_buffers_
  // then, so the indices there count successful reads.
  bool readable = true;
};

// One queued item and the words it names.
struct Item {
  uint32_t address = 0;
  // This word and the two after it lie outside the item, so they can still be read once the group
  // has destroyed it.
  uint32_t data_out = 0;
  uint32_t size_out = 0;
  // Stays 0 when the item was made without a status word; a failed read then cancels the group
  // instead of marking the item.
  uint32_t status = 0;
  uint32_t text = 0;  // the path's heap text
};

// The routines capture this and look at the flags when they are called, so a test can change
// complete_, decompress_ok_ or fail_after_read_ after construction and between frames.
class ResourceGroupTest : public MainImageTest {
 protected:
  ResourceGroupTest() {
    SeedTaskModel();
    // The derived class: completion, the default queue source and the reads.
    const uint32_t is_complete = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      log_.push_back("complete?");
      ctx.r3 = complete_ ? 1 : 0;
    });
    const uint32_t fill_queue = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      log_.push_back("fill");
      // The queue sits 76 bytes into the group, and the refill receives its address as the second
      // argument.
      EXPECT_EQ(uint32_t(ctx.r4), group_ + 76);
      for (uint32_t item : refill_) Queue(item);
      // Emptied after the hand-over, so that a second call of the source does not queue the same
      // items again.
      refill_.clear();
    });
    const uint32_t begin_read = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      EXPECT_TRUE(pending_.empty()) << "one read at a time";
      // Dropping the sixteen characters of the prefix leaves the bare name, which is the key in
      // files_ and the word in the log.
      pending_ = ReadString(uint32_t(ctx.r4) + 4).substr(kLongPrefix.size());
      log_.push_back("begin " + pending_);
    });
    const uint32_t end_read = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      const std::string name = pending_;
      // Cleared before the result is decided, so that a failed read also lets the next one begin.
      pending_.clear();
      log_.push_back("end " + name);
      const File& f = files_.at(name);
      if (!f.readable) {
        ctx.r3 = 0;
        return;
      }
      const uint32_t buffer = NewBuffer(f.contents);
      // r4 and r5 carry the addresses that receive the buffer and its size. They are written just
      // for a successful read, which returns 1 in r3.
      Poke<uint32_t>(uint32_t(ctx.r4), buffer);
      Poke<uint32_t>(uint32_t(ctx.r5), uint32_t(f.contents.size()));
      read_buffers_.push_back(buffer);
      // Armed after the buffer exists, so that the allocation to fail is the group's next one and
      // not this read's own. The allocator lives in failing_ and stays in force after this routine
      // returns.
      if (fail_after_read_) failing_.emplace(1);
      ctx.r3 = 1;
    });
    // Decompressing reverses the bytes.
    const uint32_t decompress = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      log_.push_back("decompress");
      if (!decompress_ok_) {
        ctx.r3 = 0;
        return;
      }
      std::string bytes(base() + uint32_t(ctx.r4), base() + uint32_t(ctx.r4) + uint32_t(ctx.r5));
      // Reversing gives a result that cannot be mistaken for its source: olleh comes out as hello,
      // in a new buffer. The source buffer is left for the group to free.
      bytes.assign(bytes.rbegin(), bytes.rend());
      Poke<uint32_t>(uint32_t(ctx.r6), NewBuffer(bytes));
      Poke<uint32_t>(uint32_t(ctx.r7), uint32_t(bytes.size()));
      ctx.r3 = 1;
    });
    table_ = Alloc(40);
    for (uint32_t slot : {Addr(sym::ResourceGroup_DeletingDestructor), Addr(sym::TaskGroup_Update),
                          Addr(sym::TaskGroup_Draw), Addr(sym::ResourceGroup_Step), NewRoutine(), is_complete,
                          fill_queue, begin_read, end_read, decompress}) {
      // The list's order is the table's order: completion is slot 5 at byte 20, decompression slot
      // 9 at byte 36. Ten slots of four bytes fill the 40 bytes exactly, so another slot needs a
      // larger Alloc too.
      Poke<uint32_t>(table_ + 4 * uint32_t(slots_++), slot);
    }
    // Blocks are recorded as they are given back and never reused, so that
    // what was freed stays known.
    for (CodeSymbol release : {sym::operator_delete, sym::operator_delete__}) {
      RegisterRoutine(ThisImage(), release, [this](PPCContext& ctx, uint8_t*) { freed_.push_back(uint32_t(ctx.r3)); });
    }
    // The reader's address is recorded and no header is parsed, so the bytes of a tree file can be
    // arbitrary.
    RegisterRoutine(ThisImage(), sym::PackedTree_ParseHeader,
                    [this](PPCContext& ctx, uint8_t*) { parsed_.push_back(uint32_t(ctx.r3)); });
  }

  // A group as a derived class makes it: the base constructor, then its own
  // table.
  uint32_t NewGroup() {
    group_ = HeapAlloc(sizeof(ResourceGroup));
    Call(sym::ResourceGroup_ResourceGroup, group_);
    // Has to follow the constructor, which writes the base class's table into this same word.
    Poke<uint32_t>(group_, table_);
    return group_;
  }

  uint32_t NewBuffer(const std::string& bytes) {
    GuestContext c = Guest();
    // Allocated through the guest's own array new, so the group can give the buffer back through
    // the delete routines that record into freed_.
    const uint32_t buffer = c.Call<uint32_t>(sym::operator_new__, uint32_t(bytes.size()));
    std::memcpy(base() + buffer, bytes.data(), bytes.size());
    return buffer;
  }

  Item NewItem(const std::string& name, uint32_t kind, bool compressed = false, bool with_status = true) {
    Item item;
    item.address = HeapAlloc(sizeof(ResourceItem));
    const gp<GuestString> path(item.address + 4);
    MakeEmpty(path);
    const std::string text = kLongPrefix + name;
    GuestContext c = Guest();
    AssignChars(c, path, String(text), uint32_t(text.size()));
    // The pointer to the characters is the second word of the string at item + 4. It is kept here
    // because Destroyed checks the text's block as well as the item's.
    item.text = Peek<uint32_t>(item.address + 8);
    item.data_out = Alloc(4);
    item.size_out = Alloc(4);
    // The marker tells an untouched word from one that received a null: 0xDDDD afterwards means
    // that nothing was handed over.
    Poke<uint32_t>(item.data_out, 0xDDDD);
    Poke<uint32_t>(item.size_out, 0xDDDD);
    Poke<uint32_t>(item.address + 32, item.data_out);
    Poke<uint32_t>(item.address + 36, item.size_out);
    if (with_status) {
      item.status = Alloc(4);
      Poke<uint32_t>(item.address + 40, item.status);
    }
    Poke<uint8_t>(item.address + 44, compressed ? 1 : 0);
    Poke<uint32_t>(item.address + 48, kind);
    return item;
  }
  void Queue(uint32_t item) {
    GuestContext c = Guest();
    PushBackWord(c, gp<GuestVector>(group_ + 76), item);
  }
  void Queue(const Item& item) { Queue(item.address); }
  std::vector<uint32_t> Queued() { return VectorWords(group_ + 76); }

  // One frame of the task model: the group's update.
  void Frame() {
    GuestContext c = Guest();
    // Dispatches through the group's first word, so it relies on NewGroup having put table_ there.
    c.CallVirtual(gp<Task>(group_), kTaskSlotUpdate);
  }

  uint32_t State() { return Peek<uint32_t>(group_ + 72); }
  bool Freed(uint32_t block) { return std::find(freed_.begin(), freed_.end(), block) != freed_.end(); }
  bool Destroyed(const Item& item) { return Freed(item.address) && Freed(item.text); }
  std::string Contents(uint32_t buffer, uint32_t size) { return std::string(base() + buffer, base() + buffer + size); }

  uint32_t group_ = 0;
  uint32_t table_ = 0;
  int slots_ = 0;
  bool complete_ = true;
  bool decompress_ok_ = true;
  bool fail_after_read_ = false;
  std::optional<FailingAllocator> failing_;
  std::map<std::string, File> files_;
  std::vector<uint32_t> refill_;
  std::string pending_;
  std::vector<std::string> log_;
  std::vector<uint32_t> read_buffers_;
  std::vector<uint32_t> parsed_;
  std::vector<uint32_t> freed_;
};

TEST_F(ResourceGroupTest, ConstructionLeavesAnIdleQueueAndTheStartState) {
  const uint32_t group = HeapAlloc(sizeof(ResourceGroup));
  // With the block filled beforehand, a field the constructor skips reads as 0xCC bytes, so the
  // zeros checked below must have been written by it.
  std::memset(base() + group, 0xCC, sizeof(ResourceGroup));
  Call(sym::ResourceGroup_ResourceGroup, group);
  EXPECT_EQ(Peek<uint32_t>(group), Addr(sym::ResourceGroup_vtable));
  EXPECT_EQ(Peek<int32_t>(group + 8), kTaskRunning);
  EXPECT_EQ(Peek<uint32_t>(group + 72), Addr(sym::ResourceGroup_StateStart));
  const uint32_t proxy = Peek<uint32_t>(group + 76);
  ASSERT_NE(proxy, 0u);
  // The queue's record points back at the queue it belongs to.
  EXPECT_EQ(Peek<uint32_t>(proxy), group + 76);
  for (uint32_t at : {88u, 92u, 96u, 108u, 116u, 120u}) EXPECT_EQ(Peek<uint32_t>(group + at), 0u) << at;
  for (uint32_t at : {100u, 101u, 102u, 113u}) EXPECT_EQ(Peek<uint8_t>(group + at), 0u) << at;
  EXPECT_EQ(Peek<uint32_t>(group + 104), 1u) << "worker word";
}

TEST_F(ResourceGroupTest, AnEmptyOneShotGroupStartsNoWorkerAndAsksForCompletion) {
  const struct {
    bool complete;
    int32_t state;
    uint8_t finished;
    uint8_t done;
    CodeSymbol routine;
  } cases[] = {
      {true, kTaskFinished, 1, 1, sym::ResourceGroup_StateWait},
      {false, kTaskRunning, 0, 0, sym::ResourceGroup_StateIdle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.complete ? "complete" : "incomplete");
    log_.clear();
    complete_ = c.complete;
    // Each case needs a fresh group, because the first one has finished by the time the second
    // case starts.
    NewGroup();
    const uint32_t done = Alloc(1);
    Poke<uint32_t>(group_ + 108, done);
    // The first frame finds nothing queued and moves on to waiting; the question about completion
    // comes in the second frame.
    Frame();
    EXPECT_EQ(Peek<uint32_t>(group_ + 32), 0u) << "no worker";
    EXPECT_EQ(State(), Addr(sym::ResourceGroup_StateWait));
    Frame();
    EXPECT_EQ(log_, (std::vector<std::string>{"complete?"})) << "the source is not asked";
    EXPECT_EQ(Peek<int32_t>(group_ + 8), c.state);
    EXPECT_EQ(Peek<uint8_t>(group_ + 101), c.finished);
    EXPECT_EQ(Peek<uint8_t>(done), c.done);
    // A complete group finishes with its wait routine still set, while an incomplete one goes idle
    // and keeps running.
    EXPECT_EQ(State(), Addr(c.routine));
  }
}

TEST_F(ResourceGroupTest, ItemsAreHandedOverByKindAndReadAheadOfTheHandOver) {
  files_ = {{"raw", {"abcd"}}, {"tree", {"0123456789"}}, {"other", {"xyz"}}, {"packed", {"olleh"}}};
  NewGroup();
  const Item raw = NewItem("raw", kItemRawBuffer);
  const Item tree = NewItem("tree", kItemPackedTree);
  const Item other = NewItem("other", 2);
  const Item packed = NewItem("packed", kItemRawBuffer, true);
  for (const Item& item : {raw, tree, other, packed}) Queue(item);

  // A single frame covers the refill, four reads and one decompression. read_buffers_ follows the
  // order of the reads, so indices 0 to 3 below belong to raw, tree, other and packed.
  Frame();
  EXPECT_EQ(log_, (std::vector<std::string>{"fill", "begin raw", "end raw", "begin tree", "end tree", "begin other",
                                            "end other", "begin packed", "end packed", "decompress"}));
  // A raw buffer and its size.
  EXPECT_EQ(Peek<uint32_t>(raw.data_out), read_buffers_[0]);
  EXPECT_EQ(Peek<uint32_t>(raw.size_out), 4u);
  // A reader that owns the buffer.
  const uint32_t reader = Peek<uint32_t>(tree.data_out);
  EXPECT_EQ(parsed_, (std::vector<uint32_t>{reader}));
  EXPECT_EQ(Peek<uint32_t>(reader), read_buffers_[1]);
  EXPECT_EQ(Peek<uint32_t>(reader + 4), 10u);
  EXPECT_EQ(Peek<uint32_t>(reader + 8), kTreeOwnsBlock);
  EXPECT_EQ(Peek<uint32_t>(tree.size_out), 0xDDDDu) << "a reader has no size to hand over";
  // Another kind hands over nothing, and its buffer is given back.
  EXPECT_EQ(Peek<uint32_t>(other.data_out), 0xDDDDu);
  EXPECT_TRUE(Freed(read_buffers_[2]));
  // The decompressed buffer in place of the compressed one, which is freed.
  EXPECT_EQ(Contents(Peek<uint32_t>(packed.data_out), Peek<uint32_t>(packed.size_out)), "hello");
  EXPECT_TRUE(Freed(read_buffers_[3]));
  for (const Item& item : {raw, tree, other, packed}) {
    EXPECT_EQ(Peek<uint32_t>(item.status), kItemLoaded);
    EXPECT_TRUE(Destroyed(item));
  }
  EXPECT_EQ(Peek<uint32_t>(group_ + 32), 0u) << "the worker has ended";

  // Loading everything does not finish the task by itself; the next frame does, once completion is
  // confirmed.
  Frame();
  EXPECT_EQ(Peek<int32_t>(group_ + 8), kTaskFinished);
  EXPECT_EQ(Peek<uint8_t>(group_ + 101), 1u);
}

// The next read begins before the current item is decompressed, so the log has "begin b" ahead of
// the first "decompress", which belongs to a. After c there is nothing left to begin, and its
// decompression directly follows the end of its read.
TEST_F(ResourceGroupTest, ReadAheadBeginsBeforeTheHandOverOfCompressedItems) {
  files_ = {{"a", {"1"}}, {"b", {"2"}}, {"c", {"3"}}};
  NewGroup();
  for (const char* name : {"a", "b", "c"}) Queue(NewItem(name, kItemRawBuffer, true));
  Frame();
  EXPECT_EQ(log_, (std::vector<std::string>{"fill", "begin a", "end a", "begin b", "decompress", "end b", "begin c",
                                            "decompress", "end c", "decompress"}));
}

TEST_F(ResourceGroupTest, AFailedReadMarksItsItemOrCancelsTheGroup) {
  files_ = {{"a", {"1"}}, {"bad", {"", false}}, {"c", {"3"}}};
  NewGroup();
  const Item a = NewItem("a", kItemRawBuffer);
  const Item marked = NewItem("bad", kItemRawBuffer);
  const Item c = NewItem("c", kItemRawBuffer);
  for (const Item& item : {a, marked, c}) Queue(item);
  Frame();
  EXPECT_EQ(Peek<uint32_t>(marked.status), kItemFailed);
  EXPECT_EQ(Peek<uint32_t>(marked.data_out), 0xDDDDu);
  EXPECT_TRUE(Destroyed(marked));
  EXPECT_EQ(Peek<uint32_t>(c.status), kItemLoaded) << "loading goes on";
  EXPECT_EQ(Peek<uint8_t>(group_ + 102), 0u);

  // Without a status word the group gives up; the rest stays queued.
  log_.clear();
  // From here on group_ names a second group, so the checks below say nothing about the first.
  NewGroup();
  const Item unmarked = NewItem("bad", kItemRawBuffer, false, false);
  const Item after = NewItem("c", kItemRawBuffer);
  Queue(unmarked);
  Queue(after);
  Frame();
  // The failure is noticed before the next item is taken: no read of c has begun, which is why c
  // is still queued.
  EXPECT_EQ(log_, (std::vector<std::string>{"fill", "begin bad", "end bad"}));
  EXPECT_EQ(Peek<uint8_t>(group_ + 102), 1u) << "cancelled";
  EXPECT_TRUE(Destroyed(unmarked));
  EXPECT_EQ(Queued(), (std::vector<uint32_t>{after.address}));
  // complete_ is still true, yet the group goes idle instead of finishing, so a cancelled group
  // does not end through the completion path.
  Frame();
  EXPECT_EQ(State(), Addr(sym::ResourceGroup_StateIdle));
  EXPECT_EQ(Peek<int32_t>(group_ + 8), kTaskRunning) << "an idle group stays";
  EXPECT_EQ(Peek<uint8_t>(group_ + 101), 0u);
}

// The read of b begins before a is decompressed, so b has already left the queue when a fails.
// Both are destroyed, and c, which was not yet taken, stays queued.
TEST_F(ResourceGroupTest, AFailedDecompressionCancelsAndDropsBothItemsTaken) {
  files_ = {{"a", {"1"}}, {"b", {"2"}}, {"c", {"3"}}};
  decompress_ok_ = false;
  NewGroup();
  const Item a = NewItem("a", kItemRawBuffer, true);
  const Item b = NewItem("b", kItemRawBuffer);
  const Item c = NewItem("c", kItemRawBuffer);
  for (const Item& item : {a, b, c}) Queue(item);
  Frame();
  EXPECT_EQ(Peek<uint8_t>(group_ + 102), 1u);
  EXPECT_TRUE(Destroyed(a));
  EXPECT_TRUE(Destroyed(b)) << "its read had begun";
  EXPECT_TRUE(Freed(read_buffers_[0])) << "the compressed data reaches no one";
  EXPECT_EQ(Peek<uint32_t>(a.data_out), 0xDDDDu);
  EXPECT_EQ(Queued(), (std::vector<uint32_t>{c.address}));
}

TEST_F(ResourceGroupTest, APackedTreeWithoutAReaderIsAFailedItem) {
  files_ = {{"tree", {"0123"}}};
  fail_after_read_ = true;  // the allocation after the read: the reader
  NewGroup();
  const Item tree = NewItem("tree", kItemPackedTree);
  Queue(tree);
  Frame();
  failing_.reset();
  // The missing reader is handed over as a null pointer in place of the marker, and the status
  // word reports the failure.
  EXPECT_EQ(Peek<uint32_t>(tree.data_out), 0u);
  EXPECT_EQ(Peek<uint32_t>(tree.status), kItemFailed);
  EXPECT_TRUE(parsed_.empty());
  EXPECT_TRUE(Freed(read_buffers_[0])) << "the buffer reaches no one";
}

TEST_F(ResourceGroupTest, AWorkerThatCannotBeMadeLoadsNothing) {
  files_ = {{"a", {"1"}}};
  NewGroup();
  const Item a = NewItem("a", kItemRawBuffer);
  Queue(a);
  {
    FailingAllocator fail(1);
    // The worker is the first allocation of the frame. When it fails, neither the refill nor a
    // read happens, but the state still moves on to waiting.
    Frame();
  }
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(Peek<uint32_t>(group_ + 32), 0u);
  EXPECT_EQ(State(), Addr(sym::ResourceGroup_StateWait));
  EXPECT_EQ(Queued(), (std::vector<uint32_t>{a.address}));
}

TEST_F(ResourceGroupTest, AGroupWithoutItsQueueRecordStillLoads) {
  files_ = {{"a", {"1"}}};
  {
    FailingAllocator fail(2);  // the group, then the queue's record
    NewGroup();
  }
  // The queue's first word stays null here, and both appending to the queue and loading from it
  // have to cope with that.
  EXPECT_EQ(Peek<uint32_t>(group_ + 76), 0u);
  const Item a = NewItem("a", kItemRawBuffer);
  Queue(a);
  Frame();
  EXPECT_EQ(Peek<uint32_t>(a.status), kItemLoaded);
}

TEST_F(ResourceGroupTest, APersistentGroupStartsAWorkerWheneverItemsWait) {
  files_ = {{"a", {"1"}}, {"b", {"2"}}};
  NewGroup();
  // The byte at 113 makes the group persistent: after a load it returns to its start state instead
  // of waiting for completion, and it does not ask its source for more.
  Poke<uint8_t>(group_ + 113, 1);
  const Item a = NewItem("a", kItemRawBuffer);
  Queue(a);
  Frame();
  EXPECT_EQ(log_, (std::vector<std::string>{"begin a", "end a"})) << "no refill";
  EXPECT_EQ(State(), Addr(sym::ResourceGroup_StateStart));
  Frame();
  EXPECT_EQ(log_.size(), 2u) << "nothing queued, no worker";

  const Item b = NewItem("b", kItemRawBuffer);
  Queue(b);
  Frame();
  EXPECT_EQ(Peek<uint32_t>(b.status), kItemLoaded);
  EXPECT_EQ(State(), Addr(sym::ResourceGroup_StateStart));

  Poke<uint8_t>(group_ + 102, 1);
  Frame();
  EXPECT_EQ(State(), Addr(sym::ResourceGroup_StateIdle)) << "until it is cancelled";
}

TEST_F(ResourceGroupTest, ASourceObjectFillsTheQueueAndGoesWithTheGroup) {
  files_ = {{"a", {"1"}}};
  NewGroup();
  const Item a = NewItem("a", kItemRawBuffer);
  // Slot 0 takes the place of the deleting destructor and slot 1 that of the fill method. Both
  // items are named a, so one entry in files_ serves two reads.
  const uint32_t source = NewProbe(2);
  OnSlot(source, 1, [this, a](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(uint32_t(ctx.r4), group_ + 76);
    Queue(a);
  });
  uint32_t delete_flags = 0;
  OnSlot(source, 0, [&delete_flags](PPCContext& ctx, uint8_t*) { delete_flags = uint32_t(ctx.r4); });
  Poke<uint32_t>(group_ + 120, source);
  // The worker runs only while something is queued: one item starts it, the
  // source adds the other.
  const Item first = NewItem("a", kItemRawBuffer);
  Queue(first);
  Frame();
  EXPECT_EQ(std::count(log_.begin(), log_.end(), "fill"), 0) << "the group's own source is not asked";
  EXPECT_EQ(Peek<uint32_t>(a.status), kItemLoaded);
  EXPECT_EQ(Peek<uint32_t>(first.status), kItemLoaded);

  // The group is told to keep its own memory, yet the source gets kDeleteObject, so the group's
  // flag is not simply passed on.
  Call(sym::ResourceGroup_DeletingDestructor, group_, uint32_t{0});
  EXPECT_EQ(SlotsCalledOn(source), (std::vector<int>{1, 0}));
  EXPECT_EQ(delete_flags, kDeleteObject) << "deleted with its memory";
}

TEST_F(ResourceGroupTest, DestroyingAGroupFreesTheQueueButNotTheItems) {
  NewGroup();
  const Item a = NewItem("a", kItemRawBuffer);
  Queue(a);
  // Both addresses are read beforehand, since the destructor gives these blocks back.
  const uint32_t elements = Peek<uint32_t>(group_ + 88);
  const uint32_t proxy = Peek<uint32_t>(group_ + 76);
  Call(sym::ResourceGroup_DeletingDestructor, group_, kDeleteObject);
  // The comparison is exact: a freed item or path text would show up as an extra entry, and a
  // different order of release would fail too.
  EXPECT_EQ(freed_, (std::vector<uint32_t>{elements, proxy, group_})) << "the items belong to whoever queued them";
}

}  // namespace
}  // namespace orvane::main_image
