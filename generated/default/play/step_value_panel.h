#pragma once
// The step value panel: a small widget over the game picture that shows the
// module's step value (0 to 8, 4 at the start) under a caption. The playing
// controller steps the value; a change floats the old value's text away.
// The value belongs to the module loader, which hands every change on.

#include "generated/default/graphics/guest_vector.h"
#include "generated/default/widgets/widget.h"

namespace orvane::main_image {

inline constexpr int32_t kLowestStep = 0;
inline constexpr int32_t kMiddleStep = 4;
inline constexpr int32_t kHighestStep = 8;

struct StepValueWidget {
  Widget widget;
  Vec2 pair_a;
  Vec2 pair_b;
  be<uint32_t> definition_root;  // the text table with slot id 1, or 0
  be<uint32_t> caption_sprite;
  be<uint32_t> value_sprite;
  be<uint32_t> shadow_sprite;
  be<uint32_t> caption_label;
  be<uint32_t> value_label;
  be<uint32_t> shadow_label;     // the value text again, in black, offset
  GuestString caption_text;
  GuestString value_text;
  be<uint32_t> named_item;
  be<uint32_t> four_part;
  be<int32_t> offset_x;
  be<int32_t> offset_y;
  be<int32_t> display_timer;     // frames until the panel hides itself
  be<int32_t> value;
  GuestVector popups;            // ValuePopup entries
  be<int32_t> previous_value;    // the value the next popup shows
};
XRT_CHECK_OFFSET(StepValueWidget, pair_a, 192);
XRT_CHECK_OFFSET(StepValueWidget, definition_root, 208);
XRT_CHECK_OFFSET(StepValueWidget, caption_label, 224);
XRT_CHECK_OFFSET(StepValueWidget, caption_text, 236);
XRT_CHECK_OFFSET(StepValueWidget, value_text, 264);
XRT_CHECK_OFFSET(StepValueWidget, named_item, 292);
XRT_CHECK_OFFSET(StepValueWidget, offset_x, 300);
XRT_CHECK_OFFSET(StepValueWidget, display_timer, 308);
XRT_CHECK_OFFSET(StepValueWidget, value, 312);
XRT_CHECK_OFFSET(StepValueWidget, popups, 316);
XRT_CHECK_OFFSET(StepValueWidget, previous_value, 340);
XRT_CHECK_SIZE(StepValueWidget, 344);

// The text of a value that was left, drifting and fading out.
struct ValuePopup {
  be<uint32_t> label;
  be<uint32_t> sprite;
  be<int32_t> hold;  // frames of full display left; goes on below 0
};
XRT_CHECK_SIZE(ValuePopup, 12);

// A text sprite's colour word: red in the top byte, alpha in the low byte.
inline constexpr uint32_t kSpriteColour = 8;

void StepValueWidgetConstructor(GuestContext& c, gp<StepValueWidget> panel);
void BuildStepValueWidget(GuestContext& c, gp<StepValueWidget> panel);
void LayoutStepValueWidget(GuestContext& c, gp<StepValueWidget> panel);
void StepValueWidgetDestructor(GuestContext& c, gp<StepValueWidget> panel);

void ShowStepValueWidget(GuestContext& c, gp<StepValueWidget> panel, uint8_t show);
// `shared` is the loader's value word, or 0; gives 1 when the value changed
// (always without a shared word).
uint8_t HandleStepValueInput(GuestContext& c, gp<StepValueWidget> panel, int32_t controller,
                             gp<be<int32_t>> shared);
void SetStepValue(GuestContext& c, gp<StepValueWidget> panel, int32_t value, uint8_t animate);
void UpdateStepValueWidget(GuestContext& c, gp<StepValueWidget> panel);

}  // namespace orvane::main_image
