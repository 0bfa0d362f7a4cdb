/*
 * Makes a Vulkan surface for a Win32 window and reads the size of its client area. The window
 * handle is all that is needed, so the size query ignores the device and the surface.
 */
#include <cstdio>

#include "rhi/vulkan_surface.h"

namespace rhi {

const std::vector<const char*>& SurfaceInstanceExtensionsRequired() {
  // Windows has a single window system, so its surface extension is required along with the
  // general one and the optional list stays empty.
  static const std::vector<const char*> names = {VK_KHR_SURFACE_EXTENSION_NAME, VK_KHR_WIN32_SURFACE_EXTENSION_NAME};
  return names;
}

const std::vector<const char*>& SurfaceInstanceExtensionsOptional() {
  static const std::vector<const char*> names;
  return names;
}

VkSurfaceKHR CreateWindowSurface(VkInstance instance, const RenderWindow& window) {
  VkWin32SurfaceCreateInfoKHR surfaceInfo = {};
  surfaceInfo.sType = VK_STRUCTURE_TYPE_WIN32_SURFACE_CREATE_INFO_KHR;
  // A null name gives the module of the running executable.
  surfaceInfo.hinstance = GetModuleHandle(nullptr);
  surfaceInfo.hwnd = window;
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  const VkResult res = vkCreateWin32SurfaceKHR(instance, &surfaceInfo, nullptr, &surface);
  if (res != VK_SUCCESS) {
    std::fprintf(stderr, "vkCreateWin32SurfaceKHR failed with error code 0x%X.\n", unsigned(res));
    return VK_NULL_HANDLE;
  }
  return surface;
}

void GetWindowClientSize(const RenderWindow& window, VkPhysicalDevice, VkSurfaceKHR, uint32_t& width,
                         uint32_t& height) {
  RECT rect = {};
  GetClientRect(window, &rect);
  // The client rectangle starts at 0,0, so the differences are its width and height. A minimised
  // window gives 0x0.
  width = uint32_t(rect.right - rect.left);
  height = uint32_t(rect.bottom - rect.top);
}

}  // namespace rhi
