// The data load task from its creation to its deletion under each outcome
// of the transfer, the key and the receiver, the loads that cannot start,
// and the deferred call task.

#include <gtest/gtest.h>

#include <optional>

#include "generated/default/frontend/leaderboard_flows.h"
#include "generated/default/tests/widget_classes_test.h"
#include "generated/default/widgets/data_load_task.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

// Only handed through: the tests check that this value reaches the transfer unchanged.
constexpr uint32_t kTransferArgument = 0xA5;
constexpr uint32_t kExpectedKey = 6;

// Runs the load task with test doubles for the transfer and the receiver. stored_key_,
// transfer_result_ and accepts_ steer the doubles and by default lead to an accepted load; they
// are read when a double runs, so a test must set them before that update. events_ keeps the order
// of the calls. The task's state_routine holds the step to run next: Begin, Start, the check,
// Apply, then Finish.
class DataLoadTaskTest : public WidgetClassesTest {
 protected:
  DataLoadTaskTest() {
    SeedTable(sym::DataLoadTask_vtable, {Addr(sym::DataLoadTask_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                         Addr(sym::TaskGroup_Draw), Addr(sym::Widget_RunState)});
    SeedTable(sym::DeferredCallTask_vtable,
              {Addr(sym::DeferredCallTask_DeletingDestructor), Addr(sym::TaskGroup_Update),
               Addr(sym::TaskGroup_Draw), Addr(sym::Widget_RunState)});
    PokeText(sym::DataLoadTask_FailureKey, "bad");
    PokeText(sym::DataLoadTask_FailureSection, "load");
    texts_[{"load", "bad"}] = "Not loaded";

    // The transfer: one update that fills the block's key and reports.
    transfer_table_ = Alloc(8);
    // Slot 0 frees the transfer and slot 1 is its update.
    Poke<uint32_t>(transfer_table_, FreeingDestructor());
    Poke<uint32_t>(transfer_table_ + 4, NewRoutine([this](PPCContext& ctx, uint8_t*) {
                     const uint32_t transfer = uint32_t(ctx.r3);
                     // r3 holds the object. The constructor double below has entered it in
                     // transfers_, and at() throws for a transfer that was not made there.
                     Poke<uint32_t>(transfers_.at(transfer).block + kEntryDataKeyOffset, stored_key_);
                     Poke<uint32_t>(transfers_.at(transfer).result, transfer_result_);
                     // One update completes the transfer, so the load can check the key on the
                     // parent's next update.
                     Poke<int32_t>(transfer + offsetof(Task, state), kTaskFinished);
                   }));
    // Replaces the transfer's constructor. The guest arguments arrive from r3 upwards: the object,
    // the block, the argument and the address for the result.
    RegisterRoutine(ThisImage(), sym::DataTransferTask_DataTransferTask, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t transfer = uint32_t(ctx.r3);
      Poke<uint32_t>(transfer, transfer_table_);
      // The format word is read at construction, ahead of the transfer's update, so a test can
      // tell that the load wrote it before making the transfer.
      transfers_[transfer] = {uint32_t(ctx.r4), uint32_t(ctx.r5), uint32_t(ctx.r6),
                              Peek<uint32_t>(uint32_t(ctx.r4) + kEntryDataFormatOffset)};
      events_.push_back("transfer");
    });

    // The receiver takes the play data through its slot 10.
    const uint32_t receiver_table = Alloc(11 * 4);
    Poke<uint32_t>(receiver_table + 4 * kReceiverSlotTakePlayData, NewRoutine([this](PPCContext& ctx, uint8_t*) {
                     events_.push_back("receive");
                     received_ = uint32_t(ctx.r4);
                     // r3 also carries the return value, where 0 rejects the play data and 1
                     // accepts it.
                     ctx.r3 = accepts_;
                   }));
    receiver_ = Alloc(4);
    Poke<uint32_t>(receiver_, receiver_table);
  }

