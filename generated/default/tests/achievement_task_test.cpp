/*
 * Drives the achievement task one frame at a time against scripted system calls and checks which
 * achievements are written, in what order and on which frame. The fixture builds the service chain
 * and the achievement table in guest memory and replaces the imports with fakes that log into
 * events_. Each frame first completes the pending operation with the next queued outcome, then
 * calls whatever routine the task's state word names. The tests queue keys, run frames and read
 * the log back, so the fakes' settings must be in place before the frame that uses them.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/services/achievement_task.h"
#include "generated/default/tests/main_image_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kDevice = 1;
constexpr uint32_t kWriteFailed = 1627;  // an overlapped error code

struct Event {
  std::string what;
  std::vector<uint32_t> words;
  bool operator==(const Event&) const = default;
};

// An achievement task over the console services' chain, with the system's
// calls scripted: an operation that started completes at the start of the
// next frame with the outcome the test queued (0 when none is queued).
class AchievementTaskTest : public MainImageTest {
 protected:
  AchievementTaskTest() {
    SeedTaskModel();
    SeedTable(sym::AchievementTask_vtable, {FreeingDestructor()});
    root_ = Alloc(sizeof(ServiceHub));
    console_ = Alloc(sizeof(ConsoleServices));
    user_ = Alloc(sizeof(UserState));
    device_select_ = Alloc(sizeof(StorageDevice));
    // The task starts from the global hub pointer, so every link is set here: hub to console
    // services, and from there to the user state and the storage device.
    Poke<uint32_t>(Addr(sym::ServiceHubPointer), root_);
    Poke<uint32_t>(root_ + offsetof(ServiceHub, console), console_);
    Poke<uint32_t>(console_ + offsetof(ConsoleServices, user_state), user_);
    Poke<uint32_t>(console_ + offsetof(ConsoleServices, storage_device), device_select_);
    SetUser(0);

    GuestContext g = Guest();
    ConstructVector(g, Queue());
    const char name[] = "savedata";
    // sizeof counts the terminating zero, so 9 bytes are written and ReadName finds the end of the
    // name.
    for (uint32_t i = 0; i < sizeof(name); ++i) Poke<uint8_t>(Addr(sym::SavePackageFileName) + i, name[i]);
    const std::u16string display = u"Saved game";
    for (uint32_t i = 0; i < display.size(); ++i) Poke<uint16_t>(Addr(sym::SavePackageDisplayName) + 2 * i, display[i]);
    // Keys 1 to 61 map to 101 to 161.
    for (uint32_t i = 0; i < kAchievementEntries; ++i) SetEntry(i, i + 1, i + 101);

    RegisterRoutine(ThisImage(), sym::DeviceSelect_CheckDevice, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), device_select_);
      Poke<uint32_t>(uint32_t(ctx.r4), device_);
      ctx.r3 = device_ != 0 ? 1 : 0;
    });
    for (const char* name : {"RtlEnterCriticalSection", "RtlLeaveCriticalSection"}) {
      FakeImport(name, [this, name](PPCContext& ctx, uint8_t*) {
        EXPECT_EQ(uint32_t(ctx.r3), Addr(sym::AchievementQueueLock));
        // Counts entries minus leaves, so a routine that returns without giving the lock back
        // leaves 1 here, which Frame reports.
        locks_ += std::string(name) == "RtlEnterCriticalSection" ? 1 : -1;
      });
    }
    FakeImport("XNotifyPositionUI", [this](PPCContext& ctx, uint8_t*) {
      events_.push_back({"position", {uint32_t(ctx.r3)}});
    });
    FakeImport("XContentGetCreator", [this](PPCContext& ctx, uint8_t*) {
      const uint32_t data = uint32_t(ctx.r4);
      EXPECT_EQ(uint32_t(ctx.r5), task_ + offsetof(AchievementTask, user_is_creator));
      EXPECT_EQ(uint32_t(ctx.r6), 0u);
      EXPECT_EQ(ReadName(data + offsetof(ContentData, file_name)), "savedata");
      EXPECT_EQ(Peek<uint16_t>(data + offsetof(ContentData, display_name)), u'S');
      EXPECT_EQ(Peek<uint32_t>(data + offsetof(ContentData, content_type)), kSavedGameContent);
      // Only the user and device are logged. The answer is not written to user_is_creator here, as
      // the call is asynchronous: Frame stores it when the operation completes.
      events_.push_back({"creator", {uint32_t(ctx.r3), Peek<uint32_t>(data + offsetof(ContentData, device_id))}});
      ctx.r3 = Start(uint32_t(ctx.r7), creator_start_);
    });
    FakeImport("XUserWriteAchievements", [this](PPCContext& ctx, uint8_t*) {
      const uint32_t achievement = uint32_t(ctx.r4);
      // The words are the first argument, the user and id read from the achievement record, and
      // the frame. Writes and WriteFrames pick them out by position, so the order matters.
      events_.push_back({"write",
                         {uint32_t(ctx.r3), Peek<uint32_t>(achievement), Peek<uint32_t>(achievement + 4), frame_}});
      ctx.r3 = Start(uint32_t(ctx.r5), write_start_);
    });
    FakeImport("XGetOverlappedResult", [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r4), 0u);
      EXPECT_EQ(uint32_t(ctx.r5), 0u);
      // Returns the first word of the overlapped block, which stays at kCallPending until Frame
      // stores an outcome there. The zero wait argument checked above means that the task polls
      // instead of blocking.
      ctx.r3 = Peek<uint32_t>(uint32_t(ctx.r3));
    });
  }

  std::string ReadName(uint32_t text) {
    std::string s;
    for (char ch; (ch = char(Peek<uint8_t>(text))) != 0; ++text) s += ch;
    return s;
  }

  gp<GuestVector> Queue() { return gp<GuestVector>(Addr(sym::AchievementQueue)); }
  uint32_t RetryQueue() { return task_ + offsetof(AchievementTask, retry_queue); }
  void SetUser(uint32_t user) { Poke<uint32_t>(user_ + offsetof(UserState, active_user), user); }
  void SetEntry(uint32_t i, uint32_t key, uint32_t id) {
    Poke<uint32_t>(Addr(sym::AchievementTable) + 8 * i, key);
    Poke<uint32_t>(Addr(sym::AchievementTable) + 8 * i + 4, id);
  }
  void Enqueue(uint32_t key) { Call(sym::QueueAchievement, key); }

  // A started operation runs until the next frame.
  uint32_t Start(uint32_t overlapped, uint32_t result) {
    // Any other result means the call never started: nothing becomes pending and no queued outcome
    // is used up. pending_ has room for one operation, so a second start within the same frame
    // would replace the first.
    if (result == kCallPending) {
      Poke<uint32_t>(overlapped, kCallPending);
      pending_ = overlapped;
    }
    return result;
  }

  void Construct() {
    task_ = Alloc(sizeof(AchievementTask));
    Call(sym::AchievementTask_AchievementTask, task_);
  }

  uint32_t State() { return Peek<uint32_t>(task_ + offsetof(AchievementTask, state_routine)); }

  // One frame: the system finishes what was pending, then the task's state
  // routine runs.
  void Frame() {
    ++frame_;
    if (pending_) {
      uint32_t outcome = 0;
      if (!outcomes_.empty()) {
        outcome = outcomes_.front();
        outcomes_.pop_front();
      }
      // Written at every completion, a write's included, but before the state routine runs, so the
      // routine that sees the check finished also sees its answer.
      Poke<uint32_t>(task_ + offsetof(AchievementTask, user_is_creator), creator_ ? 1 : 0);
      Poke<uint32_t>(pending_, outcome);
      pending_ = 0;
    }
    GuestContext g = Guest();
    g.Call(State(), task_);
    EXPECT_EQ(locks_, 0) << "the queue's lock is given back";
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  // The writes made, as (user, id).
  std::vector<std::vector<uint32_t>> Writes() {
    std::vector<std::vector<uint32_t>> out;
    for (const Event& e : events_) {
      if (e.what == "write") out.push_back({e.words[1], e.words[2]});
    }
    return out;
  }
  std::vector<uint32_t> WriteFrames() {
    std::vector<uint32_t> out;
    for (const Event& e : events_) {
      if (e.what == "write") out.push_back(e.words[3]);
    }
    return out;
  }
  size_t Count(const std::string& what) {
    size_t n = 0;
    for (const Event& e : events_) n += e.what == what ? 1 : 0;
    return n;
  }

  uint32_t root_ = 0, console_ = 0, user_ = 0, device_select_ = 0, task_ = 0;
  uint32_t device_ = kDevice;
  uint32_t creator_start_ = kCallPending;
  uint32_t write_start_ = kCallPending;
  bool creator_ = true;
  std::deque<uint32_t> outcomes_;
  uint32_t pending_ = 0;
  uint32_t frame_ = 0;
  int locks_ = 0;
  std::vector<Event> events_;
};

TEST_F(AchievementTaskTest, ConstructionDropsEarlierKeysPlacesThePopupsAndWaitsAFrame) {
  Enqueue(5);
  task_ = Alloc(sizeof(AchievementTask));
  // The block starts out filled with a nonzero pattern, so the zeros checked below must come from
  // the constructor and not from fresh memory.
  for (uint32_t i = 0; i < sizeof(AchievementTask); i += 4) Poke<uint32_t>(task_ + i, 0xA5A5A5A5);
  Call(sym::AchievementTask_AchievementTask, task_);
  EXPECT_EQ(Peek<uint32_t>(task_ + offsetof(AchievementTask, user_is_creator)), 0u);
  EXPECT_EQ(VectorCount(Queue(), 4), 0u) << "a key queued before the task is lost";
  EXPECT_EQ(VectorCount(gp<GuestVector>(RetryQueue()), 4), 0u);
  EXPECT_NE(Peek<uint32_t>(RetryQueue()), 0u) << "the retry queue has its proxy";
  EXPECT_EQ(events_, (std::vector<Event>{{"position", {9}}}));
  EXPECT_EQ(Peek<uint32_t>(task_), Addr(sym::AchievementTask_vtable));
  EXPECT_EQ(State(), Addr(sym::AchievementTask_StartState));

  Enqueue(1);
  Frame();
  EXPECT_EQ(State(), Addr(sym::AchievementTask_IdleState)) << "the first frame only moves on";
  EXPECT_TRUE(Writes().empty());
}

TEST_F(AchievementTaskTest, KeysAreWrittenInQueueOrderOneAfterAnother) {
  Construct();
  for (uint32_t key : {3u, 1u, 2u}) Enqueue(key);
  Frames(30);
  EXPECT_EQ(Writes(), (std::vector<std::vector<uint32_t>>{{0, 103}, {0, 101}, {0, 102}}));
  EXPECT_EQ(Count("creator"), 3u);
  // Idle, creator check, its wait, write, its wait: five frames each.
  EXPECT_EQ(WriteFrames(), (std::vector<uint32_t>{5, 10, 15}));
  EXPECT_EQ(State(), Addr(sym::AchievementTask_IdleState));
  EXPECT_EQ(VectorCount(Queue(), 4), 0u);
}

TEST_F(AchievementTaskTest, AnAchievementWrittenIsNotWrittenAgainWhileNothingIsQueued) {
  Construct();
  Enqueue(7);
  Frames(40);
  EXPECT_EQ(Writes(), (std::vector<std::vector<uint32_t>>{{0, 107}}));
  EXPECT_EQ(Peek<uint32_t>(task_ + offsetof(AchievementTask, current_id)), 0u);
}

TEST_F(AchievementTaskTest, KeysMissingFromTheTableOrMappedToZeroAreConsumed) {
  SetEntry(0, 9, 500);  // key 9 twice: the first entry wins
  // Key 40 also stands in entry 39 with id 140. Since no write for 140 is expected, the first
  // match decides even when its id is 0, and the search does not go on.
  SetEntry(1, 40, 0);
  Construct();
  for (uint32_t key : {99u, 40u, 9u}) Enqueue(key);
  Frames(20);
  EXPECT_EQ(Writes(), (std::vector<std::vector<uint32_t>>{{0, 500}}));
  EXPECT_EQ(VectorCount(Queue(), 4), 0u);
}

// No device chosen, or a hub whose storage-device part could not be made
// (nothing to ask about a device then).
TEST_F(AchievementTaskTest, WithoutADeviceTheWriteNeedsNoCreatorCheck) {
  struct Row {
    const char* what;
    bool part;
  } rows[] = {{"no device chosen", true}, {"no storage-device part", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    events_.clear();
    frame_ = 0;
    // The first row has the part but it reports device 0. The second keeps a valid device number
    // but cuts the pointer to the part, so the number cannot be reached.
    device_ = row.part ? 0 : kDevice;
    Poke<uint32_t>(console_ + offsetof(ConsoleServices, storage_device), row.part ? device_select_ : 0);
    Construct();
    Enqueue(4);
    Frames(10);
    EXPECT_EQ(Count("creator"), 0u);
    EXPECT_EQ(Writes(), (std::vector<std::vector<uint32_t>>{{0, 104}}));
    // One frame earlier than with a device: start, idle, check, write, with no wait for an answer
    // in between.
    EXPECT_EQ(WriteFrames(), (std::vector<uint32_t>{4}));
  }
}

TEST_F(AchievementTaskTest, TheCreatorCheckAsksForTheActiveUsersPackageOnTheDevice) {
  SetUser(2);
  Construct();
  Enqueue(1);
  Frames(10);
  ASSERT_EQ(Count("creator"), 1u);
  // Event 0 is the popup position logged by the constructor, so the check is event 1.
  EXPECT_EQ(events_[1], (Event{"creator", {2, kDevice}}));
  EXPECT_EQ(Writes(), (std::vector<std::vector<uint32_t>>{{2, 101}}));
}

// What drops an achievement, with no write and no retry.
struct DropCase {
  const char* name;
  uint32_t user;
  uint32_t creator_start;
  bool creator;
  uint32_t write_start;
  // Both counts are for one key; the test queues two and doubles them.
  size_t checks;
  size_t writes;
};

TEST_F(AchievementTaskTest, DroppedAchievements) {
  const DropCase cases[] = {
      {"no active user", 0xFFFFFFFF, kCallPending, true, kCallPending, 0, 0},
      {"user index 4", 4, kCallPending, true, kCallPending, 0, 0},
      {"check cannot start", 0, 5, true, kCallPending, 1, 0},
      {"not the package's creator", 0, kCallPending, false, kCallPending, 1, 0},
      {"write cannot start", 0, kCallPending, true, 87, 1, 1},
  };
  for (const DropCase& test : cases) {
    SCOPED_TRACE(test.name);
    events_.clear();
    SetUser(test.user);
    creator_start_ = test.creator_start;
    creator_ = test.creator;
    write_start_ = test.write_start;
    Construct();
    Enqueue(1);
    Enqueue(2);
    Frames(30);
    EXPECT_EQ(Count("creator"), 2 * test.checks);
    // A write that cannot start still counts, because the fake logs it before returning the error.
    // The empty retry queue below shows that such a write is dropped; only one that started and
    // then failed is kept for another try.
    EXPECT_EQ(Count("write"), 2 * test.writes);
    EXPECT_EQ(VectorCount(Queue(), 4), 0u) << "every key is taken";
    EXPECT_EQ(VectorCount(gp<GuestVector>(RetryQueue()), 4), 0u) << "nothing to retry";
    EXPECT_EQ(State(), Addr(sym::AchievementTask_IdleState));
  }
}

TEST_F(AchievementTaskTest, AFailedWriteIsRetriedAfterTheNewKeysThroughTheCreatorCheck) {
  Construct();
  // Outcomes are used in order of completion: 0 for the check on frame 4, the error for the write
  // on frame 6. Keys 2 and 3 arrive between the two, so they are already queued when key 1 goes to
  // the retry queue. Later completions find no outcome queued and succeed with 0.
  outcomes_ = {0, kWriteFailed};  // the check passes, the write fails
  Enqueue(1);
  Frames(5);
  Enqueue(2);
  Enqueue(3);
  Frame();
  EXPECT_EQ(VectorCount(gp<GuestVector>(RetryQueue()), 4), 1u);
  Frames(30);
  EXPECT_EQ(Writes(), (std::vector<std::vector<uint32_t>>{{0, 101}, {0, 102}, {0, 103}, {0, 101}}));
  EXPECT_EQ(Count("creator"), 4u) << "the retry is checked again";
  EXPECT_EQ(VectorCount(gp<GuestVector>(RetryQueue()), 4), 0u);
}

TEST_F(AchievementTaskTest, KeysQueuedWhileTheUserIsSignedOutAreDroppedWhenTaken) {
  Construct();
  SetUser(0xFFFFFFFF);
  for (uint32_t key : {1u, 2u, 3u}) Enqueue(key);
  // Frame 1 leaves the start state, then 2 and 3 use up key 1, 4 and 5 key 2, 6 and 7 key 3. The
  // user who signs in afterwards gets only key 4.
  Frames(7);  // two frames for each key, after the first
  EXPECT_TRUE(Writes().empty());
  EXPECT_EQ(VectorCount(Queue(), 4), 0u);
  SetUser(1);
  Enqueue(4);
  Frames(10);
  EXPECT_EQ(Writes(), (std::vector<std::vector<uint32_t>>{{1, 104}}));
}

TEST_F(AchievementTaskTest, QueueingAppendsUnderTheQueuesLock) {
  for (uint32_t key : {8u, 6u}) Enqueue(key);
  EXPECT_EQ(VectorWords(Queue().address()), (std::vector<uint32_t>{8, 6}));
  EXPECT_EQ(locks_, 0);
}

// Without their proxies the vectors are not cleared: the library would trap.
TEST_F(AchievementTaskTest, VectorsWithoutAProxyAreNotCleared) {
  // The vector's first word points to its proxy; zeroing it stands for a shared queue whose proxy
  // could not be allocated.
  Poke<uint32_t>(Queue().address(), 0);
  {
    xrt::testkit::FailingAllocator fail(1);  // the retry queue's proxy
    Construct();
  }
  EXPECT_FALSE(log().Contains("trap"));
  EXPECT_EQ(Peek<uint32_t>(RetryQueue()), 0u);
  EXPECT_EQ(State(), Addr(sym::AchievementTask_StartState));
  EXPECT_EQ(events_, (std::vector<Event>{{"position", {9}}}));
}

// A check or write still running when the task goes is cancelled before
// its blocks are freed; an idle task cancels nothing.
TEST_F(AchievementTaskTest, DestructionCancelsAPendingCallBeforeFreeing) {
  const struct {
    CodeSymbol state;
    bool pending;
  } cases[] = {{sym::AchievementTask_CreatorWaitState, true},
               {sym::AchievementTask_WriteWaitState, true},
               {sym::AchievementTask_IdleState, false}};
  for (const auto& [wait, pending] : cases) {
    events_.clear();
    Construct();
    // Frame 6 completes the failed write and puts its id into the retry queue, which gives the
    // destructor both a storage block and a proxy to free.
    outcomes_ = {0, kWriteFailed};  // a failed write: the retry queue gets storage
    Enqueue(1);
    Frames(6);
    ASSERT_NE(Peek<uint32_t>(RetryQueue() + 12), 0u);
    const uint32_t storage = Peek<uint32_t>(RetryQueue() + 12);
    const uint32_t proxy = Peek<uint32_t>(RetryQueue());
    // Carries the task through another check and write until it reaches the wanted state. For the
    // idle case the loop ends at once, as frame 6 has already left the task idle.
    Enqueue(2);
    while (State() != Addr(wait)) Frame();
    bool cancelled = false;
    FakeImport("XCancelOverlapped", [&](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), task_ + offsetof(AchievementTask, overlapped));
      // The storage block serves as the witness for the order: if the destructor freed the vector
      // before cancelling, the block would already be dead here.
      EXPECT_TRUE(IsLiveBlock(storage)) << "cancelled before the blocks are freed";
      cancelled = true;
      Poke<uint32_t>(uint32_t(ctx.r3), 1223);
      pending_ = 0;
    });
    Call(sym::AchievementTask_Destructor, task_);
    EXPECT_EQ(cancelled, pending);
    EXPECT_FALSE(IsLiveBlock(storage));
    EXPECT_FALSE(IsLiveBlock(proxy));
    EXPECT_EQ(VectorWords(RetryQueue()), (std::vector<uint32_t>{}));
    // The idle case never runs the fake that clears this. Anything left pending would be completed
    // in the next round's first frame, taking an outcome meant for the new task.
    pending_ = 0;
  }
}

}  // namespace
}  // namespace orvane::main_image
