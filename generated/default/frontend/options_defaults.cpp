/*
 * Compares the live options byte by byte with a constant table, stopping at the first difference.
 */
#include "generated/default/frontend/options_defaults.h"

#include <array>

namespace orvane::main_image {
namespace {

constexpr std::array<uint8_t, 16> kDefaultOptionsHead{0, 0, 0, 0, 2, 3, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0};

}  // namespace

uint32_t OptionsAtDefaults(GuestContext& c) {
  // Two loads: the global holds the save data's address, whose first word is the options' address;
  // both must be set beforehand.
  const uint32_t save_data = gp<be<uint32_t>>(c.Address(sym::SaveDataPointer))->get();
  const uint32_t options = gp<be<uint32_t>>(save_data)->get();
  for (uint32_t i = 0; i < kDefaultOptionsHead.size(); ++i) {
    if (*gp<uint8_t>(options + i) != kDefaultOptionsHead[i]) return 0;
  }
  return 1;
}

XRT_GUEST_ROUTINE(sym::OptionsAtDefaults, OptionsAtDefaults);

}  // namespace orvane::main_image
