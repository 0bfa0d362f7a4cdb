/*
 * Turns a pipeline's key fields into one text line and appends such lines to a log file, dropping
 * repeats. Record compares finished text, so two pipelines that format alike share one line.
 */
#include "shader_recompiler/tools/deko3d_variant_log.h"

#include <iterator>

#include <fmt/format.h>

namespace pavik::gpu {

std::string FormatDeko3dVariantLine(const Deko3dVariant& variant) {
  std::string line = fmt::format("vs {:016X} ps {:016X}", variant.vertexShader, variant.pixelShader);
  for (const Deko3dSpecConstant& constant : variant.specConstants) {
    // Constants 3=1 and 7=0 add " 3=1 7=0"; without constants the bar follows the pixel hash
    // directly.
    fmt::format_to(std::back_inserter(line), " {}={}", constant.id, constant.value);
  }
  fmt::format_to(std::back_inserter(line),
                 " | targets {} format0 {} blend0 {:08X} mask {:04X} depth {:08X} a2c {} gs {}",
                 variant.colorCount, variant.colorFormat0, variant.blendControl0,
                 variant.colorWriteMask, variant.depthControl, variant.alphaToCoverage,
                 variant.expansionStage ? 1 : 0);
  return line;
}

Deko3dVariantLog::Deko3dVariantLog(const std::filesystem::path& path) : file_(path, std::ios::app) {}

void Deko3dVariantLog::Record(const std::string& line) {
  std::lock_guard lock(mutex_);
  // The stream is tested first, so a line is not marked as written once the file has failed.
  if (!file_.good() || !written_.insert(line).second) return;
  file_ << line << '\n';
  file_.flush();
}

}  // namespace pavik::gpu
