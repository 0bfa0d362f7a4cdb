// The watcher that gives an online screen's request up when the network
// can no longer be used. The screen is the play result task: its request
// word is the task's online word, well past its state routine.

#include <gtest/gtest.h>

#include <string>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/frontend/online_screens.h"
#include "generated/default/frontend/play_result_task.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {
namespace {

// One row of the step test. The error_state field is compared only when aborted is true, so the
// other rows carry a filler there.
struct WatchCase {
  std::string name;
  uint32_t request;
  uint32_t unsupported;  // what the system version test answers
  uint32_t network_status;
  uint32_t active_user;
  uint32_t sign_in;      // of user 2
  uint8_t seen_online;
  // Expected:
  bool tested;
  bool aborted;
  CodeSymbol error_state;
  uint8_t seen_after;
};

class OnlineRequestWatcherTest : public MainImageTest, public ::testing::WithParamInterface<WatchCase> {
 protected:
  OnlineRequestWatcherTest() {
    SeedTaskModel();
    services_ = SeedConsoleServices();
    users_ = Alloc(sizeof(UserState));
    Poke<uint32_t>(services_ + offsetof(ConsoleServices, user_state), users_);
    status_ = Alloc(sizeof(SystemStatus));
    Poke<uint32_t>(services_ + offsetof(ConsoleServices, status), status_);
    // The stub checks that the watcher hands over the status object, counts its calls in tests_,
    // and reads unsupported_ only when called, so a test can still set the answer after the
    // fixture is built.
    RegisterRoutine(ThisImage(), sym::SystemVersion_IsSupported, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), status_);
      ++tests_;
      ctx.r3 = unsupported_;
    });

    screen_ = Alloc(sizeof(PlayResultTask));
    GuestContext c = Guest();
    ConstructTaskGroup(c, gp<TaskGroup>(screen_));
    // A recognisable value goes into the state routine, so a step that leaves the screen alone can
    // be told from one that moves it to an error state.
    Poke<uint32_t>(screen_ + offsetof(StateMachineTask, state_routine), kWaitState);
    // The queued task is a heap block whose one-entry table holds a freeing destructor. An abort
    // that destroys it therefore shows up as a dead block.
    queued_ = HeapAlloc(sizeof(Task));
    const uint32_t table = Alloc(4);
    Poke<uint32_t>(table, FreeingDestructor());
    Poke<uint32_t>(queued_, table);
    LinkAtTail(SequenceOf(gp<TaskGroup>(screen_)), gp<Task>(queued_));

    watcher_ = Alloc(sizeof(OnlineWatchTask));
    Poke<uint32_t>(watcher_ + offsetof(OnlineWatchTask, owner), screen_);
  }

  static constexpr uint32_t kWaitState = 0x82000100;
  uint32_t services_ = 0;
  uint32_t status_ = 0;
  uint32_t users_ = 0;
  uint32_t screen_ = 0;
  uint32_t queued_ = 0;
  uint32_t watcher_ = 0;
  uint32_t unsupported_ = 0;
  int tests_ = 0;
};

TEST_P(OnlineRequestWatcherTest, Step) {
  const WatchCase& row = GetParam();
  Poke<uint32_t>(screen_ + offsetof(PlayResultTask, online_active), row.request);
  unsupported_ = row.unsupported;
  // The network status is the word at the storage_device offset.
  Poke<uint32_t>(services_ + offsetof(ConsoleServices, storage_device), row.network_status);
  Poke<uint32_t>(users_ + offsetof(UserState, active_user), row.active_user);
  // Sign-in words are four bytes each, so user 2's word lies 8 bytes in.
  Poke<uint32_t>(users_ + offsetof(UserState, sign_in) + 8, row.sign_in);
  Poke<uint8_t>(watcher_ + offsetof(OnlineWatchTask, seen_online), row.seen_online);

  Call(sym::OnlineRequestWatcher_Step, watcher_);

  EXPECT_EQ(tests_, row.tested ? 1 : 0);
  EXPECT_EQ(Peek<uint8_t>(watcher_ + offsetof(OnlineWatchTask, seen_online)), row.seen_after);
  const uint32_t sequence = screen_ + offsetof(TaskGroup, sequence);
  // An abort clears the request word, frees the queued task and leaves an empty list, which means
  // a null head and a tail link that points back at the list's own head word.
  if (row.aborted) {
    EXPECT_EQ(Peek<uint32_t>(screen_ + offsetof(PlayResultTask, online_active)), 0u);
    EXPECT_FALSE(IsLiveBlock(queued_));
    EXPECT_EQ(Peek<uint32_t>(sequence + offsetof(TaskList, head)), 0u);
    EXPECT_EQ(Peek<uint32_t>(sequence + offsetof(TaskList, tail_link)), sequence + offsetof(TaskList, head));
    EXPECT_EQ(Peek<uint32_t>(screen_ + offsetof(StateMachineTask, state_routine)), Addr(row.error_state));
  } else {
    EXPECT_EQ(Peek<uint32_t>(screen_ + offsetof(PlayResultTask, online_active)), row.request);
    EXPECT_TRUE(IsLiveBlock(queued_));
    EXPECT_EQ(Peek<uint32_t>(sequence + offsetof(TaskList, head)), queued_);
    EXPECT_EQ(Peek<uint32_t>(screen_ + offsetof(StateMachineTask, state_routine)), kWaitState);
  }
}

// Filler for rows that expect no abort; the test never compares it there.
const CodeSymbol kNoError = sym::OnlineScreen_FirstErrorState;

// The seen_online byte picks the error state: 1 gives the second, 0 the first. It turns from 0 to
// 1 only in the row where the active user is 2 and that user's sign-in word is 2; with sign-in 1,
// or active user 4, it stays 0. With no request, even the version test is not called.
INSTANTIATE_TEST_SUITE_P(
    Cases, OnlineRequestWatcherTest,
    ::testing::Values(
        WatchCase{"NoRequestReadsNoStatus", 0, 1, 0, 0, 2, 0, false, false, kNoError, 0},
        WatchCase{"StatusWordZeroRightAfterConstruction", 1, 0, 0, 0, 2, 1, true, true,
                  sym::OnlineScreen_SecondErrorState, 1},
        WatchCase{"UnsupportedBeforeAnyOnlineUser", 1, 1, 7, 2, 2, 0, true, true, sym::OnlineScreen_FirstErrorState,
                  0},
        WatchCase{"UsableWithoutUser", 1, 0, 7, 4, 2, 0, true, false, kNoError, 0},
        WatchCase{"UsableWithUserOnline", 1, 0, 7, 2, 2, 0, true, false, kNoError, 1},
        WatchCase{"UsableWithUserOffline", 1, 0, 7, 2, 1, 0, true, false, kNoError, 0}),
    [](const auto& info) { return info.param.name; });

// This test takes no parameter, so it must not call GetParam. With a null owner the step has to
// stop before it reads the request word at an offset from that owner.
TEST_F(OnlineRequestWatcherTest, WithoutScreenDoesNothing) {
  Poke<uint32_t>(watcher_ + offsetof(OnlineWatchTask, owner), 0);
  Call(sym::OnlineRequestWatcher_Step, watcher_);
  EXPECT_EQ(tests_, 0);
}

}  // namespace
}  // namespace orvane::main_image
