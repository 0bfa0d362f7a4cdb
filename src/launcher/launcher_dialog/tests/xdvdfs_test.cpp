// Finding the XDVDFS volume, listing its tables and extracting its tree.

#include "src/launcher/launcher_dialog/xdvdfs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "launcher_fixture.h"
#include "test_images.h"

namespace orvane::launcher::testing {
namespace {

namespace fs = std::filesystem;

// Runs the search and the extraction on images that a test has written into its own folder, with
// the fixture's progress collecting the log lines.
class XdvdfsTest : public LauncherTest {
 protected:
  // The image at `relative`, opened as a disc.
  std::unique_ptr<IsoDisc> Open(const fs::path& relative) {
    host::File file = host::OpenForReading(Path(relative));
    // Does not end the test; a file that fails to open is reported here with its name.
    EXPECT_TRUE(file) << relative;
    return std::make_unique<IsoDisc>(std::move(file));
  }

  XdvdfsSearch Find(const fs::path& relative, XdvdfsVolume* volume) {
    // The disc lives for this one call, so a test may rewrite the image file afterwards.
    return FindXdvdfsVolume(*Open(relative), progress(), volume);
  }

  // Extracts the image into the game data folder; returns its problems.
  std::vector<std::string> Extract(const fs::path& relative, uint64_t* files = nullptr) {
    // Held in a local because the context below keeps a bare pointer to it until the extraction is
    // done.
    std::unique_ptr<IsoDisc> disc = Open(relative);
    XdvdfsVolume volume;
    EXPECT_EQ(FindXdvdfsVolume(*disc, progress(), &volume), XdvdfsSearch::kFound);
    std::vector<std::string> problems;
    XdvdfsExtraction context;
    context.disc = disc.get();
    context.volume_base = volume.base;
    context.progress = &progress();
    context.problems = &problems;
    // The tree is walked once for its total before anything is extracted. This needs the disc, the
    // base and the problem list to be set in the context already.
    context.bytes_expected = XdvdfsTreeBytes(context, volume.root_sector, volume.root_size);
    fs::create_directories(GameDir());
    ExtractXdvdfsTree(context, volume.root_sector, volume.root_size, GameDir(), "");
    if (files) *files = context.files_extracted;
    return problems;
  }
};

// A disc over bytes in memory, for hand-made directory tables.
class MemoryDisc final : public Disc {
 public:
  explicit MemoryDisc(std::string bytes) : bytes_(std::move(bytes)) {}
  // Reads short at the end and returns 0 at or beyond it. The first check also keeps the
  // subtraction from wrapping.
  uint64_t Read(uint64_t offset, void* buffer, uint64_t length) override {
    if (offset >= bytes_.size()) return 0;
    const uint64_t n = std::min<uint64_t>(length, bytes_.size() - offset);
    std::memcpy(buffer, bytes_.data() + offset, n);
    return n;
  }
  uint64_t Size() const override { return bytes_.size(); }

