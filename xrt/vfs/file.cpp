/*
 * Implements an open guest file or folder on top of a host file, with its access rights, its
 * position and its directory listing. Transfers first pass CheckTransfer, which turns away folders
 * and missing rights, and then use the host file under mutex_, which also guards the position, the
 * listing and the delete flag. A File without a host file is a folder: it has no data to transfer,
 * but QueryDirectory steps through its entries. Deletion is only noted by SetDeleteOnClose and
 * carried out by the destructor.
 */
#include "xrt/vfs/file.h"

#include <algorithm>

#include "xrt/base/logging.h"
#include "xrt/vfs/status.h"

namespace xrt::vfs {
namespace {

constexpr uint32_t kFileReadData = 0x00000001;
constexpr uint32_t kFileWriteData = 0x00000002;
constexpr uint32_t kFileAppendData = 0x00000004;
constexpr uint32_t kDelete = 0x00010000;
constexpr uint32_t kGenericAll = 0x10000000;
constexpr uint32_t kGenericWrite = 0x40000000;
constexpr uint32_t kGenericRead = 0x80000000;

}  // namespace

// Folds the generic and the specific bits into three rights: 0x80000000 gives read alone,
// 0x10000000 gives all three, and the right to append counts as write.
Access AccessFromMask(uint32_t mask) {
  Access access;
  access.read = (mask & (kGenericRead | kGenericAll | kFileReadData)) != 0;
  access.write = (mask & (kGenericWrite | kGenericAll | kFileWriteData | kFileAppendData)) != 0;
  access.erase = (mask & (kDelete | kGenericAll)) != 0;
  return access;
}

File::File(std::shared_ptr<const Device> device, std::string guest_path,
           std::filesystem::path host_path, Access access, std::unique_ptr<HostFile> host)
    : device_(std::move(device)),
      guest_path_(std::move(guest_path)),
      host_path_(std::move(host_path)),
      access_(access),
      is_directory_(!host),
      host_(std::move(host)) {}

File::~File() {
  if (!delete_on_close_) return;
  // The host file must be closed before it can go on every host.
  host_.reset();
  const uint32_t status = RemoveHostEntry(host_path_, is_directory());
  if (status != kStatusSuccess) {
    XRT_LOG_WARN(GetLoggerRaw("vfs"), "Could not delete {} ({}): {:08X}", guest_path_,
                 GuestName(host_path_), status);
  }
}

uint32_t File::CheckTransfer(bool write) const {
  if (is_directory()) return kStatusInvalidDeviceRequest;
  if (write ? !access_.write : !access_.read) return kStatusAccessDenied;
  return kStatusSuccess;
}

IoResult File::Read(std::span<uint8_t> buffer, std::optional<uint64_t> offset) {
  // A plain read is a scattered read with one segment, so both share the rules on position and end
  // of file.
  const std::span<uint8_t> segments[] = {buffer};
  return ReadScatter(segments, buffer.size(), offset);
}

IoResult File::ReadScatter(std::span<const std::span<uint8_t>> segments, uint64_t length,
                           std::optional<uint64_t> offset) {
  if (const uint32_t status = CheckTransfer(false); status != kStatusSuccess) return {status, 0};
  uint64_t capacity = 0;
  for (const std::span<uint8_t>& segment : segments) capacity += segment.size();
  // The segments may hold more than `length` but not less; this is refused before anything is
  // read.
  if (capacity < length) return {kStatusInvalidParameter, 0};

  std::lock_guard lock(mutex_);
  // An explicit offset replaces the position for this transfer, and a successful transfer then
  // moves the position to its end, offset or not.
  const uint64_t start = offset.value_or(position_);
  uint64_t done = 0;
  for (const std::span<uint8_t>& segment : segments) {
    if (done == length) break;
    // Caps the last segment: with segments of 4 and 8 bytes and a length of 10, the reads are 4
    // and then 6 bytes.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(segment.size(), length - done));
    size_t got = 0;
    if (const uint32_t status = host_->ReadAt(start + done, segment.data(), want, &got);
        status != kStatusSuccess) {
      // The position stays where it was, though the first `done` bytes of the segments are already
      // filled.
      return {status, done};
    }
    done += got;
    if (got < want) break;  // the end of the file
  }
  // End of file is reported only when nothing at all was read; a short read succeeds with its
  // count, and a read of length 0 succeeds even at the end.
  if (done == 0 && length != 0) return {kStatusEndOfFile, 0};
  position_ = start + done;
  return {kStatusSuccess, done};
}

IoResult File::Write(std::span<const uint8_t> data, std::optional<uint64_t> offset) {
  if (const uint32_t status = CheckTransfer(true); status != kStatusSuccess) return {status, 0};
  std::lock_guard lock(mutex_);
  const uint64_t start = offset.value_or(position_);
  size_t done = 0;
  const uint32_t status = host_->WriteAt(start, data.data(), data.size(), &done);
  // Moves past the bytes that were written, also when the write failed partway.
  position_ = start + done;
  return {status, done};
}

uint32_t File::QueryInfo(FileInfo* out) const {
  HostStat stat;
  std::lock_guard lock(mutex_);
  // A folder has no host file to ask, so it is looked up by its path.
  const uint32_t status = host_ ? host_->Stat(&stat) : StatHostPath(host_path_, &stat);
  if (status == kStatusSuccess) *out = MakeFileInfo(stat, device_->read_only());
  return status;
}

uint64_t File::position() const {
  std::lock_guard lock(mutex_);
  return position_;
}

void File::SetPosition(uint64_t position) {
  std::lock_guard lock(mutex_);
  position_ = position;
}

uint32_t File::SetEndOfFile(uint64_t size) {
  if (const uint32_t status = CheckTransfer(true); status != kStatusSuccess) return status;
  std::lock_guard lock(mutex_);
  return host_->Resize(size);
}

uint32_t File::SetDeleteOnClose(bool remove) {
  if (!access_.erase) return kStatusAccessDenied;
  std::lock_guard lock(mutex_);
  if (remove && is_directory()) {
    // Only an empty folder can go; say so now rather than fail at the close.
    std::error_code ec;
    // An iterator that differs from the end iterator stands on an entry, so the folder is not
    // empty.
    if (std::filesystem::directory_iterator(host_path_, ec) !=
        std::filesystem::directory_iterator()) {
      return kStatusDirectoryNotEmpty;
    }
  }
  delete_on_close_ = remove;
  return kStatusSuccess;
}

uint32_t File::Flush() {
  if (const uint32_t status = CheckTransfer(true); status != kStatusSuccess) return status;
  std::lock_guard lock(mutex_);
  return host_->Flush();
}

uint32_t File::QueryDirectory(std::string_view pattern, bool restart, const EntrySink& take) {
  if (!is_directory()) return kStatusInvalidParameter;
  std::lock_guard lock(mutex_);
  // The pattern counts only when the listing is taken; later calls go on through the same entries,
  // whatever pattern they pass, until `restart`.
  const bool fresh = restart || !listing_started_;
  if (fresh) {
    listing_ = device_->List(host_path_, pattern);
    listing_next_ = 0;
    listing_started_ = true;
  }
  // An empty result on a fresh listing means that nothing matched; on a later call it means that
  // all entries have been handed out.
  if (listing_next_ == listing_.size()) return fresh ? kStatusNoSuchFile : kStatusNoMoreFiles;
  // An entry that `take` refuses stays next in line: if it accepts three of five, this call
  // succeeds and the next one begins with the fourth. If it refuses the very first, nothing was
  // delivered and the result is an overflow. `take` runs while mutex_ is held.
  const size_t first = listing_next_;
  while (listing_next_ < listing_.size() && take(listing_[listing_next_])) ++listing_next_;
  return listing_next_ == first ? kStatusBufferOverflow : kStatusSuccess;
}

}  // namespace xrt::vfs
