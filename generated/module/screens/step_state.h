#pragma once
// The step driver's state: the current step routine of the full-screen text
// screens with its argument, and the text style and option kept safe around
// each step. The screens' own steps set flags in it too.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// The bit of the text style word that marks a style as set.
inline constexpr uint32_t kStyleSetBit = 0x80000000;

// The settings store screen of the common build is described as reading a
// second-store word 8 bytes before the screen-routine slot (+104 beside a
// slot at +112); the driver's own layout keeps the menu flag 12 bytes before
// the step routine, and it holds: the store screen reads menu_flag.
struct StepState {
  be<uint32_t> menu_flag;
  be<uint32_t> ranking_reset;  // non-zero once the ranking screen has reloaded the rankings
  uint8_t reserved_8[4];
  be<uint32_t> routine;
  be<uint32_t> argument;
  be<uint32_t> saved_style;
  uint8_t saved_option;
};
XRT_CHECK_OFFSET(StepState, ranking_reset, 4);
XRT_CHECK_OFFSET(StepState, routine, 12);
XRT_CHECK_OFFSET(StepState, saved_option, 24);

inline gp<StepState> StepStateOf(const GuestContext& c) { return c.Data<StepState>(sym::StepState); }

// Makes `routine` the current step, with its argument, from the next frame on.
void SetStepRoutine(GuestContext& c, uint32_t routine, uint32_t argument);

}  // namespace orvane::module
