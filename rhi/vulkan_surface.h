// The window-system part of the Vulkan back end: which instance extensions
// it needs, how a surface is made for a window and how big the window is.
// One implementation per platform (vulkan_surface_win.cpp, _posix.cpp).
#pragma once

#include <vector>

#include <volk.h>

#include "rhi/rhi.h"

namespace rhi {

const std::vector<const char*>& SurfaceInstanceExtensionsRequired();
const std::vector<const char*>& SurfaceInstanceExtensionsOptional();

// Creates the surface; on failure writes "<native call> failed with error
// code 0x%X." and returns VK_NULL_HANDLE.
VkSurfaceKHR CreateWindowSurface(VkInstance instance, const RenderWindow& window);

// The window's drawable size in pixels.
void GetWindowClientSize(const RenderWindow& window, VkPhysicalDevice physicalDevice, VkSurfaceKHR surface,
                         uint32_t& width, uint32_t& height);

}  // namespace rhi
