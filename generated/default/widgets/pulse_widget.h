#pragma once
// The pulse widget: a widget whose picture is its model and whose model
// colour pulses for as long as it lives, fading a first colour in and out,
// then a second, and again. Its step runs while it rests and keeps the
// picture on the widget's position and offset.

#include "generated/default/widgets/widget.h"

namespace orvane::main_image {

struct PulseWidget {
  Widget widget;
  be<float> progress;  // from WidgetNeutral up to WidgetRestOffset within a phase
  be<int32_t> phase;   // 0 to 3
};
XRT_CHECK_OFFSET(PulseWidget, progress, 192);
XRT_CHECK_OFFSET(PulseWidget, phase, 196);
XRT_CHECK_SIZE(PulseWidget, 200);

inline constexpr uint32_t kPulseColourA = 0x20805080;
inline constexpr uint32_t kPulseColourB = 0x80003080;

}  // namespace orvane::main_image
