// Attaching a window of the user interface: the input system works with the
// SDL window underneath it.

#include "xrt/input/input_system.h"
#include "xrt/ui/window.h"

namespace xrt::input {

void InputSystem::AttachWindow(ui::Window* window) {
  AttachSdlWindow(window ? window->sdl_window() : nullptr);
}

}  // namespace xrt::input
