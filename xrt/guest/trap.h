#pragma once
// Guest trap instructions (the guest code's assertions) land here. The trap is
// logged and execution continues.

#include <cstdint>

#include "xrt/guest/ppc_context.h"

void ppc_trap(PPCContext& ctx, uint8_t* base, uint16_t type);
