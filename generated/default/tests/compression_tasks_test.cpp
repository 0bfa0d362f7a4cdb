/*
 * Tests the tasks that pack a save body into an XMem stream and expand it again, mostly against a
 * fake codec that keeps every other byte. NewCompress or NewDecompress puts a task in task_, and
 * Step or Run calls its current state routine until it has ended. The guest words in words_
 * receive the output address, the output size and the status; a preset of 0xAAAA shows a word that
 * was not written. After a success the output block belongs to the test, while a failing task
 * frees it and reports zeros. context_result_ and codec_result_ choose how the fake codec fails.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "generated/default/data/compression_tasks.h"
#include "generated/default/tests/main_image_test.h"
#include "xrt/guest/imports.h"
#include "xrt/testkit/failing_allocator.h"
#include "xrt/xam/xmem_exports.h"

namespace orvane::main_image {
namespace {

// The handle that the fake codec gives out, checked again when a context is destroyed.
constexpr uint32_t kContext = 0xC0DE;
// Plain bytes in a full block. A save body takes seven blocks with the last one not full, since
// seven full blocks hold 917504 bytes, more than kSaveBodySize.
constexpr uint32_t kBlock = 131072;

// The save body's data in equal pairs of bytes, which the stand-in codec
// halves and doubles again.
uint8_t BodyByte(uint32_t i) { return uint8_t((i / 2) * 7 + (i / 4096)); }

class CompressionTest : public MainImageTest {
 protected:
  CompressionTest() {
    SeedTaskModel();
    SeedTable(sym::CompressTask_vtable, {Addr(sym::CompressTask_DeletingDestructor)});
    SeedTable(sym::DecompressTask_vtable, {Addr(sym::DecompressTask_DeletingDestructor)});
    for (uint32_t& word : words_) {
      word = Alloc(4);
      Poke<uint32_t>(word, 0xAAAA);
    }
    FakeImport("GetTickCount", [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1234; });
    StandInCodec();
  }

  // The stand-in codec: a block is every other byte of its data.
  void StandInCodec() {
    // Both kinds of context share one fake, so codec_type_ and params_ describe whichever was
    // created last.
    for (const char* create : {"XMemCreateCompressionContext", "XMemCreateDecompressionContext"}) {
      FakeImport(create, [this](PPCContext& ctx, uint8_t*) {
        params_ = {Peek<uint32_t>(uint32_t(ctx.r4)), Peek<uint32_t>(uint32_t(ctx.r4) + 4),
                   Peek<uint32_t>(uint32_t(ctx.r4) + 8)};
        codec_type_ = uint32_t(ctx.r3);
        // On failure the handle word is left alone, so kContext never reaches a task whose context
        // was refused.
        if (context_result_ == 0) Poke<uint32_t>(uint32_t(ctx.r6), kContext);
        ctx.r3 = context_result_;
      });
    }
    // Counts decompression contexts as well: the deletion test expects one call here for either
    // kind of task.
    FakeImport("XMemDestroyCompressionContext", [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(uint32_t(ctx.r3), kContext);
      ++destroyed_;
    });
    FakeImport("XMemCompress", [this](PPCContext& ctx, uint8_t* base) {
      // The word behind r5 works both ways: room in bytes on entry, bytes produced on return.
      const uint32_t room_word = uint32_t(ctx.r5);
      const uint32_t count = uint32_t(ctx.r7);
      if (codec_result_ != 0) {
        ctx.r3 = codec_result_;
        return;
      }
      // Too little room gives 0x81DE2001, a code the compression task reports as status 2, whereas
      // 0x80004005 becomes status 5.
      if (count / 2 > Peek<uint32_t>(room_word)) {
        ctx.r3 = 0x81DE2001;
        return;
      }
      for (uint32_t j = 0; j < count / 2; ++j) base[uint32_t(ctx.r4) + j] = base[uint32_t(ctx.r6) + 2 * j];
      Poke<uint32_t>(room_word, count / 2);
      ctx.r3 = 0;
    });
    FakeImport("XMemDecompress", [this](PPCContext& ctx, uint8_t* base) {
      const uint32_t room_word = uint32_t(ctx.r5);
      const uint32_t count = uint32_t(ctx.r7);
      // r7 counts compressed bytes, so twice as much room is needed: a full block of 65536 bytes
      // expands to 131072.
      if (codec_result_ != 0 || 2 * count > Peek<uint32_t>(room_word)) {
        ctx.r3 = 0x80004005;
        return;
      }
      ++decompressed_blocks_;
      // j / 2 reads each input byte twice: output bytes 6 and 7 both come from input byte 3.
      for (uint32_t j = 0; j < 2 * count; ++j) base[uint32_t(ctx.r4) + j] = base[uint32_t(ctx.r6) + j / 2];
      Poke<uint32_t>(room_word, 2 * count);
      ctx.r3 = 0;
    });
  }

  uint32_t SaveBody() {
    const uint32_t body = HeapAlloc(kSaveBodySize);
    // Both bytes of a pair are equal, so halving loses nothing: bytes 2 and 3 are both 7. The
    // first term of BodyByte repeats every 512 bytes; the second adds one for every 4096, so byte
    // 4096 is 14336 + 1, cut to 1. Each block thus starts 32 higher than the one before, and
    // blocks put together in the wrong order are noticed.
    for (uint32_t i = 0; i < kSaveBodySize; ++i) base()[body + i] = BodyByte(i);
    return body;
  }
  // Takes the three output words as arguments so that a test can leave one out by passing 0.
  // NewDecompress uses words_ throughout.
  gp<CompressionTask> NewCompress(uint32_t input, uint32_t out_data, uint32_t out_size, uint32_t out_result) {
    task_ = gp<CompressionTask>(HeapAlloc(sizeof(CompressionTask)));
    Call(sym::CompressTask_CompressTask, task_, input, out_data, out_size, out_result);
    return task_;
  }
  gp<CompressionTask> NewDecompress(uint32_t input, uint32_t size, uint32_t budget) {
    task_ = gp<CompressionTask>(HeapAlloc(sizeof(CompressionTask)));
    Call(sym::DecompressTask_DecompressTask, task_, input, size, words_[0], words_[1], words_[2], budget);
    return task_;
  }
  void Step() {
    GuestContext c = Guest();
    // The routine is read from the task on each call, because a state moves the task on by
    // replacing it.
    c.Call(task_->machine.state_routine.get(), task_);
  }
  bool Ended() { return task_->machine.group.task.state == kTaskFinished; }
  // Frames until the task has ended.
  int Run() {
    int frames = 0;
    // The limit of 100 frames turns a task that never ends into a failed expectation instead of a
    // hang.
    while (!Ended() && frames < 100) {
      Step();
      ++frames;
    }
    EXPECT_TRUE(Ended());
    return frames;
  }
  // The save body's stream, compressed with the stand-in codec.
  std::pair<uint32_t, uint32_t> CompressedBody() {
    // Hands the stream to the caller and leaves words_ as the compression wrote them, so the
    // status can still be read from words_[2] until the next task reports.
    const uint32_t body = SaveBody();
    NewCompress(body, words_[0], words_[1], words_[2]);
    Run();
    // The task has ended by now and no longer reads its input.
    Free(body);
    return {Peek<uint32_t>(words_[0]), Peek<uint32_t>(words_[1])};
  }
  // The guest heap is small: the tests give back what they are handed.
  void Free(uint32_t block) { Call(sym::operator_delete__, block); }
  bool HoldsBody(uint32_t output) {
    // A failed task reports 0 as its output, which must not be read as a block.
    if (!output) return false;
    for (uint32_t i = 0; i < kSaveBodySize; ++i) {
      if (base()[output + i] != BodyByte(i)) return false;
    }
    return true;
  }
  void Delete() { Call(sym::DecompressTask_DeletingDestructor, task_, kDeleteObject); }

  uint32_t words_[3] = {};  // output data, output size, result
  gp<CompressionTask> task_;
  std::vector<uint32_t> params_;
  uint32_t codec_type_ = 0;
  uint32_t context_result_ = 0;
  uint32_t codec_result_ = 0;
  int destroyed_ = 0;
  int decompressed_blocks_ = 0;
};

TEST_F(CompressionTest, TheSaveBodyBecomesAStreamOfSevenBlocksOneAFrame) {
  const uint32_t body = SaveBody();
  NewCompress(body, words_[0], words_[1], words_[2]);
  EXPECT_EQ(task_->status.get(), kCompressing);
  EXPECT_EQ(task_->input_size.get(), kSaveBodySize);
  EXPECT_EQ(task_->start_tick.get(), 1234u);
  // The context is created in this first frame. The seven blocks bring the total to eight frames,
  // and the result word is written in the last of them.
  Step();
  EXPECT_EQ(codec_type_, 1u);
  EXPECT_EQ(params_, (std::vector<uint32_t>{0, 131072, 524288}));
  for (int frame = 1; frame <= 7; ++frame) {
    EXPECT_EQ(Peek<uint32_t>(words_[2]), 0xAAAAu) << "nothing is reported before the end";
    Step();
  }
  ASSERT_TRUE(Ended());
  EXPECT_EQ(destroyed_, 1);

  const uint32_t stream = Peek<uint32_t>(words_[0]);
  const gp<XMemStreamHeader> header(stream);
  EXPECT_EQ(Peek<int32_t>(words_[2]), 0);
  EXPECT_EQ(header->magic.get(), kStreamMagic);
  EXPECT_EQ(header->major_version, 1);
  EXPECT_EQ(header->minor_version, 3);
  EXPECT_EQ(header->uncompressed_size.get(), kSaveBodySize);
  EXPECT_EQ(header->block_size.get(), kBlock);
  const uint32_t halves = kSaveBodySize / 2;
  // Each block is preceded by a four-byte word with its size, which adds 7 * 4 = 28 bytes.
  // compressed_size counts these words but not the stream header; the size reported in words_[1]
  // counts both.
  EXPECT_EQ(header->compressed_size.get(), halves + 7 * 4) << "the seven blocks and their size words";
  EXPECT_EQ(header->largest_block.get(), kBlock / 2);
  EXPECT_EQ(Peek<uint32_t>(words_[1]), kStreamHeaderSize + halves + 28);
  EXPECT_EQ(Peek<uint32_t>(stream + kStreamHeaderSize), kBlock / 2);
  EXPECT_TRUE(IsLiveBlock(stream));
  Call(sym::CompressTask_DeletingDestructor, task_, kDeleteObject);
  EXPECT_TRUE(IsLiveBlock(stream)) << "the stream belongs to the creator";
}

TEST_F(CompressionTest, DecompressionIsPacedByItsBudget) {
  const auto [stream, size] = CompressedBody();
  struct Case {
    uint32_t budget;
    int frames;
  };
  // The counts fit a task that expands at least one block a frame and goes on while the frame's
  // plain bytes are below the budget, plus one further frame. Budgets 0 and 131072 stop after one
  // block: 7 + 1 = 8. With 131073, one block is still below the budget, so two go in a frame: 4 +
  // 1 = 5. 4194304 covers all seven at once: 1 + 1 = 2.
  for (const Case& k : {Case{4194304, 2}, Case{0, 8}, Case{kBlock, 8}, Case{kBlock + 1, 5}}) {
    decompressed_blocks_ = 0;
    NewDecompress(stream, size, k.budget);
    EXPECT_EQ(Run(), k.frames) << k.budget;
    EXPECT_EQ(decompressed_blocks_, 7);
    EXPECT_EQ(Peek<int32_t>(words_[2]), 0);
    EXPECT_EQ(Peek<uint32_t>(words_[1]), kSaveBodySize);
    const uint32_t output = Peek<uint32_t>(words_[0]);
    EXPECT_TRUE(HoldsBody(output));
    Delete();
    EXPECT_TRUE(IsLiveBlock(output));
    Free(output);
  }
}

TEST_F(CompressionTest, DecompressionFailures) {
  const auto [stream, size] = CompressedBody();
  // A copy of the stream's first block, changed by the case.
  struct Case {
    const char* what;
    uint32_t input_size;  // 0: the whole stream
    uint32_t offset;      // a word of the copy to change, or 0
    // 0 leaves the copy unchanged. With another value, an offset of 0 does change a word: the
    // first one, which holds the magic.
    uint32_t value;
    uint32_t context_result, codec_result;
    int32_t status;
  };
  // Status 2 means no usable header, 3 another version, 5 no context, and 6 covers both codec
  // errors and blocks that do not add up. The version case writes major 1 and minor 2 as the top
  // two bytes of the word at offset 4. The input of kStreamHeaderSize + 4 + 65536 bytes ends
  // exactly behind the first block, so that block is whole but the promised plain size is not
  // reached.
  const Case cases[] = {
      {"too short for a header", 47, 0, 0, 0, 0, 2},
      {"wrong magic", 0, 0, 0x0FF512EF, 0, 0, 2},
      {"version 1.2", 0, 4, 0x01020000, 0, 0, 3},
      {"no context", 0, 0, 0, 1, 0, 5},
      {"codec error", 0, 0, 0, 0, 1, 6},
      {"cut inside a size word", kStreamHeaderSize + 2, 0, 0, 0, 0, 6},
      {"cut inside a block", kStreamHeaderSize + 100, 0, 0, 0, 0, 6},
      {"blocks end early", kStreamHeaderSize + 4 + kBlock / 2, 0, 0, 0, 0, 6},
      {"a block larger than the rest", 0, kStreamHeaderSize, 0x7FFFFFFF, 0, 0, 6},
      {"more plain data than the blocks hold", 0, offsetof(XMemStreamHeader, uncompressed_size), kSaveBodySize + 1, 0,
       0, 6},
  };
  for (const Case& k : cases) {
    const uint32_t copy = HeapAlloc(size);
    // Copied afresh for each case, so that a changed word does not carry over to the next.
    std::memcpy(base() + copy, base() + stream, size);
    if (k.value) Poke<uint32_t>(copy + k.offset, k.value);
    context_result_ = k.context_result;
    codec_result_ = k.codec_result;
    // Preset again so that the zeros expected below are known to be written by this task.
    for (uint32_t& word : words_) Poke<uint32_t>(word, 0xAAAA);
    // A cut is made by the size alone: the copy still holds the whole stream, but the task is told
    // of less.
    NewDecompress(copy, k.input_size ? k.input_size : size, 0);
    Run();
    EXPECT_EQ(Peek<int32_t>(words_[2]), k.status) << k.what;
    EXPECT_EQ(Peek<uint32_t>(words_[0]), 0u) << k.what;
    EXPECT_EQ(Peek<uint32_t>(words_[1]), 0u) << k.what;
    EXPECT_EQ(task_->output.get(), 0u) << "the output is freed: " << k.what;
    Delete();
    Free(copy);
  }
}

// The loader's compressed data files are no save bodies: a stream of more
// plain data than a save body holds is expanded whole.
TEST_F(CompressionTest, AStreamLargerThanASaveBodyIsExpanded) {
  constexpr uint32_t kBlocks = 7;
  constexpr uint32_t kPlain = kBlocks * kBlock;
  static_assert(kPlain > kSaveBodySize);
  const uint32_t size = kStreamHeaderSize + kBlocks * (4 + kBlock / 2);
  const uint32_t stream = HeapAlloc(size);
  // compressed_size and largest_block stay 0, so the success below also shows that expansion does
  // not depend on them.
  std::memset(base() + stream, 0, kStreamHeaderSize);
  Poke<uint32_t>(stream + offsetof(XMemStreamHeader, magic), 0x0FF512EE);
  Poke<uint8_t>(stream + offsetof(XMemStreamHeader, major_version), 1);
  Poke<uint8_t>(stream + offsetof(XMemStreamHeader, minor_version), 3);
  Poke<uint32_t>(stream + offsetof(XMemStreamHeader, uncompressed_size), kPlain);
  Poke<uint32_t>(stream + offsetof(XMemStreamHeader, block_size), kBlock);
  for (uint32_t b = 0; b < kBlocks; ++b) {
    // A block and its size word take 65540 bytes, so block 2 starts 131080 bytes behind the
    // header.
    const uint32_t at = stream + kStreamHeaderSize + b * (4 + kBlock / 2);
    Poke<uint32_t>(at, kBlock / 2);
    // Each block has its own fill byte. The last plain byte must be 0x10 + 7 - 1 = 0x16, which
    // shows that the seventh block was expanded to its end.
    std::memset(base() + at + 4, int(0x10 + b), kBlock / 2);
  }
  NewDecompress(stream, size, 4194304);
  Run();
  EXPECT_EQ(Peek<int32_t>(words_[2]), 0);
  EXPECT_EQ(Peek<uint32_t>(words_[1]), kPlain);
  const uint32_t output = Peek<uint32_t>(words_[0]);
  ASSERT_NE(output, 0u);
  EXPECT_EQ(Peek<uint8_t>(output + kPlain - 1), 0x10 + kBlocks - 1);
  Delete();
  Free(output);
  Free(stream);
}

TEST_F(CompressionTest, MissingWordsOrBuffersEndTheTasksInTheirFirstFrame) {
  const uint32_t body = SaveBody();
  struct Case {
    bool decompress;
    uint32_t input;
    int failing;  // allocation to fail, or 0
    uint32_t context_result;
    int32_t status;
  };
  // The two tasks number their failures differently. A missing buffer is 3 and a missing context 4
  // for compression, but 4 and 5 for decompression, where 3 stands for the stream's version.
  const Case cases[] = {
      {false, 0, 0, 0, 1}, {false, body, 1, 0, 3}, {false, body, 0, 1, 4},
      {true, 0, 0, 0, 1},
  };
  for (const Case& k : cases) {
    context_result_ = k.context_result;
    for (uint32_t& word : words_) Poke<uint32_t>(word, 0xAAAA);
    if (k.decompress) {
      NewDecompress(k.input, 64, 0);
    } else {
      NewCompress(k.input, words_[0], words_[1], words_[2]);
    }
    {
      // Set up after the task block was allocated and gone after one frame, so the allocation that
      // fails is one the task makes in its first frame.
      std::optional<xrt::testkit::FailingAllocator> fail;
      if (k.failing) fail.emplace(k.failing);
      Step();
    }
    Step();
    EXPECT_TRUE(Ended());
    EXPECT_EQ(Peek<int32_t>(words_[2]), k.status);
    EXPECT_EQ(Peek<uint32_t>(words_[0]), 0u);
    EXPECT_EQ(Peek<uint32_t>(words_[1]), 0u);
  }
  // Without an output word the stream has nowhere to go.
  NewCompress(body, 0, words_[1], words_[2]);
  // The last case left context_result_ at 0, so the missing output word is the one cause of status
  // 1.
  Run();
  EXPECT_EQ(Peek<int32_t>(words_[2]), 1);
}

TEST_F(CompressionTest, WithoutRoomForADecompressedBufferTheTaskEndsWithFour) {
  const auto [stream, size] = CompressedBody();
  NewDecompress(stream, size, 0);
  {
    xrt::testkit::FailingAllocator fail(1);
    Step();
  }
  Step();
  EXPECT_EQ(Peek<int32_t>(words_[2]), 4);
}

TEST_F(CompressionTest, CompressionCodecFailures) {
  struct Case {
    uint32_t codec_result;
    int32_t status;
  };
  const uint32_t body = SaveBody();
  for (const Case& k : {Case{0x81DE2001, 2}, Case{0x80004005, 5}}) {
    codec_result_ = k.codec_result;
    destroyed_ = 0;
    NewCompress(body, words_[0], words_[1], words_[2]);
    Run();
    EXPECT_EQ(Peek<int32_t>(words_[2]), k.status);
    EXPECT_EQ(Peek<uint32_t>(words_[0]), 0u);
    // Counted before any deletion: the failing task itself has released its context and its
    // output.
    EXPECT_EQ(destroyed_, 1);
    EXPECT_EQ(task_->output.get(), 0u);
  }
}

TEST_F(CompressionTest, WithoutAResultWordTheTaskRunsAsUsual) {
  NewCompress(SaveBody(), words_[0], words_[1], 0);
  // The same eight frames as with a result word: passing 0 neither ends the task early nor keeps
  // the stream from being delivered.
  EXPECT_EQ(Run(), 8);
  EXPECT_NE(Peek<uint32_t>(words_[0]), 0xAAAAu);
}

TEST_F(CompressionTest, ATaskDeletedWhileRunningReleasesItsContextAndBuffer) {
  const auto [stream, size] = CompressedBody();
  for (bool decompress : {false, true}) {
    destroyed_ = 0;
    if (decompress) {
      NewDecompress(stream, size, 0);
    } else {
      // The stream serves as plain input here. Two frames take at most two blocks, 262144 bytes,
      // and the stream is longer than that.
      NewCompress(stream, words_[0], words_[1], words_[2]);
    }
    Step();
    Step();
    const uint32_t output = task_->output;
    ASSERT_TRUE(IsLiveBlock(output));
    Delete();
    EXPECT_EQ(destroyed_, 1);
    EXPECT_FALSE(IsLiveBlock(output));
  }
}

// The runtime's own codec: what the compression task writes, the
// decompression task reads back.
TEST_F(CompressionTest, ARoundTripThroughTheRuntimesCodec) {
  // Has to come before CompressedBody, so that the compression half also runs through this codec
  // and not the fake one set up by the constructor.
  xrt::system::xam::RegisterXMemExports();
  const auto [stream, size] = CompressedBody();
  // Checked before NewDecompress, whose task reports into the same words.
  EXPECT_EQ(Peek<int32_t>(words_[2]), 0);
  EXPECT_LT(size, kSaveBodySize) << "the body compresses";
  NewDecompress(stream, size, 4194304);
  EXPECT_EQ(Run(), 2);
  ASSERT_EQ(Peek<int32_t>(words_[2]), 0);
  EXPECT_TRUE(HoldsBody(Peek<uint32_t>(words_[0])));
  xrt::system::xam::RemoveXMemExports();
}

}  // namespace
}  // namespace orvane::main_image
