// Copying an extracted game folder and installing DLC packages.

#include "src/launcher/launcher_dialog/folder_copy.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "launcher_fixture.h"
#include "src/launcher/launcher_dialog/dlc_install.h"
#include "test_images.h"
#include "xrt/base/filesystem.h"

namespace orvane::launcher::testing {
namespace {

namespace fs = std::filesystem;

// Runs the copy and install functions on trees built in the scratch folder; problems_ gathers what
// they report, so a test that copies twice must clear it in between.
class FolderCopyTest : public LauncherTest {
 protected:
  // The pick goes through identification first, so the copy gets the same GameSource, DLC list
  // included, that a real pick would give.
  uint64_t CopyFolder(const fs::path& relative) {
    const GameSource source = IdentifyGamePackage(Path(relative), kTestTitleId);
    EXPECT_EQ(source.kind, GameSourceKind::GameFolder) << relative;
    return CopyExtractedFolder(source, GameDir(), progress(), problems_);
  }
  uint64_t Install(const std::vector<fs::path>& relatives) {
    std::vector<fs::path> packages;
    for (const fs::path& r : relatives) packages.push_back(Path(r));
    return InstallDlcPackages(packages, DlcDir(), progress(), problems_);
  }
  std::vector<std::string> problems_;
};

TEST_F(FolderCopyTest, CopiesTheTreeButNotItsDlc) {
  // A key ending in a slash stands for a folder. Put is skipped for it, because the files below it
  // bring the folder into being.
  std::map<std::string, std::string> game = {{"default.xex", "xex"}, {"media/", ""}};
  for (int i = 0; i < 12; ++i) game["media/f" + std::to_string(i) + ".bin"] = std::to_string(i);
  for (const auto& [rel, content] : game) {
    if (!rel.ends_with('/')) Put("pick/" + rel, content);
  }
  // One package sits in a folder of its own and one among the media files. Neither is in the
  // expected tree, nor is the dlc_only folder.
  Put("pick/dlc_only/pack", DlcPackage("one"));
  Put("pick/media/pack2", DlcPackage("two"));

  // default.xex and the 12 media files; the two packages are not counted.
  EXPECT_EQ(CopyFolder("pick"), 13u);
  EXPECT_EQ(problems_, std::vector<std::string>{});
  ExpectTree(GameDir(), game);
  // default.xex and the 10th file (which may be default.xex itself).
  const size_t copied_lines = LinesStartingWith("  copied     ").size();
  EXPECT_TRUE(copied_lines == 1 || copied_lines == 2) << copied_lines;
  EXPECT_TRUE(Logged("  copied     default.xex"));
  EXPECT_TRUE(
      Logged("Copying your extracted game folder to " + xrt::path_to_utf8(GameDir()) + "/"));
}

TEST_F(FolderCopyTest, TheGameDataFolderItself) {
  Put("assets/default.xex", "xex");
  Put("assets/media/a", "a");
  // Source and target are the same folder here, so nothing is copied and the count is 0.
  EXPECT_EQ(CopyFolder("assets"), 0u);
  EXPECT_TRUE(Logged(xrt::path_to_utf8(fs::weakly_canonical(GameDir())) +
                     " is already the assets folder; nothing to copy."));
}

TEST_F(FolderCopyTest, AFolderAroundTheGameDataFolderGivesOnlyTheGameFiles) {
  Put("default.xex", "xex");
  Put("media/a.bin", "a");
  Put("nxeart", "art");
  Put("unrelated.txt", "stays");
  // The scratch folder is the source and also holds the target, so a plain recursive copy would
  // take in its own output. Three files count: default.xex, media/a.bin and nxeart.
  const GameSource source = IdentifyGamePackage(scratch_, kTestTitleId);
  ASSERT_EQ(source.kind, GameSourceKind::GameFolder);
  EXPECT_EQ(CopyExtractedFolder(source, GameDir(), progress(), problems_), 3u);
  EXPECT_EQ(problems_, std::vector<std::string>{});
  ExpectTree(GameDir(),
             {{"default.xex", "xex"}, {"media/", ""}, {"media/a.bin", "a"}, {"nxeart", "art"}});
}

TEST_F(FolderCopyTest, AFailedTopLevelCopyIsAProblem) {
  Put("default.xex", "xex");
  Put("media/a.bin", "a");
  fs::create_directories(GameDir() / "default.xex");  // a folder in the file's way
  const GameSource source = IdentifyGamePackage(scratch_, kTestTitleId);
  // The failure does not end the copy: media/a.bin still arrives and is the one file counted.
  EXPECT_EQ(CopyExtractedFolder(source, GameDir(), progress(), problems_), 1u);
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_TRUE(problems_[0].starts_with("default.xex: ")) << problems_[0];
}

// Two rules with opposite directions: links in the source are read through, while a link in the
// target blocks the write, since following it would put files outside the game folder.
TEST_F(FolderCopyTest, SourceLinksAreFollowedTargetLinksAreNot) {
  Put("secret/key.txt", "private");
  Put("outside/keep.txt", "outside");
  Put("pick/default.xex", "xex");
  Put("pick/media/a.bin", "a");
  Put("pick/media/b.bin", "b");
  if (!Link("pick/media/secret", Path("secret")) ||
      !Link("pick/media/key", Path("secret/key.txt")) || !Link("assets/media", Path("outside"))) {
    GTEST_SKIP() << "this host does not let the test make links";
  }
  CopyFolder("pick");
  // Nothing written through the target's link.
  std::sort(problems_.begin(), problems_.end());
  // Sorted first because folders list their entries in no fixed order. media/secret is missing
  // from the problems, as a link to a folder brings no file to write.
  EXPECT_EQ(problems_, (std::vector<std::string>{
                           "media/a.bin: a link is in the way (links are not followed)",
                           "media/b.bin: a link is in the way (links are not followed)",
                           "media/key: a link is in the way (links are not followed)"}));
  // The one entry is keep.txt, which was there before the copy.
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("outside")), fs::directory_iterator()), 1);

  // Without it, a link to a file is copied as that file and a link to a
  // folder gives the folder, not entered.
  problems_.clear();
  // fs::remove takes away the link itself and leaves the folder it points to.
  fs::remove(GameDir() / "media");
  CopyFolder("pick");
  EXPECT_EQ(problems_, std::vector<std::string>{});
  // media/key holds the bytes of the file behind the link. media/secret is an empty folder,
  // although the folder behind it holds key.txt.
  ExpectTree(GameDir(), {{"default.xex", "xex"},
                         {"media/", ""},
                         {"media/a.bin", "a"},
                         {"media/b.bin", "b"},
                         {"media/key", "private"},
                         {"media/secret/", ""}});
}

