#include "shader_recompiler/tools/shader_compiler.h"

#include <cstdio>
#include <mutex>

#include "shader_recompiler/tools/compiler_library.h"
#include "shader_recompiler/tools/dxc_compiler.h"
#include "shader_recompiler/tools/glslang_compiler.h"

namespace deridivevov {

std::vector<std::string> CompileArguments(bool pixel_shader, bool deko3d_variant) {
  std::vector<std::string> arguments;
  arguments.push_back(pixel_shader ? "-T ps_6_0" : "-T vs_6_0");
  arguments.push_back("-HV 2021");
  arguments.push_back("-all-resources-bound");
  arguments.push_back("-spirv");
  arguments.push_back("-fvk-use-dx-layout");
  if (!pixel_shader && !deko3d_variant) arguments.push_back("-fvk-invert-y");
  if (deko3d_variant) arguments.push_back("-DDRUNE_DEKO3D");
  arguments.push_back("-Qstrip_debug");
  arguments.push_back("-DPAVIK_RECOMP");
  return arguments;
}

dxc::CreateInstanceProc LoadCompilerLibrary(const std::filesystem::path& path) {
  const DxcLibrary library = LoadDxcLibrary(path);
  if (!library.create_instance) {
    std::fprintf(stderr, "%s\n", library.error.c_str());
    std::fputs("DeridIvevov: compiling with glslang's HLSL front end instead\n", stderr);
  }
  return library.create_instance;
}

void CreateShaderCompiler(std::unique_ptr<ShaderCompiler>& compiler) {
  compiler.reset();
  static std::once_flag loaded;
  static dxc::CreateInstanceProc create_instance = nullptr;
  std::call_once(loaded, [] { create_instance = LoadCompilerLibrary(DxcLibraryPath()); });
  if (create_instance) {
    compiler = CreateDxcCompiler(create_instance);
    return;
  }
  // Without the DirectX Shader Compiler's library or its DxcCreateInstance,
  // the wrapper would leave every compiler null, and every shader would be
  // recorded as failed. Here glslang's HLSL front end, the compiler's
  // second back end for where no DirectX Shader Compiler can be loaded,
  // compiles instead, with the same arguments; LoadCompilerLibrary's second
  // line on standard error says so.
  compiler = CreateGlslangCompiler();
}

void ReleaseShaderCompiler(std::unique_ptr<ShaderCompiler>& compiler) { compiler.reset(); }

std::vector<uint8_t> CompileShader(ShaderCompiler* compiler, std::string_view hlsl,
                                   bool pixel_shader, bool deko3d_variant) {
  if (!compiler) return {};
  const std::vector<std::string> arguments = CompileArguments(pixel_shader, deko3d_variant);
  CompileOutput output = compiler->Compile(hlsl, arguments);
  if (output.object.empty() && !output.errors.empty()) {
    std::fwrite(output.errors.data(), 1, output.errors.size(), stderr);
  }
  return std::move(output.object);
}

}  // namespace deridivevov
