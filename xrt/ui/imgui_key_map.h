#pragma once
// SDL's keys as ImGui's.

#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_scancode.h>
#include <imgui.h>

namespace xrt::ui {

// ImGuiKey_None for a key ImGui has no name for.
ImGuiKey ImGuiKeyFromSDLKey(SDL_Keycode key, SDL_Scancode scancode);

}  // namespace xrt::ui
