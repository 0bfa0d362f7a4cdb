#pragma once
// The DirectX Shader Compiler back end of ShaderCompiler.

#include <memory>

#include "shader_recompiler/tools/dxc_interfaces.h"
#include "shader_recompiler/tools/shader_compiler.h"

namespace deridivevov {

// A compiler made by the library's DxcCreateInstance; null when it makes none.
std::unique_ptr<ShaderCompiler> CreateDxcCompiler(dxc::CreateInstanceProc create_instance);

}  // namespace deridivevov
