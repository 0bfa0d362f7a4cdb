/*
 * Checks how the program starts itself again without its setup switches: which arguments are
 * carried over, and in which folder the new process runs. The second test starts the program at
 * ORVANE_FAKE_PROGRAM and polls a record file, named through the environment, for the working
 * folder. The current folder belongs to the whole process, so it is changed only around the two
 * starts.
 */
#include "src/main/relaunch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#ifdef _WIN32
#include <process.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace orvane::launcher {
namespace {

namespace fs = std::filesystem;

TEST(RelaunchTest, SetupSwitchesAreLeftOut) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<std::string> kept;
  };
  // Only a bare --orvane_setup_source takes the next argument with it, and only when that is not
  // itself a switch. So with "D:\q.iso" and "--a=1" after it, two arguments go and "--a=1" stays.
  const Case cases[] = {
      {"only the program", {}, {}},
      {"the source and its value", {"--orvane_setup_source", "D:\\q.iso", "--a=1"}, {"--a=1"}},
      {"a joined source keeps the next argument",
       {"--orvane_setup_source=D:\\q.iso", "word"},
       {"word"}},
      {"a switch after the source is not its value",
       {"--orvane_setup_source", "--log_level=debug"},
       {"--log_level=debug"}},
      {"the source last", {"--b", "--orvane_setup_source"}, {"--b"}},
      {"setup takes no value", {"--orvane_setup", "word"}, {"word"}},
      {"every setup prefix",
       {"--orvane_setup=true", "--orvane_setup_settings=1", "--orvane_setup_fresh_process",
        "--orvane_renderer=pavik"},
       {"--orvane_renderer=pavik"}},
      {"letter case counts", {"--ORVANE_SETUP", "--Orvane_setup_source"},
       {"--ORVANE_SETUP", "--Orvane_setup_source"}},
      {"a short value is a value", {"--orvane_setup_source", "x", "--c"}, {"--c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutSetupFlags(c.arguments), c.kept) << c.what;
}

// The fresh process runs in the program's folder, whichever folder this one
// runs in; a program that is not there starts nothing and says so.
TEST(RelaunchTest, TheFreshProcessStartsInTheProgramsFolder) {
#ifdef _WIN32
  const fs::path scratch =
      fs::temp_directory_path() / ("orvane_relaunch_" + std::to_string(_getpid()));
  const fs::path record = scratch / "record.txt";
  // Set before the start, since a child process gets its environment when it is created.
  _putenv_s("FAKE_ORVANE_RECORD", record.string().c_str());
#else
  const fs::path scratch =
      fs::temp_directory_path() / ("orvane_relaunch_" + std::to_string(getpid()));
  const fs::path record = scratch / "record.txt";
  setenv("FAKE_ORVANE_RECORD", record.c_str(), 1);
#endif
  fs::create_directories(scratch);
  const fs::path before = fs::current_path();
  // A child that merely inherited this folder would report the scratch folder and fail the check
  // below.
  fs::current_path(scratch);
  std::string error;
  const uint32_t pid = RelaunchWithoutSetupFlags(fs::path(ORVANE_FAKE_PROGRAM), error);
  std::string missing_error;
  const uint32_t missing = RelaunchWithoutSetupFlags(scratch / "missing.exe", missing_error);
  // Restored before the first assertion, which would leave the test early on failure.
  fs::current_path(before);

  ASSERT_NE(pid, 0u) << error;
  std::string text;
  // Waits up to about ten seconds (1000 rounds of 10 ms). The whole file is read again each round;
  // one that does not exist yet reads as empty.
  for (int i = 0; i < 1000 && text.find("\nCWD\t") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(record, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    text = read.str();
  }
  const std::string folder = fs::path(ORVANE_FAKE_PROGRAM).parent_path().filename().string();
  EXPECT_NE(text.find("\nCWD\t" + folder + "\n"), std::string::npos) << text;
#ifndef _WIN32
  int status = 0;
  // Collects the ended child, which would otherwise stay behind as a zombie.
  waitpid(static_cast<pid_t>(pid), &status, 0);
#endif

  EXPECT_EQ(missing, 0u);
#ifdef _WIN32
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the error number open.
  EXPECT_EQ(missing_error.rfind("Windows would not start missing.exe (error ", 0), 0u)
#else
  EXPECT_EQ(missing_error.rfind("The system would not start missing.exe (error ", 0), 0u)
#endif
      << missing_error;
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
}

}  // namespace
}  // namespace orvane::launcher
