/*
 * Checks the file that stores pipeline cache data under a key: what a write puts on disk, what a
 * read accepts, and what is left after a failed save. The file starts with a magic, a version, the
 * key and the data size, followed by the data and an 8-byte checksum. A write goes to a ".tmp"
 * file beside the target first and then takes its place. Reads report any damage tested here as
 * empty data.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "rhi/pipeline_cache_file.h"

namespace rhi {
namespace {

namespace fs = std::filesystem;

const uint8_t kUUID[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// All eight bytes differ, so the byte order in the file can be seen.
constexpr uint64_t kKey = 0x1122334455667788ull;

class PipelineCacheFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The test name is part of the folder, so tests of this suite running at once in separate
    // processes do not share files. A folder left by an aborted run is deleted first.
    folder_ = fs::temp_directory_path() /
              ("rhi_cache_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    path_ = (folder_ / "pipelines.bin").string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::vector<uint8_t> FileBytes() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void WriteBytes(const std::vector<uint8_t>& bytes) const {
    // Truncates, so that a shortened copy does not keep the tail of the longer file before it.
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  fs::path folder_;
  std::string path_;
};

TEST(PipelineCacheKeyTest, IsFnv1aOverKeyTextIdentifiersAndUUID) {
  // Pins the exact hash. A change in how the key is built would make existing cache files
  // unreadable under their old key.
  EXPECT_EQ(PipelineCacheKey("orvane", 0x10005, 0, 0x1234, kUUID), 0xFF99A975C555E82Aull);
  EXPECT_NE(PipelineCacheKey("orvane", 0x10005, 0, 0x1235, kUUID),
            PipelineCacheKey("orvane", 0x10005, 0, 0x1234, kUUID));
  EXPECT_NE(PipelineCacheKey("other", 0x10005, 0, 0x1234, kUUID),
            PipelineCacheKey("orvane", 0x10005, 0, 0x1234, kUUID));
}

TEST_F(PipelineCacheFileTest, WrittenDataReadsBackUnderTheSameKey) {
  const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7};
  ASSERT_TRUE(WritePipelineCacheFile(path_, kKey, data.data(), data.size()));
  EXPECT_EQ(ReadPipelineCacheFile(path_, kKey), data);
  // The temporary file became the real one, so nothing is left under its name.
  EXPECT_FALSE(fs::exists(path_ + ".tmp"));

  const std::vector<uint8_t> bytes = FileBytes();
  ASSERT_EQ(bytes.size(), kPipelineCacheHeaderSize + data.size() + 8);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "PLPC");
  EXPECT_EQ(bytes[4], 1);
  // Numbers are stored lowest byte first: the key begins at byte 8 with 0x88, and the size 7 fits
  // in the single byte at 16.
  EXPECT_EQ(bytes[8], 0x88);
  EXPECT_EQ(bytes[16], data.size());
}

// The reader finds the checksum through the size in the header, not from the end of the file.
TEST_F(PipelineCacheFileTest, BytesAfterTheChecksumAreIgnored) {
  const std::vector<uint8_t> data = {1, 2, 3, 4, 5};
  ASSERT_TRUE(WritePipelineCacheFile(path_, kKey, data.data(), data.size()));
  std::vector<uint8_t> bytes = FileBytes();
  bytes.push_back(0);
  WriteBytes(bytes);
  EXPECT_EQ(ReadPipelineCacheFile(path_, kKey), data);
}

TEST_F(PipelineCacheFileTest, ANewWriteReplacesTheOldFile) {
  const std::vector<uint8_t> first = {1, 2, 3};
  const std::vector<uint8_t> second = {9, 8, 7};
  ASSERT_TRUE(WritePipelineCacheFile(path_, kKey, first.data(), first.size()));
  ASSERT_TRUE(WritePipelineCacheFile(path_, kKey, second.data(), second.size()));
  EXPECT_EQ(ReadPipelineCacheFile(path_, kKey), second);
}

// The folder is not created on demand, so the temporary file cannot be opened.
TEST_F(PipelineCacheFileTest, AWriteIntoAMissingFolderFailsAndLeavesNothing) {
  const std::string path = (folder_ / "missing" / "pipelines.bin").string();
  const uint8_t data[4] = {1, 2, 3, 4};
  EXPECT_FALSE(WritePipelineCacheFile(path, kKey, data, sizeof(data)));
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(PipelineCacheFileTest, AFailedSaveKeepsTheOldCache) {
  const std::vector<uint8_t> old = {1, 2, 3};
  ASSERT_TRUE(WritePipelineCacheFile(path_, kKey, old.data(), old.size()));
  // The temporary file cannot be made: the save fails before it touches the
  // old file.
  fs::create_directory(path_ + ".tmp");
  const std::vector<uint8_t> next = {4, 5, 6, 7};
  EXPECT_FALSE(WritePipelineCacheFile(path_, kKey, next.data(), next.size()));
  EXPECT_EQ(ReadPipelineCacheFile(path_, kKey), old);
  fs::remove(path_ + ".tmp");
}

TEST_F(PipelineCacheFileTest, AFailedRenameLeavesTheNewDataInTheTemporaryFile) {
  // A folder with something in it stands where the file goes: neither the
  // delete nor the rename can take its place.
  fs::create_directories(fs::path(path_) / "inside");
  const std::vector<uint8_t> next = {4, 5, 6, 7};
  EXPECT_FALSE(WritePipelineCacheFile(path_, kKey, next.data(), next.size()));
  EXPECT_TRUE(fs::is_directory(path_));
  // The temporary file is complete, with header and checksum, so the normal reader accepts it.
  EXPECT_EQ(ReadPipelineCacheFile(path_ + ".tmp", kKey), next);
}

// Writes one valid file, then damages a fresh copy of its bytes for each case, so the cases do not
// affect one another.
TEST_F(PipelineCacheFileTest, MissingOrDamagedFilesGiveNoData) {
  const std::vector<uint8_t> data(64, 0x5A);
  ASSERT_TRUE(WritePipelineCacheFile(path_, kKey, data.data(), data.size()));
  const std::vector<uint8_t> good = FileBytes();

  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  // Stores width bytes, lowest first: setLE(b, 4, 2, 4) writes 2, 0, 0, 0 over the version.
  auto setLE = [](std::vector<uint8_t>& bytes, size_t at, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; i++) bytes[at + i] = uint8_t(value >> (8 * i));
  };
  // After the header come 64 data bytes and 8 of checksum. A claimed size of 64 + 8 = 72 would
  // take in the checksum and leave no bytes to compare with. The oversize case lies one above the
  // limit, and the last case claims exactly the limit with no data behind it.
  const Case cases[] = {
      {"wrong magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
      {"version 2", [&](std::vector<uint8_t>& b) { setLE(b, 4, 2, 4); }},
      {"other key", [&](std::vector<uint8_t>& b) { setLE(b, 8, kKey + 1, 8); }},
      {"size 0", [&](std::vector<uint8_t>& b) { setLE(b, 16, 0, 8); }},
      {"oversize", [&](std::vector<uint8_t>& b) { setLE(b, 16, kPipelineCacheMaxDataSize + 1, 8); }},
      {"size beyond the data", [&](std::vector<uint8_t>& b) { setLE(b, 16, data.size() + 8, 8); }},
      {"truncated data", [](std::vector<uint8_t>& b) { b.resize(kPipelineCacheHeaderSize + 10); }},
      {"truncated header", [](std::vector<uint8_t>& b) { b.resize(12); }},
      {"changed content", [](std::vector<uint8_t>& b) { b[kPipelineCacheHeaderSize + 3] ^= 1; }},
      {"changed checksum", [](std::vector<uint8_t>& b) { b.back() ^= 1; }},
      {"empty file", [](std::vector<uint8_t>& b) { b.clear(); }},
      // Nothing as large as the header claims is allocated for it.
      {"a header alone claiming the largest size",
       [&](std::vector<uint8_t>& b) {
         b.resize(kPipelineCacheHeaderSize);
         setLE(b, 16, kPipelineCacheMaxDataSize, 8);
       }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    WriteBytes(bytes);
    EXPECT_TRUE(ReadPipelineCacheFile(path_, kKey).empty()) << c.name;
  }
  // A file that does not exist gives the same empty result as a damaged one.
  fs::remove(path_);
  EXPECT_TRUE(ReadPipelineCacheFile(path_, kKey).empty()) << "missing file";
}

}  // namespace
}  // namespace rhi
