/*
 * Drives the console services hub, its status part and the probe's thread routine against fake
 * system imports. The fakes append their calls to one log, imports_, so tests compare the order of
 * calls as well as their arguments. No real thread runs: CreateThread just hands back a number,
 * and ProbeTest calls the thread routine directly on the test's thread. That routine loops until
 * the stop flag is raised, so a fake pause or a fake wait has to raise it for a test to end.
 */
#include <gtest/gtest.h>

#include <functional>

#include "generated/default/engine/task_group.h"
#include "generated/default/services/console_parts.h"
#include "generated/default/tests/console_hub_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

// Stand-alone handle numbers that the fakes return. They show up in the log in decimal, so 0x7700
// reads as 30464.
constexpr uint32_t kThread = 0x7700;
constexpr uint32_t kEvent = 0x7800;
constexpr uint32_t kQos = 0x9000;  // where the fake look-up puts its record
// The result a Win32 wait gives when its time runs out.
constexpr uint32_t kTimedOut = 0x102;

class NotifyHubTest : public ConsoleHubTest {
 protected:
  NotifyHubTest() {
    // Entry 0 of each table is the class's deleting destructor, so a deletion made through an
    // object's table reaches the real routine.
    SeedTable(sym::SystemStatus_vtable, {Addr(sym::SystemStatus_DeletingDestructor)});
    SeedTable(sym::SigninState_vtable, {Addr(sym::SigninState_DeletingDestructor)});
    SeedTable(sym::PadInput_vtable, {Addr(sym::PadInput_DeletingDestructor)});
    SeedTable(sym::DeviceSelect_vtable, {Addr(sym::DeviceSelect_DeletingDestructor)});
    SeedTable(sym::NotifyListener_vtable, {Addr(sym::NotifyListener_DeletingDestructor)});
    // Both words are written even when the result is an error, so a caller that ignored the result
    // would still find values there.
    FakeImport("XMPGetPlaybackController", [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), 2u);
      Poke<uint32_t>(uint32_t(ctx.r4), player_words_[0]);
      Poke<uint32_t>(uint32_t(ctx.r5), player_words_[1]);
      ctx.r3 = player_result_;
    });
    FakeImport("XNetGetEthernetLinkStatus", [this](PPCContext& ctx, uint8_t*) { ctx.r3 = link_; });
    // Logs all six arguments but starts nothing; the thread routine does not run unless a test
    // calls it.
    FakeImport("CreateThread", [this](PPCContext& ctx, uint8_t*) {
      imports_.push_back("thread" + Words({ctx.r3, ctx.r4, ctx.r5, ctx.r6, ctx.r7, ctx.r8}));
      ctx.r3 = kThread;
    });
    // Logs the stop flag as it stands at the moment of the wait. A 1 after the handle proves the
    // flag was raised before the wait began; the other order would wait on a probe that was never
    // told to end.
    FakeImport("WaitForSingleObject", [this](PPCContext& ctx, uint8_t*) {
      imports_.push_back("wait" + Words({ctx.r3, Peek<uint8_t>(Addr(sym::ProbeStopFlag))}));
      ctx.r3 = 0;
    });
    FakeImport("CloseHandle", [this](PPCContext& ctx, uint8_t*) { imports_.push_back("close" + Words({ctx.r3})); });
  }

  uint32_t NewStatus() {
    const uint32_t status = Alloc(sizeof(SystemStatus));
    Call(sym::SystemStatus_SystemStatus, status);
    return status;
  }
  uint32_t Field(uint32_t status, size_t offset) { return Peek<uint32_t>(status + uint32_t(offset)); }
  // Follows the next links from the head until 0, so the result has the list's own order and an
  // empty list gives an empty vector.
  static std::vector<uint32_t> Children(const TaskList& list) {
    std::vector<uint32_t> children;
    for (uint32_t t = list.head.address(); t != 0; t = gp<Task>(t)->next.address()) children.push_back(t);
    return children;
  }

  uint32_t player_words_[2] = {0, 0};
  uint32_t player_result_ = 0;
  uint32_t link_ = 1;
};

