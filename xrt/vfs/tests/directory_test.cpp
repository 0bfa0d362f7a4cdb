// Directory listings with patterns, a few entries at a time, and from the start again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vfs_fixture.h"
#include "xrt/vfs/status.h"

namespace xrt::vfs::testing {
namespace {

using DirectoryTest = VfsTest;

// The five entries mix upper and lower case, and notes.xex.bak contains ".xex" without ending in
// it, so a pattern that matched only part of a name would be caught.
class DirectoryListing : public VfsTest {
 protected:
  void SetUp() override {
    Put("game/media/Module/sela_normal.xex", "1");
    Put("game/media/Module/Tamo_Normal.XEX", "22");
    Put("game/media/Module/readme.txt", "333");
    Put("game/media/Module/notes.xex.bak", "4444");
    MakeFolder("game/media/Module/sub");
  }

  // Everything the next call offers, taking at most `limit` entries.
  std::vector<std::string> Next(File& folder, std::string_view pattern, bool restart,
                                uint32_t* status, size_t limit = 100) {
    std::vector<std::string> names;
    *status = folder.QueryDirectory(pattern, restart, [&](const DirEntry& entry) {
      // Returning false declines the entry, which stays next in line for a later call. The check
      // comes before the push, so a limit of 0 declines the very first entry.
      if (names.size() == limit) return false;
      names.push_back(entry.name);
      return true;
    });
    return names;
  }
};

TEST_F(DirectoryListing, PatternsSelectEntriesWithoutRegardToCase) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* pattern;
    uint32_t status;
    Names names;
  };
  // Names come in byte order, where capitals sort before small letters, so "Tamo" precedes
  // "notes". An empty pattern selects the same entries as "*".
  const Case cases[] = {
      {"*",
       kStatusSuccess,
       {"Tamo_Normal.XEX", "notes.xex.bak", "readme.txt", "sela_normal.xex", "sub"}},
      {"",
       kStatusSuccess,
       {"Tamo_Normal.XEX", "notes.xex.bak", "readme.txt", "sela_normal.xex", "sub"}},
      {"*.xex", kStatusSuccess, {"Tamo_Normal.XEX", "sela_normal.xex"}},
      {"*.XEX", kStatusSuccess, {"Tamo_Normal.XEX", "sela_normal.xex"}},
      {"SELA_*", kStatusSuccess, {"sela_normal.xex"}},
      {"su?", kStatusSuccess, {"sub"}},
      {"*.png", kStatusNoSuchFile, {}},
  };
  for (const Case& c : cases) {
    // Each case opens the folder anew because the pattern and the place in the listing belong to
    // the open file and would carry over.
    std::shared_ptr<File> folder =
        OpenOrFail("game:\\MEDIA\\module", Disposition::kOpen, kRead, OpenKind::kDirectory);
    ASSERT_TRUE(folder);
    uint32_t status = 0;
    EXPECT_EQ(Next(*folder, c.pattern, false, &status), c.names) << c.pattern;
    EXPECT_EQ(status, c.status) << c.pattern;
    // A listing that has run out reports a different status from one whose first call matched
    // nothing, so only the matching patterns get this second call.
    if (c.status == kStatusSuccess) {
      Next(*folder, c.pattern, false, &status);
      EXPECT_EQ(status, kStatusNoMoreFiles) << c.pattern;
    }
  }
}

TEST_F(DirectoryListing, EntriesCarryTheirInformation) {
  std::shared_ptr<File> folder = OpenOrFail("game:\\media\\module", Disposition::kOpen, kRead);
  ASSERT_TRUE(folder);
  std::vector<DirEntry> entries;
  EXPECT_EQ(folder->QueryDirectory("*", false,
                                   [&](const DirEntry& entry) {
                                     entries.push_back(entry);
                                     return true;
                                   }),
            kStatusSuccess);
  ASSERT_EQ(entries.size(), 5u);
  // Entry 0 is Tamo_Normal.XEX, whose content "22" is two bytes long.
  EXPECT_EQ(entries[0].info.size, 2u);
  EXPECT_EQ(entries[0].info.attributes, kAttributeReadOnly);
  EXPECT_EQ(entries[4].name, "sub");
  EXPECT_TRUE(entries[4].info.is_directory());
}

