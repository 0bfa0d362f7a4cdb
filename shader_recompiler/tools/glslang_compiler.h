#pragma once
// The back end on glslang's HLSL front end, for hosts without the DirectX
// Shader Compiler. It reads the same arguments as that compiler:
//   -T vs_6_0 / ps_6_0   the stage (entry point main)
//   -HV 2021             accepted: the front end has one HLSL dialect and no
//                        version switch, so __HLSL_VERSION stays undefined (the
//                        shader common header tells the compilers apart by it)
//   -all-resources-bound has no effect on SPIR-V
//   -spirv               Vulkan 1.1 SPIR-V 1.3; __spirv__ is defined
//   -fvk-use-dx-layout   constant buffers laid out by the HLSL packing rules, the
//                        only layout glslang's HLSL front end has (required)
//   -fvk-invert-y        the position's y is negated on output
//   -DNAME, -DNAME=VALUE defines
//   -Qstrip_debug        no debug instructions in the module
// Any other argument fails the compile with an error text naming it.

#include <memory>

#include "shader_recompiler/tools/shader_compiler.h"

namespace deridivevov {

std::unique_ptr<ShaderCompiler> CreateGlslangCompiler();

}  // namespace deridivevov
