#pragma once
// The SPIR-V package (vulkan_spirv.bin): the shaders' plain SPIR-V, each
// compressed as one zstd frame, behind a table sorted by shader hash. All
// fields are little-endian.
//
//   header (32 bytes): magic "BVKS", version 1, entry count, 0, table
//       offset 32, data offset 32 + 56 * count, 8 bytes of 0
//   entries (56 bytes each): hash (8), data offset from the data area (4),
//       compressed size (4), SPIR-V size (4), stage (4: 0 vertex,
//       4 fragment), specialization ids 1000-1255 that the module declares
//       (32: bit n of the 256-bit set means id 1000 + n)
//   data area: each entry's frame, padded with zeros to a multiple of 8

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shader_recompiler/tools/shader_map.h"

namespace deridivevov {

constexpr uint32_t kSpirvPackageMagic = 0x534B5642;  // "BVKS"
constexpr uint32_t kSpirvPackageVersion = 1;
constexpr size_t kSpirvPackageHeaderSize = 32;
constexpr size_t kSpirvPackageEntrySize = 56;

struct SpirvPackageHeader {
  uint32_t magic = kSpirvPackageMagic;
  uint32_t version = kSpirvPackageVersion;
  uint32_t entryCount = 0;
  uint32_t tableOffset = kSpirvPackageHeaderSize;
  uint32_t dataOffset = kSpirvPackageHeaderSize;
};

struct SpirvPackageEntry {
  uint64_t hash = 0;
  uint32_t offset = 0;
  uint32_t compressedSize = 0;
  uint32_t spirvSize = 0;
  uint32_t stage = 0;
  std::array<uint32_t, 8> specIds{};
};

// The stage and specialization ids a SPIR-V module declares: the execution
// model of its first OpEntryPoint (0 without one) and every OpDecorate SpecId
// with an id from 1000 to 1255.
void ReadModuleInterface(std::span<const uint8_t> spirv, SpirvPackageEntry& entry);

// The package bytes for every shader of the map that has SPIR-V; a shader
// without, or whose encoded SPIR-V does not decode, is left out with a line
// on standard output. Nothing when compression fails or the data outgrows
// 32-bit offsets (the reason on standard error).
std::optional<std::vector<uint8_t>> BuildSpirvPackage(const ShaderMap& shaders);

// Builds the package and writes it to `path`, replacing any file there, and
// prints "SPIR-V package: {} shaders written to {}". False, with the reason
// on standard error, when it cannot be built or written.
bool WriteSpirvPackage(const ShaderMap& shaders, const std::filesystem::path& path);

struct SpirvPackage {
  SpirvPackageHeader header;
  std::vector<SpirvPackageEntry> entries;
  // The entry that failed the checks, when ParseSpirvPackage refused one.
  uint32_t failedEntry = 0;
};

// Whether a reader refuses an entry whose stage is neither 0 (vertex) nor 4
// (fragment).
enum class PackageStages { kChecked, kUnchecked };

// Reads and checks a package's header and table: at least 32 bytes, the
// magic and version, the table and the data offset inside the file, every
// entry's data inside the file, hashes strictly ascending and, unless
// `stages` is kUnchecked, stages 0 or 4. On failure `error` is "too short",
// "not a SPIR-V package", "truncated table" or "entry {i} is out of order,
// out of bounds or of an unknown stage".
bool ParseSpirvPackage(std::span<const uint8_t> file, SpirvPackage& package, std::string& error,
                       PackageStages stages = PackageStages::kChecked);

// An entry's plain SPIR-V out of a package that ParseSpirvPackage accepted;
// nothing when its frame does not decompress to spirvSize bytes.
std::optional<std::vector<uint8_t>> ReadPackageSpirv(std::span<const uint8_t> file,
                                                     const SpirvPackage& package,
                                                     const SpirvPackageEntry& entry);

}  // namespace deridivevov
