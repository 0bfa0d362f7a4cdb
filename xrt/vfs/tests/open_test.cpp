// The console's create dispositions, access and open kinds.

#include <gtest/gtest.h>

#include "vfs_fixture.h"
#include "xrt/vfs/status.h"

namespace xrt::vfs::testing {
namespace {

namespace fs = std::filesystem;
using OpenTest = VfsTest;

// One row of a disposition table: the host file's state before the open, then the status, action
// and content expected after it. An empty content_after is not the same as null: kSupersede on an
// existing file expects "" because "old" must be gone while the file itself stays.
struct DispositionCase {
  Disposition disposition;
  bool exists;
  uint32_t status;
  CreateAction action;
  const char* content_after;  // null: no file afterwards
};

// Runs each of the six dispositions on an existing and on a missing file. The handle asks for read
// and write access, so a refusal here can only come from the disposition and the state of the
// file.
TEST_F(OpenTest, DispositionsOnAWritableDevice) {
  const DispositionCase cases[] = {
      {Disposition::kSupersede, true, kStatusSuccess, CreateAction::kSuperseded, ""},
      {Disposition::kSupersede, false, kStatusSuccess, CreateAction::kCreated, ""},
      {Disposition::kOpen, true, kStatusSuccess, CreateAction::kOpened, "old"},
      {Disposition::kOpen, false, kStatusObjectNameNotFound, CreateAction::kDoesNotExist, nullptr},
      {Disposition::kCreate, true, kStatusObjectNameCollision, CreateAction::kExists, "old"},
      {Disposition::kCreate, false, kStatusSuccess, CreateAction::kCreated, ""},
      {Disposition::kOpenIf, true, kStatusSuccess, CreateAction::kOpened, "old"},
      {Disposition::kOpenIf, false, kStatusSuccess, CreateAction::kCreated, ""},
      {Disposition::kOverwrite, true, kStatusSuccess, CreateAction::kOverwritten, ""},
      {Disposition::kOverwrite, false, kStatusObjectNameNotFound, CreateAction::kDoesNotExist,
       nullptr},
      {Disposition::kOverwriteIf, true, kStatusSuccess, CreateAction::kOverwritten, ""},
      {Disposition::kOverwriteIf, false, kStatusSuccess, CreateAction::kCreated, ""},
  };
  // The guest spells the names differently from the host. An existing file
  // keeps its host name; a created one gets the guest's spelling of its name
  // in the host's spelling of the folder.
  const fs::path existing = "save/Saves/slot.bin";
  const fs::path created = "save/Saves/SLOT.BIN";
  MakeFolder("save/Saves");
  for (const DispositionCase& c : cases) {
    // Both spellings go, since they are two separate files on a case-sensitive host. A SLOT.BIN
    // left over from a row that created it would otherwise turn the next "missing file" row into
    // an open of an existing one. Removing a path that is not there is no error.
    fs::remove(Host(existing));
    fs::remove(Host(created));
    if (c.exists) Put(existing, "old");
    OpenResult result = vfs_.Open("save:\\saves\\SLOT.BIN", c.disposition, kReadWrite);
    const std::string what = "disposition " + std::to_string(static_cast<int>(c.disposition)) +
                             (c.exists ? " on an existing file" : " on a missing file");
    EXPECT_EQ(result.status, c.status) << what;
    EXPECT_EQ(result.action, c.action) << what;
    // A file object must come back exactly when the status is success; a refused open leaves the
    // pointer null.
    EXPECT_EQ(result.file != nullptr, c.status == kStatusSuccess) << what;
    // Drops the test's handle before the host file is inspected and before the next row removes
    // it, as some hosts do not delete a file that is still open.
    result.file.reset();
    // On a case-sensitive host this also checks which name was used: superseding slot.bin must
    // empty slot.bin itself, not leave it alone and add a SLOT.BIN beside it. Rows without a file
    // afterwards do not use this path.
    const fs::path host = c.exists ? existing : created;
    if (c.content_after) {
      EXPECT_TRUE(fs::is_regular_file(Host(host))) << what;
      EXPECT_EQ(Get(host), c.content_after) << what;
    } else {
      // Checks both spellings, so a file created by mistake is found under either name.
      EXPECT_FALSE(fs::exists(Host(existing)) || fs::exists(Host(created))) << what;
    }
  }
}

// The rows also fix which refusal wins. kCreate on an existing file still reports the collision
// and kOpen on a missing one still reports the missing name; access is denied only where the open
// would have had to change something. The action of a denied open tells whether the file was
// there: kExists or kDoesNotExist.
TEST_F(OpenTest, AReadOnlyDeviceRefusesEveryChange) {
  const DispositionCase cases[] = {
      {Disposition::kOpen, true, kStatusSuccess, CreateAction::kOpened, "old"},
      {Disposition::kOpenIf, true, kStatusSuccess, CreateAction::kOpened, "old"},
      {Disposition::kCreate, true, kStatusObjectNameCollision, CreateAction::kExists, "old"},
      {Disposition::kSupersede, true, kStatusAccessDenied, CreateAction::kExists, "old"},
      {Disposition::kOverwrite, true, kStatusAccessDenied, CreateAction::kExists, "old"},
      {Disposition::kOverwriteIf, true, kStatusAccessDenied, CreateAction::kExists, "old"},
      {Disposition::kOpen, false, kStatusObjectNameNotFound, CreateAction::kDoesNotExist, nullptr},
      {Disposition::kCreate, false, kStatusAccessDenied, CreateAction::kDoesNotExist, nullptr},
      {Disposition::kOpenIf, false, kStatusAccessDenied, CreateAction::kDoesNotExist, nullptr},
      {Disposition::kSupersede, false, kStatusAccessDenied, CreateAction::kDoesNotExist, nullptr},
      {Disposition::kOverwriteIf, false, kStatusAccessDenied, CreateAction::kDoesNotExist, nullptr},
  };
  for (const DispositionCase& c : cases) {
    fs::remove(Host("game/data.bin"));
    if (c.exists) Put("game/data.bin", "old");
    // Asks for read access only, so a denial stems from the disposition and not from the access.
    // Data.bin differs in case from the host's data.bin, so rows with an existing file also depend
    // on the caseless lookup.
    OpenResult result = vfs_.Open("game:\\Data.bin", c.disposition, kRead);
    const std::string what = "disposition " + std::to_string(static_cast<int>(c.disposition)) +
                             (c.exists ? " on an existing file" : " on a missing file");
    EXPECT_EQ(result.status, c.status) << what;
    EXPECT_EQ(result.action, c.action) << what;
    result.file.reset();
    if (c.content_after) {
      EXPECT_EQ(Get("game/data.bin"), c.content_after) << what;
    } else {
      EXPECT_FALSE(fs::exists(Host("game/data.bin"))) << what;
      // A file created under the guest's spelling would escape the check above on a case-sensitive
      // host.
      EXPECT_FALSE(fs::exists(Host("game/Data.bin"))) << what;
    }
  }
  // The last row of the table leaves no file behind, so it is put back for the access checks.
  Put("game/data.bin", "old");
  // kOpen changes nothing by itself, so here the requested right alone causes the refusal. In the
  // second entry, read access does not make up for the erase right asked for with it.
  for (Access access : {Access{.write = true}, Access{.read = true, .erase = true}}) {
    EXPECT_EQ(vfs_.Open("d:\\data.bin", Disposition::kOpen, access).status, kStatusAccessDenied);
  }
}

// The rows share one host folder and depend on their order. kOverwriteIf for a directory must be
// refused without making "new", or the kCreate row after it would collide; the kOpenIf row then
// finds the folder that kCreate made, under another spelling.
TEST_F(OpenTest, FoldersAndFilesAreToldApart) {
  Put("save/folder/file.bin", "x");
  struct Case {
    const char* path;
    Disposition disposition;
    OpenKind kind;
    uint32_t status;
    // Compared only when a file object came back, so its value in the refused rows has no effect.
    bool is_directory;
  };
  const Case cases[] = {
      {"save:\\FOLDER", Disposition::kOpen, OpenKind::kAny, kStatusSuccess, true},
      {"save:\\folder", Disposition::kOpen, OpenKind::kDirectory, kStatusSuccess, true},
      {"save:\\", Disposition::kOpen, OpenKind::kDirectory, kStatusSuccess, true},
      {"save:", Disposition::kOpenIf, OpenKind::kAny, kStatusSuccess, true},
      {"save:\\folder\\file.bin", Disposition::kOpen, OpenKind::kFile, kStatusSuccess, false},
      {"save:\\folder", Disposition::kOpen, OpenKind::kFile, kStatusFileIsADirectory, false},
      {"save:\\folder\\file.bin", Disposition::kOpen, OpenKind::kDirectory, kStatusNotADirectory,
       false},
      {"save:\\folder", Disposition::kCreate, OpenKind::kAny, kStatusObjectNameCollision, false},
      {"save:\\folder", Disposition::kOverwriteIf, OpenKind::kAny, kStatusFileIsADirectory, false},
      {"save:\\folder", Disposition::kSupersede, OpenKind::kAny, kStatusFileIsADirectory, false},
      {"save:\\folder\\new", Disposition::kOverwriteIf, OpenKind::kDirectory,
       kStatusInvalidParameter, false},
      {"save:\\folder\\new", Disposition::kCreate, OpenKind::kDirectory, kStatusSuccess, true},
      {"save:\\Folder\\New", Disposition::kOpenIf, OpenKind::kDirectory, kStatusSuccess, true},
  };
  for (const Case& c : cases) {
    OpenResult result = vfs_.Open(c.path, c.disposition, kRead, c.kind);
    EXPECT_EQ(result.status, c.status) << c.path;
    if (result.file) {
      EXPECT_EQ(result.file->is_directory(), c.is_directory) << c.path;
    }
  }
  // Looks at the host side as well: the kCreate row must have made a real folder, and the refused
  // kOverwriteIf and kSupersede on "folder" must have left its content alone.
  EXPECT_TRUE(fs::is_directory(Host("save/folder/new")));
  EXPECT_EQ(Get("save/folder/file.bin"), "x");
}

// Generic and specific bits lead to the same three flags, and bits combine: 0xC0000000 is
// 0x80000000 with 0x40000000 and gives read and write. Appending counts as writing. Reading
// attributes or synchronizing sets no flag, so such a mask yields an access with all three clear.
TEST(AccessTest, ConsoleAccessMasks) {
  struct Case {
    uint32_t mask;
    bool read, write, erase;
  };
  const Case cases[] = {
      {0x80000000, true, false, false},                                   // GENERIC_READ
      {0x40000000, false, true, false},                                   // GENERIC_WRITE
      {0xC0000000, true, true, false},   {0x10000000, true, true, true},  // GENERIC_ALL
      {0x00000001, true, false, false},                                   // FILE_READ_DATA
      {0x00000002, false, true, false},                                   // FILE_WRITE_DATA
      {0x00000004, false, true, false},                                   // FILE_APPEND_DATA
      {0x00010000, false, false, true},                                   // DELETE
      {0x00000080, false, false, false},                                  // FILE_READ_ATTRIBUTES
      {0x00100000, false, false, false},                                  // SYNCHRONIZE
  };
  for (const Case& c : cases) {
    const Access access = AccessFromMask(c.mask);
    EXPECT_EQ(access.read, c.read) << std::hex << c.mask;
    EXPECT_EQ(access.write, c.write) << std::hex << c.mask;
    EXPECT_EQ(access.erase, c.erase) << std::hex << c.mask;
  }
}

}  // namespace
}  // namespace xrt::vfs::testing
