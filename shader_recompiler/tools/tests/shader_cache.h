#pragma once
// The names the shader-cache source defines, as the compiled shader-cache
// test reads them.

#include <cstddef>
#include <cstdint>

#include "shader_recompiler/tools/shader_cache_rows.h"

extern ShaderCacheEntry g_shaderCacheEntries[];
extern ShaderVertexInput g_shaderVertexInputs[];
extern ShaderLiteral g_shaderLiterals[];
extern const uint8_t g_compressedSpirvCache[];
extern const size_t g_spirvCacheCompressedSize;
extern const size_t g_spirvCacheDecompressedSize;
extern const size_t g_shaderCacheEntryCount;
extern const uint32_t g_shaderCacheLayout;
