/*
 * Checks a routine that reads a whole file and gives the caller a separate copy of it, and a named
 * group that joins its name to a root path before loading. ReadWholeFile is replaced by a lambda
 * that records the path and serves the fixture's contents from a new heap block, so a test chooses
 * the outcome by setting the contents and the exists flag before it calls Load. The caller's two
 * words start with marker values, which tells an untouched word from one that was written.
 */
#include <gtest/gtest.h>

#include <string>

#include "generated/default/tests/main_image_test.h"
#include "generated/default/text/guest_string.h"
#include "xrt/testkit/failing_allocator.h"

namespace orvane::main_image {
namespace {

class FileCopyTest : public MainImageTest {
 protected:
  FileCopyTest() {
    Poke<uint8_t>(Addr(sym::PathSeparatorFrom), '/');
    Poke<uint8_t>(Addr(sym::PathSeparatorTo), '\\');
    RegisterRoutine(ThisImage(), sym::ReadWholeFile, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t buffer = uint32_t(ctx.r3);
      paths_.push_back(ReadString(uint32_t(ctx.r4)));
      // The block address is cleared first, so a missing file is reported as a null block at
      // offset 4. An empty file also keeps that null block, but has its size of 0 stored at offset
      // 8.
      Poke<uint32_t>(buffer + 4, 0);
      if (!exists_) return;
      Poke<uint32_t>(buffer + 8, uint32_t(contents_.size()));
      if (contents_.empty()) return;
      file_block_ = HeapAlloc(uint32_t(contents_.size()));
      for (size_t i = 0; i < contents_.size(); ++i) Poke<uint8_t>(file_block_ + uint32_t(i), uint8_t(contents_[i]));
      Poke<uint32_t>(buffer + 4, file_block_);
    });
    buffer_word_ = Alloc(4);
    size_word_ = Alloc(4);
    Poke<uint32_t>(buffer_word_, 0xAAAA);
    Poke<uint32_t>(size_word_, 0xBBBB);
  }
  // The size word is passed as address 0 when the test leaves it out, and a flag other than 0
  // holds back the size even if the word is given.
  uint32_t Load(const std::string& path, bool with_size_word, uint8_t flag) {
    return Call<uint32_t>(sym::LoadFileCopy, 0u, NewString(path), buffer_word_, with_size_word ? size_word_ : 0u,
                          uint32_t{flag});
  }

