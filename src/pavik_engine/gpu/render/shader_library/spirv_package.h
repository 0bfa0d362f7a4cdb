#pragma once
// The renderer's side of the SPIR-V package (vulkan_spirv.bin): opened once,
// checked, and from then on the source of every shader's SPIR-V; and the
// export of the built-in SPIR-V in the same form.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shader_recompiler/tools/spirv_package.h"
#include "xrt/base/setting.h"

struct ShaderCacheEntry;

namespace pavik::gpu {

XRT_DECLARE_SETTING(std::string, pavik_spirv_package)
XRT_DECLARE_SETTING(std::string, pavik_export_spirv_package)

struct ShaderTable;

// A row's built-in SPIR-V, decoded; false without one.
using BuiltInSpirvSource = std::function<bool(const ShaderCacheEntry&, std::vector<uint32_t>&)>;

// A package entry claiming more SPIR-V than this is damaged: no shader
// module comes near it, and the size is allocated before decompressing.
constexpr uint32_t kMaxPackagedSpirvBytes = 16u << 20;

class SpirvPackage {
 public:
  using Entry = deridivevov::SpirvPackageEntry;

  // The first call exports the built-in SPIR-V when pavik_export_spirv_package
  // asks for it, then reads and checks pavik_spirv_package; later calls
  // return at once.
  void Open(const ShaderTable& table, const BuiltInSpirvSource& builtIn);

  bool attached() const { return attached_; }
  const std::string& path() const { return path_; }
  const Entry* Find(uint64_t hash) const;
  // The entry's module; nothing when its frame is damaged.
  std::optional<std::vector<uint32_t>> Spirv(const Entry& entry) const;
  // "|package {count} {XXH3 of the file}", or empty text when not attached.
  std::string Key() const;

 private:
  bool Attach();

  std::once_flag once_;
  std::string path_;
  std::vector<uint8_t> bytes_;
  deridivevov::SpirvPackage table_;
  bool attached_ = false;
};

// Writes every row's built-in SPIR-V as a package whose frames are stored
// uncompressed; false (after its error line) when the file cannot be written.
bool ExportBuiltInSpirvPackage(const std::filesystem::path& path, const ShaderTable& table,
                               const BuiltInSpirvSource& builtIn);

// The module as one zstd frame of raw blocks.
std::vector<uint8_t> StoredZstdFrame(std::span<const uint8_t> bytes);

}  // namespace pavik::gpu
