#pragma once
// The work-block heap: 1,500 blocks of 64 bytes from which object types take
// the work areas their records have no room for.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kWorkBlockCount = 1500;
inline constexpr uint32_t kWorkBlockSize = 64;
// The tag of blocks taken without one.
inline constexpr uint32_t kUntaggedWorkBlocks = 0xFEDCBA98;

// Where an object record keeps the run of blocks it holds.
struct WorkBlockDescriptor {
  be<uint32_t> address;  // the first block: the work area
  be<uint32_t> first;    // its index
  be<uint32_t> count;    // blocks held, 0 = none
  be<uint32_t> size;     // bytes asked for
  be<uint32_t> tag;      // the routine that asked, or kUntaggedWorkBlocks
};
XRT_CHECK_SIZE(WorkBlockDescriptor, 20);

inline constexpr uint32_t kWorkBlockDescriptorOffset = 2304;

inline gp<WorkBlockDescriptor> WorkBlocksOf(uint32_t object) {
  return gp<WorkBlockDescriptor>(object + kWorkBlockDescriptorOffset);
}

// 1 when a run of free blocks for `size` bytes was found and given to the
// object, else 0.
uint32_t AllocWorkBlocks(GuestContext& c, uint32_t object, uint32_t size, uint32_t tag);
// Gives back the run the object holds (the descriptor keeps its other words).
void FreeWorkBlocks(GuestContext& c, uint32_t object);

}  // namespace orvane::module
