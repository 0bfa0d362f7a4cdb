#pragma once
// The slide task: five named parts of a screen's picture slide in from an
// offset position while fading in, or back out, over 32 frames; then the
// task removes itself.

#include "generated/default/widgets/widget.h"

namespace orvane::main_image {

struct SlideTask {
  TaskGroup group;
  be<uint32_t> target;  // the model (a named item), 0 for none
  uint8_t closing;      // 1 slides out, 0 slides in
  uint8_t pad77[3];
  be<int32_t> slide_counter;
  Vec2 start_position;
  Vec2 end_position;
  be<uint32_t> start_fade;
  be<uint32_t> end_fade;
};
XRT_CHECK_OFFSET(SlideTask, target, 72);
XRT_CHECK_OFFSET(SlideTask, closing, 76);
XRT_CHECK_OFFSET(SlideTask, slide_counter, 80);
XRT_CHECK_OFFSET(SlideTask, start_position, 84);
XRT_CHECK_OFFSET(SlideTask, end_position, 92);
XRT_CHECK_OFFSET(SlideTask, start_fade, 100);
XRT_CHECK_OFFSET(SlideTask, end_fade, 104);
XRT_CHECK_SIZE(SlideTask, 108);

// One part's turn: its key in the model and the frames it takes.
struct SlidePart {
  GuestString name;
  be<int32_t> duration;
};
XRT_CHECK_OFFSET(SlidePart, duration, 28);
XRT_CHECK_SIZE(SlidePart, 32);

inline constexpr uint32_t kSlidePartCount = 5;

gp<SlideTask> SlideTaskConstructor(GuestContext& c, gp<SlideTask> task, uint32_t target, uint8_t closing);
// The counter an opening slide starts from and a closing one ends after.
inline constexpr int32_t kSlideLastCounter = 30;

}  // namespace orvane::main_image
