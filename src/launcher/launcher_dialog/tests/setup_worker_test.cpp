// Whole setup runs, from each kind of source to the verdict.

#include "src/launcher/launcher_dialog/setup_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "launcher_fixture.h"
#include "src/launcher/launcher_dialog/god_disc.h"
#include "test_images.h"
#include "xrt/base/filesystem.h"

namespace orvane::launcher::testing {
namespace {

namespace fs = std::filesystem;

// Runs the setup worker from end to end on sources built in the fixture's folder: disc images,
// console installs, DLC packages and plain folders. A test writes its source, calls Run, then
// compares the status, the message, the problem list, the log and the files that were placed. The
// progress object carries the log and the cancel flag, so tests that loop and look into the log
// renew it between runs. Verdict texts are compared in full, because they are what the user is
// told to do next.
constexpr const char* kDumpIsBad =
    "The dump is most likely truncated, split across files, or corrupt. Verify it against the "
    "checksums in docs/DUMPING.md and re-dump it; do not play from what was extracted here.";
// Given for a console install that fails its checks, where copying again is the remedy; a copy
// that fails during setup gets the text above instead.
constexpr const char* kRecopy =
    "Re-copy the install from your console's storage and try again; do not play from a copy that "
    "fails these checks.";

// Three files on three levels, so a run must walk nested folders. Tests expect InPlace(3), so a
// file added here changes that count. The 9000 bytes of stage1.pak need five 2048-byte sectors,
// the last one partly filled.
const std::vector<DiscNode> kGame = {
    DiscFile("default.xex", "XEX2 main"),
    DiscFolder("media", {DiscFile("stage1.pak", std::string(9000, 's')),
                         DiscFolder("module", {DiscFile("sela_normal.xex", "XEX2 module")})}),
};

class SetupWorkerTest : public LauncherTest {
 protected:
  // The source is given relative to the scratch folder; the targets, the progress and the title id
  // stay the same for all runs.
  SetupResult Run(const fs::path& relative) {
    return RunSetupWorker(Path(relative), GameDir(), DlcDir(), progress(), kTestTitleId);
  }
  std::string Utf8(const fs::path& path) const { return xrt::path_to_utf8(path); }
  // The count is of files this run placed, not of files in the folder: it is 0 when the source is
  // the game folder itself.
  std::string InPlace(uint64_t files) const {
    return "Game data in place: " + std::to_string(files) + " files in " + Utf8(GameDir()) + "/";
  }
  // A console install of the game beside a DLC package.
  GodContainer PutConsoleInstall(uint64_t block_count = 0) {
    // The image must exist first, since the container is built from it. It lies outside Content,
    // so a run on Content does not meet it. The returned paths let a test damage single parts.
    WriteXdvdfsImage(Path("disc.img"), kGame);
    GodOptions options;
    options.block_count = block_count;
    return WriteGodContainer(Path("Content/0000000000000000/54455354/00007000/ABCD"),
                             Path("disc.img"), options);
  }
};

TEST_F(SetupWorkerTest, IsoImageToGameReady) {
  const XdvdfsImage image = WriteXdvdfsImage(Path("game.iso"), kGame);
  const SetupResult result = Run("game.iso");
  EXPECT_EQ(result.status, SetupStatus::game_ready);
  // Three is the number of files in kGame; folders do not count.
  EXPECT_EQ(result.message, InPlace(3));
  EXPECT_EQ(result.files_in_place, 3u);
  EXPECT_EQ(result.problems, std::vector<std::string>{});
  ExpectTree(GameDir(), TreeFiles(kGame));
  EXPECT_TRUE(Logged("Opening ISO: " + Utf8(Path("game.iso"))));
  // Sector and size come from the image writer, so the log must show what was really read from the
  // volume.
  EXPECT_TRUE(Logged("  Root dir: sector " + std::to_string(image.root_sector) + ", size " +
                     std::to_string(image.root_size) + " bytes"));
  EXPECT_TRUE(Logged("Extracting to " + Utf8(GameDir()) + "/"));
  EXPECT_TRUE(Logged("default.xex -> " + Utf8(GameDir() / "default.xex")));
}

TEST_F(SetupWorkerTest, ConsoleInstallWithDlcToGameReady) {
  PutConsoleInstall();
  // Same title folder as the game but another content type, so picking Content has to find both.
  Put("Content/0000000000000000/54455354/00000002/pack", DlcPackage("bonus"));
  const SetupResult result = Run("Content");
  EXPECT_EQ(result.status, SetupStatus::game_ready);
  EXPECT_EQ(result.message, InPlace(3) + ", 1 DLC package(s) in " + Utf8(DlcDir()) + "/");
  EXPECT_EQ(result.dlc_installed, 1u);
  ExpectTree(GameDir(), TreeFiles(kGame));
  EXPECT_EQ(Get("dlc/pack"), DlcPackage("bonus"));
  EXPECT_TRUE(Logged("Verifying the install against its hash tree (1 data files)..."));
}

TEST_F(SetupWorkerTest, ConsoleInstallRejections) {
  // Five data blocks plus two hash blocks make 7 * 4096 = 28,672 bytes, the size expected of the
  // second case's part. The two hash blocks also put data block 0 at offset 8192, so flipping byte
  // 8192 + 7 damages that block and no hash.
  struct Case {
    const char* what;
    uint64_t block_count;
    std::function<void(const GodContainer&)> damage;
    std::vector<std::string> problems;
    // Whether hashing had begun. A missing part or a wrong size is refused before it, so the
    // costly pass over the data is not started.
    bool verified;
  } cases[] = {
      {"a missing second part",
       kGodBlocksPerPart + 1,
       [](const GodContainer& c) { fs::remove(c.parts[1]); },
       {"Data0001 is missing (the install has 2 data files)"},
       false},
      {"a part of the wrong size",
       5,
       [](const GodContainer& c) { fs::resize_file(c.parts[0], 100000); },
       {"Data0000 is 100,000 bytes, expected 28,672 - the copy is incomplete"},
       false},
      {"a damaged data block",
       0,
       [this](const GodContainer& c) { FlipByte(c.parts[0], 8192 + 7); },
       {"Data0000: data block 0 fails its hash - the copy is corrupt"},
       true},
  };
  for (const Case& c : cases) {
    // A fresh log, or lines from the case before could satisfy the checks below.
    NewProgress();
    // Parts left by the case before must not lie beside the new ones.
    fs::remove_all(Path("Content"));
    const GodContainer container = PutConsoleInstall(c.block_count);
    c.damage(container);
    const SetupResult result = Run("Content");
    EXPECT_EQ(result.status, SetupStatus::failed) << c.what;
    EXPECT_EQ(result.message, kRecopy) << c.what;
    EXPECT_EQ(result.problems, c.problems) << c.what;
    EXPECT_TRUE(Logged("DISC INSTALL REJECTED - 1 problem(s):")) << c.what;
    EXPECT_TRUE(Logged("  " + c.problems[0])) << c.what;
    EXPECT_EQ(!LinesStartingWith("Verifying the install").empty(), c.verified) << c.what;
    // The checks come before extraction, so a rejected install leaves no game folder behind.
    EXPECT_FALSE(fs::exists(GameDir())) << c.what;
  }
}

TEST_F(SetupWorkerTest, ConsoleInstallHeaderProblems) {
  const GodContainer container = PutConsoleInstall();
  GodOptions short_header;
  // Cuts the header file short, so it is no longer recognised as a package.
  short_header.header_bytes = 924;
  WriteGodContainer(container.header, Path("disc.img"), short_header);
  // Here the header file itself is the source. Run puts the scratch folder in front, so the path
  // is made relative to it first.
  SetupResult result = Run(container.header.lexically_relative(scratch_));
  EXPECT_EQ(result.message, "ABCD: not an XContent package");

  // A sound header again, so the next run can fail only for the missing data folder.
  WriteGodContainer(container.header, Path("disc.img"));
  fs::remove_all(container.data_folder);
  result = Run(container.header.lexically_relative(scratch_));
  EXPECT_EQ(result.status, SetupStatus::failed);
  EXPECT_EQ(result.message, "ABCD.data: data folder is missing beside ABCD");
}

TEST_F(SetupWorkerTest, NotAnXboxDiscImage) {
  // One MiB of a single letter, which can hold no volume descriptor.
  Put("random.iso", std::string(1 << 20, 'r'));
  const SetupResult result = Run("random.iso");
  EXPECT_EQ(result.status, SetupStatus::failed);
  // Compares the beginning alone, as more text follows this part of the message.
  EXPECT_TRUE(result.message.starts_with(
      "This is not an Xbox 360 disc image (no XDVDFS volume descriptor): the wrong file, or an "
      "ISO that is encrypted, split, or in an unsupported format. "))
      << result.message;
  EXPECT_FALSE(fs::exists(GameDir()));
}

TEST_F(SetupWorkerTest, Iso9660ImagesAreNotXboxDiscImages) {
  Put("tree/default.xex", "xex");
  Put("tree/media/a.bin", std::string(100000, 'a'));
  const std::pair<const char*, std::string> makers[] = {
      {"genisoimage", "genisoimage -quiet -R -J -o '" + Path("g.iso").string() + "' '" +
                          Path("tree").string() + "'"},
      {"xorriso", "xorriso -as mkisofs -quiet -R -J -o '" + Path("x.iso").string() + "' '" +
                      Path("tree").string() + "' 2>/dev/null"},
  };
  int made = 0;
  for (const auto& [tool, command] : makers) {
    // The shell finds out whether the tool is installed; a tool that is not there is passed over.
    if (std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) != 0) {
      continue;
    }
    // An installed tool that fails is an error of the test, not a reason to skip.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ++made;
  }
  if (made == 0) GTEST_SKIP() << "neither genisoimage nor xorriso is installed";
  for (const char* image : {"g.iso", "x.iso"}) {
    // The image of a tool that was passed over does not exist.
    if (!fs::exists(Path(image))) continue;
    const SetupResult result = Run(image);
    EXPECT_EQ(result.status, SetupStatus::failed) << image;
    EXPECT_TRUE(result.message.starts_with("This is not an Xbox 360 disc image")) << image;
  }
}

TEST_F(SetupWorkerTest, DlcOnlySources) {
  Put("pack", DlcPackage("bonus"));
  SetupResult result = Run("pack");
  EXPECT_EQ(result.status, SetupStatus::dlc_only);
  EXPECT_EQ(result.message,
            "Your DLC is installed, but that path holds no game: pick your disc .iso or your game "
            "folder next.");
  EXPECT_EQ(result.dlc_installed, 1u);

  // The same package again, now with a game in place: the verdict depends on the game folder as
  // well as on the source.
  Put("assets/default.xex", "xex");
  result = Run("pack");
  EXPECT_EQ(result.status, SetupStatus::game_ready);
  EXPECT_EQ(result.message, "DLC installed (the game data was already in place).");

  // A default.xex that is a link to the game's file is the game too.
  std::filesystem::rename(Path("assets/default.xex"), Path("kept.xex"));
  if (!Link("assets/default.xex", Path("kept.xex"))) {
    GTEST_SKIP() << "this host does not let the test make links";
  }
  result = Run("pack");
  EXPECT_EQ(result.status, SetupStatus::game_ready);
}

TEST_F(SetupWorkerTest, AFailedDlcCopyFailsTheRun) {
  Put("pick/game/default.xex", "xex");
  Put("pick/game/media/a", "a");
  Put("pick/game/pack", DlcPackage("bonus"));
  // A file named dlc keeps the folder of that name from being made, so the package cannot be
  // copied.
  Put("dlc", "a file in the folder's way");
  const SetupResult result = Run("pick/game");
  // The game files themselves can be copied; one failed DLC copy is enough to fail the whole run.
  EXPECT_EQ(result.status, SetupStatus::failed);
  EXPECT_EQ(result.message, kDumpIsBad);
  EXPECT_EQ(result.problems, std::vector<std::string>{"dlc/pack: copy came out short"});
  EXPECT_TRUE(Logged("EXTRACTION FAILED - 1 problem(s):"));
  EXPECT_TRUE(Logged("  dlc/pack: copy came out short"));
}

TEST_F(SetupWorkerTest, ADefaultXexBelowTheTopIsPlacedOnTop) {
  // Wherever it lies, with or without a media folder beside it.
  const std::vector<DiscNode> trees[] = {
      {DiscFolder("game",
                  {DiscFile("default.xex", "GAME"), DiscFolder("media", {DiscFile("a", "a")})})},
      {DiscFolder("demo", {DiscFolder("one", {DiscFile("default.xex", "GAME")})}),
       DiscFolder("media", {DiscFile("a", "a")})},
  };
  for (const std::vector<DiscNode>& tree : trees) {
    NewProgress();
    // The default.xex placed for the first tree would otherwise let the second one pass.
    fs::remove_all(GameDir());
    WriteXdvdfsImage(Path("game.iso"), tree);
    const SetupResult result = Run("game.iso");
    EXPECT_EQ(result.status, SetupStatus::game_ready);
    EXPECT_EQ(Get("assets/default.xex"), "GAME");
  }

  NewProgress();
  fs::remove_all(GameDir());
  // Holds a media folder and no default.xex at any depth.
  WriteXdvdfsImage(Path("none.iso"), {DiscFolder("media", {DiscFile("a", "a")})});
  const SetupResult result = Run("none.iso");
  EXPECT_EQ(result.status, SetupStatus::failed);
  EXPECT_EQ(result.message, "default.xex was not found in the extracted files.");

  // A link below the top that leads to a file is that file.
  NewProgress();
  // The game folder is not emptied here. The image still brings no default.xex, so the run can be
  // ready only through the link left under assets/old.
  Put("kept.xex", "KEPT");
  if (!Link("assets/old/default.xex", Path("kept.xex"))) {
    GTEST_SKIP() << "this host does not let the test make links";
  }
  EXPECT_EQ(Run("none.iso").status, SetupStatus::game_ready);
  EXPECT_EQ(Get("assets/default.xex"), "KEPT");
}

TEST_F(SetupWorkerTest, TheGameDataFolderPickedAsTheSource) {
  Put("assets/default.xex", "xex");
  Put("assets/media/a", "a");
  const SetupResult result = Run("assets");
  EXPECT_EQ(result.status, SetupStatus::game_ready);
  // Source and target are the same folder: nothing is copied, and the game still counts as ready.
  EXPECT_EQ(result.message, InPlace(0));
}

TEST_F(SetupWorkerTest, SourcesThatCannotBeUsed) {
  // A well-formed package of another title. The message gives both title ids as eight hex digits.
  Put("other", PackageHeader("LIVE", 2, kOtherTitleId));
  SetupResult result = Run("other");
  EXPECT_EQ(result.status, SetupStatus::failed);
  EXPECT_EQ(result.message,
            "other is an Xbox 360 package, but for title 4D530123, not this game (54455354).");
  EXPECT_TRUE(Logged(result.message));

  result = Run("missing");
  EXPECT_EQ(result.message, "Not found: " + Utf8(Path("missing")));
}

TEST_F(SetupWorkerTest, CancelFromTheDialogThread) {
  // Cancelled while the scan looks for a volume placed far into the image.
  WriteXdvdfsImage(Path("far.iso"), kGame, [] {
    XdvdfsImageOptions options;
    // 1900 MiB, or 1,992,294,400 bytes, into the file, so the scan lasts long enough to be
    // cancelled.
    options.descriptor_offset = uint64_t{1900} << 20;
    return options;
  }());
  SetupResult result;
  // The worker thread writes result and this thread reads it after join, so it needs no lock.
  std::thread worker([&] { result = Run("far.iso"); });
  // Waiting for this log line makes the cancel arrive once the scan has been announced, not before
  // the run has started.
  while (!Logged("  Known offsets failed - scanning for the XDVDFS magic (may take a moment)...")) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  progress().cancel = true;
  worker.join();
  EXPECT_EQ(result.status, SetupStatus::cancelled);
  EXPECT_EQ(result.message, "Cancelled.");
  EXPECT_FALSE(fs::exists(GameDir()));
}

}  // namespace
}  // namespace orvane::launcher::testing
