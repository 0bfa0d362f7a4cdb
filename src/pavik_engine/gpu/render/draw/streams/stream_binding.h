#pragma once
// The vertex buffers of one draw. For each stream its host layout uses, the
// binding takes a stream the memory-export conversion produced on the GPU,
// the stream cache's persistent copy of the guest data, or a fresh range of
// the frame's upload ring whose conversion is queued for the next kick;
// slot 16 gets a zeroed range for the attributes no stream supplies.
// Redundant vertex-buffer calls are filtered by the vertex-buffer slots of
// the command-list state. Render thread only.

#include <array>
#include <cstdint>
#include <vector>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/render/draw/constants/mem_export.h"
#include "src/pavik_engine/gpu/render/draw/draw_call.h"
#include "src/pavik_engine/gpu/render/draw/geometry/draw_geometry.h"
#include "src/pavik_engine/gpu/render/draw/state/command_list_state.h"
#include "src/pavik_engine/gpu/render/draw/streams/pending_conversions.h"
#include "src/pavik_engine/gpu/render/draw/streams/stream_cache.h"
#include "src/pavik_engine/gpu/render/upload_ring/upload_ring.h"
#include "src/pavik_engine/gpu/render/vertex_format/host_vertex_layout.h"

namespace pavik::gpu {

class Video;
struct ShaderRecord;

// The slot of the attributes that no stream supplies.
inline constexpr uint32_t kDefaultAttributeSlot = 16;
// Where stream `stream`'s guest vertices lie: its fetch constant's range,
// whose count is already cut to the fetch's size, the buffer object and the
// 512 MB physical range.
using StreamGuestDataFn = void (*)(void* context, uint32_t stream, FetchRange& out);

// What one draw binds streams from.
struct StreamBindInputs {
  const DrawCall* call = nullptr;  // primitive type, count, user vertex data
  uint64_t vertexShaderHash = 0;
  const HostVertexLayout* layout = nullptr;
  uint64_t layoutHash = 0;
  const DrawGeometry* geometry = nullptr;  // firstVertex, vertexRange, tessellated
  // The streams the memory-export conversion produced; null when none were.
  const ConvertedStreamBindings* exported = nullptr;
  StreamGuestDataFn guestData = nullptr;
  void* guestDataContext = nullptr;
};

// Decided once per process from the settings and per draw from the tuning.
struct StreamBindRules {
  bool exact = true;         // drune_pavik_exact_streams, not in the A/B test's off half
  bool useMask = true;       // drune_pavik_stream_mask
  bool dumpLooked = false;   // whether draws are looked at for the dump at all
  uint64_t dumpHash = 0;     // the vertex shader the dump names (0 none)
};

// Where the vertex-buffer calls go (the command list).
class VertexBufferSink {
 public:
  virtual ~VertexBufferSink() = default;
  virtual void SetVertexBuffer(uint32_t slot, const rhi::RenderVertexBufferView& view,
                               const rhi::RenderInputSlot& inputSlot) = 0;
};

class StreamBinder {
 public:
  StreamBinder();

  // False when an upload-ring allocation failed (the draw is dropped; the
  // streams bound before it stay bound). `bound`: what the command list
  // holds; the slot-16 range is made again for each of its generations.
  bool BindStreams(const StreamBindInputs& in, const StreamBindRules& rules, UploadRing& ring,
                   VertexBufferSink& sink, CommandListState& bound, StreamCache& cache,
                   PendingConversions& pending);

 private:
  struct UploadSlot {
    StreamKey key;
    UploadAllocation upload;
    uint64_t serial = 0;
  };

  bool BindFromCache(StreamEntry& entry, const rhi::RenderInputSlot& slot, uint32_t hostStride, bool dumped,
                     const StreamBindRules& rules, VertexBufferSink& sink, CommandListState& bound,
                     StreamCache& cache);
  void Dump(const StreamBindInputs& in, uint32_t stream, const HostVertexLayout::Stream& layout,
            const FetchRange& data, const uint8_t* first, uint32_t firstVertex, uint32_t count);

  std::vector<UploadSlot> uploadMemo_;
  UploadAllocation defaultSlotRange_;
  uint64_t defaultSlotGeneration_ = 0;
  std::vector<uint8_t> dumpScratch_;
};

// Sets one vertex-buffer slot unless `bound` holds the same buffer, offset,
// size, stride and input rate there, then remembers them.
void BindVertexBuffer(VertexBufferSink& sink, CommandListState& bound, const rhi::RenderVertexBufferView& view,
                      const rhi::RenderInputSlot& inputSlot);

// The 11-bit start slot of a stream in the upload memo.
uint32_t UploadMemoSlot(const StreamKey& key);
// Whether dump ticket `ticket` is written: 0 to 15, then every 64th.
bool StreamDumpTicketWritten(uint32_t ticket);

// The process's binder on the Video's frame upload ring and command list
// and the command-list state, with each stream's guest data from its fetch
// constant (FetchConstantRange). `exported`: the streams the memory-export
// conversion produced, or null.
bool BindStreams(Video& video, const uint8_t* device, const DrawCall& call, const ShaderRecord* vertexShader,
                 uint64_t vertexShaderHash, const uint32_t* fetchStrides, const HostVertexLayout& layout,
                 uint64_t layoutHash, const DrawGeometry& geometry, const ConvertedStreamBindings* exported);

}  // namespace pavik::gpu
