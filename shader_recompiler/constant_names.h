#pragma once
// Whether a name from the guest's constant table can stand in the generated
// HLSL: it must be an identifier and must not be one of the names that the
// generated code or the shader common header already give a meaning.

#include <string_view>

namespace orvane::shader_recompiler {

bool IsUsableConstantName(std::string_view name);

}  // namespace orvane::shader_recompiler
