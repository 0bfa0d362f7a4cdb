/*
 * Checks the task that copies the active user's friends into the creator's records, one
 * enumeration at a time. A test queues batches as pairs of result and item count; the task's
 * updates create the enumerator, start an enumeration and poll it, and the poll is where the fake
 * delivers a batch. The imports_ list keeps the order of create, enumerate, cancel and close
 * calls, while the count word and the records show what the task made of the data.
 */
#include <gtest/gtest.h>

#include <deque>

#include "generated/default/tests/console_hub_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kRecord = 196;
constexpr uint32_t kHandle = 0x5150;
constexpr uint32_t kBufferSize = 100 * kRecord;
constexpr uint32_t kIncomplete = 996;

// The friends of the active user, in batches the fake system hands over
// one per completed enumeration; record i of the list carries byte i + 1.
class FriendsEnumTest : public ConsoleHubTest {
 protected:
  FriendsEnumTest() {
    SeedTable(sym::FriendsEnumTask_vtable, {Addr(sym::FriendsEnumTask_DeletingDestructor)});
    signin_ = Alloc(sizeof(UserState));
    SetPart(offsetof(ConsoleServices, user_state), signin_);
    SetUser(2);
    FakeImport("XFriendsCreateEnumerator", [this](PPCContext& ctx, uint8_t*) {
      imports_.push_back("create" + Words({ctx.r3, ctx.r4, ctx.r5}));
      if (create_result_ == 0) {
        Poke<uint32_t>(uint32_t(ctx.r6), kBufferSize);
        Poke<uint32_t>(uint32_t(ctx.r7), kHandle);
      }
      ctx.r3 = create_result_;
    });
    // Nothing is delivered here: the fake only remembers the buffer, and the poll fills it later.
    // The task's buffer therefore has to outlive this call.
    FakeImport("XEnumerate", [this](PPCContext& ctx, uint8_t*) {
      imports_.push_back("enumerate");
      EXPECT_EQ(uint32_t(ctx.r3), kHandle);
      buffer_ = uint32_t(ctx.r4);
      Poke<uint32_t>(uint32_t(ctx.r7), 997);
    });
    // An empty queue means the enumeration stays pending, which the deletion test uses. Otherwise
    // one batch is taken per poll, its records are numbered on from the previous batch, and the
    // result goes both into the overlapped block and into r3.
    FakeImport("XGetOverlappedResult", [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r5), 0u) << "never waits";
      if (batches_.empty()) {
        ctx.r3 = kIncomplete;
        return;
      }
      const auto [result, items] = batches_.front();
      batches_.pop_front();
      for (uint32_t i = 0; i < items; ++i) Poke<uint8_t>(buffer_ + kRecord * i, uint8_t(next_friend_ + i));
      next_friend_ += items;
      Poke<uint32_t>(uint32_t(ctx.r4), items);
      Poke<uint32_t>(uint32_t(ctx.r3), result);
      ctx.r3 = result;
    });
    FakeImport("XCancelOverlapped", [this](PPCContext& ctx, uint8_t*) {
      imports_.push_back(std::string("cancel, buffer ") + (IsLiveBlock(buffer_) ? "live" : "freed"));
      Poke<uint32_t>(uint32_t(ctx.r3), 1223);
    });
    FakeImport("CloseHandle", [this](PPCContext& ctx, uint8_t*) { imports_.push_back("close" + Words({ctx.r3})); });
    // One record more than the 100 the task may fill, so a write past the end lands in memory a
    // test can check.
    records_ = Alloc(101 * kRecord);
    count_ = Alloc(4);
  }
  void SetUser(uint32_t user) { Poke<uint32_t>(signin_ + offsetof(UserState, active_user), user); }
  uint32_t Make(uint32_t count_word) {
    task_ = HeapAlloc(80);
    Call(sym::FriendsEnumTask_FriendsEnumTask, task_, records_, count_word);
    return task_;
  }
  void Update() { Call(sym::FriendsEnumTask_Update, task_); }
  // Updates until the task ends itself, at most `frames`.
  int RunToEnd(int frames = 20) {
    for (int f = 1; f <= frames; ++f) {
      Update();
      if (Peek<int32_t>(task_ + 8) == 2) return f;
    }
    return -1;
  }
  uint32_t Count() { return Peek<uint32_t>(count_); }
  uint8_t Friend(uint32_t record) { return Peek<uint8_t>(records_ + kRecord * record); }
  void Delete() { Call(sym::FriendsEnumTask_DeletingDestructor, task_, uint32_t{1}); }

  uint32_t signin_ = 0, records_ = 0, count_ = 0, task_ = 0, buffer_ = 0;
  uint32_t create_result_ = 0;
  std::deque<std::pair<uint32_t, uint32_t>> batches_;
  uint32_t next_friend_ = 1;
};

