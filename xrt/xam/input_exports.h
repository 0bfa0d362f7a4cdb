#pragma once
// The controller calls on the runtime's input system: XInputGetState(user,
// state) and XamInputGetState(user, state) fill the 16-byte state record
// and answer 0, or ERROR_DEVICE_NOT_CONNECTED (0x48F) for a user without a
// controller (every user when there is no input system);
// XInputGetKeystrokeEx(user, flags, keystroke) has no keystrokes to give.

namespace xrt::input {
class InputSystem;
}

namespace xrt::system::xam {

void RegisterInputExports(input::InputSystem* input);
void RemoveInputExports();

}  // namespace xrt::system::xam
