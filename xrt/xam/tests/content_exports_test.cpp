/*
 * Calls the content exports by name with guest arguments and checks what they return, what the
 * record reports and what reaches the content store. A successful create opens a package under a
 * root name, so "save" makes "save:\\game.dat" reachable through the kernel's file system until
 * the close takes the root away. A test therefore goes through create, file access and close in
 * that order, and reuses a root once it is closed. Some tests stop between these steps and restart
 * the store to see which save survives. The helpers wait for the queue's worker before they read a
 * record.
 */
#include "xrt/xam/content_exports.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "xrt/vfs/file_system.h"
#include "xrt/xam/content_requests.h"
#include "xrt/xam/tests/content_fixture.h"

namespace xrt::system::xam {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kUser = 0;
constexpr uint32_t kSavedGame = 1;
constexpr uint32_t kCreateAlways = 2;
constexpr uint32_t kOpenExisting = 3;
constexpr uint32_t kCreateNew = 1;

// Helpers that return a value check with EXPECT, because gtest's ASSERT macros return without a
// value and fit only void functions such as WriteFile.
class ContentExportsTest : public testing::ContentTest {
 protected:
  // An XCONTENT_DATA for a saved game.
  uint32_t Data(const std::string& file_name, const std::u16string& display_name = u"Save") {
    // Neither name gets a terminator below; both rely on Alloc handing out zeroed memory.
    const uint32_t data = Alloc(kContentDataSize);
    Poke<uint32_t>(data, kContentDeviceHardDrive);
    Poke<uint32_t>(data + 4, kSavedGame);
    // The display name has room for 128 units, terminator included: 8 + 2 * 128 = 264 is where the
    // file name starts, and a longer one would be overwritten by it.
    for (size_t i = 0; i < display_name.size(); ++i) {
      Poke<uint16_t>(data + 8 + 2 * static_cast<uint32_t>(i), display_name[i]);
    }
    for (size_t i = 0; i < file_name.size(); ++i) {
      Poke<uint8_t>(data + 264 + static_cast<uint32_t>(i), static_cast<uint8_t>(file_name[i]));
    }
    return data;
  }

  // XContentCreate with an overlapped record; the completed status.
  uint32_t Create(const std::string& file_name, uint32_t flags, const std::string& root = "save") {
    const uint32_t overlapped = NewOverlapped();
    const auto started =
        Call("XContentCreate", {kUser, String(root), Data(file_name), flags, 0, 0, overlapped});
    // A code other than 997 means that no call is running on the record. Its words may still be
    // the zeros they started as, which would read as success, so the returned code is passed on
    // instead.
    if (started != kErrorIoPending) return static_cast<uint32_t>(started);
    return Completed(overlapped).status;
  }
  uint32_t Close(const std::string& root = "save") {
    const uint32_t overlapped = NewOverlapped();
    EXPECT_EQ(Call("XContentClose", {String(root), overlapped}), kErrorIoPending);
    return Completed(overlapped).status;
  }

  // A failed ASSERT here ends only this helper; the calling test goes on and fails later at its
  // own checks.
  void WriteFile(const std::string& path, const std::string& text) {
    vfs::OpenResult opened = kernel().file_system().Open(path, vfs::Disposition::kOverwriteIf,
                                                         {true, true, false}, vfs::OpenKind::kFile);
    ASSERT_EQ(opened.status, 0u);
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    ASSERT_EQ(opened.file->Write(bytes, 0).status, 0u);
  }
  std::string ReadFile(const std::string& path) {
    vfs::OpenResult opened = kernel().file_system().Open(
        path, vfs::Disposition::kOpen, {true, false, false}, vfs::OpenKind::kFile);
    // The marker keeps a file that can't be opened apart from an empty one, which reads as "".
    // Contents past 256 bytes would be cut off.
    if (opened.status != 0) return "<missing>";
    std::vector<uint8_t> bytes(256);
    const vfs::IoResult read = opened.file->Read(bytes, 0);
    return std::string(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(read.bytes));
  }

