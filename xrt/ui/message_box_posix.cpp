/*
 * Takes a non-empty DISPLAY or WAYLAND_DISPLAY as the sign of a display, without connecting to it.
 */
#include <cstdlib>

#include "xrt/ui/message_box.h"

namespace xrt::ui {

bool HasDisplayForMessageBox() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace xrt::ui
