// Guest space reservation on Windows: the space is reserved in one piece to
// find a base, then rebuilt at that base from a reserved low part (committed
// as the heaps hand it out) and views of one pagefile-backed section for the
// physical ranges. Another thread may take part of the range in between, so
// the whole attempt is retried a few times.

#include <windows.h>

#include "xrt/base/logging.h"
#include "xrt/guest/memory.h"

namespace xrt::memory {
namespace {

constexpr uint32_t kPhysicalViews[] = {0xA0000000u, 0xC0000000u, 0xE0000000u};

}  // namespace

bool Memory::MapGuestSpace() {
  auto* logger = GetLoggerRaw("core");
  physical_mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                         kPhysicalSize, nullptr);
  if (!physical_mapping_) {
    XRT_LOG_ERROR(logger, "CreateFileMapping for guest physical memory failed: {}",
                  GetLastError());
    return false;
  }
  for (int attempt = 0; attempt < 8; ++attempt) {
    void* probe = VirtualAlloc(nullptr, kGuestSpaceSize, MEM_RESERVE, PAGE_NOACCESS);
    if (!probe) break;
    auto* base = static_cast<uint8_t*>(probe);
    VirtualFree(probe, 0, MEM_RELEASE);

    bool ok = VirtualAlloc(base, 0xA0000000u, MEM_RESERVE, PAGE_NOACCESS) == base;
    void* views[4] = {};
    for (int i = 0; ok && i < 3; ++i) {
      uint8_t* at = base + kPhysicalViews[i];
      views[i] = MapViewOfFileEx(physical_mapping_, FILE_MAP_ALL_ACCESS, 0, 0, kPhysicalSize, at);
      ok = views[i] == at;
    }
    if (ok) {
      uint8_t* wrap = base + 0x100000000ull;
      views[3] = MapViewOfFileEx(physical_mapping_, FILE_MAP_ALL_ACCESS, 0, 0,
                                 kUpperPhysicalHostOffset, wrap);
      ok = views[3] == wrap;
    }
    if (ok) {
      virtual_membase_ = base;
      return true;
    }
    for (void* view : views) {
      if (view) UnmapViewOfFile(view);
    }
    VirtualFree(base, 0, MEM_RELEASE);
  }
  XRT_LOG_ERROR(logger, "Reserving the guest space failed: {}", GetLastError());
  CloseHandle(physical_mapping_);
  physical_mapping_ = nullptr;
  return false;
}

void Memory::UnmapGuestSpace() {
  if (virtual_membase_) {
    for (uint32_t view : kPhysicalViews) UnmapViewOfFile(virtual_membase_ + view);
    UnmapViewOfFile(virtual_membase_ + 0x100000000ull);
    VirtualFree(virtual_membase_, 0, MEM_RELEASE);
  }
  if (physical_mapping_) CloseHandle(physical_mapping_);
  virtual_membase_ = nullptr;
  physical_membase_ = nullptr;
  physical_mapping_ = nullptr;
}

bool Memory::Commit(uint32_t address, uint32_t size) {
  if (address >= 0xA0000000u) return true;  // physical views are always backed
  return VirtualAlloc(virtual_membase_ + address, size, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

bool Memory::IsCommitted(uint32_t address) const {
  MEMORY_BASIC_INFORMATION info = {};
  if (VirtualQuery(TranslateVirtual(address), &info, sizeof(info)) != sizeof(info)) return false;
  return info.State == MEM_COMMIT;
}

}  // namespace xrt::memory
