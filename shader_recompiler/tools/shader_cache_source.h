#pragma once
// The shader-cache source: a C++ file of constant tables that the program's
// build compiles in. One row per shader in hash order, the shaders' vertex
// inputs and literals in side tables, and their encoded SPIR-V concatenated
// into one blob, compressed as one zstd frame.

#include <optional>
#include <string>

#include "shader_recompiler/tools/shader_map.h"

namespace deridivevov {

// The layout number of the three row types the source fills.
constexpr uint32_t kShaderCacheLayout = 7;

// The whole source text. Prints "Compressing DXIL cache..." and "Compressing
// SPIRV cache..." on standard output. Nothing when the blob cannot be
// compressed or outgrows the tables' 32-bit offsets (the reason on standard
// error).
std::optional<std::string> BuildShaderCacheSource(const ShaderMap& shaders);

}  // namespace deridivevov
