#pragma once
// The batch driver's shaders: every distinct container of a dump folder,
// keyed and ordered by its 64-bit hash. That order is the order of every
// output (cache rows, blob offsets, package entries).

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "shader_recompiler/tools/shader_translator.h"

namespace deridivevov {

struct RecompiledShader {
  std::span<const uint8_t> data;  // the container, inside a file buffer the driver keeps
  std::vector<uint8_t> spirv;     // encoded SPIR-V (spirv_codec.h); empty until compiled
  ShaderFacts facts;
  std::string name;  // the file's stem, plus ".<n>" for its n-th container (n > 0)
};

using ShaderMap = std::map<uint64_t, RecompiledShader>;

}  // namespace deridivevov
