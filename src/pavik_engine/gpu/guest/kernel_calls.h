#pragma once
// Calls from the renderer's host code into the emulated system's exports and
// into guest routines, each with a fresh guest register file: the host-call
// machine state, the stack pointer below the calling guest thread's, r13 and
// the floating-point control word copied from it (the control word copied
// back afterwards).

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "xrt/guest/ppc_context.h"

namespace pavik::gpu {

// Calls the export `name` with the arguments in r3 onwards; its r3.
uint32_t CallKernelExport(std::string_view name, std::initializer_list<uint64_t> args);
// Calls a routine of the hook-function form the same way; its r3.
uint32_t CallGuestRoutine(RecompiledFunction routine, std::initializer_list<uint64_t> args);

}  // namespace pavik::gpu
