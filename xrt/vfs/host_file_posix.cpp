// Host files on POSIX systems: descriptors with positioned reads and writes.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "xrt/vfs/host_file.h"
#include "xrt/vfs/status.h"

namespace xrt::vfs {
namespace {

uint32_t StatusFromErrno(int error) {
  switch (error) {
    // ENOENT also covers a missing parent folder, so that case reports the name status as well.
    case ENOENT:
      return kStatusObjectNameNotFound;
    case ENOTDIR:
      return kStatusObjectPathNotFound;
    case EEXIST:
      return kStatusObjectNameCollision;
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP:
      return kStatusAccessDenied;
    case EISDIR:
      return kStatusFileIsADirectory;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kStatusDiskFull;
    case ENOTEMPTY:
      return kStatusDirectoryNotEmpty;
    case ENAMETOOLONG:
      return kStatusObjectNameInvalid;
    case EINVAL:
      return kStatusInvalidParameter;
    default:
      return kStatusUnsuccessful;
  }
}

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kUnixEpochInConsoleTime = 116444736000000000;

// Each second is 10,000,000 intervals and each interval 100 ns, so one second after the Unix epoch
// gives 116444736010000000. A time before 1601 comes out negative and becomes 0 instead of
// wrapping to a huge unsigned value.
uint64_t ConsoleTime(const timespec& t) {
  const int64_t value = kUnixEpochInConsoleTime + t.tv_sec * 10000000ll + t.tv_nsec / 100;
  return value < 0 ? 0 : static_cast<uint64_t>(value);
}

void FillStat(const struct stat& st, HostStat* out) {
  out->size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  out->is_directory = S_ISDIR(st.st_mode);
  // Looks at the owner's write bit alone, not at whether this process may write the file.
  out->writable = (st.st_mode & S_IWUSR) != 0;
  // POSIX keeps no creation time; the last write is the closest it has.
  out->creation_time = ConsoleTime(st.st_mtim);
  out->last_access_time = ConsoleTime(st.st_atim);
  out->last_write_time = ConsoleTime(st.st_mtim);
  // st_ctim is the last change of the file's data or metadata, not its creation.
  out->change_time = ConsoleTime(st.st_ctim);
}

}  // namespace

uint32_t HostFile::Open(const std::filesystem::path& path, HostOpen how, bool write,
                        std::unique_ptr<HostFile>* out) {
  int flags = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  // O_EXCL makes the existence check and the creation one step, and also refuses a name that is a
  // dangling link.
  if (how == HostOpen::kCreateNew) flags |= O_CREAT | O_EXCL;
  if (how == HostOpen::kTruncate) flags |= O_TRUNC;
  int fd;
  // A signal can interrupt the open before it succeeds; that is no failure, so it is tried again.
  do {
    fd = ::open(path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return StatusFromErrno(errno);
  // A read-only open also succeeds on folders and device nodes, so the type is checked afterwards.
  // Asking the descriptor rather than the path ensures that the answer is about the entry actually
  // opened.
  struct stat st;
  if (fstat(fd, &st) != 0) {
    // close may change errno, so the error is saved first.
    const int error = errno;
    ::close(fd);
    return StatusFromErrno(error);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return S_ISDIR(st.st_mode) ? kStatusFileIsADirectory : kStatusAccessDenied;
  }
  // From here the HostFile owns the descriptor and its destructor closes it.
  out->reset(new HostFile(fd));
  return kStatusSuccess;
}

HostFile::~HostFile() { ::close(static_cast<int>(handle_)); }

uint32_t HostFile::ReadAt(uint64_t offset, void* buffer, size_t length, size_t* done) {
  *done = 0;
  // pread may return less than asked for, so the loop runs until the buffer is full or a call
  // returns 0 at the end of the file. Reading 64 bytes at offset 80 of a 100-byte file gets 20,
  // then 0, and succeeds with *done at 20. After an error *done still counts the bytes already
  // read.
  while (*done < length) {
    const ssize_t n = pread(static_cast<int>(handle_), static_cast<char*>(buffer) + *done,
                            length - *done, static_cast<off_t>(offset + *done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return StatusFromErrno(errno);
    if (n == 0) break;
    *done += static_cast<size_t>(n);
  }
  return kStatusSuccess;
}

uint32_t HostFile::WriteAt(uint64_t offset, const void* data, size_t length, size_t* done) {
  *done = 0;
  while (*done < length) {
    const ssize_t n = pwrite(static_cast<int>(handle_), static_cast<const char*>(data) + *done,
                             length - *done, static_cast<off_t>(offset + *done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return StatusFromErrno(errno);
    // A write that moves nothing and reports no error would keep the loop running forever, so it
    // ends as a full disk.
    if (n == 0) return kStatusDiskFull;
    *done += static_cast<size_t>(n);
  }
  return kStatusSuccess;
}

uint32_t HostFile::Resize(uint64_t size) {
  // ftruncate needs a descriptor open for writing, so this fails on a file opened without write.
  return ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) == 0
             ? kStatusSuccess
             : StatusFromErrno(errno);
}

uint32_t HostFile::Flush() {
  return fsync(static_cast<int>(handle_)) == 0 ? kStatusSuccess : StatusFromErrno(errno);
}

uint32_t HostFile::Stat(HostStat* out) {
  struct stat st;
  // Asks the descriptor, so the answer stays about this file even if its name has since been
  // removed or reused.
  if (fstat(static_cast<int>(handle_), &st) != 0) return StatusFromErrno(errno);
  FillStat(st, out);
  return kStatusSuccess;
}

uint32_t StatHostPath(const std::filesystem::path& path, HostStat* out) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return StatusFromErrno(errno);
  FillStat(st, out);
  return kStatusSuccess;
}

uint32_t CreateHostDirectory(const std::filesystem::path& path) {
  // Creates the last name only; the parent must exist. The process umask reduces the mode.
  return ::mkdir(path.c_str(), 0777) == 0 ? kStatusSuccess : StatusFromErrno(errno);
}

uint32_t RemoveHostEntry(const std::filesystem::path& path, bool is_directory) {
  // The caller must know the kind, since rmdir refuses files. unlink removes a link itself rather
  // than its target, and descriptors still open on the file keep working.
  const int result = is_directory ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
  if (result == 0) return kStatusSuccess;
  // Some systems report a folder that is not empty as EEXIST.
  return is_directory && errno == EEXIST ? kStatusDirectoryNotEmpty : StatusFromErrno(errno);
}

}  // namespace xrt::vfs