  // The task lives on the guest heap because it is deleted when the load ends, and RunToEnd takes
  // the vanished block as the end. Linking it to the parent lets UpdateParent run it. A result_out
  // of 0 means that no outcome is stored.
  uint32_t NewLoad(uint32_t result_out) {
    const uint32_t task = HeapAlloc(sizeof(DataLoadTask));
    Call(sym::DataLoadTask_DataLoadTask, task, kTransferArgument, kExpectedKey, receiver_, result_out);
    LinkAtTail(gp<TaskList>(parent_), gp<Task>(task));
    return task;
  }
  // Updates the parent until the task has gone, pressing accept on any
  // message once it rests; the number of updates it took.
  int RunToEnd(uint32_t task) {
    // Gives up after 99 updates and returns 0, so a load that hangs fails the test instead of
    // blocking it.
    for (int updates = 1; updates < 100; ++updates) {
      UpdateParent();
      // This check comes before the child list is read, since that list is part of the task's own
      // memory.
      if (!IsLiveBlock(task)) return updates;
      for (const uint32_t queued : ListChildren(task + offsetof(TaskGroup, sequence))) {
        if (Peek<uint32_t>(queued) == text_table_ && State(queued) == Addr(sym::Widget_IdleStub)) {
          // Kind and text are copied while the message exists, as it is freed before the test can
          // look at them.
          message_ = queued;
          message_kind_ = Peek<uint32_t>(queued + offsetof(TextWidget, input_kind));
          message_text_ = ReadString(queued + offsetof(TextWidget, text));
          Press(kActivePad, 0x1);
        }
      }
    }
    ADD_FAILURE() << "the load never ended";
    return 0;
  }

  struct Transfer {
    uint32_t block;
    uint32_t argument;
    uint32_t result;
    uint32_t format;  // the block's format word when the transfer was made
  };
  // Keyed by the guest address of the transfer object.
  std::map<uint32_t, Transfer> transfers_;
  uint32_t transfer_table_ = 0;
  uint32_t receiver_ = 0;
  uint32_t received_ = 0;
  uint32_t message_ = 0;  // the message widget, gone once the load ends
  uint32_t message_kind_ = 0;
  std::string message_text_;
  uint32_t stored_key_ = kExpectedKey;
  uint32_t transfer_result_ = 1;
  uint32_t accepts_ = 1;
};

TEST_F(DataLoadTaskTest, ANewLoadStartsAtBeginWithoutABlock) {
  const uint32_t result = Alloc(4);
  const uint32_t task = NewLoad(result);
  EXPECT_EQ(Peek<uint32_t>(task), Addr(sym::DataLoadTask_vtable));
  EXPECT_EQ(Peek<uint32_t>(task + offsetof(DataLoadTask, state_routine)), Addr(sym::DataLoadTask_Begin));
  EXPECT_EQ(Peek<uint32_t>(task + offsetof(DataLoadTask, transfer_argument)), kTransferArgument);
  EXPECT_EQ(Peek<uint32_t>(task + offsetof(DataLoadTask, expected_key)), kExpectedKey);
  EXPECT_EQ(Peek<uint32_t>(task + offsetof(DataLoadTask, receiver)), receiver_);
  EXPECT_EQ(Peek<uint32_t>(task + offsetof(DataLoadTask, result_out)), result);
  // The constructor leaves the block at 0; Start allocates it.
  EXPECT_EQ(Peek<uint32_t>(task + offsetof(DataLoadTask, block)), 0u);
}

