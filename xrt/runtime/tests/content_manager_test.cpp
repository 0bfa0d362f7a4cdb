/*
 * Files made-up packages from one temporary folder into a content manager that works in another,
 * and checks what it then lists, opens, measures or refuses. Single-file packages go in through
 * InstallContent and come back from EnumerateContent. Folder packages take a round trip instead:
 * OpenContent hands out a folder under a root name, the test writes into it, and enumeration shows
 * the package only after the last root on it is closed. The fixtures carry the folders, the
 * manager and a log recorder, built anew for each test, so no package passes from one test to the
 * next.
 */
#include "xrt/runtime/content_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "test_images.h"
#include "xrt/runtime/content_package.h"
#include "xrt/runtime/status.h"
#include "xrt/testkit/log_recorder.h"

namespace xrt::system::xam {
namespace {

using runtime::testing::TempFolder;

constexpr uint32_t kTitle = 0x4D5309C1;

// Builds a package of 0x2000 bytes with only the header fields set here; the rest is `fill`, so
// two packages with equal headers can still differ in content. The signature must have at least
// four characters, and the name at most 64 UTF-16 units, or it runs past its 0x80-byte field.
std::vector<uint8_t> Package(const char* signature, uint32_t title_id, uint32_t content_type,
                             const std::u16string& name, uint8_t fill = 0) {
  std::vector<uint8_t> bytes(0x2000, fill);
  std::copy(signature, signature + 4, bytes.begin());
  auto put = [&](size_t offset, uint32_t value) {
    // Most significant byte first, as the console stores numbers: kTitle at 0x360 becomes 4D 53 09
    // C1.
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
  };
  put(0x344, content_type);
  put(0x360, title_id);
  // Cleared whatever the fill is, so that a shorter name ends in zeros. With fill 0x01 the units
  // after it would otherwise read as 0x0101.
  std::fill(bytes.begin() + 0x411, bytes.begin() + 0x411 + 0x80, 0);
  for (size_t i = 0; i < name.size(); ++i) {
    // UTF-16 with the high byte first: the letter 0x00E9 is stored as 00 E9.
    bytes[0x411 + 2 * i] = static_cast<uint8_t>(name[i] >> 8);
    bytes[0x411 + 2 * i + 1] = static_cast<uint8_t>(name[i]);
  }
  return bytes;
}

class ContentManagerTest : public ::testing::Test {
 protected:
  std::vector<ContentEntry> Installed() const {
    return content_.EnumerateContent(kTitle, kContentTypeMarketplace);
  }

  TempFolder user_;
  TempFolder dlc_;
  // Takes its path from user_, so it must stay declared below it: members are built in declaration
  // order and destroyed in reverse.
  ContentManager content_{user_.path()};
  testkit::LogRecorder log_;
};

TEST_F(ContentManagerTest, InstalledPackagesAreFoundByTheTitlesEnumeration) {
  // The accented letter shows that a display name may leave ASCII, though a file name may not.
  const std::u16string name = u"Extra stages \u00e9";
  const auto live = dlc_.Write("4D5309C1000A0001", Package("LIVE", kTitle, 2, name));
  const auto con = dlc_.Write("pack two.bin", Package("CON ", kTitle, 2, u"Two"));
  const auto other = dlc_.Write("other title", Package("PIRS", 0x12345678, 2, u"Other"));
  for (const auto& package : {live, con, other}) {
    EXPECT_EQ(content_.InstallContent(package), runtime::kStatusSuccess);
  }
  // Installing again, as every start does, changes nothing.
  EXPECT_EQ(content_.InstallContent(live), runtime::kStatusSuccess);

  // Two of the three packages: the third belongs to another title, and the second install of
  // `live` added no duplicate. The checks by index expect the name that starts with '4' ahead of
  // the one that starts with 'p'.
  const std::vector<ContentEntry> entries = Installed();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].file_name, "4D5309C1000A0001");
  EXPECT_EQ(entries[0].display_name, name);
  EXPECT_EQ(entries[0].title_id, kTitle);
  EXPECT_EQ(entries[0].content_type, kContentTypeMarketplace);
  EXPECT_EQ(entries[0].host_path.parent_path(), content_.ContentFolder(kTitle, 2));
  EXPECT_EQ(std::filesystem::file_size(entries[0].host_path), 0x2000u);
  EXPECT_EQ(entries[1].file_name, "pack two.bin");
  // The file name "other title" holds no ID, so the package can only have been filed by the title
  // ID in its header.
  EXPECT_EQ(content_.EnumerateContent(0x12345678, 2).size(), 1u);
}

