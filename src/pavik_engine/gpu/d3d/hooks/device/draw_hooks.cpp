#include "src/pavik_engine/gpu/d3d/hooks/device/draw_hooks.h"

#include <mutex>
#include <unordered_map>

#include "src/pavik_engine/gpu/backend/queued/queued_operations.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_arguments.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/guest_records.h"
#include "src/pavik_engine/gpu/guest/render_link.h"

namespace pavik::gpu {

namespace {

// The vertex area of each live device, allocated at its first Begin.
struct VertexAreas {
  std::mutex mutex;
  std::unordered_map<uint32_t, uint32_t> by_device;
};

VertexAreas& Areas() {
  static VertexAreas areas;
  return areas;
}

// Takes the device's area out of the table; its address, 0 when it had none.
uint32_t TakeVertexArea(uint32_t device) {
  VertexAreas& areas = Areas();
  std::lock_guard lock(areas.mutex);
  const auto it = areas.by_device.find(device);
  if (it == areas.by_device.end()) return 0;
  const uint32_t area = it->second;
  areas.by_device.erase(it);
  return area;
}

// The byte count of a draw in 64 bits, or 0 when it is not 1 to 4 MiB.
uint32_t DrawBytes(uint32_t vertex_count, uint32_t stride) {
  const uint64_t size = uint64_t{vertex_count} * stride;
  return size >= 1 && size <= kVertexAreaSize ? static_cast<uint32_t>(size) : 0;
}

DrawCall Describe(uint32_t primitive_type, uint32_t vertex_count, const void* vertices,
                  uint32_t stride) {
  DrawCall call;
  call.primitive_type = primitive_type;
  call.count_word = vertex_count;
  call.vertex_count = vertex_count;
  call.user_vertex_data = vertices;
  call.vertex_stride = stride;
  return call;
}

}  // namespace

void DeviceDrawVerticesUP(uint32_t device, uint32_t primitive_type, uint32_t vertex_count,
                          uint32_t vertices, uint32_t stride) {
  if (!RendererReady() || vertices == 0) return;
  // Bounded as a Begin is: a count and stride whose product wraps in 32
  // bits, or passes the 4 MiB a draw may carry, draw nothing.
  const uint32_t bytes = DrawBytes(vertex_count, stride);
  if (bytes == 0) return;
  QueueDrawUserData(device, Describe(primitive_type, vertex_count, GuestToHost(vertices), stride),
                    bytes, 0);
}

uint32_t DeviceBeginVertices(uint32_t device, uint32_t primitive_type, uint32_t vertex_count,
                             uint32_t stride) {
  const uint32_t bytes = DrawBytes(vertex_count, stride);
  const GuestDeviceRef d = GuestDeviceRef::FromGuest(device);
  if (bytes == 0 || !d) return 0;
  d->saved_ring_pointer = d->ring_write.get();
  uint32_t area = 0;
  {
    VertexAreas& areas = Areas();
    std::lock_guard lock(areas.mutex);
    uint32_t& entry = areas.by_device[device];
    if (entry == 0) entry = records::AllocPhysicalBlock(kVertexAreaSize);
    area = entry;
  }
  if (area == 0) return 0;
  uint8_t* host = GuestToHost(area);
  const DrawCall call = Describe(primitive_type, vertex_count, host, stride);
  if (RendererReady()) {
    QueueDraw(device, call, host, bytes);
  } else {
    PrepareGuestDeviceCapture(device);
  }
  return area;
}

void DeviceEndVertices(uint32_t device) {
  const GuestDeviceRef d = GuestDeviceRef::FromGuest(device);
  // Without a Begin there is no saved pointer; address 0 must never become
  // the ring space the guest library writes its next command to.
  if (!d || d->saved_ring_pointer == 0) return;
  d->ring_write = d->saved_ring_pointer.get();
}

void ForgetVertexArea(uint32_t device) { TakeVertexArea(device); }

void ReleaseVertexArea(uint32_t device) { records::FreePhysicalBlock(TakeVertexArea(device)); }

void D3DDevice_DrawVerticesUP_hook(PPCContext& ctx, uint8_t*) {
  DeviceDrawVerticesUP(Arg(ctx.r3), Arg(ctx.r4), Arg(ctx.r5), Arg(ctx.r6), Arg(ctx.r7));
}

void D3DDevice_BeginVertices_hook(PPCContext& ctx, uint8_t*) {
  ctx.r3 = DeviceBeginVertices(Arg(ctx.r3), Arg(ctx.r4), Arg(ctx.r5), Arg(ctx.r6));
}

void D3DDevice_EndVertices_hook(PPCContext& ctx, uint8_t*) { DeviceEndVertices(Arg(ctx.r3)); }

}  // namespace pavik::gpu
