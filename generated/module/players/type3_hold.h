#pragma once
// The type-3 options' hold start and hold lock, in the form the library's
// routines take.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"

namespace orvane::module {

// What the library's hold routines take for the owner's side: the first
// character's normal module's take the side number (the owner's number),
// the others the owner record itself.
inline uint32_t Type3HoldOwnerWord(uint32_t owner) {
  if (Build().type3_options == Type3OptionsVersion::kOwn) {
    return static_cast<uint32_t>(static_cast<int32_t>(PlayerBlock(owner)->number));
  }
  return owner;
}

// Starts the hold of `owner`'s type-3 options. Every hold start goes
// through here, so that no caller passes the other library's form.
inline void StartType3OptionHold(GuestContext& c, uint32_t owner) {
  c.Call(sym::StartType3Hold, Type3HoldOwnerWord(owner));
}

// Locks the hit entry `entry` in lock word `word` of `owner`'s type-3
// options while they hold. Every hold lock goes through here.
inline void LockType3OptionHold(GuestContext& c, uint32_t owner, uint32_t entry, uint32_t word) {
  c.Call(sym::LockType3HoldTarget, Type3HoldOwnerWord(owner), entry, word);
}

}  // namespace orvane::module
