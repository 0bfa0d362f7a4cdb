/*
 * Owns the one guest heap and publishes it as the active allocator; both functions hold the same
 * mutex, so setup and shutdown cannot overlap.
 */
#include "xrt/runtime/crt_heap.h"

#include <memory>
#include <mutex>

#include "xrt/base/logging.h"
#include "xrt/guestlib/crt/allocator.h"

namespace xrt::kernel::crt {
namespace {

constexpr int32_t kMaxHeapSizeMb = 1024;

std::mutex g_heap_mutex;
std::unique_ptr<xrt::crt::HeapAllocator> g_heap;

}  // namespace

bool InitHeap(int32_t size_mb, memory::Memory& memory) {
  spdlog::logger* log = GetLoggerRaw("core");
  if (size_mb < 1 || size_mb > kMaxHeapSizeMb) {
    XRT_LOG_ERROR(log, "The guest C runtime heap size {} MB is not between 1 and {} MB", size_mb,
                  kMaxHeapSizeMb);
    return false;
  }
  std::lock_guard lock(g_heap_mutex);
  if (g_heap) {
    XRT_LOG_ERROR(log, "The guest C runtime heap is already set up");
    return false;
  }
  // The range check above keeps the shift within 32 bits: 1024 MB becomes 0x40000000.
  g_heap = xrt::crt::HeapAllocator::Create(memory, static_cast<uint32_t>(size_mb) << 20);
  if (!g_heap) return false;
  xrt::crt::SetActiveAllocator(g_heap.get());
  XRT_LOG_INFO(log, "Guest C runtime heap: {} MB at {:08X}", size_mb, g_heap->range_base());
  return true;
}

void ShutdownHeap() {
  std::lock_guard lock(g_heap_mutex);
  if (!g_heap) return;
  // The active allocator is a plain pointer to the heap, so it is cleared before the heap is
  // destroyed; another allocator set meanwhile stays active.
  if (xrt::crt::ActiveAllocator() == g_heap.get()) xrt::crt::SetActiveAllocator(nullptr);
  g_heap.reset();
}

}  // namespace xrt::kernel::crt
