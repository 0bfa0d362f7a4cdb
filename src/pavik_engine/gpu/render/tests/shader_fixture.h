#pragma once
// Made-up shader tables and SPIR-V packages for the shader library tests.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "src/pavik_engine/gpu/render/shader_library/shader_library.h"

namespace pavik::gpu::testing_support {

// A SPIR-V module: the header, an entry point of `stage`, and one OpDecorate
// SpecId per id.
std::vector<uint32_t> SpirvModule(uint32_t stage, const std::vector<uint32_t>& specIds = {});

std::vector<uint8_t> AsBytes(const std::vector<uint32_t>& words);

// A table whose rows carry the given modules as built-in SPIR-V (an empty
// module gives a row without code), sorted by hash.
class BuiltInTable {
 public:
  struct Row {
    uint64_t hash;
    std::vector<uint32_t> spirv;
  };
  explicit BuiltInTable(std::initializer_list<Row> rows, uint32_t layout = kShaderCacheLayout);
  BuiltInTable(const BuiltInTable&) = delete;
  BuiltInTable& operator=(const BuiltInTable&) = delete;
  const ShaderTable& table() const { return table_; }
  const ShaderCacheEntry& row(size_t index) const { return entries_[index]; }

 private:
  std::vector<ShaderCacheEntry> entries_;
  std::vector<uint8_t> blob_;
  ShaderTable table_;
};

struct PackagedShader {
  uint64_t hash;
  std::vector<uint8_t> frame;  // the zstd frame as stored
  uint32_t spirvSize;
  uint32_t stage = 0;
  uint32_t mask0 = 0;  // first mask word
};

PackagedShader Packaged(uint64_t hash, const std::vector<uint32_t>& module, uint32_t mask0 = 0);
std::vector<uint8_t> PackageBytes(const std::vector<PackagedShader>& shaders);

// A folder of this test process's own, emptied on construction and removal.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name);
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) const;

 private:
  std::filesystem::path path_;
};

// Points pavik_spirv_package at `path` (export off) for the libraries made after it.
void UsePackage(const std::filesystem::path& path);

}  // namespace pavik::gpu::testing_support
