/*
 * Turns a guest shader's hash into a host shader. A container is hashed, the hash is looked up in
 * the sorted table, and the row found leads to code in the DXIL or SPIR-V blob, or to the SPIR-V
 * package. The blobs are shared by the rows, so they are decompressed whole on first need and kept
 * in the library. On the SPIR-V side the package is asked before the built-in blob, both for the
 * module and for its specialization constants.
 */
#include "src/pavik_engine/gpu/render/shader_library/shader_library.h"

#include <xxhash.h>
#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "shader_recompiler/tools/spirv_codec.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"

namespace pavik::gpu {
namespace {

// A plain running total that publishes no other data, so relaxed ordering is enough.
std::atomic<uint64_t> g_decompressedBytes{0};

// Reads the guest's byte order whatever the host's: the bytes 00 00 01 2C give 300.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

std::unique_ptr<rhi::RenderShader> CreateSpirvShader(rhi::RenderDevice& device, const std::vector<uint32_t>& words) {
  return device.createShader(words.data(), words.size() * 4, "main", rhi::RenderShaderFormat::SPIRV);
}

}  // namespace

// The once flag covers failure too: a blob that did not decompress leaves the vector empty, later
// calls return null without another try, and the error is logged once per cache. Concurrent first
// callers wait until the winner has finished, so the bytes may be read afterwards without a lock.
const uint8_t* Decompress(DecompressedCache& cache, const uint8_t* compressed, size_t compressedSize,
                          size_t decompressedSize, const char* label) {
  std::call_once(cache.once, [&] {
    // A table without this blob is a normal case, so it gives null without an error line.
    if (compressedSize == 0 && decompressedSize == 0) return;
    cache.bytes.resize(decompressedSize);
    const size_t produced = ZSTD_decompress(cache.bytes.data(), cache.bytes.size(), compressed, compressedSize);
    if (ZSTD_isError(produced) || produced != decompressedSize) {
      PAVIK_LOG_ERROR("{} shader cache decompression failed", label);
      cache.bytes.clear();
      cache.bytes.shrink_to_fit();
    }
    g_decompressedBytes.fetch_add(cache.bytes.capacity(), std::memory_order_relaxed);
  });
  return cache.bytes.empty() ? nullptr : cache.bytes.data();
}

uint64_t ShaderCacheDecompressedBytes() { return g_decompressedBytes.load(std::memory_order_relaxed); }

// Reads bytes 4 to 11, so at least 12 bytes must be readable. Words of 0x100 and 0x40 give 256 +
// 64 = 320 bytes, and the hash then reads that many from the start of the container.
size_t ShaderContainerLength(const uint8_t* container) {
  return size_t{Be32(container + 4)} + Be32(container + 8);
}

uint64_t HashShaderContainer(const uint8_t* container) {
  return XXH3_64bits(container, ShaderContainerLength(container));
}

ShaderLibrary::ShaderLibrary(const ShaderTable& table, bool spirvBackend)
    : table_(table), spirvBackend_(spirvBackend) {}

// The binary search relies on the rows being sorted by hash. It yields the first row not below the
// key, which may belong to another shader or be the end, hence the equality test. In an empty
// table the search ends at once and the result is null.
const ShaderCacheEntry* ShaderLibrary::FindShaderEntry(uint64_t hash) {
  if (table_.layout != kShaderCacheLayout) {
    // The exchange lets one thread log the mismatch, however many look up shaders at the same
    // time.
    if (!layoutReported_.exchange(true, std::memory_order_relaxed)) {
      PAVIK_LOG_ERROR("Shader cache layout {} does not match the renderer's {}; rebuild it", table_.layout,
                      kShaderCacheLayout);
    }
    return nullptr;
  }
  const ShaderCacheEntry* end = table_.entries + table_.count;
  const ShaderCacheEntry* it = std::lower_bound(
      table_.entries, end, hash, [](const ShaderCacheEntry& entry, uint64_t key) { return entry.hash < key; });
  return it != end && it->hash == hash ? it : nullptr;
}

std::span<const ShaderVertexInput> ShaderLibrary::VertexInputs(const ShaderCacheEntry& entry) const {
  // The sum is widened to 64 bits before it is compared. With 10 inputs in the table, offset 8 and
  // count 2 end at 10 and are accepted, while count 3 ends at 11 and gives an empty span.
  const uint64_t end = uint64_t(entry.vertexInputOffset) + entry.vertexInputCount;
  if (table_.vertexInputs == nullptr || end > table_.vertexInputCount) return {};
  return {table_.vertexInputs + entry.vertexInputOffset, entry.vertexInputCount};
}

std::span<const ShaderLiteral> ShaderLibrary::Literals(const ShaderCacheEntry& entry) const {
  const uint64_t end = uint64_t(entry.literalOffset) + entry.literalCount;
  if (table_.literals == nullptr || end > table_.literalCount) return {};
  return {table_.literals + entry.literalOffset, entry.literalCount};
}

const uint8_t* ShaderLibrary::SpirvBlob() {
  return Decompress(spirvCache_, table_.spirv.data, table_.spirv.compressedSize, table_.spirv.decompressedSize,
                    "SPIR-V");
}

// This must not call Package(): the export inside SpirvPackage::Open calls back into it while the
// package's once flag is still held, and would wait on itself. On failure the words are left
// empty.
bool ShaderLibrary::BuiltInSpirv(const ShaderCacheEntry& entry, std::vector<uint32_t>& words) {
  if (entry.spirvSize == 0) return false;
  const uint8_t* blob = SpirvBlob();
  if (blob == nullptr) return false;
  // A row pointing outside the blob counts as undecodable instead of being
  // read past the blob's end. (The codec reports only whole-word sizes, so
  // the decoded module fills the word array exactly.)
  if (uint64_t{entry.spirvOffset} + entry.spirvSize <= spirvCache_.bytes.size()) {
    const std::span<const uint8_t> encoded(blob + entry.spirvOffset, entry.spirvSize);
    const size_t size = deridivevov::DecodedSpirvSize(encoded);
    // A SPIR-V module starts with a five-word header, so anything under 20 bytes cannot be one.
    if (size >= 20) {
      words.resize(size / 4);
      if (deridivevov::DecodeSpirv(encoded, {reinterpret_cast<uint8_t*>(words.data()), size})) return true;
    }
  }
  words.clear();
  PAVIK_LOG_ERROR("SPIR-V decode failed for shader {:016X}", entry.hash);
  return false;
}

SpirvPackage& ShaderLibrary::Package() {
  package_.Open(table_, [this](const ShaderCacheEntry& entry, std::vector<uint32_t>& words) {
    return BuiltInSpirv(entry, words);
  });
  return package_;
}

// A shader listed in the package is taken from there or not at all: if its frame cannot be read,
// the built-in code is not tried. With a built-in blob the package is never attached, so Find
// gives null and the built-in path runs.
std::unique_ptr<rhi::RenderShader> ShaderLibrary::CreateFromSpirv(rhi::RenderDevice& device,
                                                                  const ShaderCacheEntry& entry) {
  SpirvPackage& package = Package();
  if (const SpirvPackage::Entry* packaged = package.Find(entry.hash)) {
    std::optional<std::vector<uint32_t>> words = package.Spirv(*packaged);
    if (!words) {
      PAVIK_LOG_ERROR("{}: shader {:016X} could not be decompressed", package.path(), entry.hash);
      return nullptr;
    }
    return CreateSpirvShader(device, *words);
  }
  std::vector<uint32_t> words;
  if (BuiltInSpirv(entry, words)) return CreateSpirvShader(device, words);
  // A missing shader may be requested repeatedly, so the set keeps its error to one line per hash.
  // The lock covers just the set, not the logging.
  bool first = false;
  {
    std::lock_guard lock(reportedMutex_);
    first = reportedHashes_.insert(entry.hash).second;
  }
  if (first) {
    PAVIK_LOG_ERROR("Shader {:016X} has no SPIR-V: not built in and not in {}", entry.hash, package.path());
  }
  return nullptr;
}

std::unique_ptr<rhi::RenderShader> ShaderLibrary::CreateGuestShader(rhi::RenderDevice* device,
                                                                    const ShaderCacheEntry& entry) {
  if (device == nullptr) return nullptr;
  if (spirvBackend_) return CreateFromSpirv(*device, entry);
  const uint8_t* dxil = Decompress(dxilCache_, table_.dxil.data, table_.dxil.compressedSize,
                                   table_.dxil.decompressedSize, "DXIL");
  if (dxil == nullptr) return nullptr;
  // A row whose DXIL would lie past the end of the blob gives no shader,
  // like a row without DXIL, instead of reading beyond the blob.
  if (entry.dxilSize == 0 || uint64_t{entry.dxilOffset} + entry.dxilSize > dxilCache_.bytes.size()) return nullptr;
  return device->createShader(dxil + entry.dxilOffset, entry.dxilSize, "main", rhi::RenderShaderFormat::DXIL);
}

// The mask is cleared first, so the early returns leave it all zero, which is also the answer for
// DXIL. A packaged entry already carries its mask and needs no decompression; a built-in module
// has to be decoded and its interface read at each call.
void ShaderLibrary::SpecConstantMask(const ShaderCacheEntry& entry, uint32_t mask[8]) {
  std::fill(mask, mask + 8, 0u);
  if (!spirvBackend_) return;
  SpirvPackage& package = Package();
  if (const SpirvPackage::Entry* packaged = package.Find(entry.hash)) {
    std::copy(packaged->specIds.begin(), packaged->specIds.end(), mask);
    return;
  }
  std::vector<uint32_t> words;
  if (!BuiltInSpirv(entry, words)) return;
  deridivevov::SpirvPackageEntry interface;
  deridivevov::ReadModuleInterface({reinterpret_cast<const uint8_t*>(words.data()), words.size() * 4}, interface);
  std::copy(interface.specIds.begin(), interface.specIds.end(), mask);
}

}  // namespace pavik::gpu
