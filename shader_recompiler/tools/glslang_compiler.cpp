/*
 * Compiles HLSL to SPIR-V with glslang behind the ShaderCompiler interface. CreateGlslangCompiler
 * sets up the library before it returns a compiler; Compile then has ReadArguments turn the
 * argument list into GlslangOptions and goes through parsing, linking and SPIR-V generation. The
 * first step that fails puts its text in errors and ends the compile with an empty object. Options
 * and output are local to each call.
 */
#include "shader_recompiler/tools/glslang_compiler.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <mutex>

#include <fmt/format.h>

namespace deridivevov {
namespace {

struct GlslangOptions {
  EShLanguage stage = EShLangVertex;
  // Needed beside stage, whose default of vertex could not be told apart from a requested vertex
  // stage.
  bool have_stage = false;
  bool spirv = false;
  bool dx_layout = false;
  bool invert_y = false;
  bool strip_debug = false;
  // Macro definitions in argument order, one per line, placed ahead of the source.
  std::string preamble;
};

// Fills `options` from the argument list; the error text on an argument this
// back end cannot honour.
std::string ReadArguments(std::span<const std::string> arguments, GlslangOptions& options) {
  // Each argument must match as one whole string: the switch and its value share an element, as in
  // "-T ps_6_0". The branch with an empty body accepts its arguments without setting anything.
  for (const std::string& argument : arguments) {
    if (argument == "-T vs_6_0" || argument == "-T ps_6_0") {
      // Index 3 is the first letter of the profile: "-T vs_6_0" gives 'v'. If several profiles are
      // passed, the last one wins.
      options.stage = argument[3] == 'v' ? EShLangVertex : EShLangFragment;
      options.have_stage = true;
    } else if (argument == "-HV 2021" || argument == "-all-resources-bound") {
    } else if (argument == "-spirv") {
      options.spirv = true;
      options.preamble += "#define __spirv__ 1\n";
    } else if (argument == "-fvk-use-dx-layout") {
      options.dx_layout = true;
    } else if (argument == "-fvk-invert-y") {
      options.invert_y = true;
    } else if (argument == "-Qstrip_debug") {
      options.strip_debug = true;
    } else if (argument.starts_with("-D") && argument.size() > 2) {
      // NAME alone becomes "#define NAME 1". The split is at the first equals sign, so "-DA=b=c"
      // becomes "#define A b=c", and "-DA=" defines A as nothing.
      std::string define = argument.substr(2);
      const size_t equals = define.find('=');
      if (equals == std::string::npos) {
        options.preamble += fmt::format("#define {} 1\n", define);
      } else {
        options.preamble +=
            fmt::format("#define {} {}\n", define.substr(0, equals), define.substr(equals + 1));
      }
    } else {
      return fmt::format("glslang HLSL front end: unsupported compiler argument \"{}\"\n", argument);
    }
  }
  // These checks wait until the whole list is read, so the order of the arguments does not matter.
  if (!options.have_stage) return "glslang HLSL front end: no target profile (-T vs_6_0 or -T ps_6_0)\n";
  if (!options.spirv) return "glslang HLSL front end: only SPIR-V output (-spirv) is supported\n";
  if (!options.dx_layout) {
    return "glslang HLSL front end: constant buffers are laid out by the HLSL rules only "
           "(-fvk-use-dx-layout)\n";
  }
  return {};
}

class GlslangCompiler final : public ShaderCompiler {
 public:
  CompileOutput Compile(std::string_view hlsl, std::span<const std::string> arguments) override {
    CompileOutput output;
    GlslangOptions options;
    // An empty text means the arguments were accepted; errors is then still empty for the later
    // steps.
    output.errors = ReadArguments(arguments, options);
    if (!output.errors.empty()) return output;

    glslang::TShader shader(options.stage);
    const char* text = hlsl.data();
    const int length = static_cast<int>(hlsl.size());
    // The length is passed because a string_view need not end in a zero. glslang keeps the
    // pointers rather than copying the text, so hlsl and options.preamble must stay alive and
    // unchanged until parse is done.
    shader.setStringsWithLengths(&text, &length, 1);
    shader.setPreamble(options.preamble.c_str());
    shader.setEntryPoint("main");
    shader.setEnvInput(glslang::EShSourceHlsl, options.stage, glslang::EShClientVulkan, 100);
    // Vulkan 1.1: its relaxed block layout carries the HLSL buffer packing.
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_1);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_3);
    shader.setInvertY(options.invert_y);
    // The same flags go to parse and link, so both apply the same SPIR-V and Vulkan rules.
    const auto flags = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl);
    if (!shader.parse(GetDefaultResources(), 100, false, flags)) {
      output.errors = shader.getInfoLog();
      return output;
    }
    // Declared after shader so that it is destroyed first: the program refers to the shader it was
    // given.
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(flags)) {
      output.errors = program.getInfoLog();
      return output;
    }

    // Legalised and optimised like the DirectX compiler's SPIR-V output.
    glslang::SpvOptions spv_options;
    spv_options.generateDebugInfo = false;
    spv_options.stripDebugInfo = options.strip_debug;
    spv_options.disableOptimizer = false;
    std::vector<unsigned int> words;
    spv::SpvBuildLogger logger;
    glslang::GlslangToSpv(*program.getIntermediate(options.stage), words, &logger, &spv_options);
    if (words.empty()) {
      output.errors = logger.getAllMessages();
      // Keeps a failure from coming back with no explanation when the logger has nothing to say.
      if (output.errors.empty()) output.errors = "glslang HLSL front end: no SPIR-V produced\n";
      return output;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(words.data());
    // The module is handed on as bytes in the host's word order; 5 words become 20 bytes.
    output.object.assign(bytes, bytes + words.size() * sizeof(unsigned int));
    return output;
  }
};

}  // namespace

std::unique_ptr<ShaderCompiler> CreateGlslangCompiler() {
  // The front end's process-wide tables, set up once and kept for the
  // process's life like the DirectX compiler's library.
  static std::once_flag initialized;
  // call_once makes simultaneous first calls wait until the setup has finished.
  std::call_once(initialized, [] { glslang::InitializeProcess(); });
  return std::make_unique<GlslangCompiler>();
}

}  // namespace deridivevov
