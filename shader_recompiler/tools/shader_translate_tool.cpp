#include "shader_recompiler/tools/shader_translate_tool.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "shader_recompiler/tools/compiler_library.h"
#include "shader_recompiler/tools/compiler_library_probe.h"
#include "shader_recompiler/tools/deridivevov_main.h"
#include "xrt/base/filesystem.h"
#include "xrt/base/platform.h"

namespace orvane::pavik_tool {
namespace {

constexpr int kExitToolFailed = 2;

bool IsRegularFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// The first of `candidates` that is a file; empty when none is.
std::filesystem::path FirstFile(std::initializer_list<std::filesystem::path> candidates) {
  for (const std::filesystem::path& candidate : candidates) {
    if (IsRegularFile(candidate)) return candidate;
  }
  return {};
}

std::filesystem::path CompilerLibraryPath(const TranslateOptions& options,
                                          const std::filesystem::path& exe_folder,
                                          const std::filesystem::path& tools_folder) {
  if (!options.dxcompiler.empty()) return options.dxcompiler;
  if (auto value = xrt::platform::EnvironmentValue("ORVANE_PAVIK_DXCOMPILER");
      value && !value->empty()) {
    return xrt::to_path(*value);
  }
  const char* const name = deridivevov::kDxcLibraryName;
  return FirstFile({tools_folder / name, exe_folder / name, exe_folder / ".." / "lib" / name});
}

}  // namespace

int TranslateShaders(const TranslateOptions& options, std::string& error) {
  std::error_code status_error;
  if (options.dump_folder.empty() ||
      !std::filesystem::is_directory(options.dump_folder, status_error)) {
    error = "no shader dump folder: " + xrt::path_to_utf8(options.dump_folder);
    return kExitToolFailed;
  }
  const std::filesystem::path exe_folder = xrt::filesystem::GetExecutableFolder();
  const std::filesystem::path tools_folder = exe_folder / "pavik_tools";

  std::filesystem::path header = options.common_header;
  if (header.empty()) {
    header = FirstFile({tools_folder / "shader_common.h",
                        exe_folder / ".." / "Resources" / "pavik_tools" / "shader_common.h"});
    if (header.empty()) header = tools_folder / "shader_common.h";
  }
  if (!IsRegularFile(header)) {
    error = "no shader header: " + xrt::path_to_utf8(header) +
            " (the pavik_tools folder beside the exe is incomplete)";
    return kExitToolFailed;
  }

  const std::filesystem::path output =
      options.output_file.empty()
          ? options.dump_folder.parent_path() / "shader_cache_translated.cpp"
          : options.output_file;

  // A library named or found must load, or the tool fails. Without one the
  // library is loaded by its name through the system's search. Where that
  // fails too, the tool goes on and glslang's HLSL front end compiles (the
  // compiler wrapper's second back end), rather than failing as a missing
  // library otherwise does: this keeps shader preparation working where no
  // DirectX Shader Compiler is installed at all.
  const std::filesystem::path library = CompilerLibraryPath(options, exe_folder, tools_folder);
  if (const std::string reason = ProbeCompilerLibrary(library);
      !reason.empty() && !library.empty()) {
    error = "cannot load the DirectX Shader Compiler " + xrt::path_to_utf8(library) + " (" +
            reason + "): the pavik_tools folder beside the exe is incomplete, or the DLL was "
            "quarantined";
    return kExitToolFailed;
  }
  if (!library.empty()) SetCompilerLibraryVariable(library);

  std::vector<std::string> arguments = {"orvane.exe", xrt::path_to_utf8(options.dump_folder),
                                        xrt::path_to_utf8(output), xrt::path_to_utf8(header)};
  if (!options.hlsl_dump_folder.empty()) {
    arguments.push_back(xrt::path_to_utf8(options.hlsl_dump_folder));
  }
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  std::fflush(stdout);
  std::fflush(stderr);
  const int exit_code =
      deridivevov::DeridIvevovMain(static_cast<int>(arguments.size()), argv.data());
  std::fflush(stdout);
  std::fflush(stderr);
  return exit_code;
}

void HardExit(int32_t status) {
  std::fflush(stdout);
  std::fflush(stderr);
#if defined(_WIN32)
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
#endif
  std::_Exit(status);
}

}  // namespace orvane::pavik_tool
