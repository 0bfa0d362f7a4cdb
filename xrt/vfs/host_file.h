#pragma once
// The host side of the file system: the few operations on host files and
// folders that differ between platforms (host_file_posix.cpp,
// host_file_win.cpp). Every function reports a console status code; host
// error numbers never travel further than this seam.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace xrt::vfs {

// What the host knows about a file or folder. Times are in the console's unit:
// 100-nanosecond intervals since 1 January 1601 (UTC).
struct HostStat {
  uint64_t size = 0;
  bool is_directory = false;
  bool writable = true;  // false when the host marks it read-only
  uint64_t creation_time = 0;
  uint64_t last_access_time = 0;
  uint64_t last_write_time = 0;
  uint64_t change_time = 0;
};

enum class HostOpen {
  kExisting,   // the file must exist
  kCreateNew,  // the name must not exist yet (not even as a link)
  kTruncate,   // the file must exist; it is cut to zero length
};

// An open regular host file. Reads and writes are positioned, so one object
// may serve several threads at once.
class HostFile {
 public:
  // Opens for reading, and for writing too when `write` is set.
  static uint32_t Open(const std::filesystem::path& path, HostOpen how, bool write,
                       std::unique_ptr<HostFile>* out);
  ~HostFile();
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  // Reads up to `length` bytes at `offset`; `*done` is less than `length`
  // only at the end of the file (or on an error).
  uint32_t ReadAt(uint64_t offset, void* buffer, size_t length, size_t* done);
  uint32_t WriteAt(uint64_t offset, const void* data, size_t length, size_t* done);
  // Cuts or extends the file (with zeros) to `size` bytes.
  uint32_t Resize(uint64_t size);
  // Writes what the host still buffers for the file to its storage.
  uint32_t Flush();
  uint32_t Stat(HostStat* out);

 private:
  explicit HostFile(intptr_t handle) : handle_(handle) {}
  intptr_t handle_;  // a file descriptor or a Windows handle
};

// Follows symbolic links. kStatusObjectNameNotFound when nothing is there.
uint32_t StatHostPath(const std::filesystem::path& path, HostStat* out);
uint32_t CreateHostDirectory(const std::filesystem::path& path);
// Removes a file, or an empty folder (kStatusDirectoryNotEmpty otherwise).
uint32_t RemoveHostEntry(const std::filesystem::path& path, bool is_directory);

}  // namespace xrt::vfs
