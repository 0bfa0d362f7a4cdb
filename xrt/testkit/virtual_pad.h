/*
 * Attaches a virtual joystick to SDL, opens it, and feeds button and axis changes through the open
 * handle. Check ok() before sending input, since attaching or opening can fail.
 */
#pragma once
// An SDL virtual gamepad with every standard button and axis, as the
// program's input script attaches one. SDL's gamepad subsystem must be up.

#include <SDL3/SDL.h>

#include <cstdint>

namespace xrt::testkit {

class VirtualPad {
 public:
  VirtualPad() {
    SDL_VirtualJoystickDesc desc;
    SDL_INIT_INTERFACE(&desc);
    desc.type = SDL_JOYSTICK_TYPE_GAMEPAD;
    desc.naxes = SDL_GAMEPAD_AXIS_COUNT;
    desc.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
    // One bit for each button, and below for each axis: six axes give 0x3F.
    desc.button_mask = (1u << SDL_GAMEPAD_BUTTON_COUNT) - 1;
    desc.axis_mask = (1u << SDL_GAMEPAD_AXIS_COUNT) - 1;
    desc.name = "test pad";
    id_ = SDL_AttachVirtualJoystick(&desc);
    joystick_ = id_ ? SDL_OpenJoystick(id_) : nullptr;
  }
  ~VirtualPad() { Detach(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool ok() const { return joystick_ != nullptr; }
  void Press(SDL_GamepadButton button, bool down = true) {
    SDL_SetJoystickVirtualButton(joystick_, button, down);
    // SDL takes in the new virtual state on an update, so it is visible once this returns.
    SDL_UpdateJoysticks();
  }
  void Move(SDL_GamepadAxis axis, int16_t value) {
    SDL_SetJoystickVirtualAxis(joystick_, axis, value);
    SDL_UpdateJoysticks();
  }
  // Closes the handle before removing the device. Clearing both members lets the destructor run
  // this again without effect.
  void Detach() {
    if (joystick_) SDL_CloseJoystick(joystick_);
    if (id_) SDL_DetachVirtualJoystick(id_);
    joystick_ = nullptr;
    id_ = 0;
  }

 private:
  SDL_JoystickID id_ = 0;
  SDL_Joystick* joystick_ = nullptr;
};

}  // namespace xrt::testkit
