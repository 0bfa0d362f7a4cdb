/*
 * Starts the program with posix_spawn in a process group of its own and polls it until it exits,
 * the job is cancelled or the time limit passes. In the last two cases the group is killed and the
 * child reaped, so that no zombie stays behind. The environment handed over is this process's
 * current one, so SetProcessVariable has to come before the run it is meant for.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>

#include "src/launcher/launcher_dialog/child_process.h"
#include "xrt/base/filesystem.h"

extern char** environ;

namespace orvane::launcher {
namespace {

// The pointers lead into `texts`, which must stay alive and unchanged while they are used; the
// closing null is how the child's argv ends.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Ends the child and everything it started (its own process group), then
// reaps it.
void KillAndReap(pid_t pid) {
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

int RunChildProcess(const ShaderPrepInput& input, const std::vector<std::string>& arguments,
                    int time_limit_seconds, SetupProgress& progress, std::string& message) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(time_limit_seconds);
  const std::string program = input.program_path.string();
  std::vector<std::string> argv_texts{program};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = Pointers(argv_texts);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string folder = input.program_path.parent_path().string();
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A process group of its own, so that stopping it also stops what it
  // started.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // 0 makes the child's own pid the group id, which is what lets KillAndReap address the group as
  // -pid.
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  const int started =
      posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) {
    message = "The system would not start " + xrt::path_to_utf8(input.program_path.filename()) +
              " (error " + std::to_string(started) + ": " + std::strerror(started) + ")";
    return kChildCouldNotStart;
  }

  constexpr auto kPoll = std::chrono::milliseconds(10);
  for (;;) {
    // Twenty looks 10 ms apart make up the 200 ms step, so an exit is noticed within about 10 ms,
    // a cancel or the limit within about 200 ms.
    for (int waited = 0; waited < kChildWaitStepMs; waited += 10) {
      int status = 0;
      const pid_t ended = waitpid(pid, &status, WNOHANG);
      if (ended == pid) {
        // An exit status is 0 to 255 here; a child ended by SIGKILL, signal 9, gives 137 below.
        if (WIFEXITED(status)) return static_cast<int32_t>(WEXITSTATUS(status));
        // Ended by a signal: the shell's convention, 128 + the signal.
        return 128 + WTERMSIG(status);
      }
      if (ended < 0 && errno != EINTR) {
        message = "lost track of " + xrt::path_to_utf8(input.program_path.filename()) + " (error " +
                  std::to_string(errno) + ": " + std::strerror(errno) + ")";
        return kChildCouldNotStart;
      }
      std::this_thread::sleep_for(kPoll);
    }
    // Asked before the limit, so a run that is both cancelled and late counts as cancelled and
    // leaves `message` alone.
    if (progress.Cancelled()) {
      KillAndReap(pid);
      return kChildCancelled;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      KillAndReap(pid);
      message = ChildTimedOutMessage(input.program_path, time_limit_seconds);
      return kChildTimedOut;
    }
  }
}

void SetProcessVariable(const char* name, const std::filesystem::path& value) {
  setenv(name, value.c_str(), 1);
}

void RemoveProcessVariable(const char* name) { unsetenv(name); }

}  // namespace orvane::launcher
