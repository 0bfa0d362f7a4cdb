#include "src/launcher/launcher_dialog/shader_preparation.h"

#include <chrono>
#include <limits>
#include <system_error>
#include <vector>

#include "src/launcher/launcher_dialog/child_process.h"
#include "src/launcher/launcher_dialog/game_package.h"
#include "src/launcher/launcher_dialog/shader_stamp.h"
#include "xrt/base/filesystem.h"

namespace orvane::launcher {
namespace {

namespace fs = std::filesystem;

void RemoveWorkFolder(const fs::path& work) {
  std::error_code error;
  fs::remove_all(work, error);
}

int CountDumpedShaders(const fs::path& dump) {
  int count = 0;
  std::error_code error;
  for (fs::directory_iterator it(dump, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".bin") ++count;
  }
  return count;
}

}  // namespace

fs::path PavikToolsPath(const fs::path& folder, const std::string& file_name) {
  return folder / "pavik_tools" / file_name;
}

// Only the shared shader header is required. The DirectX Shader Compiler
// (pavik_tools/dxcompiler.dll) isn't shipped and can't be had with the port;
// without it the translation compiles the SPIR-V package with the program's
// own glslang, so requiring it would stop the preparation on every machine.
bool CheckPavikTools(const fs::path& program_folder, std::string& missing) {
  if (IsFileFollowingLinks(PavikToolsPath(program_folder, "shader_common.h"))) return true;
  missing = "pavik_tools/shader_common.h";
  return false;
}

ShaderPrepResult PrepareShaders(const ShaderPrepInput& input, SetupProgress& progress) {
  ShaderPrepResult result;
  std::string missing;
  if (!CheckPavikTools(input.program_folder, missing)) {
    result.message =
        "no " + missing + ": the pavik_tools folder that ships with the port is incomplete";
    return result;
  }
  const fs::path work = input.program_folder / "shader_work";
  const fs::path dump = work / "dump";
  RemoveWorkFolder(work);
  {
    std::error_code error;
    fs::create_directories(dump, error);
  }
  const auto start = std::chrono::steady_clock::now();
  const std::string program_name = xrt::path_to_utf8(input.program_path.filename());

  std::vector<std::string> common{"--game_data_root=" + xrt::path_to_utf8(input.game_data_folder)};
  const auto with_user = [&input](std::vector<std::string> arguments) {
    if (!input.user_data_folder.empty()) {
      arguments.push_back("--user_data_root=" + xrt::path_to_utf8(input.user_data_folder));
    }
    return arguments;
  };

  // The tool runs open no window (their modes start no video), so the line
  // doesn't tell the user to expect the game to open and close.
  progress.AddLine("1/3  Reading the shaders out of your game's executables...");
  progress.SetFraction(0.1f);
  std::string run_message;
  int code = RunChildProcess(
      input,
      with_user({common[0], "--orvane_pavik_dump_shaders=" + xrt::path_to_utf8(dump),
                 "--orvane_renderer=default"}),
      kDumpTimeLimitSeconds, progress, run_message);
  if (code == kChildCancelled) {
    result.message = "Cancelled.";
    return result;
  }
  if (code != 0) {
    result.message = !run_message.empty()
                         ? run_message
                         : program_name + " could not dump the shaders (exit " +
                               std::to_string(code) + "; see the newest logs/*.log)";
    return result;
  }

  const int count = CountDumpedShaders(dump);
  if (!IsFileFollowingLinks(dump / "manifest.csv") || count == 0) {
    result.message = "the dump is empty: is assets/ a complete Ver 1.5 extraction?";
    return result;
  }
  std::string count_line = "     " + std::to_string(count) + " shaders";
  if (count != kExpectedShaderCount) {
    count_line += " (expected " + std::to_string(kExpectedShaderCount) +
                  ": a different game version?)";
  }
  progress.AddLine(count_line);

  progress.AddLine(
      "2/3  Translating them (DeridIvevov built into the exe, DirectX Shader Compiler)...");
  progress.SetFraction(0.4f);
  const fs::path package = work / kSpirvPackageName;
  // No compiler path is passed on: the translation takes the DirectX Shader
  // Compiler where it finds one (pavik_tools/ beside the program) and glslang
  // otherwise, and a path to a compiler that isn't there would fail the run.
  std::vector<std::string> translate = {
      common[0], "--orvane_pavik_translate=" + xrt::path_to_utf8(dump),
      "--orvane_pavik_translate_out=" + xrt::path_to_utf8(work / "cache.cpp"),
      "--orvane_pavik_translate_common=" +
          xrt::path_to_utf8(PavikToolsPath(input.program_folder, "shader_common.h")),
      "--orvane_renderer=default"};
  SetProcessVariable(kSpirvPackageVariable, package);
  code = RunChildProcess(input, with_user(std::move(translate)), kTranslateTimeLimitSeconds,
                         progress, run_message);
  RemoveProcessVariable(kSpirvPackageVariable);
  if (code == kChildCancelled) {
    result.message = "Cancelled.";
    return result;
  }
  if (code != 0) {
    result.message = !run_message.empty() ? run_message
                                          : "the translator failed (exit " +
                                                std::to_string(code) +
                                                "; see the newest logs/*.log)";
    return result;
  }
  if (!IsFileFollowingLinks(package)) {
    result.message = "the translator wrote no package (is " + program_name + " this version's build?)";
    return result;
  }

  uint32_t entries = 0;
  std::string check_message;
  if (!ReadSpirvPackageTable(package, &entries, &check_message)) {
    result.message = "the package is unusable: " + check_message;
    return result;
  }
  const int n = static_cast<int>(entries);
  if (n != count) {
    progress.AddLine("     note: " + std::to_string(count - n) +
                     " shader(s) did not translate; the game may show gaps");
  }
  progress.AddLine(std::string("3/3  ") + kSpirvPackageName + ": " + std::to_string(n) +
                   " shaders");
  progress.SetFraction(0.9f);

  const fs::path destination = input.program_folder / kSpirvPackageName;
  {
    // Copied beside the old package first and then put in its place, so a
    // copy that fails part-way leaves the old one whole, as every failure
    // before the install does.
    fs::path partial = destination;
    partial += ".tmp";
    std::error_code error;
    fs::copy_file(package, partial, fs::copy_options::overwrite_existing, error);
    if (!error) fs::rename(partial, destination, error);
    if (error) {
      std::error_code ignored;
      fs::remove(partial, ignored);
      result.message =
          "cannot write " + xrt::path_to_utf8(destination) + ": " + error.message();
      return result;
    }
  }
  std::string stamp_message;
  if (!WriteShaderStamp(input.program_folder, &stamp_message)) {
    progress.AddLine("     note: " + stamp_message +
                     " (the next start will think the shaders are stale)");
  }

  result.ok = true;
  result.shaders = n;
  {
    std::error_code error;
    const uintmax_t size = fs::file_size(destination, error);
    result.package_bytes = error ? std::numeric_limits<uint64_t>::max() : size;
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::steady_clock::now() - start)
                           .count();
  result.message = "Shaders ready: " + std::to_string(n) + " translated into " +
                   kSpirvPackageName + " (" + std::to_string(result.package_bytes >> 10) +
                   " KB, " + std::to_string(seconds) + " s)";
  progress.AddLine("[DONE] " + result.message);
  progress.SetFraction(1.0f);
  RemoveWorkFolder(work);
  return result;
}

}  // namespace orvane::launcher
