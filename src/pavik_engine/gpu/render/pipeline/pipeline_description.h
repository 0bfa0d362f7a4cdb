#pragma once
// A draw pipeline's render-interface description, filled from its key and
// inputs, and its creation. Reentrant: the render thread and the pre-build
// threads create pipelines at the same time.

#include <cstdint>
#include <memory>
#include <vector>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_key.h"
#include "src/pavik_engine/gpu/render/vertex_format/host_vertex_layout.h"

namespace pavik::gpu {

class Video;

// What a pipeline is built from besides its key.
struct PipelineInputs {
  const rhi::RenderShader* vertexShader = nullptr;
  const rhi::RenderShader* pixelShader = nullptr;  // null without a pixel shader
  // The host input layout of the draw's vertex declaration; always given.
  const HostVertexLayout* layout = nullptr;
};

// The description and the arrays it points into.
struct PipelineDescription {
  rhi::RenderGraphicsPipelineDesc desc;
  std::vector<rhi::RenderInputSlot> slots;
  std::vector<rhi::RenderInputElement> elements;
  std::vector<rhi::RenderSpecConstant> specConstants;
};

// The blend of one target from its RB_BLENDCONTROL word and its 4-bit write
// mask.
rhi::RenderBlendDesc DecodeBlendControl(uint32_t blendControl, uint32_t writeMask);

// The specialization constants the key and the tuning settings call for.
void AppendSpecConstants(const PipelineKey& key, std::vector<rhi::RenderSpecConstant>& out);

// Fills `out` from the key and inputs, with the draw pipeline layout and the
// expansion shaders of `video`.
void DescribePipeline(const PipelineKey& key, const PipelineInputs& inputs, const Video& video,
                      PipelineDescription& out);

// Builds the key's pipeline on the renderer device (or on `video`'s);
// null when the device gave no native pipeline.
std::unique_ptr<rhi::RenderPipeline> CreatePipeline(const PipelineKey& key, const PipelineInputs& inputs);
std::unique_ptr<rhi::RenderPipeline> CreatePipeline(const PipelineKey& key, const PipelineInputs& inputs, Video& video);

}  // namespace pavik::gpu
