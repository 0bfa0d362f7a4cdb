#pragma once
// The ship-type-3 option unit's block of a side (`Type3OptionBlock`, one of
// 2,352 bytes per side in `SceneWorkAreaC`): the words of it that the
// player's shots read and set. The option unit locks its targets from the
// marks the shots leave here.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

class Type3OptionBlock {
 public:
  static constexpr uint32_t kSideSize = 2352;

  explicit Type3OptionBlock(uint32_t address) : address_(address) {}
  static Type3OptionBlock OfSide(const GuestContext& c, uint32_t side) {
    return Type3OptionBlock(c.Address(sym::SceneWorkAreaC) + kSideSize * side);
  }
  uint32_t address() const { return address_; }

  // The unit's state word: the shots leave marks only while it is 0.
  be<uint32_t>& state() const { return At(520); }
  // The marked hit entries (0 = none), and the word every hit sets while
  // the state word is 0.
  be<uint32_t>& mark(uint32_t index) const { return At(620 + 4 * index); }
  be<uint32_t>& mark_timer() const { return At(628); }

 private:
  be<uint32_t>& At(uint32_t offset) const { return *gp<be<uint32_t>>(address_ + offset); }
  uint32_t address_;
};

}  // namespace orvane::module
