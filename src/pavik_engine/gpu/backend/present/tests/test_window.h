#pragma once
// The window the present path's tests draw into: one of the test's X
// server, on Mesa's CPU Vulkan driver unless the environment names a
// driver already.

#include <SDL3/SDL.h>

#include <cstdlib>
#include <filesystem>

namespace pavik::gpu::testing_support {

// Null without a display, or when SDL can't start or open the window.
inline SDL_Window* OpenTestWindow(const char* title, int width, int height) {
  if (std::getenv("DISPLAY") == nullptr) return nullptr;
  const char* driver = "/usr/share/vulkan/icd.d/lvp_icd.json";
  if (std::getenv("VK_ICD_FILENAMES") == nullptr && std::filesystem::exists(driver)) {
    setenv("VK_ICD_FILENAMES", driver, 1);
  }
  SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "x11");
  if (!SDL_Init(SDL_INIT_VIDEO)) return nullptr;
  return SDL_CreateWindow(title, width, height, 0);
}

}  // namespace pavik::gpu::testing_support
