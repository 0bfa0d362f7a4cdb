#pragma once
// Generated HLSL compiled to SPIR-V through glslang's HLSL front end, the way
// the shader tools compile it (HLSL with the SPIR-V defines, y inverted for
// vertex shaders), and checked with spirv-val.

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::shader_recompiler::testing {

struct SpirvResult {
  bool compiled = false;
  std::string log;
  std::vector<uint32_t> words;
};

// `spirv` false compiles the DXIL variant of the text (without __spirv__).
SpirvResult CompileHlsl(const std::string& source, bool pixelShader, bool spirv = true);

// Runs spirv-val over the words; false with its output when they are invalid.
bool ValidateSpirv(const std::vector<uint32_t>& words, std::string& log);

// The text of the shader common header.
std::string ShaderCommonHeader();

}  // namespace orvane::shader_recompiler::testing
