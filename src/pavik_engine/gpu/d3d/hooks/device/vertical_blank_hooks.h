#pragma once
// The device's vertical-blank callback: the game stores a routine in the
// device record, and the library's vertical-blank handler, which the
// vertical-blank interrupt runs, calls it once per vertical blank.

#include <cstdint>

#include "xrt/guest/ppc_context.h"

namespace pavik::gpu {

// (device, routine): the routine the handler calls from now on; 0 for none.
void D3DDevice_SetVerticalBlankCallback_hook(PPCContext& ctx, uint8_t* base);
// (device): calls the device's callback with the device as its argument;
// nothing for a null device or when no callback is stored.
void D3DDevice_VerticalBlankHandler_hook(PPCContext& ctx, uint8_t* base);

}  // namespace pavik::gpu
