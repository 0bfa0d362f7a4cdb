#pragma once
// Where the game image keeps the guest Direct3D library's data that the
// hooks read: the default state tables, the per-format table, the global
// device pointer and a few library words. The program fills it from the
// main image's symbols before the game starts; an address of 0 means the
// datum is not there, and the hooks then take the default the library
// would see in a zeroed word.

#include <cstdint>

#include "xrt/guest/ppc_context.h"

namespace pavik::gpu {

struct GuestLibraryData {
  uint32_t render_state_table = 0;   // 101 rows of 12 bytes
  uint32_t sampler_state_table = 0;  // 20 rows of 12 bytes
  uint32_t format_table = 0;         // 64 two-byte entries by texture format
  uint32_t device_pointer = 0;       // the word that holds the current-device word's address
  uint32_t library_words = 0;        // two words copied into each new device
  uint32_t capabilities = 0;         // the 304-byte capability block
  uint32_t hierarchical_depth_taken = 0;
  uint32_t large_page_off = 0;
  // The system library's routine that answers the calling guest thread's id.
  RecompiledFunction current_thread_id = nullptr;
};

GuestLibraryData& GuestLibrary();

// The guest word at a library address; 0 when the address is 0.
uint32_t ReadLibraryWord(uint32_t address);

}  // namespace pavik::gpu

namespace pavik::gpu {

// The game's current device: the word that the library's device pointer
// names; 0 when there is none.
uint32_t GuestDeviceAddress();

}  // namespace pavik::gpu
