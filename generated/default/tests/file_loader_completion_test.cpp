/*
 * Drives the file loader from a finished read to the moment the caller's words hold the data
 * address, the size and the done byte. The loader is a state machine, and one Frame is one update
 * of it: it waits for the first request's read, decompresses in a child task if asked, then
 * delivers or fails and returns to waiting. Reads complete outside the frames, so tests call
 * WaitForReads before they count frames. The decompression import is replaced by a plain copy, so
 * a stream's payload is also its output.
 */
#include <cstring>
#include <string>
#include <vector>

#include "generated/default/data/compression_tasks.h"
#include "generated/default/data/packed_tree.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/tests/file_loader_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

// Seven letters and the closing zero. The zero belongs to the signature, which is why sizeof, and
// not the string's length, is used when it is copied.
constexpr char kSignature[] = "PACKTRE";

// A stream of one block whose stand-in codec output is the data itself.
std::string Stream(const std::string& data, uint32_t magic = kStreamMagic) {
  std::string stream(kStreamHeaderSize, '\0');
  auto word = [&](uint32_t offset, uint32_t value) {
    // Words are written with the highest byte first, as the guest reads them: a size of 10 becomes
    // 00 00 00 0A.
    for (int i = 0; i < 4; ++i) stream[offset + i] = char(value >> (24 - 8 * i));
  };
  word(0, magic);
  stream[4] = 1;
  stream[5] = 3;
  word(28, uint32_t(data.size()));
  word(40, 131072);
  std::string block(4, '\0');
  // The block starts with its compressed length, which here equals the data size because the codec
  // only copies.
  for (int i = 0; i < 4; ++i) block[i] = char(uint32_t(data.size()) >> (24 - 8 * i));
  return stream + block + data;
}

