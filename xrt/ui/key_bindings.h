#pragma once
// Key bindings: a named action on a key. Each binding's key is kept as the
// setting of the binding's name, whose value is the key's name ("F11",
// "Backtick", "Escape"; key_names.h lists them), so the key can be changed
// on the command line, in the settings file or at run time. A binding acts
// on the key going down without Ctrl, Alt or the system key, not on repeats.
// UI thread only.

#include <functional>
#include <string_view>

#include "xrt/ui/window_listener.h"

namespace xrt::ui {

// Adds or replaces the binding `name`. When no setting of that name exists,
// one is registered (category "Bindings", the description as its help) with
// `default_key` and removed again by UnregisterBind; an existing setting is
// used as it is. False when the name can't be a setting's name.
bool RegisterBind(std::string_view name, std::string_view default_key, std::string_view description,
                  std::function<void()> action);
// Removes the binding; nothing when there is none.
void UnregisterBind(std::string_view name);

// Runs the action of every binding on the key; true when there was one.
bool ProcessKeyEvent(const KeyEvent& event);

}  // namespace xrt::ui