  bool exists_ = true;
  std::string contents_ = "file contents";
  uint32_t file_block_ = 0;
  uint32_t buffer_word_ = 0;
  uint32_t size_word_ = 0;
  std::vector<std::string> paths_;
};

TEST_F(FileCopyTest, CopiesTheFileIntoTheCallersOwnBuffer) {
  EXPECT_EQ(Load("data/param/a.bin", true, 0), 1u);
  ASSERT_EQ(paths_.size(), 1u);
  EXPECT_EQ(paths_[0], "data\\param\\a.bin") << "every separator is replaced";
  const uint32_t copy = Peek<uint32_t>(buffer_word_);
  // The copy lives in its own block and outlasts the one the file was read into, which the routine
  // frees before it returns.
  EXPECT_NE(copy, file_block_);
  EXPECT_TRUE(IsLiveBlock(copy));
  EXPECT_FALSE(IsLiveBlock(file_block_));
  EXPECT_EQ(Peek<uint32_t>(size_word_), contents_.size());
  for (size_t i = 0; i < contents_.size(); ++i) EXPECT_EQ(Peek<uint8_t>(copy + uint32_t(i)), uint8_t(contents_[i]));
}

TEST_F(FileCopyTest, PathWithoutSeparatorsIsUsedAsItIs) {
  Load("plain.bin", true, 0);
  EXPECT_EQ(paths_[0], "plain.bin");
}

TEST_F(FileCopyTest, SizeIsStoredOnlyWithoutTheFlagAndWithAWord) {
  EXPECT_EQ(Load("a", true, 1), 1u);
  EXPECT_EQ(Peek<uint32_t>(size_word_), 0xBBBBu);
  EXPECT_EQ(Load("a", false, 0), 1u);
  EXPECT_EQ(Peek<uint32_t>(size_word_), 0xBBBBu);
}

TEST_F(FileCopyTest, MissingOrEmptyFileLeavesTheCallersWords) {
  // The contents are empty in both passes; what differs is whether the file is found. Both count
  // as failure, and the markers must survive.
  for (bool exists : {false, true}) {
    exists_ = exists;
    contents_.clear();
    EXPECT_EQ(Load("a", true, 0), 0u);
    EXPECT_EQ(Peek<uint32_t>(buffer_word_), 0xAAAAu);
    EXPECT_EQ(Peek<uint32_t>(size_word_), 0xBBBBu);
  }
}

TEST_F(FileCopyTest, WithoutRoomForTheCopyNothingIsCopiedAndTheFileIsFreed) {
  xrt::testkit::FailingAllocator fail(2);  // the file's block, then the copy's
  EXPECT_EQ(Load("a", true, 0), 0u);
  EXPECT_EQ(fail.allocations(), 2u);
  // Unlike the missing file, a failed copy does write the caller's word: it is set to null, while
  // the size keeps its marker.
  EXPECT_EQ(Peek<uint32_t>(buffer_word_), 0u);
  EXPECT_EQ(Peek<uint32_t>(size_word_), 0xBBBBu);
  EXPECT_FALSE(IsLiveBlock(file_block_));
}

TEST_F(FileCopyTest, NamedGroupLoadsItsNameUnderTheDataRoot) {
  SeedTable(sym::NamedResourceGroup_vtable, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, NewRoutine()});
  RegisterRoutine(ThisImage(), sym::ResourceGroup_ResourceGroup);
  std::vector<std::string> loads;
  // Byte offset 40 is the eleventh four-byte slot, the one routine seeded above. The group calls
  // it with the full path in r4, passes its own two arguments on in r5 and r6, and sets r7 to 0.
  RegisterRoutine(Peek<uint32_t>(Addr(sym::NamedResourceGroup_vtable) + 40), [&](PPCContext& ctx, uint8_t*) {
    loads.push_back(ReadString(uint32_t(ctx.r4)));
    EXPECT_EQ(ctx.r5, 11u);
    EXPECT_EQ(ctx.r6, 22u);
    EXPECT_EQ(ctx.r7, 0u);
    ctx.r3 = 1;
  });
  const uint32_t root = NewString("game:\\data\\");
  // The string object is 28 bytes and is copied whole into the global.
  for (uint32_t b = 0; b < 28; ++b) Poke<uint8_t>(Addr(sym::DataRootPath) + b, Peek<uint8_t>(root + b));
  const uint32_t group = Call<uint32_t>(sym::NewNamedResourceGroup);
  EXPECT_EQ(Peek<uint32_t>(group), Addr(sym::NamedResourceGroup_vtable));
  // No name has been set yet, so the path is the root alone.
  EXPECT_EQ(Call<uint32_t>(sym::NamedResourceGroup_Load, group, 11u, 22u), 1u);
  const uint32_t entry = Alloc(32);
  const uint32_t name = NewString("sprites.bin");
  // The name lies four bytes into the entry, which gives 4 + 28 = 32 bytes in all.
  for (uint32_t b = 0; b < 28; ++b) Poke<uint8_t>(entry + 4 + b, Peek<uint8_t>(name + b));
  Call(sym::NamedResourceGroup_SetName, group, entry);
  Call(sym::NamedResourceGroup_Load, group, 11u, 22u);
  EXPECT_EQ(loads, (std::vector<std::string>{"game:\\data\\", "game:\\data\\sprites.bin"}));
}

}  // namespace
}  // namespace orvane::main_image
