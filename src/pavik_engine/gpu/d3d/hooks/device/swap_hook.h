#pragma once
// The end of a game frame: the frame's bookkeeping on the game's thread
// (swap counter, an end-of-frame fence, dirty marks for the next frame's
// first capture) and the frame handed to the render thread, which paces the
// game to at most one frame ahead of it.

#include <cstdint>

#include "xrt/guest/ppc_context.h"

namespace pavik::gpu {

void DeviceSwap(uint32_t device, uint32_t front_buffer);

void D3DDevice_Swap_hook(PPCContext& ctx, uint8_t* base);

}  // namespace pavik::gpu
