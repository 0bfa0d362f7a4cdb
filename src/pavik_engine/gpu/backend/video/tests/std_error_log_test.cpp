/*
 * Checks that standard error is recognized when present, and that a process without it can send
 * its error lines to a log file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "src/pavik_engine/gpu/backend/video/std_error_log.h"

namespace pavik::gpu {
namespace {

TEST(StdErrorLogTest, AProcessWithStandardErrorKeepsIt) { EXPECT_TRUE(StdErrorAttached()); }

#if !defined(_WIN32)
// A process without standard error (a program without a console) gets its
// error lines in <folder>/rhi_stderr.log.
TEST(StdErrorLogTest, WithoutStandardErrorTheLinesGoToTheLogFile) {
  // The process id keeps test runs at the same time apart.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orvane_video_logs_" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  // The statement runs in a child process, so the test's own standard error stays open. Exit code
  // 1 means the redirect failed, 2 that standard error still counts as missing after it.
  // std::_Exit flushes no stdio buffers, so the line must have reached the file already.
  EXPECT_EXIT(
      {
        close(STDERR_FILENO);
        if (StdErrorAttached() || !RedirectStdErrorTo(folder)) std::_Exit(1);
        std::fputs("native failure\n", stderr);
        std::_Exit(StdErrorAttached() ? 0 : 2);
      },
      testing::ExitedWithCode(0), "");
  std::ifstream log(folder / "rhi_stderr.log");
  const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text, "native failure\n");
  std::filesystem::remove_all(folder);
}
#endif

}  // namespace
}  // namespace pavik::gpu