  // The saved games' file names as XEnumerate hands them out, one per call.
  std::vector<std::string> Enumerate() {
    // Two output words: the buffer size one XEnumerate call needs, then the enumerator's handle.
    // With one item per call that size is a single XCONTENT_DATA.
    const uint32_t out = Alloc(8);
    EXPECT_EQ(Call("XContentCreateEnumerator",
                   {kUser, kContentDeviceHardDrive, kSavedGame, 0, 1, out, out + 4}),
              0u);
    EXPECT_EQ(Peek<uint32_t>(out), kContentDataSize);
    const uint32_t handle = Peek<uint32_t>(out + 4);
    const uint32_t buffer = Alloc(kContentDataSize);
    std::vector<std::string> names;
    for (;;) {
      // A new record for each round, so a status can't be left over from the round before.
      const uint32_t overlapped = NewOverlapped();
      EXPECT_EQ(Call("XEnumerate", {handle, buffer, kContentDataSize, 0, overlapped}),
                kErrorIoPending);
      const Completion done = Completed(overlapped);
      // The end of the list arrives as a failure: the status is 1627 and the reason is in the
      // extended error, where code 18 becomes 0x80070012. Any other failure also leaves the loop,
      // so a broken enumerator can't keep it running.
      if (done.status != 0) {
        EXPECT_EQ(done.status, kErrorFunctionFailed);
        EXPECT_EQ(done.extended_error, HresultFromWin32(kErrorNoMoreFiles));
        break;
      }
      EXPECT_EQ(done.result, 1u);
      EXPECT_EQ(Peek<uint32_t>(buffer + 4), kSavedGame);
      std::string name;
      // Reads up to the terminating zero without a limit, so it needs the call to have written a
      // terminated name.
      for (uint32_t i = 264; Peek<uint8_t>(buffer + i); ++i)
        name.push_back(Peek<uint8_t>(buffer + i));
      names.push_back(name);
    }
    // Without a record the end is reported at once.
    EXPECT_EQ(Call("XEnumerate", {handle, buffer, kContentDataSize, Alloc(4), 0}),
              kErrorNoMoreFiles);
    EXPECT_EQ(Call("CloseHandle", {handle}), 1u);
    return names;
  }
};

TEST_F(ContentExportsTest, SaveIsCreatedWrittenClosedReopenedAndEnumerated) {
  const uint32_t event = NewEvent();
  const uint32_t overlapped = NewOverlapped(event);
  const uint32_t out = Alloc(8);
  ASSERT_EQ(Call("XContentCreate", {kUser, String("save"), Data("slot1", u"Slot one"),
                                    kCreateAlways, out, out + 4, overlapped}),
            kErrorIoPending);
  EXPECT_EQ(Completed(overlapped).status, 0u);
  EXPECT_TRUE(EventIsSet(event));
  EXPECT_EQ(Peek<uint32_t>(out), 1u);  // created
  WriteFile("save:\\game.dat", "first");
  ASSERT_EQ(Close(), 0u);
  // Closed: the root is gone.
  EXPECT_EQ(ReadFile("save:\\game.dat"), "<missing>");

  ASSERT_EQ(Create("slot1", kOpenExisting), 0u);
  EXPECT_EQ(ReadFile("save:\\game.dat"), "first");
  ASSERT_EQ(Close(), 0u);

  ASSERT_EQ(Create("slot2", kCreateAlways), 0u);
  ASSERT_EQ(Close(), 0u);
  EXPECT_EQ(Enumerate(), (std::vector<std::string>{"slot1", "slot2"}));
  const auto entries = content().EnumerateContent(kernel().title_id(), kSavedGame);
  ASSERT_EQ(entries.size(), 2u);
  // The reopening above passed the default display name "Save" for slot1. The stored name is still
  // the one given at creation, so opening an existing package doesn't rename it.
  EXPECT_EQ(entries[0].display_name, u"Slot one");
}

// Creating over an existing package must leave the old contents in place until the close. If the
// create or the write touched them, the reopened file would be missing or hold "new sa".
TEST_F(ContentExportsTest, WriteCutOffBeforeTheCloseLeavesTheOldSaveWhole) {
  ASSERT_EQ(Create("slot1", kCreateAlways), 0u);
  WriteFile("save:\\game.dat", "old save");
  ASSERT_EQ(Close(), 0u);

  // The next save starts, writes, and the program stops before the close.
  ASSERT_EQ(Create("slot1", kCreateAlways), 0u);
  WriteFile("save:\\game.dat", "new sa");
  // With 0 for the record the call has nowhere to report later, so the failure comes back
  // directly.
  EXPECT_EQ(Call("XContentCreate", {kUser, String("save"), Data("slot1"), kOpenExisting, 0, 0, 0}),
            kErrorAlreadyExists);  // the root is still taken
  // The device outlives the content store in this process, whereas a real end of the program would
  // take it away too. It is removed by hand for that reason.
  kernel().file_system().UnregisterDevice("save:");
  RestartContent();

  // A different root name ensures that the text read comes from the newly opened package and not
  // through a leftover "save:".
  ASSERT_EQ(Create("slot1", kOpenExisting, "load"), 0u);
  EXPECT_EQ(ReadFile("load:\\game.dat"), "old save");
  ASSERT_EQ(Close("load"), 0u);
  EXPECT_EQ(Enumerate(), std::vector<std::string>{"slot1"});
}

TEST_F(ContentExportsTest, ReplaceCutOffHalfwayPutsTheOldSaveBack) {
  ASSERT_EQ(Create("slot1", kCreateAlways), 0u);
  WriteFile("save:\\game.dat", "old save");
  ASSERT_EQ(Close(), 0u);
  // The replace moves the old package aside first; the program stops there.
  const fs::path package = content().ContentFolder(kernel().title_id(), kSavedGame) / "slot1";
  // The recovery finds the package by this exact path, so the test has to follow the store's
  // naming of replaced packages.
  const fs::path replaced = content().content_root() / "replaced" / "00000000-00000001-slot1";
  // A rename doesn't create missing folders, so the parent has to exist first.
  fs::create_directories(replaced.parent_path());
  fs::rename(package, replaced);
  RestartContent();

  ASSERT_EQ(Create("slot1", kOpenExisting), 0u);
  EXPECT_EQ(ReadFile("save:\\game.dat"), "old save");
  ASSERT_EQ(Close(), 0u);
  // The old package must have been moved back, not copied; a leftover here could be taken for
  // another interrupted replace at the next start.
  EXPECT_FALSE(fs::exists(replaced));
}

TEST_F(ContentExportsTest, CreateFailures) {
  ASSERT_EQ(Create("present", kCreateAlways), 0u);
  ASSERT_EQ(Close(), 0u);
  // A package in the console's file format in the saved games' folder.
  const fs::path folder = content().ContentFolder(kernel().title_id(), kSavedGame);
  std::vector<char> live(0x1000, 0);
  std::copy_n("LIVE", 4, live.begin());
  live[0x347] = 1;  // content type 1
  // The temporary stream is closed at the end of this statement, so the whole file is on disk
  // before the first call looks for it. The folder exists because "present" was saved into it.
  std::ofstream(folder / "packed", std::ios::binary)
      .write(live.data(), static_cast<std::streamsize>(live.size()));

  struct Case {
    const char* file_name;
    uint32_t flags;
    uint32_t returned;        // what the call returns
    uint32_t extended_error;  // the failure the record reports, if pending
  };
  // The first three are accepted and fail on the worker, with the cause as an HRESULT: code 2
  // gives 0x80070002, 183 gives 0x800700B7 and 123 gives 0x8007007B. The last two are refused
  // before anything is queued. Flags of 9 go with a package that exists, which leaves the flags as
  // the reason for the refusal.
  const Case cases[] = {
      {"missing", kOpenExisting, kErrorIoPending, HresultFromWin32(kErrorFileNotFound)},
      {"present", kCreateNew, kErrorIoPending, HresultFromWin32(kErrorAlreadyExists)},
      {"bad/name", kCreateAlways, kErrorIoPending, HresultFromWin32(kErrorInvalidName)},
      {"packed", kOpenExisting, kErrorFileCorrupt, 0},
      {"present", 9, kErrorInvalidParameter, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_name);
    const uint32_t overlapped = NewOverlapped();
    ASSERT_EQ(Call("XContentCreate",
                   {kUser, String("save"), Data(c.file_name), c.flags, 0, 0, overlapped}),
              c.returned);
    if (c.returned == kErrorIoPending) {
      const Completion done = Completed(overlapped);
      EXPECT_EQ(done.status, kErrorFunctionFailed);
      EXPECT_EQ(done.extended_error, c.extended_error);
    }
  }
  // None of them left the root open.
  EXPECT_EQ(Close(), kErrorFunctionFailed);
}

TEST_F(ContentExportsTest, DeviceDataAndPackageSizes) {
  const uint32_t data = Alloc(80);
  ASSERT_EQ(Call("XContentGetDeviceData", {kContentDeviceHardDrive, data}), 0u);
  EXPECT_EQ(Peek<uint32_t>(data), kContentDeviceHardDrive);
  EXPECT_GT(Peek<uint64_t>(data + 16), 0u);  // free bytes
  // The value at 8 is the device's total size, which can't be below the free bytes at 16.
  EXPECT_GE(Peek<uint64_t>(data + 8), Peek<uint64_t>(data + 16));
  EXPECT_EQ(Peek<uint16_t>(data + 24), u'H');
  EXPECT_EQ(Call("XContentGetDeviceData", {2, data}), kErrorDeviceNotConnected);
  EXPECT_EQ(Call("XContentGetDeviceData", {0, data}), kErrorDeviceNotConnected);

  // The result has to cover the contents plus at least one 4096-byte block and be a whole number
  // of blocks. For 864448 the lower bound is 868544, which isn't a multiple of 4096, so the
  // smallest passing answer is 872448.
  const uint64_t save = Call("XContentCalculateSize", {864448, 1});
  const uint64_t small = Call("XContentCalculateSize", {8192, 1});
  EXPECT_GE(save, 864448u + 4096u);
  EXPECT_GE(small, 8192u + 4096u);
  EXPECT_LT(small, save);
  EXPECT_EQ(save % 4096, 0u);
}

TEST_F(ContentExportsTest, CreatorOfAPackageIsTheLocalUser) {
  // Stands in for the user call: it stores the 64-bit id big-endian at the address in r4 and
  // returns 0. It is installed before the create, so the create and the later query see the same
  // user.
  FakeImport("XUserGetXUID", [](PPCContext& ctx, uint8_t* base) {
    StoreBE<uint64_t>(base, static_cast<uint32_t>(ctx.r4), 0xE000012345678901ull);
    ctx.r3 = 0;
  });
  ASSERT_EQ(Create("slot1", kCreateAlways), 0u);
  ASSERT_EQ(Close(), 0u);
  const uint32_t out = Alloc(16);
  // The first output word is the flag that the user is the creator; the 64-bit id follows at 8.
  ASSERT_EQ(Call("XContentGetCreator", {kUser, Data("slot1"), out, out + 8, 0}), 0u);
  EXPECT_EQ(Peek<uint32_t>(out), 1u);
  EXPECT_EQ(Peek<uint64_t>(out + 8), 0xE000012345678901ull);
  EXPECT_EQ(Call("XContentGetCreator", {kUser, Data("none"), out, out + 8, 0}), kErrorFileNotFound);
}

}  // namespace
}  // namespace xrt::system::xam