TEST_F(NotifyHubTest, TheHubMakesItsPartsInOrderOnTheSystemListener) {
  // Set before the hub is constructed, because the constructor already reads the sign-in states;
  // user 1 then shows up as state 2.
  users_[1] = {2, "Ada"};
  Call(sym::NotifyListener_NotifyListener, hub_);
  const gp<ConsoleServices> hub(hub_);
  EXPECT_EQ(hub->group.task.vtable.get(), Addr(sym::NotifyListener_vtable));
  EXPECT_EQ(Children(hub->group.parallel),
            (std::vector<uint32_t>{hub->status.address(), hub->user_state.address(), hub->input_mapping.address(),
                                   hub->storage_device.address()}));
  EXPECT_EQ(hub->status->system_listener.get(), kSystemListener);
  EXPECT_EQ(hub->user_state->listener.get(), kSystemListener);
  EXPECT_EQ(hub->input_mapping->listener.get(), kSystemListener);
  EXPECT_EQ(hub->storage_device->listener.get(), kSystemListener);
  EXPECT_EQ(hub->user_state->sign_in[1].get(), 2u) << "the sign-in states are read at once";
  EXPECT_EQ(hub->group.sequence.task.list_flag, 1);
  EXPECT_EQ(hub->group.parallel.task.list_flag, 1);
}

// A part without room is 0 and left out of the list; the others still come.
TEST_F(NotifyHubTest, APartThatCannotBeMadeIsLeftOut) {
  const size_t parts[] = {offsetof(ConsoleServices, status), offsetof(ConsoleServices, user_state),
                          offsetof(ConsoleServices, input_mapping), offsetof(ConsoleServices, storage_device)};
  // failing is the number of the allocation that fails. The parts are allocated one by one in the
  // order of the array above, so with failing = 2 the status part is made, user_state stays 0, and
  // the list holds the other three.
  for (uint32_t failing = 1; failing <= 4; ++failing) {
    SCOPED_TRACE(failing);
    // Clears what the previous pass left, so that a part pointer can be nonzero only if this pass
    // made it.
    std::memset(base() + hub_, 0, sizeof(ConsoleServices));
    {
      // The braces end the failing allocator right after the constructor, before the checks run.
      xrt::testkit::FailingAllocator fail(failing);
      Call(sym::NotifyListener_NotifyListener, hub_);
    }
    const gp<ConsoleServices> hub(hub_);
    std::vector<uint32_t> made;
    for (uint32_t i = 0; i < 4; ++i) {
      const uint32_t part = Peek<uint32_t>(hub_ + uint32_t(parts[i]));
      EXPECT_EQ(part == 0, i + 1 == failing) << i;
      if (part) made.push_back(part);
    }
    EXPECT_EQ(Children(hub->group.parallel), made);
    // With failing = 2 there is no user_state to read from, so the listener is taken from the
    // input mapping instead. The listener originates in the status part, which is why failing = 1
    // leaves the others with 0.
    const uint32_t listener =
        hub->user_state.address() ? hub->user_state->listener.get() : hub->input_mapping->listener.get();
    EXPECT_EQ(listener, failing == 1 ? 0u : kSystemListener) << "without a status part there is no listener";
  }
}

// The probe thread is stopped and waited for before its handles close and
// before the other parts go.
TEST_F(NotifyHubTest, DeletingTheHubStopsTheProbeFirstAndFreesEveryPart) {
  // The hub comes from the heap here because the deletion below, called with 1, frees the hub's
  // block as well as destroying its contents.
  const uint32_t hub = HeapAlloc(sizeof(ConsoleServices));
  Call(sym::NotifyListener_NotifyListener, hub);
  const gp<ConsoleServices> view(hub);
  // The addresses are copied now; once the hub is deleted, view points into a freed block and
  // can't be asked for them.
  const uint32_t parts[] = {view->status.address(), view->user_state.address(), view->input_mapping.address(),
                            view->storage_device.address()};
  // Drops the entries made during construction, such as the thread's creation, so the log starts
  // with the deletion.
  imports_.clear();
  Call(sym::NotifyListener_DeletingDestructor, hub, uint32_t{1});
  EXPECT_EQ(imports_, (std::vector<std::string>{"wait 30464 1", "close 30464", "close 4097", "close 4098",
                                                "close 4128"}));
  for (const uint32_t part : parts) EXPECT_FALSE(IsLiveBlock(part));
  EXPECT_FALSE(IsLiveBlock(hub));
}

