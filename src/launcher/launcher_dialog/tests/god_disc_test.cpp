// Console disc installs: the part layout, reading through the hash tables,
// and the hash-tree check.

#include "src/launcher/launcher_dialog/god_disc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "launcher_fixture.h"
#include "test_images.h"
#include "xrt/loader/crypto.h"

namespace orvane::launcher::testing {
namespace {

namespace fs = std::filesystem;

// Builds a container from a generated disc image and opens it. The marks at the start of chosen
// blocks let a test tell which block a read landed in.
class GodDiscTest : public LauncherTest {
 protected:
  // A container of `blocks` blocks whose block k starts with its number.
  GodContainer Make(uint64_t blocks) {
    {
      std::ofstream image(Path("disc.img"), std::ios::binary | std::ios::trunc);
      // These blocks lie at the edges of the hash groups (204 blocks each) and of the parts, where
      // an offset mistake would show. The last block may repeat an earlier one, which just writes
      // the same mark again.
      for (uint64_t k : {uint64_t{0}, uint64_t{1}, uint64_t{203}, uint64_t{204}, uint64_t{300},
                         kGodBlocksPerPart - 1, kGodBlocksPerPart, blocks - 1}) {
        // A mark past the end would be cut off by the resize below anyway.
        if (k >= blocks) continue;
        image.seekp(static_cast<std::streamoff>(k * kBlockBytes));
        const std::string mark = "block " + std::to_string(k);
        image.write(mark.data(), static_cast<std::streamsize>(mark.size()));
      }
    }
    // Runs after the inner scope has closed the stream, so its buffered bytes cannot land after
    // the resize. The growth reads as zeros, so a block without a mark is all zeros.
    fs::resize_file(Path("disc.img"), blocks * kBlockBytes);
    GodOptions options;
    options.block_count = blocks;
    return WriteGodContainer(Path("install/ABCD"), Path("disc.img"), options);
  }

