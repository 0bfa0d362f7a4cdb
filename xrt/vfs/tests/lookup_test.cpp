// Which host entry a guest path reaches: devices, separators, case, and the
// paths that must never reach outside their device's folder.

#include <gtest/gtest.h>

#include "vfs_fixture.h"
#include "xrt/vfs/status.h"

namespace xrt::vfs::testing {
namespace {

using namespace std::string_literals;
using LookupTest = VfsTest;

// This reads from offset 0 whatever the current position is, and returns at most 64 bytes, which
// is enough for the short contents used here. A failed read gives an empty string, so the
// comparison in the caller fails with a readable message.
std::string ReadAll(File& file) {
  std::string content(64, '\0');
  const IoResult result =
      file.Read({reinterpret_cast<uint8_t*>(content.data()), content.size()}, 0);
  content.resize(result.status == kStatusSuccess ? result.bytes : 0);
  return content;
}

TEST_F(LookupTest, DevicesSeparatorsAndCaseFindTheHostFile) {
  Put("game/default.xex", "main");
  Put("game/media/module/x.xex", "module x");
  Put("save/Profile/Slot1.dat", "slot");
  struct Case {
    const char* path;
    uint32_t status;
    const char* content;
  };
  // Both "game:" and "d:" lead to the same folder, and repeated separators count as one. A file
  // used as a folder is reported as a missing path, as is an unknown device. The name "gam:" shows
  // that a prefix must match in full, and a path with no device at all is a syntax error.
  const Case cases[] = {
      {"game:\\default.xex", kStatusSuccess, "main"},
      {"GAME:\\default.xex", kStatusSuccess, "main"},
      {"Game:/default.xex", kStatusSuccess, "main"},
      {"d:\\default.xex", kStatusSuccess, "main"},
      {"D:\\DEFAULT.XEX", kStatusSuccess, "main"},
      {"game:\\media\\Module\\X.XEX", kStatusSuccess, "module x"},
      {"game:\\MEDIA\\MODULE\\x.xex", kStatusSuccess, "module x"},
      {"game:/media/module/x.xex", kStatusSuccess, "module x"},
      {"game:\\media/Module\\\\x.xex", kStatusSuccess, "module x"},
      {"save:\\profile\\slot1.DAT", kStatusSuccess, "slot"},
      {"game:\\media\\Module\\y.xex", kStatusObjectNameNotFound, ""},
      {"game:\\media\\nothing\\x.xex", kStatusObjectPathNotFound, ""},
      {"game:\\default.xex\\x.xex", kStatusObjectPathNotFound, ""},
      {"cache:\\default.xex", kStatusObjectPathNotFound, ""},
      {"gam:\\default.xex", kStatusObjectPathNotFound, ""},
      {"\\default.xex", kStatusObjectPathSyntaxBad, ""},
  };
  for (const Case& c : cases) {
    OpenResult result = vfs_.Open(c.path, Disposition::kOpen, kRead);
    EXPECT_EQ(result.status, c.status) << c.path;
    // The status check above does not stop the test, so the pointer is tested before it is used.
    if (c.status == kStatusSuccess && result.file) {
      EXPECT_EQ(ReadAll(*result.file), c.content) << c.path;
      // The file reports the path exactly as the caller spelled it, not as the host spells the
      // names.
      EXPECT_EQ(result.file->guest_path(), c.path);
    }
  }
}

TEST_F(LookupTest, NamesThatDifferOnlyInCaseHaveADefinedWinner) {
  Put("save/data/File.bin", "upper F");
  Put("save/data/file.bin", "lower f");
  Put("save/data/FILE.bin", "all upper");
  // On a host that ignores case, the three calls above write one and the same file, so reading it
  // back gives "all upper" and there is no winner to test.
  if (Get("save/data/file.bin") != "lower f") GTEST_SKIP() << "the host folder ignores case";
  struct Case {
    const char* path;
    const char* content;
  };
  // The exact spelling wins; otherwise the first host name in byte order
  // ("FILE.bin" < "File.bin" < "file.bin").
  const Case cases[] = {
      {"save:\\data\\File.bin", "upper F"},   {"save:\\data\\file.bin", "lower f"},
      {"save:\\data\\FILE.bin", "all upper"}, {"save:\\data\\fILE.BIN", "all upper"},
      {"save:\\DATA\\file.BIN", "all upper"},
  };
  // In the "DATA" case both the folder and the file are spelled differently from the host, so the
  // lookup has to settle each part of the path by itself.
  for (const Case& c : cases) {
    std::shared_ptr<File> file = OpenOrFail(c.path, Disposition::kOpen, kRead);
    if (file) {
      EXPECT_EQ(ReadAll(*file), c.content) << c.path;
    }
  }
}

TEST_F(LookupTest, FindsEntriesThatAppearOrGoAfterAnEarlierLookup) {
  Put("save/Data/one.bin", "1");
  // The returned pointer is a temporary, so the file is closed again at once and is not held open
  // when it is removed below.
  ASSERT_TRUE(OpenOrFail("save:\\data\\ONE.bin", Disposition::kOpen, kRead));
  // The folder was looked at once; later changes must still show.
  Put("save/Data/Two.bin", "2");
  EXPECT_TRUE(OpenOrFail("save:\\data\\two.BIN", Disposition::kOpen, kRead));
  std::filesystem::remove(Host("save/Data/one.bin"));
  // The earlier successful lookup of this same path must not be answered from memory once the host
  // file is gone.
  EXPECT_EQ(vfs_.Open("save:\\data\\ONE.bin", Disposition::kOpen, kRead).status,
            kStatusObjectNameNotFound);
  // The entry returns with a different host spelling, so a remembered "one.bin" would point at a
  // name that a host with case-sensitive names does not have.
  Put("save/Data/ONE.BIN", "new");
  std::shared_ptr<File> file = OpenOrFail("save:\\data\\one.bin", Disposition::kOpen, kRead);
  if (file) {
    EXPECT_EQ(ReadAll(*file), "new");
  }
}

TEST_F(LookupTest, PathsThatWouldLeaveTheDeviceFolderAreRefused) {
  Put("outside/secret.txt", "secret");
  Put("game/media/x.xex", "x");
  const std::string outside = Host("outside/secret.txt").string();
  struct Case {
    // A std::string is needed here because one path contains a zero byte. With a plain character
    // pointer it would end at "x.xex" and name an existing file.
    std::string path;
    uint32_t status;
  };
  // The media folder exists, so climbing out of it is refused for its ".." and not for a missing
  // name. The same status covers ".." followed by a space, a colon after the device part and an
  // embedded zero.
  const Case cases[] = {
      {"game:\\..\\outside\\secret.txt", kStatusObjectNameInvalid},
      {"game:\\media\\..\\..\\outside\\secret.txt", kStatusObjectNameInvalid},
      {"game:/../outside/secret.txt", kStatusObjectNameInvalid},
      {"game:\\.. \\outside\\secret.txt", kStatusObjectNameInvalid},
      {"game:\\C:\\outside\\secret.txt", kStatusObjectNameInvalid},
      {"game:\\media\\x.xex:secret", kStatusObjectNameInvalid},
      {"game:\\media\\x.xex\0\\..\\..\\outside\\secret.txt"s, kStatusObjectNameInvalid},
  };
  // A host path, alone or after the device, is names below the device folder
  // on one host and has a drive letter on another; either way it fails.
  for (const std::string& path : {outside, "game:\\" + outside, "game:" + outside}) {
    // Only the failure is checked, because the exact status depends on how the host writes its
    // absolute paths.
    EXPECT_NE(vfs_.Open(path, Disposition::kOpen, kRead).status, kStatusSuccess) << path;
  }
  for (const Case& c : cases) {
    // The second disposition may create a missing file, so the refusal must also hold where an
    // open could otherwise make something new.
    for (Disposition disposition : {Disposition::kOpen, Disposition::kOpenIf}) {
      OpenResult result = vfs_.Open(c.path, disposition, kRead);
      EXPECT_EQ(result.status, c.status) << c.path;
      EXPECT_FALSE(result.file) << c.path;
      // Queries by path must apply the same check as opens, or they would reveal whether outside
      // files exist.
      FileInfo info;
      EXPECT_EQ(vfs_.QueryAttributes(c.path, &info), c.status) << c.path;
    }
  }
  EXPECT_EQ(Get("outside/secret.txt"), "secret");
}

TEST_F(LookupTest, SymbolicLinksOutOfTheDeviceFolderAreRefused) {
  Put("outside/secret.txt", "secret");
  Put("save/inside.txt", "inside");
  // The links cover an outside folder, an outside file, a missing outside target, a relative
  // target and one target within the save folder.
  if (!Link("save/to_outside", Host("outside")) ||
      !Link("save/secret_link.txt", Host("outside/secret.txt")) ||
      !Link("save/dangling.txt", Host("outside/new.txt")) || !Link("save/relative", "../outside") ||
      !Link("save/inside_link.txt", Host("save/inside.txt"))) {
    GTEST_SKIP() << "the host does not let the test make symbolic links";
  }
  struct Case {
    const char* path;
    Disposition disposition;
    uint32_t status;
  };
  // The first two cases differ only in case, so a link must be refused whether its name is matched
  // exactly or not. The third opens the link itself, with nothing after it.
  const Case cases[] = {
      {"save:\\to_outside\\secret.txt", Disposition::kOpen, kStatusAccessDenied},
      {"save:\\TO_OUTSIDE\\SECRET.TXT", Disposition::kOpen, kStatusAccessDenied},
      {"save:\\to_outside", Disposition::kOpen, kStatusAccessDenied},
      {"save:\\to_outside\\new.txt", Disposition::kCreate, kStatusAccessDenied},
      {"save:\\secret_link.txt", Disposition::kOpen, kStatusAccessDenied},
      {"save:\\secret_link.txt", Disposition::kOverwriteIf, kStatusAccessDenied},
      {"save:\\relative\\secret.txt", Disposition::kOpen, kStatusAccessDenied},
      // Creating through a link to nothing would make the file outside.
      {"save:\\dangling.txt", Disposition::kOpenIf, kStatusAccessDenied},
      {"save:\\dangling.txt", Disposition::kSupersede, kStatusAccessDenied},
      // A link that stays inside the folder is followed.
      {"save:\\inside_link.txt", Disposition::kOpen, kStatusSuccess},
  };
  for (const Case& c : cases) {
    // Write access is requested too, so a link that was followed by mistake could do real harm to
    // its target.
    OpenResult result = vfs_.Open(c.path, c.disposition, kReadWrite);
    EXPECT_EQ(result.status, c.status) << c.path;
  }
  // The overwriting open above must have been refused before it emptied the target, not
  // afterwards.
  EXPECT_EQ(Get("outside/secret.txt"), "secret");
  EXPECT_FALSE(std::filesystem::exists(Host("outside/new.txt")));
}

TEST_F(LookupTest, DeviceRegistrationChecksPrefixAndFolder) {
  struct Case {
    const char* prefix;
    const char* folder;
    uint32_t status;
  };
  // All cases run against the same file system, so the devices from the first two stay registered
  // and are used further down. A prefix may have any case, a trailing separator or no colon: "d"
  // collides with the existing "d:".
  const Case cases[] = {
      {"cache:", "save", kStatusSuccess},
      {"UPDATE:\\", "save", kStatusSuccess},
      {"GAME:", "save", kStatusObjectNameCollision},
      {"d", "save", kStatusObjectNameCollision},
      {"", "save", kStatusObjectNameInvalid},
      {"a\\b:", "save", kStatusObjectNameInvalid},
      {"missing:", "no_such_folder", kStatusObjectPathNotFound},
      {"file:", "save/file.txt", kStatusNotADirectory},
  };
  // The file has to exist before the loop, because the last case needs a path that is present but
  // is not a folder.
  Put("save/file.txt", "x");
  for (const Case& c : cases) {
    EXPECT_EQ(vfs_.RegisterDevice(c.prefix, Host(c.folder), false), c.status) << c.prefix;
  }
  // The device was registered as "UPDATE:\" and is reached here in small letters without its
  // separator being doubled.
  EXPECT_TRUE(OpenOrFail("update:\\file.txt", Disposition::kOpen, kRead));

  // This file is opened before the device is removed and is read after it, so it must not depend
  // on the registration.
  std::shared_ptr<File> open = OpenOrFail("cache:\\file.txt", Disposition::kOpen, kRead);
  EXPECT_TRUE(vfs_.UnregisterDevice("CACHE"));
  // The first removal used another spelling of the same prefix, so this one finds nothing left and
  // returns false.
  EXPECT_FALSE(vfs_.UnregisterDevice("cache:"));
  EXPECT_EQ(vfs_.Open("cache:\\file.txt", Disposition::kOpen, kRead).status,
            kStatusObjectPathNotFound);
  ASSERT_TRUE(open);
  EXPECT_EQ(ReadAll(*open), "x") << "a file stays usable after its device goes";
}

}  // namespace
}  // namespace xrt::vfs::testing
