#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "src/launcher/launcher_dialog/update_check.h"

extern char** environ;

namespace orvane::launcher {
namespace {

// How long the UI thread waits for xdg-open's answer. Outside a desktop
// environment xdg-open runs the browser itself and ends only when the
// browser does: one still running then counts as opened, as a browser that
// ShellExecuteW started does on Windows.
constexpr auto kAnswerWait = std::chrono::seconds(1);

}  // namespace

bool OpenReleasePage(const std::string& address) {
  if (!IsReleasePageAddress(address)) return false;
  // The address is one argument of xdg-open; no shell sees it.
  std::string program = "xdg-open";
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (ended < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace orvane::launcher
