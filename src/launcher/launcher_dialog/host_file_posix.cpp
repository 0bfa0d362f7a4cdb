// Launcher file operations on POSIX systems.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "src/launcher/launcher_dialog/host_file.h"

namespace orvane::launcher::host {

namespace fs = std::filesystem;

File OpenForReading(const fs::path& path) { return File(std::fopen(path.c_str(), "rb")); }

namespace {

// Retries while a signal interrupts the open. Other failures go into error with a null result; on
// success error is left untouched, so test the returned File.
File Create(const fs::path& path, int flags, std::error_code* error) {
  int fd;
  do {
    // The umask narrows mode 0666. O_CLOEXEC keeps the descriptor out of programs that this
    // process starts.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    *error = std::error_code(errno, std::generic_category());
    return nullptr;
  }
  // A failing fdopen leaves the descriptor open, so it is closed by hand below, after errno has
  // been saved.
  File file(::fdopen(fd, "wb"));
  if (!file) {
    *error = std::error_code(errno, std::generic_category());
    ::close(fd);
  }
  return file;
}

}  // namespace

File OpenForWriting(const fs::path& path) {
  std::error_code ignored;
  return Create(path, 0, &ignored);
}

File CreateForWriting(const fs::path& path, std::error_code* error) {
  // A symbolic link as the last path component makes the open fail; links among the parent
  // directories are still followed.
  return Create(path, O_NOFOLLOW, error);
}

bool SeekTo(std::FILE* file, uint64_t offset) {
  return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

uint64_t FileSize(std::FILE* file) {
  struct stat st;
  // A failed fstat and an empty file both give 0.
  return ::fstat(::fileno(file), &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size)
                                                             : 0;
}

bool IsLink(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::symlink;
}

fs::path HostName(std::string_view disc_name) { return fs::path(std::string(disc_name)); }

std::string ReplaceWithFile(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::rename(from, to, error);
  return error ? error.message() : std::string();
}

}  // namespace orvane::launcher::host
