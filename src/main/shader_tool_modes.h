#pragma once
// The shader tool modes of the program: runs that prepare the Pavik
// renderer's shaders instead of playing. The stamp mode writes the stamp that
// ties a SPIR-V shader package to this build, the translation mode turns a
// shader dump into the renderer's shader cache, and the dump mode extracts
// the game's shader containers from the loaded game images. The launcher's
// shader preparation starts the program in these modes and judges each run
// by its exit code.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xrt {
class Runtime;
}

namespace orvane {

// What the translation is given; an empty path takes the tool's default.
struct ShaderTranslateRequest {
  std::filesystem::path dump_folder;
  std::filesystem::path output_file;       // the shader-cache source to write
  std::filesystem::path common_header;
  std::filesystem::path hlsl_dump_folder;  // of the early-alpha pass
  std::filesystem::path dxcompiler;        // the shader compiler library
};

// What a shader dump found.
struct ShaderDumpStats {
  uint64_t occurrences = 0;
  uint64_t unique_shaders = 0;
  uint64_t rejected = 0;
  std::vector<std::string> notes;  // one remark per candidate or module
};

// The tools behind the modes: the shader tools' translation, dump and
// immediate exit, and the launcher's stamp writer. Each leaves its error
// text empty on success and fills it with a one-line reason on failure. The
// program hands the modes every one of them.
struct ShaderTools {
  // Returns the translation's exit code.
  std::function<int32_t(const ShaderTranslateRequest& request, std::string& error)>
      translate_shaders;
  std::function<bool(xrt::Runtime& runtime, const std::filesystem::path& folder,
                     ShaderDumpStats& stats, std::string& error)>
      dump_shaders;
  // Writes vulkan_spirv.stamp beside the folder's vulkan_spirv.bin.
  std::function<bool(const std::filesystem::path& folder, std::string& error)> write_shader_stamp;
  // This build's one-line identity, as the stamp records it.
  std::function<std::string()> build_stamp_text;
  // The shader tools' immediate end of a translation run with its exit code
  // (never returns).
  std::function<void(int32_t exit_code)> hard_exit;
};

// The settings that switch the stamp and translation modes on (texts, UTF-8;
// empty: off) and the translation's inputs.
struct StartupToolSettings {
  std::string stamp_folder;
  std::string translate_folder;
  std::string translate_out;
  std::string translate_common;
  std::string translate_hlsl;
  std::string dxcompiler;
};

// Right after logging is up: makes Vulkan the renderer's back end unless one
// was chosen, then runs the stamp mode or else the translation mode when its
// setting is given. Returns the run's exit code when a mode ran (the stamp
// mode wins when both are given), nothing otherwise.
std::optional<int32_t> RunStartupToolMode(const StartupToolSettings& settings,
                                          const ShaderTools& tools);

// RunStartupToolMode, ending the process at once with the exit code when a
// mode ran (a translation run through the tools' hard_exit); returns only
// when none did.
void RunStartupToolModeAndExit(const StartupToolSettings& settings, const ShaderTools& tools);

// Right after the main image has loaded: the dump mode, when `dump_folder`
// (UTF-8) is not empty. Returns the run's exit code, 0 or 2, or nothing when
// no dump was asked for.
std::optional<int32_t> RunShaderDumpMode(xrt::Runtime& runtime, std::string_view dump_folder,
                                         const ShaderTools& tools);


}  // namespace orvane
