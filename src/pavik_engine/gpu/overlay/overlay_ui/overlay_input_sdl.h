#pragma once
// The overlay's window input where the game window is an SDL window without
// a window procedure to subclass: SDL events of the game window become the
// window messages the overlay takes (overlay_input.h), in the same encoding.

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keycode.h>

#include <vector>

#include "src/pavik_engine/gpu/overlay/overlay_ui/overlay_input.h"

namespace pavik::gpu::overlay {

// Appends the messages of `event` when it belongs to `window`: mouse
// positions in pixels (points times `pixel_density`), keys as virtual-key
// codes (0 for keys without one) with Alt making them system keys, text as
// one character message per UTF-16 unit. `modifiers` are the modifier keys
// held when the event arrived.
void TranslateSdlEvent(const SDL_Event& event, SDL_WindowID window, SDL_Keymod modifiers,
                       float pixel_density, std::vector<OverlayInputMessage>& messages);

}  // namespace pavik::gpu::overlay
