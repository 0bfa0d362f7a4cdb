/*
 * Runs the guest loader's submission code against the fixture's fake files and checks both what a
 * caller can see and what the loader holds inside. A submission opens and measures its file, then
 * queues a request whose read is done by the loader's worker on another thread. Buffers and
 * statuses may therefore be compared only once no listed read is pending. The words given as
 * output addresses are filled with a marker, so that an unwanted write shows.
 */
#include "generated/default/tests/file_loader_test.h"

#include <string>
#include <thread>
#include <vector>

#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

class FileSubmitTest : public FileLoaderTest {
 protected:
  FileSubmitTest() {
    NewLoader();
    for (uint32_t& word : words_) {
      word = Alloc(4);
      Poke<uint32_t>(word, 0xAAAA);
    }
  }
  std::string Bytes(uint32_t address, uint32_t size) {
    return std::string(reinterpret_cast<const char*>(base() + address), size);
  }

  uint32_t words_[3] = {};  // data, size and done words of a submission
};

TEST_F(FileSubmitTest, TheLoaderStartsIdleWithItsWorker) {
  EXPECT_EQ(loader_->machine.group.task.vtable.get(), Addr(sym::FileLoader_vtable));
  EXPECT_EQ(loader_->machine.state_routine.get(), Addr(sym::FileLoader_WaitReadState));
  EXPECT_EQ(loader_->requests.count.get(), 0u);
  EXPECT_EQ(loader_->read_queue.count.get(), 0u);
  EXPECT_NE(loader_->requests.proxy.get(), 0u);
  EXPECT_NE(loader_->events[kQuitEvent].get(), loader_->events[kWorkEvent].get());
  EXPECT_NE(loader_->thread.get(), 0u);
}

TEST_F(FileSubmitTest, OpeningPutsTheDataRootInFrontAndChoosesTheFlagsByMode) {
  AddFile("data\\stage\\a.bin", "x");
  struct Case {
    int32_t mode;
    uint32_t flags;
  };
  // Modes 2 and 3 have flags of their own; 0 and 5, one on each side of them, share 0x80. Mode 2's
  // value is mode 3's with the bit 0x20000000 added.
  for (const Case& k : {Case{2, 0x60000000}, Case{3, 0x40000000}, Case{0, 0x80}, Case{5, 0x80}}) {
    const uint32_t file = Call<uint32_t>(sym::FileRequest_Open, NewString("data/stage/a.bin"), k.mode);
    EXPECT_NE(file, 0xFFFFFFFFu);
    EXPECT_EQ(opened_.back(), "game:\\data\\stage\\a.bin") << "every separator replaced";
    EXPECT_EQ(open_flags_.back(), k.flags);
    Call(sym::CloseFileIfValid, file);
  }
  EXPECT_EQ(Call<uint32_t>(sym::FileRequest_Open, NewString("missing"), int32_t{3}), 0xFFFFFFFFu);
  EXPECT_EQ(OpenFiles(), 0u);
}

TEST_F(FileSubmitTest, AMissingOrEmptyFileIsDroppedWithoutATrace) {
  AddFile("empty.bin", "");
  // The missing file fails at the open, the empty one only after it, when its size reads 0, so the
  // second pass also needs the handle closed again.
  for (const char* path : {"missing.bin", "empty.bin"}) {
    Submit(path, words_[0], words_[1], 0, words_[2]);
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(loader_->read_queue.count.get(), 0u);
    for (uint32_t word : words_) EXPECT_EQ(Peek<uint32_t>(word), 0xAAAAu);
    EXPECT_EQ(OpenFiles(), 0u);
  }
}

TEST_F(FileSubmitTest, SubmissionsAreReadInOrderIntoBuffersOfTheirSize) {
  const std::vector<std::string> paths = {"a.bin", "b.bin", "c.bin"};
  // Lengths 10, 11 and 12 with the letters a, b and c make a size or buffer taken from the wrong
  // request visible.
  for (size_t i = 0; i < paths.size(); ++i) AddFile(paths[i], std::string(10 + i, char('a' + i)));
  for (const std::string& path : paths) Submit(path, words_[0], words_[1], 1, words_[2], 4194304);
  const std::vector<uint32_t> requests = Requests();
  ASSERT_EQ(requests.size(), 3u);
  ASSERT_TRUE(WaitForReads(requests));
  EXPECT_EQ(ReadOrder(), (std::vector<std::string>{"game:\\a.bin", "game:\\b.bin", "game:\\c.bin"}));
  for (size_t i = 0; i < requests.size(); ++i) {
    const gp<FileRequest> request(requests[i]);
    EXPECT_EQ(StatusOf(requests[i]), kReadDone);
    EXPECT_EQ(request->size.get(), 10 + i);
    EXPECT_EQ(Bytes(request->data, request->size), std::string(10 + i, char('a' + i)));
    EXPECT_EQ(ReadString(requests[i] + offsetof(FileRequest, path)), paths[i]);
    EXPECT_EQ(request->data_out.get(), words_[0]);
    EXPECT_EQ(request->size_out.get(), words_[1]);
    EXPECT_EQ(request->compressed, 1);
    EXPECT_EQ(request->done_flag.get(), words_[2]);
    EXPECT_EQ(request->decompress_budget.get(), 4194304u);
  }
  EXPECT_EQ(loader_->read_queue.count.get(), 0u);
  for (uint32_t word : words_) EXPECT_EQ(Peek<uint32_t>(word), 0xAAAAu) << "nothing is delivered by the worker";
}

