/*
 * Tests the Win32 file exports against real files in a temporary host directory that the guest
 * sees as the device "save:". Tests set up files from the host side with Put or through guest
 * calls, then check results, the last error, guest buffers and, where needed, the host file
 * itself. Tables cover the creation dispositions, reads with an OVERLAPPED record and the states
 * such a record can be in. The last error has to be read right after the call it belongs to, since
 * a later call may replace it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "xrt/kernel/status.h"
#include "xrt/kernel/tests/kernel_fixture.h"

namespace xrt::kernel::testing {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kCreateNew = 1, kCreateAlways = 2, kOpenExisting = 3, kOpenAlways = 4,
                   kTruncateExisting = 5;
constexpr uint32_t kFlagOverlapped = 0x40000000;
constexpr uint32_t kInvalidHandle = 0xFFFFFFFF;

constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorInvalidHandle = 6;
constexpr uint32_t kErrorNoMoreFiles = 18;
constexpr uint32_t kErrorAlreadyExists = 183;
constexpr uint32_t kErrorIoPending = 997;

class Win32FileTest : public KernelTest {
 protected:
  Win32FileTest() {
    // The clock value keeps runs apart and the counter keeps tests within one process apart, so no
    // two fixtures share a directory.
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    scratch_ = fs::temp_directory_path() /
               ("xrt_win32_" + std::to_string(stamp) + "_" + std::to_string(counter++));
    fs::create_directories(scratch_);
    EXPECT_EQ(kernel().file_system().RegisterDevice("save:", scratch_, false), kStatusSuccess);
  }
  ~Win32FileTest() override {
    std::error_code ec;
    // The overload with an error code doesn't throw for a failed removal; an exception leaving a
    // destructor would end the process.
    fs::remove_all(scratch_, ec);
  }

  // Writes on the host side, past the kernel, and in binary mode so that sizes match the content
  // exactly.
  void Put(const std::string& name, const std::string& content) {
    std::ofstream(scratch_ / name, std::ios::binary) << content;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(scratch_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Copies a given number of bytes out of guest memory, so content without a terminator can be
  // compared.
  std::string Bytes(uint32_t address, uint32_t length) {
    return std::string(reinterpret_cast<const char*>(memory().TranslateVirtual(address)), length);
  }
  // The default flags lack kFlagOverlapped, so a file is opened for plain synchronous use unless a
  // test asks otherwise.
  uint32_t Open(const std::string& path, uint32_t access, uint32_t disposition,
                uint32_t flags = 0x80) {
    return Call("CreateFile", {String(path), access, 1, 0, disposition, flags, 0});
  }
  uint32_t LastError() { return Call("GetLastError"); }

  fs::path scratch_;
};

// CreateFile on an existing file ("old", holding "content") and a missing
// one ("new").
struct CreateCase {
  const char* name;
  const char* path;
  uint32_t disposition;
  bool opens;
  // Can be set even when the call succeeds: opening or replacing an existing file reports
  // kErrorAlreadyExists along with a valid handle.
  uint32_t last_error;  // after the call
  // Null where no file exists afterwards, which skips the check.
  const char* content;  // of the file afterwards
};

class Win32CreateTest : public Win32FileTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(Win32CreateTest, OpensOrFailsWithTheLastError) {
  const CreateCase& c = GetParam();
  Put("old", "content");
  const uint32_t handle = Open(c.path, kGenericRead | kGenericWrite, c.disposition);
  // Taken before CloseHandle or another call can change it.
  const uint32_t error = LastError();
  EXPECT_EQ(handle != kInvalidHandle, c.opens);
  // After a success with 0 expected, the last error is left unchecked.
  if (!c.opens || c.last_error) {
    EXPECT_EQ(error, c.last_error);
  }
  if (c.opens) {
    EXPECT_EQ(Call("CloseHandle", {handle}), 1u);
  }
  if (c.content) {
    // Drops the six characters of "save:\" to get the host file's name.
    EXPECT_EQ(Read(std::string(c.path).substr(6)), c.content);
  }
}

// For the existing file the dispositions differ in what is left: kCreateAlways and
// kTruncateExisting empty it, kOpenExisting and kOpenAlways keep its content, and the refused
// calls leave it untouched. The value 6 is one past kTruncateExisting, so it names no disposition.
INSTANTIATE_TEST_SUITE_P(
    Dispositions, Win32CreateTest,
    ::testing::Values(CreateCase{"create_new_missing", "save:\\new", kCreateNew, true, 0, ""},
                      CreateCase{"create_new_existing", "save:\\old", kCreateNew, false,
                                 kErrorAlreadyExists, "content"},
                      CreateCase{"create_always_existing", "save:\\old", kCreateAlways, true,
                                 kErrorAlreadyExists, ""},
                      CreateCase{"create_always_missing", "save:\\new", kCreateAlways, true, 0, ""},
                      CreateCase{"open_existing", "save:\\old", kOpenExisting, true, 0, "content"},
                      CreateCase{"open_missing", "save:\\new", kOpenExisting, false,
                                 kErrorFileNotFound, nullptr},
                      CreateCase{"open_always_existing", "save:\\old", kOpenAlways, true,
                                 kErrorAlreadyExists, "content"},
                      CreateCase{"truncate_existing", "save:\\old", kTruncateExisting, true, 0, ""},
                      CreateCase{"truncate_missing", "save:\\new", kTruncateExisting, false,
                                 kErrorFileNotFound, nullptr},
                      CreateCase{"bad_disposition", "save:\\old", 6, false, 87, "content"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Win32FileTest, WriteSizeSeekReadDelete) {
  const uint32_t file = Open("save:\\data", kGenericRead | kGenericWrite, kCreateAlways);
  ASSERT_NE(file, kInvalidHandle);
  const uint32_t count = Alloc(4);
  ASSERT_EQ(Call("WriteFile", {file, String("hello world"), 11, count, 0}), 1u);
  EXPECT_EQ(Peek<uint32_t>(count), 11u);
  const uint32_t high = Alloc(4);
  // Filled beforehand so that the 0 read back must have been written by the call.
  Poke<uint32_t>(high, 0xFFFF);
  EXPECT_EQ(Call("GetFileSize", {file, high}), 11u);
  EXPECT_EQ(Peek<uint32_t>(high), 0u);

  // The last argument picks the origin: 2 is the end, 1 the current position, 0 the start. From
  // the end, 11 - 5 = 6, where "world" begins.
  EXPECT_EQ(Call("SetFilePointer", {file, static_cast<uint32_t>(-5), 0, 2}), 6u);
  const uint32_t buffer = Alloc(16);
  ASSERT_EQ(Call("ReadFile", {file, buffer, 16, count, 0}), 1u);
  // Sixteen bytes were asked for but five remain, and a short read still counts as a success.
  EXPECT_EQ(Peek<uint32_t>(count), 5u);
  EXPECT_EQ(Bytes(buffer, 5), "world");
  // At the end a read succeeds with nothing.
  ASSERT_EQ(Call("ReadFile", {file, buffer, 16, count, 0}), 1u);
  EXPECT_EQ(Peek<uint32_t>(count), 0u);
  EXPECT_EQ(Call("SetFilePointer", {file, static_cast<uint32_t>(-1), 0, 0}), 0xFFFFFFFFu);
  EXPECT_EQ(LastError(), 131u);
  // The refused seek left the position at 11, so two further gives 13. A position past the end is
  // allowed.
  EXPECT_EQ(Call("SetFilePointer", {file, 2, 0, 1}), 13u);
  EXPECT_EQ(Call("CloseHandle", {file}), 1u);

  EXPECT_EQ(Call("DeleteFile", {String("save:\\data")}), 1u);
  EXPECT_FALSE(fs::exists(scratch_ / "data"));
  // The file is already gone, so the second attempt reports it as missing.
  EXPECT_EQ(Call("DeleteFile", {String("save:\\data")}), 0u);
  EXPECT_EQ(LastError(), kErrorFileNotFound);
}

// ReadFile with an OVERLAPPED (status +0, count +4, offset +8/+12, event
// +16) on a file opened with and without FILE_FLAG_OVERLAPPED, and on a bad
// handle.
struct OverlappedCase {
  const char* name;
  uint32_t flags;
  bool valid_handle;
  uint32_t result;      // of ReadFile
  uint32_t last_error;  // when it is FALSE
};

class Win32OverlappedTest : public Win32FileTest,
                            public ::testing::WithParamInterface<OverlappedCase> {};

TEST_P(Win32OverlappedTest, ReadCompletesIntoTheRecord) {
  const OverlappedCase& c = GetParam();
  Put("data", "0123456789");
  const uint32_t opened = Open("save:\\data", kGenericRead, kOpenExisting, c.flags);
  ASSERT_NE(opened, kInvalidHandle);
  // Moves the handle away from the opened one to get a value the kernel should refuse.
  const uint32_t file = c.valid_handle ? opened : opened + 0x400;
  const uint32_t event = Call("CreateEvent", {0, 1, 0, 0});
  const uint32_t overlapped = Alloc(20);
  // Reading 4 bytes from offset 3 of "0123456789" gives "3456". The offset comes from the record
  // whether or not the file was opened with kFlagOverlapped.
  Poke<uint32_t>(overlapped + 8, 3);  // offset 3
  Poke<uint32_t>(overlapped + 16, event);
  const uint32_t buffer = Alloc(16);
  const uint32_t count = Alloc(4);
  const uint32_t result = Call("ReadFile", {file, buffer, 4, count, overlapped});
  EXPECT_EQ(result, c.result);
  // For an overlapped file FALSE is the normal answer, with kErrorIoPending to tell a started read
  // from a failed one.
  if (!result) {
    EXPECT_EQ(LastError(), c.last_error);
  }
  // With a refused handle no read was started, so the record has nothing to report.
  if (c.valid_handle) {
    // Waits for the read when it is still running.
    EXPECT_EQ(Call("GetOverlappedResult", {file, overlapped, count, 1}), 1u);
    EXPECT_EQ(Peek<uint32_t>(count), 4u);
    EXPECT_EQ(Peek<uint32_t>(overlapped), kStatusSuccess);
    EXPECT_EQ(Bytes(buffer, 4), "3456");
  }
  // Closes the handle that was really opened, which in the error case is not the one used for the
  // read.
  Call("CloseHandle", {opened});
  Call("CloseHandle", {event});
}

INSTANTIATE_TEST_SUITE_P(Cases, Win32OverlappedTest,
                         ::testing::Values(OverlappedCase{"at_once", 0x80, true, 1, 0},
                                           OverlappedCase{"pending_then_complete", kFlagOverlapped,
                                                          true, 0, kErrorIoPending},
                                           OverlappedCase{"error", kFlagOverlapped, false, 0,
                                                          kErrorInvalidHandle}),
                         [](const auto& info) { return std::string(info.param.name); });

// GetOverlappedResult on a record in each state, without waiting.
struct ResultCase {
  const char* name;
  uint32_t status;  // the record's status word
  bool with_record;
  uint32_t result;
  uint32_t transferred;  // reported when the result is TRUE
  uint32_t last_error;   // when it is FALSE
};

class Win32OverlappedResultTest : public Win32FileTest,
                                  public ::testing::WithParamInterface<ResultCase> {};

TEST_P(Win32OverlappedResultTest, ReportsTheRecord) {
  const ResultCase& c = GetParam();
  const uint32_t overlapped = c.with_record ? Alloc(20) : 0;
  if (overlapped) {
    Poke<uint32_t>(overlapped, c.status);
    // The count word is set in every state, but the call may report it only for a read that has
    // ended.
    Poke<uint32_t>(overlapped + 4, 7);
  }
  const uint32_t count = Alloc(4);
  // A value no case expects, so the check fails if the call leaves the count unwritten.
  Poke<uint32_t>(count, 0xAAAA);
  // No file is opened and each case passes the same handle; the answer comes from the record, and
  // the last argument 0 asks not to wait.
  EXPECT_EQ(Call("GetOverlappedResult", {0x1000, overlapped, count, 0}), c.result);
  if (c.result) {
    EXPECT_EQ(Peek<uint32_t>(count), c.transferred);
  } else {
    EXPECT_EQ(LastError(), c.last_error);
  }
}

// A failed status comes back as a Win32 error, here 38 for end of file, while a read still running
// has its own code, 996.
INSTANTIATE_TEST_SUITE_P(
    States, Win32OverlappedResultTest,
    ::testing::Values(ResultCase{"ended", kStatusSuccess, true, 1, 7, 0},
                      ResultCase{"still_running", kStatusPending, true, 0, 0, 996},
                      ResultCase{"failed", 0xC0000011 /* end of file */, true, 0, 0, 38},
                      ResultCase{"no_record", 0, false, 0, 0, 87}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Win32FileTest, ReadWithoutRecordOnAnOverlappedFileWaits) {
  Put("data", "0123456789");
  const uint32_t file = Open("save:\\data", kGenericRead, kOpenExisting, kFlagOverlapped);
  const uint32_t buffer = Alloc(16);
  const uint32_t count = Alloc(4);
  // With no record to complete into, the call has to finish the read before it returns, so it
  // gives TRUE and a count of 10 rather than kErrorIoPending.
  ASSERT_EQ(Call("ReadFile", {file, buffer, 16, count, 0}), 1u);
  EXPECT_EQ(Peek<uint32_t>(count), 10u);
  Call("CloseHandle", {file});
}

