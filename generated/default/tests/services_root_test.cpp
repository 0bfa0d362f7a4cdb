/*
 * Tests the root task that starts the console services and then watches them for sign-in and
 * content events, and the task that reports on content packages. Both are state machines: a test
 * seeds guest memory, calls the routine held in state_routine once per Step, and compares the next
 * state, the task lists and a log written by the doubles. Tests of the watch step call Start
 * first, because it creates the services and drops the lines logged on the way. A failing
 * allocator refuses one chosen request to show what happens when a service, notice or task cannot
 * be made.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/engine/task_group.h"
#include "generated/default/services/services_root.h"
#include "generated/default/tests/main_image_test.h"
#include "generated/default/text/guest_string.h"
#include "xrt/guest/code_space.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

// One logged call of a double. The defaulted comparison covers the name and the words, so
// comparing whole logs checks order, arguments and the absence of extra calls at once.
struct Event {
  std::string what;
  std::vector<uint32_t> words = {};
  bool operator==(const Event&) const = default;
};

// A services root bound as the game's, with doubles of the console services:
// the listener's double hands over prepared user, storage device and content
// event blocks, the content loaders' doubles keep their index.
class ServicesRootTest : public MainImageTest {
 protected:
  ServicesRootTest() {
    SeedTaskModel();
    // The code under test creates tasks with these tables itself, so each table needs a destructor
    // entry that can be called.
    for (DataSymbol table : {sym::ServicesRoot_vtable, sym::SoundLoadTask_vtable, sym::ContentCheckTask_vtable}) {
      SeedTable(table, {FreeingDestructor()});
    }
    user_ = Alloc(sizeof(UserState));
    device_ = Alloc(sizeof(StorageDevice));
    events_ = Alloc(sizeof(SystemStatus));
    Poke<uint32_t>(Addr(sym::ContentLoaderNames), kFirstName);
    Poke<uint32_t>(Addr(sym::ContentLoaderNames) + 4, kSecondName);
    SetUser(0);

    RegisterRoutine(ThisImage(), sym::NotifyListener_NotifyListener, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t listener = uint32_t(ctx.r3);
      // The root finds user, device and event state through the listener. Planting these addresses
      // lets a test raise an event simply by writing to user_, device_ or events_.
      Poke<uint32_t>(listener + offsetof(ConsoleServices, user_state), user_);
      Poke<uint32_t>(listener + offsetof(ConsoleServices, storage_device), device_);
      Poke<uint32_t>(listener + offsetof(ConsoleServices, status), events_);
      log_.push_back({"listener"});
    });
    RegisterRoutine(ThisImage(), sym::FileLoader_FileLoader,
                    [this](PPCContext&, uint8_t*) { log_.push_back({"file loader"}); });
    RegisterRoutine(ThisImage(), sym::PopupPlacement_PopupPlacement,
                    [this](PPCContext&, uint8_t*) { log_.push_back({"pop-up placement"}); });
    RegisterRoutine(ThisImage(), sym::SaveLoader_SaveLoader, [this](PPCContext& ctx, uint8_t*) {
      Poke<int32_t>(uint32_t(ctx.r3) + offsetof(ContentPackageLoader, result), 0);
      log_.push_back({"loader", {uint32_t(ctx.r4), uint32_t(ctx.r5)}});
    });
    RegisterRoutine(ThisImage(), sym::ContentTask_Close,
                    [this](PPCContext& ctx, uint8_t*) { log_.push_back({"close", {uint32_t(ctx.r3)}}); });
    RegisterRoutine(ThisImage(), sym::ContentDevice_GetData, [this](PPCContext& ctx, uint8_t*) {
      // At most one loader at a time reports a lost device, the one whose address the test stored.
      ctx.r3 = uint32_t(ctx.r3) == lost_device_loader_ ? 1 : 0;
    });
    RegisterRoutine(ThisImage(), sym::LookUpText);
    RegisterRoutine(ThisImage(), sym::TextWidget_TextWidget, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({"text widget", {uint32_t(ctx.r5), uint32_t(ctx.r8)}});
      GuestContext g = Guest();
      // No widget is really built, so the double itself has to release the string handed over in
      // r4.
      ReleaseString(g, gp<GuestString>(uint32_t(ctx.r4)));
    });
    RegisterRoutine(ThisImage(), sym::StateMachineTask_CheckAndAdvance, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({"close after", {uint32_t(ctx.r3), uint32_t(ctx.r4)}});
      // Clearing notice_closed_ holds a content check at its last step, as if the notice had not
      // yet been shown long enough.
      ctx.r3 = notice_closed_ ? 1 : 0;
    });
    // The game's settings record is made with the root: its screen
    // settings ask for the video mode and set the sprite batch up.
    FakeImport("XGetVideoMode", [](PPCContext&, uint8_t*) {});
    RegisterRoutine(ThisImage(), sym::SetSpriteBatchMode);
    FakeImport("XUserSetContext", [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({"set context", {uint32_t(ctx.r3), uint32_t(ctx.r4), uint32_t(ctx.r5)}});
    });

    root_ = gp<ServicesRoot>(Alloc(sizeof(ServicesRoot)));
    // Queries such as ServicesRoot_ContentLoadersSettled are later called without a root address,
    // so the global pointer has to name this root.
    Poke<uint32_t>(Addr(sym::ServiceHubPointer), root_.address());
    Call(sym::StorageTask_StorageTask, root_.address(), kRootArgument);
  }

  void SetUser(uint32_t user) { Poke<uint32_t>(user_ + offsetof(UserState, active_user), user); }
  void SetSignIn(uint32_t user, uint32_t state) { Poke<uint32_t>(user_ + offsetof(UserState, sign_in) + 4 * user, state); }
  void Step() {
    // The routine is read from the root on each call, so repeated steps follow the transitions
    // made by the earlier ones.
    GuestContext c = Guest();
    c.Call(root_->state_routine.get(), root_.address());
  }
  // Expects a freshly constructed root, whose first step makes the services and moves on to
  // WatchServices.
  void Start() {
    Step();
    log_.clear();
  }
  // Follows the next links from the head, so the result also shows the order in which the tasks
  // are linked.
  static std::vector<uint32_t> Children(const TaskList& list) {
    std::vector<uint32_t> children;
    for (uint32_t t = list.head.address(); t != 0; t = gp<Task>(t)->next.address()) children.push_back(t);
    return children;
  }
  // Content loader i at its settled idle step with a package state.
  uint32_t SeedLoader(uint32_t i, int32_t state, CodeSymbol step = sym::SaveLoader_Idle) {
    const uint32_t loader = Alloc(sizeof(ContentPackageLoader));
    Poke<uint32_t>(loader + offsetof(ContentPackageLoader, state_routine), Addr(step));
    Poke<int32_t>(loader + offsetof(ContentPackageLoader, result), state);
    // The loader is entered in the root's slot only, not in a task list, so it won't show up in
    // Children.
    root_->content_loaders[i] = loader;
    return loader;
  }

  static constexpr uint32_t kRootArgument = 0x5150;
  // The loader double logs a name as a plain word and never reads through it, so these values need
  // not point at text.
  static constexpr uint32_t kFirstName = 0x7100;
  static constexpr uint32_t kSecondName = 0x7200;
  gp<ServicesRoot> root_;
  uint32_t user_ = 0;
  uint32_t device_ = 0;
  uint32_t events_ = 0;
  uint32_t lost_device_loader_ = 0;
  bool notice_closed_ = true;
  std::vector<Event> log_;
};

TEST_F(ServicesRootTest, ConstructionClearsEverythingAndKeepsTheArgument) {
  EXPECT_EQ(root_->state_routine.get(), Addr(sym::StartServices));
  EXPECT_EQ(root_->group.task.vtable.get(), Addr(sym::ServicesRoot_vtable));
  EXPECT_EQ(root_->root_argument.get(), kRootArgument);
  // Or-ing the two slots gives zero only if both are clear.
  EXPECT_EQ(root_->content_loaders[0].get() | root_->content_loaders[1].get(), 0u);
  EXPECT_EQ(root_->watch_content[0] | root_->watch_content[1], 0);
}

TEST_F(ServicesRootTest, StartUpCreatesTheServicesInOrderAndClearsThePresence) {
  Step();
  // The sound set-up has no double and logs nothing; its place, third of four, shows in the task
  // list checked below.
  EXPECT_EQ(log_, (std::vector<Event>{{"listener"}, {"file loader"}, {"pop-up placement"},
                                       {"set context", {0, 0x8001, 0}}}));
  EXPECT_EQ(root_->sound_setup->group.task.vtable.get(), Addr(sym::SoundLoadTask_vtable));
  EXPECT_EQ(root_->sound_setup->state_routine.get(), Addr(sym::BeginSoundLoad));
  EXPECT_EQ(Children(root_->group.parallel),
            (std::vector<uint32_t>{root_->console.address(), root_->file_queue.get(), root_->sound_setup.address(),
                                   root_->popup_placement.get()}));
  EXPECT_EQ(root_->presence.get(), 0);
  EXPECT_EQ(root_->state_routine.get(), Addr(sym::WatchServices));
}

// A service that cannot be made stays 0 and is left out of the list; the
// start goes on with the others, and the watch step skips a missing hub.
TEST_F(ServicesRootTest, AMissingServiceIsLeftOutAndTheStartGoesOn) {
  // Each service takes one allocation, in the order hub, file queue, sound set-up, pop-up
  // placement. Pass 3, for example, refuses the third request and leaves just sound_setup at 0.
  for (uint32_t failing = 1; failing <= 4; ++failing) {
    SCOPED_TRACE(failing);
    // Constructing over the same storage resets the state, pointers and lists that the previous
    // pass filled.
    Call(sym::StorageTask_StorageTask, root_.address(), kRootArgument);
    log_.clear();
    {
      // The refusal ends with this scope, so the watch step further down can allocate its loaders
      // and content check.
      xrt::testkit::FailingAllocator fail(failing);
      Step();
    }
    const uint32_t services[] = {root_->console.address(), root_->file_queue.get(), root_->sound_setup.address(),
                                 root_->popup_placement.get()};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(services[i] == 0, i + 1 == failing) << "service " << i;
    EXPECT_EQ(Children(root_->group.parallel).size(), 3u);
    // Without the hub nobody is the active user (4): the context is cleared.
    EXPECT_EQ(log_.back(), (Event{"set context", {failing == 1 ? 4u : 0u, 0x8001, 0}}));
    EXPECT_EQ(root_->state_routine.get(), Addr(sym::WatchServices));

    // Both events are raised together. With a hub the step takes the sign-in change and still goes
    // on to the content event; in pass 1 it can reach neither, so the flag stays 1 and the state
    // stays put.
    Poke<uint32_t>(user_ + offsetof(UserState, changed), 1);
    Poke<uint32_t>(events_ + offsetof(SystemStatus, content_installed), 1);
    root_->background_download = 1;
    Step();
    EXPECT_EQ(Peek<uint32_t>(user_ + offsetof(UserState, changed)), failing == 1 ? 1u : 0u) << "taken with a hub";
    EXPECT_EQ(root_->state_routine.get(), Addr(failing == 1 ? sym::WatchServices : sym::MarkContentChanged));
    root_->background_download = 0;
    // The event blocks outlive the pass, and pass 1 leaves its events untaken, so they are cleared
    // by hand.
    Poke<uint32_t>(user_ + offsetof(UserState, changed), 0);
    Poke<uint32_t>(events_ + offsetof(SystemStatus, content_installed), 0);
  }
}

TEST_F(ServicesRootTest, SignInEventsForgetTheDeviceOnlyWhenTheActivePlayerLeaves) {
  struct Case {
    const char* name;
    uint32_t event, user, changed, signed_in, load_started;
    bool forgets;
    uint32_t user_lost;
  };
  // Bit n of the changed mask stands for user n. With user 0 active, mask 0x2 concerns user 1 and
  // the device is kept, while mask 0x1 with sign-in state 0 forgets it. In the last row the same
  // mask does nothing because the event flag is 0.
  const Case cases[] = {
      {"another controller", 1, 0, 0x2, 0, 1, false, 0},
      {"the active player still signed in", 1, 1, 0x2, 2, 1, false, 0},
      {"the active player signs out before the load", 1, 0, 0x1, 0, 0, true, 0},
      {"the active player signs out after the load", 1, 0, 0x1, 0, 1, true, 1},
      {"nobody signed in", 1, 4, 0, 0, 1, true, 1},
      {"no event", 0, 0, 0x1, 0, 1, false, 0},
  };
  Start();
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    SetUser(t.user);
    // Everyone but the active user counts as signed in. With user 4 all four are, so the device is
    // forgotten for lack of an active user and not because of a sign-in state.
    for (uint32_t u = 0; u < 4; ++u) SetSignIn(u, t.user < 4 && u == t.user ? t.signed_in : 2);
    Poke<uint32_t>(user_ + offsetof(UserState, changed_users), t.changed);
    Poke<uint32_t>(user_ + offsetof(UserState, changed), t.event);
    // Both values differ from what forgetting leaves behind, id 0 and state 1, so a reset can be
    // told from an untouched device.
    Poke<uint32_t>(device_ + offsetof(StorageDevice, device_id), 0x33);
    Poke<uint32_t>(device_ + offsetof(StorageDevice, state), 3);
    root_->past_title = t.load_started;
    root_->storage_changed = 0;
    Step();
    EXPECT_EQ(Peek<uint32_t>(user_ + offsetof(UserState, changed)), 0u);
    EXPECT_EQ(Peek<uint32_t>(device_ + offsetof(StorageDevice, device_id)), t.forgets ? 0u : 0x33u);
    EXPECT_EQ(Peek<uint32_t>(device_ + offsetof(StorageDevice, state)), t.forgets ? 1u : 3u);
    // Losing the player is flagged only once past_title is set; before that the device is
    // forgotten silently.
    EXPECT_EQ(root_->storage_changed.get(), t.user_lost);
    EXPECT_EQ(root_->state_routine.get(), Addr(sym::WatchServices));
  }
}

TEST_F(ServicesRootTest, AContentEventWaitsForBackgroundDownloads) {
  Start();
  // This test never sets background_download, so the step must leave the event flag up for a later
  // try; taking it here would lose the event.
  Poke<uint32_t>(events_ + offsetof(SystemStatus, content_installed), 1);
  Step();
  EXPECT_EQ(Peek<uint32_t>(events_ + offsetof(SystemStatus, content_installed)), 1u) << "still pending";
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(root_->state_routine.get(), Addr(sym::WatchServices));
}

TEST_F(ServicesRootTest, AContentEventRebuildsTheLoadersAndChecksTheContent) {
  Start();
  // Slot 1 stays empty, so a single close is expected, ahead of the two new loaders.
  const uint32_t old_first = SeedLoader(0, kContentPresent);
  root_->background_download = 1;
  Poke<uint32_t>(events_ + offsetof(SystemStatus, content_installed), 1);
  Step();
  EXPECT_EQ(Peek<uint32_t>(events_ + offsetof(SystemStatus, content_installed)), 0u);
  EXPECT_EQ(Peek<int32_t>(old_first + offsetof(Task, state)), kTaskFinished);
  // The size check keeps begin() + 3 in range. Only the first three lines are compared because
  // making the content check for user 0 can log a text widget for its wait notice.
  ASSERT_GE(log_.size(), 3u);
  EXPECT_EQ(std::vector<Event>(log_.begin(), log_.begin() + 3),
            (std::vector<Event>{{"close", {old_first}}, {"loader", {0, kFirstName}}, {"loader", {1, kSecondName}}}));
  const std::vector<uint32_t> parallel = Children(root_->group.parallel);
  // The new loaders are appended behind the services made at start-up, so they are the last two
  // children.
  EXPECT_EQ(std::vector<uint32_t>(parallel.end() - 2, parallel.end()),
            (std::vector<uint32_t>{root_->content_loaders[0].get(), root_->content_loaders[1].get()}));
  const std::vector<uint32_t> queued = Children(root_->group.sequence);
  ASSERT_EQ(queued.size(), 1u);
  // A task begins with its vtable pointer, so its first word tells which kind of task was queued.
  EXPECT_EQ(Peek<uint32_t>(queued[0]), Addr(sym::ContentCheckTask_vtable));
  EXPECT_EQ(root_->state_routine.get(), Addr(sym::MarkContentChanged));

  // The change is flagged one step after the rebuild, and that same step returns to watching.
  Step();
  EXPECT_EQ(root_->content_changed.get(), 1u);
  EXPECT_EQ(root_->state_routine.get(), Addr(sym::WatchServices));
}

// Without room for the content check the root still marks the change.
TEST_F(ServicesRootTest, AContentCheckThatCannotBeMadeIsLeftOut) {
  Start();
  root_->background_download = 1;
  Poke<uint32_t>(events_ + offsetof(SystemStatus, content_installed), 1);
  {
    // The two loaders use up the first two requests, so the third is the one for the content
    // check.
    xrt::testkit::FailingAllocator fail(3);
    Step();
  }
  EXPECT_NE(root_->content_loaders[1].get(), 0u);
  EXPECT_TRUE(Children(root_->group.sequence).empty());
  EXPECT_EQ(root_->state_routine.get(), Addr(sym::MarkContentChanged));
}

TEST_F(ServicesRootTest, PresenceIsKeptOnlyForASignedInPlayer) {
  struct Case {
    uint32_t user;
    int32_t value;
    uint32_t sent;
    int32_t kept;
  };
  // Users 0 to 3 can hold a presence, and a negative value goes out as its 32-bit pattern. For 4
  // and 7 a 0 is sent in place of the 9, and the kept value stays at the 5 set before the call.
  const Case cases[] = {{0, 7, 7, 7}, {3, -2, uint32_t(-2), -2}, {4, 9, 0, 5}, {7, 9, 0, 5}};
  Start();
  for (const Case& t : cases) {
    SCOPED_TRACE(t.user);
    SetUser(t.user);
    root_->presence = 5;
    log_.clear();
    Call(sym::PresenceContext_Set, root_.address(), t.value);
    EXPECT_EQ(log_, (std::vector<Event>{{"set context", {t.user, 0x8001, t.sent}}}));
    EXPECT_EQ(root_->presence.get(), t.kept);
  }
}

TEST_F(ServicesRootTest, ContentLoaderQueries) {
  Start();
  EXPECT_EQ(Call<int32_t>(sym::ServicesRoot_ContentLoaderState, 1u), kNoContentLoader);
  EXPECT_EQ(Call<uint32_t>(sym::ServicesRoot_ContentLoaderPresent, 1u), 0u);
  EXPECT_EQ(Call<uint32_t>(sym::ServicesRoot_ContentLoadersSettled), 0u) << "no loaders";
  // lost_device_loader_ is still 0, so the double would answer 1 if asked about a null loader. The
  // 0 shows that an empty slot is not asked.
  EXPECT_EQ(Call<uint32_t>(sym::ServicesRoot_FirstContentDeviceLost), 0u);

  const uint32_t first = SeedLoader(0, kContentPresent);
  EXPECT_EQ(Call<uint32_t>(sym::ServicesRoot_ContentLoadersSettled), 0u) << "one loader missing";
  // Settled describes the step, not the outcome: a failed package counts as long as its loader
  // rests at the idle or the device-watching step.
  const uint32_t second = SeedLoader(1, kContentFailed, sym::SaveLoader_WatchDevice);
  EXPECT_EQ(Call<uint32_t>(sym::ServicesRoot_ContentLoadersSettled), 1u);
  // Any step other than those two will do here; one unsettled loader makes the whole answer 0.
  Poke<uint32_t>(second + offsetof(ContentPackageLoader, state_routine), Addr(sym::StartServices));
  EXPECT_EQ(Call<uint32_t>(sym::ServicesRoot_ContentLoadersSettled), 0u) << "still working";
  EXPECT_EQ(Call<int32_t>(sym::ServicesRoot_ContentLoaderState, 1u), kContentFailed);
  EXPECT_EQ(Call<uint32_t>(sym::ServicesRoot_ContentLoaderPresent, 0u), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::ServicesRoot_ContentLoaderPresent, 1u), 0u);

  // The plain query answers at once, whereas the watched one also needs the slot's watch flag, set
  // through the routine below.
  lost_device_loader_ = first;
  EXPECT_EQ(Call<uint32_t>(sym::ServicesRoot_FirstContentDeviceLost), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::ServicesRoot_WatchedContentDeviceLost), 0u) << "not watched";
  Call(sym::ServicesRoot_SetWatchFirstContent, uint32_t{1});
  EXPECT_EQ(root_->watch_content[0], 1);
  EXPECT_EQ(Call<uint32_t>(sym::ServicesRoot_WatchedContentDeviceLost), 1u);
  // The first package is still watched but no longer lost, and the second is lost and watched but
  // failed, so neither counts.
  lost_device_loader_ = second;
  root_->watch_content[1] = 1;
  EXPECT_EQ(Call<uint32_t>(sym::ServicesRoot_WatchedContentDeviceLost), 0u) << "a failed package is not watched";
}

TEST_F(ServicesRootTest, UserLostStepMarksAndWatchesAgain) {
  Start();
  // A single call raises the flag and leaves the root in the watch step, so no separate step is
  // needed to resume watching.
  Call(sym::ServicesRoot_MarkUserLost, root_.address());
  EXPECT_EQ(root_->storage_changed.get(), 1u);
  EXPECT_EQ(root_->state_routine.get(), Addr(sym::WatchServices));
}

TEST_F(ServicesRootTest, TheSaveDataStoreIsDestroyedOnce) {
  // Both blocks come from the guest heap so that BlockContaining can show that each was freed, the
  // inner one included.
  const uint32_t store = HeapAlloc(sizeof(SaveDataObject));
  const uint32_t block = HeapAlloc(sizeof(SaveDataBlock));
  Poke<uint32_t>(store + offsetof(SaveDataObject, block), block);
  Poke<uint32_t>(Addr(sym::SaveDataPointer), store);
  ASSERT_TRUE(heap().BlockContaining(store).has_value());
  Call(sym::DestroySaveDataStore);
  EXPECT_FALSE(heap().BlockContaining(store).has_value());
  EXPECT_FALSE(heap().BlockContaining(block).has_value());
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::SaveDataPointer)), 0u);
  // The first call zeroed the pointer, so this one finds nothing to free. A pointer left in place
  // would have the same blocks freed twice.
  Call(sym::DestroySaveDataStore);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::SaveDataPointer)), 0u);
}

TEST_F(ServicesRootTest, AReadWaitEndsOnceTheFileLoaderIsIdle) {
  Start();
  const uint32_t wait = Alloc(76);
  // The address of the element count in the loader's request list; writing it imitates queued
  // reads without making any.
  const uint32_t pending = root_->file_queue.get() + offsetof(FileLoader, requests) + offsetof(xrt::containers::GuestList, count);
  Poke<uint32_t>(pending, 2);
  Call(sym::AwaitFileLoaderIdle, wait);
  EXPECT_EQ(Peek<int32_t>(wait + offsetof(Task, state)), kTaskRunning);
  Poke<uint32_t>(pending, 0);
  // The wait looks at the count afresh on each call, so the same task that was held back by 2
  // requests now finishes.
  Call(sym::AwaitFileLoaderIdle, wait);
  EXPECT_EQ(Peek<int32_t>(wait + offsetof(Task, state)), kTaskFinished);
}

// Without a file loader no read can be pending: the wait ends at once.
TEST_F(ServicesRootTest, WithoutAFileLoaderAReadWaitEndsAtOnce) {
  Start();
  // The count stays at 2 on the detached loader, so the wait can't be ending because of an empty
  // list.
  Poke<uint32_t>(root_->file_queue.get() + offsetof(FileLoader, requests) + offsetof(xrt::containers::GuestList, count),
                 2);
  root_->file_queue = 0;
  const uint32_t wait = Alloc(76);
  Call(sym::AwaitFileLoaderIdle, wait);
  EXPECT_EQ(Peek<int32_t>(wait + offsetof(Task, state)), kTaskFinished);
}

// Adds a save data store to a started root, since the check's last step writes the present
// packages there. User 0 is active, so a check begins with a wait notice unless a test changes the
// user or refuses the allocation.
class ContentCheckTest : public ServicesRootTest {
 protected:
  ContentCheckTest() {
    Start();
    store_ = Alloc(sizeof(SaveDataObject));
    Poke<uint32_t>(Addr(sym::SaveDataPointer), store_);
  }
  gp<ContentCheckTask> NewCheck() {
    const gp<ContentCheckTask> check(Alloc(sizeof(ContentCheckTask)));
    Call(sym::ContentCheckTask_ContentCheckTask, check.address());
    return check;
  }
  // This overload hides the root's Step() in the derived tests; Start still uses that one, as it
  // is defined in the base class.
  void Step(gp<ContentCheckTask> check) {
    GuestContext c = Guest();
    c.Call(check->state_routine.get(), check.address());
  }
  // Bit 0 stands for the first package and bit 1 for the second, so 3 means both and 2 only the
  // second.
  uint32_t Present() { return Peek<uint32_t>(store_ + offsetof(SaveDataObject, content_present)); }
  uint32_t store_ = 0;
};

TEST_F(ContentCheckTest, ReportsFailedPackagesAndNotesThePresentOnes) {
  constexpr int32_t kMissing = -1;
  struct Case {
    const char* name;
    int32_t first, second;
    uint32_t notices, present;
  };
  // A failed package yields one notice and no bit; a missing one yields neither. For the second
  // row that makes one notice and the mask 1.
  const Case cases[] = {
      {"both present", kContentPresent, kContentPresent, 0, 3},
      {"the second failed", kContentPresent, kContentFailed, 1, 1},
      {"both failed", kContentFailed, kContentFailed, 2, 0},
      {"the first missing", kMissing, kContentPresent, 0, 2},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    // Loaders of the previous case would let the new check pass its waiting step at once.
    root_->content_loaders[0] = 0;
    root_->content_loaders[1] = 0;
    const gp<ContentCheckTask> check = NewCheck();
    ASSERT_EQ(check->state_routine.get(), Addr(sym::AwaitContentLoaders));
    const uint32_t notice = check->wait_notice.get();
    ASSERT_NE(notice, 0u);
    EXPECT_EQ(Children(check->group.parallel), std::vector<uint32_t>{notice});
    Step(check);
    EXPECT_EQ(check->state_routine.get(), Addr(sym::AwaitContentLoaders)) << "no loaders yet";

    // Drops the text widget line of the wait notice, which the constructor logged, so that it
    // isn't taken for a failure notice.
    log_.clear();
    if (t.first != kMissing) SeedLoader(0, t.first);
    SeedLoader(1, t.second);
    if (t.first != kMissing) {
      // The three steps end the wait, report the first package and report the second.
      Step(check);
      Step(check);
      Step(check);
    }
    if (t.first == kMissing) {
      // With one slot empty the loaders never settle, so the waiting step would not end. The state
      // is set by hand to reach the reports, which then need two steps.
      check->state_routine = Addr(sym::ReportFirstContent);
      Step(check);
      Step(check);
    }
    uint32_t notices = 0;
    // Counts only widgets logged with the words 2 and 0, so other calls don't disturb the number.
    for (const Event& call : log_) notices += call == Event{"text widget", {2, 0}} ? 1 : 0;
    EXPECT_EQ(notices, t.notices);
    EXPECT_EQ(Children(check->group.sequence).size(), t.notices);
    EXPECT_EQ(check->state_routine.get(), Addr(sym::FinishContentCheck));

    // No case expects 0xFF, so it proves that the held step writes nothing. It also shows that the
    // last step replaces the mask instead of adding bits: the second row ends at 1.
    Poke<uint32_t>(store_ + offsetof(SaveDataObject, content_present), 0xFF);
    notice_closed_ = false;
    Step(check);
    EXPECT_EQ(Present(), 0xFFu) << "the wait notice stays its time";
    notice_closed_ = true;
    log_.clear();
    Step(check);
    // The closing question names the notice and the time 60, and nothing else is logged in the
    // final step.
    EXPECT_EQ(log_, (std::vector<Event>{{"close after", {notice, 60}}}));
    EXPECT_EQ(Present(), t.present);
    EXPECT_EQ(check->wait_notice.get(), 0u);
    EXPECT_EQ(Children(check->group.sequence).size(), t.notices + 1) << "the finishing callback";
  }
}

TEST_F(ContentCheckTest, WithoutAPlayerOnlyTheBitsAreNoted) {
  // With user 4 nobody is active, so the constructor goes straight to the last step, and the
  // failed first package raises no notice.
  SetUser(4);
  SeedLoader(0, kContentFailed);
  SeedLoader(1, kContentPresent);
  const gp<ContentCheckTask> check = NewCheck();
  EXPECT_EQ(check->wait_notice.get(), 0u);
  EXPECT_EQ(check->state_routine.get(), Addr(sym::FinishContentCheck));
  Step(check);
  EXPECT_TRUE(log_.empty()) << "no notice, no wait";
  // Only the second package is present, which gives bit 1 alone.
  EXPECT_EQ(Present(), 2u);
}

// A wait notice that cannot be made leaves nothing to wait for.
TEST_F(ContentCheckTest, AWaitNoticeThatCannotBeMadeIsSkipped) {
  gp<ContentCheckTask> check;
  {
    // The check's own storage is still provided; the refused request is the one for the wait
    // notice. The scope closes before the loaders are seeded.
    xrt::testkit::FailingAllocator fail(1);
    check = NewCheck();
  }
  EXPECT_EQ(check->wait_notice.get(), 0u);
  EXPECT_TRUE(Children(check->group.parallel).empty());
  SeedLoader(0, kContentPresent);
  SeedLoader(1, kContentPresent);
  // Setting the state directly passes over the wait and both reports, leaving only the last step,
  // which must cope with a wait_notice of 0.
  check->state_routine = Addr(sym::FinishContentCheck);
  Step(check);
  EXPECT_EQ(Present(), 3u);
}

}  // namespace
}  // namespace orvane::main_image