TEST_F(FileSubmitTest, ASubmissionDuringADrainIsServedByIt) {
  AddFile("a.bin", "first");
  AddFile("b.bin", "second");
  CloseGate();
  Submit("a.bin", words_[0], 0);
  // The worker must already be held inside the first read; otherwise both files could be queued
  // before it wakes, and a submission during the drain would not be tested.
  ASSERT_TRUE(WaitForReadsStarted(1));
  Submit("b.bin", words_[0], 0);
  OpenGate();
  ASSERT_TRUE(WaitForReads(Requests()));
  EXPECT_EQ(ReadOrder(), (std::vector<std::string>{"game:\\a.bin", "game:\\b.bin"}));
}

TEST_F(FileSubmitTest, OnlyAWholeCompletedReadCountsAsDone) {
  struct Case {
    Read read;
    int32_t status;
  };
  // The short read moves half the bytes asked for but reports success, so only its count tells it
  // from a whole one. The refused read never starts, and the error result carries the full count
  // with a failing status.
  for (const Case& k : {Case{Read::kWhole, kReadDone}, Case{Read::kShort, kReadFailed},
                        Case{Read::kRefused, kReadFailed}, Case{Read::kErrorResult, kReadFailed}}) {
    const std::string path = "file" + std::to_string(int(k.read)) + ".bin";
    AddFile(path, "contents of the file", k.read);
    Submit(path, words_[0], 0);
    // New requests go to the back of the list, so this is the one just submitted even if earlier
    // ones are still listed.
    const uint32_t request = Requests().back();
    ASSERT_TRUE(WaitForReads({request}));
    EXPECT_EQ(StatusOf(request), k.status) << path;
  }
}

TEST_F(FileSubmitTest, DestroyingTheLoaderWithReadsQueuedStopsTheWorkerAndFreesEverything) {
  AddFile("a.bin", "first");
  AddFile("b.bin", "second");
  CloseGate();
  Submit("a.bin", words_[0], words_[1], 0, words_[2]);
  Submit("b.bin", words_[0], words_[1], 0, words_[2]);
  ASSERT_TRUE(WaitForReadsStarted(1));
  const std::vector<uint32_t> requests = Requests();
  std::vector<uint32_t> blocks;
  for (uint32_t request : requests) blocks.push_back(gp<FileRequest>(request)->data);
  // The destructor waits for the worker, which the closed gate holds inside a read, so another
  // thread has to open the gate; opening it here after the call would hang. The 20 ms give the
  // destructor time to get going first.
  std::thread opener([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    OpenGate();
  });
  Call(sym::FileLoader_DeletingDestructor, loader_, kDeleteObject);
  opener.join();
  EXPECT_FALSE(IsLiveBlock(loader_.address()));
  // Cleared so that the fixture's destructor doesn't delete the loader a second time.
  loader_ = gp<FileLoader>(0);
  EXPECT_EQ(ReadOrder().size(), 2u) << "a started drain serves everything queued";
  for (uint32_t request : requests) EXPECT_FALSE(IsLiveBlock(request));
  for (uint32_t block : blocks) EXPECT_FALSE(IsLiveBlock(block));
  for (uint32_t word : words_) EXPECT_EQ(Peek<uint32_t>(word), 0xAAAAu);
  EXPECT_EQ(OpenFiles(), 0u) << "the files of the pending requests are closed";
}

// A submission to no loader (the services could not make one) is dropped
// as one without room for its record: the path released, no file opened,
// no word written.
TEST_F(FileSubmitTest, ASubmissionToNoLoaderIsDropped) {
  // Longer than the string's own 15 characters: the text is on the heap.
  AddFile("a_long_file_name_here.bin", "contents");
  const uint32_t path = NewString("a_long_file_name_here.bin");
  // The text's address is taken before the call, since the submission releases the string.
  const uint32_t text = Peek<uint32_t>(path + offsetof(GuestString, buffer));
  Call(sym::FileRequestQueue_Submit, uint32_t{0}, path, words_[0], words_[1], uint8_t{0}, words_[2], uint32_t{0});
  EXPECT_EQ(Peek<uint32_t>(path + offsetof(GuestString, size)), 0u);
  EXPECT_FALSE(IsLiveBlock(text));
  EXPECT_EQ(OpenFiles(), 0u);
  for (uint32_t word : words_) EXPECT_EQ(Peek<uint32_t>(word), 0xAAAAu);
}

TEST_F(FileSubmitTest, WithoutRoomForAnyPartOfTheRequestItIsDropped) {
  AddFile("a.bin", "contents");
  // The record, the buffer, the request's node, the read's node.
  for (uint32_t failing = 1; failing <= 4; ++failing) {
    {
      // The short name keeps the count right: its text fits in the string itself and takes no heap
      // block, so allocation 1 is the record. The inner scope ends the failing before the checks
      // run.
      xrt::testkit::FailingAllocator fail(failing);
      Submit("a.bin", words_[0], words_[1], 0, words_[2]);
    }
    EXPECT_TRUE(Requests().empty()) << failing;
    EXPECT_EQ(loader_->read_queue.count.get(), 0u);
    EXPECT_EQ(OpenFiles(), 0u);
    for (uint32_t word : words_) EXPECT_EQ(Peek<uint32_t>(word), 0xAAAAu);
  }
}

}  // namespace
}  // namespace orvane::main_image
