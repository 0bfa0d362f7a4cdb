// Guest space reservation on POSIX hosts: anonymous memory that the host
// commits page by page on first touch, and one shared memory object mapped at
// each physical view.

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "xrt/base/logging.h"
#include "xrt/guest/memory.h"

namespace xrt::memory {
namespace {

bool MapPhysicalView(uint8_t* at, int fd, size_t size, off_t physical = 0) {
  void* view = mmap(at, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, physical);
  return view == at;
}

}  // namespace

bool Memory::MapGuestSpace() {
  auto* logger = GetLoggerRaw("core");
  void* space = mmap(nullptr, kGuestSpaceSize, PROT_NONE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (space == MAP_FAILED) {
    XRT_LOG_ERROR(logger, "mmap of the guest space failed: {}", std::strerror(errno));
    return false;
  }
  virtual_membase_ = static_cast<uint8_t*>(space);

  // Everything below the physical views is ordinary memory; the first 64 KB
  // stay inaccessible.
  void* low = mmap(virtual_membase_ + kLowGuard, 0xA0000000u - kLowGuard, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
  physical_fd_ = memfd_create("xrt-guest-physical", MFD_CLOEXEC);
  bool ok = low != MAP_FAILED && physical_fd_ >= 0 && ftruncate(physical_fd_, kPhysicalSize) == 0;
  for (uint32_t view : {0xA0000000u, 0xC0000000u}) {
    ok = ok && MapPhysicalView(virtual_membase_ + view, physical_fd_, kPhysicalSize);
  }
  // The upper view starts one page into physical memory, at its own guest
  // address, so that its addresses translate like all others; its last page
  // wraps to the start of physical memory.
  constexpr uint32_t kUpperViewEnd = kUpperPhysicalView + (kPhysicalSize - kUpperPhysicalHostOffset);
  ok = ok && MapPhysicalView(virtual_membase_ + kUpperPhysicalView, physical_fd_,
                             kPhysicalSize - kUpperPhysicalHostOffset, kUpperPhysicalHostOffset);
  ok = ok && MapPhysicalView(virtual_membase_ + kUpperViewEnd, physical_fd_, kUpperPhysicalHostOffset);
  if (!ok) {
    XRT_LOG_ERROR(logger, "Mapping the guest physical views failed: {}", std::strerror(errno));
    UnmapGuestSpace();
    return false;
  }
  return true;
}

void Memory::UnmapGuestSpace() {
  if (virtual_membase_) munmap(virtual_membase_, kGuestSpaceSize);
  if (physical_fd_ >= 0) close(physical_fd_);
  virtual_membase_ = nullptr;
  physical_membase_ = nullptr;
  physical_fd_ = -1;
}

bool Memory::Commit(uint32_t, uint32_t) { return true; }

bool Memory::IsCommitted(uint32_t) const { return true; }

}  // namespace xrt::memory
