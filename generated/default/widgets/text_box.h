#pragma once
// Framed text boxes of the front-end dialogs and the pointer's cursor: a
// frame box (a panel with a white frame and cut corners), a text box (a
// frame box with a label over it) and a cursor layer (two discs).

#include "generated/default/widgets/text_label.h"

namespace orvane::main_image {

struct FrameBox {
  TaskGroup group;  // hidden after construction
  be<float> value;
  be<float> left;
  be<float> top;
  be<float> right;
  be<float> bottom;
  uint8_t highlight;
  uint8_t pad[3];
};
XRT_CHECK_OFFSET(FrameBox, value, 72);
XRT_CHECK_OFFSET(FrameBox, left, 76);
XRT_CHECK_OFFSET(FrameBox, bottom, 88);
XRT_CHECK_OFFSET(FrameBox, highlight, 92);
XRT_CHECK_SIZE(FrameBox, 96);

struct TextBox {
  Layer layer;  // +72/+76: the frame's size
  be_gp<FrameBox> frame;
  be_gp<TextLabel> label;
};
XRT_CHECK_OFFSET(TextBox, frame, 80);
XRT_CHECK_OFFSET(TextBox, label, 84);
XRT_CHECK_SIZE(TextBox, 88);

struct CursorLayer {
  Layer layer;
  be<float> x;
  be<float> y;
  be<float> value;
};
XRT_CHECK_OFFSET(CursorLayer, x, 80);
XRT_CHECK_OFFSET(CursorLayer, value, 88);
XRT_CHECK_SIZE(CursorLayer, 92);

// The scale of the font that a subpart font object keeps at +12.
inline constexpr uint32_t kSubpartObjectSize = 96;
inline constexpr uint32_t kSubpartScaleOffset = 12;

// A font of the second class (subpart object), or 0 when there is no room.
gp<void> NewSubpartFont(GuestContext& c);

// Takes the text (UTF-8) by value.
gp<TextBox> TextBoxConstructor(GuestContext& c, gp<TextBox> box, gp<GuestString> text, float scale);
gp<FrameBox> FrameBoxConstructor(GuestContext& c, gp<FrameBox> frame);
gp<CursorLayer> CursorLayerConstructor(GuestContext& c, gp<CursorLayer> cursor);

}  // namespace orvane::main_image
