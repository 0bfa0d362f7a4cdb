#pragma once
// The button assignment panel: one player side's menu of the four
// assignable actions, each on a button row that shows the number of the
// controller button performing it, with rows to restore the default
// assignment and to confirm. A number is held by one row at a time; the
// side's second controller is bound when it presses the join button.

#include "generated/default/widgets/container_widget.h"

namespace orvane::main_image {

inline constexpr uint32_t kAssignmentSlots = 4;

struct ButtonAssignPanel {
  ContainerWidget container;
  be<int32_t> slots[kAssignmentSlots];  // button numbers 0 (none) to 8
  be<int32_t> side;                     // player side 0 or 1
  be<uint32_t> context;                 // the module loader
  be<uint32_t> prompt_font;
  be<uint32_t> prompt;                  // TextLabel in the item layer, 0 until the build
};
XRT_CHECK_OFFSET(ButtonAssignPanel, slots, 356);
XRT_CHECK_OFFSET(ButtonAssignPanel, side, 372);
XRT_CHECK_OFFSET(ButtonAssignPanel, context, 376);
XRT_CHECK_OFFSET(ButtonAssignPanel, prompt_font, 380);
XRT_CHECK_OFFSET(ButtonAssignPanel, prompt, 384);
XRT_CHECK_SIZE(ButtonAssignPanel, 388);

// Row ids beyond the four button rows.
inline constexpr int32_t kRestoreAssignmentRow = 4;
inline constexpr int32_t kConfirmAssignmentRow = 5;

gp<ButtonAssignPanel> ButtonAssignPanelConstructor(GuestContext& c, gp<ButtonAssignPanel> panel, int32_t side,
                                                   uint32_t result, uint32_t context, int32_t controller);

}  // namespace orvane::main_image
