#pragma once
// A device of the guest file system: a prefix such as "game:" that stands for
// one host folder. The device finds the host entry of each guest name without
// regard to case and keeps every lookup inside its folder.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xrt/vfs/file_info.h"

namespace xrt::vfs {

// Where a guest path leads on the host.
struct HostLookup {
  uint32_t status = 0;
  // The host entry, in the host's spelling of every name that exists; a last
  // name that does not exist keeps the guest's spelling.
  std::filesystem::path host_path;
  bool exists = false;
  bool is_directory = false;
};

struct VolumeInfo {
  uint64_t total_bytes = 0;
  uint64_t free_bytes = 0;
  bool read_only = false;
};

class Device {
 public:
  // `folder` must be an existing folder; the device keeps its canonical form.
  static uint32_t Create(std::string prefix, const std::filesystem::path& folder, bool read_only,
                         std::shared_ptr<Device>* out);

  const std::string& prefix() const { return prefix_; }
  const std::filesystem::path& root() const { return root_; }
  bool read_only() const { return read_only_; }

  // Finds the host entry for the names below the device root (each name as
  // ParseGuestPath produced it). A name matches the host entry of the same
  // spelling when there is one; otherwise the host entries that differ from
  // it only in the case of ASCII letters, of which the first in byte order
  // wins. Statuses: kStatusSuccess (also when only the last name is missing),
  // kStatusObjectPathNotFound (a folder on the way is missing or is a file),
  // kStatusAccessDenied (a symbolic link on the way, or the entry itself,
  // leads outside the device folder or nowhere).
  HostLookup Resolve(const std::vector<std::string>& names) const;

  // The entries of a host folder of this device whose names match `pattern`
  // (see wildcard.h), sorted by name. Links that lead outside the device
  // folder or nowhere are left out.
  std::vector<DirEntry> List(const std::filesystem::path& folder, std::string_view pattern) const;

  // Size and free room of the host volume that holds the device folder; a
  // read-only device has no free room.
  uint32_t QueryVolume(VolumeInfo* out) const;

 private:
  Device(std::string prefix, std::filesystem::path root, bool read_only)
      : prefix_(std::move(prefix)), root_(std::move(root)), read_only_(read_only) {}

  std::optional<std::string> FindName(const std::filesystem::path& folder,
                                      const std::string& name) const;
  bool LeadsInside(const std::filesystem::path& host_path) const;

  const std::string prefix_;
  const std::filesystem::path root_;
  const bool read_only_;

  // Per host folder: lower-case name -> the host name it finds. Entries are
  // checked against the host on every use, and a folder is listed again
  // whenever a name is not in it, so the cache never hides a change.
  mutable std::mutex cache_mutex_;
  mutable std::map<std::filesystem::path, std::unordered_map<std::string, std::string>> folders_;
};

// Conversions between guest names (bytes, UTF-8 where not ASCII) and host
// path parts.
std::filesystem::path HostName(std::string_view guest_name);
std::string GuestName(const std::filesystem::path& host_name);

}  // namespace xrt::vfs
