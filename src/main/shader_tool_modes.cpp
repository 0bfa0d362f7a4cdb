/*
 * Runs the shader tool modes through the functions in ShaderTools and turns their results into
 * exit codes. The stamp and translation modes are tried at start-up, before a runtime is needed,
 * and RunStartupToolModeAndExit ends the process if one of them ran. The dump mode needs a runtime
 * and hands its exit code back to the caller. An empty optional means that no mode was asked for,
 * which differs from exit code 0, a successful run.
 */
#include "src/main/shader_tool_modes.h"

#include <cstdio>
#include <cstdlib>

#include "xrt/base/cvar.h"
#include "xrt/base/filesystem.h"
#include "xrt/base/logging.h"

namespace orvane {
namespace {

constexpr int32_t kExitFailure = 1;
constexpr int32_t kDumpFailed = 2;

using xrt::CoreLog;

int32_t RunStampMode(const std::string& folder_text, const ShaderTools& tools) {
  std::string error;
  if (tools.write_shader_stamp(xrt::to_path(folder_text), error)) {
    XRT_LOG_INFO(CoreLog(), "Shader stamp: wrote vulkan_spirv.stamp in {} ({})", folder_text,
                 tools.build_stamp_text());
    return 0;
  }
  XRT_LOG_ERROR(CoreLog(), "Shader stamp FAILED: {}", error);
  std::fprintf(stderr, "Shader stamp FAILED: %s\n", error.c_str());
  return kExitFailure;
}

int32_t RunTranslateMode(const StartupToolSettings& settings, const ShaderTools& tools) {
  const ShaderTranslateRequest request{
      xrt::to_path(settings.translate_folder), xrt::to_path(settings.translate_out),
      xrt::to_path(settings.translate_common), xrt::to_path(settings.translate_hlsl),
      xrt::to_path(settings.dxcompiler)};
  XRT_LOG_INFO(CoreLog(), "Shader translate: {} (DeridIvevov built in)", settings.translate_folder);

  std::string error;
  // The exit code and the error text are independent here: the text decides only what is reported,
  // and the code is returned as the tool gave it.
  const int32_t exit_code = tools.translate_shaders(request, error);
  if (!error.empty()) {
    XRT_LOG_ERROR(CoreLog(), "Shader translate FAILED: {}", error);
    std::fprintf(stderr, "Shader translate FAILED: %s\n", error.c_str());
  }
  XRT_LOG_INFO(CoreLog(), "Shader translate: exit {}", exit_code);
  return exit_code;
}

// Ends the process at once: no destructors, no exit handlers; what the log
// and the C streams still buffer is written out first.
[[noreturn]] void EndProcessNow(int32_t exit_code) {
  xrt::FlushLogging();
  std::fflush(nullptr);
  std::_Exit(exit_code);
}

}  // namespace

std::optional<int32_t> RunStartupToolMode(const StartupToolSettings& settings,
                                          const ShaderTools& tools) {
  // Done before the modes are looked at, so it also holds for a start in which neither mode runs.
  if (!xrt::cvar::HasNonDefaultValue("pavik_gpu_backend")) {
    xrt::cvar::SetFlagByName("pavik_gpu_backend", "vulkan");
  }
  if (!settings.stamp_folder.empty()) return RunStampMode(settings.stamp_folder, tools);
  if (!settings.translate_folder.empty()) return RunTranslateMode(settings, tools);
  return std::nullopt;
}

void RunStartupToolModeAndExit(const StartupToolSettings& settings, const ShaderTools& tools) {
  const std::optional<int32_t> exit_code = RunStartupToolMode(settings, tools);
  if (!exit_code) return;
  // RunStartupToolMode tries the stamp first, so an exit code with an empty stamp folder can only
  // come from the translation.
  const bool translated = settings.stamp_folder.empty();
  if (translated) {
    // The log is flushed first because hard_exit does not return.
    xrt::FlushLogging();
    tools.hard_exit(*exit_code);
  }
  EndProcessNow(*exit_code);
}

std::optional<int32_t> RunShaderDumpMode(xrt::Runtime& runtime, std::string_view dump_folder,
                                         const ShaderTools& tools) {
  if (dump_folder.empty()) return std::nullopt;
  ShaderDumpStats stats;
  std::string error;
  const bool dumped = tools.dump_shaders(runtime, xrt::to_path(dump_folder), stats, error);
  if (dumped) {
    XRT_LOG_INFO(CoreLog(),
                 "Shader dump: {} unique shaders from {} occurrences ({} rejected) written to {}",
                 stats.unique_shaders, stats.occurrences, stats.rejected, dump_folder);
  } else {
    XRT_LOG_ERROR(CoreLog(), "Shader dump FAILED: {}", error);
  }
  // The notes are logged after a failed dump too, where they can help to explain the error.
  for (const std::string& note : stats.notes) {
    XRT_LOG_INFO(CoreLog(), "Shader dump: {}", note);
  }
  return dumped ? 0 : kDumpFailed;
}

}  // namespace orvane
