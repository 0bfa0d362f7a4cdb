#pragma once
// How an image of recompiled code is described to the runtime.

#include <cstddef>
#include <cstdint>

#include "xrt/guest/ppc_context.h"

// One guest routine and the host function that runs it. A table of these ends
// with a pair of zeros.
struct GuestFunctionMapping {
  uint64_t guest;
  RecompiledFunction host;
};

namespace xrt::system {
class KernelState;
}

struct PPCImageInfo {
  uint32_t code_base;
  uint32_t code_size;
  uint32_t image_base;
  uint32_t image_size;
  const GuestFunctionMapping* functions;
  bool crt_heap;  // the image wants the guest C runtime heap set up for it
  uint8_t padding[7];
  void (*register_modules)(xrt::system::KernelState* kernel_state);
};

static_assert(offsetof(PPCImageInfo, code_base) == 0);
static_assert(offsetof(PPCImageInfo, code_size) == 4);
static_assert(offsetof(PPCImageInfo, image_base) == 8);
static_assert(offsetof(PPCImageInfo, image_size) == 12);
static_assert(offsetof(PPCImageInfo, functions) == 16);
static_assert(offsetof(PPCImageInfo, crt_heap) == 24);
static_assert(offsetof(PPCImageInfo, register_modules) == 32);
static_assert(sizeof(PPCImageInfo) == 40);
