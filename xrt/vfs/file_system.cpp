/*
 * Resolves guest paths to host entries through a table of devices, and opens, creates or inspects
 * what they name. A path is parsed, its device found by the lower-case prefix and its names
 * resolved below that device; only then does the disposition decide between opening and creating.
 * Threads share the device table: lookups take its lock shared, registration and removal take it
 * exclusively, and the host work happens outside it. Devices are held by shared pointers, so an
 * open in progress survives the removal of its device.
 */
#include "xrt/vfs/file_system.h"

#include <mutex>

#include "xrt/base/logging.h"
#include "xrt/vfs/guest_path.h"
#include "xrt/vfs/host_file.h"
#include "xrt/vfs/status.h"

namespace xrt::vfs {
namespace {

// The default action suits a refusal made before an entry is known to exist; OpenFound passes
// kExists once it has seen one.
OpenResult Refused(uint32_t status, CreateAction action = CreateAction::kDoesNotExist) {
  OpenResult result;
  result.status = status;
  result.action = action;
  return result;
}

// True for the dispositions that discard the contents of an existing file, whether or not they may
// also create one.
bool Truncates(Disposition disposition) {
  return disposition == Disposition::kSupersede || disposition == Disposition::kOverwrite ||
         disposition == Disposition::kOverwriteIf;
}

CreateAction ActionOnExisting(Disposition disposition) {
  switch (disposition) {
    case Disposition::kSupersede:
      return CreateAction::kSuperseded;
    case Disposition::kOverwrite:
    case Disposition::kOverwriteIf:
      return CreateAction::kOverwritten;
    // Covers kOpen and kOpenIf. kCreate does not get here, because OpenFound has already refused
    // it for an existing entry.
    default:
      return CreateAction::kOpened;
  }
}

OpenResult OpenFound(const std::shared_ptr<const Device>& device, std::string_view guest_path,
                     const HostLookup& at, Disposition disposition, Access access, OpenKind kind) {
  // A folder can only be opened or created.
  if (kind == OpenKind::kDirectory && disposition != Disposition::kOpen &&
      disposition != Disposition::kCreate && disposition != Disposition::kOpenIf) {
    return Refused(kStatusInvalidParameter);
  }
  std::unique_ptr<HostFile> host;
  if (at.exists) {
    if (disposition == Disposition::kCreate)
      return Refused(kStatusObjectNameCollision, CreateAction::kExists);
    // With kAny a folder passes, unless the disposition would empty it.
    if (at.is_directory && (kind == OpenKind::kFile || Truncates(disposition))) {
      return Refused(kStatusFileIsADirectory, CreateAction::kExists);
    }
    if (!at.is_directory && kind == OpenKind::kDirectory) {
      return Refused(kStatusNotADirectory, CreateAction::kExists);
    }
    // Must come before the host open, because kTruncate empties the file as part of opening it. A
    // kOpenIf that asks only to read still passes.
    if (device->read_only() && (Truncates(disposition) || access.write || access.erase)) {
      return Refused(kStatusAccessDenied, CreateAction::kExists);
    }
    if (!at.is_directory) {
      const bool truncate = Truncates(disposition);
      // Emptying needs a writable host handle even when the guest asked only to read. The File
      // below still gets the guest's own access, so the wider handle grants the guest nothing
      // more.
      const uint32_t status =
          HostFile::Open(at.host_path, truncate ? HostOpen::kTruncate : HostOpen::kExisting,
                         truncate || access.write, &host);
      if (status != kStatusSuccess) return Refused(status, CreateAction::kExists);
    }
    // For a folder, host is still null here, which is how File holds one.
    auto file = std::make_shared<File>(device, std::string(guest_path), at.host_path, access,
                                       std::move(host));
    return OpenResult{kStatusSuccess, ActionOnExisting(disposition), std::move(file)};
  }

  // Nothing is there, so the dispositions that need an existing file end here and the others go on
  // to create one.
  if (disposition == Disposition::kOpen || disposition == Disposition::kOverwrite) {
    return Refused(kStatusObjectNameNotFound);
  }
  if (device->read_only()) return Refused(kStatusAccessDenied);
  // kCreateNew fails if the name has appeared since the lookup, so an entry made in between is
  // never reported as created here.
  const uint32_t status =
      kind == OpenKind::kDirectory
          ? CreateHostDirectory(at.host_path)
          : HostFile::Open(at.host_path, HostOpen::kCreateNew, access.write, &host);
  if (status != kStatusSuccess) return Refused(status);
  auto file = std::make_shared<File>(device, std::string(guest_path), at.host_path, access,
                                     std::move(host));
  return OpenResult{kStatusSuccess, CreateAction::kCreated, std::move(file)};
}

}  // namespace

uint32_t VirtualFileSystem::RegisterDevice(std::string_view prefix,
                                           const std::filesystem::path& folder, bool read_only) {
  const std::optional<std::string> name = NormalizeDevicePrefix(prefix);
  if (!name) return kStatusObjectNameInvalid;
  std::shared_ptr<Device> device;
  if (const uint32_t status = Device::Create(*name, folder, read_only, &device);
      status != kStatusSuccess) {
    XRT_LOG_ERROR(GetLoggerRaw("vfs"), "Cannot mount {} on {}: not an existing folder", *name,
                  GuestName(folder));
    return status;
  }
  std::unique_lock lock(mutex_);
  // emplace leaves an existing entry alone, so a taken prefix keeps its first device and the new
  // one is dropped.
  if (!devices_.emplace(*name, device).second) return kStatusObjectNameCollision;
  XRT_LOG_INFO(GetLoggerRaw("vfs"), "Mounted {} at {}{}", *name, GuestName(device->root()),
               read_only ? " (read-only)" : "");
  return kStatusSuccess;
}

bool VirtualFileSystem::UnregisterDevice(std::string_view prefix) {
  const std::optional<std::string> name = NormalizeDevicePrefix(prefix);
  if (!name) return false;
  std::unique_lock lock(mutex_);
  // Drops the table's reference only; each open File holds its own reference to the device.
  return devices_.erase(*name) != 0;
}

// A success status does not mean that the entry exists. Callers must also check lookup.exists;
// when it is false, Open may create the entry at lookup.host_path.
VirtualFileSystem::Target VirtualFileSystem::Find(std::string_view guest_path) const {
  Target target;
  GuestPath path;
  target.status = ParseGuestPath(guest_path, &path);
  if (target.status != kStatusSuccess) {
    XRT_LOG_WARN(GetLoggerRaw("vfs"), "Refused guest path {:?}: {:08X}", guest_path, target.status);
    return target;
  }
  {
    // The device pointer is copied under the lock and the lock released before Resolve, so
    // registration need not wait for the resolving of names.
    std::shared_lock lock(mutex_);
    if (auto it = devices_.find(path.device); it != devices_.end()) target.device = it->second;
  }
  if (!target.device) {
    target.status = kStatusObjectPathNotFound;
    return target;
  }
  target.lookup = target.device->Resolve(path.names);
  target.status = target.lookup.status;
  return target;
}

OpenResult VirtualFileSystem::Open(std::string_view guest_path, Disposition disposition,
                                   Access access, OpenKind kind) {
  const Target target = Find(guest_path);
  OpenResult result =
      target.status == kStatusSuccess
          ? OpenFound(target.device, guest_path, target.lookup, disposition, access, kind)
          : Refused(target.status);
  if (result.status != kStatusSuccess) {
    XRT_LOG_DEBUG(GetLoggerRaw("vfs"), "Open {} (disposition {}) failed: {:08X}", guest_path,
                  static_cast<uint32_t>(disposition), result.status);
  }
  return result;
}

uint32_t VirtualFileSystem::QueryAttributes(std::string_view guest_path, FileInfo* out) {
  const Target target = Find(guest_path);
  if (target.status != kStatusSuccess) return target.status;
  if (!target.lookup.exists) return kStatusObjectNameNotFound;
  HostStat stat;
  const uint32_t status = StatHostPath(target.lookup.host_path, &stat);
  // *out is written only on success; on failure the caller's record keeps its old contents.
  if (status == kStatusSuccess) *out = MakeFileInfo(stat, target.device->read_only());
  return status;
}

uint32_t RegisterGameDataDevices(VirtualFileSystem& vfs, const std::filesystem::path& folder) {
  const uint32_t status = vfs.RegisterDevice("game:", folder, true);
  if (status != kStatusSuccess) return status;
  const uint32_t second = vfs.RegisterDevice("d:", folder, true);
  // Both names or neither: if "d:" is taken, the "game:" registered just above is removed again,
  // so a failed call leaves no half of the pair behind.
  if (second != kStatusSuccess) vfs.UnregisterDevice("game:");
  return second;
}

}  // namespace xrt::vfs
