#pragma once
// A back end's render interface with its debugging aids: on Vulkan
// the validation and crash-diagnostic layers (pavik_vulkan_debug_layers) and
// the pipeline-creation hook that makes the blend colour dynamic, on
// Direct3D 12 the device-removed diagnostics (pavik_gpu_dred).

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <volk.h>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/backend/backend/backend.h"

namespace pavik::gpu {

// The active back end's interface (ActiveBackend), created once, by the
// renderer's device creation; null when it cannot be made.
std::unique_ptr<rhi::RenderInterface> CreateRenderInterface();

// The loader and layer variables, in the order they are set, that send the
// validation layer's findings to <logs>/vulkan_validation.log and the crash
// diagnostics to <logs>/vulkan_crash.
std::vector<std::pair<std::string, std::string>> VulkanDebugEnvironment(const std::filesystem::path& logs);

// Sets VulkanDebugEnvironment for the absolute "logs" folder of the working
// folder (creating logs/vulkan_crash) before the Vulkan loader starts.
void EnableVulkanDebugLayers();

// Puts CreateGraphicsPipelinesHook in the place of the loaded
// vkCreateGraphicsPipelines, keeping the entry point it replaces; a second
// call keeps the first saved entry point.
void InstallCreateGraphicsPipelinesHook();

// vkCreateGraphicsPipelines, with VK_DYNAMIC_STATE_BLEND_CONSTANTS added to
// every create info whose enabled blending uses a constant factor, so that
// the blend colour comes from SetBlendConstants.
VKAPI_ATTR VkResult VKAPI_CALL CreateGraphicsPipelinesHook(VkDevice device, VkPipelineCache cache, uint32_t count,
                                                           const VkGraphicsPipelineCreateInfo* infos,
                                                           const VkAllocationCallbacks* allocator,
                                                           VkPipeline* pipelines);

// A create info whose blending reads the blend colour.
bool NeedsBlendConstants(const VkGraphicsPipelineCreateInfo& info);

namespace detail {
// The entry point the hook calls; null until the hook is installed.
PFN_vkCreateGraphicsPipelines& SavedCreateGraphicsPipelines();
}  // namespace detail

}  // namespace pavik::gpu
