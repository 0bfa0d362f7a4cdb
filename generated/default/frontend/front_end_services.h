#pragma once
// What the menu screens read of the front end's service objects: the active
// user with its sign-in state, and the input mapping.

#include "generated/default/image.h"

namespace orvane::main_image {

inline constexpr uint32_t kNoUser = 4;  // active user index 4 or more: none
inline constexpr uint32_t kSignedInOnline = 2;

// The input mapping object's words the screens touch.
inline constexpr uint32_t kInputActivePad = 36;
inline constexpr uint32_t kInputPressingPad = 40;
inline constexpr uint32_t kInputMoveFirst = 20;
inline constexpr uint32_t kInputMoveSecond = 24;

uint32_t UserStateObject(GuestContext& c);
uint32_t InputMappingObject(GuestContext& c);
// The active user index (unsigned; kNoUser or more for none).
uint32_t ActiveUser(GuestContext& c);
// An active user is there and signed in online.
bool ActiveUserSignedIn(GuestContext& c);

}  // namespace orvane::main_image
