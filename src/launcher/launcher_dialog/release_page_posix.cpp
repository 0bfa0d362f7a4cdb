#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "src/launcher/launcher_dialog/update_check.h"

extern char** environ;

namespace orvane::launcher {

bool OpenReleasePage(const std::string& address) {
  if (!IsReleasePageAddress(address)) return false;
  // The address is one argument of xdg-open; no shell sees it.
  std::string program = "xdg-open";
  std::string argument = address;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace orvane::launcher