TEST_F(FolderCopyTest, ASourceThatCannotBeListedIsAProblem) {
  // The source folder was not created. The problem names it ".", its path relative to itself.
  EXPECT_EQ(CopyGameFolder(Path("media"), GameDir() / "media", {}, progress(), problems_), 0u);
  ASSERT_EQ(problems_.size(), 1u);
  EXPECT_TRUE(problems_[0].starts_with(".: cannot list the folder (")) << problems_[0];
}

// Covers the outcomes for a name already in use: the same bytes are left alone, other bytes from
// this run get a numbered name, and an older file from before the run is replaced.
TEST_F(FolderCopyTest, DlcInstallation) {
  Put("src/one/pack", DlcPackage("first"));
  Put("src/two/pack", DlcPackage("other"));    // the same name, another package
  Put("src/three/pack", DlcPackage("first"));  // the first one again
  Put("src/same", DlcPackage("same."));
  Put("src/stale", DlcPackage("new!!"));
  Put("dlc/same", DlcPackage("same."));
  Put("dlc/stale", DlcPackage("old!!"));  // same size, other bytes

  // Packages already present count as well, so all five do, though three files were written.
  EXPECT_EQ(Install({"src/one/pack", "src/two/pack", "src/three/pack", "src/same", "src/stale"}),
            5u);
  EXPECT_EQ(problems_, std::vector<std::string>{});
  EXPECT_EQ(Get("dlc/pack"), DlcPackage("first"));
  EXPECT_EQ(Get("dlc/pack_2"), DlcPackage("other"));
  EXPECT_EQ(Get("dlc/stale"), DlcPackage("new!!"));
  // Each payload has five characters, which makes the packages equally long. Size alone could not
  // tell the stale file from the new one, so the bytes have to be compared.
  const std::string size = "  (4,101 bytes)";
  // The lines follow the order of the picks, with the third pick recognised as the pack installed
  // by the first.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Installing 5 DLC package(s) to " + xrt::path_to_utf8(DlcDir()) + "/",
                         "  installed  pack  (4,101 bytes)",
                         "  installed  pack_2  (4,101 bytes)",
                         "  already present  pack" + size,
                         "  already present  same" + size,
                         "  installed  stale" + size,
                     }));
}

TEST_F(FolderCopyTest, DlcFolderThatCannotBeMade) {
  // A file holds the folder's name, so each copy fails by itself: one problem per package and a
  // count of 0.
  Put("dlc", "a file in the folder's way");
  Put("src/a", DlcPackage("a"));
  Put("src/b", DlcPackage("b"));
  EXPECT_EQ(Install({"src/a", "src/b"}), 0u);
  EXPECT_EQ(problems_,
            (std::vector<std::string>{"dlc/a: copy came out short", "dlc/b: copy came out short"}));
  EXPECT_TRUE(Logged("  FAILED     a"));
}

}  // namespace
}  // namespace orvane::launcher::testing
