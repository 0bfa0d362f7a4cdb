#pragma once
// An open file or folder of the guest file system: the object behind a guest
// file handle. It carries the access it was opened with, its own position,
// and for a folder the state of a listing. All operations may be called from
// any thread; they take turns on the object. The host file is closed, and a
// file marked for deletion removed, when the last reference goes away.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xrt/vfs/device.h"
#include "xrt/vfs/file_info.h"
#include "xrt/vfs/host_file.h"

namespace xrt::vfs {

// What the holder of a file may do with it.
struct Access {
  bool read = false;
  bool write = false;  // write data, change the size, flush
  bool erase = false;  // mark for deletion
};

// The access a console access mask asks for: GENERIC_READ, GENERIC_ALL or
// FILE_READ_DATA read; GENERIC_WRITE, GENERIC_ALL, FILE_WRITE_DATA or
// FILE_APPEND_DATA write; DELETE or GENERIC_ALL erase. Attribute-only masks
// ask for none of the three.
Access AccessFromMask(uint32_t access_mask);

// The outcome of a transfer.
struct IoResult {
  uint32_t status = 0;
  uint64_t bytes = 0;
};

class File {
 public:
  File(std::shared_ptr<const Device> device, std::string guest_path,
       std::filesystem::path host_path, Access access, std::unique_ptr<HostFile> host);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  const Device& device() const { return *device_; }
  const std::string& guest_path() const { return guest_path_; }
  const std::filesystem::path& host_path() const { return host_path_; }
  const Access& access() const { return access_; }
  bool is_directory() const { return is_directory_; }

  // A transfer at `offset`, or at the file's position when there is none;
  // the position ends up after the last byte moved. A read that starts at or
  // after the end of the file moves nothing and reports kStatusEndOfFile; one
  // that reaches it moves what there is and succeeds.
  IoResult Read(std::span<uint8_t> buffer, std::optional<uint64_t> offset);
  // Reads `length` bytes into the segments in order (each filled before the
  // next), as one read of consecutive file bytes. kStatusInvalidParameter
  // when the segments hold less than `length`.
  IoResult ReadScatter(std::span<const std::span<uint8_t>> segments, uint64_t length,
                       std::optional<uint64_t> offset);
  IoResult Write(std::span<const uint8_t> data, std::optional<uint64_t> offset);

  uint32_t QueryInfo(FileInfo* out) const;
  uint64_t position() const;
  // Any position is allowed, also one past the end of the file.
  void SetPosition(uint64_t position);
  // Cuts or extends (with zeros) the file to `size` bytes.
  uint32_t SetEndOfFile(uint64_t size);
  // Marks the file (or empty folder) to be removed when it is closed, or
  // takes the mark back.
  uint32_t SetDeleteOnClose(bool remove);
  uint32_t Flush();

  // Directory listing, for a folder opened as such. The first call, and every
  // call with `restart`, takes a fresh listing of the entries that match
  // `pattern` (see wildcard.h; later calls keep the pattern of that call, as
  // the console does). Each call offers the following entries to `take` in
  // name order until it declines one; declined entries stay for the next
  // call. Statuses: kStatusSuccess when `take` accepted at least one entry;
  // kStatusBufferOverflow when it declined the first; kStatusNoMoreFiles when
  // the listing is used up; kStatusNoSuchFile when a fresh listing is empty.
  using EntrySink = std::function<bool(const DirEntry&)>;
  uint32_t QueryDirectory(std::string_view pattern, bool restart, const EntrySink& take);

 private:
  uint32_t CheckTransfer(bool write) const;

  const std::shared_ptr<const Device> device_;
  const std::string guest_path_;
  const std::filesystem::path host_path_;
  const Access access_;
  const bool is_directory_;
  std::unique_ptr<HostFile> host_;  // null for a folder

  mutable std::mutex mutex_;
  uint64_t position_ = 0;
  bool delete_on_close_ = false;
  bool listing_started_ = false;
  std::vector<DirEntry> listing_;
  size_t listing_next_ = 0;
};

}  // namespace xrt::vfs