TEST_F(NotifyHubTest, TheStatusPartListensAsksTheMusicPlayerAndStartsTheProbe) {
  // The player result and two words go in with the link status; control and link_state are
  // expected out. Control is 1 only for result 0 with both words 0: {1, 0} and {0, 2} give 0, and
  // so does result 87 with both words 0. Link values 1 and 3 give link_state 1, while 2 and 0 give
  // 0, so the lowest bit decides.
  struct Case {
    uint32_t result;
    uint32_t words[2];
    uint32_t link;
    uint32_t control;
    uint32_t link_state;
  } cases[] = {
      {0, {0, 0}, 1, 1, 1}, {0, {1, 0}, 3, 0, 1}, {0, {0, 2}, 2, 0, 0}, {87, {0, 0}, 0, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.words[0] + test.words[1] + test.result);
    player_result_ = test.result;
    player_words_[0] = test.words[0];
    player_words_[1] = test.words[1];
    link_ = test.link;
    // Raised on purpose: the constructor has to lower it, as a probe that found it still raised
    // from an earlier run would end at once.
    Poke<uint8_t>(Addr(sym::ProbeStopFlag), 1);
    imports_.clear();
    const uint32_t status = NewStatus();
    const gp<SystemStatus> view(status);
    EXPECT_EQ(view->task.vtable.get(), Addr(sym::SystemStatus_vtable));
    EXPECT_EQ(view->live_listener.get(), kLiveListener);
    EXPECT_EQ(view->player_listener.get(), kPlayerListener);
    EXPECT_EQ(view->player_control.get(), test.control);
    EXPECT_EQ(view->link_state.get(), test.link_state);
    // The five words are joined with OR, so the result is 0 only if each of them is 0.
    EXPECT_EQ(view->system_ui_shown.get() | view->connection_status.get() | view->content_installed.get() |
                  view->reachable.get() | view->reachable_previous.get(),
              0u);
    EXPECT_EQ(Peek<uint8_t>(Addr(sym::ProbeStopFlag)), 0);
    EXPECT_EQ(view->probe_thread.get(), kThread);
    // The third argument is the thread's entry and the fourth its parameter, here the status part
    // itself. The creation flags are 0, so the thread starts running at once.
    EXPECT_EQ(imports_, (std::vector<std::string>{"thread" + Words({0, 0, Addr(sym::ServiceProbeThreadProc), status,
                                                                     0, 0})}));
  }
}

TEST_F(NotifyHubTest, UpdateTakesOneNotificationOfEachKind) {
  const gp<SystemStatus> status(NewStatus());
  // Two notifications with the same id wait on one listener. The first Update takes the 1 and
  // leaves the 0, which the second Update takes. The three on the live listener have different
  // ids, so one Update takes them all.
  Notify(kSystemListener, 9, 1);
  Notify(kSystemListener, 9, 0);
  Notify(kLiveListener, 0x02000001, 0x8015190A);
  Notify(kLiveListener, 0x02000003, 7);
  Notify(kLiveListener, 0x02000007);
  Notify(kPlayerListener, 0x0A000003, 5);
  // Stands for the probe's verdict. Update moves the old reachable into reachable_previous before
  // it copies this byte, so the pair goes from 1, 0 to 0, 1 over the two calls and a change can be
  // seen for one frame.
  Poke<uint8_t>(Addr(sym::ServiceReachable), 1);
  Call(sym::SystemStatus_Update, status.address());
  EXPECT_EQ(status->system_ui_shown.get(), 1u);
  EXPECT_EQ(QueuedNotifications(kSystemListener, 9), 1u) << "one a frame";
  EXPECT_EQ(status->connection_status.get(), 0x8015190Au);
  EXPECT_EQ(status->link_state.get(), 7u);
  EXPECT_EQ(status->content_installed.get(), 1u);
  EXPECT_EQ(status->player_control.get(), 5u);
  EXPECT_EQ(status->reachable.get(), 1u);
  EXPECT_EQ(status->reachable_previous.get(), 0u);

  Poke<uint8_t>(Addr(sym::ServiceReachable), 0);
  Call(sym::SystemStatus_Update, status.address());
  EXPECT_EQ(status->system_ui_shown.get(), 0u);
  EXPECT_EQ(status->reachable.get(), 0u);
  EXPECT_EQ(status->reachable_previous.get(), 1u);
  EXPECT_EQ(status->connection_status.get(), 0x8015190Au) << "nothing new: kept";
  EXPECT_EQ(Call<uint32_t>(sym::SystemStatus_GetLinkState, status.address()), 7u);
  EXPECT_EQ(Call<uint32_t>(sym::SystemStatus_TakeContentInstalled, status.address()), 1u);
  // Taking clears the word, so one installation is reported to one caller only.
  EXPECT_EQ(Call<uint32_t>(sym::SystemStatus_TakeContentInstalled, status.address()), 0u);
}

