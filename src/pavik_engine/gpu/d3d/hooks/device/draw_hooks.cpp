#include "src/pavik_engine/gpu/d3d/hooks/device/draw_hooks.h"

#include <atomic>
#include <limits>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "src/pavik_engine/gpu/backend/queued/queued_operations.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_arguments.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/guest_records.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/guest/render_link.h"
#include "xrt/kit/args.h"

namespace pavik::gpu {

namespace {

// An indexed draw that BeginIndexedVertices opened in the device's vertex
// area: its vertices at the start, its indices after them. The game writes
// both and closes the draw (EndVertices), which queues it with their bytes.
struct IndexedDraw {
  uint32_t primitive_type = 0;
  uint32_t base_vertex = 0;
  uint32_t vertex_count = 0;
  uint32_t stride = 0;
  uint32_t index_count = 0;
  uint32_t vertex_bytes = 0;
  uint32_t index_offset = 0;
  uint32_t index_bytes = 0;
};

struct VertexArea {
  uint32_t address = 0;
  std::optional<IndexedDraw> open_indexed;
};

// The vertex area of each device address, allocated at its first Begin and
// kept for the process: a record released and made again reuses it.
struct VertexAreas {
  std::mutex mutex;
  std::unordered_map<uint32_t, VertexArea> by_device;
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
  const uint32_t area = it->second.address;
  areas.by_device.erase(it);
  return area;
}

// The device's area for a new Begin, allocated at the first; 0 when guest
// memory refused it. The area then carries `indexed`: a draw left open by an
// earlier Begin is never closed.
uint32_t OpenVertexArea(uint32_t device, std::optional<IndexedDraw> indexed) {
  VertexAreas& areas = Areas();
  std::lock_guard lock(areas.mutex);
  VertexArea& entry = areas.by_device[device];
  if (entry.address == 0) entry.address = records::AllocPhysicalBlock(kVertexAreaSize);
  entry.open_indexed = entry.address != 0 ? indexed : std::nullopt;
  return entry.address;
}

// The indexed draw the device's area carries, taken out; none after a
// BeginVertices.
std::optional<IndexedDraw> TakeIndexedDraw(uint32_t device, uint32_t& area) {
  VertexAreas& areas = Areas();
  std::lock_guard lock(areas.mutex);
  const auto it = areas.by_device.find(device);
  if (it == areas.by_device.end()) return std::nullopt;
  area = it->second.address;
  return std::exchange(it->second.open_indexed, std::nullopt);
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

// The indexed draw's layout in the vertex area; none when its vertices and
// indices do not fit there together.
std::optional<IndexedDraw> LayOutIndexedDraw(uint32_t primitive_type, uint32_t base_vertex,
                                             uint32_t vertex_count, uint32_t index_count,
                                             uint32_t stride) {
  IndexedDraw draw{primitive_type, base_vertex, vertex_count, stride, index_count};
  draw.vertex_bytes = DrawBytes(vertex_count, stride);
  const uint64_t index_offset = (uint64_t{draw.vertex_bytes} + kIndexAlignment - 1) & ~uint64_t{kIndexAlignment - 1};
  const uint64_t index_bytes = uint64_t{index_count} * kIndexBytes16;
  if (draw.vertex_bytes == 0 || index_count == 0 || index_offset + index_bytes > kVertexAreaSize) {
    return std::nullopt;
  }
  draw.index_offset = static_cast<uint32_t>(index_offset);
  draw.index_bytes = static_cast<uint32_t>(index_bytes);
  return draw;
}

std::atomic<uint32_t> g_refused_indexed_logs{0};

}  // namespace

void DeviceDrawVerticesUP(uint32_t device, uint32_t primitive_type, uint32_t vertex_count,
                          uint32_t vertices, uint32_t stride) {
  if (!RendererReady() || vertices == 0) return;
  // A count and stride whose product passes 32 bits would copy fewer bytes
  // than the draw reads: such a draw draws nothing.
  const uint64_t bytes = uint64_t{vertex_count} * stride;
  if (bytes > std::numeric_limits<uint32_t>::max()) return;
  QueueDrawUserData(device, Describe(primitive_type, vertex_count, GuestToHost(vertices), stride),
                    static_cast<uint32_t>(bytes), 0);
}

uint32_t DeviceBeginVertices(uint32_t device, uint32_t primitive_type, uint32_t vertex_count,
                             uint32_t stride) {
  const uint32_t bytes = DrawBytes(vertex_count, stride);
  const GuestDeviceRef d = GuestDeviceRef::FromGuest(device);
  // Device 0 has no record: saving its ring pointer would write into guest
  // memory near address 0, so such a Begin hands out no area.
  if (bytes == 0 || !d) return 0;
  d->saved_ring_pointer = d->ring_write.get();
  const uint32_t area = OpenVertexArea(device, std::nullopt);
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

IndexedVertexSpaces DeviceBeginIndexedVertices(uint32_t device, uint32_t primitive_type,
                                               uint32_t base_vertex, uint32_t vertex_count,
                                               uint32_t index_count, uint32_t index_format,
                                               uint32_t stride) {
  const GuestDeviceRef d = GuestDeviceRef::FromGuest(device);
  if (!d) return {};
  const std::optional<IndexedDraw> draw =
      index_format == kIndexFormat16
          ? LayOutIndexedDraw(primitive_type, base_vertex, vertex_count, index_count, stride)
          : std::nullopt;
  if (!draw) {
    if (WithinLogLimit(g_refused_indexed_logs, 1)) {
      PAVIK_LOG_WARN(
          "D3D: an indexed draw of {} vertices of {} bytes and {} indices of format {} refused: the vertex area "
          "holds {} bytes of vertices and 16-bit indices",
          vertex_count, stride, index_count, index_format, kVertexAreaSize);
    }
    return {};
  }
  d->saved_ring_pointer = d->ring_write.get();
  // A Begin draw still waiting for its vertices takes them from the area
  // before it is handed out again.
  PrepareGuestDeviceCapture(device);
  const uint32_t area = OpenVertexArea(device, draw);
  if (area == 0) return {};
  return {area + draw->index_offset, area};
}

void DeviceEndVertices(uint32_t device) {
  const GuestDeviceRef d = GuestDeviceRef::FromGuest(device);
  if (!d) return;
  uint32_t area = 0;
  if (const std::optional<IndexedDraw> draw = TakeIndexedDraw(device, area); draw && RendererReady()) {
    const uint8_t* host = GuestToHost(area);
    DrawCall call = Describe(draw->primitive_type, draw->vertex_count, host, draw->stride);
    call.flag = 1;  // indexed
    call.count_word = draw->index_count;
    call.wide_word = draw->base_vertex;  // the first index, in the high half, is 0
    call.user_index_data = host + draw->index_offset;
    QueueDrawUserData(device, call, draw->vertex_bytes, draw->index_bytes);
  }
  // Without a Begin there is no saved pointer; address 0 must never become
  // the ring space the guest library writes its next command to.
  if (d->saved_ring_pointer == 0) return;
  d->ring_write = d->saved_ring_pointer.get();
}

void ForgetVertexArea(uint32_t device) { TakeVertexArea(device); }

void D3DDevice_DrawVerticesUP_hook(PPCContext& ctx, uint8_t*) {
  DeviceDrawVerticesUP(Arg(ctx.r3), Arg(ctx.r4), Arg(ctx.r5), Arg(ctx.r6), Arg(ctx.r7));
}

void D3DDevice_BeginVertices_hook(PPCContext& ctx, uint8_t*) {
  ctx.r3 = DeviceBeginVertices(Arg(ctx.r3), Arg(ctx.r4), Arg(ctx.r5), Arg(ctx.r6));
}

void D3DDevice_BeginIndexedVertices_hook(PPCContext& ctx, uint8_t* base) {
  const IndexedVertexSpaces spaces = DeviceBeginIndexedVertices(
      Arg(ctx.r3), Arg(ctx.r4), Arg(ctx.r5), Arg(ctx.r6), Arg(ctx.r7), Arg(ctx.r8), Arg(ctx.r9));
  // The ninth argument, the vertex space's word, lies in the parameter area.
  const uint32_t vertex_space = Arg(xrt::kit::detail::ReadPosition(ctx, base, 8));
  if (const uint32_t index_space = Arg(ctx.r10); index_space != 0) WriteGuestWord(index_space, spaces.indices);
  if (vertex_space != 0) WriteGuestWord(vertex_space, spaces.vertices);
}

void D3DDevice_EndVertices_hook(PPCContext& ctx, uint8_t*) { DeviceEndVertices(Arg(ctx.r3)); }

}  // namespace pavik::gpu
