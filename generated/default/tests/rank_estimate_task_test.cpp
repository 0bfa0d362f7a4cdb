#include <gtest/gtest.h>

#include "generated/default/frontend/online_screens.h"
#include "generated/default/tests/console_hub_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kView = 413;
constexpr uint64_t kRating = 0x123456789ull;
constexpr uint32_t kTaskSize = 160;
constexpr uint32_t kWaitResult = 80;
constexpr uint32_t kWaitWidget = 76;
constexpr uint32_t kOverlapped = 132;

// The rank estimate against a system whose query the test completes in a
// chosen frame; the wait text and the wait closing are doubles that log.
class RankEstimateTest : public ConsoleHubTest {
 protected:
  RankEstimateTest() {
    SeedTable(sym::RankEstimateTask_vtable, {Addr(sym::RankEstimateTask_DeletingDestructor)});
    SeedOverlappedTasks();
    FakeImport("XUserEstimateRankForRating", [this](PPCContext& ctx, uint8_t*) {
      imports_.push_back("estimate" + Words({ctx.r3, Peek<uint32_t>(uint32_t(ctx.r4)),
                                             Peek<uint64_t>(uint32_t(ctx.r4) + 4), ctx.r5}));
      buffer_ = watched_ = uint32_t(ctx.r6);
      EXPECT_EQ(uint32_t(ctx.r7), task_ + kOverlapped);
      if (starts_) Poke<uint32_t>(uint32_t(ctx.r7), kCallPending);
      ctx.r3 = starts_ ? kCallPending : 1;
    });
    in_top_ = Alloc(4);
    rank_ = Alloc(4);
    done_ = Alloc(4);
  }
  void Make(bool with_rank = true) {
    task_ = task_base_ = HeapAlloc(kTaskSize);
    for (const uint32_t word : {in_top_, rank_, done_}) Poke<uint32_t>(word, 77);
    Call(sym::RankEstimateTask_RankEstimateTask, task_, kView, kRating, in_top_, with_rank ? rank_ : 0u, done_);
  }
  void Step() { ConsoleHubTest::Step(task_); }
  // The system ends the query, with one rank or none.
  void Complete(uint32_t result, std::optional<uint32_t> rank) {
    if (rank) {
      Poke<uint32_t>(buffer_, 1);
      Poke<uint32_t>(buffer_ + 4, buffer_ + 8);
      Poke<uint32_t>(buffer_ + 8, *rank);
    }
    Poke<uint32_t>(task_ + kOverlapped, result);
  }
  uint32_t State() { return gp<StateMachineTask>(task_)->state_routine.get(); }
  bool Finished() { return ConsoleHubTest::Finished(task_); }
  void Delete() { Call(sym::RankEstimateTask_DeletingDestructor, task_, uint32_t{1}); }

  uint32_t task_ = 0, buffer_ = 0, in_top_ = 0, rank_ = 0, done_ = 0;
  bool starts_ = true;
};

TEST_F(RankEstimateTest, ConstructionClearsTheCreatorsWords) {
  Make();
  EXPECT_EQ(Peek<uint32_t>(in_top_) | Peek<uint32_t>(rank_) | Peek<uint32_t>(done_), 0u);
  EXPECT_EQ(State(), Addr(sym::RankEstimateTask_Start));
  EXPECT_EQ(Peek<uint32_t>(task_), Addr(sym::RankEstimateTask_vtable));
}

// The rank is delivered when the query completes; 20 and below is in the
// top.
TEST_F(RankEstimateTest, EachOutcomeOfTheQuery) {
  struct Case {
    const char* what;
    bool starts;
    bool with_rank_word;
    uint32_t result;
    std::optional<uint32_t> rank;
    uint32_t in_top, rank_out;
  } cases[] = {
      {"rank 20", true, true, 0, 20, 1, 20},
      {"rank 21", true, true, 0, 21, 0, 21},
      {"rank 0", true, true, 0, 0, 1, 0},
      {"no rank word", true, false, 0, 3, 1, 77},
      {"no rank found", true, true, 0, std::nullopt, 0, 0},
      {"a failed query", true, true, 0x80151802, 4, 0, 0},
      {"a query that did not start", false, true, 0, std::nullopt, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    starts_ = test.starts;
    Make(test.with_rank_word);
    imports_.clear();
    Step();
    EXPECT_EQ(imports_, (std::vector<std::string>{"estimate" + Words({1, kView, kRating, 12}),
                                                  "wait text" + Words({3, kWaitResult, 120, 1})}));
    EXPECT_NE(Peek<uint32_t>(task_ + kWaitWidget), 0u);
    if (test.starts) {
      Step();
      EXPECT_EQ(State(), Addr(sym::RankEstimateTask_Poll)) << "pending";
      Complete(test.result, test.rank);
    }
    Step();
    EXPECT_EQ(State(), Addr(sym::RankEstimateTask_Finish));
    Step();
    EXPECT_TRUE(Finished());
    EXPECT_EQ(Peek<uint32_t>(in_top_), test.in_top);
    EXPECT_EQ(Peek<uint32_t>(rank_), test.rank_out);
    EXPECT_EQ(Peek<uint32_t>(done_), 0u);
    Delete();
  }
}

// The cancel is looked at first: a query completing in the same frame
// delivers nothing.
TEST_F(RankEstimateTest, ACancelInTheFrameOfCompletionDeliversNothing) {
  Make();
  Step();
  Step();
  Complete(0, 5);
  Poke<uint32_t>(task_ + kWaitResult, 2);
  imports_.clear();
  Step();
  EXPECT_EQ(imports_, (std::vector<std::string>{"cancel, block live"}));
  EXPECT_EQ(Peek<uint32_t>(done_), 1u);
  EXPECT_EQ(Peek<uint32_t>(in_top_) | Peek<uint32_t>(rank_), 0u);
  EXPECT_EQ(Peek<uint32_t>(task_ + kWaitWidget), 0u);
  EXPECT_FALSE(IsLiveBlock(buffer_));
  EXPECT_EQ(State(), Addr(sym::RankEstimateTask_Finish));
}

// A task deleted while its query runs closes the wait text and cancels the
// query while the results still live; after completion there is no cancel.
TEST_F(RankEstimateTest, DeletionWhilePendingCancelsBeforeFreeing) {
  for (const bool pending : {true, false}) {
    SCOPED_TRACE(pending);
    Make();
    Step();
    if (!pending) Complete(0, 1);
    imports_.clear();
    const uint32_t task = task_;
    Delete();
    const std::vector<std::string> expected =
        pending ? std::vector<std::string>{"close wait text 0", "cancel, block live"} : std::vector<std::string>{};
    EXPECT_EQ(imports_, expected);
    EXPECT_FALSE(IsLiveBlock(buffer_));
    EXPECT_FALSE(IsLiveBlock(task));
  }
}

TEST_F(RankEstimateTest, WithoutRoomForTheResultsNothingIsAsked) {
  Make();
  {
    xrt::testkit::FailingAllocator fail(1);
    Step();
  }
  EXPECT_TRUE(imports_.empty());
  EXPECT_EQ(State(), Addr(sym::RankEstimateTask_Finish));
  Step();
  EXPECT_TRUE(Finished());
  EXPECT_EQ(Peek<uint32_t>(in_top_), 0u);
}

}  // namespace
}  // namespace orvane::main_image
