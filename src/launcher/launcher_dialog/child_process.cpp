/*
 * Builds the time-out message that the POSIX and Windows runners share, naming the program without
 * its folder.
 */
#include "src/launcher/launcher_dialog/child_process.h"

#include "xrt/base/filesystem.h"

namespace orvane::launcher {

std::string ChildTimedOutMessage(const std::filesystem::path& program, int time_limit_seconds) {
  return xrt::path_to_utf8(program.filename()) + " did not finish within " +
         std::to_string(time_limit_seconds) + " s";
}

}  // namespace orvane::launcher
