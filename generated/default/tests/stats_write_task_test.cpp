/*
 * Drives a statistics write task state by state through an online session and checks its system
 * calls, the rows it writes and the outcome it reports. The fixture fakes the session imports: a
 * fake logs the call in imports_, leaves it pending and remembers its record in overlapped_. A
 * test completes the call by writing a result into that record and stepping the task again, so the
 * call has to come before the result. The outcome lands in the guest word at result_: 1 for done,
 * 2 for cancelled, 5 for failed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "generated/default/services/overlapped_task.h"
#include "generated/default/services/stats_write_task.h"
#include "generated/default/tests/console_hub_test.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kSession = 0x5E55;
constexpr uint32_t kSessionFailed = 0x80151802;
// Logged wait texts give the answer's address relative to the task, so the expected lists can
// compare with this offset wherever the block lies.
constexpr uint32_t kWaitAnswer = offsetof(StatsWriteTask, wait_result);

// The statistics write against a fake system whose session calls stay
// pending until the test completes them; users 1 and 3 are signed in to
// the online service, user 3 is the active one.
class StatsWriteTest : public ConsoleHubTest {
 protected:
  StatsWriteTest() {
    SeedTable(sym::StatsWriteTask_vtable, {Addr(sym::StatsWriteTask_DeletingDestructor)});
    SeedOverlappedTasks();
    signin_ = Alloc(sizeof(UserState));
    SetPart(offsetof(ConsoleServices, user_state), signin_);
    Poke<uint32_t>(signin_ + offsetof(UserState, active_user), 3);
    // The sign-in states are one word per user, so users 1 and 3 get theirs at +4 and +12. These
    // two end up joined to the session; users 0 and 2 are left out.
    for (const uint32_t user : {1u, 3u}) Poke<uint32_t>(signin_ + offsetof(UserState, sign_in) + 4 * user, 2);

    FakeImport("XUserSetContext", [this](PPCContext& ctx, uint8_t*) {
      imports_.push_back("context" + Words({ctx.r3, ctx.r4, ctx.r5}));
    });
    FakeImport("XUserGetXUID", [this](PPCContext& ctx, uint8_t*) {
      // The id gives the user away: user 1 becomes 0x101 and user 3 becomes 0x103.
      Poke<uint64_t>(uint32_t(ctx.r4), 0x100 + ctx.r3);
      ctx.r3 = 0;
    });
    Session("XSessionCreate", "create", [this](PPCContext& ctx) {
      // The handle is written while the creation is still pending, so a task cancelled at that
      // point already has a session to close. A refused creation writes no handle.
      if (fail_start_ != "create") Poke<uint32_t>(uint32_t(ctx.r10), kSession);
      return Words({ctx.r3, ctx.r4, ctx.r5, ctx.r6});
    }, 9);
    Session("XSessionJoinRemote", "join", [](PPCContext& ctx) { return Words({ctx.r3, ctx.r4}); }, 7);
    Session("XSessionStart", "start", [](PPCContext& ctx) { return Words({ctx.r3, ctx.r4}); }, 5);
    Session("XSessionWriteStats", "write", [](PPCContext& ctx) { return Words({ctx.r3, ctx.r4, ctx.r5}); }, 7);
    Session("XSessionEnd", "end", [](PPCContext& ctx) { return Words({ctx.r3}); }, 4);
    Session("XSessionLeaveRemote", "leave", [](PPCContext& ctx) { return Words({ctx.r3, ctx.r4}); }, 6);
    Session("XSessionDelete", "delete", [](PPCContext& ctx) { return Words({ctx.r3}); }, 4);
    FakeImport("CloseHandle", [this](PPCContext& ctx, uint8_t*) {
      imports_.push_back("close" + Words({ctx.r3}));
      ctx.r3 = 1;
    });
    result_ = Alloc(4);
    records_ = Alloc(5 * sizeof(ListItemRecord));
    views_ = Alloc(5 * 4);
    for (uint32_t i = 0; i < 5; ++i) {
      const uint32_t record = records_ + i * uint32_t(sizeof(ListItemRecord));
      Call(sym::ListItemRecord_ListItemRecord, record);
      GuestContext c = Guest();
      AssignText(c, gp<GuestString>(record + offsetof(ListItemRecord, gamer_tag)), NewLiteral("Player"));
      // The values differ per record so that a mix-up shows. Record 1 gets score 0x2'0000'0007,
      // which would lose its upper part in 32 bits, has_data 0x31 and code 0xC0DE0001.
      Poke<uint64_t>(record + offsetof(ListItemRecord, score), 0x1'0000'0000ull * (i + 1) + 7);
      Poke<uint32_t>(record + offsetof(ListItemRecord, has_data), 0x30 + i);
      for (uint32_t b = 0; b < 5; ++b) Poke<uint8_t>(record + offsetof(ListItemRecord, code_select) + b, 0xF0 + b);
      Poke<uint32_t>(record + offsetof(ListItemRecord, code), 0xC0DE0000 + i);
      Poke<uint32_t>(views_ + 4 * i, 500 + i);
    }
  }
  uint32_t NewLiteral(const char* text) {
    const uint32_t at = Alloc(32);
    std::memcpy(base() + at, text, std::strlen(text) + 1);
    return at;
  }
  // A session call: logged by its short name with the words `log` picks,
  // pending unless `fail_start_` names it; its record is the last argument.
  template <typename Log>
  void Session(const char* name, std::string what, Log log, int record_register) {
    FakeImport(name, [this, what, log, record_register](PPCContext& ctx, uint8_t*) {
      imports_.push_back(what + log(ctx));
      // The record's register follows from the number of arguments before it, counted from r3:
      // XSessionEnd has one, so r4; XSessionJoinRemote has four, so r7. Numbers other than 4 to 7
      // fall through to r9, which the creation uses.
      overlapped_ = uint32_t(record_register == 4 ? ctx.r4
                             : record_register == 5 ? ctx.r5
                             : record_register == 6 ? ctx.r6
                             : record_register == 7 ? ctx.r7
                                                    : ctx.r9);
      // A refused call returns 5 at once and leaves its record untouched, so there is nothing to
      // poll. An empty fail_start_ matches none of the names.
      if (what == fail_start_) {
        ctx.r3 = 5;
        return;
      }
      // Pending shows in two places: the return value, and the record's first word, which keeps it
      // until the test overwrites it.
      Poke<uint32_t>(overlapped_, kCallPending);
      ctx.r3 = kCallPending;
    });
  }
  void Make(uint32_t count = 2) {
    task_ = task_base_ = HeapAlloc(sizeof(StatsWriteTask));
    // The 0x77 goes in before the constructor runs, so a test can tell a word the task left alone
    // from one it set. The result word gets the same mark.
    Poke<uint32_t>(task_ + kWaitAnswer, 0x77);
    Poke<uint32_t>(result_, 0x77);
    Call(sym::StatsWriteTask_StatsWriteTask, task_, views_, count, records_, result_);
  }
  // The base has to be named here because this function hides its Step, which takes the task.
  void Step() { ConsoleHubTest::Step(task_); }
  uint32_t State() { return gp<StateMachineTask>(task_)->state_routine.get(); }
  uint32_t Word(size_t offset) { return Peek<uint32_t>(task_ + uint32_t(offset)); }
  // One session step: its call, the first poll (the wait text), the
  // completion with `result`, the poll that sees it.
  void RunStep(uint32_t result = 0) {
    Step();
    // A refused call does not lead to Poll, and then there is no pending record to complete.
    if (State() != Addr(sym::StatsWriteTask_Poll)) return;
    Step();
    Poke<uint32_t>(overlapped_, result);
    Step();
  }
  // Runs the task until it reports.
  void RunToReport(uint32_t failing_step = 0, uint32_t result = kSessionFailed) {
    Step();  // Begin
    // The steps are 1 create, 2 join, 3 start, 4 write, 5 end, 6 leave and 7 delete. A
    // failing_step of 0 matches none of them, so the session runs through.
    for (uint32_t step = 1; step <= 7 && State() != Addr(sym::StatsWriteTask_Fail); ++step) {
      RunStep(step == failing_step ? result : 0);
    }
    Step();  // CloseSession or Fail
    EXPECT_EQ(State(), Addr(sym::StatsWriteTask_Report));
    Step();
    EXPECT_TRUE(Finished(task_));
  }
  void Delete() { Call(sym::StatsWriteTask_DeletingDestructor, task_, uint32_t{1}); }

  uint32_t task_ = 0, signin_ = 0, result_ = 0, records_ = 0, views_ = 0, overlapped_ = 0;
  std::string fail_start_;
};

TEST_F(StatsWriteTest, ConstructionKeepsAtMostTwoEntries) {
  Make(5);
  EXPECT_EQ(Peek<uint32_t>(task_), Addr(sym::StatsWriteTask_vtable));
  EXPECT_EQ(State(), Addr(sym::StatsWriteTask_Begin));
  // Five entries were offered; the count is cut to 2 and the second view id, 501, is the last one
  // checked.
  EXPECT_EQ(Word(offsetof(StatsWriteTask, entry_count)), 2u);
  EXPECT_EQ(Word(offsetof(StatsWriteTask, write_views) + 4), 501u);
  EXPECT_EQ(Word(offsetof(StatsWriteTask, status)), 0u);
  EXPECT_EQ(Word(kWaitAnswer), 0x77u) << "the wait answer is left alone";
  const uint32_t second = task_ + offsetof(StatsWriteTask, entries) + uint32_t(sizeof(ListItemRecord));
  EXPECT_EQ(ReadString(second + offsetof(ListItemRecord, gamer_tag)), "Player");
  EXPECT_EQ(Peek<uint64_t>(second + offsetof(ListItemRecord, score)), 0x2'0000'0007ull);
  Delete();
}

// The whole session, each call behind its own wait text; the rows are
// written for the active user among the online ones.
TEST_F(StatsWriteTest, TheSessionRunsFromCreationToItsClose) {
  Make();
  imports_.clear();
  RunToReport();
  const std::string wait = "wait text" + Words({3, kWaitAnswer, 120, 1});
  const std::string close = "close wait text 0";
  // Seven calls, each with its wait text put up and closed again, then the handle's close. The
  // write carries 0x103, the id of the active user 3, and a view count of 2.
  EXPECT_EQ(imports_, (std::vector<std::string>{
                          "context" + Words({3, 0x800A, 1}), "create" + Words({4, 3, 8, 8}), wait, close,
                          "join" + Words({kSession, 2}), wait, close, "start" + Words({kSession, 0}), wait, close,
                          "write" + Words({kSession, 0x103, 2}), wait, close, "end" + Words({kSession}), wait, close,
                          "leave" + Words({kSession, 2}), wait, close, "delete" + Words({kSession}), wait, close,
                          "close" + Words({kSession})}));
  EXPECT_EQ(Peek<uint32_t>(result_), 1u);
  // Forgetting the handle after the close keeps the destructor from closing it a second time, as
  // the end of this test checks.
  EXPECT_EQ(Word(offsetof(StatsWriteTask, session_handle)), kNoSession);

  EXPECT_EQ(Word(offsetof(StatsWriteTask, joined_count)), 2u);
  // The ids are packed to the front in user order without gaps for users 0 and 2, and the third
  // place stays 0.
  EXPECT_EQ(Peek<uint64_t>(task_ + offsetof(StatsWriteTask, joined_xuids)), 0x101u);
  EXPECT_EQ(Peek<uint64_t>(task_ + offsetof(StatsWriteTask, joined_xuids) + 8), 0x103u);
  EXPECT_EQ(Peek<uint64_t>(task_ + offsetof(StatsWriteTask, joined_xuids) + 16), 0u);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Word(offsetof(StatsWriteTask, private_slots) + 4 * i), i < 2 ? 0u : 1u) << i;
  }
  // The active user's id, 0x103, stands at index 1 of the joined ids.
  EXPECT_EQ(Word(offsetof(StatsWriteTask, writer_index)), 1u);

  // The second view's properties.
  const uint32_t view = task_ + offsetof(StatsWriteTask, views) + uint32_t(sizeof(StatsWriteView));
  EXPECT_EQ(Peek<uint32_t>(view), 501u);
  EXPECT_EQ(Peek<uint32_t>(view + 4), 10u);
  const uint32_t properties = Peek<uint32_t>(view + 8);
  // A view has room for 16 properties although 10 are filled, so the second view's list starts at
  // property 16.
  EXPECT_EQ(properties, task_ + offsetof(StatsWriteTask, properties) + 16 * uint32_t(sizeof(StatsProperty)));
  struct Property {
    uint32_t id;
    uint8_t type;
    uint64_t value;
  } expected[] = {
      {0x20000001, 2, 0x2'0000'0007ull}, {0x10000009, 1, 0x31}, {0x20000002, 2, 0},
      {0x10000003, 1, 0xF0}, {0x10000004, 1, 0xF1}, {0x10000005, 1, 0xF2}, {0x10000006, 1, 0xF3},
      {0x10000007, 1, 0xF4}, {0x10000008, 1, 0xC0DE0001}, {0x10008011, 1, 0x31},
  };
  for (uint32_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    const uint32_t at = properties + i * uint32_t(sizeof(StatsProperty));
    EXPECT_EQ(Peek<uint32_t>(at), expected[i].id);
    EXPECT_EQ(Peek<uint8_t>(at + 8), expected[i].type);
    // The type decides the width. In big-endian guest memory a 32-bit value fills the first four
    // bytes at +16, so reading 64 bits there would move it into the upper half.
    const uint64_t value = expected[i].type == 2 ? Peek<uint64_t>(at + 16) : Peek<uint32_t>(at + 16);
    EXPECT_EQ(value, expected[i].value);
  }
  imports_.clear();
  Delete();
  EXPECT_TRUE(imports_.empty()) << "nothing left to cancel or close";
}

// An empty list still goes through the whole session and reports 1; the write is made with a view
// count of 0.
TEST_F(StatsWriteTest, NoEntriesWriteNoViews) {
  Make(0);
  imports_.clear();
  RunToReport();
  EXPECT_EQ(Peek<uint32_t>(result_), 1u);
  EXPECT_NE(std::find(imports_.begin(), imports_.end(), "write" + Words({kSession, 0x103, 0})), imports_.end());
  Delete();
}

// A step that fails ends the task with 5, unless leaving the session had
// begun; the session a failure leaves open is closed when the task goes.
TEST_F(StatsWriteTest, AFailedStepReportsItsOutcome) {
  struct Case {
    const char* what;
    std::string fail_start;
    uint32_t failing_step;
    uint32_t outcome;
  } cases[] = {
      {"creation does not start", "create", 0, 5},
      {"joining fails", "", 2, 5},
      {"ending fails", "", 5, 5},
      {"leaving fails", "", 6, 1},
      {"deleting does not start", "delete", 0, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    fail_start_ = test.fail_start;
    Make();
    RunToReport(test.failing_step);
    EXPECT_EQ(Peek<uint32_t>(result_), test.outcome);
    imports_.clear();
    Delete();
    // A refused creation never handed out a handle, so deleting the task closes nothing. In the
    // other cases the handle is still open after the report and goes with the task.
    const bool created = test.fail_start != "create";
    EXPECT_EQ(imports_, created ? std::vector<std::string>{"close" + Words({kSession})} : std::vector<std::string>{});
  }
}

// The player's cancel and a lost online service stop the pending call,
// show the cancel text and report 2; the first poll of a step only shows
// the wait text.
TEST_F(StatsWriteTest, ACancelStopsTheCallAndReportsTwo) {
  for (const bool lost : {false, true}) {
    SCOPED_TRACE(lost ? "online service lost" : "player cancelled");
    const uint32_t status = Alloc(sizeof(SystemStatus));
    Poke<uint32_t>(status + offsetof(SystemStatus, reachable), 1);
    SetPart(offsetof(ConsoleServices, status), status);
    Make();
    Step();
    Step();
    if (lost) {
      Poke<uint32_t>(status + offsetof(SystemStatus, reachable), 0);
    } else {
      // The cancel is already there when the first poll runs, and that poll still has to put up
      // the wait text and nothing else.
      Poke<uint32_t>(task_ + kWaitAnswer, kWaitCancelled);
    }
    imports_.clear();
    Step();
    EXPECT_EQ(imports_, (std::vector<std::string>{"wait text" + Words({3, kWaitAnswer, 120, 1})}))
        << "no cancel on the first poll";
    watched_ = task_;
    // In the lost case the answer is set to 0, which leaves the unreachable service as the sole
    // reason for the cancel.
    Poke<uint32_t>(task_ + kWaitAnswer, lost ? 0 : kWaitCancelled);
    imports_.clear();
    Step();
    EXPECT_EQ(imports_, (std::vector<std::string>{"cancel, block live", "close wait text 0"}));
    EXPECT_EQ(Word(offsetof(StatsWriteTask, status)), 2u);
    EXPECT_EQ(State(), Addr(sym::StatsWriteTask_ShowCancelled));
    imports_.clear();
    Step();
    // This text has no answer address. Since addresses are logged relative to the task, null
    // appears as 0 minus the task's base.
    EXPECT_EQ(imports_, (std::vector<std::string>{"wait text" + Words({2, uint64_t(0) - task_base_, 0, 0})}));
    Step();
    EXPECT_EQ(Peek<uint32_t>(result_), 2u);
    imports_.clear();
    Delete();
    EXPECT_EQ(imports_, (std::vector<std::string>{"close" + Words({kSession})}));
    SetPart(offsetof(ConsoleServices, status), 0);
  }
}

// Deleted while a call runs: the call is cancelled while the task still
// lives, then the wait text closes and the session is let go.
TEST_F(StatsWriteTest, DeletionWhilePendingCancelsFirst) {
  Make();
  // Three steps run Begin, the creation call and the first poll, so the call is pending, the wait
  // text is up and the handle is already known.
  Step();
  Step();
  Step();
  watched_ = task_;
  imports_.clear();
  Delete();
  EXPECT_EQ(imports_, (std::vector<std::string>{"cancel, block live", "close wait text 0", "close" + Words({kSession})}));
  EXPECT_FALSE(IsLiveBlock(task_));
}

}  // namespace
}  // namespace orvane::main_image