TEST_F(NotifyHubTest, IsOnlineUnavailableByConnectionAndReachability) {
  const gp<SystemStatus> status(NewStatus());
  // Online needs both conditions: a connection of 0, 0x1510F0 or 0x1510F1, and reachable set. Thus
  // 0x1510F2 is unavailable although reachable is 1, and 0 is unavailable once reachable is 0.
  struct Case {
    uint32_t connection;
    uint32_t reachable;
    uint32_t unavailable;
  } cases[] = {
      {0, 1, 0}, {0x1510F0, 1, 0}, {0x1510F1, 1, 0}, {0x1510F2, 1, 1}, {1, 1, 1},
      {0, 0, 1}, {0x1510F0, 0, 1},
  };
  for (const Case& test : cases) {
    status->connection_status = test.connection;
    status->reachable = test.reachable;
    EXPECT_EQ(Call<uint32_t>(sym::SystemStatus_IsOnlineUnavailable, status.address()), test.unavailable)
        << std::hex << test.connection << " " << test.reachable;
    // Called through a second symbol, the answer has to be the same in each row.
    EXPECT_EQ(Call<uint32_t>(sym::SystemVersion_IsSupported, status.address()), test.unavailable) << "landed name";
  }
}

// The probe, run on the test's thread: each pass ends with its pause, and a
// scripted pause raises the stop flag.
class ProbeTest : public NotifyHubTest {
 protected:
  // Puts a bare UserState into the hub in place of a constructed one, with user 1 active and
  // signed in with state 2, which is the state the probe asks for before it looks anything up.
  ProbeTest() {
    signin_ = Alloc(sizeof(UserState));
    SetPart(offsetof(ConsoleServices, user_state), signin_);
    Poke<uint32_t>(signin_ + offsetof(UserState, active_user), 1);
    SetSignIn(2);
    FakeImport("WSACreateEvent", [](PPCContext& ctx, uint8_t*) { ctx.r3 = kEvent; });
    FakeImport("WSACloseEvent", [this](PPCContext& ctx, uint8_t*) { imports_.push_back("close event" + Words({ctx.r3})); });
    FakeImport("WSAResetEvent", [this](PPCContext&, uint8_t*) { imports_.push_back("reset"); });
    FakeImport("XNetQosServiceLookup", [this](PPCContext& ctx, uint8_t*) {
      imports_.push_back("look up" + Words({ctx.r3, ctx.r4}));
      // A record is handed out only on success; after a failure the pointer is 0 and there is
      // nothing to release.
      Poke<uint32_t>(uint32_t(ctx.r5), lookup_result_ == 0 ? qos_ : 0);
      ctx.r3 = lookup_result_;
    });
    // Each wait uses up the front entry of waits_: its first value is returned and its second is
    // put into byte 8 of the record, where the probe looks for progress. A test must script as
    // many waits as the probe will make.
    FakeImport("WSAWaitForMultipleEvents", [this](PPCContext& ctx, uint8_t*) {
      imports_.push_back("wait for" + Words({ctx.r3, Peek<uint32_t>(uint32_t(ctx.r4)), ctx.r5, ctx.r6, ctx.r7}));
      EXPECT_FALSE(waits_.empty());
      const auto [result, flags] = waits_.front();
      waits_.erase(waits_.begin());
      Poke<uint8_t>(qos_ + 8, flags);
      if (stop_in_wait_) Poke<uint8_t>(Addr(sym::ProbeStopFlag), 1);
      ctx.r3 = result;
    });
    FakeImport("XNetQosRelease", [this](PPCContext& ctx, uint8_t*) { imports_.push_back("release" + Words({ctx.r3})); });
    FakeImport("Sleep", [this](PPCContext& ctx, uint8_t*) {
      imports_.push_back("sleep" + Words({ctx.r3}));
      // Ends the probe's loop after the scripted number of passes, so passes_ must start at 1 or
      // more.
      if (--passes_ == 0) Poke<uint8_t>(Addr(sym::ProbeStopFlag), 1);
    });
    qos_ = Alloc(16);
    Poke<uint8_t>(Addr(sym::ProbeStopFlag), 0);
  }
  // The extra 4 bytes select entry 1 of sign_in, matching the active user set in the constructor.
  void SetSignIn(uint32_t state) { Poke<uint32_t>(signin_ + offsetof(UserState, sign_in) + 4, state); }
  // Passes 0 where the real thread would receive the status part.
  uint32_t Run() { return Call<uint32_t>(sym::ServiceProbeThreadProc, uint32_t{0}); }
  uint8_t Reachable() { return Peek<uint8_t>(Addr(sym::ServiceReachable)); }

