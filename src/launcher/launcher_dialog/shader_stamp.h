#pragma once
// The renderer's SPIR-V package (vulkan_spirv.bin) and the stamp beside it
// (vulkan_spirv.stamp) that names the build that made the package and the
// package's size, so that a package from another build counts as stale.

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvane::launcher {

inline constexpr const char* kSpirvPackageName = "vulkan_spirv.bin";
inline constexpr const char* kShaderStampName = "vulkan_spirv.stamp";
// Larger packages are refused before anything is read into memory.
inline constexpr uint64_t kMaxSpirvPackageBytes = uint64_t{256} << 20;

// The running build: program, runtime SDK and shader translator.
std::string BuildStampText();

// Writes the stamp for the package in `folder`. False with `*message` set
// when there is no package or the stamp cannot be written.
bool WriteShaderStamp(const std::filesystem::path& folder, std::string* message);

enum ShaderStampOutcome : int {
  kNoShaderPackage = 0,
  kShadersOfThisBuild = 1,
  kShadersOfAnotherBuild = 2,  // stale
  kShadersUnstamped = 3,       // stale: no stamp, or it does not describe the package
};

// Compares the stamp in `folder` with the running build and the package
// beside it; `*message` always says the outcome in words.
int CheckShaderStamp(const std::filesystem::path& folder, std::string* message);

// Reads the package whole and checks its header and entry table. True with
// `*count` = the number of shaders when it is sound; else `*count` = 0 and
// `*message` says why.
bool ReadSpirvPackageTable(const std::filesystem::path& package, uint32_t* count,
                           std::string* message);

// The package in `folder`: `*bytes` its size (0 when there is none) and the
// result and count of ReadSpirvPackageTable.
bool InspectSpirvPackage(const std::filesystem::path& folder, uint32_t* count, uint64_t* bytes);

}  // namespace orvane::launcher
