#pragma once
// The draw pipelines by key, kept for the life of the process: a last-key
// cache, an optional set-associative memo (drune_pavik_pipeline_memo) and
// the key map. A specialised key (alpha function in the key) draws with its
// generic key's pipeline until a pre-build thread has built its own.

#include <cstdint>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_description.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_key.h"

namespace pavik::gpu {

// The key's pipeline (not owned), created on a miss; null when none exists
// for it. Render thread only.
rhi::RenderPipeline* GetPipelineSlow(const PipelineKey* key, const PipelineInputs* inputs);

// Calls of GetPipelineSlow so far, and the pre-build's finished-job count:
// the previous draw's pipeline stays valid while neither moved.
uint64_t PipelineLookupCount();
uint64_t SpecializationGeneration();

// Key-map entries that hold a pipeline.
uint64_t PipelinesBuilt();

}  // namespace pavik::gpu
