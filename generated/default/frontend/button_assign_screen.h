#pragma once
// The two-player button assignment screen: a task that owns the two side
// panels, waits until one of them reports a confirm or a back, closes both,
// reports the outcome and ends once the panels are gone.

#include "generated/default/widgets/button_assign_panel.h"

namespace orvane::main_image {

struct ButtonAssignScreen {
  TaskGroup group;                // first list: auxiliary tasks; second: the two panels
  be<uint32_t> state_routine;     // run by the update with the screen
  be<int32_t> first_controller;   // -1: the active controller
  be<int32_t> second_controller;  // 999 when none is known
  be<int32_t> result;             // both panels report here
  be<uint32_t> result_out;        // the opener's word, may be 0
  be<uint32_t> context;           // the module loader
  be_gp<ButtonAssignPanel> panel0;
  be_gp<ButtonAssignPanel> panel1;
};
XRT_CHECK_OFFSET(ButtonAssignScreen, state_routine, 72);
XRT_CHECK_OFFSET(ButtonAssignScreen, first_controller, 76);
XRT_CHECK_OFFSET(ButtonAssignScreen, second_controller, 80);
XRT_CHECK_OFFSET(ButtonAssignScreen, result, 84);
XRT_CHECK_OFFSET(ButtonAssignScreen, result_out, 88);
XRT_CHECK_OFFSET(ButtonAssignScreen, context, 92);
XRT_CHECK_OFFSET(ButtonAssignScreen, panel0, 96);
XRT_CHECK_OFFSET(ButtonAssignScreen, panel1, 100);
XRT_CHECK_SIZE(ButtonAssignScreen, 104);

}  // namespace orvane::main_image
