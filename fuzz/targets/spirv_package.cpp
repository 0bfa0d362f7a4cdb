// The SPIR-V package file the shader tools write and read back, every entry
// read out as the renderer reads one. Promise: an entry's SPIR-V has the
// size its table entry gives.

#include <span>
#include <string>

#include "fuzz/fuzz_target.h"
#include "shader_recompiler/tools/spirv_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  deridivevov::SpirvPackage package;
  std::string error;
  if (!deridivevov::ParseSpirvPackage(file, package, error)) return 0;
  for (const deridivevov::SpirvPackageEntry& entry : package.entries) {
    if (const auto spirv = deridivevov::ReadPackageSpirv(file, package, entry)) {
      FUZZ_CHECK(spirv->size() == entry.spirvSize);
    }
  }
  return 0;
}
