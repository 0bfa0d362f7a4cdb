/*
 * Drives the clip download and upload tasks frame by frame against fake storage calls, with the
 * tests deciding how a transfer ends. The fixture builds a task on the guest heap, Step runs its
 * current state routine once, and the fakes log their arguments in imports_, so values and call
 * order can both be compared. A transfer that starts leaves kCallPending in the task's overlapped
 * word; a test completes it by poking another value there, or cancels it by poking 2 into the wait
 * result. The outcome is read from the guest word at result_, often preset to 77 to show whether
 * it was written.
 */
#include <gtest/gtest.h>

#include "generated/default/frontend/online_screens.h"
#include "generated/default/tests/console_hub_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kBoard = 214;
constexpr uint64_t kOwner = 0x0009000012345678ull;

// The download's and the upload's words the tests read.
constexpr uint32_t kDownloadSize = 1192;
// These are byte offsets from the start of the task. Tests poke the wait result and overlapped
// words to end a transfer, so a changed task layout has to be carried over here or the pokes land
// in other fields.
constexpr uint32_t kDownloadWaitResult = 80;
constexpr uint32_t kDownloadOverlapped = 84;
constexpr uint32_t kDownloadPath = 132;
constexpr uint32_t kUploadSize = 1164;
constexpr uint32_t kUploadWaitResult = 80;
constexpr uint32_t kUploadOverlapped = 92;
constexpr uint32_t kUploadPath = 120;
constexpr uint32_t kUploadClip = 1152;

// The clip tasks against a storage service whose transfers the test ends.
class ClipTransferTest : public ConsoleHubTest {
 protected:
  ClipTransferTest() {
    SeedOverlappedTasks();
    SeedTable(sym::ClipDownloadTask_vtable, {Addr(sym::ClipDownloadTask_DeletingDestructor)});
    SeedTable(sym::ClipUploadTask_vtable, {Addr(sym::ClipUploadTask_DeletingDestructor)});
    signin_ = Alloc(sizeof(UserState));
    SetPart(offsetof(ConsoleServices, user_state), signin_);
    SetUser(2, 2);
    // Both path fakes log through this. Addresses inside the task are logged as offsets from
    // task_base_, and the words behind r5 and r9 by value, so expectations do not depend on where
    // the heap put the task.
    const auto build_path = [this](const std::string& name, uint64_t who, PPCContext& ctx) {
      imports_.push_back(name + Words({who, ctx.r4, Peek<uint32_t>(uint32_t(ctx.r5)), ctx.r6, ctx.r7,
                                       ctx.r8 - task_base_, Peek<uint32_t>(uint32_t(ctx.r9))}));
      ctx.r3 = path_result_;
    };
    FakeImport("XStorageBuildServerPathByXuid",
               [build_path](PPCContext& ctx, uint8_t*) { build_path("path of", ctx.r3, ctx); });
    FakeImport("XStorageBuildServerPath",
               [build_path](PPCContext& ctx, uint8_t*) { build_path("path for user", ctx.r3, ctx); });
    FakeImport("XStorageDownloadToMemory", [this](PPCContext& ctx, uint8_t*) {
      // The byte at buffer_ + 9 is sampled at the moment of the call. A test presets it to 0xCC,
      // so a logged 0 shows that the task cleared the buffer before starting the transfer.
      imports_.push_back("download" + Words({ctx.r3, ctx.r4 - task_base_, ctx.r5, ctx.r6 == buffer_, ctx.r7,
                                             Peek<uint8_t>(buffer_ + 9)}));
      // Kept so that a test can write the received byte count into the first word of the results
      // block.
      results_ = uint32_t(ctx.r8);
      if (starts_) Poke<uint32_t>(uint32_t(ctx.r9), kCallPending);
      ctx.r3 = starts_ ? kCallPending : 1;
    });
    FakeImport("XStorageUploadFromMemory", [this](PPCContext& ctx, uint8_t*) {
      // Reads the data through r6 instead of comparing it with clip_, because the task uploads its
      // own copy. Byte 2 of the clip is 0x40 + 2 = 0x42.
      imports_.push_back("upload" + Words({ctx.r3, ctx.r4 - task_base_, ctx.r5, Peek<uint8_t>(uint32_t(ctx.r6) + 2)}));
      if (starts_) Poke<uint32_t>(uint32_t(ctx.r7), kCallPending);
      ctx.r3 = starts_ ? kCallPending : 1;
    });
    buffer_ = Alloc(64);
    clip_ = Alloc(16);
    for (uint32_t i = 0; i < 16; ++i) Poke<uint8_t>(clip_ + i, uint8_t(0x40 + i));
    result_ = Alloc(4);
  }
  void SetUser(uint32_t user, uint32_t state) {
    Poke<uint32_t>(signin_ + offsetof(UserState, active_user), user);
    // A user of kNoUser or above gets no sign-in word; an index such as 0xFFFFFFFF would write
    // outside the array.
    if (user < kNoUser) Poke<uint32_t>(signin_ + offsetof(UserState, sign_in) + 4 * user, state);
  }
  uint32_t MakeDownload() {
    // Must be set before the constructor runs and name the newest task, because the fakes subtract
    // it from the addresses they log.
    task_base_ = HeapAlloc(kDownloadSize);
    Call(sym::ClipDownloadTask_ClipDownloadTask, task_base_, kBoard, kOwner, buffer_, uint32_t{64}, result_);
    return task_base_;
  }
  uint32_t MakeUpload() {
    task_base_ = HeapAlloc(kUploadSize);
    Call(sym::ClipUploadTask_ClipUploadTask, task_base_, kBoard, clip_, uint32_t{16}, result_);
    return task_base_;
  }
  // The routine that the next Step will run, not the one that has just run.
  uint32_t State(uint32_t task) { return gp<StateMachineTask>(task)->state_routine.get(); }

