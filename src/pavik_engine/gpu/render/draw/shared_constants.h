#pragma once
// The per-draw block every generated shader reads as its shared constant
// buffer (b2 space 4 on Direct3D 12; set 7 and the push constant's third
// device address on Vulkan). The draw path builds one in its stack frame per
// draw, lets each fill write its range, and uploads the 1,360 bytes into the
// frame's upload ring at 256-byte alignment. A GPU-visible layout: every
// offset below is fixed by the shader prologue and the shader common header,
// every value is in host byte order.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pavik::gpu {

struct SharedConstants {
  // Texture words by fetch constant: 32 for two-dimensional textures, 32 for
  // three-dimensional ones, 32 for cubes; then one sampler word per fetch
  // constant. Written by the texture word fill or copied by chain reuse.
  uint32_t textureWords[96];
  uint32_t samplerWords[32];
  // The 256 boolean constants, bit b of word w = constant 32 w + b.
  uint32_t boolConstants[8];
  float shaderOffset[2];
  float alphaThreshold;
  uint32_t alphaTestFunc;  // 0-7; 7 = always
  uint64_t fetchDataAddress;
  float shaderScale[2];
  // Word n: byte offset of vertex fetch constant n's data in the fetch data
  // block, or-ed with its endian mode in bits 0-1.
  uint32_t vertexFetchSlots[96];
  uint64_t memExportAddress;  // Vulkan; zero on Direct3D 12
  uint32_t shaderTransform;
  uint32_t fetchDataSize;
  // Guest address, size, offset in the export buffer, 0.
  uint32_t memExportStreams[4][4];
  // Tessellation kind, level, base vertex, first vertex (the first vertex is
  // written for every draw, tessellated or not).
  uint32_t tessellation[4];
  // Vertex fetch constant, element offset and stream stride in words, type.
  uint32_t boundFetches[16][4];
  float pointSize[2];
  float pointSizeLimits[2];
  float guestViewportSize[2];
  float renderScale;
  float largestFloat;  // bits 0x7F7FFFFF
  float tileOrigin[2];
  uint32_t zero[2];
};

// The bytes that the partial clear zeroes: everything after the texture and
// sampler words, which the texture fill or chain reuse always write whole.
constexpr size_t kSharedConstantsWordsBytes = 512;
constexpr size_t kSharedConstantsTailBytes = 848;
constexpr uint32_t kLargestFiniteFloatBits = 0x7F7FFFFFu;
constexpr uint32_t kAlphaTestAlways = 7;

static_assert(sizeof(SharedConstants) == 1360);
static_assert(kSharedConstantsWordsBytes + kSharedConstantsTailBytes == sizeof(SharedConstants));
static_assert(offsetof(SharedConstants, textureWords) == 0);
static_assert(offsetof(SharedConstants, samplerWords) == 384);
static_assert(offsetof(SharedConstants, boolConstants) == 512);
static_assert(offsetof(SharedConstants, shaderOffset) == 544);
static_assert(offsetof(SharedConstants, alphaThreshold) == 552);
static_assert(offsetof(SharedConstants, alphaTestFunc) == 556);
static_assert(offsetof(SharedConstants, fetchDataAddress) == 560);
static_assert(offsetof(SharedConstants, shaderScale) == 568);
static_assert(offsetof(SharedConstants, vertexFetchSlots) == 576);
static_assert(offsetof(SharedConstants, memExportAddress) == 960);
static_assert(offsetof(SharedConstants, shaderTransform) == 968);
static_assert(offsetof(SharedConstants, fetchDataSize) == 972);
static_assert(offsetof(SharedConstants, memExportStreams) == 976);
static_assert(offsetof(SharedConstants, tessellation) == 1040);
static_assert(offsetof(SharedConstants, tessellation) + 12 == 1052);
static_assert(offsetof(SharedConstants, boundFetches) == 1056);
static_assert(offsetof(SharedConstants, pointSize) == 1312);
static_assert(offsetof(SharedConstants, pointSizeLimits) == 1320);
static_assert(offsetof(SharedConstants, guestViewportSize) == 1328);
static_assert(offsetof(SharedConstants, renderScale) == 1336);
static_assert(offsetof(SharedConstants, largestFloat) == 1340);
static_assert(offsetof(SharedConstants, tileOrigin) == 1344);
static_assert(offsetof(SharedConstants, zero) == 1352);

// Starts a draw's block: zeroes the tail only when `partial` (the words are
// written whole later), else the whole block; then the largest finite float.
inline void ResetSharedConstants(SharedConstants& shared, bool partial) {
  auto* bytes = reinterpret_cast<uint8_t*>(&shared);
  if (partial) {
    std::memset(bytes + kSharedConstantsWordsBytes, 0, kSharedConstantsTailBytes);
  } else {
    std::memset(bytes, 0, sizeof(SharedConstants));
  }
  std::memcpy(&shared.largestFloat, &kLargestFiniteFloatBits, sizeof(uint32_t));
}

}  // namespace pavik::gpu
