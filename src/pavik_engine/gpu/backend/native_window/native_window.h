#pragma once
// The window the renderer draws into: the game window that the runtime's
// SDL window layer made, found among the process's own windows (the
// renderer is handed no window).

#include <cstdint>

#include "rhi/rhi.h"

#if defined(_WIN32)
#include <windows.h>
#else
struct SDL_Window;
#endif

namespace pavik::gpu {

// The game window; false (with "No game window yet") when there is none.
bool GetNativeRenderWindow(rhi::RenderWindow& window);

// The game window's client size in pixels; false, leaving the outputs as
// they were, when there is no game window or its size cannot be read.
bool GetNativeRenderWindowSize(int32_t& width, int32_t& height);

#if defined(_WIN32)
// EnumWindows callback: `found` points at the result. Takes the first
// visible, unowned window of this process whose class is "SDL_app"
// (stopping there), else keeps the first such window of any class. The
// diagnostics' account of the window search finds only a window of class
// "SDL_app"; the window's own account falls back to the first visible,
// unowned window of the process when there is none, and holds.
BOOL CALLBACK FindGameWindow(HWND window, LPARAM found);
#else
// The first shown top-level window of the process (SDL lists the windows
// in the order they were made, so that is the game window); null when
// there is none.
SDL_Window* FindGameWindow();
#endif

}  // namespace pavik::gpu
