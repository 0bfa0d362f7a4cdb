/*
 * Ends a game frame: what was captured is prepared before the deferred chain is reset, then the
 * device record is brought up to date and the front buffer queued with the swap's serial. Ready
 * callbacks run after the frame is queued.
 */
#include "src/pavik_engine/gpu/d3d/hooks/device/swap_hook.h"

#include "src/pavik_engine/gpu/backend/queued/device_capture.h"
#include "src/pavik_engine/gpu/backend/queued/queued_operations.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_setters.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/fences.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "src/pavik_engine/gpu/d3d/hooks/renderer_link.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/frame_statistics.h"
#include "src/pavik_engine/gpu/guest/callbacks.h"
#include "src/pavik_engine/gpu/guest/render_link.h"
#include "xrt/video/latency.h"

namespace pavik::gpu {

void DeviceSwap(uint32_t device, uint32_t front_buffer) {
  drune::pavik_gpu::EndGameFrame();
  xrt::latency::NoteGuestSwap();
  const uint64_t serial = xrt::latency::SwapCount();
  // What the frame captured goes first, and the next frame starts a chain.
  PrepareGuestDeviceCapture(device);
  ResetDeferredChain();
  const GuestDeviceRef d = GuestDeviceRef::FromGuest(device);
  // Without a device record, the frame is still queued and the callbacks still run; only the
  // record's bookkeeping is left out.
  if (!d) {
    render_thread::QueueFrame(front_buffer, serial);
    RunReadyCallbacks();
    return;
  }
  d->swap_counter = d->swap_counter + 1;
  // Both words take the next fence as it stands before the kick and fence are queued below.
  d->fence_at_swap = d->next_fence.get();
  d->fence_at_swap_second = d->next_fence.get();
  d->device_flags &= static_cast<uint8_t>(~0x10);
  QueueKickAndFence(d);
  if (HookRendererLink* link = ActiveHookRendererLink()) link->SetGameGammaRamp(d->gamma_ramp);
  render_thread::QueueFrame(front_buffer, serial);
  RunReadyCallbacks();
  RewindRing(device);
  DeviceMarkAllDirty(d);
}

void D3DDevice_Swap_hook(PPCContext& ctx, uint8_t*) {
  DeviceSwap(static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4));
}

}  // namespace pavik::gpu