TEST_F(Win32FileTest, FindListsMatchingNamesInOrder) {
  fs::create_directories(scratch_ / "dir");
  // Created in reverse, so that getting a.bin first doesn't just follow the order of creation. The
  // .txt file must be passed over.
  Put("dir/b.bin", "12345");
  Put("dir/a.bin", "1");
  Put("dir/c.txt", "");
  // Holds one WIN32_FIND_DATA record: the low word of the file size is at +32 and the name starts
  // at +44.
  const uint32_t data = Alloc(320);
  const uint32_t find = Call("FindFirstFile", {String("save:\\dir\\*.bin"), data});
  ASSERT_NE(find, kInvalidHandle);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(memory().TranslateVirtual(data + 44))),
            "a.bin");
  EXPECT_EQ(Peek<uint32_t>(data + 32), 1u);
  ASSERT_EQ(Call("FindNextFile", {find, data}), 1u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(memory().TranslateVirtual(data + 44))),
            "b.bin");
  EXPECT_EQ(Peek<uint32_t>(data + 32), 5u);
  // Both .bin files have been returned, so the search ends with its own error instead of a missing
  // file.
  EXPECT_EQ(Call("FindNextFile", {find, data}), 0u);
  EXPECT_EQ(LastError(), kErrorNoMoreFiles);
  EXPECT_EQ(Call("FindClose", {find}), 1u);

  EXPECT_EQ(Call("FindFirstFile", {String("save:\\dir\\*.png"), data}), kInvalidHandle);
  EXPECT_EQ(LastError(), kErrorFileNotFound);
  EXPECT_EQ(Call("FindFirstFile", {String("save:\\missing\\*"), data}), kInvalidHandle);
  // A missing directory gives another error than a directory in which nothing matches.
  EXPECT_EQ(LastError(), 3u);
}

}  // namespace
}  // namespace xrt::kernel::testing