TEST_F(DirectoryListing, ComesAFewAtATimeKeepsItsPatternAndRestarts) {
  std::shared_ptr<File> folder = OpenOrFail("game:\\media\\module", Disposition::kOpen, kRead);
  ASSERT_TRUE(folder);
  uint32_t status = 0;
  // With a limit of 1 the callback takes the first match and declines the second. The call still
  // succeeds because one entry was taken.
  EXPECT_EQ(Next(*folder, "*.xex", false, &status, 1), std::vector<std::string>{"Tamo_Normal.XEX"});
  EXPECT_EQ(status, kStatusSuccess);
  // A declined first entry is offered again next time.
  EXPECT_TRUE(Next(*folder, "*.xex", false, &status, 0).empty());
  EXPECT_EQ(status, kStatusBufferOverflow);
  // Later calls keep the first call's pattern.
  EXPECT_EQ(Next(*folder, "*.txt", false, &status), std::vector<std::string>{"sela_normal.xex"});
  EXPECT_EQ(status, kStatusSuccess);
  // The folder has other names that "*" would match, but the listing still follows "*.xex" and
  // both of its matches have been handed out.
  Next(*folder, "*", false, &status);
  EXPECT_EQ(status, kStatusNoMoreFiles);

  // A restart takes a fresh listing with the new pattern; new entries show.
  Put("game/media/Module/later.txt", "5");
  // later.txt was added after the first listing began, so seeing it here proves that a restart
  // reads the folder again.
  EXPECT_EQ(Next(*folder, "*.TXT", true, &status),
            (std::vector<std::string>{"later.txt", "readme.txt"}));
  EXPECT_EQ(status, kStatusSuccess);
  EXPECT_EQ(Next(*folder, "*.xex", true, &status, 1), std::vector<std::string>{"Tamo_Normal.XEX"});
}

TEST_F(DirectoryListing, OnlyFoldersList) {
  // Opening a plain file succeeds; it is the directory query that refuses it.
  std::shared_ptr<File> file =
      OpenOrFail("game:\\media\\module\\readme.txt", Disposition::kOpen, kRead);
  ASSERT_TRUE(file);
  uint32_t status = 0;
  Next(*file, "*", false, &status);
  EXPECT_EQ(status, kStatusInvalidParameter);
}

TEST_F(DirectoryListing, LinksOutOfTheDeviceAreNotListed) {
  Put("outside/secret.txt", "secret");
  // Making symbolic links can need special rights on some hosts, so a failure here skips the test
  // rather than failing it.
  if (!Link("game/media/Module/escape", Host("outside")) ||
      !Link("game/media/Module/secret.xex", Host("outside/secret.txt")) ||
      !Link("game/media/Module/alias.xex", Host("game/media/Module/sela_normal.xex"))) {
    GTEST_SKIP() << "the host does not let the test make symbolic links";
  }
  std::shared_ptr<File> folder = OpenOrFail("game:\\media\\module", Disposition::kOpen, kRead);
  ASSERT_TRUE(folder);
  uint32_t status = 0;
  // The result is the fixture's five entries plus alias.xex, whose target lies in the same folder.
  // The two links that lead to the outside folder are left out without an error.
  EXPECT_EQ(Next(*folder, "*", false, &status),
            (std::vector<std::string>{"Tamo_Normal.XEX", "alias.xex", "notes.xex.bak", "readme.txt",
                                      "sela_normal.xex", "sub"}));
}

TEST_F(DirectoryTest, AnEmptyFolderHasNoSuchFile) {
  MakeFolder("save/empty");
  std::shared_ptr<File> folder = OpenOrFail("save:\\empty", Disposition::kOpen, kRead);
  ASSERT_TRUE(folder);
  // The first query reports that nothing matched, and it also counts as the start of the listing,
  // so the same query repeated reports the end instead.
  EXPECT_EQ(folder->QueryDirectory("*", false, [](const DirEntry&) { return true; }),
            kStatusNoSuchFile);
  EXPECT_EQ(folder->QueryDirectory("*", false, [](const DirEntry&) { return true; }),
            kStatusNoMoreFiles);
}

}  // namespace
}  // namespace xrt::vfs::testing
