// Overlapped reads: pending while queued or running, then the result.

#include "xrt/vfs/async_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "vfs_fixture.h"
#include "xrt/vfs/status.h"

namespace xrt::vfs::testing {
namespace {

using AsyncReaderTest = VfsTest;
// This bounds each wait so that a worker that gets stuck fails the assertion instead of hanging
// the whole run. A passing test does not wait anywhere near this long.
constexpr auto kDeadlock = std::chrono::seconds(30);

TEST_F(AsyncReaderTest, PendingUntilTheWorkerHasReadThenTheCount) {
  Put("game/data.bin", "0123456789");
  std::shared_ptr<File> file = OpenOrFail("game:\\data.bin", Disposition::kOpen, kRead);
  ASSERT_TRUE(file);
  AsyncReader reader;

  // The first read's completion holds the worker, so the second one stays
  // queued for as long as the test likes.
  std::promise<void> first_done, release, second_done;
  // The callback captures its own copy of the shared future, so it does not depend on this local
  // variable while the worker is blocked in it.
  std::shared_future<void> released = release.get_future().share();
  std::vector<uint8_t> first_buffer(4), second_buffer(4);
  std::shared_ptr<IoRequest> first = reader.Read(file, first_buffer, 0, [&, released](IoRequest&) {
    first_done.set_value();
    released.wait();
  });
  // The file is moved in, so the test keeps no reference of its own and the queued read has to
  // work with what the reader was handed. Offset 6 with 4 bytes ends exactly at the file's tenth
  // byte.
  std::shared_ptr<IoRequest> second =
      reader.Read(std::move(file), second_buffer, 6, [&](IoRequest& request) {
        EXPECT_FALSE(request.pending()) << "the result is visible before the callback";
        second_done.set_value();
      });
  ASSERT_EQ(first_done.get_future().wait_for(kDeadlock), std::future_status::ready);

  // The first callback is still blocked here, so these checks also show that a request's status
  // and count are set before its callback returns.
  EXPECT_EQ(first->status(), kStatusSuccess);
  EXPECT_EQ(first->bytes(), 4u);
  EXPECT_EQ(second->status(), kIoPending);
  // The literal pins the number guest code compares with, which a check against the constant alone
  // would not do.
  EXPECT_EQ(second->status(), 997u);
  EXPECT_TRUE(second->pending());
  EXPECT_EQ(second->bytes(), 0u);

  release.set_value();
  ASSERT_EQ(second_done.get_future().wait_for(kDeadlock), std::future_status::ready);
  EXPECT_EQ(second->status(), kStatusSuccess);
  EXPECT_EQ(second->bytes(), 4u);
  EXPECT_EQ(std::string(second_buffer.begin(), second_buffer.end()), "6789");
  EXPECT_EQ(std::string(first_buffer.begin(), first_buffer.end()), "0123");
}

TEST_F(AsyncReaderTest, FailuresCompleteWithTheirStatus) {
  Put("save/data.bin", "0123456789");
  struct Case {
    const char* what;
    Access access;
    uint64_t offset;
    uint32_t status;
  };
  // The file holds ten bytes at offsets 0 to 9, so offset 10 is the first one with nothing to
  // read.
  const Case cases[] = {
      {"past the end", kRead, 10, kStatusEndOfFile},
      {"without read access", Access{.write = true}, 0, kStatusAccessDenied},
  };
  AsyncReader reader;
  for (const Case& c : cases) {
    std::shared_ptr<File> file = OpenOrFail("save:\\data.bin", Disposition::kOpen, c.access);
    ASSERT_TRUE(file);
    std::vector<uint8_t> buffer(4);
    // The promise's state exists from here on, so a callback that runs before the future is
    // fetched below still has its result kept.
    std::promise<uint32_t> seen;
    std::shared_ptr<IoRequest> request =
        reader.Read(file, buffer, c.offset, [&](IoRequest& r) { seen.set_value(r.status()); });
    std::future<uint32_t> status = seen.get_future();
    ASSERT_EQ(status.wait_for(kDeadlock), std::future_status::ready) << c.what;
    EXPECT_EQ(status.get(), c.status) << c.what;
    EXPECT_EQ(request->status(), c.status) << c.what;
    EXPECT_EQ(request->bytes(), 0u) << c.what;
  }
}

// No callback or wait is used here. The reader's destructor at the end of the inner block is the
// only thing that makes the results ready for the checks.
TEST_F(AsyncReaderTest, StoppingServesWhatIsQueued) {
  Put("game/data.bin", "0123456789");
  std::vector<std::shared_ptr<IoRequest>> requests;
  // The buffers and requests live outside the inner block because the worker may still be filling
  // them while the reader is being destroyed.
  std::vector<std::vector<uint8_t>> buffers(8, std::vector<uint8_t>(1));
  {
    AsyncReader reader;
    std::shared_ptr<File> file = OpenOrFail("game:\\data.bin", Disposition::kOpen, kRead);
    ASSERT_TRUE(file);
    for (size_t i = 0; i < buffers.size(); ++i) {
      // Request i reads the one byte at offset i, so buffer 3 must end up holding '3'. A mixed-up
      // buffer or offset would show.
      requests.push_back(reader.Read(file, buffers[i], i));
    }
  }
  for (size_t i = 0; i < buffers.size(); ++i) {
    EXPECT_EQ(requests[i]->status(), kStatusSuccess) << i;
    EXPECT_EQ(buffers[i][0], static_cast<uint8_t>('0' + i)) << i;
  }
}

}  // namespace
}  // namespace xrt::vfs::testing