class FileCompletionTest : public FileLoaderTest {
 protected:
  FileCompletionTest() {
    // Both the loader and the decompression are state machines, so both tables need this routine
    // in the fourth slot for TaskGroup_Update to advance them.
    const uint32_t step = Addr(sym::Widget_RunState);
    SeedTable(sym::FileLoader_vtable,
              {Addr(sym::FileLoader_DeletingDestructor), Addr(sym::TaskGroup_Update), Addr(sym::TaskGroup_Draw), step});
    SeedTable(sym::DecompressTask_vtable, {Addr(sym::DecompressTask_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                           Addr(sym::TaskGroup_Draw), step});
    SeedTable(sym::FileLoadWaitTask_vtable, {Addr(sym::TaskGroup_DeletingDestructor), Addr(sym::FileLoadWaitTask_Update)});
    std::memcpy(base() + Addr(sym::PackedTreeSignature), kSignature, sizeof(kSignature));
    // Replaces the real parser and only notes the tree's address, so a test can tell whether and
    // for which tree it was called, and file contents after the signature need not be valid.
    RegisterRoutine(ThisImage(), sym::PackedTree_ParseHeader,
                    [this](PPCContext& ctx, uint8_t*) { parsed_.push_back(uint32_t(ctx.r3)); });
    // The clock stands still, so no time passes for code that reads it.
    FakeImport("GetTickCount", [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    for (const char* name : {"XMemCreateDecompressionContext", "XMemDestroyCompressionContext"}) {
      FakeImport(name, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    }
    // Copies r7 bytes from r6 to r4, stores that count through r5 as the output size and returns 0
    // for success.
    FakeImport("XMemDecompress", [this](PPCContext& ctx, uint8_t* base) {
      const uint32_t count = uint32_t(ctx.r7);
      std::memcpy(base + uint32_t(ctx.r4), base + uint32_t(ctx.r6), count);
      Poke<uint32_t>(uint32_t(ctx.r5), count);
      ctx.r3 = 0;
    });
    NewLoader();
    // Publishes the loader through the global hub, for code such as the wait task that isn't
    // handed a loader.
    const uint32_t root = Alloc(sizeof(ServiceHub));
    Poke<uint32_t>(root + offsetof(ServiceHub, file_queue), loader_.address());
    Poke<uint32_t>(Addr(sym::ServiceHubPointer), root);
    for (Words& w : words_) {
      w = {Alloc(4), Alloc(4), Alloc(4)};
      Poke<uint32_t>(w.data, 0xAAAA);
      Poke<uint32_t>(w.size, 0xBBBB);
    }
  }

  // Guest addresses of what a caller gives with a request: the words for data and size, and the
  // done byte.
  struct Words {
    uint32_t data, size, done;
  };
  void SubmitWith(const std::string& path, const Words& w, uint8_t compressed = 0) {
    Submit(path, w.data, w.size, compressed, w.done, 4194304);
  }
  // One frame of the task model over the loader.
  void Frame() { Call(sym::TaskGroup_Update, loader_); }
  // Frames until the request's done byte is set.
  int FramesUntilDone(const Words& w) {
    int frames = 0;
    // The limit keeps a stuck request from hanging the test, so a result of 50 means it never
    // finished. If the done byte is still set from an earlier request the result is 0, so it must
    // be cleared before the words are used again.
    while (Peek<uint8_t>(w.done) == 0 && frames < 50) {
      Frame();
      ++frames;
    }
    return frames;
  }
  std::string Bytes(uint32_t address, size_t size) {
    return std::string(reinterpret_cast<const char*>(base() + address), size);
  }
  uint32_t State() { return loader_->machine.state_routine; }

  Words words_[2] = {};
  std::vector<uint32_t> parsed_;
};

TEST_F(FileCompletionTest, APlainFileIsDeliveredInTheSecondFrameAfterItsRead) {
  AddFile("a.bin", "plain data");
  SubmitWith("a.bin", words_[0]);
  // Noted while the request exists, because the request is gone after delivery and the buffer's
  // fate is checked then.
  const uint32_t buffer = gp<FileRequest>(Requests().at(0))->data;
  ASSERT_TRUE(WaitForReads(Requests()));
  // The first frame sees the finished read, closes the file and selects the deliver state; only
  // the second writes the caller's words.
  Frame();
  EXPECT_EQ(Peek<uint8_t>(words_[0].done), 0);
  EXPECT_EQ(OpenFiles(), 0u) << "the file is closed once read";
  EXPECT_EQ(State(), Addr(sym::FileLoader_DeliverState));
  Frame();
  // The caller receives the read buffer itself, not a copy.
  EXPECT_EQ(Peek<uint32_t>(words_[0].data), buffer);
  EXPECT_EQ(Peek<uint32_t>(words_[0].size), 10u);
  EXPECT_EQ(Peek<uint8_t>(words_[0].done), 1);
  EXPECT_TRUE(IsLiveBlock(buffer)) << "the caller owns the buffer";
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(State(), Addr(sym::FileLoader_WaitReadState));
}

TEST_F(FileCompletionTest, APackedTreeFileIsDeliveredAsATreeThatOwnsItsBuffer) {
  struct Case {
    std::string contents;
    bool tree;
  };
  // Only the first file has all eight signature bytes. The second has an X where the zero belongs,
  // the third is too short, and the fourth has the seven letters without the zero. Those three are
  // delivered as plain data.
  for (const Case& k : {Case{std::string(kSignature, sizeof(kSignature)) + "nodes", true},
                        Case{std::string(kSignature) + "Xnodes", false}, Case{"PACK", false},
                        Case{std::string(kSignature), false}}) {
    parsed_.clear();
    AddFile("t.bin", k.contents);
    SubmitWith("t.bin", words_[0]);
    const uint32_t buffer = gp<FileRequest>(Requests().at(0))->data;
    ASSERT_TRUE(WaitForReads(Requests()));
    EXPECT_EQ(FramesUntilDone(words_[0]), 2);
    const uint32_t delivered = Peek<uint32_t>(words_[0].data);
    if (k.tree) {
      const gp<PackedTree> tree(delivered);
      // The delivered address is now the tree's, and the tree holds the buffer. The size word
      // still gives the length of the whole file, signature included.
      EXPECT_EQ(tree->data.get(), buffer);
      EXPECT_EQ(tree->size.get(), k.contents.size());
      EXPECT_EQ(tree->mode.get(), kTreeOwnsBlock);
      EXPECT_EQ(parsed_, std::vector<uint32_t>{delivered});
    } else {
      EXPECT_EQ(delivered, buffer) << k.contents;
      EXPECT_TRUE(parsed_.empty());
    }
    EXPECT_EQ(Peek<uint32_t>(words_[0].size), k.contents.size());
    Poke<uint8_t>(words_[0].done, 0);
  }
}

TEST_F(FileCompletionTest, ACompressedPackedTreeIsDecompressedThenDelivered) {
  const std::string payload = std::string(kSignature, sizeof(kSignature)) + "the tree's nodes";
  AddFile("c.bin", Stream(payload));
  SubmitWith("c.bin", words_[0], 1);
  // The compressed data has its own buffer, which is replaced by the output on the way, so its
  // address is kept to check that it is freed.
  const uint32_t compressed = gp<FileRequest>(Requests().at(0))->data;
  ASSERT_TRUE(WaitForReads(Requests()));
  // This path takes four frames: the first starts the decompression, the second runs it to its
  // end, the third lets the wait state take the result, and the fourth delivers.
  Frame();
  EXPECT_EQ(State(), Addr(sym::FileLoader_WaitDecompressState));
  EXPECT_NE(loader_->machine.group.sequence.head.address(), 0u) << "the decompression holds the loader";
  Frame();
  EXPECT_EQ(loader_->machine.group.sequence.head.address(), 0u) << "the ended decompression is gone";
  Frame();
  EXPECT_FALSE(IsLiveBlock(compressed)) << "the wait state frees the compressed data";
  EXPECT_EQ(State(), Addr(sym::FileLoader_DeliverState));
  EXPECT_EQ(FramesUntilDone(words_[0]), 1);
  const gp<PackedTree> tree(Peek<uint32_t>(words_[0].data));
  ASSERT_EQ(parsed_.size(), 1u);
  EXPECT_EQ(Bytes(tree->data, payload.size()), payload);
  // The reported size is that of the decompressed data, not of the file that was read.
  EXPECT_EQ(Peek<uint32_t>(words_[0].size), payload.size());
}

TEST_F(FileCompletionTest, AFailedReadOrADamagedStreamEndsWithZerosAndTheDoneFlag) {
  // The two files fail at different points: one in the read itself, the other in the
  // decompression, where the first word isn't the stream's magic. The caller sees the same result
  // for both.
  AddFile("refused.bin", "data", Read::kRefused);
  AddFile("damaged.bin", Stream("payload", 0x12345678));
  for (const auto& [path, compressed] : {std::pair<const char*, uint8_t>{"refused.bin", 0}, {"damaged.bin", 1}}) {
    // The markers are put back so that the zeros below must have been written by this request.
    Poke<uint32_t>(words_[0].data, 0xAAAA);
    Poke<uint32_t>(words_[0].size, 0xBBBB);
    Poke<uint8_t>(words_[0].done, 0);
    SubmitWith(path, words_[0], compressed);
    const uint32_t buffer = gp<FileRequest>(Requests().at(0))->data;
    ASSERT_TRUE(WaitForReads(Requests()));
    // The number of frames isn't checked here, only that the request ends.
    FramesUntilDone(words_[0]);
    EXPECT_EQ(Peek<uint32_t>(words_[0].data), 0u) << path;
    EXPECT_EQ(Peek<uint32_t>(words_[0].size), 0u) << path;
    EXPECT_EQ(Peek<uint8_t>(words_[0].done), 1) << path;
    EXPECT_FALSE(IsLiveBlock(buffer)) << path;
    EXPECT_TRUE(Requests().empty());
  }
}

TEST_F(FileCompletionTest, TwoRequestsAreDeliveredInOrderTwoFramesApart) {
  AddFile("a.bin", "first");
  AddFile("b.bin", "second");
  SubmitWith("a.bin", words_[0]);
  SubmitWith("b.bin", words_[1]);
  // Both reads are complete before the first frame, yet the loader handles one request at a time,
  // so the second is done in the fourth frame.
  ASSERT_TRUE(WaitForReads(Requests()));
  EXPECT_EQ(FramesUntilDone(words_[0]), 2);
  EXPECT_EQ(Peek<uint8_t>(words_[1].done), 0);
  EXPECT_EQ(FramesUntilDone(words_[1]), 2);
  EXPECT_EQ(Bytes(Peek<uint32_t>(words_[1].data), 6), "second");
}

// The caller still learns the size and that the request is done.
TEST_F(FileCompletionTest, WithoutRoomForTheTreeTheBufferIsFreedAndNoDataDelivered) {
  const std::string file = std::string(kSignature, sizeof(kSignature)) + "nodes";
  AddFile("t.bin", file);
  SubmitWith("t.bin", words_[0]);
  const uint32_t buffer = gp<FileRequest>(Requests().at(0))->data;
  ASSERT_TRUE(WaitForReads(Requests()));
  // Runs under the normal allocator, so that the failure below hits the tree made in the
  // delivering frame.
  Frame();
  {
    xrt::testkit::FailingAllocator fail(1);
    Frame();
  }
  EXPECT_EQ(Peek<uint32_t>(words_[0].data), 0u);
  EXPECT_EQ(Peek<uint32_t>(words_[0].size), file.size());
  EXPECT_EQ(Peek<uint8_t>(words_[0].done), 1);
  EXPECT_FALSE(IsLiveBlock(buffer));
}

TEST_F(FileCompletionTest, ABufferNobodyAskedForIsFreed) {
  AddFile("a.bin", "data");
  // With a data address of 0 there is nobody to take over the buffer, so the loader has to free
  // it. The size and the done byte are still written.
  Submit("a.bin", 0, words_[0].size, 0, words_[0].done, 0);
  const uint32_t buffer = gp<FileRequest>(Requests().at(0))->data;
  ASSERT_TRUE(WaitForReads(Requests()));
  EXPECT_EQ(FramesUntilDone(words_[0]), 2);
  EXPECT_EQ(Peek<uint32_t>(words_[0].size), 4u);
  EXPECT_FALSE(IsLiveBlock(buffer));
}

TEST_F(FileCompletionTest, WithoutRoomForTheDecompressionTheRequestFails) {
  AddFile("c.bin", Stream("payload"));
  SubmitWith("c.bin", words_[0], 1);
  ASSERT_TRUE(WaitForReads(Requests()));
  {
    // The allocation that fails is the one for the decompression, so the loader goes to its fail
    // state instead of the wait state. The next frame writes the null data and the done byte.
    xrt::testkit::FailingAllocator fail(1);
    Frame();
  }
  EXPECT_EQ(State(), Addr(sym::FileLoader_FailState));
  Frame();
  EXPECT_EQ(Peek<uint32_t>(words_[0].data), 0u);
  EXPECT_EQ(Peek<uint8_t>(words_[0].done), 1);
}

TEST_F(FileCompletionTest, TheWaitTaskEndsOnceTheLoaderHoldsNoRequest) {
  const gp<TaskGroup> idle(Call<uint32_t>(sym::FileLoadWaitTask_New));
  ASSERT_TRUE(idle);
  EXPECT_EQ(heap().BlockContaining(idle.address())->size, 76u);
  EXPECT_EQ(idle->task.vtable.get(), Addr(sym::FileLoadWaitTask_vtable));
  EXPECT_EQ(idle->task.state.get(), kTaskRunning);
  // The update is called directly and not through a parent list, so the finished task stays
  // allocated and its state can be read.
  Call(sym::FileLoadWaitTask_Update, idle);
  EXPECT_EQ(idle->task.state.get(), kTaskFinished) << "no request: it ends in its first update";

  AddFile("a.bin", "data");
  SubmitWith("a.bin", words_[0]);
  const gp<TaskGroup> wait(Call<uint32_t>(sym::FileLoadWaitTask_New));
  ASSERT_TRUE(WaitForReads(Requests()));
  Call(sym::FileLoadWaitTask_Update, wait);
  EXPECT_EQ(wait->task.state.get(), kTaskRunning);
  // The two states are run by hand in place of two frames: the first accepts the finished read,
  // the second delivers and removes the request, after which the wait task has nothing left to
  // wait for.
  Call(sym::FileLoader_WaitReadState, loader_);
  Call(sym::FileLoader_DeliverState, loader_);
  Call(sym::FileLoadWaitTask_Update, wait);
  EXPECT_EQ(wait->task.state.get(), kTaskFinished);

  // Without memory for the task the routine returns null.
  xrt::testkit::FailingAllocator fail(1);
  EXPECT_EQ(Call<uint32_t>(sym::FileLoadWaitTask_New), 0u);
}

}  // namespace
}  // namespace orvane::main_image