TEST_F(ContentManagerTest, AChangedPackageReplacesTheInstalledOne) {
  // Both versions have the same file name and the same length, 0x2000 bytes, so the change shows
  // only in their content.
  const auto path = dlc_.Write("pack", Package("LIVE", kTitle, 2, u"One", 0x00));
  ASSERT_EQ(content_.InstallContent(path), runtime::kStatusSuccess);
  dlc_.Write("pack", Package("LIVE", kTitle, 2, u"One again", 0x01));
  ASSERT_EQ(content_.InstallContent(path), runtime::kStatusSuccess);
  const std::vector<ContentEntry> entries = Installed();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].display_name, u"One again");
}

TEST_F(ContentManagerTest, RefusesWhatItCannotFileSafely) {
  struct Case {
    const char* what;
    std::string file_name;
    std::vector<uint8_t> bytes;
    uint32_t status;
  };
  // The packages in the name cases are well formed, which leaves the name as the only ground for
  // refusal; 43 characters is one more than allowed. The last two cases are left out on Windows,
  // where a backslash separates folders and trailing dots are dropped, so the source files could
  // not be created under these names.
  std::vector<Case> cases = {
      {"not a package", "notes.txt", std::vector<uint8_t>(0x2000, 'x'),
       runtime::kStatusFileCorrupt},
      {"too short", "short", std::vector<uint8_t>{'L', 'I', 'V', 'E', 0},
       runtime::kStatusFileCorrupt},
      {"name too long", std::string(43, 'a'), Package("LIVE", kTitle, 2, u"Long"),
       runtime::kStatusObjectNameInvalid},
      {"name not ASCII", "caf\xc3\xa9", Package("LIVE", kTitle, 2, u"Cafe"),
       runtime::kStatusObjectNameInvalid},
#if !defined(_WIN32)
      {"backslash", "..\\..\\escape", Package("LIVE", kTitle, 2, u"Escape"),
       runtime::kStatusObjectNameInvalid},
      {"dots only", "...", Package("LIVE", kTitle, 2, u"Dots"),
       runtime::kStatusObjectNameInvalid},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(content_.InstallContent(dlc_.Write(c.file_name, c.bytes)), c.status);
  }
  EXPECT_EQ(content_.InstallContent(dlc_.path() / "absent"), runtime::kStatusObjectNameNotFound);
  EXPECT_TRUE(Installed().empty());
  // Nothing was filed anywhere.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(user_.path())) {
    // Empty folders may remain after a refusal; only a regular file counts as something filed.
    if (entry.is_regular_file()) ADD_FAILURE() << entry.path();
  }
  EXPECT_TRUE(log_.Contains("cannot be installed under its name"));
}

// The title's own packages: folders, worked on as copies until closed.
class FolderPackageTest : public ContentManagerTest {
 protected:
  // Returns the folder to work in, which means something only when `expected` is a success. The
  // root stays open until the test closes it.
  std::filesystem::path Open(const char* root, const ContentKey& key,
                             ContentDisposition disposition, ContentResult expected) {
    OpenedContent opened;
    EXPECT_EQ(content_.OpenContent(root, key, u"Save", disposition, &opened), expected);
    return opened.files;
  }
  static void Write(const std::filesystem::path& file, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // following CloseContent files it.
    std::ofstream(file, std::ios::binary) << text;
  }
  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The empty braces are the end-of-stream iterator. A file that cannot be opened reads as an
    // empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  const ContentKey save_{kTitle, kContentTypeSavedGame, "slot"};
};

