/*
 * Checks the guest's file calls against real files in a scratch folder that each test mounts as
 * the device "save:". Tests put files there from the host side, open them by guest path, and
 * compare statuses, the I/O status block and the bytes that arrive in guest memory. Synchronous
 * files finish within the call and keep a current position. Files opened without that option are
 * read by the kernel state's reader thread, so those tests must wait on an event or on the file
 * before they look at the results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "xrt/kernel/dos_error.h"
#include "xrt/kernel/status.h"
#include "xrt/kernel/tests/kernel_fixture.h"
#include "xrt/kernel/xfile.h"
#include "xrt/vfs/status.h"

namespace xrt::kernel::testing {
namespace {

namespace fs = std::filesystem;

// The values that NtCreateFile takes as its disposition: what to do when the file exists and when
// it doesn't.
constexpr uint32_t kOpen = 1, kCreate = 2, kOpenIf = 3, kOverwriteIf = 5;
// Option bits of an open. Without kSynchronous the file is overlapped, and a read may still be
// pending when the call returns.
constexpr uint32_t kDirectory = 0x01, kSynchronous = 0x20, kNonDirectory = 0x40;

class FileTest : public KernelTest {
 protected:
  // Gives every test a folder of its own. The counter keeps the names apart within one process
  // even if two clock readings are equal. After this, "save:\\x" in a guest path is the host file
  // "x" in scratch_.
  FileTest() {
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    scratch_ = fs::temp_directory_path() /
               ("xrt_kernel_" + std::to_string(stamp) + "_" + std::to_string(counter++));
    fs::create_directories(scratch_);
    EXPECT_EQ(kernel().file_system().RegisterDevice("save:", scratch_, false), kStatusSuccess);
  }
  ~FileTest() override {
    std::error_code ec;
    // The form with an error code doesn't throw, as an exception leaving a destructor would end
    // the whole test program.
    fs::remove_all(scratch_, ec);
  }

  void Put(const std::string& name, const std::string& content) {
    // Binary mode keeps the byte count exact on every host; the tests compare sizes and offsets.
    std::ofstream out(scratch_ / name, std::ios::binary);
    out << content;
  }

  // OBJECT_ATTRIBUTES naming `path`.
  uint32_t Attributes(const std::string& path) {
    const uint32_t text = String(path);
    const uint32_t ansi = Alloc(8);
    // A counted ANSI string: the length without the terminator, the capacity with it, and the
    // address of the text.
    Poke<uint16_t>(ansi, static_cast<uint16_t>(path.size()));
    Poke<uint16_t>(ansi + 2, static_cast<uint16_t>(path.size() + 1));
    Poke<uint32_t>(ansi + 4, text);
    // Three words: the root folder's handle at 0, the name's address at 4 and the flags at 8. Only
    // the name is filled in here; a test that wants a root folder writes the first word itself.
    const uint32_t attributes = Alloc(12);
    Poke<uint32_t>(attributes + 4, ansi);
    return attributes;
  }

  struct Opened {
    uint32_t status;
    uint32_t handle;
    uint32_t action;  // the I/O status block's information word
  };
  // Makes the open with fresh output words and gathers what it wrote. The handle and the action
  // mean something only when the status is success, so callers check that first.
  Opened Create(const std::string& path, uint32_t access, uint32_t disposition, uint32_t options) {
    const uint32_t out = Alloc(4);
    const uint32_t io = Alloc(8);
    const uint32_t status =
        Call("NtCreateFile", {out, access, Attributes(path), io, 0, 0, 0, disposition, options});
    return {status, Peek<uint32_t>(out), Peek<uint32_t>(io + 4)};
  }
  uint32_t OpenOrFail(const std::string& path, uint32_t access, uint32_t disposition,
                      uint32_t options) {
    const Opened opened = Create(path, access, disposition, options);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and can't be
    // used in a function that returns one. A test goes on after a failed open with whatever the
    // handle word holds.
    EXPECT_EQ(opened.status, kStatusSuccess) << path;
    return opened.handle;
  }

  std::string Bytes(uint32_t address, uint32_t length) {
    return std::string(reinterpret_cast<const char*>(memory().TranslateVirtual(address)), length);
  }
  // A file offset is passed as the address of a 64-bit value, the same form as a wait's time, so
  // the helper for times serves here too.
  uint32_t Offset(int64_t value) { return Timeout(value); }

  fs::path scratch_;
};

// Follows one file through write, read, end of file and close, with the status block checked after
// the transfers.
TEST_F(FileTest, SynchronousWriteThenRead) {
  const uint32_t file = OpenOrFail("save:\\notes.txt", kGenericRead | kGenericWrite, kCreate,
                                   kSynchronous | kNonDirectory);
  const uint32_t io = Alloc(8);
  const uint32_t text = String("hello world");
  // The last argument is the offset's address; 0 means the current position, which is the start of
  // a new file.
  ASSERT_EQ(Call("NtWriteFile", {file, 0, 0, 0, io, text, 11, 0}), kStatusSuccess);
  EXPECT_EQ(Peek<uint32_t>(io), kStatusSuccess);
  EXPECT_EQ(Peek<uint32_t>(io + 4), 11u);

  const uint32_t buffer = Alloc(16);
  // Asks for 16 bytes from offset 6 of an 11-byte file, so only the 5 that are left arrive and the
  // count says so.
  ASSERT_EQ(Call("NtReadFile", {file, 0, 0, 0, io, buffer, 16, Offset(6)}), kStatusSuccess);
  EXPECT_EQ(Peek<uint32_t>(io + 4), 5u);
  EXPECT_EQ(Bytes(buffer, 5), "world");
  // The read before moved the position to 11, the end, so a read from the current position finds
  // nothing.
  EXPECT_EQ(Call("NtReadFile", {file, 0, 0, 0, io, buffer, 16, 0}), vfs::kStatusEndOfFile);
  EXPECT_EQ(Call("NtFlushBuffersFile", {file, io}), kStatusSuccess);
  EXPECT_EQ(Call("NtClose", {file}), kStatusSuccess);
  // A closed handle is refused before any read is made.
  EXPECT_EQ(Call("NtReadFile", {file, 0, 0, 0, io, buffer, 16, 0}), kStatusInvalidHandle);
}

// Opens of an existing file ("old"), a missing one ("new") and a folder.
struct OpenCase {
  const char* name;
  const char* path;
  uint32_t disposition;
  uint32_t options;
  uint32_t status;
  uint32_t action;
};

class FileOpenTest : public FileTest, public ::testing::WithParamInterface<OpenCase> {};

// Each case starts with the same file and folder in place, and "new" is never created beforehand.
// kSynchronous is added to each case's options, so the table lists only what differs.
TEST_P(FileOpenTest, ReportsStatusAndAction) {
  const OpenCase& c = GetParam();
  Put("old", "content");
  fs::create_directories(scratch_ / "folder");
  const Opened opened =
      Create(c.path, kGenericRead | kGenericWrite, c.disposition, c.options | kSynchronous);
  EXPECT_EQ(opened.status, c.status);
  // A failed open gives no handle to close, and its action is not compared; the zeros in the table
  // are only fillers.
  if (c.status == kStatusSuccess) {
    EXPECT_EQ(opened.action, c.action);
    EXPECT_EQ(Call("NtClose", {opened.handle}), kStatusSuccess);
  }
}

// The actions reported on success are 1 for opened, 2 for created and 3 for overwritten.
// Disposition 6 is one above the highest that NtCreateFile knows and must be refused as a bad
// parameter.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileOpenTest,
    ::testing::Values(
        OpenCase{"open_missing", "save:\\new", kOpen, 0, vfs::kStatusObjectNameNotFound, 0},
        OpenCase{"open_existing", "save:\\old", kOpen, 0, kStatusSuccess, 1},
        OpenCase{"create_existing", "save:\\old", kCreate, 0, vfs::kStatusObjectNameCollision, 0},
        OpenCase{"open_if_missing", "save:\\new", kOpenIf, 0, kStatusSuccess, 2},
        OpenCase{"overwrite_if_existing", "save:\\old", kOverwriteIf, 0, kStatusSuccess, 3},
        OpenCase{"folder_as_file", "save:\\folder", kOpen, kNonDirectory,
                 vfs::kStatusFileIsADirectory, 0},
        OpenCase{"file_as_folder", "save:\\old", kOpen, kDirectory, vfs::kStatusNotADirectory, 0},
        OpenCase{"unknown_disposition", "save:\\old", 6, 0, kStatusInvalidParameter, 0},
        OpenCase{"unknown_device", "nowhere:\\old", kOpen, 0, vfs::kStatusObjectPathNotFound, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The attributes name only "INNER" and carry the folder's handle, so the kernel must join the two.
// The file is stored as "inner", which also shows that the lookup ignores case.
TEST_F(FileTest, NamesRelativeToAnOpenFolderAreJoinedToIt) {
  fs::create_directories(scratch_ / "dir");
  Put("dir/inner", "x");
  const uint32_t dir = OpenOrFail("save:\\dir", kGenericRead, kOpen, kDirectory | kSynchronous);
  const uint32_t attributes = Attributes("INNER");
  // The first word of the attributes is the root folder's handle.
  Poke<uint32_t>(attributes, dir);
  const uint32_t out = Alloc(4);
  const uint32_t io = Alloc(8);
  EXPECT_EQ(Call("NtOpenFile", {out, kGenericRead, attributes, io, kSynchronous}), kStatusSuccess);
  EXPECT_EQ(Call("NtClose", {Peek<uint32_t>(out)}), kStatusSuccess);
  // The same attributes are used again once the folder is closed: the root handle is looked up at
  // each open, so the stale one makes the open fail.
  Call("NtClose", {dir});
  EXPECT_EQ(Call("NtOpenFile", {out, kGenericRead, attributes, io, kSynchronous}),
            kStatusInvalidHandle);
}

// Information classes: the class, the size written and a 64-bit field
// with its offset and value for an 11-byte file read up to byte 4.
struct InfoCase {
  const char* name;
  uint32_t info_class;
  uint32_t size;
  uint32_t field_offset;
  uint64_t field;
};

class FileInfoTest : public FileTest, public ::testing::WithParamInterface<InfoCase> {};

// Reads 4 bytes first so that the position class has something other than 0 to report, then checks
// one field of the record and the size written.
TEST_P(FileInfoTest, WritesTheRecord) {
  const InfoCase& c = GetParam();
  Put("data", "hello world");
  const uint32_t file = OpenOrFail("save:\\data", kGenericRead, kOpen, kSynchronous);
  const uint32_t io = Alloc(8);
  const uint32_t buffer = Alloc(64);
  Call("NtReadFile", {file, 0, 0, 0, io, buffer, 4, 0});
  const uint32_t out = Alloc(64);
  ASSERT_EQ(Call("NtQueryInformationFile", {file, io, out, 64, c.info_class}), kStatusSuccess);
  EXPECT_EQ(Peek<uint32_t>(io + 4), c.size);
  EXPECT_EQ(Peek<uint64_t>(out + c.field_offset), c.field);
  // One byte less than the record needs must be refused, not filled in part.
  EXPECT_EQ(Call("NtQueryInformationFile", {file, io, out, c.size - 1, c.info_class}),
            kStatusInfoLengthMismatch);
}

// The allocation size is the 11 bytes rounded up to a whole 4096-byte cluster. The attributes are
// a 32-bit word at offset 32; read as a big-endian 64-bit value, that word lands in the upper
// half, hence the shift of 0x80.
INSTANTIATE_TEST_SUITE_P(
    Classes, FileInfoTest,
    ::testing::Values(InfoCase{"standard_end_of_file", 5, 24, 8, 11},
                      InfoCase{"standard_allocation", 5, 24, 0, 4096},
                      InfoCase{"basic_attributes", 4, 40, 32, uint64_t{0x80} << 32},
                      InfoCase{"position", 14, 8, 0, 4}, InfoCase{"end_of_file", 20, 8, 0, 11},
                      InfoCase{"network_open_end_of_file", 34, 56, 40, 11}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileTest, InformationChangesAndAttributeQueries) {
  Put("data", "hello world");
  const uint32_t file =
      OpenOrFail("save:\\data", kGenericRead | kGenericWrite, kOpen, kSynchronous);
  const uint32_t io = Alloc(8);
  const uint32_t value = Alloc(8);
  // No information class has the number 99, and that is reported apart from a buffer of the wrong
  // size.
  EXPECT_EQ(Call("NtQueryInformationFile", {file, io, value, 8, 99}), kStatusInvalidInfoClass);
  Poke<uint64_t>(value, 6);
  // Class 14 sets the current position. The read below gives no offset, so it starts at byte 6 and
  // returns "world".
  ASSERT_EQ(Call("NtSetInformationFile", {file, io, value, 8, 14}), kStatusSuccess);
  const uint32_t buffer = Alloc(16);
  Call("NtReadFile", {file, 0, 0, 0, io, buffer, 16, 0});
  EXPECT_EQ(Bytes(buffer, 5), "world");
  Poke<uint64_t>(value, 5);
  // Class 20 sets the end of the file and so cuts it to 5 bytes, which the query by name below
  // must report.
  ASSERT_EQ(Call("NtSetInformationFile", {file, io, value, 8, 20}), kStatusSuccess);
  Call("NtClose", {file});

  const uint32_t info = Alloc(56);
  // Asks by path, without an open handle, and in capitals to show that neither the device nor the
  // file name depends on case.
  ASSERT_EQ(Call("NtQueryFullAttributesFile", {Attributes("SAVE:\\DATA"), info}), kStatusSuccess);
  EXPECT_EQ(Peek<uint64_t>(info + 40), 5u);
  // The attributes word for a normal file.
  EXPECT_EQ(Peek<uint32_t>(info + 48), 0x80u);
  EXPECT_EQ(Call("NtQueryFullAttributesFile", {Attributes("save:\\missing"), info}),
            vfs::kStatusObjectNameNotFound);
}

// The record holds three 64-bit cluster counts (total, free to the caller, free in all) and two
// 32-bit sizes, 32 bytes together.
TEST_F(FileTest, VolumeSizesComeInClusters) {
  Put("data", "x");
  const uint32_t file = OpenOrFail("save:\\data", kGenericRead, kOpen, kSynchronous);
  const uint32_t io = Alloc(8);
  const uint32_t out = Alloc(32);
  ASSERT_EQ(Call("NtQueryVolumeInformationFile", {file, io, out, 32, 7}), kStatusSuccess);
  EXPECT_EQ(Peek<uint32_t>(io + 4), 32u);
  EXPECT_GT(Peek<uint64_t>(out), 0u);
  EXPECT_GE(Peek<uint64_t>(out), Peek<uint64_t>(out + 8));
  // No quota applies, so the caller's free space equals the volume's.
  EXPECT_EQ(Peek<uint64_t>(out + 8), Peek<uint64_t>(out + 16));
  // 8 sectors of 512 bytes make the 4096-byte cluster that allocation sizes are rounded to.
  EXPECT_EQ(Peek<uint32_t>(out + 24), 8u);    // sectors per cluster
  EXPECT_EQ(Peek<uint32_t>(out + 28), 512u);  // bytes per sector
  // Class 3 needs 24 bytes, so 23 is one too few.
  EXPECT_EQ(Call("NtQueryVolumeInformationFile", {file, io, out, 23, 3}),
            kStatusInfoLengthMismatch);
  EXPECT_EQ(Call("NtQueryVolumeInformationFile", {file, io, out, 32, 1}), kStatusInvalidInfoClass);
}

TEST_F(FileTest, CountedStringsNameFiles) {
  Put("data", "x");
  const uint32_t ansi = Alloc(8);
  const uint32_t text = String("save:\\data");
  Call("RtlInitAnsiString", {ansi, text});
  // "save:\\data" has 10 characters once the escape is resolved, and the capacity of 11 counts the
  // terminator. The record points at the caller's text and makes no copy, so that text must stay
  // in place while the string is used.
  EXPECT_EQ(Peek<uint16_t>(ansi), 10u);
  EXPECT_EQ(Peek<uint16_t>(ansi + 2), 11u);
  EXPECT_EQ(Peek<uint32_t>(ansi + 4), text);
  const uint32_t attributes = Alloc(12);
  Poke<uint32_t>(attributes + 4, ansi);
  const uint32_t out = Alloc(4);
  const uint32_t io = Alloc(8);
  // The record that the call built must work as a file name just like the one Attributes writes by
  // hand.
  EXPECT_EQ(Call("NtOpenFile", {out, kGenericRead, attributes, io, kSynchronous}), kStatusSuccess);
  Call("NtClose", {Peek<uint32_t>(out)});
}

// An overlapped read: pending (status block and result kStatusPending, the
// system library's 997) until the reader thread has run it, then the
// count, the event and the file's own signal.
TEST_F(FileTest, OverlappedReadGoesFromPendingToDone) {
  Put("data", "0123456789");
  const uint32_t file = OpenOrFail("save:\\data", kGenericRead, kOpen, kNonDirectory);
  // Starts out signalled, so the time-out of the poll further down shows that starting the read
  // cleared it.
  const uint32_t event = NewEvent(true, true);
  object_ref<XFile> x = kernel().object_table().LookupObject<XFile>(file);
  ASSERT_TRUE(x);
  EXPECT_FALSE(x->synchronous());

  // Holds the reader thread until the test has seen the pending state.
  std::promise<void> release;
  // A shared future can be copied into the callback, which a plain future can't.
  std::shared_future<void> released = release.get_future().share();
  // The completion of this empty read blocks the reader thread, so the guest's read queued behind
  // it can't run yet. Without it the read could finish before the checks of the pending state, and
  // they would fail at random.
  kernel().async_reader().Read(x->file(), {}, 0, [released](vfs::IoRequest&) { released.wait(); });

  const uint32_t io = Alloc(8);
  const uint32_t buffer = Alloc(16);
  EXPECT_EQ(Call("NtReadFile", {file, event, 0, 0, io, buffer, 4, Offset(3)}), kStatusPending);
  EXPECT_EQ(Peek<uint32_t>(io), kStatusPending);
  EXPECT_EQ(Call("RtlNtStatusToDosError", {Peek<uint32_t>(io)}), kErrorIoPending);
  EXPECT_EQ(WaitFor(event, &kPoll), kStatusTimeout);
  // The file is a waitable object too, and it must not be signalled while its read is pending.
  EXPECT_EQ(WaitFor(file, &kPoll), kStatusTimeout);

  // From here on the reader thread can go on to the guest's read, and the waits below block until
  // it is done.
  release.set_value();
  EXPECT_EQ(WaitFor(event), kStatusSuccess);
  EXPECT_EQ(Peek<uint32_t>(io), kStatusSuccess);
  EXPECT_EQ(Peek<uint32_t>(io + 4), 4u);
  // 4 bytes from offset 3 of the ten digits.
  EXPECT_EQ(Bytes(buffer, 4), "3456");
  EXPECT_EQ(WaitFor(file), kStatusSuccess);

  // A read past the end completes with the end-of-file status.
  EXPECT_EQ(Call("NtReadFile", {file, event, 0, 0, io, buffer, 4, Offset(10)}), kStatusPending);
  // The wait only says that the read has ended; its failure is found in the status block.
  EXPECT_EQ(WaitFor(event), kStatusSuccess);
  EXPECT_EQ(Peek<uint32_t>(io), vfs::kStatusEndOfFile);
  Call("NtClose", {file});
}

// A thread that waits on the file itself, woken by the completion, reads
// the final status and count, never the pending ones.
TEST_F(FileTest, WaitOnTheFileSeesTheFinishedStatusBlock) {
  Put("data", "0123456789");
  const uint32_t file = OpenOrFail("save:\\data", kGenericRead, kOpen, kNonDirectory);
  const uint32_t io = Alloc(8);
  const uint32_t buffer = Alloc(16);
  // Many rounds give a signal that comes before the status block is written many chances to show.
  // The file's signal from the round before must be cleared by each new read, or the wait would
  // return too early.
  for (int round = 0; round < 200; ++round) {
    const uint32_t status = Call("NtReadFile", {file, 0, 0, 0, io, buffer, 4, Offset(2)});
    // Either status will do here; what matters is the block as it stands after the wait.
    ASSERT_TRUE(status == kStatusPending || status == kStatusSuccess) << round;
    ASSERT_EQ(WaitFor(file), kStatusSuccess) << round;
    ASSERT_EQ(Peek<uint32_t>(io), kStatusSuccess) << round;
    ASSERT_EQ(Peek<uint32_t>(io + 4), 4u) << round;
  }
  Call("NtClose", {file});
}

// The module loader's form: a read with an event and a completion routine
// on a guest thread, which waits alertably until the event itself is
// reported; the routine runs on that thread.
TEST_F(FileTest, OverlappedReadCallsItsRoutineOnTheReader) {
  Put("data", std::string(1000, 'x'));
  const uint32_t file = OpenOrFail("save:\\data", kGenericRead, kOpen, 0);
  const uint32_t event = NewEvent(true);
  const uint32_t io = Alloc(8);
  const uint32_t buffer = Alloc(1000);
  // Atomics, because the routines write these on a guest thread while the test's own thread reads
  // them.
  std::atomic<uint32_t> routine_context{0}, routine_io{0};
  std::atomic<runtime::ThreadState*> routine_thread{nullptr};
  // The completion routine gets the caller's context value in r3 and the status block's address in
  // r4.
  const uint32_t routine = NewRoutine([&](PPCContext& c, uint8_t*) {
    routine_context = static_cast<uint32_t>(c.r3);
    routine_io = static_cast<uint32_t>(c.r4);
    routine_thread = runtime::ThreadState::Get();
  });
  std::atomic<runtime::ThreadState*> reader_thread{nullptr};
  std::atomic<uint32_t> wait_status{0};
  const uint32_t reader = NewRoutine([&](PPCContext& c, uint8_t*) {
    reader_thread = runtime::ThreadState::Get();
    // Both the event and the routine are given, with 0x1234 as the context that must come back
    // unchanged.
    const uint32_t status =
        CallOn(c, "NtReadFile", {file, event, routine, 0x1234, io, buffer, 1000, 0});
    EXPECT_TRUE(status == kStatusPending || status == kStatusSuccess);
    uint32_t waited = 0;
    // An alertable wait also ends when it has run a queued routine, and then returns
    // kStatusUserApc before the event is set. Only another result tells about the event itself, so
    // the wait is repeated.
    do {
      waited = CallOn(c, "NtWaitForSingleObjectEx", {event, 1, 1, 0});
    } while (waited == kStatusUserApc);
    wait_status = waited;
    // The routine may come after the event; one more alertable pause runs it.
    const uint32_t no_time = Timeout(-10'000);
    while (!routine_thread) CallOn(c, "KeDelayExecutionThread", {1, 1, no_time});
  });
  // The routine's results are compared only after the reading thread has ended, so nothing is
  // still changing them.
  EXPECT_EQ(WaitFor(NewThread(reader, 0, false)), kStatusSuccess);
  EXPECT_EQ(wait_status, kStatusSuccess);
  EXPECT_EQ(Peek<uint32_t>(io + 4), 1000u);
  EXPECT_EQ(routine_context, 0x1234u);
  EXPECT_EQ(routine_io, io);
  // The routine must run on the thread that asked for the read, not on the host's reader thread.
  EXPECT_EQ(routine_thread.load(), reader_thread.load());
  Call("NtClose", {file});
}

TEST_F(FileTest, ScatterReadFillsPagesInOrder) {
  std::string content(6000, '\0');
  // The letters repeat every 26 bytes and 4096 isn't a multiple of 26, so the first page starts
  // with "a" and the second with "o"; pages filled in the wrong order would be noticed.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  Put("data", content);
  const uint32_t file = OpenOrFail("save:\\data", kGenericRead, kOpen, kSynchronous);
  const uint32_t pages[] = {Alloc(4096), Alloc(4096)};
  // The segment list is an array of page addresses, one 32-bit word for each page.
  const uint32_t segments = Alloc(8);
  Poke<uint32_t>(segments, pages[0]);
  Poke<uint32_t>(segments + 4, pages[1]);
  const uint32_t io = Alloc(8);
  const uint32_t event = NewEvent(true);
  ASSERT_EQ(Call("NtReadFileScatter", {file, event, 0, 0, io, segments, 6000, Offset(0)}),
            kStatusSuccess);
  EXPECT_EQ(Peek<uint32_t>(io + 4), 6000u);
  EXPECT_EQ(Bytes(pages[0], 4096), content.substr(0, 4096));
  // 6000 bytes fill the first page and leave 1904 for the second.
  EXPECT_EQ(Bytes(pages[1], 1904), content.substr(4096));
  // The event is signalled although the read finished within the call.
  EXPECT_EQ(WaitFor(event, &kPoll), kStatusSuccess);
}

TEST_F(FileTest, DirectoryListingFillsEntriesAsTheyFit) {
  fs::create_directories(scratch_ / "dir");
  // One name doesn't match the pattern used below and must not turn up in any result. The others
  // are expected in the order b.txt, c.txt, dd.txt.
  for (const char* name : {"b.txt", "a.bin", "c.txt", "dd.txt"})
    Put(std::string("dir/") + name, "12345");
  const uint32_t dir = OpenOrFail("save:\\dir", kGenericRead, kOpen, kDirectory | kSynchronous);
  const uint32_t io = Alloc(8);
  const uint32_t out = Alloc(512);
  const uint32_t pattern = Attributes("*.txt");  // its name is an ANSI string
  // The listing takes the address of the counted string itself, so it is picked out of the
  // attributes record.
  const uint32_t pattern_string = Peek<uint32_t>(pattern + 4);

  // Room for two entries of a five-letter name (69 bytes, then 72 + 69).
  ASSERT_EQ(Call("NtQueryDirectoryFile", {dir, 0, 0, 0, io, out, 141, pattern_string, 1}),
            kStatusSuccess);
  // An entry is 64 fixed bytes and the name, 69 here. Entries start on multiples of 8, so the
  // second one begins at 72 and ends at 141, and the buffer is exactly full.
  EXPECT_EQ(Peek<uint32_t>(io + 4), 141u);
  EXPECT_EQ(Peek<uint32_t>(out), 72u);      // next entry
  EXPECT_EQ(Peek<uint32_t>(out + 60), 5u);  // name length
  EXPECT_EQ(Bytes(out + 64, 5), "b.txt");
  EXPECT_EQ(Peek<uint64_t>(out + 40), 5u);  // end of file
  // A distance of 0 to the next entry marks the end of the list.
  EXPECT_EQ(Peek<uint32_t>(out + 72), 0u);  // the last entry
  EXPECT_EQ(Bytes(out + 72 + 64, 5), "c.txt");

  // The next entry doesn't fit in a buffer this small, and stays.
  EXPECT_EQ(Call("NtQueryDirectoryFile", {dir, 0, 0, 0, io, out, 60, 0, 0}),
            vfs::kStatusBufferOverflow);
  // No pattern is given this time: the open folder keeps both its pattern and its place. Getting
  // "dd.txt" shows that the call with the small buffer did not use the entry up.
  ASSERT_EQ(Call("NtQueryDirectoryFile", {dir, 0, 0, 0, io, out, 512, 0, 0}), kStatusSuccess);
  EXPECT_EQ(Bytes(out + 64, 6), "dd.txt");
  // All matching names have been returned, so the listing ends with a status of its own rather
  // than an empty success.
  EXPECT_EQ(Call("NtQueryDirectoryFile", {dir, 0, 0, 0, io, out, 512, 0, 0}),
            vfs::kStatusNoMoreFiles);
  Call("NtClose", {dir});
}

// Besides the named pairs, 0xC0070020 carries a system error in its low 16 bits and gives back
// 0x20, while 0xC0001234 has no translation and gives the general "not found" error.
TEST(DosErrorTest, StatusesGiveTheirSystemErrors) {
  const struct {
    uint32_t status;
    uint32_t error;
  } cases[] = {
      {kStatusSuccess, 0},
      {kStatusPending, 997},
      {vfs::kStatusObjectNameNotFound, 2},
      {vfs::kStatusObjectPathNotFound, 3},
      {vfs::kStatusAccessDenied, 5},
      {kStatusInvalidHandle, 6},
      {vfs::kStatusEndOfFile, 38},
      {vfs::kStatusObjectNameCollision, 183},
      {vfs::kStatusNotADirectory, 267},
      {0xC0070020, 0x20},
      {0xC0001234, kErrorMrMidNotFound},
  };
  // A failure prints the status in hexadecimal, the form the table uses.
  for (const auto& c : cases)
    EXPECT_EQ(NtStatusToDosError(c.status), c.error) << std::hex << c.status;
}

}  // namespace
}  // namespace xrt::kernel::testing
