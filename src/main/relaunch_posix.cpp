#include <spawn.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "src/main/relaunch.h"
#include "xrt/base/filesystem.h"

extern char** environ;

namespace orvane::launcher {
namespace {

// This process's arguments after the program path.
std::vector<std::string> OwnArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> arguments;
  size_t start = 0;
  while (start < all.size()) {
    const size_t end = all.find('\0', start);
    arguments.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}

}  // namespace

uint32_t RelaunchWithoutSetupFlags(const std::filesystem::path& exe_path, std::string& error) {
  const std::string program = exe_path.string();
  std::vector<std::string> arguments = WithoutSetupFlags(OwnArguments());
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // The argument vector goes to the program as it is (no shell), in the
  // program's folder and in a session of its own, so that it outlives this
  // process and its terminal.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string folder = exe_path.parent_path().string();
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int result =
      posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) {
    error = "The system would not start " + xrt::path_to_utf8(exe_path.filename()) + " (error " +
            std::to_string(result) + ": " + std::strerror(result) + ")";
    return 0;
  }
  return static_cast<uint32_t>(pid);
}

}  // namespace orvane::launcher