TEST_F(FolderPackageTest, RootsShareOneWorkingCopyThatTheLastCloseFiles) {
  const auto files = Open("a", save_, ContentDisposition::kOpenAlways, ContentResult::kSuccess);
  Write(files / "data", "written");
  // Opening an existing package works although nothing has been filed yet: the working copy open
  // under "a" counts as existing.
  EXPECT_EQ(Open("b", save_, ContentDisposition::kOpenExisting, ContentResult::kSuccess), files);
  // Here it is the root that already exists, not the package: root names ignore case, so "A" is
  // the open "a". For the same reason "B" closes "b" further down.
  Open("A", save_, ContentDisposition::kOpenAlways, ContentResult::kAlreadyExists);
  // Nothing is filed while a root is still open.
  ASSERT_EQ(content_.CloseContent("a"), ContentResult::kSuccess);
  EXPECT_TRUE(content_.EnumerateContent(kTitle, kContentTypeSavedGame).empty());
  ASSERT_EQ(content_.CloseContent("B"), ContentResult::kSuccess);
  EXPECT_EQ(content_.CloseContent("b"), ContentResult::kNotFound);

  const auto entries = content_.EnumerateContent(kTitle, kContentTypeSavedGame);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].folder);
  EXPECT_EQ(entries[0].display_name, u"Save");
  EXPECT_EQ(Read(entries[0].host_path / "files" / "data"), "written");
  // The length of "written": the size counts the title's own data, without the display name.
  EXPECT_EQ(content_.ContentSize(save_), 7u);
}

TEST_F(FolderPackageTest, DispositionsFollowTheConsole) {
  Write(Open("s", save_, ContentDisposition::kCreateNew, ContentResult::kSuccess) / "data", "one");
  ASSERT_EQ(content_.CloseContent("s"), ContentResult::kSuccess);
  // A refused open does not take the root name; "s" is free for the opens that follow.
  Open("s", save_, ContentDisposition::kCreateNew, ContentResult::kAlreadyExists);
  const ContentKey other{kTitle, kContentTypeSavedGame, "other"};
  Open("s", other, ContentDisposition::kOpenExisting, ContentResult::kNotFound);
  Open("s", other, ContentDisposition::kTruncateExisting, ContentResult::kNotFound);

  EXPECT_EQ(
      Read(Open("s", save_, ContentDisposition::kOpenExisting, ContentResult::kSuccess) / "data"),
      "one");
  ASSERT_EQ(content_.CloseContent("s"), ContentResult::kSuccess);
  // The package exists with three bytes of data, yet its working folder starts empty. Closing it
  // files that emptiness over the old content, so the size drops to 0.
  const auto emptied = Open("s", save_, ContentDisposition::kCreateAlways, ContentResult::kSuccess);
  EXPECT_TRUE(std::filesystem::is_empty(emptied));
  ASSERT_EQ(content_.CloseContent("s"), ContentResult::kSuccess);
  EXPECT_EQ(content_.ContentSize(save_), 0u);
}

TEST_F(FolderPackageTest, DownloadableContentFoldersOpenReadOnlyInPlace) {
  const ContentKey dlc{kTitle, kContentTypeMarketplace, "stages"};
  const auto home = content_.ContentFolder(kTitle, kContentTypeMarketplace) / "stages";
  // Made by hand, without the manager, so the folder holds nothing but an empty "files" folder
  // when it is opened.
  std::filesystem::create_directories(home / "files");
  OpenedContent opened;
  ASSERT_EQ(content_.OpenContent("dlc", dlc, {}, ContentDisposition::kOpenExisting, &opened),
            ContentResult::kSuccess);
  EXPECT_TRUE(opened.read_only);
  // The path is the installed folder itself and not a working copy, so closing must leave it where
  // it is.
  EXPECT_EQ(opened.files, home / "files");
  EXPECT_EQ(content_.CloseContent("dlc"), ContentResult::kSuccess);
  EXPECT_TRUE(std::filesystem::exists(home / "files"));
}

TEST(ContentFileNameTest, AcceptsOnlyNamesThatStayInTheirFolder) {
  struct Case {
    const char* name;
    bool valid;
  };
  // The two long names have 42 and 43 characters, either side of the limit. A leading dot is
  // allowed, but "." and ".." name folders, and separators, a colon, a wildcard or a control
  // character are refused on every platform.
  const Case cases[] = {
      {"4D5309C1000A0001", true}, {"pack two.bin", true}, {".hidden", true},
      {"", false},  {".", false}, {"..", false}, {"a/b", false}, {"a\\b", false},
      {"c:x", false}, {"a*", false}, {"tab\there", false},
      {"012345678901234567890123456789012345678901", true},
      {"0123456789012345678901234567890123456789012", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidContentFileName(c.name), c.valid) << '"' << c.name << '"';
  }
}

}  // namespace
}  // namespace xrt::system::xam
