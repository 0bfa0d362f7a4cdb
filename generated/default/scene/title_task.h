#pragma once
// The title scene: the title picture fades in, "press start" blinks until a
// controller presses, and then the player's profile, saved data and
// storage room are checked before the task removes itself.

#include "generated/default/frontend/leaderboard_flows.h"

namespace orvane::main_image {

struct TitleTask {
  StateMachineTask machine;  // the first list holds the file read, notices, the save-data load
  be<uint32_t> definition;   // the loaded title definition, 0 until it is in
  be_gp<TaskList> item_list;
  be<uint32_t> item_layer;
  be<uint32_t> labels[2];
  be<uint32_t> objects;     // the four-part object built from the definition
  be<uint32_t> title_item;  // a named item
  be<uint32_t> fade_step;
  be<int32_t> pressing_controller;  // 0 to 3, or -1
  be<uint32_t> load_result;         // the save-data load's
  be<uint32_t> unused116[2];
  be<uint32_t> blink_counter;
  be<uint32_t> blink_period;  // in steps
  be<uint32_t> sign_in_answer;
};
XRT_CHECK_OFFSET(TitleTask, definition, 76);
XRT_CHECK_OFFSET(TitleTask, item_list, 80);
XRT_CHECK_OFFSET(TitleTask, item_layer, 84);
XRT_CHECK_OFFSET(TitleTask, labels, 88);
XRT_CHECK_OFFSET(TitleTask, objects, 96);
XRT_CHECK_OFFSET(TitleTask, title_item, 100);
XRT_CHECK_OFFSET(TitleTask, fade_step, 104);
XRT_CHECK_OFFSET(TitleTask, pressing_controller, 108);
XRT_CHECK_OFFSET(TitleTask, load_result, 112);
XRT_CHECK_OFFSET(TitleTask, blink_counter, 124);
XRT_CHECK_OFFSET(TitleTask, blink_period, 128);
XRT_CHECK_OFFSET(TitleTask, sign_in_answer, 132);
XRT_CHECK_SIZE(TitleTask, 136);

// The notices' prompt kinds: kind 2 closes on the confirm button, kind 4
// on confirm (answer 1) or cancel (answer 2).
inline constexpr uint32_t kConfirmNotice = 2;
inline constexpr uint32_t kChoiceNotice = 4;

// The controllers 0 to 3; a controller number from 4 up is none.
inline constexpr uint32_t kTitleControllers = 4;

inline gp<StateMachineTask> TitleMachine(gp<TitleTask> task) { return task.at<StateMachineTask>(); }
inline void NextTitleState(GuestContext& c, gp<TitleTask> task, CodeSymbol state) {
  SetFlowState(c, TitleMachine(task), state);
}

void TitleTaskConstructor(GuestContext& c, gp<TitleTask> task);
// The title screen's state; the program wraps the routine at its address.
void TitleScreenState(GuestContext& c, gp<TitleTask> task);

}  // namespace orvane::main_image
