/*
 * Runs the guest routines of four small task classes against the fake package store and checks
 * what they leave in guest memory. A test makes a task through one of the Create helpers, which
 * pass three strings and the addresses of the words to fill, then steps it with Update and deletes
 * it. The ContentTask in the task's content field does the package work, and the wrapper carries
 * its outcome to the result word. task_ holds just the current task, so a test deletes it before
 * the next Create.
 */
#include <gtest/gtest.h>

#include <string>

#include "generated/default/services/content_path_task.h"
#include "generated/default/tests/content_store_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

constexpr int32_t kCapacity = 16;

class ContentPathTaskTest : public ContentStoreTest {
 protected:
  ContentPathTaskTest() {
    // The four tables get the same two entries, so a call through any of them lands in the first
    // class's code. The other classes' destructors are tested by direct calls.
    for (DataSymbol table : {sym::ContentPathTask_vtable, sym::ContentPathTaskB_vtable, sym::ContentPathTaskC_vtable,
                             sym::ContentPathTaskD_vtable}) {
      SeedTable(table, {Addr(sym::ContentPathTask_DeletingDestructor), Addr(sym::ContentPathTask_Update)});
    }
    buffer_ = Alloc(kCapacity);
    result_ = Alloc(4);
    count_ = Alloc(4);
    // Nonzero filler, so a result word that was not written can be told from one cleared to 0.
    Poke<uint32_t>(result_, 0xEEEE);
    AddPackage("SAVE0001");
  }

  gp<ContentPathTask> NewTask() { return task_ = gp<ContentPathTask>(HeapAlloc(sizeof(ContentPathTask))); }
  uint32_t Name() { return NewString("SAVE0001"); }
  uint32_t Display() { return NewWideString(u"A long display name of the save"); }
  uint32_t Path() { return NewString("data.bin"); }

  // The count address comes before the result address here, while the read's Create takes them the
  // other way round. Swapping them would put the size into the result word.
  void CreateSizeQuery(uint32_t result_out) {
    Call(sym::ContentPathTask_Create, NewTask(), Name(), Display(), Path(), count_, result_out);
  }
  void CreateRead(uint32_t result_out) {
    Call(sym::ContentPathTaskB_Create, NewTask(), Name(), Display(), Path(), buffer_, kCapacity, result_out, count_);
  }
  void CreateWrite(uint32_t result_out, int32_t size) {
    Call(sym::ContentPathTaskC_Create, NewTask(), Name(), Display(), Path(), buffer_, size, result_out);
  }
  void Step() { Call(sym::ContentPathTask_Update, task_); }
  // Steps until the task has ended (state word 2).
  void Run() {
    // The bound turns a task that does not end into a failed assertion instead of a hang. The
    // ASSERT leaves just this helper, so the calling test goes on after a failure.
    for (int i = 0; i < 100 && task_->task.state == kTaskRunning; ++i) Step();
    ASSERT_EQ(task_->task.state.get(), kTaskFinished);
  }
  void Delete() { Call(sym::ContentPathTask_DeletingDestructor, task_, kDeleteObject); }
  uint32_t Result() { return Peek<uint32_t>(result_); }

  gp<ContentPathTask> task_;
  uint32_t buffer_ = 0;
  uint32_t result_ = 0;
  uint32_t count_ = 0;
};

TEST_F(ContentPathTaskTest, TheResultWordIsClearedAtOnceAndWrittenInTheUpdateThatSeesTheEnd) {
  // User 4 counts as no active user, so the inner operation is over as soon as it is constructed.
  // The wrapper still starts as running and needs one Update to notice.
  SetUser(4);
  CreateSizeQuery(result_);
  EXPECT_EQ(Result(), 0u) << "even though the operation has already ended";
  EXPECT_EQ(task_->task.vtable.get(), Addr(sym::ContentPathTask_vtable));
  EXPECT_EQ(task_->task.state.get(), kTaskRunning);
  Step();
  EXPECT_EQ(Result(), kContentNoUser);
  EXPECT_EQ(task_->task.state.get(), kTaskFinished);
  Delete();
  EXPECT_TRUE(log_.empty());
}

TEST_F(ContentPathTaskTest, EachClassSetsUpItsOperation) {
  struct Case {
    int kind;
    DataSymbol vtable;
    uint32_t operation, buffer, count_out, flags;
    int32_t size;
  };
  const Case cases[] = {
      {0, sym::ContentPathTask_vtable, kContentSizeQuery, 0, count_, kOpenExistingPackage, 0},
      {1, sym::ContentPathTaskB_vtable, kContentRead, buffer_, count_, kOpenExistingPackage, kCapacity},
      {2, sym::ContentPathTaskC_vtable, kContentWrite, buffer_, 0, kCreateAlways, 12},
  };
  for (const Case& k : cases) {
    if (k.kind == 0) CreateSizeQuery(result_);
    if (k.kind == 1) CreateRead(result_);
    if (k.kind == 2) CreateWrite(result_, 12);
    const gp<ContentTask> content = task_->content;
    EXPECT_EQ(task_->task.vtable.get(), Addr(k.vtable));
    EXPECT_EQ(task_->result_out.get(), result_);
    EXPECT_EQ(content->operation.get(), k.operation);
    EXPECT_EQ(content->buffer.get(), k.buffer);
    EXPECT_EQ(content->count_out.get(), k.count_out);
    EXPECT_EQ(content->size.get(), k.size);
    EXPECT_EQ(content->content_flags.get(), k.flags);
    EXPECT_EQ(std::string(content->content_data.file_name), "SAVE0001");
    // Index 2 of the display name is the l, after the A and the space, so a wrong character width
    // or byte order would show here.
    EXPECT_EQ(content->content_data.display_name[2].get(), uint16_t{'l'});
    EXPECT_EQ(ReadString(content.address() + offsetof(ContentTask, path)), "data.bin");
    Delete();
  }
}

