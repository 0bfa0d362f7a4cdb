#pragma once
// While drune_deko3d_variant_log is on, each distinct pipeline description
// is written once per run as a line of deko3d_variants.txt beside the
// executable, for the tool that builds the deko3d shader cache.

#include <cstdint>
#include <string>
#include <vector>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_key.h"

namespace pavik::gpu {

// The line of a pipeline (without its line feed).
std::string VariantLogLine(const PipelineKey& key, const std::vector<rhi::RenderSpecConstant>& specConstants);

// Writes the pipeline's line unless it was written in this run; nothing
// while the setting is off. Any thread.
void LogPipelineVariant(const PipelineKey& key, const std::vector<rhi::RenderSpecConstant>& specConstants);

}  // namespace pavik::gpu
