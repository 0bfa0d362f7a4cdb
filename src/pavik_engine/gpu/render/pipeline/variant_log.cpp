/*
 * Formats a pipeline key and its specialisation constants as one line of text and appends it to a
 * file if this run has not written it yet. The text itself is the identity: keys that differ only
 * in unprinted fields, such as sampleCount, share a line.
 */
#include "src/pavik_engine/gpu/render/pipeline/variant_log.h"

#include <fmt/format.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "src/pavik_engine/gpu/render/pipeline/pipeline_settings.h"
#include "src/pavik_engine/gpu/render/shader_library/exe_relative_path.h"

namespace pavik::gpu {

namespace {

struct VariantLog {
  std::mutex lock;
  std::ofstream file;
  std::unordered_set<std::string> written;
};

// Created with the first line of the run and kept to the end of the process.
VariantLog& Log() {
  // Never deleted, so logging during process exit still finds a live object.
  static VariantLog* log = [] {
    auto* created = new VariantLog;
    created->file.open(ResolveExeRelativePath("deko3d_variants.txt"), std::ios::out | std::ios::app);
    return created;
  }();
  return *log;
}

}  // namespace

std::string VariantLogLine(const PipelineKey& key, const std::vector<rhi::RenderSpecConstant>& specConstants) {
  std::string line =
      fmt::format("vs {:016X} ps {:016X}", ShaderEntryHash(key.vertexShader), ShaderEntryHash(key.pixelShader));
  // Constants keep the caller's order, so the same set reordered counts as another line.
  for (const rhi::RenderSpecConstant& constant : specConstants) {
    line += fmt::format(" {}={}", constant.index, constant.value);
  }
  line += fmt::format(" | targets {} format0 {} blend0 {:08X} mask {:04X} depth {:08X} a2c {} gs {}", key.colorCount,
                      key.colorFormats[0], key.blendControl[0], key.colorWriteMask, key.depthControl,
                      key.alphaToCoverage, (key.rectListExpansion != 0 || key.pointSpriteExpansion != 0) ? 1 : 0);
  return line;
}

void LogPipelineVariant(const PipelineKey& key, const std::vector<rhi::RenderSpecConstant>& specConstants) {
  if (!drune_deko3d_variant_log()) return;
  VariantLog& log = Log();
  std::string line = VariantLogLine(key, specConstants);
  std::lock_guard guard(log.lock);
  // Tested before the insert, so a line is not marked written when the file cannot take it.
  if (!log.file.good()) return;
  if (!log.written.insert(line).second) return;
  log.file << line << '\n';
  // The stream is never destroyed, so unflushed text could be lost at exit.
  log.file.flush();
}

}  // namespace pavik::gpu
