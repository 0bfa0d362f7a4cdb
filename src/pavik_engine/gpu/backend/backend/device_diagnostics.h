#pragma once
// Checks on what the render interface made: whether an object really wraps
// a native object, whether the device is lost (reported once per process),
// the video-memory budget, and the blend colour command.

#include <atomic>
#include <cstdint>

#include "rhi/rhi.h"

namespace pavik::gpu {

struct VideoMemoryInfo {
  bool valid = false;
  uint64_t localUsage = 0;
  uint64_t localBudget = 0;
  uint64_t nonLocalUsage = 0;
  uint64_t nonLocalBudget = 0;
};

// True when the object exists and wraps a native object. An object of
// neither native back end (a test double) counts as present when it exists.
// Two accounts differ on what it is given: the shell's account of the
// renderer has it take any render-interface object and test the frame's
// fences, semaphores and command lists with it; the test's own account
// takes a texture, a buffer or a device, and the device's creation tests
// its fences, semaphores and command lists for null only. The test's own
// account holds.
bool IsNativeObjectPresent(const rhi::RenderTexture* texture);
bool IsNativeObjectPresent(const rhi::RenderBuffer* buffer);
bool IsNativeObjectPresent(const rhi::RenderDevice* device);
bool IsNativePipelinePresent(const rhi::RenderPipeline* pipeline);

// True when the device is lost. The first detection logs what happened; from
// then on every call answers true without asking the device. Callers that
// get true drop their failed object silently.
bool ReportDeviceLost(rhi::RenderDevice* device);

VideoMemoryInfo QueryVideoMemory(rhi::RenderDevice* device);

// Sets the blend colour on the list; false when the list has no native
// command list (or Vulkan's command is not loaded).
bool SetBlendConstants(rhi::RenderCommandList* list, float red, float green, float blue, float alpha);

namespace detail {

// The process-wide device-lost flag: set once, never cleared.
class DeviceLostLatch {
 public:
  bool IsSet() const { return set_.load(std::memory_order_acquire); }
  // True for the one caller that set it.
  bool Set() { return !set_.exchange(true, std::memory_order_acq_rel); }

 private:
  std::atomic<bool> set_{false};
};

DeviceLostLatch& ProcessDeviceLost();

}  // namespace detail

}  // namespace pavik::gpu
