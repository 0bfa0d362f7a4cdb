#include "src/pavik_engine/gpu/guest/guest_memory.h"

#include <atomic>
#include <cstring>

#include "xrt/guest/memory.h"
#include "xrt/guest/memory_access.h"

namespace pavik::gpu {

namespace {

std::atomic<uint8_t*> g_physical_base{nullptr};

}  // namespace

void CacheGuestMemoryBases() {
  xrt::memory::Memory* memory = xrt::memory::ActiveMemory();
  g_physical_base.store(memory ? memory->physical_membase() : nullptr, std::memory_order_relaxed);
}

xrt::memory::Memory* GuestMemory() { return xrt::memory::ActiveMemory(); }

uint8_t* PhysicalToHost(uint32_t physical) {
  xrt::memory::Memory* memory = xrt::memory::ActiveMemory();
  if (memory && g_physical_base.load(std::memory_order_relaxed) != memory->physical_membase()) {
    CacheGuestMemoryBases();
  }
  uint8_t* base = g_physical_base.load(std::memory_order_relaxed);
  // A GPU physical address lies below 0x20000000; a word of guest data that
  // claims more keeps its low 29 bits, so that no address read from the
  // game reaches past the 512 MiB of the physical mapping.
  return base ? base + (physical & (xrt::memory::kPhysicalSize - 1)) : nullptr;
}

uint32_t HostToGuest(const void* host) {
  xrt::memory::Memory* memory = xrt::memory::ActiveMemory();
  return memory && host ? memory->HostToGuestVirtual(host) : 0;
}

uint32_t ReadGuestWord(uint32_t address) {
  uint32_t value;
  std::memcpy(&value, GuestToHost(address), 4);
  return xrt::ByteSwap(value);
}

void WriteGuestWord(uint32_t address, uint32_t value) {
  value = xrt::ByteSwap(value);
  std::memcpy(GuestToHost(address), &value, 4);
}

uint32_t GpuPhysicalAddress(uint32_t address) {
  return (address & 0x1FFFFFFF) + (address >= xrt::memory::kUpperPhysicalView ? 0x1000 : 0);
}

}  // namespace pavik::gpu
