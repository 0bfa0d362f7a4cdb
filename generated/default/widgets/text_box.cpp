/*
 * Builds a label inside a frame and lets the pair be handled as one layer. The constructor makes
 * the font, fits its scale to the screen, gives the font to the label and sizes the frame from the
 * label's rectangle, so each step needs the one before. The position, rectangle and value methods
 * pass their calls on to the parts. Either part can be 0 after a failed allocation, which is why
 * they test before calling.
 */
#include "generated/default/widgets/text_box.h"

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/layer_slots.h"

namespace orvane::main_image {
namespace {

// The frame goes to p itself and the label to p plus the inset on both axes, so the two keep their
// distance when moved through here.
void SetBoxPosition(GuestContext& c, gp<TextBox> box, ByValue<Vec2> p) {
  const float inset = ImageFloat(c, sym::TextBoxInset);
  if (const gp<FrameBox> frame = box->frame; frame) c.CallVirtual(frame, kLayerSlotSetPosition, p);
  if (const gp<TextLabel> label = box->label; label) {
    SetPositionOf(c, label, p.value.x.get() + inset, p.value.y.get() + inset);
  }
}

// A box whose parts found no room answers with zeros.
void GetBoxPosition(GuestContext& c, Hidden<Vec2> result, gp<TextBox> box) {
  const gp<FrameBox> frame = box->frame;
  const float zero = ImageFloat(c, sym::ZeroFloat);
  *result.destination = frame ? QuerySlot<Vec2>(c, frame, kLayerSlotPosition) : MakeVec2(zero, zero);
}

// The rectangle is the label's, not that of the frame around it.
void GetRect(GuestContext& c, Hidden<Rect> result, gp<TextBox> box) {
  if (const gp<TextLabel> label = box->label; label) {
    *result.destination = QuerySlot<Rect>(c, label, kLayerSlotRect);
    return;
  }
  const float zero = ImageFloat(c, sym::ZeroFloat);
  result.destination->left = zero;
  result.destination->top = zero;
  result.destination->right = zero;
  result.destination->bottom = zero;
}

void SetLayerValue(GuestContext& c, gp<TextBox> box, float value) {
  if (const gp<FrameBox> frame = box->frame; frame) c.CallVirtual(frame, kLayerSlotSetValue, value);
  if (const gp<TextLabel> label = box->label; label) c.CallVirtual(label, kLayerSlotSetValue, value);
}

// SetLayerValue gives both parts one value, so the frame's stands for the pair.
float GetLayerValue(GuestContext& c, gp<TextBox> box) {
  const gp<FrameBox> frame = box->frame;
  return frame ? c.CallVirtual<float>(frame, kLayerSlotValue) : ImageFloat(c, sym::ZeroFloat);
}

uint32_t GetLabel(GuestContext&, gp<TextBox> box) { return box->label.address(); }

}  // namespace

gp<void> NewSubpartFont(GuestContext& c) {
  const gp<void> font = GuestNew(c, kSubpartObjectSize);
  return font ? c.Call<gp<void>>(sym::SubpartObject_SubpartObject, font) : font;
}

gp<TextBox> TextBoxConstructor(GuestContext& c, gp<TextBox> box, gp<GuestString> text, float scale) {
  LayerConstructor(c, box.at<Layer>());
  box->layer.group.task.vtable = c.Address(sym::TextBox_vtable);
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float line = ImageFloat(c, sym::TextLineSpacing);

  const gp<void> font = NewSubpartFont(c);
  gp<TextLabel> label;
  // Without a font there is no text to show: the box keeps an empty frame.
  if (font) {
    StackFrame frame(c.ctx, c.base, kFrameStringSize + sizeof(Vec2));
    const gp<GuestString> copy = frame.Alloc<GuestString>();
    const gp<Vec2> extent = frame.Alloc<Vec2>();
    CopyString(c, copy, text);
    MeasureText(c, Hidden<Vec2>{extent}, font, copy, ByValue<Vec2>{MakeVec2(zero, line)});

    const gp<DrawContext> dc = TheDrawContext(c);
    // The text was measured before any scale was stored. With 1200 units available, a width of
    // 1600 gives 1200 / 1600 = 0.75, while a width of 1000 leaves the scale at 1.
    const float avail = (dc->working_view.right.get() - dc->working_view.left.get()) -
                        ImageFloat(c, sym::TextBoxMargin);
    // Only the unit scale asks for the text to be fitted to the screen.
    if (scale == ImageFloat(c, sym::OneFloat) && extent->x.get() > avail) scale = avail / extent->x.get();
    *font.at<be<float>>(kSubpartScaleOffset) = scale;

    label = GuestNew<TextLabel>(c, sizeof(TextLabel));
    if (label) {
      TextLabelConstructor(c, label, font, ByValue<Vec2>{MakeVec2(scale * zero, scale * line)});
      // The slot is filled again because SetLabelTextUtf8 releases the string it is given; the
      // caller's text is released once, at the end.
      CopyString(c, copy, text);
      SetLabelTextUtf8(c, label, copy);
      label->layer.group.task.hidden = 0;
    } else {
      // The label would have owned the font, so without a label it is deleted here.
      c.CallVirtual(font, kTaskSlotDeletingDestructor, kDeleteObject);
    }
  }
  box->label = label;

  const gp<FrameBox> frame_box = GuestNew<FrameBox>(c, sizeof(FrameBox));
  if (frame_box) FrameBoxConstructor(c, frame_box);
  box->frame = frame_box;
  if (frame_box && label) {
    // The rectangle is read only after the text is set, since that is when the label gets its
    // size.
    const Rect r = QuerySlot<Rect>(c, label, kLayerSlotRect);
    const float inset = ImageFloat(c, sym::TextBoxInset);
    const float outset = ImageFloat(c, sym::TextBoxOutset);
    const float w = (r.right.get() - outset) - (r.left.get() - inset);
    const float h = (r.bottom.get() - outset) - (r.top.get() - inset);
    c.CallVirtual(frame_box, kLayerSlotSetSize, ByValue<Vec2>{MakeVec2(w, h)});
  }
  if (frame_box) {
    frame_box->group.task.hidden = 0;
    // The size is asked back from the frame, so the layer follows the frame even when no label
    // sized it.
    const Vec2 size = SizeOf(c, frame_box);
    box->layer.width = size.x.get();
    box->layer.height = size.y.get();
    // The frame is appended before the label, so that the text comes after it in the list and lies
    // over it.
    AppendTask(c, ParallelOf(box.at<TaskGroup>()), frame_box.at<Task>());
  }
  if (label) AppendTask(c, ParallelOf(box.at<TaskGroup>()), label.at<Task>());
  ReleaseString(c, text);
  return box;
}

XRT_GUEST_ROUTINE(sym::TextBox_TextBox, TextBoxConstructor);
XRT_GUEST_ROUTINE(sym::TextBox_SetPosition, SetBoxPosition);
XRT_GUEST_ROUTINE(sym::TextBox_GetPosition, GetBoxPosition);
XRT_GUEST_ROUTINE(sym::TextBox_GetRect, GetRect);
XRT_GUEST_ROUTINE(sym::TextBox_SetLayerValue, SetLayerValue);
XRT_GUEST_ROUTINE(sym::TextBox_GetLayerValue, GetLayerValue);
XRT_GUEST_ROUTINE(sym::TextBox_GetLabel, GetLabel);

}  // namespace orvane::main_image
