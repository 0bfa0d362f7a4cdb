#pragma once
// The character-table font: the font class that keeps a colour, a scale, a
// base size fixed when it is made, a table of u32 values and a character
// table keyed by character code. It shares the font base with the texture
// font.

#include "generated/default/text/font.h"
#include "xrt/guestlib/containers/tree.h"

namespace orvane::main_image {

struct SubpartObject {
  FontBase base;
  be<float> scale;
  xrt::containers::GuestTree values;  // u32 to u32
  uint8_t unset48[4];
  xrt::containers::GuestTree characters;  // character code to a 16-byte entry, keys may repeat
  be<uint32_t> zero;
  be<uint32_t> base_size;
  // The class's allocation is 96 bytes; its fields end at 92.
  uint8_t pad92[4];
};
XRT_CHECK_OFFSET(SubpartObject, scale, 12);
XRT_CHECK_OFFSET(SubpartObject, values, 16);
XRT_CHECK_OFFSET(SubpartObject, characters, 52);
XRT_CHECK_OFFSET(SubpartObject, zero, 84);
XRT_CHECK_OFFSET(SubpartObject, base_size, 88);
XRT_CHECK_SIZE(SubpartObject, 96);

inline constexpr xrt::containers::TreeShape kFontValuesShape{sizeof(uint32_t)};
inline constexpr uint32_t kCharacterEntrySize = 16;
inline constexpr xrt::containers::TreeShape kFontCharactersShape{kCharacterEntrySize};
static_assert(kFontValuesShape.node_size() == 24);
static_assert(kFontCharactersShape.node_size() == 36);

}  // namespace orvane::main_image