  // A failed open is recorded but does not stop the test, so the result can be null.
  std::unique_ptr<GodDisc> Open(const GodContainer& container) {
    std::string error;
    auto disc = OpenGodDisc(container.header, progress(), &error);
    EXPECT_TRUE(disc) << error;
    return disc;
  }
};

// A part holds one level-1 table, a level-0 table per 204 blocks, and the data, each table filling
// a 4096-byte block. One data block gives 3 * 4096 = 12288; a full part gives (1 + 203 + 41412) *
// 4096 = 170459136, and block 41413 starts a second part.
TEST(GodLayoutTest, PartSizesFollowTheLayout) {
  struct Case {
    uint64_t blocks;
    std::vector<uint64_t> part_bytes;
  } cases[] = {
      {1, {12288}},
      {100, {417792}},
      {204, {843776}},
      {41412, {170459136}},
      {41413, {170459136, 12288}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(GodPartCount(c.blocks), c.part_bytes.size()) << c.blocks;
    for (uint64_t j = 0; j < c.part_bytes.size(); ++j) {
      EXPECT_EQ(GodPartFileBytes(c.blocks, j), c.part_bytes[j]) << c.blocks << " part " << j;
      // The test generator works out its sizes separately; if the two disagreed, the containers
      // would not fit the reader.
      EXPECT_EQ(GodPartBytes(c.blocks, j), c.part_bytes[j]) << "generator, " << c.blocks;
    }
  }
  EXPECT_EQ(kGodPartDataBytes, 169623552u);
  EXPECT_EQ(GodBlockFileOffset(0), 8192u);
  // 207 blocks come before it: the level-1 table, two level-0 tables and 204 data blocks, and 207
  // * 4096 = 847872. Its own level-0 table lies one block earlier, at 843776.
  EXPECT_EQ(GodBlockFileOffset(204), 847872u);
  EXPECT_EQ(GodDataOffset(1, 0), 847872u);
  EXPECT_EQ(GodLevel0Offset(1), 843776u);
}

// Pins the hash to the published digest of "abc", so a wrong hash shows here without any container
// involved.
TEST(GodLayoutTest, Sha1MatchesTheStandard) {
  xrt::loader::Sha1Digest digest{};
  const std::string abc = "abc";
  ASSERT_TRUE(xrt::loader::Sha1(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(abc.data()), abc.size()), &digest));
  const uint8_t expected[20] = {0xA9, 0x99, 0x3E, 0x36, 0x47, 0x06, 0x81, 0x6A, 0xBA, 0x3E,
                                0x25, 0x71, 0x78, 0x50, 0xC2, 0x6C, 0x9C, 0xD0, 0xD8, 0x9D};
  EXPECT_EQ(std::memcmp(digest.data(), expected, 20), 0);
}

TEST_F(GodDiscTest, ReadsSkipTheHashTablesAndCrossParts) {
  const GodContainer container = Make(kGodBlocksPerPart + 1);
  auto disc = Open(container);
  ASSERT_TRUE(disc);
  EXPECT_EQ(disc->Size(), (kGodBlocksPerPart + 1) * kBlockBytes);
  char buffer[16] = {};
  EXPECT_EQ(disc->Read(0, buffer, 0), 0u);
  EXPECT_EQ(disc->Read(0, buffer, 7), 7u);
  EXPECT_EQ(std::string(buffer, 7), "block 0");
  // Block 204 is the first behind the second level-0 table. A reader that skipped just the first
  // two tables would return hash bytes here.
  EXPECT_EQ(disc->Read(204 * kBlockBytes, buffer, 9), 9u);
  EXPECT_EQ(std::string(buffer, 9), "block 204");
  // The last 4 bytes of Data0000's last block, then Data0001's first 4.
  const uint64_t at = kGodPartDataBytes - 4;
  EXPECT_EQ(at, 169623548u);
  // Filled with x so that the four zeros must have come from the read; they are the tail of a
  // block that has its mark at its start.
  std::memset(buffer, 'x', sizeof(buffer));
  EXPECT_EQ(disc->Read(at, buffer, 8), 8u);
  EXPECT_EQ(std::string(buffer, 8), std::string(4, '\0') + "bloc");
  // Reading at or past the end gives 0 bytes and is no error.
  EXPECT_EQ(disc->Read(disc->Size(), buffer, 8), 0u);
  EXPECT_EQ(disc->Read(disc->Size() + 4096, buffer, 8), 0u);
}

TEST_F(GodDiscTest, AMissingPartEndsAReadUntilItAppears) {
  const GodContainer container = Make(kGodBlocksPerPart + 1);
  fs::rename(container.parts[1], Path("aside"));
  // Opening succeeds with Data0001 gone, so a missing part first shows when a read reaches it.
  auto disc = Open(container);
  char buffer[8];
  // The 4 bytes from Data0000 are still delivered. The same disc object then reads all 8 once the
  // file is back, so the earlier failure is not remembered.
  EXPECT_EQ(disc->Read(kGodPartDataBytes - 4, buffer, 8), 4u);
  fs::rename(Path("aside"), container.parts[1]);
  EXPECT_EQ(disc->Read(kGodPartDataBytes - 4, buffer, 8), 8u);
}

TEST_F(GodDiscTest, SoundContainersVerify) {
  // The smallest container, one with a partly filled second group (254 = 204 + 50), and one whose
  // second part holds a single block.
  for (uint64_t blocks : {uint64_t{1}, uint64_t{204 + 50}, kGodBlocksPerPart + 1}) {
    NewProgress();
    // Clears the previous container, so no part file of an earlier size is left beside the new
    // one.
    fs::remove_all(Path("install"));
    const GodContainer container = Make(blocks);
    auto disc = Open(container);
    EXPECT_EQ(CheckGodPartFiles(*disc), std::vector<std::string>{}) << blocks;
    EXPECT_EQ(VerifyGodDisc(*disc, progress()), std::vector<std::string>{}) << blocks;
    std::vector<std::string> expected = {"  verifying Data0000 ...", "    ok"};
    if (blocks > kGodBlocksPerPart) {
      expected.insert(expected.end(), {"  verifying Data0001 ...", "    ok"});
    }
    EXPECT_EQ(Lines(), expected) << blocks;
  }
}

// Each damage must yield one problem that names the smallest unit known to be bad. A damaged table
// is reported itself, not as a failure of each block it covers, and a cut is reported where the
// data first runs short.
TEST_F(GodDiscTest, DamageIsNamedExactly) {
  // 410 blocks make three groups of 204, 204 and 2, so damage in the second group has sound groups
  // on both sides. Block 300 is entry 300 - 204 = 96 of that group.
  struct Case {
    const char* what;
    uint64_t blocks;
    uint64_t flip_at;      // in Data0000; 0: none
    uint64_t truncate_to;  // Data0000's new length; 0: unchanged
    std::vector<std::string> problems;
  } cases[] = {
      {"a data block",
       410,
       GodDataOffset(1, 300 - 204) + 100,
       0,
       {"Data0000: data block 300 fails its hash - the copy is corrupt"}},
      {"a level-0 table",
       410,
       GodLevel0Offset(1) + 3,
       0,
       {"Data0000: hash table for blocks 204-407 does not match - the copy is corrupt"}},
      {"the level-1 table",
       410,
       21,
       0,
       {"Data0000: level-1 hash table does not match - the copy is corrupt"}},
      {"cut inside a data block of the first group",
       410,
       0,
       GodDataOffset(0, 5) + 100,
       {"Data0000: short read at data block 5 - the copy is corrupt"}},
      {"cut inside the first level-0 table",
       410,
       0,
       GodLevel0Offset(0) + 100,
       {"Data0000: short read at its hash table for blocks 0 - the copy is corrupt"}},
      {"cut inside the level-1 table",
       410,
       0,
       100,
       {"Data0000: cannot read its level-1 hash table - the copy is corrupt"}},
  };
  for (const Case& c : cases) {
    NewProgress();
    fs::remove_all(Path("install"));
    const GodContainer container = Make(c.blocks);
    // Damage is done before the disc is opened, and 0 means no damage, so byte 0 itself cannot be
    // chosen.
    if (c.flip_at) FlipByte(container.parts[0], c.flip_at);
    if (c.truncate_to) fs::resize_file(container.parts[0], c.truncate_to);
    auto disc = Open(container);
    EXPECT_EQ(VerifyGodDisc(*disc, progress()), c.problems) << c.what;
    EXPECT_EQ(Lines(), (std::vector<std::string>{"  verifying Data0000 ...", "    CORRUPT"}))
        << c.what;
  }
}

TEST_F(GodDiscTest, APartBehindABrokenChainIsNotTrusted) {
  // Data0000's level-1 table is damaged, so the digest it carries for
  // Data0001 proves nothing: Data0001 is reported, not passed.
  GodContainer container = Make(kGodBlocksPerPart + 1);
  // Byte 5 lies in the level-1 table, which begins the file.
  FlipByte(container.parts[0], 5);
  auto disc = Open(container);
  EXPECT_EQ(VerifyGodDisc(*disc, progress()),
            (std::vector<std::string>{
                "Data0000: level-1 hash table does not match - the copy is corrupt",
                "Data0001: cannot be verified, because an earlier data file failed its level-1 "
                "hash table check"}));
  // The second part is logged as "not verified" and not as CORRUPT, because its own bytes were not
  // shown to be wrong.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"  verifying Data0000 ...", "    CORRUPT",
                                               "  verifying Data0001 ...", "    not verified"}));

  // A damaged data block leaves the level-1 table sound, and the chain with it.
  NewProgress();
  fs::remove_all(Path("install"));
  container = Make(kGodBlocksPerPart + 1);
  FlipByte(container.parts[0], GodDataOffset(0, 1));
  disc = Open(container);
  EXPECT_EQ(
      VerifyGodDisc(*disc, progress()),
      std::vector<std::string>{"Data0000: data block 1 fails its hash - the copy is corrupt"});
  // Data0000 has a bad block, so this ok can only belong to Data0001.
  EXPECT_TRUE(Logged("    ok"));
}

