// Host files on Windows. Every path goes to the system in its literal form
// ("\\?\C:\..."), so the system never rewrites a name on the way: no device
// names such as CON or NUL, no dropped trailing dots or blanks.

#include <windows.h>

#include <algorithm>
#include <string>

#include "xrt/vfs/host_file.h"
#include "xrt/vfs/status.h"

namespace xrt::vfs {
namespace {

uint32_t StatusFromError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return kStatusObjectNameNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
      return kStatusObjectPathNotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return kStatusObjectNameCollision;
    case ERROR_ACCESS_DENIED:
    // Another handle or lock standing in the way is reported like a missing permission.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_CANT_ACCESS_FILE:
      return kStatusAccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kStatusDiskFull;
    case ERROR_DIR_NOT_EMPTY:
      return kStatusDirectoryNotEmpty;
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return kStatusObjectNameInvalid;
    case ERROR_INVALID_PARAMETER:
      return kStatusInvalidParameter;
    default:
      return kStatusUnsuccessful;
  }
}

// Must be called right after the failing call, before another system call replaces the thread's
// last error.
uint32_t LastStatus() { return StatusFromError(GetLastError()); }

// The path is made absolute and its slashes turned before the prefix goes on, because the system
// does neither for a literal path. "C:/g/a" becomes "\\?\C:\g\a", and the share path "\\srv\s\a"
// becomes "\\?\UNC\srv\s\a".
std::wstring LiteralPath(const std::filesystem::path& path) {
  std::wstring text = std::filesystem::absolute(path).make_preferred().wstring();
  // Must come before the share test: a literal path also starts with two backslashes and would be
  // given a second prefix.
  if (text.rfind(L"\\\\?\\", 0) == 0) return text;
  if (text.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + text.substr(2);
  return L"\\\\?\\" + text;
}

uint64_t ConsoleTime(const FILETIME& t) {
  // FILETIME already counts 100-ns intervals from 1601, so the halves only need joining. The high
  // half is widened first, because shifting a 32-bit value by 32 is undefined.
  return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

void FillStat(const BY_HANDLE_FILE_INFORMATION& info, HostStat* out) {
  out->is_directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // The size arrives in two halves: high 1 and low 0 mean 4294967296 bytes.
  out->size =
      out->is_directory ? 0 : (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  out->writable = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
  out->creation_time = ConsoleTime(info.ftCreationTime);
  out->last_access_time = ConsoleTime(info.ftLastAccessTime);
  out->last_write_time = ConsoleTime(info.ftLastWriteTime);
  // This record carries no separate change time, so the last write stands in for it.
  out->change_time = out->last_write_time;
}

HANDLE Native(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Lets one file be open through several handles at once. Without FILE_SHARE_DELETE, an open handle
// would make RemoveHostEntry fail on that file.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Each system call moves at most this much, so that the count fits a DWORD.
constexpr size_t kMaxChunk = 0x40000000;

// Splits a 64-bit offset into the halves the system expects: 0x100000010 gives Offset 0x10 and
// OffsetHigh 1. The handles are opened without FILE_FLAG_OVERLAPPED, so a call given this still
// waits for its result; the structure only says where the transfer starts.
OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

uint32_t HostFile::Open(const std::filesystem::path& path, HostOpen how, bool write,
                        std::unique_ptr<HostFile>* out) {
  const DWORD access = GENERIC_READ | (write ? GENERIC_WRITE : 0);
  // TRUNCATE_EXISTING requires GENERIC_WRITE, so callers must set write together with kTruncate.
  const DWORD disposition = how == HostOpen::kCreateNew  ? CREATE_NEW
                            : how == HostOpen::kTruncate ? TRUNCATE_EXISTING
                                                         : OPEN_EXISTING;
  // A name that is a folder opens only with backup semantics, so a plain open
  // fails on it; tell that apart from other refusals.
  HANDLE handle = CreateFileW(LiteralPath(path).c_str(), access, kShareAll, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // Saved at once, because StatHostPath makes system calls of its own that can replace the last
    // error.
    const DWORD error = GetLastError();
    HostStat st;
    if (error == ERROR_ACCESS_DENIED && StatHostPath(path, &st) == kStatusSuccess &&
        st.is_directory) {
      return kStatusFileIsADirectory;
    }
    return StatusFromError(error);
  }
  // The HostFile takes over the handle, and its destructor closes it.
  out->reset(new HostFile(reinterpret_cast<intptr_t>(handle)));
  return kStatusSuccess;
}

HostFile::~HostFile() { CloseHandle(Native(handle_)); }

uint32_t HostFile::ReadAt(uint64_t offset, void* buffer, size_t length, size_t* done) {
  *done = 0;
  // Moves on by what each call really delivered. A request for 0x90000000 bytes takes at least
  // three calls, of 0x40000000, 0x40000000 and 0x10000000 bytes.
  while (*done < length) {
    OVERLAPPED at = At(offset + *done);
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min(length - *done, kMaxChunk));
    if (!ReadFile(Native(handle_), static_cast<char*>(buffer) + *done, chunk, &n, &at)) {
      // With an explicit offset, a read starting at or after the end fails with this error instead
      // of returning 0 bytes. It is the normal end here: the call succeeds and *done tells how
      // much there was.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return LastStatus();
    }
    if (n == 0) break;
    *done += n;
  }
  return kStatusSuccess;
}

uint32_t HostFile::WriteAt(uint64_t offset, const void* data, size_t length, size_t* done) {
  *done = 0;
  while (*done < length) {
    OVERLAPPED at = At(offset + *done);
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min(length - *done, kMaxChunk));
    if (!WriteFile(Native(handle_), static_cast<const char*>(data) + *done, chunk, &n, &at)) {
      // *done keeps the count of the chunks written before the failure.
      return LastStatus();
    }
    // Without this, a call that succeeds but writes nothing would repeat forever.
    if (n == 0) return kStatusDiskFull;
    *done += n;
  }
  return kStatusSuccess;
}

// Gives the new size directly instead of moving the handle's file pointer and cutting there. That
// pointer is shared by all users of the handle and moved by their reads and writes, so the result
// would depend on other threads.
uint32_t HostFile::Resize(uint64_t size) {
  FILE_END_OF_FILE_INFO info = {};
  info.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  return SetFileInformationByHandle(Native(handle_), FileEndOfFileInfo, &info, sizeof(info))
             ? kStatusSuccess
             : LastStatus();
}

uint32_t HostFile::Flush() {
  // FlushFileBuffers needs a handle with write access, so this fails on a file opened without
  // write.
  return FlushFileBuffers(Native(handle_)) ? kStatusSuccess : LastStatus();
}

uint32_t HostFile::Stat(HostStat* out) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(Native(handle_), &info)) return LastStatus();
  FillStat(info, out);
  return kStatusSuccess;
}

uint32_t StatHostPath(const std::filesystem::path& path, HostStat* out) {
  // Opening with no access and backup semantics works for files and folders
  // alike and follows links to what they name.
  HANDLE handle = CreateFileW(LiteralPath(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastStatus();
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(handle, &info);
  // The error has to be read before CloseHandle, which may replace it.
  const uint32_t status = ok ? kStatusSuccess : LastStatus();
  CloseHandle(handle);
  if (ok) FillStat(info, out);
  return status;
}

uint32_t CreateHostDirectory(const std::filesystem::path& path) {
  // Creates one level only; a missing parent comes back as kStatusObjectPathNotFound.
  return CreateDirectoryW(LiteralPath(path).c_str(), nullptr) ? kStatusSuccess : LastStatus();
}

uint32_t RemoveHostEntry(const std::filesystem::path& path, bool is_directory) {
  const std::wstring literal = LiteralPath(path);
  // Each call refuses the other kind of entry, so is_directory must match what is there.
  // RemoveDirectoryW takes empty folders only.
  const BOOL ok = is_directory ? RemoveDirectoryW(literal.c_str()) : DeleteFileW(literal.c_str());
  return ok ? kStatusSuccess : LastStatus();
}

}  // namespace xrt::vfs
