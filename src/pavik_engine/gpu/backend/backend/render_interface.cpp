/*
 * Creates the active back end's render interface and arranges its debugging aids around that call.
 * The order matters on Vulkan: the layer variables must be in the environment before the loader
 * reads them, while the pipeline hook can go in only once the interface's creation has loaded the
 * entry point. From then on, pipelines created through the global vkCreateGraphicsPipelines
 * pointer pass through the hook, which patches copies of the create infos and forwards to the
 * saved, process-wide entry point.
 */
#include "src/pavik_engine/gpu/backend/backend/render_interface.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "src/pavik_engine/gpu/backend/backend/backend.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"

#if defined(_WIN32)
#include "src/pavik_engine/gpu/backend/backend/device_removed_data.h"
#endif

namespace pavik::gpu {
namespace {

// Relies on the four constant factors being consecutive in VkBlendFactor: 10 to 13, from
// CONSTANT_COLOR to ONE_MINUS_CONSTANT_ALPHA.
constexpr bool IsConstantFactor(VkBlendFactor factor) {
  return factor >= VK_BLEND_FACTOR_CONSTANT_COLOR && factor <= VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_ALPHA;
}

// Replaces a value that is already set, on both platforms.
void SetEnvironment(const std::string& name, const std::string& value) {
#if defined(_WIN32)
  _putenv_s(name.c_str(), value.c_str());
#else
  setenv(name.c_str(), value.c_str(), 1);
#endif
}

}  // namespace

namespace detail {
// Returned by reference to a function-local static, so that callers can write the saved entry
// point as well as read it.
PFN_vkCreateGraphicsPipelines& SavedCreateGraphicsPipelines() {
  static PFN_vkCreateGraphicsPipelines saved = nullptr;
  return saved;
}
}  // namespace detail

std::vector<std::pair<std::string, std::string>> VulkanDebugEnvironment(const std::filesystem::path& logs) {
  const std::filesystem::path crash = logs / "vulkan_crash";
  return {
      {"VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation;VK_LAYER_LUNARG_crash_diagnostic"},
      {"VK_LOADER_LAYERS_ENABLE", "*validation,*crash_diagnostic"},
      {"VK_KHRONOS_VALIDATION_DEBUG_ACTION", "VK_DBG_LAYER_ACTION_LOG_MSG"},
      {"VK_KHRONOS_VALIDATION_REPORT_FLAGS", "error,warn"},
      {"VK_KHRONOS_VALIDATION_LOG_FILENAME", (logs / "vulkan_validation.log").string()},
      {"CDL_OUTPUT_PATH", crash.string()},
      {"CDL_TRACK_SEMAPHORES", "1"},
      {"CDL_DUMP_QUEUE_SUBMITS", "all"},
      {"CDL_LOG_FILE", (crash / "cdl.log").string()},
  };
}

void EnableVulkanDebugLayers() {
  // With an error code the filesystem calls report failure without throwing; the variables are set
  // whether or not the folder could be made.
  std::error_code error;
  const std::filesystem::path logs = std::filesystem::absolute("logs", error);
  std::filesystem::create_directories(logs / "vulkan_crash", error);
  for (const auto& [name, value] : VulkanDebugEnvironment(logs)) SetEnvironment(name, value);
  PAVIK_LOG_WARN("Vulkan debug layers requested (pavik_vulkan_debug_layers): validation to {}, crash dumps to {}",
                 (logs / "vulkan_validation.log").string(), (logs / "vulkan_crash").string());
}

bool NeedsBlendConstants(const VkGraphicsPipelineCreateInfo& info) {
  const VkPipelineColorBlendStateCreateInfo* blend = info.pColorBlendState;
  // A pipeline without colour output may carry no blend state at all.
  if (blend == nullptr || blend->pAttachments == nullptr) return false;
  for (uint32_t i = 0; i < blend->attachmentCount; ++i) {
    const VkPipelineColorBlendAttachmentState& attachment = blend->pAttachments[i];
    // The factors have no effect while blending is off, so a constant factor on a disabled
    // attachment does not count.
    if (attachment.blendEnable == VK_TRUE &&
        (IsConstantFactor(attachment.srcColorBlendFactor) || IsConstantFactor(attachment.dstColorBlendFactor) ||
         IsConstantFactor(attachment.srcAlphaBlendFactor) || IsConstantFactor(attachment.dstAlphaBlendFactor))) {
      return true;
    }
  }
  return false;
}

VKAPI_ATTR VkResult VKAPI_CALL CreateGraphicsPipelinesHook(VkDevice device, VkPipelineCache cache, uint32_t count,
                                                           const VkGraphicsPipelineCreateInfo* infos,
                                                           const VkAllocationCallbacks* allocator,
                                                           VkPipeline* pipelines) {
  const PFN_vkCreateGraphicsPipelines create = detail::SavedCreateGraphicsPipelines();
  // The common case, and also a count of 0, forwards the caller's array untouched and allocates
  // nothing.
  if (!std::any_of(infos, infos + count, NeedsBlendConstants)) {
    return create(device, cache, count, infos, allocator, pipelines);
  }
  // Shallow copies: only pDynamicState is replaced below, and all other pointers still lead to the
  // caller's data.
  std::vector<VkGraphicsPipelineCreateInfo> copies(infos, infos + count);
  // One dynamic-state description and list per create info, so that the
  // pointers stay valid while every copy is alive.
  std::vector<VkPipelineDynamicStateCreateInfo> dynamicInfos(count);
  std::vector<std::vector<VkDynamicState>> dynamicLists(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (!NeedsBlendConstants(copies[i])) continue;
    VkPipelineDynamicStateCreateInfo& dynamic = dynamicInfos[i];
    std::vector<VkDynamicState>& states = dynamicLists[i];
    if (const VkPipelineDynamicStateCreateInfo* own = copies[i].pDynamicState) {
      // Takes over the caller's pNext and flags too; only the count and the list pointer are
      // overwritten.
      dynamic = *own;
      if (own->pDynamicStates != nullptr) {
        states.assign(own->pDynamicStates, own->pDynamicStates + own->dynamicStateCount);
      }
    } else {
      dynamic = {};
      dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    }
    // Vulkan forbids naming a dynamic state twice in one list.
    if (std::find(states.begin(), states.end(), VK_DYNAMIC_STATE_BLEND_CONSTANTS) == states.end()) {
      states.push_back(VK_DYNAMIC_STATE_BLEND_CONSTANTS);
    }
    // Read after the push_back, which may have moved the list's storage.
    dynamic.dynamicStateCount = static_cast<uint32_t>(states.size());
    dynamic.pDynamicStates = states.data();
    copies[i].pDynamicState = &dynamic;
  }
  // The create infos are only read during the call, so the local copies may go when it returns.
  return create(device, cache, count, copies.data(), allocator, pipelines);
}

void InstallCreateGraphicsPipelinesHook() {
  // Saving the hook as its own target would make it call itself without end, hence the second
  // check. A null pointer means that no entry point is loaded yet.
  if (vkCreateGraphicsPipelines == nullptr || vkCreateGraphicsPipelines == &CreateGraphicsPipelinesHook) return;
  detail::SavedCreateGraphicsPipelines() = vkCreateGraphicsPipelines;
  vkCreateGraphicsPipelines = &CreateGraphicsPipelinesHook;
}

std::unique_ptr<rhi::RenderInterface> CreateRenderInterface() {
  // Every back end but D3D12 gets the Vulkan interface, deko3d included.
  if (ActiveBackend() != Backend::D3D12) {
    if (pavik_vulkan_debug_layers()) EnableVulkanDebugLayers();
    std::unique_ptr<rhi::RenderInterface> renderInterface = rhi::CreateVulkanInterface();
    if (renderInterface == nullptr) return nullptr;
    InstallCreateGraphicsPipelinesHook();
    return renderInterface;
  }
#if defined(_WIN32)
  if (pavik_gpu_dred()) EnableDeviceRemovedDiagnostics();
  return rhi::CreateD3D12Interface();
#else
  return nullptr;  // never chosen: this build has no Direct3D 12
#endif
}

}  // namespace pavik::gpu
