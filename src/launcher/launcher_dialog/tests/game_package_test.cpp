// Telling what the user picked.

#include "src/launcher/launcher_dialog/game_package.h"

#include <gtest/gtest.h>

#include "launcher_fixture.h"
#include "test_images.h"
#include "xrt/base/filesystem.h"

namespace orvane::launcher::testing {
namespace {

namespace fs = std::filesystem;

// Builds picks in the scratch folder and identifies them against the test title; a package of
// another title must not pass as this game's.
class GamePackageTest : public LauncherTest {
 protected:
  GameSource Identify(const fs::path& relative) {
    return IdentifyGamePackage(Path(relative), kTestTitleId);
  }
  // Writes both halves of a disc install, the header file and the data folder beside it. Without
  // the folder the header does not count as an install when a folder is searched.
  void PutInstall(const fs::path& header) {
    Put(header, PackageHeader("LIVE", kContentTypeDiscInstall, kTestTitleId));
    fs::path data = header;
    // += extends the name itself, so ABCD becomes ABCD.data beside the header; the / operator
    // would have put .data beneath it.
    data += ".data";
    Put(data / "Data0000", "part");
  }
  std::string Utf8(const fs::path& relative) const { return xrt::path_to_utf8(Path(relative)); }
};

// A file that is not recognised as a package falls back to IsoImage. 868 bytes is the least that
// is read as a header: at 867 even a valid magic is passed over.
TEST_F(GamePackageTest, SingleFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    GameSourceKind kind;
    std::string note;
  } cases[] = {
      {"a file shorter than a header", PackageHeader("LIVE", 2, kTestTitleId, 867),
       GameSourceKind::IsoImage, ""},
      {"a header of exactly 868 bytes", PackageHeader("CON ", 2, kTestTitleId, 868),
       GameSourceKind::DlcOnly, ""},
      {"no package magic", PackageHeader("XISO", 2, kTestTitleId), GameSourceKind::IsoImage, ""},
      {"a disc install header", PackageHeader("PIRS", 0x7000, kTestTitleId),
       GameSourceKind::DiscInstall, ""},
      {"a package of another type", PackageHeader("LIVE", 1, kTestTitleId),
       GameSourceKind::UnsupportedPackage,
       "pick.bin: unsupported package type 0x1 (expected a disc install or DLC)."},
      {"a package of another game", PackageHeader("LIVE", 2, kOtherTitleId),
       GameSourceKind::OtherTitle,
       "pick.bin is an Xbox 360 package, but for title 4D530123, not this game (54455354)."},
  };
  for (const Case& c : cases) {
    // The same name is rewritten for each case, which is why the expected notes all speak of
    // pick.bin.
    Put("pick.bin", c.bytes);
    const GameSource source = Identify("pick.bin");
    EXPECT_EQ(source.kind, c.kind) << c.what;
    EXPECT_EQ(source.note, c.note) << c.what;
    // Each accepted kind carries its path in a different field, so the field to check depends on
    // the kind.
    switch (c.kind) {
      case GameSourceKind::IsoImage:
        EXPECT_EQ(source.image, Path("pick.bin")) << c.what;
        break;
      case GameSourceKind::DiscInstall:
        EXPECT_EQ(source.install_header, Path("pick.bin")) << c.what;
        break;
      case GameSourceKind::DlcOnly:
        EXPECT_EQ(source.dlc_packages, std::vector<fs::path>{Path("pick.bin")}) << c.what;
        break;
      default:
        break;
    }
  }
}

TEST_F(GamePackageTest, NothingThere) {
  const GameSource missing = Identify("nowhere");
  EXPECT_EQ(missing.kind, GameSourceKind::None);
  EXPECT_EQ(missing.note, "Not found: " + Utf8("nowhere"));

  // A disc image is taken only when it is picked itself.
  Put("folder/disc.iso", std::string(4096, 'i'));
  // The folder holds an .iso, yet the search does not offer it. The note then lists what a folder
  // may contain.
  const GameSource folder = Identify("folder");
  EXPECT_EQ(folder.kind, GameSourceKind::None);
  EXPECT_EQ(folder.note,
            "No game or DLC for this game found under " + Utf8("folder") +
                ". Expected a disc .iso, the console's Content layout (a 00007000 folder, the "
                "installed disc, and/or a 00000002 folder, the DLC packages), or an "
                "already-extracted game folder with default.xex and media at its top.");
}

TEST_F(GamePackageTest, GameFolders) {
  Put("game/default.xex", "xex");
  Put("game/media/a.bin", "a");
  Put("game/dlc/pack", DlcPackage("one"));
  const GameSource game = Identify("game");
  EXPECT_EQ(game.kind, GameSourceKind::GameFolder);
  EXPECT_EQ(game.game_folder, Path("game"));
  // The DLC inside a game folder is reported along with the game, so one pick can supply both.
  EXPECT_EQ(game.dlc_packages, std::vector<fs::path>{Path("game/dlc/pack")});

  // Without media it is searched like any other folder.
  Put("half/default.xex", "xex");
  // default.xex alone does not make a game folder, and the search that follows finds neither an
  // install nor DLC.
  EXPECT_EQ(Identify("half").kind, GameSourceKind::None);
}

// Counting pick as level 0, folder c is level 3 and its entries are found, while d at level 4 is
// not entered. The empty note confirms it: a second install would have been mentioned.
TEST_F(GamePackageTest, SearchDepthIsThreeLevels) {
  PutInstall("pick/a/b/c/ABCD");
  Put("pick/a/b/c/dlc3", DlcPackage("3"));
  PutInstall("pick/a/b/c/d/DEEP");
  Put("pick/a/b/c/d/dlc4", DlcPackage("4"));
  const GameSource source = Identify("pick");
  EXPECT_EQ(source.kind, GameSourceKind::DiscInstall);
  EXPECT_EQ(source.install_header, Path("pick/a/b/c/ABCD"));
  EXPECT_EQ(source.note, "");
  EXPECT_EQ(source.dlc_packages, std::vector<fs::path>{Path("pick/a/b/c/dlc3")});
}

TEST_F(GamePackageTest, DiscInstallsNeedTheirDataFolderSpelledTheSame) {
  Put("pick/ABCD", PackageHeader("LIVE", kContentTypeDiscInstall, kTestTitleId));
  // The suffix is in capitals. The pair must be refused even on a file system that ignores case,
  // where opening ABCD.data would succeed.
  Put("pick/ABCD.DATA/Data0000", "part");
  EXPECT_EQ(Identify("pick").kind, GameSourceKind::None);
}

TEST_F(GamePackageTest, SeveralInstallsTakeTheFirstListed) {
  PutInstall("pick/one/ABCD");
  PutInstall("pick/two/EFGH");
  std::vector<fs::path> installs;
  // Directory order is not fixed, so the test asks the search itself which install comes first
  // instead of assuming pick/one.
  FindDiscInstalls(Path("pick"), 0, kTestTitleId, &installs);
  ASSERT_EQ(installs.size(), 2u);
  const GameSource source = Identify("pick");
  EXPECT_EQ(source.kind, GameSourceKind::DiscInstall);
  EXPECT_EQ(source.install_header, installs.front());
  EXPECT_EQ(source.note, "2 disc installs found; using " + xrt::path_to_utf8(installs.front()));
}

// Just the two packages of this title remain; the other title's package and the text file are
// dropped without turning the pick into an error.
TEST_F(GamePackageTest, DlcFolders) {
  Put("content/00000002/pack1", DlcPackage("one"));
  Put("content/00000002/pack2", DlcPackage("two"));
  Put("content/00000002/other", DlcPackage("x", kOtherTitleId));
  Put("content/00000002/readme.txt", "not a package");
  const GameSource source = Identify("content");
  EXPECT_EQ(source.kind, GameSourceKind::DlcOnly);
  std::vector<fs::path> found = source.dlc_packages;
  // Sorted because the search returns packages in listing order, which differs between hosts.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<fs::path>{Path("content/00000002/pack1"),
                                          Path("content/00000002/pack2")}));
}

// Links are passed over both inside a searched folder and as the pick itself, so a search cannot
// leave the picked tree or run in a circle through them.
TEST_F(GamePackageTest, LinksAreNeitherFilesNorFolders) {
  Put("real/pack", DlcPackage("one"));
  if (!Link("pick/pack", Path("real/pack")) || !Link("pick/sub", Path("real"))) {
    GTEST_SKIP() << "this host does not let the test make links";
  }
  EXPECT_FALSE(IsRegularFile(Path("pick/pack")));
  EXPECT_FALSE(IsFolder(Path("pick/sub")));
  EXPECT_EQ(Identify("pick").kind, GameSourceKind::None);
  EXPECT_EQ(Identify("pick/pack").kind, GameSourceKind::None);
}

}  // namespace
}  // namespace orvane::launcher::testing