// Five parts are needed so that some remain after the cancel. The flag is set while Data0001 is
// being checked, and a full part gives the polling thread time to act before Data0002 would begin.
TEST_F(GodDiscTest, CancelStopsBeforeTheNextPart) {
  const GodContainer container = Make(4 * kGodBlocksPerPart + 1);
  auto disc = Open(container);
  std::thread canceller([&] {
    for (;;) {
      if (Logged("  verifying Data0001 ...")) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    progress().cancel = true;
  });
  VerifyGodDisc(*disc, progress());
  // Joined before the closing checks, so the thread no longer uses the fixture.
  canceller.join();
  EXPECT_TRUE(Logged("  verifying Data0001 ..."));
  EXPECT_TRUE(LinesStartingWith("  verifying Data0002").empty());
  EXPECT_TRUE(LinesStartingWith("  verifying Data0004").empty());
}

TEST_F(GodDiscTest, PartFileChecks) {
  const GodContainer container = Make(kGodBlocksPerPart + 1);
  auto disc = Open(container);
  // One byte too many, which shows that the size must match exactly and not just reach a minimum.
  // Both parts are reported, so the first problem does not end the check.
  fs::resize_file(container.parts[0], 170459137);
  fs::remove(container.parts[1]);
  EXPECT_EQ(CheckGodPartFiles(*disc),
            (std::vector<std::string>{
                "Data0000 is 170,459,137 bytes, expected 170,459,136 - the copy is incomplete",
                "Data0001 is missing (the install has 2 data files)"}));
}

TEST_F(GodDiscTest, HeaderChecks) {
  const GodContainer container = Make(1);
  std::string error;
  struct Case {
    uint64_t header_bytes;
    bool accepted;
  } cases[] = {{924, false}, {925, true}};
  // 925 bytes is the shortest header accepted. Each round rewrites the header in place, with the
  // data folder left beside it for the later checks.
  for (const Case& c : cases) {
    GodOptions options;
    options.header_bytes = c.header_bytes;
    WriteGodContainer(container.header, Path("disc.img"), options);
    EXPECT_EQ(OpenGodDisc(container.header, progress(), &error) != nullptr, c.accepted)
        << c.header_bytes;
  }
  // The magic is right but the length is not, and the error is the one for a file that is no
  // package.
  Put("install/ABCD", "LIVE but far too short");
  EXPECT_FALSE(OpenGodDisc(container.header, progress(), &error));
  EXPECT_EQ(error, "ABCD: not an XContent package");

  // Unfamiliar layout values are logged and do not prevent the opening.
  GodOptions unusual;
  unusual.flags = 0x40;
  unusual.data_block_offset = 0x12;
  WriteGodContainer(container.header, Path("disc.img"), unusual);
  EXPECT_TRUE(OpenGodDisc(container.header, progress(), &error));
  EXPECT_TRUE(
      Logged("  NOTE: unusual container layout (flags=0x40, dataBlockOffset=0x12) - "
             "untested, attempting anyway"));

  // Done last, since the openings above that succeed need the folder.
  fs::remove_all(container.data_folder);
  EXPECT_FALSE(OpenGodDisc(container.header, progress(), &error));
  EXPECT_EQ(error, "ABCD.data: data folder is missing beside ABCD");
}

// The data folder's type is tested through links: a link to a folder is
// the data folder, a link to a file is no folder.
TEST_F(GodDiscTest, ADataFolderBehindALink) {
  const GodContainer container = Make(1);
  // Moves the real folder away, so that its name is free for the link.
  fs::rename(container.data_folder, Path("elsewhere"));
  Put("elsewhere.txt", "not a folder");
  struct Row {
    const char* target;
    bool accepted;
  } rows[] = {{"elsewhere", true}, {"elsewhere.txt", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.target);
    // Removes the link of the previous round and not its target. In the first round there is
    // nothing to remove, which is no error.
    fs::remove(container.data_folder);
    if (!Link("install/ABCD.data", Path(row.target))) GTEST_SKIP() << "this host does not let the test make links";
    std::string error;
    const std::unique_ptr<GodDisc> disc = OpenGodDisc(container.header, progress(), &error);
    EXPECT_EQ(disc != nullptr, row.accepted) << error;
    if (disc) {
      // The part files must also be found and read through the link; opening alone would not show
      // that.
      EXPECT_TRUE(CheckGodPartFiles(*disc).empty());
      EXPECT_TRUE(VerifyGodDisc(*disc, progress()).empty());
    } else {
      // A link to a file gives the same error as no folder at all.
      EXPECT_EQ(error, "ABCD.data: data folder is missing beside ABCD");
    }
  }
}

}  // namespace
}  // namespace orvane::launcher::testing
