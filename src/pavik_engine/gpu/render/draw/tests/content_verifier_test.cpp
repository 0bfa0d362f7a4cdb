/*
 * Checks the verifier that rehashes cached source bytes on a worker thread and hands back the jobs
 * whose hash no longer matches. Jobs go into a pending list, HandOver passes them on, and Collect
 * reports the changed ones. The tests also cover a worker that can't start, shutdown with jobs
 * queued, and the text setting that picks a shader to dump.
 */
#include <gtest/gtest.h>

#include <xxhash.h>

#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "src/pavik_engine/gpu/render/draw/content_verifier.h"
#include "src/pavik_engine/gpu/render/draw/stream_dump.h"
#include "xrt/base/cvar.h"

namespace pavik::gpu {
namespace {

StreamCheckJob JobFor(const std::vector<uint8_t>& bytes, uint32_t stride) {
  // The job stores the vector's address, not its bytes, so the vector must stay alive and
  // unresized. Its size must be a multiple of the stride: 96 bytes at stride 32 give a count of 3.
  return {uint64_t(uintptr_t(bytes.data())), 1, 0, stride, uint32_t(bytes.size() / stride), 0,
          XXH3_64bits(bytes.data(), bytes.size())};
}

TEST(ContentVerifierTest, HandsBackOnlyTheCopiesWhoseBytesChanged) {
  std::vector<uint8_t> unchanged(64, 1);
  std::vector<uint8_t> changed(96, 2);
  ContentVerifier<StreamCheckJob> verifier;
  verifier.pending.push_back(JobFor(unchanged, 16));
  verifier.pending.push_back(JobFor(changed, 32));
  // Changes the last byte, so a check that hashed less than the full length would miss it. It
  // happens before HandOver, while no worker can be reading.
  changed[95] = 3;
  verifier.HandOver();
  EXPECT_TRUE(verifier.pending.empty());
  std::vector<StreamCheckJob> found;
  while (found.empty()) {
    verifier.Collect([&found](const StreamCheckJob& job) { found.push_back(job); });
    std::this_thread::yield();
  }
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].stride, 32u);
}

TEST(ContentVerifierTest, WithoutAWorkerThreadTheCallerChecksTheCopies) {
  std::vector<uint8_t> unchanged(64, 1);
  std::vector<uint8_t> changed(96, 2);
  int starts = 0;
  ContentVerifier<StreamCheckJob> verifier([&starts](std::function<void()>) -> std::thread {
    ++starts;
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  for (int frame = 0; frame < 2; ++frame) {
    verifier.pending.push_back(JobFor(unchanged, 16));
    verifier.pending.push_back(JobFor(changed, 32));
    // Writes 3, then 4. The second job's hash is taken while the byte is 3, so each round has a
    // real change to find.
    changed[95] = uint8_t(3 + frame);
    verifier.HandOver();
    EXPECT_TRUE(verifier.pending.empty());
    std::vector<StreamCheckJob> found;
    verifier.Collect([&found](const StreamCheckJob& job) { found.push_back(job); });
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].stride, 32u);
  }
  EXPECT_FALSE(verifier.thread.joinable());
  EXPECT_EQ(starts, 1);  // a failed start isn't tried again every frame
}

TEST(ContentVerifierTest, IndexJobsHashTwoOrFourBytesAnIndex) {
  IndexCheckJob narrow{0, 10, 0, 0, 0, 0};
  IndexCheckJob wide{0, 10, 0, 0, 1, 0};
  EXPECT_EQ(narrow.Length(), 20u);
  EXPECT_EQ(wide.Length(), 40u);
}

TEST(ContentVerifierTest, AVerifierThatNeverRanStopsWithoutAThread) {
  auto verifier = std::make_unique<ContentVerifier<IndexCheckJob>>();
  verifier->pending.push_back({});
  EXPECT_FALSE(verifier->thread.joinable());
  verifier.reset();
}

TEST(ContentVerifierTest, StopsWhileWaitingAndDropsQueuedJobs) {
  std::vector<uint8_t> bytes(16, 0);
  auto verifier = std::make_unique<ContentVerifier<StreamCheckJob>>();
  verifier->pending.push_back(JobFor(bytes, 16));
  verifier->HandOver();
  // Jobs that arrive while the worker is told to stop are not hashed.
  {
    // The worker shares this queue, hence the lock. The block ends before the reset, because a
    // worker that needs the lock to finish could otherwise never be joined.
    std::lock_guard<std::mutex> lock(verifier->lock);
    for (int i = 0; i < 1000; i++) verifier->queue.push_back(JobFor(bytes, 16));
  }
  verifier.reset();  // returns once the worker has ended
}

TEST(StreamDumpTest, TheSettingKeepsItsTextAndReadsAsHex) {
  EXPECT_TRUE(StreamDumpText().empty());
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_diag_stream_dump_vs", "  0x1F2e"));
  EXPECT_EQ(*StreamDumpShaders(), "  0x1F2e");
  EXPECT_EQ(*xrt::cvar::Query("drune_pavik_diag_stream_dump_vs"), "  0x1F2e");
  const struct {
    const char* text;
    uint64_t hash;
  } cases[] = {{"", 0},           {"zz", 0},        {"0x", 0},     {"  0x1F2e", 0x1F2E},
               {"ABCDEFg12", 0xABCDEF}, {"\t42", 0x42}, {"0XffFFffFFffFFffFF", ~0ull}};
  for (const auto& c : cases) EXPECT_EQ(StreamDumpHash(c.text), c.hash) << c.text;
  // The setting is shared by the whole process, and this test expects it empty at its start.
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_diag_stream_dump_vs", ""));
}

}  // namespace
}  // namespace pavik::gpu
