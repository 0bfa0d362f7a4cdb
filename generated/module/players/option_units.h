#pragma once
// The option units' records that the objects they launch read: an option's
// link (which names the option, and with it the path its objects follow)
// and the type-3 unit's block per side with its lock target words.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// One option's link, kept in its unit's block; the launched objects keep
// its address.
struct OptionLink {
  uint8_t unit_owned_0[12];
  be<int32_t> option_index;  // the option's number, which also selects its path
  uint8_t unit_owned_16[8];
};
XRT_CHECK_OFFSET(OptionLink, option_index, 12);
XRT_CHECK_SIZE(OptionLink, 24);

// The type-0 and type-1 option units' blocks, one per side (the fields the
// fire control writes of them are offsets in its own file until the units
// have their views); the type-3 unit's is `Type3OptionBlock` below.
inline constexpr uint32_t kType0OptionBlockSize = 628;
inline constexpr uint32_t kType1OptionBlockSize = 3768;

// The type-3 option unit's block of one side. Lock word j holds the hit
// entry that options 2j and 2j + 1 are locked on, or 0.
inline constexpr uint32_t kType3LockWords = 2;
// The ship-type-3 shots mark what they hit in lock word 0 while the state
// word is 0, and set the mark timer at every hit then.
struct Type3OptionBlock {
  uint8_t unit_owned_0[520];
  be<uint32_t> state;
  uint8_t unit_owned_524[96];
  be<uint32_t> lock[kType3LockWords];
  be<uint32_t> mark_timer;
  uint8_t unit_owned_632[1720];
};
XRT_CHECK_OFFSET(Type3OptionBlock, state, 520);
XRT_CHECK_OFFSET(Type3OptionBlock, lock, 620);
XRT_CHECK_OFFSET(Type3OptionBlock, mark_timer, 628);
XRT_CHECK_SIZE(Type3OptionBlock, 2352);

inline gp<Type3OptionBlock> Type3BlockOf(const GuestContext& c, uint32_t side) {
  return gp<Type3OptionBlock>(c.Address(sym::Type3OptionBlock) + sizeof(Type3OptionBlock) * side);
}

}  // namespace orvane::module