TEST_F(DataLoadTaskTest, TheOutcomeOfEachTransferKeyAndReceiver) {
  struct Case {
    std::string name;
    uint32_t transfer_result;
    uint32_t stored_key;
    uint32_t accepts;
    int32_t outcome;
    std::vector<std::string> events;
    bool message;
  };
  // A transfer result of 5 becomes the outcome as it is, and a wrong key gives 0, both without
  // calling the receiver. With the right key the receiver decides between 1 and 3, and only the
  // rejection builds a message.
  for (const Case& test : {
           Case{"a failed transfer", 5, kExpectedKey, 1, 5, {"transfer"}, false},
           Case{"another character's block", 1, kExpectedKey + 1, 1, 0, {"transfer"}, false},
           Case{"accepted", 1, kExpectedKey, 1, 1, {"transfer", "receive"}, false},
           Case{"rejected", 1, kExpectedKey, 0, 3, {"transfer", "receive", "build", "sound 1"}, true},
       }) {
    SCOPED_TRACE(test.name);
    events_.clear();
    transfers_.clear();
    message_ = 0;
    // RunToEnd presses accept and does not release it, so each case first clears the pad.
    Press(kActivePad, 0);
    transfer_result_ = test.transfer_result;
    stored_key_ = test.stored_key;
    accepts_ = test.accepts;
    const uint32_t result = Alloc(4);
    // 77 is not among the outcomes, so a result word the load failed to write would show.
    Poke<int32_t>(result, 77);
    const uint32_t task = NewLoad(result);

    UpdateParent();  // Begin
    EXPECT_TRUE(events_.empty());
    UpdateParent();  // Start, and the transfer's update
    // Must hold before the next line, which reads the first entry of the map.
    ASSERT_EQ(transfers_.size(), 1u);
    const Transfer transfer = transfers_.begin()->second;
    // Compared while the task is still alive, because RunToEnd leaves its memory freed.
    EXPECT_EQ(transfer.block, Peek<uint32_t>(task + offsetof(DataLoadTask, block)));
    EXPECT_EQ(transfer.argument, kTransferArgument);
    EXPECT_EQ(transfer.result, task + offsetof(DataLoadTask, transfer_result));
    EXPECT_EQ(transfer.format, kEntryDataFormat);

    const int updates = RunToEnd(task);
    // Counts the updates after the two above; the 0 returned for a load that hung fails here too.
    EXPECT_GE(updates, 2);
    EXPECT_EQ(Peek<int32_t>(result), test.outcome);
    EXPECT_EQ(events_, test.events);
    EXPECT_EQ(message_ != 0, test.message);
    // More than one event means that the receiver ran. It was given an address inside the block,
    // and the block is gone by the end of the load, so that address is good only while the load
    // lasts.
    if (test.events.size() > 1) {
      EXPECT_EQ(received_, transfer.block + kEntryDataPayloadOffset);
    }
    EXPECT_FALSE(IsLiveBlock(transfer.block));
    if (message_) {
      EXPECT_EQ(message_kind_, 2u);
      EXPECT_EQ(message_text_, "Not loaded");
      EXPECT_FALSE(IsLiveBlock(message_));
    }
  }
}

TEST_F(DataLoadTaskTest, WithoutAResultWordTheWholeLoadRuns) {
  // Rejection takes the load through the receiver and the message too, so each of these steps runs
  // with a result address of 0.
  accepts_ = 0;
  const uint32_t task = NewLoad(0);
  RunToEnd(task);
  EXPECT_EQ(events_, (std::vector<std::string>{"transfer", "receive", "build", "sound 1"}));
}

// Allocations of Start: the block, then the transfer.
TEST_F(DataLoadTaskTest, ALoadThatCannotStartReportsAFailureAndEnds) {
  for (const uint32_t failing : {1u, 2u}) {
    SCOPED_TRACE(failing);
    events_.clear();
    const uint32_t result = Alloc(4);
    Poke<int32_t>(result, 77);
    const uint32_t task = NewLoad(result);
    // Begin and Start are called directly so that the failing allocator covers Start alone. The
    // inner scope removes it again before RunToEnd, whose updates need working allocations.
    Call(sym::DataLoadTask_Begin, task);
    {
      xrt::testkit::FailingAllocator fail(failing);
      Call(sym::DataLoadTask_Start, task);
    }
    // No event means that the transfer's constructor did not run, and the empty sequence leaves
    // the task nothing to wait for.
    EXPECT_TRUE(events_.empty());
    EXPECT_TRUE(ListChildren(task + offsetof(TaskGroup, sequence)).empty());
    RunToEnd(task);
    EXPECT_EQ(Peek<int32_t>(result), 0);
  }
}

