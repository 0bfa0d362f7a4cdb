// A plug-in library of two routines, built like a gameplay module's library.
// The second routine calls back into the runtime of the program that loaded
// it: it resolves the guest address in r3 and calls what is there.

#include "xrt/guest/code_space.h"
#include "xrt/runtime/plugin_entry.h"

namespace {

constexpr uint32_t kCodeBase = 0x88010000;
constexpr uint32_t kCodeSize = 0x100;

void ReturnMarker(PPCContext& ctx, uint8_t*) { ctx.r3 = 0x600D; }

void CallBack(PPCContext& ctx, uint8_t* base) {
  const RecompiledFunction target =
      xrt::runtime::ResolveIndirectFunction(static_cast<uint32_t>(ctx.r3));
  if (target) target(ctx, base);
}

const GuestFunctionMapping kFunctions[] = {
    {kCodeBase, &ReturnMarker}, {kCodeBase + 8, &CallBack}, {0, nullptr}};

const PPCImageInfo kImage = {kCodeBase, kCodeSize, 0x88000000, 0x30000, kFunctions, false, {},
                             nullptr};

}  // namespace

XRT_MODULE_EXPORT const PPCImageInfo* XrtModule_GetImageInfo() { return &kImage; }

XRT_MODULE_EXPORT void XrtModule_Register(ModuleFunctionRegistry* registry) {
  for (const GuestFunctionMapping* m = kFunctions; m->guest; ++m) {
    registry->RegisterFunction(static_cast<uint32_t>(m->guest), m->host);
  }
}
