#pragma once
// Guest memory as the renderer's guest layer reaches it: host pointers of
// guest addresses and of GPU physical addresses, through the active guest
// memory (its physical base cached).

#include <cstdint>

#include "xrt/guest/memory.h"

namespace pavik::gpu {

// Keeps the active guest memory's physical base for PhysicalToHost.
void CacheGuestMemoryBases();

// The guest memory the hooks work on; null before the runtime set one.
xrt::memory::Memory* GuestMemory();

// Host pointer of a guest address (null for address 0 or without a guest
// memory).
inline uint8_t* GuestToHost(uint32_t address) {
  uint8_t* base = xrt::memory::ActiveMembase();
  return address != 0 && base != nullptr ? xrt::memory::TranslateVirtual(base, address) : nullptr;
}
// Whether `bytes` from `address` lie in the 32-bit guest space, address 0
// being no guest object.
inline bool InGuestSpace(uint32_t address, uint64_t bytes) {
  return address != 0 && uint64_t{address} + bytes <= uint64_t{1} << 32;
}
// Host pointer of a GPU physical address (below 0x20000000).
uint8_t* PhysicalToHost(uint32_t physical);
// Guest address of a host pointer into the guest space.
uint32_t HostToGuest(const void* host);

// Big-endian words of guest memory (guest address must not be 0).
uint32_t ReadGuestWord(uint32_t address);
void WriteGuestWord(uint32_t address, uint32_t value);

// The physical form of a guest address as GPU words hold it: its low 29
// bits, plus 0x1000 for the upper physical view.
uint32_t GpuPhysicalAddress(uint32_t address);

}  // namespace pavik::gpu
