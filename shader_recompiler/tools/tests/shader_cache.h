#pragma once
// The three row types of the shader-cache source (layout 7) and the names the
// source defines, as the compiled shader-cache test reads them.

#include <cstddef>
#include <cstdint>

struct ShaderCacheEntry {
  uint64_t hash;
  uint32_t dxilOffset;
  uint32_t dxilSize;
  uint32_t spirvOffset;
  uint32_t spirvSize;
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
  uint8_t slot;
  uint8_t format;
  uint8_t flags;
  uint8_t stride;
  uint16_t offset;
};

struct ShaderLiteral {
  uint32_t reg;
  uint32_t values[4];
};

extern ShaderCacheEntry g_shaderCacheEntries[];
extern ShaderVertexInput g_shaderVertexInputs[];
extern ShaderLiteral g_shaderLiterals[];
extern const uint8_t g_compressedSpirvCache[];
extern const size_t g_spirvCacheCompressedSize;
extern const size_t g_spirvCacheDecompressedSize;
extern const size_t g_shaderCacheEntryCount;
extern const uint32_t g_shaderCacheLayout;
