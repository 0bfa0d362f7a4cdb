/*
 * Steps two small state machine tasks by hand, one that refreshes the player's gamer tag in the
 * local records and one that asks before an entry is overwritten. Each task stores the address of
 * its next routine, and Run calls it once, so a test can check the state between steps. The
 * system's user calls and the save task are replaced by fakes that log their arguments. Where the
 * tasks would wait for an answer or a save, the test pokes the answer word itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/tests/ranking_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::string_literals;

constexpr uint64_t kOwnXuid = 0x0009000012345678;

class RankingTasksTest : public RankingTest {
 protected:
  RankingTasksTest() {
    SeedPageDoubles();
    const uint32_t hub = Peek<uint32_t>(Addr(sym::ServiceHubPointer));
    const uint32_t services = Peek<uint32_t>(hub + offsetof(ServiceHub, console));
    const uint32_t users = Alloc(sizeof(UserState));
    Poke<uint32_t>(services + offsetof(ConsoleServices, user_state), users);
    // User 2 is made active so that the logged calls show the index was read from here and not
    // left at 0.
    Poke<uint32_t>(users + offsetof(UserState, active_user), 2);
    PokeText(sym::NameFillTask_NameStart, "?");
    PokeText(sym::PromptTask_QuestionKey, "overwrite");
    PokeText(sym::PromptTask_QuestionSection, "rank");
    texts_["rank/overwrite"] = "Overwrite this entry?";
    FakeImport("XamUserGetXUID", [this](PPCContext& ctx, uint8_t*) {
      calls_.push_back("xuid " + std::to_string(uint32_t(ctx.r3)));
      // The id is written only on success, so a task that ignored the status would work with
      // whatever its buffer held.
      if (xuid_status_ == 0) Poke<uint64_t>(uint32_t(ctx.r4), xuid_);
      ctx.r3 = xuid_status_;
    });
    FakeImport("XamUserGetName", [this](PPCContext& ctx, uint8_t*) {
      calls_.push_back("name " + std::to_string(uint32_t(ctx.r3)) + " " + std::to_string(uint32_t(ctx.r5)));
      if (name_status_ == 0) std::memcpy(base() + uint32_t(ctx.r4), "NewTag\0\0\0\0\0\0\0\0\0\0", 16);
      ctx.r3 = name_status_;
    });
    // The fake builds just a task group, enough for the task to be queued as a child, and logs
    // what is saved and where the result goes.
    RegisterRoutine(ThisImage(), sym::RankingSaveTask_RankingSaveTask, [this](PPCContext& ctx, uint8_t*) {
      GuestContext c = Guest();
      ConstructTaskGroup(c, gp<TaskGroup>(uint32_t(ctx.r3)));
      events_.push_back("save " + std::to_string(int32_t(ctx.r4)) + " into " + std::to_string(uint32_t(ctx.r5)));
    });
  }

  uint32_t Records() {
    const uint32_t records = Alloc(kLocalRankingSlots * sizeof(LocalRankingRecord));
    // A kind of -1 at offset 8 marks a slot as empty; 104 is the size of one record.
    for (uint32_t i = 0; i < kLocalRankingSlots; ++i) Poke<int32_t>(records + i * 104 + 8, -1);
    return records;
  }
  void Entry(uint32_t records, uint32_t slot, int32_t kind, uint64_t xuid, const char* tag) {
    const uint32_t record = records + slot * 104;
    Poke<int32_t>(record + 8, kind);
    Poke<uint64_t>(record + 32, xuid);
    // The tag's 16 bytes are filled with x before the name goes in, so a copy that stopped after
    // the new name would leave x bytes behind.
    std::memset(base() + record + 12, 'x', 16);
    std::memcpy(base() + record + 12, tag, std::strlen(tag) + 1);
  }
  std::string Tag(uint32_t records, uint32_t slot) {
    return std::string(reinterpret_cast<const char*>(base() + records + slot * 104 + 12), 16);
  }
  void Run(uint32_t task) { Call(Peek<uint32_t>(task + offsetof(StateMachineTask, state_routine)), task); }
  // This overload hides the base class's Call templates, so the using declaration after it is
  // needed to bring them back.
  void Call(uint32_t routine, uint32_t task) {
    GuestContext c = Guest();
    c.Call(routine, task);
  }
  using RankingTest::Call;
  uint32_t State(uint32_t task) { return Peek<uint32_t>(task + offsetof(StateMachineTask, state_routine)); }
  std::vector<uint32_t> Queued(uint32_t task) { return ListChildren(task + offsetof(TaskGroup, sequence)); }

  std::vector<std::string> calls_;
  uint32_t xuid_status_ = 0;
  uint32_t name_status_ = 0;
  uint64_t xuid_ = kOwnXuid;
};

// ---- The own names --------------------------------------------------------

TEST_F(RankingTasksTest, ThePlayersOwnEntriesTakeTheCurrentGamerTag) {
  struct Case {
    const char* name;
    uint32_t xuid_status, name_status;
    uint64_t xuid;
    bool filled;
  };
  // Names are filled only when both calls succeed and the id is not 0; each of the other cases
  // breaks one of these conditions.
  const std::vector<Case> cases = {
      {"the player's id and name", 0, 0, kOwnXuid, true},
      {"no id", 0x80070525, 0, kOwnXuid, false},
      {"no name", 0, 0x80070525, kOwnXuid, false},
      {"an id of 0", 0, 0, 0, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    xuid_status_ = test.xuid_status;
    name_status_ = test.name_status;
    xuid_ = test.xuid;
    calls_.clear();
    const uint32_t records = Records();
    Entry(records, 3, 2, kOwnXuid, "OldTag");
    Entry(records, 50, 0, kOwnXuid, "Older");
    Entry(records, 4, 2, 0x777, "Rival");
    // In the last case the player's id is 0 too and equals this entry's, and still the entry must
    // keep its name.
    Entry(records, 5, 2, 0, "NoId");
    Entry(records, 6, -1, kOwnXuid, "Gone");
    const uint32_t task = HeapAlloc(sizeof(NameFillTask));
    EXPECT_EQ(Call<uint32_t>(sym::NameFillTask_NameFillTask, task, records), task);
    EXPECT_EQ(State(task), Addr(sym::NameFillTask_Collect));
    Run(task);
    // Both calls are expected in each case, so the name is asked for even after the id has failed.
    EXPECT_THAT(calls_, ElementsAre("xuid 2", "name 2 16"));
    const std::string fresh("NewTag\0\0\0\0\0\0\0\0\0\0", 16);
    EXPECT_EQ(Tag(records, 3) == fresh, test.filled) << "all 16 bytes";
    EXPECT_EQ(Tag(records, 50) == fresh, test.filled);
    EXPECT_EQ(Tag(records, 4).substr(0, 6), "Rival\0"s.substr(0, 6));
    EXPECT_EQ(Tag(records, 5).substr(0, 5), "NoId\0"s.substr(0, 5)) << "entries of id 0 never take a name";
    EXPECT_EQ(Tag(records, 6).substr(0, 5), "Gone\0"s.substr(0, 5)) << "empty slots are left alone";
    EXPECT_EQ(State(task), Addr(sym::NameFillTask_Finish));
  }
}

TEST_F(RankingTasksTest, TheTasksEndByQueueingTheirDeletion) {
  const uint32_t task = HeapAlloc(sizeof(NameFillTask));
  Call(sym::NameFillTask_NameFillTask, task, Records());
  Call(sym::NameFillTask_Finish, task);
  // The task does not delete itself while its routine runs; it queues a callback that does so
  // afterwards.
  const std::vector<uint32_t> queued = Queued(task);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(Peek<uint32_t>(queued[0] + 20), task);
  EXPECT_EQ(Peek<uint32_t>(queued[0] + 24), Addr(sym::SetTaskStateDelete));
}

// ---- The overwrite prompt -------------------------------------------------

TEST_F(RankingTasksTest, ThePromptSavesOnlyAfterAYes) {
  struct Case {
    const char* name;
    int32_t answer;
    bool has_result;
    int32_t reported;
    bool saved;
  };
  const std::vector<Case> cases = {
      {"yes", 1, true, 3, true},
      {"no", 0, true, kPromptPending, false},
      {"cancelled", -1, true, kPromptPending, false},
      {"yes without a result word", 1, false, 55, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const uint32_t result = Alloc(4);
    // The marker 55 shows whether the word was touched: without a result address it must survive
    // the whole run.
    Poke<int32_t>(result, 55);
    const uint32_t task = HeapAlloc(sizeof(PromptTask));
    Call(sym::PromptTask_PromptTask, task, 17, test.has_result ? result : 0u);
    EXPECT_EQ(Peek<int32_t>(result), test.has_result ? kPromptPending : 55);
    EXPECT_EQ(State(task), Addr(sym::PromptTask_Ask));
    events_.clear();

    Run(task);
    // The question and the later save are both given the address task + 84, so one word holds
    // first the answer and then the save's result.
    EXPECT_THAT(events_, ElementsAre("message 'Overwrite this entry?' 4 " + std::to_string(task + 84)));
    EXPECT_EQ(State(task), Addr(sym::PromptTask_CheckAnswer));
    Poke<int32_t>(task + offsetof(PromptTask, answer), test.answer);
    Run(task);
    if (test.saved) {
      EXPECT_EQ(State(task), Addr(sym::PromptTask_Save));
      Run(task);
      EXPECT_EQ(events_.back(), "save 17 into " + std::to_string(task + 84));
      // This replaces the answer 1 before the next step; the reported 3 therefore comes from the
      // save and not from the yes.
      Poke<int32_t>(task + offsetof(PromptTask, answer), 3);  // the save's result
      Run(task);
    }
    EXPECT_EQ(State(task), Addr(sym::PromptTask_Finish));
    EXPECT_EQ(Peek<int32_t>(result), test.reported);
  }
}

TEST_F(RankingTasksTest, WithoutRoomForTheQuestionOrTheSaveNothingIsReported) {
  for (const bool at_question : {true, false}) {
    SCOPED_TRACE(at_question ? "the question" : "the save");
    const uint32_t result = Alloc(4);
    const uint32_t task = HeapAlloc(sizeof(PromptTask));
    Call(sym::PromptTask_PromptTask, task, 17, result);
    // Two steps with a yes in between bring the task to its save state, so the failure hits the
    // save instead of the question.
    if (!at_question) {
      Run(task);
      Poke<int32_t>(task + offsetof(PromptTask, answer), 1);
      Run(task);
    }
    events_.clear();
    // The queue may already hold children from earlier steps, so its size is compared with this
    // one and not with 0.
    const size_t queued = Queued(task).size();
    {
      xrt::testkit::FailingAllocator fail(1, xrt::testkit::FailingAllocator::After::kFail);
      Run(task);
    }
    EXPECT_THAT(events_, IsEmpty());
    EXPECT_EQ(Queued(task).size(), queued);
    // A failed allocation leads straight to the finish, and the result word keeps the pending
    // value the constructor wrote.
    EXPECT_EQ(State(task), Addr(sym::PromptTask_Finish));
    EXPECT_EQ(Peek<int32_t>(result), kPromptPending);
  }
}

}  // namespace
}  // namespace orvane::main_image
