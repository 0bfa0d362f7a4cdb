/*
 * Makes a Vulkan surface for either a Wayland or an X11 window and reports the window's size. The
 * window description decides at run time: a non-null Wayland surface selects Wayland, anything
 * else X11. Both create functions are looked up through the instance, so a machine with only one
 * of the two extensions still works.
 */
#include "rhi/vulkan_surface.h"

#include <cstdio>

#include <X11/Xlib.h>
#include <vulkan/vulkan_xlib.h>
#include <wayland-client.h>
#include <vulkan/vulkan_wayland.h>

namespace rhi {

const std::vector<const char*>& SurfaceInstanceExtensionsRequired() {
  // Built on the first call and kept for the rest of the program, so callers may hold on to the
  // reference and the string pointers.
  static const std::vector<const char*> names = {VK_KHR_SURFACE_EXTENSION_NAME};
  return names;
}

// A machine has at least one of the two window systems.
const std::vector<const char*>& SurfaceInstanceExtensionsOptional() {
  static const std::vector<const char*> names = {VK_KHR_XLIB_SURFACE_EXTENSION_NAME,
                                                 VK_KHR_WAYLAND_SURFACE_EXTENSION_NAME};
  return names;
}

VkSurfaceKHR CreateWindowSurface(VkInstance instance, const RenderWindow& window) {
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  // This value stays when the create function can't be found, so that case takes the same error
  // path as a failed call. As VkResult it is -7 and prints as 0xFFFFFFF9.
  VkResult res = VK_ERROR_EXTENSION_NOT_PRESENT;
  // A Wayland failure returns from this block and does not fall back to X11.
  if (window.waylandSurface != nullptr) {
    auto create =
        reinterpret_cast<PFN_vkCreateWaylandSurfaceKHR>(vkGetInstanceProcAddr(instance, "vkCreateWaylandSurfaceKHR"));
    if (create != nullptr) {
      VkWaylandSurfaceCreateInfoKHR surfaceInfo = {};
      surfaceInfo.sType = VK_STRUCTURE_TYPE_WAYLAND_SURFACE_CREATE_INFO_KHR;
      surfaceInfo.display = static_cast<wl_display*>(window.waylandDisplay);
      surfaceInfo.surface = static_cast<wl_surface*>(window.waylandSurface);
      res = create(instance, &surfaceInfo, nullptr, &surface);
    }
    if (res != VK_SUCCESS) {
      std::fprintf(stderr, "vkCreateWaylandSurfaceKHR failed with error code 0x%X.\n", unsigned(res));
      return VK_NULL_HANDLE;
    }
    return surface;
  }
  auto create = reinterpret_cast<PFN_vkCreateXlibSurfaceKHR>(vkGetInstanceProcAddr(instance, "vkCreateXlibSurfaceKHR"));
  if (create != nullptr) {
    VkXlibSurfaceCreateInfoKHR surfaceInfo = {};
    surfaceInfo.sType = VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR;
    surfaceInfo.dpy = static_cast<Display*>(window.x11Display);
    surfaceInfo.window = Window(window.x11Window);
    res = create(instance, &surfaceInfo, nullptr, &surface);
  }
  if (res != VK_SUCCESS) {
    std::fprintf(stderr, "vkCreateXlibSurfaceKHR failed with error code 0x%X.\n", unsigned(res));
    return VK_NULL_HANDLE;
  }
  return surface;
}

void GetWindowClientSize(const RenderWindow& window, VkPhysicalDevice physicalDevice, VkSurfaceKHR surface,
                         uint32_t& width, uint32_t& height) {
  // The window's own callback takes precedence; the surface is queried only when none is set.
  if (window.clientSize) {
    window.clientSize(width, height);
    return;
  }
  VkSurfaceCapabilitiesKHR surfaceCapabilities = {};
  vkGetPhysicalDeviceSurfaceCapabilitiesKHR(physicalDevice, surface, &surfaceCapabilities);
  // Vulkan sets the width to 0xFFFFFFFF when the surface has no size of its own and takes that of
  // the swap chain, as on Wayland. The size is then reported as 0x0 instead of passing the marker
  // on as a real width.
  const bool defined = surfaceCapabilities.currentExtent.width != 0xFFFFFFFFu;
  width = defined ? surfaceCapabilities.currentExtent.width : 0;
  height = defined ? surfaceCapabilities.currentExtent.height : 0;
}

}  // namespace rhi
