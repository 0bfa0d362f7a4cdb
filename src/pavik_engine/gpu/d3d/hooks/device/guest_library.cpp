/*
 * Keeps one process-wide table of library addresses and reads guest words through it; finding the
 * device takes two reads, and a zero on the way gives 0.
 */
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_library.h"

#include "src/pavik_engine/gpu/guest/guest_memory.h"

namespace pavik::gpu {

GuestLibraryData& GuestLibrary() {
  static GuestLibraryData data;
  return data;
}

uint32_t ReadLibraryWord(uint32_t address) { return address != 0 ? ReadGuestWord(address) : 0; }

}  // namespace pavik::gpu

namespace pavik::gpu {

uint32_t GuestDeviceAddress() {
  const uint32_t holder = ReadLibraryWord(GuestLibrary().device_pointer);
  return ReadLibraryWord(holder);
}

}  // namespace pavik::gpu
