/*
 * Steps a guest ContentTask through its states and checks results, system calls and open handles
 * against the fake store. A test builds the task, may alter its fields or the store's script, and
 * calls Update until IsFinished answers 1. On the way the task checks the device, enumerates
 * packages for its name, opens the match, does the file step and closes the package. An orderly
 * end uses a polled close, while a failed file step without a callback goes through an abort that
 * blocks until the package is closed. A second fixture adds a callback whose answer can repeat the
 * file step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/services/content_task.h"
#include "generated/default/tests/content_store_test.h"
#include "generated/default/text/guest_string.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kBufferSize = 64;

class ContentTaskTest : public ContentStoreTest {
 protected:
  ContentTaskTest() {
    buffer_ = Alloc(kBufferSize);
    count_ = Alloc(4);
    // A filler that differs from 0 and from the sizes used here, so a count that was not written
    // shows.
    Poke<uint32_t>(count_, 0xCCCC);
  }

  gp<ContentTask> NewTask(const std::string& file_name = "SAVE0001", const std::string& path = "data.bin") {
    task_ = gp<ContentTask>(HeapAlloc(sizeof(ContentTask)));
    Call(sym::ContentTask_ContentTask, task_, NewString(file_name), NewWideString(u"Orvane save"), NewString(path));
    return task_;
  }
  gp<ContentTask> NewOperation(ContentOperation operation, const std::string& file_name = "SAVE0001") {
    NewTask(file_name);
    switch (operation) {
      case kContentWrite:
        Call(sym::ContentTask_SetupWrite, task_, buffer_, int32_t{8});
        break;
      case kContentRead:
        Call(sym::ContentTask_SetupRead, task_, buffer_, int32_t{kBufferSize}, count_);
        break;
      case kContentSizeQuery:
        Call(sym::ContentTask_SetupSizeQuery, task_, count_);
        break;
      case kContentDelete:
        // Deletes have no set-up of their own: the operation and flags
        // that open the existing package.
        task_->operation = kContentDelete;
        task_->content_flags = kOpenExistingPackage;
        break;
    }
    return task_;
  }
  void Step() { Call(sym::ContentTask_Update, task_); }
  bool Finished() { return Call<uint32_t>(sym::ContentTask_IsFinished, task_) == 1; }
  // Steps until the task is finished; its result.
  uint32_t Run(int limit = 200) {
    // A task that ended in its constructor is not stepped at all. The limit makes a stuck task
    // fail the check below.
    for (int i = 0; i < limit && !Finished(); ++i) Step();
    EXPECT_TRUE(Finished());
    return Call<uint32_t>(sym::ContentTask_GetResult, task_);
  }
  uint32_t State() { return task_->state_routine; }
  void Destroy() { Call(sym::ContentTask_DeletingDestructor, task_); }
  void DestroyInPlace() { Call(sym::ContentTask_Destructor, task_); }
  std::string BufferText(uint32_t length) {
    return std::string(reinterpret_cast<const char*>(base() + buffer_), length);
  }

  gp<ContentTask> task_;
  uint32_t buffer_ = 0;
  uint32_t count_ = 0;
};

TEST_F(ContentTaskTest, WithoutAnActiveUserTheTaskEndsAtOnceWithoutASystemCall) {
  for (uint32_t user : {4u, 0xFFFFFFFFu}) {
    SetUser(user);
    NewTask();
    EXPECT_TRUE(Finished());
    EXPECT_EQ(task_->result.get(), kContentNoUser);
    EXPECT_EQ(task_->content_data.file_name[0], 0) << "the names are not stored";
    EXPECT_EQ(task_->path.size.get(), 0u);
    // The invalid handle value stands for no file before one is opened; after a file is closed the
    // field holds 0 instead.
    EXPECT_EQ(task_->file.get(), 0xFFFFFFFFu);
    EXPECT_TRUE(log_.empty());
  }
}

TEST_F(ContentTaskTest, ConstructionStoresTheNamesAndTheSetUpsChooseTheOperation) {
  NewTask("SAVE0001", "folder/data.bin");
  EXPECT_EQ(std::string(task_->content_data.file_name), "SAVE0001");
  EXPECT_EQ(task_->content_data.display_name[0].get(), uint16_t{'O'});
  EXPECT_EQ(task_->content_data.content_type.get(), kSavedGameContent);
  EXPECT_EQ(task_->content_data.device_id.get(), 0u);
  EXPECT_EQ(ReadString(task_.address() + offsetof(ContentTask, path)), "folder/data.bin");
  EXPECT_EQ(State(), Addr(sym::ContentTask_CheckDeviceState));

  struct Case {
    ContentOperation operation;
    uint32_t access, disposition, flags;
  };
  // The write uses the Win32 generic-write access with create-always (2); the two reading
  // operations use generic-read with open-existing (3).
  for (const Case& k : {Case{kContentWrite, 0x40000000, 2, 2}, Case{kContentRead, 0x80000000, 3, 3},
                        Case{kContentSizeQuery, 0x80000000, 3, 3}}) {
    NewOperation(k.operation);
    EXPECT_EQ(task_->operation.get(), k.operation);
    EXPECT_EQ(task_->file_access.get(), k.access);
    EXPECT_EQ(task_->file_disposition.get(), k.disposition);
    EXPECT_EQ(task_->content_flags.get(), k.flags);
  }
}

TEST_F(ContentTaskTest, NamesLongerThanTheRecordAreCutAtItsLimit) {
  NewTask(std::string(60, 'N'));
  // Of the 60 characters, kContentFileNameChars - 1 are kept, which leaves the last place for the
  // terminator.
  EXPECT_EQ(std::string(task_->content_data.file_name), std::string(kContentFileNameChars - 1, 'N'));
}

TEST_F(ContentTaskTest, TheTaskWaitsForTheDeviceSelectorAndEndsWithoutADevice) {
  SetDevice(kDeviceRequestPending, 0);
  NewOperation(kContentRead);
  Step();
  // The state is set again before each update. Neither a pending request nor state 3 ends the
  // wait, even when seen repeatedly.
  for (uint32_t state : {kDeviceRequestPending, 3u, 3u, 3u}) {
    SetDevice(state, 0);
    Step();
    EXPECT_EQ(State(), Addr(sym::ContentTask_WaitDeviceState));
  }
  // The selector has answered but with device id 0, which means that nothing was chosen.
  SetDevice(kStorageDeviceChosen, 0);
  EXPECT_EQ(Run(), kNoStorageDevice);
  EXPECT_FALSE(Called("XContentCreateEnumerator"));
}

// A hub whose storage-device part could not be made has no device and no
// selector to ask for: every operation ends with "no storage device
// chosen".
TEST_F(ContentTaskTest, WithoutAStorageDevicePartEveryOperationEndsWithoutADevice) {
  DropDevicePart();
  for (ContentOperation operation : {kContentWrite, kContentRead, kContentSizeQuery, kContentDelete}) {
    SCOPED_TRACE(int(operation));
    NewOperation(operation);
    EXPECT_EQ(Run(), kNoStorageDevice);
    EXPECT_EQ(task_->content_data.device_id.get(), 0u);
  }
  EXPECT_TRUE(log_.empty());
}

TEST_F(ContentTaskTest, AGoneDeviceIsForgottenAndTheSelectorAskedFor) {
  device_data_result_ = 1167;
  NewOperation(kContentRead);
  Step();
  // One failed device query clears the stored id and moves the device object to a pending selector
  // request, both within the first update.
  EXPECT_EQ(DeviceId(), 0u);
  EXPECT_EQ(DeviceState(), kDeviceRequestPending);
  EXPECT_EQ(SelectorFlags(), 0x200u);
  Step();
  EXPECT_EQ(State(), Addr(sym::ContentTask_WaitDeviceState));
  device_data_result_ = kCallSucceeded;
  SetDevice(kStorageDeviceChosen, kDevice);
  Step();
  // A single update takes the chosen device into the record and goes on to the enumeration.
  EXPECT_EQ(task_->content_data.device_id.get(), kDevice);
  EXPECT_EQ(State(), Addr(sym::ContentTask_CreateEnumeratorState));
}

TEST_F(ContentTaskTest, AMissingPackageEndsEveryOperationButTheWriteWithNoSuchPackage) {
  struct Case {
    ContentOperation operation;
    uint32_t end;
  };
  // The list can end in two ways, success with no item or kEnumerationFailed, and both mean here
  // that the package is missing.
  for (const Case& k : {Case{kContentRead, kCallSucceeded}, Case{kContentSizeQuery, kCallSucceeded},
                        Case{kContentDelete, kCallSucceeded}, Case{kContentRead, kEnumerationFailed},
                        Case{kContentDelete, kEnumerationFailed}}) {
    enumeration_end_ = k.end;
    AddPackage("OTHER");
    NewOperation(k.operation);
    EXPECT_EQ(Run(), kNoSuchPackage);
    EXPECT_EQ(CallCount("XEnumerate"), 2u) << "the other package, then the end";
    EXPECT_FALSE(Called("XContentCreate"));
    Destroy();
    EXPECT_TRUE(NoOpenHandles()) << "the destructor closes the enumeration";
    // Without these resets the next round would list two packages named OTHER and count the calls
    // of earlier rounds.
    packages_.clear();
    log_.clear();
  }
}

TEST_F(ContentTaskTest, AWriteOfAMissingPackageCreatesItAlways) {
  for (uint32_t end : {kCallSucceeded, kEnumerationFailed}) {
    enumeration_end_ = end;
    // Poke stores the most significant byte first, so the eight bytes in guest memory, and then in
    // the file, run from 01 to 08.
    Poke<uint64_t>(buffer_, 0x0102030405060708ull);
    NewOperation(kContentWrite);
    EXPECT_EQ(Run(), kContentDone);
    EXPECT_EQ(create_flags_.back(), kCreateAlways);
    EXPECT_EQ(files_.at("save:\\data.bin"), std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    Destroy();
    EXPECT_TRUE(NoOpenHandles());
    EXPECT_FALSE(package_mounted_);
  }
}

TEST_F(ContentTaskTest, TheFirstPackageOfTheExactNameIsOpened) {
  // The near match comes first, so the first enumeration is passed over and the second matches;
  // the third package is not asked for.
  AddPackage("save0001");
  AddPackage("SAVE0001");
  AddPackage("SAVE0001");
  AddFile("data.bin", "abc");
  NewOperation(kContentRead);
  EXPECT_EQ(Run(), kContentDone);
  EXPECT_EQ(CallCount("XEnumerate"), 2u) << "a name in other letters does not match";
  EXPECT_EQ(create_flags_, std::vector<uint32_t>{kOpenExistingPackage});
  EXPECT_EQ(roots_, (std::vector<std::string>{"save", "save"})) << "created and closed under one root";
  EXPECT_EQ(opened_paths_, std::vector<std::string>{"save:\\data.bin"});
}

TEST_F(ContentTaskTest, EachOverlappedStepWaitsWhileItsCallRuns) {
  // The polls apply to each started call anew, so 3 calls times 4 polls make 12.
  pending_polls_ = 3;
  AddPackage("SAVE0001");
  AddFile("data.bin", "abc");
  NewOperation(kContentRead);
  EXPECT_EQ(Run(), kContentDone);
  EXPECT_EQ(CallCount("XGetOverlappedResult"), 3u * (3 + 1)) << "enumeration, create and close: three polls each, then the outcome";
}

TEST_F(ContentTaskTest, PackageCreateFailures) {
  struct Case {
    ContentOperation operation;
    uint32_t answer;
    std::vector<uint32_t> outcomes;
    uint32_t result;
    std::vector<uint32_t> flags;
  };
  // An answer other than kCallPending is final at the call; a pending one takes its result from
  // outcomes. A write whose second create also fails ends with kContentCallFailed, where a read
  // whose package cannot be opened ends with kPackageUnopenable.
  const Case cases[] = {
      {kContentRead, kPackageCorrupt, {}, kPackageUnopenable, {3}},
      {kContentRead, 87, {}, kContentCallFailed, {3}},
      {kContentRead, kCallPending, {1392}, kPackageUnopenable, {3}},
      // A write that could not open its package makes it anew, once.
      {kContentWrite, kCallPending, {1392, kCallSucceeded}, kContentDone, {3, 2}},
      {kContentWrite, kCallPending, {1392, 1392}, kContentCallFailed, {3, 2}},
  };
  for (const Case& k : cases) {
    AddPackage("SAVE0001");
    AddFile("data.bin", "abc");
    create_answer_ = k.answer;
    create_outcomes_ = k.outcomes;
    create_flags_.clear();
    NewOperation(k.operation);
    // The write's set-up chooses create-always, which would hide the fallback. Starting from
    // open-existing gives the flags 3 and then 2.
    task_->content_flags = kOpenExistingPackage;
    EXPECT_EQ(Run(), k.result);
    EXPECT_EQ(create_flags_, k.flags);
    Destroy();
    EXPECT_TRUE(NoOpenHandles());
    packages_.clear();
  }
}

TEST_F(ContentTaskTest, ReadsNeverExceedTheCapacityAndReportTheCount) {
  struct Case {
    std::string contents;
    uint32_t read;
  };
  // The count asked for is min(file size, 64): 100 gives 64 and 5 gives 5. For the empty file
  // ReadFile is still called, with 0; read_counts_ would otherwise end with the 5 of the round
  // before.
  for (const Case& k : {Case{std::string(100, 'x'), kBufferSize}, Case{"short", 5}, Case{"", 0}}) {
    AddPackage("SAVE0001");
    AddFile("data.bin", k.contents);
    NewOperation(kContentRead);
    EXPECT_EQ(Run(), kContentDone);
    EXPECT_EQ(read_counts_.back(), k.read);
    EXPECT_EQ(Peek<uint32_t>(count_), k.read);
    EXPECT_EQ(BufferText(k.read), k.contents.substr(0, k.read));
    Destroy();
    packages_.clear();
  }
}

TEST_F(ContentTaskTest, AFileTheSystemCannotSizeIsNotReadAndFails) {
  AddPackage("SAVE0001");
  AddFile("data.bin", "abc");
  size_fails_ = true;
  NewOperation(kContentRead);
  EXPECT_EQ(Run(), kContentCallFailed);
  EXPECT_FALSE(Called("ReadFile"));
  EXPECT_EQ(Peek<uint32_t>(count_), 0u);
  EXPECT_TRUE(waited_for_close_) << "the abort closes the package";
  Destroy();
  EXPECT_TRUE(NoOpenHandles());
}

TEST_F(ContentTaskTest, TheSizeQueryStoresTheSizeOnlyWhereAsked) {
  for (bool wanted : {true, false}) {
    AddPackage("SAVE0001");
    AddFile("data.bin", "twelve bytes");
    NewOperation(kContentSizeQuery);
    if (!wanted) task_->count_out = 0;
    EXPECT_EQ(Run(), kContentDone);
    EXPECT_EQ(Peek<uint32_t>(count_), wanted ? 12u : 0xCCCCu);
    Poke<uint32_t>(count_, 0xCCCC);
    Destroy();
    packages_.clear();
  }
}

TEST_F(ContentTaskTest, FileStepFailuresWithoutACallbackAbort) {
  struct Case {
    ContentOperation operation;
    bool file_exists, read_ok, write_ok, delete_ok;
    uint32_t result;
  };
  // A missing file gives a read kContentFileUnopenable but a delete the general
  // kContentCallFailed.
  for (const Case& k : {Case{kContentRead, false, true, true, true, kContentFileUnopenable},
                        Case{kContentRead, true, false, true, true, kContentCallFailed},
                        Case{kContentWrite, true, true, false, true, kContentCallFailed},
                        Case{kContentDelete, false, true, true, true, kContentCallFailed},
                        Case{kContentDelete, true, true, true, false, kContentCallFailed}}) {
    AddPackage("SAVE0001");
    files_.clear();
    if (k.file_exists) AddFile("data.bin", "abc");
    read_ok_ = k.read_ok;
    write_ok_ = k.write_ok;
    delete_ok_ = k.delete_ok;
    waited_for_close_ = false;
    NewOperation(k.operation);
    EXPECT_EQ(Run(), k.result);
    EXPECT_TRUE(waited_for_close_);
    EXPECT_EQ(task_->package_open, 0);
    // Checked before Destroy, so it is the abort that has released the handles and not the
    // destructor.
    EXPECT_TRUE(NoOpenHandles());
    Destroy();
    packages_.clear();
  }
}

TEST_F(ContentTaskTest, ADeleteRemovesTheFileAndClosesThePackage) {
  AddPackage("SAVE0001");
  AddFile("data.bin", "abc");
  NewOperation(kContentDelete);
  EXPECT_EQ(Run(), kContentDone);
  EXPECT_EQ(files_.count("save:\\data.bin"), 0u);
  EXPECT_FALSE(waited_for_close_) << "closed through the polled close";
  Destroy();
}

TEST_F(ContentTaskTest, AFailedCloseEndsWithAFailure) {
  AddPackage("SAVE0001");
  AddFile("data.bin", "abc");
  // The failure comes from the close alone, as the read itself succeeds. The task still drops
  // package_open, so the destructor finds no package to close.
  close_outcome_ = 5;
  NewOperation(kContentRead);
  EXPECT_EQ(Run(), kContentCallFailed);
  EXPECT_EQ(task_->package_open, 0);
  Destroy();
  EXPECT_FALSE(Called("XGetOverlappedResult wait")) << "a closed package is not closed again";
}

// The creator's completion routine: answers by reason, counts its calls.
class FileCallbackTest : public ContentTaskTest {
 protected:
  FileCallbackTest() {
    // The guest passes the context in r3, the reason in r4 and the addresses of the path, buffer
    // and size fields in r5 to r7, so a callback can reach the fields that the next run of the
    // file step uses.
    callback_ = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      reasons_.push_back(uint32_t(ctx.r4));
      EXPECT_EQ(uint32_t(ctx.r3), kContext);
      EXPECT_EQ(uint32_t(ctx.r5), task_.address() + offsetof(ContentTask, path));
      EXPECT_EQ(uint32_t(ctx.r6), task_.address() + offsetof(ContentTask, buffer));
      EXPECT_EQ(uint32_t(ctx.r7), task_.address() + offsetof(ContentTask, size));
      // Answer 1 repeats the file step and 0 finishes it; with no scripted answer left the routine
      // finishes.
      ctx.r3 = answers_.empty() ? 0 : answers_.front();
      if (!answers_.empty()) answers_.erase(answers_.begin());
    });
    AddPackage("SAVE0001");
  }
  void WithCallback() {
    // Writes into task_, so an operation has to be built first.
    task_->file_callback = callback_;
    task_->file_callback_context = kContext;
  }
  // Steps to the file step.
  void ReachFileStep() {
    for (int i = 0; i < 50 && State() != Addr(sym::ContentTask_FileState); ++i) Step();
    ASSERT_EQ(State(), Addr(sym::ContentTask_FileState));
  }

  static constexpr uint32_t kContext = 0xC0C0;
  uint32_t callback_ = 0;
  std::vector<uint32_t> answers_;
  std::vector<uint32_t> reasons_;
};

TEST_F(FileCallbackTest, AnUnopenableFileIsTriedTenTimesAnUpdateUntilTheCallbackFinishes) {
  NewOperation(kContentRead);
  WithCallback();
  // Ten failed opens in the first update use up ten answers. The second update gets the two that
  // are left, then the default 0 on its third try, which makes 13 calls in all.
  answers_ = std::vector<uint32_t>(12, 1);
  failing_opens_ = 100;
  ReachFileStep();
  Step();
  EXPECT_EQ(CallCount("CreateFile"), 10u);
  EXPECT_EQ(State(), Addr(sym::ContentTask_FileState)) << "the state stays for a fresh set of attempts";
  Step();
  EXPECT_EQ(CallCount("CreateFile"), 13u) << "two more answers to go on, then finish";
  EXPECT_EQ(reasons_, std::vector<uint32_t>(13, 6));
  EXPECT_EQ(Run(), kContentDone) << "the close's result";
  Destroy();
}

TEST_F(FileCallbackTest, ACallbackThatGoesOnRunsTheStepAgainOnTheNextUpdate) {
  AddFile("data.bin", "abc");
  AddFile("next.bin", "defg");
  NewOperation(kContentRead);
  WithCallback();
  answers_ = {1, 0};
  ReachFileStep();
  Step();
  EXPECT_EQ(State(), Addr(sym::ContentTask_FileState));
  EXPECT_EQ(task_->package_open, 1);
  EXPECT_EQ(task_->file.get(), 0u) << "the file is closed between the runs";
  GuestContext c = Guest();
  // Changing the path while the file is closed but the package is open makes the next run read
  // another file through the same open package.
  AssignText(c, task_.at<GuestString>(offsetof(ContentTask, path)), String("next.bin"));
  Step();
  EXPECT_EQ(State(), Addr(sym::ContentTask_CloseWaitState));
  EXPECT_EQ(opened_paths_, (std::vector<std::string>{"save:\\data.bin", "save:\\next.bin"}));
  EXPECT_EQ(Peek<uint32_t>(count_), 4u);
  EXPECT_EQ(reasons_, (std::vector<uint32_t>{1, 1}));
  EXPECT_EQ(Run(), kContentDone);
  Destroy();
}

TEST_F(FileCallbackTest, AFailedReadIsReportedAndTheCallbackDecides) {
  AddFile("data.bin", "abc");
  read_ok_ = false;
  NewOperation(kContentRead);
  WithCallback();
  answers_ = {0};
  // Without a callback the same failed read ends with kContentCallFailed; here the answer 0 leads
  // to an orderly close, whose success becomes the result.
  EXPECT_EQ(Run(), kContentDone);
  EXPECT_EQ(reasons_, std::vector<uint32_t>{9});
  Destroy();
}

TEST_F(ContentTaskTest, DestroyingATaskWithAnOpenPackageClosesItFirst) {
  AddPackage("SAVE0001");
  AddFile("data.bin", "abc");
  NewOperation(kContentRead);
  for (int i = 0; i < 50 && State() != Addr(sym::ContentTask_FileState); ++i) Step();
  ASSERT_EQ(task_->package_open, 1);
  ASSERT_TRUE(package_mounted_);
  Destroy();
  EXPECT_TRUE(waited_for_close_);
  EXPECT_FALSE(package_mounted_);
  EXPECT_TRUE(NoOpenHandles());
}

TEST_F(ContentTaskTest, TheAbortReleasesOnceAndMayRunAgain) {
  AddPackage("OTHER");
  NewOperation(kContentRead);
  // Six updates bring the task to a point where it holds its enumeration buffer, which the next
  // line confirms.
  for (int i = 0; i < 6; ++i) Step();
  ASSERT_NE(task_->enum_buffer.get(), 0u);
  const uint32_t buffer = task_->enum_buffer;
  Call(sym::ContentTask_Abort, task_);
  EXPECT_FALSE(IsLiveBlock(buffer));
  EXPECT_TRUE(NoOpenHandles());
  log_.clear();
  // The cleared log shows that a second abort and the destructor make no system call, so what the
  // first abort released is not released twice.
  Call(sym::ContentTask_Abort, task_);
  DestroyInPlace();
  EXPECT_TRUE(log_.empty());
}

TEST_F(ContentTaskTest, WithoutRoomForTheEnumerationBufferTheOperationFails) {
  AddPackage("SAVE0001");
  NewOperation(kContentRead);
  // Two updates pass before the one that allocates the buffer, so the failing allocator is limited
  // to the third.
  Step();
  Step();
  {
    xrt::testkit::FailingAllocator fail(1);
    Step();
  }
  EXPECT_TRUE(Finished());
  EXPECT_EQ(task_->result.get(), kContentCallFailed);
  EXPECT_FALSE(Called("XEnumerate"));
  Destroy();
  EXPECT_TRUE(NoOpenHandles());
}

TEST_F(ContentTaskTest, AFailedEnumeratorOrEnumerationEndsWithAFailure) {
  enumerator_result_ = 5;
  NewOperation(kContentRead);
  EXPECT_EQ(Run(), kContentCallFailed);
  Destroy();
  enumerator_result_ = kCallSucceeded;
  // Code 1223 is not taken for the end of the list: even a write fails instead of creating its
  // package.
  enumeration_end_ = 1223;
  NewOperation(kContentWrite);
  EXPECT_EQ(Run(), kContentCallFailed);
  Destroy();
  EXPECT_TRUE(NoOpenHandles());
}

TEST_F(ContentTaskTest, AUserWhoLeavesBeforeTheEnumerationEndsTheTask) {
  AddPackage("SAVE0001");
  NewOperation(kContentRead);
  Step();
  Step();
  // The user goes after two updates, before the package list is read; the task looks at the user
  // again and ends although the package exists.
  SetUser(4);
  EXPECT_EQ(Run(), kContentNoUser);
  Destroy();
}

}  // namespace
}  // namespace orvane::main_image