 private:
  std::string bytes_;
};

// Encodes one directory entry by hand, apart from the image writer, so that tests can join, cut or
// pad entries freely. Names of up to two bytes give 16 bytes, "long" gives 20.
std::string Entry(std::string_view name, uint32_t sector, uint32_t size, bool directory) {
  std::string entry((14 + name.size() + 3) & ~size_t{3}, '\xFF');
  entry[0] = entry[1] = entry[2] = entry[3] = 0;
  for (int i = 0; i < 4; ++i) {
    entry[4 + i] = static_cast<char>(sector >> (8 * i));
    entry[8 + i] = static_cast<char>(size >> (8 * i));
  }
  entry[12] = directory ? 0x10 : 0x20;
  entry[13] = static_cast<char>(name.size());
  std::memcpy(entry.data() + 14, name.data(), name.size());
  return entry;
}

XdvdfsImageOptions DescriptorAt(uint64_t offset, std::vector<uint64_t> half_descriptors = {}) {
  XdvdfsImageOptions options;
  options.descriptor_offset = offset;
  options.half_descriptors = std::move(half_descriptors);
  return options;
}

// Four files and two folders, among them a file of several sectors, a nested folder and an empty
// file. The root table is in sector 33, default.xex in 34, the media table in 35 and title.bin in
// 36 to 38.
const std::vector<DiscNode> kSmallGame = {
    DiscFile("default.xex", "XEX2 main image"),
    DiscFolder("media", {DiscFile("title.bin", std::string(5000, 't')),
                         DiscFolder("module", {DiscFile("sela_normal.xex", "module")}),
                         DiscFile("empty.dat", "")}),
};

// The base is the descriptor's offset minus 0x10000, so 0x30000 gives 0x20000. The offsets 0x10000
// and 0x2080000 are tried directly; the others are found by the scan, which announces itself in
// the log.
TEST_F(XdvdfsTest, DescriptorPlaces) {
  struct Case {
    const char* what;
    XdvdfsImageOptions options;
    uint64_t base;
    bool scanned;
    const char* found_line;
  } cases[] = {
      {"at 0x10000", DescriptorAt(0x10000), 0, false,
       "  Found XDVDFS volume descriptor at offset 0x00010000"},
      {"only at a scanned offset", DescriptorAt(0x30000), 0x20000, true,
       "  Found XDVDFS volume descriptor at offset 0x00030000"},
      {"at 0x2080000 in a sparse file", DescriptorAt(0x2080000), 0x2070000, false,
       "  Found XDVDFS volume descriptor at offset 0x02080000"},
      {"behind a sector with the first magic only", DescriptorAt(0x50000, {0x10000, 0x40000}),
       0x40000, true, "  Found XDVDFS volume descriptor at offset 0x00050000"},
      // The base wraps: volume sector 33 lies at 0x8800.
      {"below 0x10000", DescriptorAt(0x8000), 0xFFFFFFFFFFFF8000, true,
       "  Found XDVDFS volume descriptor at offset 0x00008000"},
  };
  for (const Case& c : cases) {
    // The third case expects no scan line although the second logged one, so each case needs a
    // fresh progress.
    NewProgress();
    const XdvdfsImage image = WriteXdvdfsImage(Path("disc.iso"), kSmallGame, c.options);
    XdvdfsVolume volume;
    ASSERT_EQ(Find("disc.iso", &volume), XdvdfsSearch::kFound) << c.what;
    EXPECT_EQ(volume.base, c.base) << c.what;
    // The expected root comes from the writer's own result, not from fixed numbers.
    EXPECT_EQ(volume.root_sector, image.root_sector) << c.what;
    EXPECT_EQ(volume.root_size, image.root_size) << c.what;
    EXPECT_TRUE(Logged(c.found_line)) << c.what;
    EXPECT_EQ(
        Logged("  Known offsets failed - scanning for the XDVDFS magic (may take a moment)..."),
        c.scanned)
        << c.what;
  }
}

TEST_F(XdvdfsTest, NoVolumeFound) {
  XdvdfsVolume volume;
  // Each byte equals the first letter of the magic, so the scan meets a possible start everywhere
  // but never a whole match.
  Put("noise.iso", std::string(3 << 20, 'M'));
  EXPECT_EQ(Find("noise.iso", &volume), XdvdfsSearch::kNotFound);
}

TEST_F(XdvdfsTest, ScanStopsAtTwoGiB) {
#ifdef _WIN32
  GTEST_SKIP() << "a 2 GiB image is not sparse here";
#endif
  // The descriptor is valid but lies 64 KiB beyond the limit.
  WriteXdvdfsImage(Path("far.iso"), kSmallGame, DescriptorAt((uint64_t{2} << 30) + 0x10000));
  XdvdfsVolume volume;
  EXPECT_EQ(Find("far.iso", &volume), XdvdfsSearch::kNotFound);
}

TEST_F(XdvdfsTest, CancelEndsTheScan) {
  // At 1 GiB the descriptor is within the scan's range, so without the cancel it would be found.
  // The flag is set before the search starts, and the result must differ from kNotFound.
  WriteXdvdfsImage(Path("disc.iso"), kSmallGame, DescriptorAt(0x40000000));
  progress().cancel = true;
  XdvdfsVolume volume;
  EXPECT_EQ(Find("disc.iso", &volume), XdvdfsSearch::kCancelled);
}

// Odd tables still count as read: the call succeeds and lists the entries before the point where
// the table stops making sense. A name length of 0 ends the list even though a good entry follows.
TEST_F(XdvdfsTest, DirectoryTables) {
  const std::string filler(4, '\xFF');
  struct Case {
    const char* what;
    std::string table;
    std::vector<std::string> names;
  } cases[] = {
      {"first name length 0", Entry("", 40, 1, false) + Entry("a", 40, 1, false), {}},
      {"filler between entries",
       Entry("a", 40, 1, false) + filler + filler + Entry("bb", 41, 2, true),
       {"a", "bb"}},
      {"a name running past the table",
       Entry("a", 40, 1, false) + Entry("long", 0, 0, false).substr(0, 16),
       {"a"}},
  };
  for (const Case& c : cases) {
    // Fills sectors 0 to 32, so the table starts at sector 33 of a volume with base 0.
    std::string disc(33 * 2048, '\0');
    disc += c.table;
    MemoryDisc memory(disc);
    std::vector<XdvdfsEntry> entries;
    ASSERT_TRUE(ReadXdvdfsDirectory(memory, 0, 33, static_cast<uint32_t>(c.table.size()), &entries))
        << c.what;
    std::vector<std::string> names;
    for (const XdvdfsEntry& e : entries) names.push_back(e.name);
    EXPECT_EQ(names, c.names) << c.what;
  }
  // The filler case also carries sectors, sizes and the folder bit.
  MemoryDisc memory(std::string(33 * 2048, '\0') + Entry("bb", 41, 2, true));
  std::vector<XdvdfsEntry> entries;
  // The table claims 20 bytes while the disc holds 16 of them; the entry must still be read.
  ASSERT_TRUE(ReadXdvdfsDirectory(memory, 0, 33, 20, &entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].sector, 41u);
  EXPECT_EQ(entries[0].size, 2u);
  EXPECT_TRUE(entries[0].directory);
}

TEST_F(XdvdfsTest, OversizedTableIsRefusedBeforeAllocating) {
  MemoryDisc memory(std::string(34 * 2048, '\0'));
  std::vector<XdvdfsEntry> entries;
  EXPECT_FALSE(ReadXdvdfsDirectory(memory, 0, 33, 0xFFFFFFFF, &entries));
  // Within the bound, but claiming more than the disc holds: read what is there.
  EXPECT_TRUE(ReadXdvdfsDirectory(memory, 0, 33, kMaxXdvdfsTableBytes, &entries));
  // The one sector that exists is all zeros, and a name length of 0 ends the list at once.
  EXPECT_TRUE(entries.empty());
}

TEST_F(XdvdfsTest, ExtractsTheWholeTree) {
  XdvdfsImageOptions options;
  options.filler_between_entries = true;
  WriteXdvdfsImage(Path("disc.iso"), kSmallGame, options);
  uint64_t files = 0;
  EXPECT_EQ(Extract("disc.iso", &files), std::vector<std::string>{});
  // Folders are not counted, but ExpectTree still checks that they exist.
  EXPECT_EQ(files, 4u);
  ExpectTree(GameDir(), TreeFiles(kSmallGame));
  EXPECT_TRUE(Logged("  extracted  media/title.bin  (5,000 bytes)"));
  EXPECT_TRUE(Logged("  extracted  media/empty.dat  (0 bytes)"));
  EXPECT_FLOAT_EQ(progress().Snapshot().fraction, 1.0f);
}

TEST_F(XdvdfsTest, FileRunningPastTheImageEndIsTruncated) {
  std::vector<DiscNode> tree = {DiscFile("a.bin", "aaaa"),
                                DiscFile("big.bin", std::string(6000, 'b'))};
  const XdvdfsImage whole = WriteXdvdfsImage(Path("disc.iso"), tree);
  XdvdfsImageOptions cut;
  // big.bin needs three sectors, 35 to 37, and is the last thing in the image. Removing one sector
  // leaves it 4096 of its 6000 bytes. The first image is written just to learn the full length.
  cut.cut_at = whole.bytes - 2048;
  WriteXdvdfsImage(Path("disc.iso"), tree, cut);
  EXPECT_EQ(Extract("disc.iso"),
            std::vector<std::string>{"big.bin: wrote 4,096 of 6,000 bytes (truncated)"});
  EXPECT_TRUE(Logged("  TRUNCATED  big.bin  (4,096 of 6,000 bytes)"));
  EXPECT_EQ(Get("assets/big.bin"), std::string(4096, 'b'));
}

// Names that are a dot path or contain a separator, a colon or a zero byte could lead out of the
// folder or name something else there. The explicit lengths, 4 and 10, keep the bytes after the
// zero.
TEST_F(XdvdfsTest, UnsafeNamesAreSkipped) {
  const std::pair<std::string, std::string> cases[] = {
      {"..", "media/.."},
      {".", "media/."},
      {"a/b", "media/a/b"},
      {"a\\b", "media/a\\b"},
      {"c:d", "media/c:d"},
      {std::string("..\0y", 4), std::string("media/..\0y", 10)},
  };
  for (const auto& [name, rel] : cases) {
    NewProgress();
    fs::remove_all(GameDir());
    const std::vector<DiscNode> tree = {
        DiscFolder("media", {DiscFile(name, "escape"), DiscFile("ok.bin", "fine")})};
    WriteXdvdfsImage(Path("disc.iso"), tree);
    EXPECT_EQ(Extract("disc.iso"),
              std::vector<std::string>{rel + ": unsafe entry name in the directory table, skipped"})
        << rel;
    EXPECT_TRUE(Logged("  SKIPPED    " + rel + "  (unsafe name - corrupt directory table?)"))
        << rel;
    // The good file after the bad entry is still extracted, so one bad name does not end the
    // folder.
    ExpectTree(GameDir(), {{"media/", ""}, {"media/ok.bin", "fine"}});
  }
  EXPECT_FALSE(fs::exists(Path("escape")));
  EXPECT_FALSE(fs::exists(Path("b")));
}

#ifndef _WIN32
// Other control bytes keep a name inside its folder, so the file is made.
TEST_F(XdvdfsTest, ANameWithATabIsExtracted) {
  WriteXdvdfsImage(Path("disc.iso"), {DiscFolder("media", {DiscFile("tab\there", "x")})});
  EXPECT_TRUE(Extract("disc.iso").empty());
  EXPECT_TRUE(Logged("  extracted  media/tab\there  (1 bytes)"));
  ExpectTree(GameDir(), {{"media/", ""}, {"media/tab\there", "x"}});
}
#endif

TEST_F(XdvdfsTest, TablesThatLoopOrNestTooDeepAreNotEntered) {
  DiscNode loop = DiscFolder("again", {});
  // The empty path is the root, so sub/again leads back to the table the walk began with.
  loop.table_of = "";
  const std::vector<DiscNode> looping = {DiscFile("x.bin", "x"), DiscFolder("sub", {loop})};
  WriteXdvdfsImage(Path("loop.iso"), looping);
  EXPECT_EQ(Extract("loop.iso"),
            std::vector<std::string>{
                "sub/again: directory table already listed elsewhere (a loop in the tables), "
                "skipped"});
  // The looping folder is not created, while its parent and the file beside it are.
  ExpectTree(GameDir(), {{"x.bin", "x"}, {"sub/", ""}});

  NewProgress();
  fs::remove_all(GameDir());
  DiscNode deep = DiscFile("bottom.bin", "b");
  std::string rel = "bottom.bin";
  // Builds one folder more than the limit, from the inside out: with 64 levels allowed, that is 65
  // folders named "d". The innermost one is refused, and its path is the 65 names joined below.
  for (int level = kMaxXdvdfsDepth; level >= 0; --level) {
    deep = DiscFolder("d", {deep});
    rel = "d/" + rel;
  }
  WriteXdvdfsImage(Path("deep.iso"), {deep});
  std::string too_deep;
  for (int level = 0; level <= kMaxXdvdfsDepth; ++level) too_deep += level ? "/d" : "d";
  EXPECT_EQ(Extract("deep.iso"),
            std::vector<std::string>{too_deep + ": folders nested deeper than 64 levels, skipped"});
}

// One link stands where a folder should go and one where a file should go. Both are reported, in
// the order of the root table, and nothing below media is tried.
TEST_F(XdvdfsTest, LinksInTheTargetAreNotFollowed) {
  Put("outside/keep.txt", "outside");
  if (!Link("assets/media", Path("outside")) ||
      !Link("assets/default.xex", Path("outside/keep.txt"))) {
    GTEST_SKIP() << "this host does not let the test make links";
  }
  WriteXdvdfsImage(Path("disc.iso"), kSmallGame);
  const std::vector<std::string> problems = Extract("disc.iso");
  EXPECT_EQ(problems,
            (std::vector<std::string>{
                "default.xex: cannot create the file (a link is in the way (links are not "
                "followed))",
                "media: a link is in the way (links are not followed), skipped"}));
  // Writing through the file link would have replaced this text, and writing through the folder
  // link would have added entries beside keep.txt, which the count below rules out.
  EXPECT_EQ(Get("outside/keep.txt"), "outside");
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("outside")), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace orvane::launcher::testing
