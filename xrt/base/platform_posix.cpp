// POSIX side of the base services' host calls.

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "xrt/base/filesystem.h"
#include "xrt/base/platform.h"
#include "xrt/base/thread.h"

namespace xrt {
namespace {

// The text belongs to the most recent failed call, so callers build their message before a later
// close or unlink can set errno anew.
std::string ErrnoText() { return std::strerror(errno); }

// HOME wins when it is set and not empty; otherwise the password database is asked for the current
// user's entry. The path is empty when neither gives a folder.
std::filesystem::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // getpwuid_r puts the entry's strings in this buffer, so pw_dir is valid only while the buffer
  // lives; the return below copies it into a path first.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir) {
    return found->pw_dir;
  }
  return {};
}

}  // namespace

std::string path_to_utf8(const std::filesystem::path& path) { return path.native(); }

std::filesystem::path to_path(std::string_view utf8) {
  return std::filesystem::path(std::string(utf8));
}

namespace filesystem {

std::filesystem::path GetExecutablePath() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : path;
}

std::filesystem::path GetUserFolder() {
  // The XDG rules ignore a relative XDG_DATA_HOME.
  if (const char* data_home = std::getenv("XDG_DATA_HOME"); data_home && *data_home) {
    std::filesystem::path path(data_home);
    if (path.is_absolute()) return path;
  }
  std::filesystem::path home = HomeFolder();
  if (home.empty()) return {};
  return home / ".local" / "share";
}

}  // namespace filesystem

namespace thread {

void Sleep(std::chrono::microseconds duration) {
  // sleep_for resumes after signals until the whole time has passed.
  if (duration.count() > 0) std::this_thread::sleep_for(duration);
}

}  // namespace thread

namespace platform {

// A variable that is set but empty gives an empty text, not nullopt. The name is copied because
// getenv needs a terminating zero, which a string_view does not promise.
std::optional<std::string> EnvironmentValue(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

std::string WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes) {
  // The temporary file lies in the target's own folder because rename replaces a file in one step
  // only within one file system.
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return fmt::format("cannot create {}: {}", path_to_utf8(temporary), ErrnoText());

  std::string failure;
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // A short write just advances the loop, but zero bytes counts as a failure, or the loop might
    // never end.
    if (n <= 0) {
      failure = fmt::format("cannot write {}: {}", path_to_utf8(temporary), ErrnoText());
      break;
    }
    written += static_cast<size_t>(n);
  }
  // The data must be on the disk before the rename; otherwise a crash could leave the new name on
  // an incomplete file.
  if (failure.empty() && fsync(fd) != 0) {
    failure = fmt::format("cannot write {} to the disk: {}", path_to_utf8(temporary), ErrnoText());
  }
  // Close runs even after a failure, so the descriptor is released; its own error is reported only
  // when nothing failed earlier.
  if (close(fd) != 0 && failure.empty()) {
    failure = fmt::format("cannot write {}: {}", path_to_utf8(temporary), ErrnoText());
  }
  if (failure.empty() && rename(temporary.c_str(), path.c_str()) != 0) {
    failure = fmt::format("cannot replace {}: {}", path_to_utf8(path), ErrnoText());
  }
  if (!failure.empty()) unlink(temporary.c_str());
  return failure;
}

}  // namespace platform
}  // namespace xrt
