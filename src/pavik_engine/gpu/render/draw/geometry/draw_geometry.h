#pragma once
// How a captured draw's geometry reaches the host: guest index data
// converted (and rebased) into host indices, triangle fans, quad lists and
// line loops rewritten for the host's topologies, and tessellated patches
// turned into instanced grids. Render thread under the Video's device mutex.

#include <cstdint>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/render/draw/draw_call.h"

namespace pavik::gpu {

// Guest primitive types the geometry preparation treats specially.
inline constexpr uint32_t kPrimPointList = 1;
inline constexpr uint32_t kPrimTriangleFan = 5;
inline constexpr uint32_t kPrimRectangleList = 8;
inline constexpr uint32_t kPrimLineLoop = 12;
inline constexpr uint32_t kPrimQuadList = 13;
inline constexpr uint32_t kPrimTrianglePatch = 17;
inline constexpr uint32_t kPrimQuadPatch = 18;

// What the host draw records. Zero it and set instanceCount to 1 before
// preparing.
struct DrawGeometry {
  uint8_t indexed = 0;
  uint32_t indexCount = 0;       // indices per instance
  rhi::RenderIndexBufferView indexView;  // buffer, offset, byte size, 16/32-bit format
  uint32_t vertexCount = 0;      // vertices per instance of a non-indexed draw
  uint32_t firstVertex = 0;      // first guest vertex the draw reads
  uint32_t vertexRange = 0;      // guest vertices from firstVertex the draw reads
  uint32_t instanceCount = 1;
  uint8_t tessellated = 0;       // a patch draw; enters the pipeline key
};

// The tessellated grid the vertex shader builds from vertex and instance
// numbers.
struct TessellationParams {
  uint32_t kind = 0;         // 1 triangle patches, 2 quad patches
  uint32_t level = 0;        // grid divisions per patch edge, 1 to 64
  uint32_t baseVertex = 0;
  uint32_t firstVertex = 0;  // written by the draw for draws that are not tessellated
};

// The captured draw's parameters as the geometry preparation reads them.
struct DrawParamsView {
  uint32_t primitiveType = 0;
  bool indexed = false;
  uint32_t startVertex = 0;
  uint32_t count = 0;
  uint32_t baseVertex = 0;
  uint32_t startIndex = 0;
  bool tessellated = false;
  const void* userIndexData = nullptr;
  bool userIndex32 = false;
};
DrawParamsView ReadDrawParams(const DrawCall& call);

// `device`: the draw's 12,888-byte guest device image (big-endian words).
// False drops the draw; no host work has been done then.
bool PrepareTessellation(const uint8_t* device, const DrawCall& call, DrawGeometry& geometry,
                         TessellationParams& tessellation);
bool PrepareGeometry(const uint8_t* device, const DrawCall& call, DrawGeometry& geometry);

}  // namespace pavik::gpu