TEST_F(ContentPathTaskTest, AReadOfALargerFileReportsDoneAndTheCapacity) {
  // The file holds 40 bytes and the buffer 16, so the read stops at min(40, 16) = 16 and still
  // counts as done.
  AddFile("data.bin", std::string(40, 'r'));
  CreateRead(result_);
  Run();
  EXPECT_EQ(Result(), kContentDone);
  EXPECT_EQ(Peek<uint32_t>(count_), uint32_t(kCapacity));
  Delete();
  EXPECT_TRUE(NoOpenHandles());
}

TEST_F(ContentPathTaskTest, AWriteAndASizeQueryOfTheWrittenFile) {
  for (uint32_t i = 0; i < 12; ++i) Poke<uint8_t>(buffer_ + i, uint8_t('a' + i));
  CreateWrite(result_, 12);
  Run();
  EXPECT_EQ(Result(), kContentDone);
  EXPECT_EQ(files_.at("save:\\data.bin"), "abcdefghijkl");
  Delete();
  CreateSizeQuery(result_);
  Run();
  EXPECT_EQ(Result(), kContentDone);
  EXPECT_EQ(Peek<uint32_t>(count_), 12u);
  Delete();
}

TEST_F(ContentPathTaskTest, WithoutAResultWordTheOperationRunsAndNothingIsReported) {
  AddFile("data.bin", "abc");
  // A null result address turns reporting off, including the clearing at creation, so the filler
  // survives both checks. The count has its own address and is still written.
  CreateRead(0);
  EXPECT_EQ(Result(), 0xEEEEu);
  Run();
  EXPECT_EQ(Result(), 0xEEEEu);
  EXPECT_EQ(Peek<uint32_t>(count_), 3u);
  Delete();
}

TEST_F(ContentPathTaskTest, DeletingARunningTaskClosesThePackageAndReportsNothing) {
  AddFile("data.bin", "abc");
  CreateRead(result_);
  for (int i = 0; i < 20 && task_->content->package_open == 0; ++i) Step();
  ASSERT_EQ(task_->content->package_open, 1);
  const uint32_t content = task_->content.address();
  Delete();
  EXPECT_TRUE(waited_for_close_);
  EXPECT_TRUE(NoOpenHandles());
  EXPECT_FALSE(IsLiveBlock(content));
  EXPECT_EQ(Result(), 0u);
}

TEST_F(ContentPathTaskTest, WithoutRoomForTheOperationTheTaskReportsAFailureAndKeepsNoStrings) {
  // The text has to be long enough to live in its own heap block, whose address is at offset 4 of
  // the string, so that its release can be observed.
  const uint32_t name = NewString("A package name long enough for the heap");
  const uint32_t text = Peek<uint32_t>(name + 4);
  ASSERT_TRUE(IsLiveBlock(text));
  const uint32_t display = Display();
  const uint32_t path = Path();
  NewTask();
  {
    // The strings and the task are allocated before this scope, so the failure hits the
    // operation's allocation inside Create.
    xrt::testkit::FailingAllocator fail(1);
    Call(sym::ContentPathTaskC_Create, task_, name, display, path, buffer_, int32_t{4}, result_);
  }
  EXPECT_EQ(task_->content.address(), 0u);
  EXPECT_FALSE(IsLiveBlock(text)) << "the by-value names are released";
  EXPECT_EQ(Result(), 0u);
  Step();
  EXPECT_EQ(Result(), kContentCallFailed);
  EXPECT_EQ(task_->task.state.get(), kTaskFinished);
  Delete();
  EXPECT_TRUE(log_.empty());
}

TEST_F(ContentPathTaskTest, EveryClassDestroysItsOperation) {
  for (CodeSymbol destructor :
       {sym::ContentPathTask_DeletingDestructor, sym::ContentPathTaskB_DeletingDestructor,
        sym::ContentPathTaskC_DeletingDestructor, sym::ContentPathTaskD_DeletingDestructor}) {
    CreateRead(result_);
    const uint32_t content = task_->content.address();
    const uint32_t task = task_.address();
    // Flag 0 runs the destructor without freeing the task and returns its address, so the task can
    // still be inspected below.
    EXPECT_EQ(Call<uint32_t>(destructor, task_, uint32_t{0}), task);
    EXPECT_FALSE(IsLiveBlock(content));
    EXPECT_TRUE(IsLiveBlock(task)) << "flag 0 keeps the task's memory";
    EXPECT_EQ(task_->task.vtable.get(), Addr(sym::Task_vtable));
  }
}

}  // namespace
}  // namespace orvane::main_image
