#pragma once
// Names of the keys that bindings can use, by physical key: "A" ... "Z",
// "0" ... "9", "F1" ... "F12", "Escape", "Backtick" (the key left of 1),
// "Tab", "Space", "Enter", "Backspace", "Insert", "Delete", "Home", "End",
// "PageUp", "PageDown", "Up", "Down", "Left", "Right", "Pause",
// "PrintScreen", "Minus", "Equals", "LeftBracket", "RightBracket",
// "Backslash", "Semicolon", "Apostrophe", "Comma", "Period", "Slash".
// Names compare without regard to case.

#include <SDL3/SDL_scancode.h>

#include <string_view>

namespace xrt::ui {

// SDL_SCANCODE_UNKNOWN for a name that is not listed.
SDL_Scancode ScancodeFromKeyName(std::string_view name);

}  // namespace xrt::ui
