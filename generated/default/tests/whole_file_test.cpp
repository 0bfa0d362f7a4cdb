/*
 * Tests the guest routine that loads a whole file into a buffer object, and the buffer and file
 * handle classes beside it, against a fake disk made of four imports. A test describes the file in
 * disk_, calls Read, and compares the buffer's data and size words with the log of import calls
 * and the handles closed. The path string is handed over to the reader, which destroys it, so a
 * test that checks its heap block must note the address before the call.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "generated/default/tests/main_image_test.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kHandle = 0x1234;
// One value has three uses here: CreateFile's failure, GetFileSize's failure and the handle word
// of a closed file.
constexpr uint32_t kInvalid = 0xFFFFFFFF;
// This marks words the guest code has not touched, which a zero could not show because zero is
// also a real result.
constexpr uint32_t kUnwritten = 0xDDDD;
// Longer than the inline buffer, so the path's text lives on the heap.
const std::string kLongPath = "game:\\data\\params\\stage.bin";

// One file on a fake disk, and what the system says about it.
struct Disk {
  // The default values describe a file that opens and reads completely.
  bool exists = true;
  std::string contents;
  // The reported size is separate from the contents so that the two can disagree, as in the "size
  // unknown" case.
  std::optional<uint32_t> reported_size;  // GetFileSize's answer, else the length
  uint32_t read_result = 1;
  std::optional<uint32_t> bytes_read;  // what ReadFile delivers, else all asked for
};

class WholeFileTest : public MainImageTest {
 protected:
  WholeFileTest() {
    FakeImport("CreateFile", [this](PPCContext& ctx, uint8_t*) {
      log_.push_back("CreateFile");
      opened_path_ = ReadCString(uint32_t(ctx.r3));
      // The arguments after the path are taken before r3 is overwritten with the result.
      open_arguments_ = {uint32_t(ctx.r4), uint32_t(ctx.r5), uint32_t(ctx.r6),
                         uint32_t(ctx.r7), uint32_t(ctx.r8), uint32_t(ctx.r9)};
      ctx.r3 = disk_.exists ? kHandle : kInvalid;
    });
    FakeImport("GetFileSize", [this](PPCContext& ctx, uint8_t*) {
      log_.push_back("GetFileSize");
      EXPECT_EQ(ctx.r3, kHandle);
      EXPECT_EQ(ctx.r4, 0u) << "no high word asked for";
      ctx.r3 = disk_.reported_size.value_or(uint32_t(disk_.contents.size()));
    });
    FakeImport("ReadFile", [this](PPCContext& ctx, uint8_t*) {
      log_.push_back("ReadFile");
      EXPECT_EQ(ctx.r3, kHandle);
      EXPECT_EQ(ctx.r7, 0u) << "no overlapped record";
      // The address is kept so that a test can check what became of the block after a failed read.
      read_block_ = uint32_t(ctx.r4);
      const uint32_t count = disk_.bytes_read.value_or(uint32_t(ctx.r5));
      // The second bound keeps the copy inside the contents even when the count asked for is
      // larger.
      for (uint32_t i = 0; i < count && i < disk_.contents.size(); ++i) {
        Poke<uint8_t>(read_block_ + i, uint8_t(disk_.contents[i]));
      }
      // The count is reported whatever the result word says. In the failed read it is the full 3
      // bytes, so only the zero result tells the reader about the failure.
      Poke<uint32_t>(uint32_t(ctx.r6), count);
      ctx.r3 = disk_.read_result;
    });
    FakeImport("CloseHandle", [this](PPCContext& ctx, uint8_t*) {
      log_.push_back("CloseHandle");
      closed_.push_back(uint32_t(ctx.r3));
      ctx.r3 = 1;
    });
    // The buffer object is three words: the virtual table, the data pointer and the size.
    buffer_ = Alloc(12);
    Poke<uint32_t>(buffer_ + 4, kUnwritten);
    Poke<uint32_t>(buffer_ + 8, kUnwritten);
  }

  // The length of the output so far serves as the offset of the next byte, and the first zero byte
  // ends the text.
  std::string ReadCString(uint32_t text) {
    std::string out;
    while (const uint8_t ch = Peek<uint8_t>(text + uint32_t(out.size()))) out.push_back(char(ch));
    return out;
  }
  // File contents have no terminating zero, so the size has to be passed in.
  std::string BlockText(uint32_t block, uint32_t size) {
    std::string out;
    for (uint32_t i = 0; i < size; ++i) out.push_back(char(Peek<uint8_t>(block + i)));
    return out;
  }
  uint32_t Read(uint32_t path) { return Call<uint32_t>(sym::ReadWholeFile, buffer_, path); }
  uint32_t Data() { return Peek<uint32_t>(buffer_ + 4); }
  uint32_t Size() { return Peek<uint32_t>(buffer_ + 8); }

  Disk disk_;
  uint32_t buffer_ = 0;
  uint32_t read_block_ = 0;
  std::string opened_path_;
  std::vector<uint32_t> open_arguments_;
  std::vector<std::string> log_;
  std::vector<uint32_t> closed_;
};

TEST_F(WholeFileTest, ReadsTheWholeFileIntoABlockOfItsSize) {
  disk_.contents = "stage data";
  const uint32_t path = NewString(kLongPath);
  // For a text on the heap the word at 4 is its address. It must be read now, because the reader
  // resets the string.
  const uint32_t text = Peek<uint32_t>(path + 4);
  EXPECT_EQ(Read(path), buffer_);
  EXPECT_EQ(Peek<uint32_t>(buffer_), Addr(sym::FileBuffer_vtable));
  EXPECT_EQ(opened_path_, kLongPath);
  EXPECT_EQ(open_arguments_, (std::vector<uint32_t>{0x80000000, 1, 0, 3, 0x80, 0}))
      << "read access, shared reading, existing file, normal attributes";
  EXPECT_EQ(log_, (std::vector<std::string>{"CreateFile", "GetFileSize", "ReadFile", "CloseHandle"}));
  // The data word is the very block ReadFile filled, so the contents are not copied again.
  EXPECT_EQ(Data(), read_block_);
  EXPECT_TRUE(IsLiveBlock(Data()));
  EXPECT_EQ(Size(), disk_.contents.size());
  EXPECT_EQ(Call<uint32_t>(sym::FileBuffer_GetSize, buffer_), disk_.contents.size());
  EXPECT_EQ(BlockText(Data(), Size()), disk_.contents);
  EXPECT_EQ(closed_, (std::vector<uint32_t>{kHandle}));
  // The path was the reader's to destroy.
  EXPECT_FALSE(IsLiveBlock(text));
  EXPECT_EQ(ReadString(path), "");
  // A capacity of 15 is that of the inline buffer, which means the string no longer refers to a
  // heap block.
  EXPECT_EQ(Peek<uint32_t>(path + 24), 15u);
}

TEST_F(WholeFileTest, AOneByteFileGivesAOneByteBlock) {
  disk_.contents = "x";
  Read(NewString("a.bin"));
  EXPECT_EQ(Size(), 1u);
  EXPECT_EQ(BlockText(Data(), 1), "x");
}

// Every way of not getting the file leaves data 0, frees what was taken for
// it, closes what was opened and still destroys the path.
struct ReadFailureCase {
  const char* name;
  Disk disk;
  uint32_t size_word;  // the size word afterwards
  std::vector<std::string> calls;
};

TEST_F(WholeFileTest, FailuresLeaveNoData) {
  const std::vector<std::string> up_to_read = {"CreateFile", "GetFileSize", "ReadFile", "CloseHandle"};
  // How far the reader gets decides the size word. A missing file leaves it untouched and has no
  // handle to close. An empty file stores 0 and an unknown size stores 0xFFFFFFFF, both without a
  // read. A failed or short read still leaves 3, so a zero data pointer is the sign of failure,
  // not the size.
  const std::vector<ReadFailureCase> cases = {
      // exists, contents, reported size, read result, bytes read
      {"missing file: the size is not written", {false, "", std::nullopt, 1, std::nullopt}, kUnwritten,
       {"CreateFile"}},
      {"empty file", {true, "", std::nullopt, 1, std::nullopt}, 0, {"CreateFile", "GetFileSize", "CloseHandle"}},
      {"size unknown", {true, "abc", kInvalid, 1, std::nullopt}, kInvalid,
       {"CreateFile", "GetFileSize", "CloseHandle"}},
      {"failed read", {true, "abc", std::nullopt, 0, std::nullopt}, 3, up_to_read},
      {"short read", {true, "abc", std::nullopt, 1, 2}, 3, up_to_read},
  };
  for (const ReadFailureCase& test : cases) {
    SCOPED_TRACE(test.name);
    disk_ = test.disk;
    log_.clear();
    // The block address would otherwise survive from an earlier case and be checked again in one
    // that never reads.
    read_block_ = 0;
    Poke<uint32_t>(buffer_ + 8, kUnwritten);
    const uint32_t path = NewString(kLongPath);
    const uint32_t text = Peek<uint32_t>(path + 4);
    EXPECT_EQ(Read(path), buffer_);
    EXPECT_EQ(Data(), 0u);
    EXPECT_EQ(Size(), test.size_word);
    EXPECT_EQ(log_, test.calls);
    // Only the last two cases get as far as ReadFile and have a block to check.
    if (read_block_) {
      EXPECT_FALSE(IsLiveBlock(read_block_)) << "the partly read block is freed";
    }
    EXPECT_FALSE(IsLiveBlock(text));
    EXPECT_EQ(ReadString(path), "");
  }
}

TEST_F(WholeFileTest, WithoutRoomForTheContentsNothingIsReadAndTheFileIsClosed) {
  disk_.contents = "abc";
  // The path is made before the failing allocator starts, so the first allocation it counts is the
  // block for the contents.
  const uint32_t path = NewString("a.bin");
  xrt::testkit::FailingAllocator fail(1);
  Read(path);
  EXPECT_EQ(fail.allocations(), 1u);
  EXPECT_EQ(Data(), 0u);
  EXPECT_EQ(log_, (std::vector<std::string>{"CreateFile", "GetFileSize", "CloseHandle"}));
}

TEST_F(WholeFileTest, DestroyingTheBufferFreesItsData) {
  for (uint32_t flags : {0u, 1u}) {
    SCOPED_TRACE(flags);
    const uint32_t buffer = HeapAlloc(12);
    const uint32_t data = HeapAlloc(4);
    // Only the data word is set. The virtual table is written by the destructor, which is why it
    // can be checked below.
    Poke<uint32_t>(buffer + 4, data);
    EXPECT_EQ(Call<uint32_t>(sym::FileBuffer_DeletingDestructor, buffer, flags), buffer);
    EXPECT_FALSE(IsLiveBlock(data));
    EXPECT_EQ(IsLiveBlock(buffer), flags == 0) << "bit 0 frees the object";
    // The object's memory may be read only in the case that keeps it.
    if (flags == 0) {
      EXPECT_EQ(Peek<uint32_t>(buffer), Addr(sym::FileBuffer_vtable));
    }
  }
}

TEST_F(WholeFileTest, DestroyingAnEmptyBufferFreesNothing) {
  // This unrelated block must survive when the data pointer is 0.
  const uint32_t other = HeapAlloc(4);
  Poke<uint32_t>(buffer_ + 4, 0);
  Call(sym::FileBuffer_Destructor, buffer_);
  EXPECT_EQ(Peek<uint32_t>(buffer_), Addr(sym::FileBuffer_vtable));
  EXPECT_TRUE(IsLiveBlock(other));
}

TEST_F(WholeFileTest, FileHandleIsOpenUntilClosed) {
  const uint32_t file = HeapAlloc(8);
  // Handle 0 counts as open; only 0xFFFFFFFF means closed.
  for (uint32_t handle : {kHandle, 0u}) {
    Poke<uint32_t>(file + 4, handle);
    EXPECT_EQ(Call<uint32_t>(sym::FileHandle_IsOpen, file), 1u) << handle;
  }
  Poke<uint32_t>(file + 4, kHandle);
  Call(sym::FileHandle_Close, file);
  EXPECT_EQ(Peek<uint32_t>(file + 4), kInvalid);
  EXPECT_EQ(Call<uint32_t>(sym::FileHandle_IsOpen, file), 0u);
  // The first close replaced the handle with the invalid value, and this second one must see that
  // and make no system call.
  Call(sym::FileHandle_Close, file);
  EXPECT_EQ(closed_, (std::vector<uint32_t>{kHandle})) << "a closed handle is not closed again";
}

TEST_F(WholeFileTest, DestroyingAFileHandleClosesIt) {
  for (uint32_t flags : {0u, 1u}) {
    SCOPED_TRACE(flags);
    closed_.clear();
    const uint32_t file = HeapAlloc(8);
    Poke<uint32_t>(file + 4, kHandle);
    EXPECT_EQ(Call<uint32_t>(sym::FileHandle_DeletingDestructor, file, flags), file);
    EXPECT_EQ(closed_, (std::vector<uint32_t>{kHandle}));
    EXPECT_EQ(IsLiveBlock(file), flags == 0) << "bit 0 frees the object";
    if (flags == 0) {
      EXPECT_EQ(Peek<uint32_t>(file), Addr(sym::FileHandle_vtable));
      // The handle word is reset as well as closed, so a later close of the same object would do
      // nothing.
      EXPECT_EQ(Peek<uint32_t>(file + 4), kInvalid);
    }
  }
}

}  // namespace
}  // namespace orvane::main_image
