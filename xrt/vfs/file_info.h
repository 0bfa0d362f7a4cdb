#pragma once
// What the file services report about a file or folder, in the console's
// terms: the fields its FILE_*_INFORMATION records and directory listings are
// made of.

#include <cstdint>
#include <string>

#include "xrt/vfs/host_file.h"

namespace xrt::vfs {

constexpr uint32_t kAttributeReadOnly = 0x01;
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeNormal = 0x80;  // only when no other attribute is set

// Allocation sizes are whole clusters of this many bytes.
constexpr uint64_t kClusterSize = 4096;

struct FileInfo {
  uint64_t creation_time = 0;  // 100-ns intervals since 1601-01-01 UTC
  uint64_t last_access_time = 0;
  uint64_t last_write_time = 0;
  uint64_t change_time = 0;
  uint64_t size = 0;             // end of file; 0 for a folder
  uint64_t allocation_size = 0;  // size rounded up to whole clusters
  uint32_t attributes = kAttributeNormal;

  bool is_directory() const { return (attributes & kAttributeDirectory) != 0; }
};

// Everything on a read-only device reads as read-only.
FileInfo MakeFileInfo(const HostStat& stat, bool read_only_device);

// One entry of a directory listing.
struct DirEntry {
  std::string name;  // the host's spelling
  FileInfo info;
};

}  // namespace xrt::vfs
