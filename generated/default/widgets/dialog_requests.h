#pragma once
// Modal questions of the front end: request tasks that run a list menu or a
// two-choice menu centred on the screen and finish in the frame in which the
// answer is written, and a message popup.

#include "generated/default/widgets/menus.h"

namespace orvane::main_image {

// The dialog host's slots: the cursor layer for menus (or 0), the input
// source for menus.
inline constexpr uint32_t kHostSlotCursor = 3;
inline constexpr uint32_t kHostSlotInputSource = 4;

struct ListMenuRequest {
  TaskGroup group;
  GuestString title;
  GuestVector options;
  be<uint32_t> result;
  be_gp<CursorLayer> cursor;
  be<uint32_t> source;
};
XRT_CHECK_OFFSET(ListMenuRequest, title, 72);
XRT_CHECK_OFFSET(ListMenuRequest, options, 100);
XRT_CHECK_OFFSET(ListMenuRequest, result, 124);
XRT_CHECK_OFFSET(ListMenuRequest, cursor, 128);
XRT_CHECK_OFFSET(ListMenuRequest, source, 132);
XRT_CHECK_SIZE(ListMenuRequest, 136);

struct TwoChoiceMenuRequest {
  TaskGroup group;
  GuestString message;
  GuestString first;
  GuestString second;
  be<uint32_t> result;
  be_gp<CursorLayer> cursor;
  be<uint32_t> source;
};
XRT_CHECK_OFFSET(TwoChoiceMenuRequest, first, 100);
XRT_CHECK_OFFSET(TwoChoiceMenuRequest, second, 128);
XRT_CHECK_OFFSET(TwoChoiceMenuRequest, result, 156);
XRT_CHECK_OFFSET(TwoChoiceMenuRequest, cursor, 160);
XRT_CHECK_OFFSET(TwoChoiceMenuRequest, source, 164);
XRT_CHECK_SIZE(TwoChoiceMenuRequest, 168);

struct MessagePopup {
  TaskGroup group;
  be<uint32_t> state_routine;
  GuestString text;
  uint8_t wait;
  uint8_t pad[3];
  be_gp<TextBox> box;
  be<uint32_t> input;  // input record of the popup's own source
  be<int32_t> frames_left;
};
XRT_CHECK_OFFSET(MessagePopup, state_routine, 72);
XRT_CHECK_OFFSET(MessagePopup, text, 76);
XRT_CHECK_OFFSET(MessagePopup, wait, 104);
XRT_CHECK_OFFSET(MessagePopup, box, 108);
XRT_CHECK_OFFSET(MessagePopup, input, 112);
XRT_CHECK_OFFSET(MessagePopup, frames_left, 116);
XRT_CHECK_SIZE(MessagePopup, 120);

}  // namespace orvane::main_image
