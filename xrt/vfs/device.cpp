/*
 * Maps guest names to entries of one host folder without regard to ASCII case, and refuses paths
 * that lead out of it. Resolve walks the names from the root, letting FindName pick the host
 * spelling of each and LeadsInside check where links go. List applies the same link check to a
 * folder's entries. Lookups may run on several threads: the shared name cache is touched only
 * under cache_mutex_, which is not held while the host folder is read.
 */
#include "xrt/vfs/device.h"

#include <algorithm>

#include "xrt/base/logging.h"
#include "xrt/vfs/guest_path.h"
#include "xrt/vfs/status.h"
#include "xrt/vfs/wildcard.h"

namespace xrt::vfs {
namespace fs = std::filesystem;

namespace {

// Joins the prefix and the first `count` names for the log: "game:" with a, b and a count of 1
// gives game:\a.
std::string DisplayPath(const std::string& prefix, const std::vector<std::string>& names,
                        size_t count) {
  std::string text = prefix;
  for (size_t i = 0; i < count; ++i) text += '\\' + names[i];
  return text;
}

}  // namespace

fs::path HostName(std::string_view guest_name) {
  // Going through char8_t makes the path read the bytes as UTF-8 on every host; plain char would
  // mean the local code page on Windows.
  return fs::path(
      std::u8string(reinterpret_cast<const char8_t*>(guest_name.data()), guest_name.size()));
}

std::string GuestName(const fs::path& host_name) {
  const std::u8string text = host_name.u8string();
  return std::string(text.begin(), text.end());
}

uint32_t Device::Create(std::string prefix, const fs::path& folder, bool read_only,
                        std::shared_ptr<Device>* out) {
  std::error_code ec;
  // LeadsInside compares canonical paths with this root, so the root must be free of links and
  // dots itself.
  fs::path root = fs::canonical(folder, ec);
  if (ec) return kStatusObjectPathNotFound;
  if (!fs::is_directory(root, ec)) return kStatusNotADirectory;
  out->reset(new Device(std::move(prefix), std::move(root), read_only));
  return kStatusSuccess;
}

bool Device::LeadsInside(const fs::path& host_path) const {
  std::error_code ec;
  const fs::path target = fs::canonical(host_path, ec);
  if (ec) return false;  // a link to nothing, or a loop of links
  // Compares whole path parts, not characters: for the root /data/game the target /data/game2 is
  // outside, though its text begins the same.
  auto [root_end, target_at] =
      std::mismatch(root_.begin(), root_.end(), target.begin(), target.end());
  return root_end == root_.end();
}

HostLookup Device::Resolve(const std::vector<std::string>& names) const {
  HostLookup lookup;
  fs::path path = root_;  // the deepest entry found so far
  bool is_directory = true;
  bool exists = true;
  for (size_t i = 0; i < names.size() && exists; ++i) {
    if (!is_directory) {
      lookup.status = kStatusObjectPathNotFound;
      return lookup;
    }
    const std::optional<std::string> found = FindName(path, names[i]);
    if (!found) {
      // Only the last name may be missing, which lets a caller create it; a missing folder on the
      // way is an error.
      if (i + 1 < names.size()) {
        lookup.status = kStatusObjectPathNotFound;
        return lookup;
      }
      exists = false;
      break;
    }
    path /= HostName(*found);
    std::error_code ec;
    // symlink_status looks at the link itself, where status would follow it and never report a
    // link.
    if (fs::is_symlink(fs::symlink_status(path, ec)) && !LeadsInside(path)) {
      XRT_LOG_WARN(GetLoggerRaw("vfs"), "Refused {}: a link there leads outside {} or nowhere",
                   DisplayPath(prefix_, names, i + 1), GuestName(root_));
      lookup.status = kStatusAccessDenied;
      return lookup;
    }
    is_directory = fs::is_directory(fs::status(path, ec));
  }
  // Every link on the way was checked above; this catches whatever else a
  // host may redirect through (junctions, mount tricks).
  if (!LeadsInside(path)) {
    XRT_LOG_WARN(GetLoggerRaw("vfs"), "Refused {}: it leads outside {}",
                 DisplayPath(prefix_, names, names.size()), GuestName(root_));
    lookup.status = kStatusAccessDenied;
    return lookup;
  }
  lookup.status = kStatusSuccess;
  lookup.exists = exists;
  lookup.is_directory = exists && is_directory;
  // A missing entry makes the loop stop at its parent, so the guest's spelling is added here. With
  // no names at all the root exists, so back() is not reached on an empty list.
  lookup.host_path = exists ? std::move(path) : path / HostName(names.back());
  return lookup;
}

std::optional<std::string> Device::FindName(const fs::path& folder, const std::string& name) const {
  std::error_code ec;
  // The exact spelling wins without a listing. A link to nowhere counts as found too, so that
  // Resolve can refuse it rather than call it missing.
  if (fs::exists(fs::symlink_status(folder / HostName(name), ec))) return name;

  const std::string lower = AsciiLower(name);
  std::optional<std::string> cached;
  {
    std::lock_guard lock(cache_mutex_);
    if (auto names = folders_.find(folder); names != folders_.end()) {
      if (auto it = names->second.find(lower); it != names->second.end()) cached = it->second;
    }
  }
  // The cached name may have been deleted or renamed since, so it counts only if the host still
  // has it.
  if (cached && fs::exists(fs::symlink_status(folder / HostName(*cached), ec))) return cached;

  std::unordered_map<std::string, std::string> names;
  fs::directory_iterator it(folder, ec);
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    std::string host = GuestName(it->path().filename());
    auto [entry, inserted] = names.try_emplace(AsciiLower(host), host);
    // Directory order varies between hosts, so the smallest name in byte order is kept: of Data
    // and DATA it is DATA, whichever comes first.
    if (!inserted && host < entry->second) entry->second = std::move(host);
  }
  std::optional<std::string> found;
  if (auto entry = names.find(lower); entry != names.end()) found = entry->second;
  std::lock_guard lock(cache_mutex_);
  folders_[folder] = std::move(names);
  return found;
}

std::vector<DirEntry> Device::List(const fs::path& folder, std::string_view pattern) const {
  std::vector<DirEntry> entries;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
    std::string name = GuestName(it->path().filename());
    if (!MatchesPattern(name, pattern)) continue;
    // A separate error code, so that one unreadable entry is skipped without ending the loop,
    // which stops on ec.
    std::error_code link_ec;
    if (it->is_symlink(link_ec) && !LeadsInside(it->path())) continue;
    HostStat stat;
    if (StatHostPath(it->path(), &stat) != kStatusSuccess) continue;
    entries.push_back(DirEntry{std::move(name), MakeFileInfo(stat, read_only_)});
  }
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return entries;
}

uint32_t Device::QueryVolume(VolumeInfo* out) const {
  std::error_code ec;
  const fs::space_info space = fs::space(root_, ec);
  if (ec) return kStatusUnsuccessful;
  out->total_bytes = space.capacity;
  out->free_bytes = read_only_ ? 0 : space.available;
  out->read_only = read_only_;
  return kStatusSuccess;
}

}  // namespace xrt::vfs
