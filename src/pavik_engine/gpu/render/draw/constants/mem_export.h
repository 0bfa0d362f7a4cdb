#pragma once
// Memory-export streams: shaders that write to guest memory through a
// stream constant. Before a draw that exports, the exported ranges are
// placed in the frame slot's export buffer and seeded with the newest data
// of those guest ranges; after it, the exported bytes go to the slot's
// readback buffer and the ranges are recorded as pending. Later draws read
// pending ranges on the GPU (straight from the export buffer, or converted
// into host vertex layout) or wait until they are final; a slot's readbacks
// reach guest memory when the slot retires. Render thread, Video's device
// mutex held.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/render/draw/constants/constant_source.h"
#include "src/pavik_engine/gpu/render/draw/draw_call.h"
#include "src/pavik_engine/gpu/render/draw/geometry/draw_geometry.h"
#include "src/pavik_engine/gpu/render/draw/shared_constants.h"

struct ShaderCacheEntry;

namespace pavik::gpu {

class Video;
struct ShaderRecord;
struct VertexDeclarationRecord;

constexpr uint32_t kMaxMemExportStreams = 4;
constexpr uint32_t kGuestPhysicalBytes = 0x20000000;

struct MemExportStream {
  uint32_t address = 0;  // guest physical, below 0x20000000
  uint32_t size = 0;     // bytes
  uint32_t format = 0;   // 6 bits
  uint32_t endian = 0;   // 3 bits
  uint32_t field = 0;    // the stream constant's 3-bit field (word 2 bits 16-18)
};

struct MemExportRange {
  uint32_t address = 0;
  uint32_t length = 0;
  uint64_t offset = 0;  // in the slot's export and readback buffers
};

// Where a vertex stream's data lies for the host.
struct FetchRange {
  const uint8_t* data = nullptr;
  uint32_t stride = 0;
  uint32_t endian = 0;
  uint32_t count = 0;         // size / stride, or 1 for a size with stride 0
  uint32_t guestAddress = 0;  // virtual, when the data lies in the stream source's buffer object
};

struct ExportedStreamConversion {
  uint32_t sourceSlot = 0;
  uint64_t sourceOffset = 0;  // the range's first byte in that slot's export buffer
  uint32_t guestStride = 0;
  uint32_t hostStride = 0;
  uint32_t elementCount = 0;  // exported elements: range size / guest stride
  uint32_t elementsPerVertex = 0;
  uint32_t descriptors[8][2] = {};
};

// Per stream the converted vertices' buffer and offset and their size in
// bytes; a size of 0: the stream was not converted.
struct ConvertedStreamBindings {
  std::array<rhi::RenderBufferReference, 16> views{};
  std::array<uint32_t, 16> sizes{};
};

// Appends the streams of one shader's stream constants to `streams`
// (`count` in and out, at most four).
void GatherMemExportStreams(const ShaderCacheEntry* entry, const ConstantSource& source, MemExportStream* streams,
                            uint32_t& count);

// Bit 0: a pending range of slot 0 overlaps [address, address + size); bit 1
// the same for slot 1.
uint32_t PendingExportOverlap(uint32_t address, uint32_t size);
// Whether vertex fetch constant `fetch` lies wholly inside a pending range,
// with the range's slot and the fetch's first byte in its export buffer.
bool FindExportedFetch(const uint8_t* device, const void* userVertexData, uint32_t fetch, uint32_t& slot,
                       uint64_t& offset);
bool ExportedRangeBufferOffset(uint32_t address, uint32_t size, uint32_t& slot, uint64_t& offset);
// `fetchStrides`: the vertex shader's own per-stream strides in bytes when
// the declaration came from the shader, else null.
void FetchConstantRange(FetchRange& out, const uint8_t* device, const DrawCall& call, const ShaderRecord* vertexShader,
                        const uint32_t* fetchStrides, uint32_t stream);
bool PrepareExportedStreamConversion(const uint8_t* device, const DrawCall& call, const ShaderRecord* vertexShader,
                                     const uint32_t* fetchStrides, const VertexDeclarationRecord* declaration,
                                     uint32_t stream, ExportedStreamConversion& out);
// False only when the output buffer or the descriptor set cannot be made.
bool ConvertExportedStreams(Video& video, const uint8_t* device, const DrawCall& call,
                            const ShaderRecord* vertexShader, const uint32_t* fetchStrides,
                            const VertexDeclarationRecord* declaration, const DrawGeometry& geometry,
                            ConvertedStreamBindings& out);

// Completes frame slots until nothing the draw reads is a pending result.
void WaitForMemExportResults(Video& video, const uint8_t* device, const DrawCall& call,
                             const ShaderRecord* vertexShader, const ShaderRecord* pixelShader,
                             const uint32_t* fetchStrides, const VertexDeclarationRecord* declaration,
                             const MemExportStream* streams, uint32_t count);

bool PrepareMemExportBuffers(Video& video, const MemExportStream* streams, uint32_t count, SharedConstants& shared,
                             uint64_t* offsets);
// The current slot's export buffer, of at least `minimum` bytes; null when
// it cannot be made.
rhi::RenderBuffer* MemExportBuffer(Video& video, uint64_t minimum);
void RecordMemExportResults(Video& video, const MemExportStream* streams, uint32_t count, const uint64_t* offsets);
// After `slot` retired: its readbacks into guest memory (left as it was
// when the readback buffer does not map); the slot's ranges are dropped
// either way.
void CopyMemExportReadbacks(uint32_t slot);
void CopyMemExportReadbacks(Video& video, uint32_t slot);

// The pending ranges of a slot and its fill level (the next free byte of
// its export buffer).
const std::vector<MemExportRange>& PendingExportRanges(uint32_t slot);
uint64_t MemExportFillLevel(uint32_t slot);

// Makes `buffer` at least `minimum` bytes: doubling from 4 MB, the old buffer
// released after the frame. False when no buffer exists afterwards.
bool EnsureNamedBuffer(Video& video, std::unique_ptr<rhi::RenderBuffer>& buffer, uint64_t& capacity,
                       uint64_t minimum, const rhi::RenderBufferDesc& desc, const char* name);

}  // namespace pavik::gpu