TEST_F(DataLoadTaskTest, ARejectionWithoutRoomForItsMessageStillReportsIt) {
  accepts_ = 0;
  const uint32_t result = Alloc(4);
  const uint32_t task = NewLoad(result);
  UpdateParent();  // Begin
  UpdateParent();  // Start and the transfer
  UpdateParent();  // Check
  // Apply is called by hand next, which fits only if three updates have brought the task to that
  // step.
  ASSERT_EQ(Peek<uint32_t>(task + offsetof(DataLoadTask, state_routine)), Addr(sym::DataLoadTask_Apply));
  {
    xrt::testkit::FailingAllocator fail(1, xrt::testkit::FailingAllocator::After::kFail);
    Call(sym::DataLoadTask_Apply, task);
  }
  // Apply stores the outcome and moves on to Finish even though no message could be queued, so the
  // result does not depend on the message.
  EXPECT_EQ(Peek<int32_t>(result), 3);
  EXPECT_TRUE(ListChildren(task + offsetof(TaskGroup, sequence)).empty());
  EXPECT_EQ(Peek<uint32_t>(task + offsetof(DataLoadTask, state_routine)), Addr(sym::DataLoadTask_Finish));
  {
    // Finish without room for its ending callback runs again next update.
    xrt::testkit::FailingAllocator fail(1);
    Call(sym::DataLoadTask_Finish, task);
  }
  // Finish queues its callback in the sequence, so an empty one shows that the allocation failed.
  // The task stays alive, and RunToEnd lets Finish run again with memory available.
  EXPECT_TRUE(ListChildren(task + offsetof(TaskGroup, sequence)).empty());
  RunToEnd(task);
}

TEST_F(DataLoadTaskTest, TheDeferredCallCallsItsTargetOnceAndRests) {
  // Twelve entries make slot 11 the last one.
  const uint32_t target_table = Alloc(12 * 4);
  const uint32_t target = Alloc(4);
  Poke<uint32_t>(target, target_table);
  Poke<uint32_t>(target_table + 4 * kDeferredSlotFirst, NewRoutine([this](PPCContext& ctx, uint8_t*) {
                   events_.push_back("slot 11 " + std::to_string(uint32_t(ctx.r4)));
                 }));
  Poke<uint32_t>(target_table + 4 * kDeferredSlotSecond, NewRoutine([this](PPCContext& ctx, uint8_t*) {
                   events_.push_back("slot 6 " + std::to_string(uint32_t(ctx.r4)) + " " +
                                     std::to_string(uint32_t(ctx.r5)));
                 }));
  const uint32_t task = HeapAlloc(sizeof(DeferredCallTask));
  Call(sym::TaskGroup_TaskGroup, task);
  // Set after the base constructor has run, in the order a derived class's constructor follows, so
  // that the derived table is the one left in place.
  Poke<uint32_t>(task, Addr(sym::DeferredCallTask_vtable));
  Poke<uint32_t>(task + offsetof(DeferredCallTask, target), target);
  Poke<uint32_t>(task + offsetof(DeferredCallTask, argument), 9);
  Poke<uint32_t>(task + offsetof(DeferredCallTask, state_routine), Addr(sym::DeferredCallTask_Run));
  Call(sym::DeferredCallTask_Run, task);
  // The first call carries the task's argument, 9, and the second two zeros; the list also fixes
  // their order.
  EXPECT_EQ(events_, (std::vector<std::string>{"slot 11 9", "slot 6 0 0"}));
  // The state now names an empty function, so running it again would call the target no further.
  EXPECT_EQ(Peek<uint32_t>(task + offsetof(DeferredCallTask, state_routine)), Addr(sym::EmptyGuestFunction));
  // The flag of 1 asks the destructor to free the memory as well, which the next line confirms.
  Call(sym::DeferredCallTask_DeletingDestructor, task, uint32_t{1});
  EXPECT_FALSE(IsLiveBlock(task));
}

}  // namespace
}  // namespace orvane::main_image
