/*
 * Looks behind the render interface's objects by casting them to their Vulkan or, on Windows,
 * Direct3D 12 classes and reading the native handles. ReportDeviceLost picks the back end's probe,
 * and both probes share one process-wide latch, so that a loss is logged by a single caller and
 * later calls skip the probe. The presence tests, the memory query and the blend command keep no
 * state of their own. An object of neither back end counts as present, but yields no memory
 * figures and takes no blend colour.
 */
#include "src/pavik_engine/gpu/backend/backend/device_diagnostics.h"

#include <mutex>

#include "rhi/rhi_vulkan.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"

#if defined(_WIN32)
#include "rhi/rhi_d3d12.h"
#include "src/pavik_engine/gpu/backend/backend/device_removed_data.h"
#endif

namespace pavik::gpu {
namespace {

// Never submitted, so it stays unsignalled: vkGetFenceStatus on it answers
// VK_ERROR_DEVICE_LOST only when the device is gone.
VkFence ProbeFence(VkDevice device) {
  // One attempt per process: the fence belongs to the first device passed in, and later calls
  // return it without looking at theirs. If the attempt fails, the fence stays null and is not
  // tried again.
  static std::once_flag once;
  static VkFence fence = VK_NULL_HANDLE;
  std::call_once(once, [device] {
    if (vkCreateFence == nullptr) return;
    VkFenceCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    if (vkCreateFence(device, &info, nullptr, &fence) != VK_SUCCESS) fence = VK_NULL_HANDLE;
  });
  return fence;
}

// Set stands last in the condition, so the latch is touched only once the loss is confirmed, and
// only the caller that flips it logs. A caller that loses that race falls through to IsSet, which
// is true by then.
bool ReportVulkanDeviceLost(const rhi::VulkanDevice& device) {
  detail::DeviceLostLatch& lost = detail::ProcessDeviceLost();
  if (device.vk == VK_NULL_HANDLE) return lost.IsSet();
  const VkFence fence = ProbeFence(device.vk);
  if (fence != VK_NULL_HANDLE && vkGetFenceStatus != nullptr &&
      vkGetFenceStatus(device.vk, fence) == VK_ERROR_DEVICE_LOST && lost.Set()) {
    PAVIK_LOG_ERROR(
        "Vulkan device lost: the GPU faulted or hung executing an earlier frame; nothing is drawn from here on "
        "(rhi's messages are in the stderr log)");
    return true;
  }
  return lost.IsSet();
}

#if defined(_WIN32)
bool ReportD3D12DeviceLost(const rhi::D3D12Device& device) {
  detail::DeviceLostLatch& lost = detail::ProcessDeviceLost();
  if (device.d3dDevice == nullptr) return false;
  const HRESULT reason = device.d3dDevice->GetDeviceRemovedReason();
  // Failure codes are negative as a signed HRESULT, while a working device gives S_OK, which is 0.
  if (reason >= 0) return lost.IsSet();
  // Another caller set the latch first and does the logging, so this one only passes on the
  // answer.
  if (!lost.Set()) return true;
  PAVIK_LOG_ERROR("D3D12 device removed (reason {:08X})", static_cast<uint32_t>(reason));
  LogDeviceRemovedData(device.d3dDevice.Get());
  return true;
}
#endif

}  // namespace

namespace detail {
// A function-local static is built at the first call, even when several threads arrive together,
// and both back ends get the same latch.
DeviceLostLatch& ProcessDeviceLost() {
  static DeviceLostLatch latch;
  return latch;
}
}  // namespace detail

bool IsNativeObjectPresent(const rhi::RenderTexture* texture) {
  if (texture == nullptr) return false;
  // The wrapper can exist while its handle is null, so a pointer test alone is not enough.
  if (auto* vulkan = dynamic_cast<const rhi::VulkanTexture*>(texture)) return vulkan->vk != VK_NULL_HANDLE;
#if defined(_WIN32)
  if (auto* d3d = dynamic_cast<const rhi::D3D12Texture*>(texture)) return d3d->resource != nullptr;
#endif
  return true;
}

bool IsNativeObjectPresent(const rhi::RenderBuffer* buffer) {
  if (buffer == nullptr) return false;
  if (auto* vulkan = dynamic_cast<const rhi::VulkanBuffer*>(buffer)) return vulkan->vk != VK_NULL_HANDLE;
#if defined(_WIN32)
  if (auto* d3d = dynamic_cast<const rhi::D3D12Buffer*>(buffer)) return d3d->resource != nullptr;
#endif
  return true;
}

bool IsNativeObjectPresent(const rhi::RenderDevice* device) {
  if (device == nullptr) return false;
  if (auto* vulkan = dynamic_cast<const rhi::VulkanDevice*>(device)) return vulkan->vk != VK_NULL_HANDLE;
#if defined(_WIN32)
  if (auto* d3d = dynamic_cast<const rhi::D3D12Device*>(device)) return d3d->d3dDevice != nullptr;
#endif
  return true;
}

bool IsNativePipelinePresent(const rhi::RenderPipeline* pipeline) {
  if (pipeline == nullptr) return false;
  // Graphics and compute pipelines are separate classes, each with its own handle, so each cast is
  // tried in turn.
  if (auto* graphics = dynamic_cast<const rhi::VulkanGraphicsPipeline*>(pipeline)) {
    return graphics->vk != VK_NULL_HANDLE;
  }
  if (auto* compute = dynamic_cast<const rhi::VulkanComputePipeline*>(pipeline)) {
    return compute->vk != VK_NULL_HANDLE;
  }
#if defined(_WIN32)
  if (auto* graphics = dynamic_cast<const rhi::D3D12GraphicsPipeline*>(pipeline)) {
    return graphics->pipelineState != nullptr;
  }
  if (auto* compute = dynamic_cast<const rhi::D3D12ComputePipeline*>(pipeline)) {
    return compute->pipelineState != nullptr;
  }
#endif
  return true;
}

bool ReportDeviceLost(rhi::RenderDevice* device) {
  detail::DeviceLostLatch& lost = detail::ProcessDeviceLost();
  // Tested before the null check, so once the device is lost even a null device answers true.
  if (lost.IsSet()) return true;
  if (device == nullptr) return false;
  if (auto* vulkan = dynamic_cast<rhi::VulkanDevice*>(device)) return ReportVulkanDeviceLost(*vulkan);
#if defined(_WIN32)
  if (auto* d3d = dynamic_cast<rhi::D3D12Device*>(device)) return ReportD3D12DeviceLost(*d3d);
#endif
  return lost.IsSet();
}

VideoMemoryInfo QueryVideoMemory(rhi::RenderDevice* device) {
  VideoMemoryInfo info;
  if (device == nullptr) return info;
  if (auto* vulkan = dynamic_cast<rhi::VulkanDevice*>(device)) {
    if (vulkan->allocator == VK_NULL_HANDLE) return info;
    const VkPhysicalDeviceMemoryProperties* properties = nullptr;
    vmaGetMemoryProperties(vulkan->allocator, &properties);
    if (properties == nullptr) return info;
    VmaBudget budgets[VK_MAX_MEMORY_HEAPS] = {};
    vmaGetHeapBudgets(vulkan->allocator, budgets);
    // Sums the heaps into two groups. With budgets of 6 and 1 GiB on device-local heaps and 8 GiB
    // on another, localBudget becomes 7 GiB and nonLocalBudget 8 GiB.
    for (uint32_t heap = 0; heap < properties->memoryHeapCount && heap < VK_MAX_MEMORY_HEAPS; ++heap) {
      const bool local = (properties->memoryHeaps[heap].flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) != 0;
      (local ? info.localUsage : info.nonLocalUsage) += budgets[heap].usage;
      (local ? info.localBudget : info.nonLocalBudget) += budgets[heap].budget;
    }
    info.valid = true;
    return info;
  }
#if defined(_WIN32)
  if (auto* d3d = dynamic_cast<rhi::D3D12Device*>(device)) {
    Microsoft::WRL::ComPtr<IDXGIAdapter3> adapter;
    // QueryVideoMemoryInfo needs the IDXGIAdapter3 interface; without it the result stays invalid.
    if (d3d->adapter == nullptr || FAILED(d3d->adapter.As(&adapter))) return info;
    DXGI_QUERY_VIDEO_MEMORY_INFO local = {};
    DXGI_QUERY_VIDEO_MEMORY_INFO nonLocal = {};
    const bool localOk = SUCCEEDED(adapter->QueryVideoMemoryInfo(0, DXGI_MEMORY_SEGMENT_GROUP_LOCAL, &local));
    const bool nonLocalOk =
        SUCCEEDED(adapter->QueryVideoMemoryInfo(0, DXGI_MEMORY_SEGMENT_GROUP_NON_LOCAL, &nonLocal));
    // Filled by position, so the order must match VideoMemoryInfo's fields. If one query fails,
    // valid is false though the other's figures are still copied, so check valid first.
    info = {localOk && nonLocalOk, local.CurrentUsage, local.Budget, nonLocal.CurrentUsage, nonLocal.Budget};
  }
#endif
  return info;
}

// A null list fails both casts and gives false.
bool SetBlendConstants(rhi::RenderCommandList* list, float red, float green, float blue, float alpha) {
  const float constants[4] = {red, green, blue, alpha};
  if (auto* vulkan = dynamic_cast<rhi::VulkanCommandList*>(list)) {
    if (vkCmdSetBlendConstants == nullptr || vulkan->vk == VK_NULL_HANDLE) return false;
    vkCmdSetBlendConstants(vulkan->vk, constants);
    return true;
  }
#if defined(_WIN32)
  if (auto* d3d = dynamic_cast<rhi::D3D12CommandList*>(list)) {
    if (d3d->d3d == nullptr) return false;
    d3d->d3d->OMSetBlendFactor(constants);
    return true;
  }
#endif
  return false;
}

}  // namespace pavik::gpu
