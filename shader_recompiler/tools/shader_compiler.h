#pragma once
// Compiling generated HLSL to SPIR-V. The DirectX Shader Compiler is loaded
// at run time, once per process; where it cannot be loaded, glslang's HLSL
// front end, built into both the Linux and the Windows build, compiles
// instead. Both take the same argument list and give the same result: the
// object and the error text.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shader_recompiler/tools/dxc_interfaces.h"

namespace deridivevov {

// The arguments every compile passes, in order: the target profile, HLSL
// 2021, all resources bound, SPIR-V output in the Direct3D buffer layout,
// invert-y for a standard vertex shader, the deko3d define for that variant,
// stripped debug information and the recompiler's define.
std::vector<std::string> CompileArguments(bool pixel_shader, bool deko3d_variant);

struct CompileOutput {
  std::vector<uint8_t> object;  // the SPIR-V module; empty when nothing was compiled
  std::string errors;           // the compiler's own text when compilation failed
};

// One compiler instance. An instance is used by one thread at a time;
// instances on different threads compile in parallel.
class ShaderCompiler {
 public:
  virtual ~ShaderCompiler() = default;
  virtual CompileOutput Compile(std::string_view hlsl, std::span<const std::string> arguments) = 0;
};

// Loads the compiler library at `path` and gives its DxcCreateInstance.
// When it cannot be loaded, or lacks the export, the reason and that
// glslang compiles instead go to standard error, and the result is null.
dxc::CreateInstanceProc LoadCompilerLibrary(const std::filesystem::path& path);

// Fills `compiler` (null first) with a new compiler instance; it stays null
// when the instance cannot be made. The first call in the process loads the
// compiler library (LoadCompilerLibrary of DxcLibraryPath, see
// compiler_library.h); later calls never retry.
void CreateShaderCompiler(std::unique_ptr<ShaderCompiler>& compiler);
// Releases `compiler` when it is not null.
void ReleaseShaderCompiler(std::unique_ptr<ShaderCompiler>& compiler);

// Compiles one shader with CompileArguments. Returns the SPIR-V, or nothing
// when `compiler` is null or compilation failed; the compiler's error text
// then goes to standard error unchanged. A failure leaves the compiler
// usable.
std::vector<uint8_t> CompileShader(ShaderCompiler* compiler, std::string_view hlsl,
                                   bool pixel_shader, bool deko3d_variant);

}  // namespace deridivevov
