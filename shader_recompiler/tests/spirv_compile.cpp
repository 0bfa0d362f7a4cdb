// glslang keeps its HLSL options behind this switch; the library is built with it.
#define ENABLE_HLSL 1

#include "spirv_compile.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace orvane::shader_recompiler::testing {

// A parse or link failure returns early with glslang's log, compiled false and no words, so
// callers can print the log without checking which stage failed.
SpirvResult CompileHlsl(const std::string& source, bool pixelShader, bool spirv) {
  // glslang needs its process-wide setup before the first TShader is made, and call_once keeps
  // that to a single run however many shaders are compiled.
  static std::once_flag once;
  std::call_once(once, [] { glslang::InitializeProcess(); });

  const EShLanguage stage = pixelShader ? EShLangFragment : EShLangVertex;
  glslang::TShader shader(stage);
  // setStrings keeps the pointer and does not copy the text, so text and source must both live
  // until parse has run.
  const char* text = source.c_str();
  shader.setStrings(&text, 1);
  shader.setEntryPoint("main");
  shader.setSourceEntryPoint("main");
  shader.setPreamble(spirv ? "#define __spirv__ 1\n#define PAVIK_RECOMP 1\n"
                           : "#define PAVIK_RECOMP 1\n");
  shader.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientVulkan, 100);
  shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_1);
  shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_3);
  shader.setEnvTargetHlslFunctionality1();
  shader.setHlslIoMapping(true);
  if (!pixelShader) shader.setInvertY(true);
  const auto messages =
      static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl |
                               EShMsgHlslOffsets);

  SpirvResult result;
  if (!shader.parse(GetDefaultResources(), 100, false, messages)) {
    result.log = shader.getInfoLog();
    return result;
  }
  // The program is declared after the shader so that it is destroyed first, as glslang requires of
  // a program that still refers to its shaders.
  glslang::TProgram program;
  program.addShader(&shader);
  if (!program.link(messages)) {
    result.log = program.getInfoLog();
    return result;
  }
  glslang::SpvOptions options;
  options.stripDebugInfo = true;
  glslang::GlslangToSpv(*program.getIntermediate(stage), result.words, &options);
  result.compiled = !result.words.empty();
  return result;
}

// The process id and the serial keep file names apart between parallel test processes and between
// calls within one process.
bool ValidateSpirv(const std::vector<uint32_t>& words, std::string& log) {
  static std::atomic<int> serial{0};
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("orvane_recompiler_test_" + std::to_string(::getpid()) + "_" + std::to_string(serial++) + ".spv");
  {
    // The inner scope closes the stream, which flushes the words to disk before spirv-val opens
    // the file.
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(words.data()),
              static_cast<std::streamsize>(words.size() * sizeof(uint32_t)));
  }
  const std::string command =
      std::string(ORVANE_SPIRV_VAL_PATH) + " --target-env vulkan1.1 " + file.string() + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[512];
  while (pipe != nullptr && fgets(buffer, sizeof(buffer), pipe) != nullptr) log += buffer;
  // If popen fails, the status is -1, so the words count as invalid and the log gains nothing.
  const int status = pipe != nullptr ? pclose(pipe) : -1;
  std::filesystem::remove(file);
  return status == 0;
}

std::string ShaderCommonHeader() {
  std::ifstream in(ORVANE_SHADER_COMMON_PATH, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace orvane::shader_recompiler::testing