  uint32_t signin_ = 0, buffer_ = 0, clip_ = 0, result_ = 0, results_ = 0;
  uint32_t path_result_ = 0;
  bool starts_ = true;
};

TEST_F(ClipTransferTest, ADownloadDeliversTheBytesReceived) {
  struct Case {
    const char* what;
    bool starts;
    uint32_t result;
    bool cancel;
    uint32_t bytes;
  } cases[] = {
      {"received", true, 0, false, 40},
      {"failed", true, 0x8015C004, false, 0},
      {"did not start", false, 0, false, 0},
      {"cancelled in the frame it completes", true, 0, true, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    starts_ = test.starts;
    Poke<uint32_t>(result_, 77);
    Poke<uint8_t>(buffer_ + 9, 0xCC);
    const uint32_t task = MakeDownload();
    // Two frames pass before the transfer: the first leads to CheckUser, the second runs it. The
    // third builds the path, starts the download and puts up the wait text, so the log is cleared
    // right before it.
    Step(task);
    EXPECT_EQ(State(task), Addr(sym::ClipDownloadTask_CheckUser));
    Step(task);
    imports_.clear();
    Step(task);
    // The wait text is expected even when the download did not start. The upload task differs: it
    // logs just two calls in that case.
    EXPECT_EQ(imports_, (std::vector<std::string>{
                            "path of" + Words({kOwner, 1, kBoard, 4, Addr(sym::ClipDownloadItemName), kDownloadPath,
                                               0x400}),
                            "download" + Words({2, kDownloadPath, 64, 1, 20, 0}),
                            "wait text" + Words({3, kDownloadWaitResult, 300, 1})}));
    imports_.clear();
    if (test.starts) {
      Step(task);
      EXPECT_EQ(State(task), Addr(sym::ClipDownloadTask_Poll));
      // Set for the failed and cancelled cases too, so their expected 0 shows that the task drops
      // the count.
      Poke<uint32_t>(results_, 40);
      Poke<uint32_t>(task + kDownloadOverlapped, test.result);
      // The call has already completed with 0 here, yet the cancellation wins and no bytes are
      // reported.
      if (test.cancel) Poke<uint32_t>(task + kDownloadWaitResult, 2);
    }
    // A download that did not start reports in this frame, its fourth; one that started has polled
    // once before.
    Step(task);
    EXPECT_EQ(Peek<uint32_t>(result_), test.bytes);
    EXPECT_EQ(State(task), Addr(sym::ClipDownloadTask_Finish));
    Step(task);
    EXPECT_TRUE(Finished(task));
    Call(sym::ClipDownloadTask_DeletingDestructor, task, uint32_t{1});
  }
}

TEST_F(ClipTransferTest, ADownloadWithoutAnActiveUserTouchesNothing) {
  // The check fails before the task writes anything, so 77 and 0xCC survive. A failed transfer
  // differs: it reports 0 and has cleared the buffer.
  SetUser(0xFFFFFFFF, 0);
  Poke<uint32_t>(result_, 77);
  Poke<uint8_t>(buffer_ + 9, 0xCC);
  const uint32_t task = MakeDownload();
  Step(task);
  Step(task);
  EXPECT_EQ(State(task), Addr(sym::ClipDownloadTask_Finish));
  Step(task);
  EXPECT_TRUE(Finished(task));
  EXPECT_TRUE(imports_.empty());
  EXPECT_EQ(Peek<uint32_t>(result_), 77u);
  EXPECT_EQ(Peek<uint8_t>(buffer_ + 9), 0xCC);
}

// A cancelled download waits for the system before it finishes.
TEST_F(ClipTransferTest, ACancelledDownloadPollsUntilTheCallIsGone) {
  const uint32_t task = MakeDownload();
  for (int i = 0; i < 3; ++i) Step(task);
  Poke<uint32_t>(task + kDownloadWaitResult, 2);
  // The overlapped block lies inside the task, so it is the task's own block that must be live
  // when the call is cancelled.
  watched_ = task;
  imports_.clear();
  // The fake cancel replaces the pending value with 1223, so this same frame can move on to
  // Finish.
  Step(task);
  EXPECT_EQ(imports_, (std::vector<std::string>{"cancel, block live"}));
  EXPECT_EQ(Peek<uint32_t>(result_), 0u);
  EXPECT_EQ(State(task), Addr(sym::ClipDownloadTask_Finish));
}

TEST_F(ClipTransferTest, AnUploadReportsItsOutcome) {
  struct Case {
    const char* what;
    uint32_t user, state;
    uint32_t path_result;
    bool starts;
    uint32_t result;
    bool cancel;
    uint32_t status;
    int frames;  // from the start of the check to the report
    // Log entries after the first frame: path, upload and wait text make 3, and the cancelled case
    // adds one.
    size_t calls;
  } cases[] = {
      {"done", 2, 2, 0, true, 0, false, 1, 4, 3},
      {"failed", 2, 2, 0, true, 0x8015C004, false, 5, 5, 3},
      {"cancelled", 2, 2, 0, true, 0, true, 2, 5, 4},
      {"no active user", 4, 0, 0, true, 0, false, 3, 3, 0},
      {"signed in locally only", 2, 1, 0, true, 0, false, 4, 3, 0},
      {"no server path", 2, 2, 1, true, 0, false, 5, 4, 1},
      {"the upload did not start", 2, 2, 0, false, 0, false, 5, 4, 2},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    SetUser(test.user, test.state);
    path_result_ = test.path_result;
    starts_ = test.starts;
    Poke<uint32_t>(result_, 77);
    const uint32_t task = MakeUpload();
    Step(task);
    imports_.clear();
    int frames = 0;
    // The limit keeps a task that never finishes from hanging the test; the frame count then fails
    // instead.
    while (!Finished(task) && frames < 10) {
      Step(task);
      ++frames;
      // Ends the transfer as soon as the task reaches Poll, so the expected frame counts contain
      // no waiting for the service.
      if (State(task) == Addr(sym::ClipUploadTask_Poll)) {
        Poke<uint32_t>(task + kUploadOverlapped, test.result);
        if (test.cancel) Poke<uint32_t>(task + kUploadWaitResult, 2);
      }
    }
    EXPECT_EQ(frames, test.frames);
    EXPECT_EQ(Peek<uint32_t>(result_), test.status);
    EXPECT_EQ(imports_.size(), test.calls);
    // With fewer calls the upload was not attempted, and index 1 would lie past the end of the
    // log.
    if (test.calls >= 2) {
      EXPECT_EQ(imports_[0], "path for user" + Words({2, 1, kBoard, 4, Addr(sym::ClipUploadItemName), kUploadPath,
                                                       0x400}));
      EXPECT_EQ(imports_[1], "upload" + Words({2, kUploadPath, 16, 0x42}));
    }
    Call(sym::ClipUploadTask_DeletingDestructor, task, uint32_t{1});
  }
}

TEST_F(ClipTransferTest, AnUploadWithoutRoomForTheClipFails) {
  uint32_t task = 0;
  {
    // Allocated before the allocator is told to fail, so the allocation that fails is the
    // constructor's copy of the clip.
    task_base_ = task = HeapAlloc(kUploadSize);
    xrt::testkit::FailingAllocator fail(1);
    Call(sym::ClipUploadTask_ClipUploadTask, task, kBoard, clip_, uint32_t{16}, result_);
  }
  EXPECT_EQ(Peek<uint32_t>(task + kUploadClip), 0u);
  // Allocation works again here. The missing copy alone makes the task report 5, the status of a
  // failed upload, without any storage call.
  Step(task);
  Step(task);
  EXPECT_TRUE(Finished(task));
  EXPECT_EQ(Peek<uint32_t>(result_), 5u);
  EXPECT_TRUE(imports_.empty());
  Call(sym::ClipUploadTask_DeletingDestructor, task, uint32_t{1});
}

// Deleted while pending: the wait text is asked to close and the call is
// cancelled while the clip copy still lives.
TEST_F(ClipTransferTest, DeletionWhilePendingCancelsBeforeFreeing) {
  const uint32_t upload = MakeUpload();
  // Three frames bring the upload to a pending call.
  for (int i = 0; i < 3; ++i) Step(upload);
  watched_ = Peek<uint32_t>(upload + kUploadClip);
  imports_.clear();
  Call(sym::ClipUploadTask_DeletingDestructor, upload, uint32_t{1});
  EXPECT_EQ(imports_, (std::vector<std::string>{"close wait text 0", "cancel, block live"}));
  EXPECT_FALSE(IsLiveBlock(watched_));

  const uint32_t download = MakeDownload();
  for (int i = 0; i < 4; ++i) Step(download);
  Poke<uint32_t>(download + kDownloadOverlapped, 0);
  imports_.clear();
  Call(sym::ClipDownloadTask_DeletingDestructor, download, uint32_t{1});
  EXPECT_TRUE(imports_.empty()) << "a completed call is not cancelled";
  EXPECT_FALSE(IsLiveBlock(download));
}

}  // namespace
}  // namespace orvane::main_image
