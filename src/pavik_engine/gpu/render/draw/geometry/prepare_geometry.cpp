/*
 * Decides what the host draws for a captured call: plain vertices, rewritten indices or an
 * instanced patch grid. Indexed draws run in a fixed order, because conversion, expansion, range
 * and upload all work on the one index scratch; a device index buffer is first looked up in the
 * range cache and offered to it after the upload. Indices are rebased to their minimum, and the
 * geometry records which guest vertices that covers. A false result means that the draw is
 * dropped, though the geometry may already be partly filled.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/draw/geometry/draw_geometry.h"
#include "src/pavik_engine/gpu/render/draw/geometry/geometry_words.h"
#include "src/pavik_engine/gpu/render/draw/geometry/index_data.h"
#include "src/pavik_engine/gpu/render/draw/geometry/index_range_cache.h"

namespace pavik::gpu {

namespace {

constexpr uint32_t kMaxDrawVertices = 2097152;
constexpr uint32_t kMaxPatches = 2097152;
constexpr uint32_t kMaxTessellationVertices = 4194304;
constexpr uint32_t kMaxTessellationLevel = 64;

std::atomic<uint32_t> g_tessellated_type_warnings{0};
std::atomic<uint32_t> g_rectangle_list_warnings{0};

// The rebased host index data of the index scratch, in the frame's upload
// ring.
bool WriteHostIndices(uint32_t minimum, uint32_t range, DrawGeometry& geometry) {
  const std::vector<uint32_t>& scratch = IndexScratch();
  const bool wide = HostIndicesWide(range);
  const uint32_t width = wide ? 4 : 2;
  const uint64_t bytes = uint64_t{scratch.size()} * width;
  UploadAllocation allocation = Video::Get().UploadRingForFrame().Allocate(bytes, 16);
  if (allocation.cpu == nullptr) return false;
  WriteRebasedIndices(scratch, minimum, wide, allocation.cpu);
  geometry.indexed = 1;
  geometry.indexCount = static_cast<uint32_t>(scratch.size());
  geometry.indexView.buffer = rhi::RenderBufferReference(allocation.buffer, allocation.offset);
  geometry.indexView.size = static_cast<uint32_t>(bytes);
  geometry.indexView.format = wide ? rhi::RenderFormat::R32_UINT : rhi::RenderFormat::R16_UINT;
  return true;
}

// The minimum and range of the index scratch into the geometry; false when
// the scratch is empty or spans too many vertices.
bool TakeIndexRange(uint32_t baseVertex, uint32_t& minimum, uint32_t& range, DrawGeometry& geometry) {
  const std::vector<uint32_t>& scratch = IndexScratch();
  if (scratch.empty()) return false;
  uint32_t maximum = 0;
  IndexMinMax(scratch.data(), scratch.size(), minimum, maximum);
  range = maximum - minimum;
  // Bounds the span of the vertices, not the number of indices: two indices far enough apart are
  // enough to drop a draw.
  if (range >= kMaxDrawVertices) return false;
  geometry.firstVertex = minimum + baseVertex;
  geometry.vertexRange = range + 1;
  return true;
}

bool PrepareGeometryLocked(const uint8_t* device, const DrawParamsView& draw, DrawGeometry& geometry) {
  if (draw.primitiveType == kPrimRectangleList) {
    const Video& video = Video::Get();
    if (video.rectangleListGs == nullptr && video.rectangleListHs == nullptr &&
        WithinLogLimit(g_rectangle_list_warnings, 1)) {
      PAVIK_LOG_WARN("Rectangle lists are drawn as triangle lists");
    }
  }
  std::vector<uint32_t>& scratch = IndexScratch();
  if (!draw.indexed) {
    if (draw.count < 1 || draw.count > kMaxDrawVertices) return false;
    geometry.firstVertex = draw.startVertex;
    geometry.vertexRange = draw.count;
    if (!NeedsIndexExpansion(draw.primitiveType)) {
      geometry.vertexCount = draw.count;
      return true;
    }
    // The made-up indices count from 0 because firstVertex already holds the start. A quad list of
    // 8 vertices from 40 becomes 12 indices between 0 and 7, read from vertex 40 on.
    scratch.resize(draw.count);
    for (uint32_t i = 0; i < draw.count; ++i) scratch[i] = i;
    ExpandIndices(draw.primitiveType);
    // Too few vertices for one primitive, such as 3 for a quad list, leave nothing to draw.
    if (scratch.empty()) return false;
    return WriteHostIndices(0, draw.count - 1, geometry);
  }

  // A count of 0 gets past this test and is dropped later, when TakeIndexRange finds the scratch
  // empty.
  if (draw.count > kMaxDrawIndices) return false;
  if (draw.userIndexData != nullptr) {
    // Indices passed with the draw: converted every time, never cached.
    const uint32_t width = draw.userIndex32 ? 4 : 2;
    const auto* source = static_cast<const uint8_t*>(draw.userIndexData) + uint64_t{draw.startIndex} * width;
    // The mode follows the width, since these indices have no buffer object to name one: 2
    // reverses all four bytes, 1 the two bytes of a 16-bit index.
    ConvertGuestIndices(source, draw.count, draw.userIndex32, draw.userIndex32 ? 2 : 1, scratch);
    ExpandIndices(draw.primitiveType);
    uint32_t minimum = 0, range = 0;
    if (!TakeIndexRange(draw.baseVertex, minimum, range, geometry)) return false;
    return WriteHostIndices(minimum, range, geometry);
  }

  GuestIndexBuffer buffer;
  if (!ReadGuestIndexBuffer(device_words::Word(device, geometry_words::kIndexBuffer), buffer)) return false;
  const uint32_t width = buffer.wide ? 4 : 2;
  // Read as given, the draw would take its indices from wherever the start
  // index and the count point, past the buffer's data and even past the
  // guest address space, into memory that may not be mapped at all. The
  // draw is dropped instead when its indices do not all lie inside the
  // buffer's data.
  const uint8_t* source = IndexSpan(buffer, draw.startIndex, draw.count, width);
  if (source == nullptr) return false;
  // `source` already includes the start index, so ranges starting at different places in one
  // buffer get separate entries.
  const IndexRangeKey key = MakeIndexRangeKey(source, draw.count, draw.primitiveType, buffer.endian, buffer.wide);
  if (DrawFromCachedIndexRange(key, draw.baseVertex, geometry)) return true;

  ConvertGuestIndices(source, draw.count, buffer.wide, buffer.endian, scratch);
  ExpandIndices(draw.primitiveType);
  uint32_t minimum = 0, range = 0;
  if (!TakeIndexRange(draw.baseVertex, minimum, range, geometry)) return false;
  if (!WriteHostIndices(minimum, range, geometry)) return false;
  // Comes last so that failed draws are not counted as sightings. This draw uses the ring's data
  // even if a copy is made now; later draws can use the copy.
  CacheIndexRange(key, minimum, range);
  return true;
}

// The largest patch factor below 1,024 plus one (1 when there is none), from
// `count` big-endian floats of the index data; -1, and no adaptive limit,
// when the factors do not all lie inside the buffer's data (read only there,
// as the indices are).
float AdaptiveLimit(const GuestIndexBuffer& buffer, uint32_t startIndex, uint32_t count) {
  const uint8_t* source = IndexSpan(buffer, startIndex, count, 4);
  if (source == nullptr) return -1.0f;
  std::vector<uint32_t>& scratch = IndexScratch();
  ConvertGuestIndices(source, count, true, buffer.endian, scratch);
  float largest = -1.0f;
  for (uint32_t bits : scratch) {
    float v;
    std::memcpy(&v, &bits, 4);
    // A NaN fails these comparisons and is skipped. Factors 3.5, 7 and 2000 leave 7 as the
    // largest, so the limit is 8.
    if (v >= 0.0f && v < 1024.0f && v > largest) largest = v;
  }
  return largest < 0.0f ? 1.0f : largest + 1.0f;
}

bool PrepareTessellationLocked(const uint8_t* device, const DrawParamsView& draw, DrawGeometry& geometry,
                               TessellationParams& tessellation) {
  if (draw.primitiveType != kPrimTrianglePatch && draw.primitiveType != kPrimQuadPatch) {
    if (WithinLogLimit(g_tessellated_type_warnings, 1)) {
      PAVIK_LOG_WARN("Tessellated primitive {} not drawn", draw.primitiveType);
    }
    return false;
  }
  const bool triangles = draw.primitiveType == kPrimTrianglePatch;
  const float lo = std::max(device_words::Float(device, geometry_words::kMinTessellationLevel), 0.0f) + 1.0f;
  const float hi = device_words::Float(device, geometry_words::kMaxTessellationLevel) + 1.0f;
  // With a minimum of 0 and a maximum of 15, lo is 1 and e is 16. A maximum below the minimum has
  // no effect.
  float e = std::max(lo, hi);

  const uint32_t mode = device_words::Word(device, geometry_words::kTessellationControl) & 3;
  // Three or four factors a patch, multiplied in 64 bits so that a huge count cannot wrap below
  // the limit tested before the cast.
  const uint64_t factors = uint64_t{triangles ? 3u : 4u} * draw.count;
  GuestIndexBuffer buffer;
  if (mode == 2 && factors <= kMaxDrawIndices &&
      ReadGuestIndexBuffer(device_words::Word(device, geometry_words::kIndexBuffer), buffer)) {
    const float m = AdaptiveLimit(buffer, draw.startIndex, static_cast<uint32_t>(factors));
    // The factors can lower e but not below lo: with e 16 and a limit of 8, e becomes 8 when lo is
    // 1, and 10 when lo is 10.
    if (m > 0.0f) e = e < m ? e : std::max(lo, m);
  }

  if (draw.count < 1 || draw.count > kMaxPatches) return false;
  const float ceiling = std::ceil(e);
  // Comparing before the cast keeps values that uint32_t cannot hold out of it; a NaN fails both
  // tests and gives level 1.
  uint32_t level = ceiling >= float(kMaxTessellationLevel) ? kMaxTessellationLevel
                   : ceiling >= 1.0f                       ? static_cast<uint32_t>(ceiling)
                                                           : 1;
  // A patch is cut into level squared triangles, or as many cells of two triangles each. The level
  // then falls until all patches together fit the vertex limit: 2000 quad patches at level 64 come
  // down to 18, where 2000 * 6 * 324 is 3,888,000. Level 1 is kept even if it exceeds the limit.
  auto perPatch = [triangles](uint32_t l) { return (triangles ? 3u : 6u) * l * l; };
  while (level > 1 && uint64_t{draw.count} * perPatch(level) > kMaxTessellationVertices) --level;

  geometry.indexed = 0;
  geometry.vertexCount = perPatch(level);
  geometry.firstVertex = draw.baseVertex;
  geometry.vertexRange = draw.count;
  // Each patch is one instance, so vertexCount covers a single patch and the guest range advances
  // by one per patch.
  geometry.instanceCount = draw.count;
  geometry.tessellated = 1;
  tessellation.kind = triangles ? 1 : 2;
  tessellation.level = level;
  tessellation.baseVertex = draw.baseVertex;
  return true;
}

}  // namespace

DrawParamsView ReadDrawParams(const DrawCall& call) {
  DrawParamsView view;
  view.primitiveType = call.primitive_type;
  view.indexed = call.flag != 0;
  view.startVertex = call.first_word;
  view.count = call.count_word;
  // One 64-bit word holds both values, the base vertex in the low half and the start index in the
  // high half: 0x0000000600000064 is base vertex 100 and start index 6.
  view.baseVertex = static_cast<uint32_t>(call.wide_word);
  view.startIndex = static_cast<uint32_t>(call.wide_word >> 32);
  view.tessellated = call.wide_flag != 0;
  view.userIndexData = call.user_index_data;
  view.userIndex32 = call.final_flag != 0;
  return view;
}

bool PrepareGeometry(const uint8_t* device, const DrawCall& call, DrawGeometry& geometry) {
  return PrepareGeometryLocked(device, ReadDrawParams(call), geometry);
}

bool PrepareTessellation(const uint8_t* device, const DrawCall& call, DrawGeometry& geometry,
                         TessellationParams& tessellation) {
  return PrepareTessellationLocked(device, ReadDrawParams(call), geometry, tessellation);
}

}  // namespace pavik::gpu
