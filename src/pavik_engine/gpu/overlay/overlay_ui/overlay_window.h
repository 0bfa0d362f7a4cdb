#pragma once
// The game window as the renderer's overlay uses it: found once, its input
// messages copied into the overlay's queue (the window itself still gets
// every one), its client size read at every tick. On Windows the window's
// procedure is subclassed; elsewhere an SDL event watch sees the window's
// events. UI thread.

#include <cstdint>

#include "src/pavik_engine/gpu/overlay/overlay_ui/overlay_input.h"

namespace pavik::gpu::overlay {

// Finds and keeps the game window; false when there is none.
bool FindOverlayWindow();
// Starts copying the kept window's input into `queue`.
void HookOverlayWindow(OverlayInputQueue& queue);
// Stops it, when the hook is still the window's.
void UnhookOverlayWindow();
// The kept window's client size; false (outputs unchanged) when it cannot
// be read.
bool OverlayWindowClientSize(int32_t& width, int32_t& height);

}  // namespace pavik::gpu::overlay