// A batch without items or with a failure ends the list, and so does reaching 100 records, which
// is why that case enumerates once. In the two-batch case 30 + 20 gives 50, and the third
// enumeration finds the end. A poll that reports kIncomplete starts no new enumeration: two such
// polls, 5 friends and an empty batch make 2.
TEST_F(FriendsEnumTest, BatchesAreCountedUntilTheListEnds) {
  struct Case {
    const char* what;
    std::deque<std::pair<uint32_t, uint32_t>> batches;
    uint32_t count;
    size_t enumerations;
  } cases[] = {
      {"no friends", {{0, 0}}, 0, 1},
      {"no friends, no more items", {{18, 0}}, 0, 1},
      {"exactly 100 in one batch", {{0, 100}}, 100, 1},
      {"two batches, then the end", {{0, 30}, {0, 20}, {1627, 0}}, 50, 3},
      {"a batch still running", {{kIncomplete, 0}, {kIncomplete, 0}, {0, 5}, {0, 0}}, 5, 2},
      {"a failed enumeration keeps what came", {{0, 7}, {0x80070005, 0}}, 7, 2},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // The leftover 77 shows that the constructor itself clears the count word.
    Poke<uint32_t>(count_, 77);
    Make(count_);
    EXPECT_EQ(Count(), 0u);
    batches_ = test.batches;
    next_friend_ = 1;
    imports_.clear();
    EXPECT_GT(RunToEnd(), 0);
    EXPECT_EQ(Count(), test.count);
    for (uint32_t i = 0; i < test.count; ++i) ASSERT_EQ(Friend(i), uint8_t(i + 1)) << i;
    EXPECT_EQ(std::count(imports_.begin(), imports_.end(), "enumerate"), long(test.enumerations));
    EXPECT_EQ(imports_.front(), "create 2 0 100");
    Delete();
  }
}

// The missing user is noticed in the first update, but the state turns to 2 only in the second,
// and no system call is made.
TEST_F(FriendsEnumTest, WithoutAnActiveUserTheTaskEndsTheFrameAfterItStarts) {
  SetUser(0xFFFFFFFF);
  Make(count_);
  Update();
  EXPECT_NE(Peek<int32_t>(task_ + 8), 2);
  Update();
  EXPECT_EQ(Peek<int32_t>(task_ + 8), 2);
  EXPECT_EQ(Count(), 0u);
  EXPECT_TRUE(imports_.empty());
}

TEST_F(FriendsEnumTest, AFailedCreationOrBufferEndsTheTask) {
  create_result_ = 1;
  Make(count_);
  EXPECT_EQ(RunToEnd(), 2);
  imports_.clear();
  Delete();
  EXPECT_TRUE(imports_.empty()) << "no enumerator to close";

  create_result_ = 0;
  Make(count_);
  {
    // The allocator fails during the first update only, after the enumerator was created. The
    // handle therefore exists without a buffer, and deletion still has to close it.
    xrt::testkit::FailingAllocator fail(1);
    Update();
  }
  EXPECT_EQ(RunToEnd(), 1) << "no buffer: nothing is enumerated";
  imports_.clear();
  Delete();
  EXPECT_EQ(imports_, (std::vector<std::string>{"close" + Words({kHandle})}));
}

// The creator's records hold 100 friends: a batch never writes past them.
TEST_F(FriendsEnumTest, ABatchIsCutAtTheRecordsRoom) {
  Poke<uint8_t>(records_ + 100 * kRecord, 0xEE);
  Make(count_);
  // 90 + 30 would be 120, so just 10 records of the second batch are taken. The 0xEE behind record
  // 99 must survive.
  batches_ = {{0, 90}, {0, 30}};
  EXPECT_GT(RunToEnd(), 0);
  EXPECT_EQ(Count(), 100u);
  EXPECT_EQ(Friend(99), 100);
  EXPECT_EQ(Peek<uint8_t>(records_ + 100 * kRecord), 0xEE);
}

// Guest address 0 is not mapped: a write through the missing count word
// would fault.
TEST_F(FriendsEnumTest, WithoutACountWordTheBatchIsCountedHere) {
  Make(0);
  batches_ = {{0, 3}, {0, 0}};
  EXPECT_GT(RunToEnd(), 0);
  EXPECT_EQ(Friend(0), 1);
  EXPECT_EQ(Friend(2), 3);
}

// A pending enumeration is cancelled while its buffer still lives; one that
// has completed is not.
TEST_F(FriendsEnumTest, DeletingTheTaskCancelsAPendingCallBeforeFreeing) {
  for (const bool pending : {true, false}) {
    SCOPED_TRACE(pending);
    Make(count_);
    batches_ = pending ? std::deque<std::pair<uint32_t, uint32_t>>{} : std::deque<std::pair<uint32_t, uint32_t>>{{0, 2}};
    Update();
    Update();
    Update();
    imports_.clear();
    const uint32_t buffer = buffer_;
    Delete();
    // The cancel text was formed during the cancel call itself, so "live" proves that the buffer
    // was freed afterwards. Closing the handle comes after the cancel.
    std::vector<std::string> expected;
    if (pending) expected.push_back("cancel, buffer live");
    expected.push_back("close" + Words({kHandle}));
    EXPECT_EQ(imports_, expected);
    EXPECT_FALSE(IsLiveBlock(buffer));
    EXPECT_FALSE(IsLiveBlock(task_));
  }
}

}  // namespace
}  // namespace orvane::main_image
