#pragma once
// A message box for what the user must see even without the log: a failed
// start-up step, missing game data. The text also goes to the log. Without a
// display (no X11 or Wayland display to show it on) only the log gets it, so
// that nothing waits for a click nobody can give.

#include <string_view>

namespace xrt {

enum class SimpleMessageBoxType : int {
  kHelp = 0,
  kWarning = 1,
  kError = 2,
};

// Shows the box and waits until it is dismissed. True when it was shown.
// UI thread.
bool ShowSimpleMessageBox(SimpleMessageBoxType type, std::string_view message);

namespace ui {
// Whether this process has a display to show a message box on.
bool HasDisplayForMessageBox();
}  // namespace ui

}  // namespace xrt
