/*
 * Takes each shader of a map range from container to encoded SPIR-V. RecompileShaderRange calls
 * ProcessShader per entry, which translates, checks flags, optionally dumps or overrides the HLSL,
 * compiles, encodes, and writes results back into the entry. WorkerContext carries the switches,
 * counters and failure list for the run, while WorkerThread keeps the compiler that is reused from
 * shader to shader. A failed shader is recorded and the range goes on with the next.
 */
#include "shader_recompiler/tools/recompile_range.h"

#include <cstdio>

#include <fmt/format.h>

#include "shader_recompiler/tools/shader_compiler.h"
#include "shader_recompiler/tools/spirv_codec.h"
#include "shader_recompiler/tools/tool_files.h"
#include "xrt/base/filesystem.h"
#include "xrt/base/platform.h"

namespace deridivevov {
namespace {

// An unset variable and an empty one both give an empty path, which the code below treats as
// switched off.
std::filesystem::path FolderSwitch(const char* name) {
  std::optional<std::string> value = xrt::platform::EnvironmentValue(name);
  return value && !value->empty() ? xrt::to_path(*value) : std::filesystem::path();
}

std::string_view StageName(bool pixel_shader) { return pixel_shader ? "ps" : "vs"; }

void ProcessShader(uint64_t hash, RecompiledShader& shader, WorkerContext& context,
                   WorkerThread& thread) {
  ShaderTranslation translation;
  std::string error;
  if (!context.translator.Translate(shader.data, context.header, translation, error)) {
    context.failures.RecordFailure(hash, "the recompiler refused the container: " + error);
    return;
  }
  // The facts are stored before compiling, so they remain in the entry even if a later step fails.
  shader.facts = std::move(translation.facts);
  const bool pixel = translation.isPixelShader;
  std::string text = std::move(translation.hlsl);

  // The depth-only pipelines rely on the kill and depth flags matching the
  // text.
  if (pixel) {
    const bool clip = text.find("clip(") != std::string::npos;
    const bool depth = text.find("SV_Depth") != std::string::npos;
    // Bit 0 of shaderFlags must agree with clip( in the text, and bit 1 with SV_Depth below. With
    // flags 2 and a text that has both, only the kill check fails. A mismatch is recorded but does
    // not stop the shader, so one hash can appear in the failure list more than once.
    if (clip != ((shader.facts.shaderFlags & 1) != 0)) {
      context.failures.RecordFailure(
          hash, "drune_gpu_depth_only: the kill flag does not match the shader's clip()");
    }
    if (depth != ((shader.facts.shaderFlags & 2) != 0)) {
      context.failures.RecordFailure(
          hash, "drune_gpu_depth_only: the depth flag does not match the shader's SV_Depth");
    }
    if (clip) ++context.killingPixelShaders;
    if (depth) ++context.depthWritingPixelShaders;
  }

  // An unnamed pixel shader with hash 0xAB is called ps_00000000000000AB.hlsl. Dumps and overrides
  // share this name, so a dumped file can be edited and placed in the override folder as it is.
  const std::string file_name =
      (shader.name.empty() ? fmt::format("{}_{:016X}", StageName(pixel), hash) : shader.name) + ".hlsl";
  const WorkerSwitches& switches = context.switches;
  // In dump-only mode vertex shaders are translated but not written.
  if (!context.dumpFolder.empty() && (!switches.dumpOnly || pixel)) {
    const std::string dump =
        fmt::format("// {} shader  hash=0x{:016X}  specConstants=0x{:X}\n", pixel ? "pixel" : "vertex",
                    hash, shader.facts.specConstantsMask) +
        text;
    WriteToolFile(context.dumpFolder / xrt::to_path(file_name), dump);
  }
  // Leaves before a compiler is asked for, so a dump-only run creates none.
  if (switches.dumpOnly) return;

  std::string generated;
  bool overridden = false;
  if (!switches.overrideFolder.empty()) {
    const std::filesystem::path path = switches.overrideFolder / xrt::to_path(file_name);
    std::error_code error_code;
    if (std::filesystem::exists(path, error_code) && !std::filesystem::is_directory(path, error_code)) {
      std::optional<std::vector<uint8_t>> bytes = ReadAllBytes(path);
      if (bytes && !bytes->empty()) {
        // The generated text is kept for the fallback below. A missing, unreadable or empty
        // override leaves it in use. The facts stay those of the generated shader either way.
        generated = std::move(text);
        text.assign(bytes->begin(), bytes->end());
        overridden = true;
      }
    }
  }

  ShaderCompiler* compiler = thread.Compiler();
  std::vector<uint8_t> spirv = CompileShader(compiler, text, pixel, false);
  // An override that does not compile is counted, and the generated text gets a second try; the
  // shader fails only if that yields nothing too.
  if (spirv.empty() && overridden) {
    text = std::move(generated);
    ++context.overrideCompileFallbacks;
    spirv = CompileShader(compiler, text, pixel, false);
  }
  if (spirv.empty()) {
    context.failures.RecordFailure(hash, "dxc-spirv-compile-failed");
    return;
  }
  if (!EncodeSpirv(spirv, shader.spirv, kEncodeStripDebugInfo)) {
    context.failures.RecordFailure(hash, "smolv-encode-failed");
    return;
  }

  if (!switches.deko3dFolder.empty()) {
    const std::string variant = fmt::format("{}_{:016X}", StageName(pixel), hash);
    std::error_code ignored;
    std::filesystem::create_directories(switches.deko3dFolder, ignored);
    // A second compile of whichever text succeeded above, with the last argument true. Its failure
    // leaves a .fail file instead of an entry in the failure list, and the SPIR-V already stored
    // is kept.
    const std::vector<uint8_t> deko3d = CompileShader(compiler, text, pixel, true);
    if (!deko3d.empty()) {
      WriteToolFile(switches.deko3dFolder / xrt::to_path(variant + ".spv"),
                    std::string_view(reinterpret_cast<const char*>(deko3d.data()), deko3d.size()));
    } else {
      WriteToolFile(switches.deko3dFolder / xrt::to_path(variant + ".fail"), "dxc");
    }
  }

  // Shaders that returned early are not counted. With 40 in the map, the tenth to get here prints
  // 25%.
  const uint32_t done = ++context.progress;
  const size_t total = context.map.size();
  if (done % 10 == 0 || done == total - 1) {
    const float percent = static_cast<float>(done) / static_cast<float>(total) * 100.0f;
    std::fputs(fmt::format("Recompiling shaders... {}%\n", percent).c_str(), stdout);
  }
}

}  // namespace

ShaderCompiler* WorkerThread::Compiler() {
  // The flag is tested rather than the pointer, so an attempt that produced no compiler is not
  // repeated for every shader.
  if (!created_) {
    CreateShaderCompiler(compiler_);
    created_ = true;
  }
  return compiler_.get();
}

void FailureList::RecordFailure(uint64_t hash, std::string reason) {
  std::lock_guard lock(mutex_);
  failures_.push_back({hash, std::move(reason)});
}

std::vector<RecompileFailure> FailureList::Failures() const {
  std::lock_guard lock(mutex_);
  // Returns a copy made under the lock, so the caller can read it while other threads still
  // record.
  return failures_;
}

WorkerSwitches WorkerSwitches::FromEnvironment() {
  WorkerSwitches switches;
  // Only the presence of the variable counts here, not its value.
  switches.dumpOnly = xrt::platform::EnvironmentValue("DRUNE_HLSL_DUMP_ONLY").has_value();
  switches.overrideFolder = FolderSwitch("DRUNE_HLSL_OVERRIDE");
  switches.deko3dFolder = FolderSwitch("DRUNE_DEKO3D_SPIRV_DIR");
  return switches;
}

void RecompileShaderRange(ShaderMap::iterator first, ShaderMap::iterator last, WorkerContext& context,
                          WorkerThread& thread) {
  // Entries are changed in place and the map's structure is left alone, so ranges that do not
  // overlap can run on different threads.
  for (; first != last; ++first) ProcessShader(first->first, first->second, context, thread);
}

}  // namespace deridivevov