  uint32_t signin_ = 0;
  uint32_t qos_ = 0;
  uint32_t lookup_result_ = 0;
  std::vector<std::pair<uint32_t, uint8_t>> waits_;
  bool stop_in_wait_ = false;
  int passes_ = 1;
};

TEST_F(ProbeTest, ACompleteLookUpGivesTheVerdict) {
  // Bit 0 of the flag byte means complete and bit 1 contacted, so 0x3 sets the verdict to 1, 0x1
  // sets it to 0 and 0x0 makes the probe wait again. The pause follows the verdict: 5000 when it
  // is 1 and 17 when it is 0.
  struct Case {
    uint8_t before;
    std::vector<std::pair<uint32_t, uint8_t>> waits;
    uint8_t after;
    uint32_t pause;
  } cases[] = {
      {0, {{0, 0x3}}, 1, 5000},            // contacted
      {1, {{0, 0x1}}, 0, 17},              // complete, not contacted
      {0, {{0, 0x0}, {0, 0x3}}, 1, 5000},  // still running, then complete
      {1, {{kTimedOut, 0x3}}, 1, 5000},    // a time-out keeps the verdict
      {0, {{kTimedOut, 0x0}}, 0, 17},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(int(test.before) * 10 + int(test.after));
    Poke<uint8_t>(Addr(sym::ProbeStopFlag), 0);
    Poke<uint8_t>(Addr(sym::ServiceReachable), test.before);
    waits_ = test.waits;
    passes_ = 1;
    imports_.clear();
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Reachable(), test.after);
    std::vector<std::string> expected = {"look up" + Words({0, kEvent})};
    // One wait of at most 8000 ms and one reset per scripted entry, time-outs included; the third
    // case therefore logs the pair twice.
    for (size_t i = 0; i < test.waits.size(); ++i) {
      expected.push_back("wait for" + Words({1, kEvent, 0, 8000, 0}));
      expected.push_back("reset");
    }
    // The record is released before the pause, once per look-up, while the event lives for the
    // whole run and is closed after the loop.
    expected.push_back("release" + Words({qos_}));
    expected.push_back("sleep" + Words({test.pause}));
    expected.push_back("close event" + Words({kEvent}));
    EXPECT_EQ(imports_, expected);
  }
}

TEST_F(ProbeTest, NoProbeWithoutAUserSignedInOnline) {
  struct Case {
    const char* what;
    std::function<void()> set_up;
  } cases[] = {
      {"signed in locally", [this] { SetSignIn(1); }},
      {"no active user", [this] { Poke<uint32_t>(signin_ + offsetof(UserState, active_user), 0xFFFFFFFF); }},
      {"no sign-in part", [this] { SetPart(offsetof(ConsoleServices, user_state), 0); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    Poke<uint8_t>(Addr(sym::ProbeStopFlag), 0);
    Poke<uint8_t>(Addr(sym::ServiceReachable), 0);
    test.set_up();
    // Two passes show that the probe keeps looping without a look-up, and that its event is closed
    // once and not per pass.
    passes_ = 2;
    imports_.clear();
    Run();
    EXPECT_EQ(imports_, (std::vector<std::string>{"sleep 17", "sleep 17", "close event" + Words({kEvent})}));
  }
}

TEST_F(ProbeTest, AFailedLookUpWaitsForNothingAndTheStopEndsAWait) {
  lookup_result_ = 1;
  Run();
  EXPECT_EQ(imports_, (std::vector<std::string>{"look up" + Words({0, kEvent}), "sleep 17",
                                                "close event" + Words({kEvent})}));

  lookup_result_ = 0;
  // Flags of 0x0 would normally lead to another wait. With the flag raised during the wait, the
  // probe still resets, releases and pauses once, then ends, although passes_ would allow five
  // passes.
  stop_in_wait_ = true;
  waits_ = {{0, 0x0}};
  passes_ = 5;
  // The first run ended by raising the flag; left up, it would stop the second run too early.
  Poke<uint8_t>(Addr(sym::ProbeStopFlag), 0);
  imports_.clear();
  Run();
  EXPECT_EQ(imports_, (std::vector<std::string>{"look up" + Words({0, kEvent}),
                                                "wait for" + Words({1, kEvent, 0, 8000, 0}), "reset",
                                                "release" + Words({qos_}), "sleep 17",
                                                "close event" + Words({kEvent})}));
}

}  // namespace
}  // namespace orvane::main_image
