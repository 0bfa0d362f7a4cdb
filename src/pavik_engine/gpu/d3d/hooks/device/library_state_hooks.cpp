/*
 * Unpacks guest registers into setter calls and carries out the blend-control and vertex-constant
 * setters. Both setters check their range before they touch the record, so a refused call logs a
 * warning and changes nothing. A null device is passed over silently, after those checks. Each
 * write to the record is followed by its dirty bits.
 */
#include "src/pavik_engine/gpu/d3d/hooks/device/library_state_hooks.h"

#include <cstring>

#include "src/pavik_engine/gpu/d3d/hooks/device/device_bits.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/device_setters.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/setter_helpers.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_arguments.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"

namespace pavik::gpu {

using namespace device_bits;
using namespace setter_helpers;

namespace {

constexpr uint32_t kVertexConstantCount = 256;
constexpr uint32_t kConstantsPerDirtyGroup = 4;
constexpr uint64_t kVectorBytes = sizeof(GuestDeviceState::constants0[0]);

GuestDeviceRef Device(const PPCContext& ctx, uint8_t* base) { return GuestDeviceRef::FromGuest(Arg(ctx.r3), base); }

}  // namespace

void RefuseSamplerState(uint32_t state, uint32_t sampler) {
  PAVIK_LOG_WARN("D3D: sampler state {} for sampler {} refused: there are {} samplers", state, sampler, kSamplerCount);
}

void D3DDevice_SetBlendControl_hook(PPCContext& ctx, uint8_t* base) {
  DeviceSetBlendControl(Device(ctx, base), Arg(ctx.r4), Arg(ctx.r5));
}

void D3DDevice_SetVertexShaderConstantF_hook(PPCContext& ctx, uint8_t* base) {
  DeviceSetVertexShaderConstants(Device(ctx, base), Arg(ctx.r4), Arg(ctx.r5), Arg(ctx.r6));
}

void DeviceSetBlendControl(GuestDeviceRef device, uint32_t target, uint32_t word) {
  if (target >= kRenderTargetCount) {
    PAVIK_LOG_WARN("D3D: blend control for render target {} refused: there are {} targets", target, kRenderTargetCount);
    return;
  }
  if (!device) return;
  device->SetWord(kBlendControlWords[target], word);
  MarkDirty(*device.host, 2, Bit(kBlendControlDirtyBits[target]));
}

void DeviceSetVertexShaderConstants(GuestDeviceRef device, uint32_t first, uint32_t data, uint32_t count) {
  // Leaving here also keeps `last` below from wrapping: first 0 with count 0 would make it
  // 0xFFFFFFFF.
  if (count == 0) return;
  // In 64 bits, so that a huge count cannot wrap to a small range.
  const uint64_t bytes = uint64_t{count} * kVectorBytes;
  // The sum needs 64 bits too: first 0xFFFFFFFF with count 1 would wrap to 0 and pass the test.
  if (uint64_t{first} + count > kVertexConstantCount || !InGuestSpace(data, bytes)) {
    PAVIK_LOG_WARN("D3D: {} vertex constants from register {} (data {:#010x}) refused: the area holds {}", count, first,
                   data, kVertexConstantCount);
    return;
  }
  if (!device) return;
  GuestDeviceState& d = *device.host;
  std::memcpy(d.constants0[first], GuestToHost(data), static_cast<size_t>(bytes));
  const uint32_t last = first + count - 1;
  // A group that the range only partly covers is marked as well: first 6 with count 5 ends at
  // register 10, so groups 1 and 2 set bits 62 and 61.
  for (uint32_t group = first / kConstantsPerDirtyGroup; group <= last / kConstantsPerDirtyGroup; ++group) {
    MarkDirty(d, 0, Bit(63 - group));
  }
}

}  // namespace pavik::gpu
