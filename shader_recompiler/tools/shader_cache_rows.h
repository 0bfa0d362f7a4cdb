#pragma once
// The three row types of the shader-cache source that the shader tools
// generate (layout 7); the renderer reads its built-in shader table through
// them.

#include <cstddef>
#include <cstdint>

struct ShaderCacheEntry {
  uint64_t hash;  // HashShaderContainer of the guest container
  uint32_t dxilOffset;
  uint32_t dxilSize;  // 0: no DXIL
  uint32_t spirvOffset;
  uint32_t spirvSize;  // 0: no built-in SPIR-V (smol-v encoded)
  uint32_t specConstantsMask;
  uint32_t memoryFetchSlots;
  uint32_t textureFetchConstantsUsed;
  uint32_t memExportStreamConstants[8];
  uint32_t usedFloatConstants[8];
  uint32_t vertexInputOffset;
  uint32_t vertexInputCount;
  uint32_t literalOffset;
  uint32_t literalCount;
  uint32_t shaderFlags;
};

struct ShaderVertexInput {
  uint8_t usage;
  uint8_t usageIndex;
  uint8_t slot;  // vertex fetch register 78 to 95 (stream 95 - slot)
  uint8_t format;
  uint8_t flags;
  uint8_t stride;  // in 32-bit words
  uint16_t offset;  // in 32-bit words
};

struct ShaderLiteral {
  uint32_t reg;
  uint32_t values[4];
};
