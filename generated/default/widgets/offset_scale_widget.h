#pragma once
// The offset and scale widget: a widget whose model follows its size. A
// size request scales the model's first entry by the request over the base
// size; until both base size components are set, requests are ignored.

#include "generated/default/widgets/widget.h"

namespace orvane::main_image {

struct OffsetScaleWidget {
  Widget widget;
  Vec2 base_size;    // a component equal to WidgetNeutral is unset
  Vec2 model_scale;
};
XRT_CHECK_OFFSET(OffsetScaleWidget, base_size, 192);
XRT_CHECK_OFFSET(OffsetScaleWidget, model_scale, 200);
XRT_CHECK_SIZE(OffsetScaleWidget, 208);

}  // namespace orvane::main_image
