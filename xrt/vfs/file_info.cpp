/*
 * Turns what the host reports about an entry into the record shown to the guest, deriving the
 * allocation size and the attribute bits.
 */
#include "xrt/vfs/file_info.h"

namespace xrt::vfs {

FileInfo MakeFileInfo(const HostStat& stat, bool read_only_device) {
  FileInfo info;
  info.creation_time = stat.creation_time;
  info.last_access_time = stat.last_access_time;
  info.last_write_time = stat.last_write_time;
  info.change_time = stat.change_time;
  info.size = stat.is_directory ? 0 : stat.size;
  // Rounds up to whole clusters: 1 byte gives 4096, 4096 stays 4096 and 0 stays 0.
  info.allocation_size = (info.size + kClusterSize - 1) / kClusterSize * kClusterSize;
  uint32_t attributes = 0;
  if (stat.is_directory) attributes |= kAttributeDirectory;
  if (read_only_device || !stat.writable) attributes |= kAttributeReadOnly;
  info.attributes = attributes != 0 ? attributes : kAttributeNormal;
  return info;
}

}  // namespace xrt::vfs
