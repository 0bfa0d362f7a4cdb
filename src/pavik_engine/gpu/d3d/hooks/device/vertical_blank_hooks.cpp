#include "src/pavik_engine/gpu/d3d/hooks/device/vertical_blank_hooks.h"

#include <atomic>

#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_arguments.h"
#include "xrt/guest/code_space.h"
#include "xrt/guest/memory_access.h"

namespace pavik::gpu {

namespace {

// The game stores the callback on its own thread while the vertical-blank
// thread may be running the handler: the word is written and read whole.
std::atomic_ref<uint32_t> CallbackWord(GuestDeviceRef device) {
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(&device->vertical_blank_callback));
}

}  // namespace

void D3DDevice_SetVerticalBlankCallback_hook(PPCContext& ctx, uint8_t* base) {
  const GuestDeviceRef device = GuestDeviceRef::FromGuest(Arg(ctx.r3), base);
  if (!device) return;
  CallbackWord(device).store(xrt::ByteSwap(Arg(ctx.r4)), std::memory_order_release);
}

void D3DDevice_VerticalBlankHandler_hook(PPCContext& ctx, uint8_t* base) {
  const GuestDeviceRef device = GuestDeviceRef::FromGuest(Arg(ctx.r3), base);
  if (!device) return;
  const uint32_t callback = xrt::ByteSwap(CallbackWord(device).load(std::memory_order_acquire));
  if (callback == 0) return;

  // A call through the stored routine word, as the handler in the main
  // image makes it: the device is the callback's argument.
  ctx.r3 = device.address;
  ctx.last_indirect_target = callback;
  const RecompiledFunction routine = xrt::runtime::ResolveIndirectFunction(callback);
  if (!routine) xrt::runtime::ReportMissingFunction(ctx, callback, "default");
  routine(ctx, base);
}

}  // namespace pavik::gpu
