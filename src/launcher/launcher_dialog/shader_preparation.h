#pragma once
// Making the renderer's SPIR-V package on the user's machine: two child runs
// of the program itself (dump the game's shaders, translate them), then the
// package is checked, copied beside the program and stamped. Runs on the
// launcher's worker thread and reports through the shared SetupProgress.

#include <cstdint>
#include <filesystem>
#include <string>

#include "src/launcher/launcher_dialog/setup_progress.h"

namespace orvane::launcher {

inline constexpr int kDumpTimeLimitSeconds = 180;
inline constexpr int kTranslateTimeLimitSeconds = 300;
inline constexpr int kExpectedShaderCount = 42;
// The translator writes the package to the path in this variable.
inline constexpr const char* kSpirvPackageVariable = "XENOS_RECOMP_SPIRV_PACKAGE";

struct ShaderPrepInput {
  std::filesystem::path program_path;
  std::filesystem::path program_folder;  // pavik_tools, the package, shader_work
  std::filesystem::path game_data_folder;
  std::filesystem::path user_data_folder;  // passed on when not empty
};

struct ShaderPrepResult {
  bool ok = false;  // the package was installed
  std::string message;
  int32_t shaders = 0;
  uint64_t package_bytes = 0;
};

std::filesystem::path PavikToolsPath(const std::filesystem::path& folder,
                                     const std::string& file_name);
// True when the tool files are there (the shader header); else `missing`
// names the first that is not ("pavik_tools/<name>"). The translator looks
// for the DirectX Shader Compiler in pavik_tools itself and compiles with
// its own glslang when none is there.
bool CheckPavikTools(const std::filesystem::path& program_folder, std::string& missing);

ShaderPrepResult PrepareShaders(const ShaderPrepInput& input, SetupProgress& progress);

}  // namespace orvane::launcher
