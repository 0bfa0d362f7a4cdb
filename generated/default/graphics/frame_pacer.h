#pragma once
// The end of every frame: the pacer holds the frame to its period when there
// is no device to do it, runs the video set-up's top layer, and presents in
// the present mode that drawing code last asked for.

#include "generated/default/graphics/graphics_device.h"

namespace orvane::main_image {

// Present modes (the requested-mode word takes effect at the end of a frame).
inline constexpr uint32_t kPresentWaitAfter = 0;   // present, then wait for a vertical blank
inline constexpr uint32_t kPresentWaitBefore = 1;  // wait for idle and a vertical blank, then present
inline constexpr uint32_t kPresentLibrary = 2;     // the library's present, one vertical blank
inline constexpr uint32_t kPresentLibraryOption = 3;
inline constexpr uint32_t kPresentNoWait = 4;

void FramePacer(GuestContext& c);
void PaceFrameIfVideo(GuestContext& c);
void PresentFrame(GuestContext& c, gp<GraphicsDevice> gd);
void OnVerticalBlank(GuestContext& c, uint32_t unused);

}  // namespace orvane::main_image
