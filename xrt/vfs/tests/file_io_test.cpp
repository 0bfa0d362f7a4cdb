// Reads, writes, information and deletion on open files.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "vfs_fixture.h"
#include "xrt/vfs/status.h"

namespace xrt::vfs::testing {
namespace {

namespace fs = std::filesystem;
using FileIoTest = VfsTest;

// The span points into the caller's text without copying it, so it must not outlive that text. The
// tests pass string literals, which last for the whole program.
std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The count must not exceed the size of the buffer. Bytes after it are leftover filler and are not
// part of the result.
std::string Text(const std::vector<uint8_t>& bytes, size_t count) {
  return std::string(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(count));
}

TEST_F(FileIoTest, ReadsAtOffsetsAndStopsAtTheEnd) {
  Put("game/digits.txt", "0123456789");
  std::shared_ptr<File> file = OpenOrFail("game:\\digits.txt", Disposition::kOpen, kRead);
  ASSERT_TRUE(file);
  struct Case {
    std::optional<uint64_t> offset;  // none: the current position
    size_t length;
    uint32_t status;
    const char* content;
    uint64_t position_after;
  };
  // The cases share one open file, so their order matters. The zero-length read at 3 moves the
  // position to 3, from which the reads without an offset give "3456", then the short "789", then
  // the end of file. The read at 1000 leaves the position at 10, where it already was.
  const Case cases[] = {
      {0, 4, kStatusSuccess, "0123", 4},
      {6, 4, kStatusSuccess, "6789", 10},
      {8, 4, kStatusSuccess, "89", 10},
      {0, 10, kStatusSuccess, "0123456789", 10},
      {10, 4, kStatusEndOfFile, "", 10},
      {1000, 4, kStatusEndOfFile, "", 10},
      {3, 0, kStatusSuccess, "", 3},
      {std::nullopt, 4, kStatusSuccess, "3456", 7},
      {std::nullopt, 4, kStatusSuccess, "789", 10},
      {std::nullopt, 4, kStatusEndOfFile, "", 10},
  };
  for (const Case& c : cases) {
    // The extra last byte lies outside the span given to Read, so a changed 0xEE there reveals an
    // overrun.
    std::vector<uint8_t> buffer(c.length + 1, 0xEE);
    const IoResult result = file->Read({buffer.data(), c.length}, c.offset);
    const std::string what = "offset " + (c.offset ? std::to_string(*c.offset) : "current") +
                             " length " + std::to_string(c.length);
    EXPECT_EQ(result.status, c.status) << what;
    EXPECT_EQ(Text(buffer, result.bytes), c.content) << what;
    EXPECT_EQ(buffer[c.length], 0xEE) << "read past the buffer: " << what;
    EXPECT_EQ(file->position(), c.position_after) << what;
  }
  // The position was 10, at the end, so reading "234" shows that it can be moved back after the
  // end was reached.
  file->SetPosition(2);
  std::vector<uint8_t> buffer(3);
  EXPECT_EQ(file->Read(buffer, std::nullopt).bytes, 3u);
  EXPECT_EQ(Text(buffer, 3), "234");
}

TEST_F(FileIoTest, ScatterReadFillsSegmentsInOrder) {
  constexpr size_t kPage = 4096;
  std::string content(2 * kPage + 100, '\0');
  // The term i * 7 repeats every 256 bytes, which would make all pages alike. Adding the page
  // number shifts each page: the first bytes of pages 0, 1 and 2 are 0, 1 and 2, so swapped
  // segments are noticed.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / kPage);
  Put("game/pages.bin", content);
  std::shared_ptr<File> file = OpenOrFail("game:\\pages.bin", Disposition::kOpen, kRead);
  ASSERT_TRUE(file);

  struct Case {
    uint64_t offset;
    uint64_t length;
    size_t segments;
    uint32_t status;
    uint64_t bytes;
  };
  // The file is 8292 bytes long. Reading two pages from offset 4096 therefore yields 4096 + 100 =
  // 4196 bytes and still succeeds. In the last case three pages are asked for with room for two,
  // which is refused before anything is stored.
  const Case cases[] = {
      {0, 3 * kPage, 3, kStatusSuccess, 2 * kPage + 100},
      {kPage, kPage, 1, kStatusSuccess, kPage},
      {kPage, 2 * kPage, 2, kStatusSuccess, kPage + 100},
      {0, 2 * kPage, 3, kStatusSuccess, 2 * kPage},
      {3 * kPage, kPage, 1, kStatusEndOfFile, 0},
      {0, 3 * kPage, 2, kStatusInvalidParameter, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<uint8_t>> pages(c.segments, std::vector<uint8_t>(kPage, 0xEE));
    // These spans point into the pages above, which must keep their storage until the comparison
    // below is done.
    std::vector<std::span<uint8_t>> segments(pages.begin(), pages.end());
    const IoResult result = file->ReadScatter(segments, c.length, c.offset);
    const std::string what =
        "offset " + std::to_string(c.offset) + " length " + std::to_string(c.length);
    EXPECT_EQ(result.status, c.status) << what;
    EXPECT_EQ(result.bytes, c.bytes) << what;
    // The loop covers all the bytes of the segments, not only those read, so filler overwritten
    // after a short or refused read is also found.
    for (size_t i = 0; i < c.segments * kPage; ++i) {
      const uint8_t expected =
          i < result.bytes ? static_cast<uint8_t>(content[c.offset + i]) : 0xEE;
      // Stopping at the first wrong byte gives one message per case instead of thousands.
      if (pages[i / kPage][i % kPage] != expected) {
        ADD_FAILURE() << what << ": byte " << i;
        break;
      }
    }
  }
}

TEST_F(FileIoTest, TransfersNeedTheirAccess) {
  Put("save/file.bin", "data");
  MakeFolder("save/folder");
  std::shared_ptr<File> read_only = OpenOrFail("save:\\file.bin", Disposition::kOpen, kRead);
  std::shared_ptr<File> write_only =
      OpenOrFail("save:\\file.bin", Disposition::kOpen, Access{.write = true});
  // Empty access still opens the file. It allows QueryInfo, as checked below, but no transfer.
  std::shared_ptr<File> attributes_only = OpenOrFail("save:\\file.bin", Disposition::kOpen, {});
  // The folder is opened with both rights, so the refusals below come from its being a folder and
  // not from missing access.
  std::shared_ptr<File> folder = OpenOrFail("save:\\folder", Disposition::kOpen, kReadWrite);
  ASSERT_TRUE(read_only && write_only && attributes_only && folder);
  std::array<uint8_t, 4> buffer{};
  EXPECT_EQ(read_only->Write(buffer, 0).status, kStatusAccessDenied);
  EXPECT_EQ(read_only->SetEndOfFile(0), kStatusAccessDenied);
  // Flush counts as a writing operation, so a read-only open is refused it too.
  EXPECT_EQ(read_only->Flush(), kStatusAccessDenied);
  EXPECT_EQ(write_only->Read(buffer, 0).status, kStatusAccessDenied);
  EXPECT_EQ(attributes_only->Read(buffer, 0).status, kStatusAccessDenied);
  EXPECT_EQ(folder->Read(buffer, 0).status, kStatusInvalidDeviceRequest);
  EXPECT_EQ(folder->Write(buffer, 0).status, kStatusInvalidDeviceRequest);
  FileInfo info;
  EXPECT_EQ(attributes_only->QueryInfo(&info), kStatusSuccess);
  EXPECT_EQ(info.size, 4u);
  // The refused write and the refused SetEndOfFile(0) must have left the four bytes alone.
  EXPECT_EQ(Get("save/file.bin"), "data");
}

TEST_F(FileIoTest, WritesAndFlushReachTheHostFile) {
  OpenResult created = vfs_.Open("save:\\Slot.sav", Disposition::kCreate, kReadWrite);
  ASSERT_EQ(created.status, kStatusSuccess);
  // This reference borrows the object that created.file owns, so it must not be used after the
  // reset further down.
  File& file = *created.file;
  // Without an offset each write starts where the previous one ended: 0 to 5, then 5 to 11.
  EXPECT_EQ(file.Write(Bytes("hello"), std::nullopt).bytes, 5u);
  EXPECT_EQ(file.Write(Bytes(" world"), std::nullopt).bytes, 6u);
  EXPECT_EQ(file.Write(Bytes("J"), 0).status, kStatusSuccess);
  // A write at an explicit offset moves the position as well, here to 0 + 1.
  EXPECT_EQ(file.position(), 1u);
  EXPECT_EQ(file.Flush(), kStatusSuccess);
  EXPECT_EQ(Get("save/Slot.sav"), "Jello world");

  // Past the end the gap reads as zeros; the size follows the end of file.
  EXPECT_EQ(file.Write(Bytes("!"), 13).status, kStatusSuccess);
  // The file had 11 bytes, so a write at 13 leaves zeros at 11 and 12 and makes the size 14. The
  // explicit length is needed because a plain literal would end at its first zero.
  EXPECT_EQ(Get("save/Slot.sav"), std::string("Jello world\0\0!", 14));
  EXPECT_EQ(file.SetEndOfFile(5), kStatusSuccess);
  EXPECT_EQ(Get("save/Slot.sav"), "Jello");
  // Growing from 5 to 7 adds two zeros. The old bytes " w" that were cut off above must not come
  // back.
  EXPECT_EQ(file.SetEndOfFile(7), kStatusSuccess);
  EXPECT_EQ(Get("save/Slot.sav"), std::string("Jello\0\0", 7));
  created.file.reset();

  std::shared_ptr<File> again = OpenOrFail("save:\\SLOT.SAV", Disposition::kOpen, kRead);
  ASSERT_TRUE(again);
  // The buffer is larger than the seven bytes in the file, so this is a short read that still
  // succeeds.
  std::vector<uint8_t> buffer(16);
  const IoResult read = again->Read(buffer, 0);
  EXPECT_EQ(read.status, kStatusSuccess);
  EXPECT_EQ(Text(buffer, read.bytes), std::string("Jello\0\0", 7));
}

TEST_F(FileIoTest, InformationOfFilesAndFolders) {
  Put("game/media/x.xex", std::string(5000, 'x'));
  Put("save/empty.bin", "");
  struct Case {
    const char* path;
    uint64_t size;
    uint64_t allocation_size;
    uint32_t attributes;
  };
  // The allocation size is rounded up to whole units: 5000 bytes give 8192, and 0 stays 0. The
  // normal attribute stands alone, for an entry with no other attribute. Entries under "game:" are
  // also marked read-only.
  const Case cases[] = {
      {"game:\\media\\X.XEX", 5000, 8192, kAttributeReadOnly},
      {"game:\\media", 0, 0, kAttributeDirectory | kAttributeReadOnly},
      {"save:\\empty.bin", 0, 0, kAttributeNormal},
      {"save:\\", 0, 0, kAttributeDirectory},
  };
  for (const Case& c : cases) {
    // The same entry is queried by path and through an open file, and both answers must meet the
    // same expectations.
    FileInfo by_path, by_file;
    ASSERT_EQ(vfs_.QueryAttributes(c.path, &by_path), kStatusSuccess) << c.path;
    std::shared_ptr<File> file = OpenOrFail(c.path, Disposition::kOpen, {});
    ASSERT_TRUE(file) << c.path;
    ASSERT_EQ(file->QueryInfo(&by_file), kStatusSuccess) << c.path;
    for (const FileInfo& info : {by_path, by_file}) {
      EXPECT_EQ(info.size, c.size) << c.path;
      EXPECT_EQ(info.allocation_size, c.allocation_size) << c.path;
      EXPECT_EQ(info.attributes, c.attributes) << c.path;
      EXPECT_EQ(info.is_directory(), (c.attributes & kAttributeDirectory) != 0) << c.path;
      // Written just now: after 2020-01-01 (in 100-ns units since 1601).
      EXPECT_GT(info.last_write_time, 132223104000000000ull) << c.path;
      EXPECT_GT(info.creation_time, 0u) << c.path;
    }
  }
  FileInfo info;
  // If only the last name is missing, the name is reported as not found; if a folder before it is
  // missing, the path is.
  EXPECT_EQ(vfs_.QueryAttributes("game:\\media\\y.xex", &info), kStatusObjectNameNotFound);
  EXPECT_EQ(vfs_.QueryAttributes("game:\\nothing\\y.xex", &info), kStatusObjectPathNotFound);

  VolumeInfo volume;
  std::shared_ptr<File> game = OpenOrFail("game:\\", Disposition::kOpen, {});
  ASSERT_TRUE(game);
  ASSERT_EQ(game->device().QueryVolume(&volume), kStatusSuccess);
  EXPECT_TRUE(volume.read_only);
  EXPECT_GT(volume.total_bytes, 0u);
  EXPECT_EQ(volume.free_bytes, 0u) << "a disc has no room";
}

TEST_F(FileIoTest, DeletionHappensAtTheLastClose) {
  Put("save/a.bin", "a");
  Put("save/full/inside.bin", "i");
  MakeFolder("save/empty");
  const Access erase{.read = true, .erase = true};

  std::shared_ptr<File> file = OpenOrFail("save:\\A.BIN", Disposition::kOpen, erase);
  std::shared_ptr<File> other = OpenOrFail("save:\\a.bin", Disposition::kOpen, kRead);
  ASSERT_TRUE(file && other);
  // The right to erase belongs to each open file, so this one is refused although another open on
  // the same file has it.
  EXPECT_EQ(other->SetDeleteOnClose(true), kStatusAccessDenied);
  EXPECT_EQ(file->SetDeleteOnClose(true), kStatusSuccess);
  other.reset();
  // Copying the pointer before the reset keeps the object alive. The deletion must wait until the
  // last pointer is gone, not happen when the first is dropped.
  std::shared_ptr<File> same = file;  // a second handle on the same object
  file.reset();
  EXPECT_TRUE(fs::exists(Host("save/a.bin")));
  same.reset();
  EXPECT_FALSE(fs::exists(Host("save/a.bin")));

  std::shared_ptr<File> full = OpenOrFail("save:\\full", Disposition::kOpen, erase);
  ASSERT_TRUE(full);
  // The refusal comes when the deletion is requested, and it leaves no mark behind, so the close
  // that follows deletes nothing.
  EXPECT_EQ(full->SetDeleteOnClose(true), kStatusDirectoryNotEmpty);
  full.reset();
  EXPECT_TRUE(fs::exists(Host("save/full/inside.bin")));

  std::shared_ptr<File> empty = OpenOrFail("save:\\empty", Disposition::kOpen, erase);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->SetDeleteOnClose(true), kStatusSuccess);
  empty.reset();
  EXPECT_FALSE(fs::exists(Host("save/empty")));

  Put("save/kept.bin", "k");
  std::shared_ptr<File> kept = OpenOrFail("save:\\kept.bin", Disposition::kOpen, erase);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->SetDeleteOnClose(true), kStatusSuccess);
  // A deletion request can be withdrawn until the close, since nothing is removed before then.
  EXPECT_EQ(kept->SetDeleteOnClose(false), kStatusSuccess);
  kept.reset();
  EXPECT_EQ(Get("save/kept.bin"), "k");
}

}  // namespace
}  // namespace xrt::vfs::testing
