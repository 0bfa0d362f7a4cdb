#pragma once
// Guest shaders as host shaders: the built-in shader table that the shader
// tools generate, its zstd-compressed DXIL and SPIR-V blobs, and the SPIR-V
// package for a build whose blobs are empty.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "rhi/rhi.h"
#include "shader_recompiler/tools/shader_cache_rows.h"
#include "src/pavik_engine/gpu/render/shader_library/spirv_package.h"

namespace pavik::gpu {

constexpr uint32_t kShaderCacheLayout = 7;

struct CompressedBlob {
  const uint8_t* data = nullptr;
  size_t compressedSize = 0;
  size_t decompressedSize = 0;
};

// The generated table: rows sorted by hash, ascending, without duplicates.
struct ShaderTable {
  const ShaderCacheEntry* entries = nullptr;
  size_t count = 0;
  uint32_t layout = 0;
  CompressedBlob spirv;  // smol-v encoded SPIR-V of every row
  CompressedBlob dxil;
  // The rows' vertex inputs, each row's at its offset.
  const ShaderVertexInput* vertexInputs = nullptr;
  size_t vertexInputCount = 0;
  // The rows' literal constants, each row's at its offset.
  const ShaderLiteral* literals = nullptr;
  size_t literalCount = 0;
};

// A blob decompressed once, when first needed.
struct DecompressedCache {
  std::once_flag once;
  std::vector<uint8_t> bytes;  // empty when the blob is empty or did not decompress
};

// Start of the decompressed bytes, or null; the first call decompresses
// (thread-safe) and logs "{label} shader cache decompression failed" on a
// failure.
const uint8_t* Decompress(DecompressedCache& cache, const uint8_t* compressed, size_t compressedSize,
                          size_t decompressedSize, const char* label);

// Bytes of built-in shader code decompressed so far, by every library.
uint64_t ShaderCacheDecompressedBytes();

// XXH3-64 of a guest shader container; its length is the sum of its
// big-endian words at bytes 4 and 8.
uint64_t HashShaderContainer(const uint8_t* container);
size_t ShaderContainerLength(const uint8_t* container);

class ShaderLibrary {
 public:
  // `spirvBackend`: the host takes SPIR-V (Vulkan); otherwise DXIL.
  ShaderLibrary(const ShaderTable& table, bool spirvBackend);

  // The row with that hash, or null (always null for a table of another
  // layout, which is reported once).
  const ShaderCacheEntry* FindShaderEntry(uint64_t hash);

  // The row's vertex inputs; none when they lie outside the table's.
  std::span<const ShaderVertexInput> VertexInputs(const ShaderCacheEntry& entry) const;
  // The row's literal constants; none when they lie outside the table's.
  std::span<const ShaderLiteral> Literals(const ShaderCacheEntry& entry) const;

  // Null without a device or without code for the shader.
  std::unique_ptr<rhi::RenderShader> CreateGuestShader(rhi::RenderDevice* device, const ShaderCacheEntry& entry);

  // Bit i of the eight words: the shader declares SpecId 1000 + i.
  void SpecConstantMask(const ShaderCacheEntry& entry, uint32_t mask[8]);

  // The row's built-in SPIR-V, decoded; false without one.
  bool BuiltInSpirv(const ShaderCacheEntry& entry, std::vector<uint32_t>& words);

  // The package, opened on first use (Vulkan only).
  SpirvPackage& Package();
  // The package's part of the Vulkan pipeline-cache key.
  std::string SpirvPackageKey() { return Package().Key(); }

 private:
  const uint8_t* SpirvBlob();
  std::unique_ptr<rhi::RenderShader> CreateFromSpirv(rhi::RenderDevice& device, const ShaderCacheEntry& entry);

  ShaderTable table_;
  bool spirvBackend_;
  std::atomic<bool> layoutReported_{false};
  DecompressedCache spirvCache_;
  DecompressedCache dxilCache_;
  std::mutex reportedMutex_;
  std::unordered_set<uint64_t> reportedHashes_;
  SpirvPackage package_;
};

}  // namespace pavik::gpu
